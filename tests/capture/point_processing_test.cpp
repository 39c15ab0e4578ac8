// "Process": sorting, averaging onto N points, gap filling, listing.
#include "capture/capture_model.h"
#include "capture/point_processing.h"

#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace capture;

namespace {

// One table row: the captured points, the N field's raw text, the x and y digits, and the memo
// lines and messages the run must leave.
struct process_case {
    const char* name;
    std::vector<float> x, y;
    QString n;
    int digits_x, digits_y;
    QStringList expected;
    QStringList messages;
};

// Each case gets a fresh capture_model, so the memo starts empty and holds only this run's lines.
QStringList run_process(const process_case& c, ui::scripted_ui_services& script)
{
    capture_model m;
    m.x_values = c.x;
    m.y_values = c.y;
    m.point_count = int(c.x.size());
    m.digits_x_value = c.digits_x;
    m.digits_y_value = c.digits_y;
    // The script is shared by every case, so its messages are cleared here; each case is then
    // compared only against the messages its own process call produced.
    script.messages.clear();
    m.process(c.n);
    return m.memo().lines();
}


}  // namespace

TEST(point_processing, process_cases)
{
    // Unsorted on purpose, with y = 2x. For N = 4 the grid is 0, 3, 6, 9, and each grid point
    // takes the points within 1.5 of it: x 0–1 give mean y 1, x 2–4 give 6, x 5–7 give 12, and x
    // 8–9 give 17.
    const std::vector<float> ten_x = {9, 1, 8, 2, 7, 3, 6, 4, 5, 0};
    std::vector<float> ten_y;
    for (float v : ten_x)
        ten_y.push_back(2 * v);
    // For N = 6 the grid is 0, 2, …, 10, and bins 4 and 6 get no points. They are filled from the
    // neighbouring means 1.25 and 8.5: 1.25 + 7.25/3 = 3.6667 and 1.25 + 2·7.25/3 = 6.0833.
    const std::vector<float> eight_x = {0, 0.5f, 1, 1.5f, 8.5f, 9, 9.5f, 10};
    const process_case cases[] = {
        {"ten points onto N = 4", ten_x, ten_y, "4", 4, 4,
         {"  0.0000   1.0000", "  3.0000   6.0000", "  6.0000  12.0000", "  9.0000  17.0000"}, {}},
        {"empty bins filled a third and two thirds of the way", eight_x, eight_x, "6", 4, 4,
         {"  0.0000   0.2500", "  2.0000   1.2500", "  4.0000   3.6667", "  6.0000   6.0833",
          "  8.0000   8.5000", " 10.0000   9.5000"},
         {}},
        {"N equal to the count lists the sorted points", {3, 1, 2}, {30, 10, 20}, "3", 1, 0,
         {"  1.0   10", "  2.0   20", "  3.0   30"}, {}},
        {"N one less averages", {3, 1, 2, 4}, {30, 10, 20, 40}, "3", 1, 1,
         {"  1.0  10.0", "  2.5  25.0", "  4.0  40.0"}, {}},
        {"digits 2 give width 6", {1.5f, 0, 3}, {0, 0, 0}, "5", 2, 2,
         {"  0.00   0.00", "  1.50   0.00", "  3.00   0.00"}, {}},
        {"equal x keep capture order", {1, 0, 1, 1}, {7, 0, 5, 6}, "9", 0, 0, {"   0    0", "   1    7", "   1    5", "   1    6"}, {}},
        {"all x equal: listed, no division by zero", {2, 2, 2, 2}, {4, 3, 2, 1}, "3", 0, 0,
         {"   2    4", "   2    3", "   2    2", "   2    1"}, {}},
        {"N <= 2 below the count: nothing", {1, 2, 3, 4}, {1, 2, 3, 4}, "2", 4, 4, {}, {}},
        {"fewer than 3 points: nothing", {1, 2}, {1, 2}, "1", 4, 4, {}, {}},
        {"N not a number: message, then the list", {2, 1}, {0, 0}, "1O0", 0, 0, {"   1    0", "   2    0"},
         {"Number of points for averaging undefined!"}},
        {"no points at all", {}, {}, "100", 4, 4, {}, {}},
    };
    ui::scripted_ui_services script;
    ui::scoped_services installed(&script);
    for (const process_case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE puts the case name on any failure, so a mismatch shows which row broke.
        EXPECT_EQ(run_process(c, script), c.expected);
        EXPECT_EQ(script.messages, c.messages);
    }
}

// A second process call appends its lines to the memo rather than replacing them. The model keeps
// its points sorted by x afterwards, and clear_memo leaves the points in place.
TEST(point_processing, process_twice_appends_twice_and_keeps_sorted_points)
{
    ui::scripted_ui_services script;
    ui::scoped_services installed(&script);
    capture_model m;
    m.x_values = {5, 3, 4, 1, 2};
    m.y_values = {50, 30, 40, 10, 20};
    m.point_count = 5;
    m.process("3");
    const QStringList once = m.memo().lines();
    ASSERT_EQ(once.size(), 3);
    m.process("3");
    EXPECT_EQ(m.memo().lines(), once + once);
    EXPECT_EQ(m.x_values, std::vector<float>({1, 2, 3, 4, 5}));
    EXPECT_EQ(m.y_values, std::vector<float>({10, 20, 30, 40, 50}));
    EXPECT_EQ(m.output_point_count, 3);
    m.clear_memo();
    EXPECT_TRUE(m.memo().lines().isEmpty());
    EXPECT_EQ(m.point_count, 5);
}

TEST(point_processing, averaging_keeps_every_point_inside_the_bins)
{
    // Values whose float bin width rounds: the last point must still land in the last bin.
    std::vector<float> x, y;
    // Near 1e6 the float spacing is 0.0625, so every x is stored exactly, but the bin width
    // computed in float is rounded.
    for (int i = 0; i < 1000; ++i) {
        x.push_back(1e6f + float(i) * 0.0625f);
        y.push_back(1);
    }
    std::vector<float> grid, means;
    ASSERT_TRUE(average_points(x, y, 997, grid, means));
    ASSERT_EQ(grid.size(), 997u);
    for (float v : means)
        EXPECT_FLOAT_EQ(v, 1.0f);
    // Infinite x: an infinite bin width puts every point into the first bin and leaves
    // nothing to fill the others from.
    x.back() = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(average_points(x, y, 10, grid, means));
    std::vector<float> first_bin_only(10, 0.0f);
    first_bin_only[0] = 1;
    EXPECT_EQ(means, first_bin_only);
}

// Each value is right-aligned in a field of digits + 4 characters, with one space between the two
// fields. Here that gives "  1.50" and " -2.250", and with 0 digits 1234.5 rounds to 1235 and
// fills its 4 characters.
TEST(point_processing, memo_line_width_follows_digits)
{
    EXPECT_EQ(memo_line(1.5f, -2.25f, 2, 3), "  1.50  -2.250");
    EXPECT_EQ(memo_line(1234.5f, 0, 0, 0), "1235    0");
}
