// The capture model without widgets: calibration, modes, scan, clicks, test pass, export.
#include "capture/capture_model.h"

#include "basics/text_file.h"
#include "platform/ui_services.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace capture;

namespace {

// Keeps the latest value the model pushed through each capture_view callback, so tests read the
// model's output back as the strings a window would show. Each call overwrites the previous value,
// and reference keeps one entry per point index.
struct recording_view : capture_view {
    // Per point index, the pixel coordinates as formatted texts. After calibration, P2 at pixel
    // (100, 0) reads ("  100", "    0").
    std::map<int, std::pair<QString, QString>> reference;
    QStringList position;  // x_bitmap, y_bitmap, x_reality, y_reality
    // Starts at "0", so a check made before any scan already compares against zero.
    QString scan_count = QStringLiteral("0");
    basics::colour_value background = 0;

    void reference_point_changed(int i, const QString& x, const QString& y) override { reference[i] = {x, y}; }
    void position_changed(const QString& xb, const QString& yb, const QString& xr, const QString& yr) override
    {
        position = {xb, yb, xr, yr};
    }
    void scan_count_changed(const QString& t) override { scan_count = t; }
    void background_changed(basics::colour_value c) override { background = c; }
};

// Scans compare every pixel with the background colour, so a single-colour picture makes it easy
// to predict which pixels are collected.
QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Sets P1-P3 by the select modes, as the window does, then calibrates.
calibration_outcome calibrate(capture_model& m, const std::array<QPoint, 3>& pixels,
                              const std::array<QString, 6>& reals)
{
    // Each press is made without scanning while a select mode is active. It stores that reference
    // point, and the check confirms the mode has fallen back to idle before the next point is
    // selected.
    for (int i = 0; i < 3; ++i) {
        m.select_point(i + 1);
        m.mousedown(pixels[std::size_t(i)].x(), pixels[std::size_t(i)].y(), false, QStringLiteral("2"));
        EXPECT_EQ(m.capture_mode, mode_idle);
    }
    // The six texts are read in the order x1, y1, x2, y2, x3, y3.
    return m.calibrate(reals);
}

// Picture pixel (X, Y) maps to real (X, Y).
void identity(capture_model& m)
{
    // P1 (0,0), P2 (100,0) and P3 (0,100) map onto the same real values, so real_x(30, 40) gives
    // 30 and real_y gives 40. ASSERT_EQ in a void helper only returns from the helper, not from
    // the calling test.
    ASSERT_EQ(calibrate(m, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "100", "0", "0", "100"}),
              calibration_outcome::done);
}

// Pairs x_values[i] with y_values[i] so a whole scan result can be compared with one EXPECT_EQ.
std::vector<std::pair<float, float>> points(const capture_model& m)
{
    std::vector<std::pair<float, float>> p;
    for (std::size_t i = 0; i < m.x_values.size(); ++i)
        p.emplace_back(m.x_values[i], m.y_values[i]);
    return p;
}

// Member order matters: script exists before installed takes its address, and destruction runs in
// reverse order, so the services are uninstalled before script goes away. TearDown fails the test
// if the script met a request it was not told to expect.
class capture_model_test : public ::testing::Test {
protected:
    void SetUp() override { m.set_view(&view); }
    void TearDown() override { EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join('\n').toStdString(); }

    ui::scripted_ui_services script;
    ui::scoped_services installed{&script};
    recording_view view;
    capture_model m;
};

}  // namespace

TEST_F(capture_model_test, calibration_maps_through_reference_points)
{
    struct case_t {
        const char* name;
        std::array<QPoint, 3> pixels;
        std::array<QString, 6> reals;
        QPoint probe;
        float x, y;
    };
    // First case: 10 real units per 100 pixels in x and 5 per 100 in y, so probe (50, 50) gives
    // (5, 2.5). Rotated case: real x rises by 1 per pixel of picture y, and real y falls by 1 per
    // pixel of picture x, so (5, 5) gives (1+5, 2-5) = (6, -3).
    const case_t cases[] = {
        {"axes along picture", {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "10", "0", "0", "5"},
         QPoint(50, 50), 5.0f, 2.5f},
        // Larger Y lower on screen and real y up: only the sign of cy2 tells.
        {"y axis pointing down", {QPoint(10, 90), QPoint(110, 90), QPoint(10, 10)},
         {"0", "0", "10", "0", "0", "8"}, QPoint(60, 50), 5.0f, 4.0f},
        {"rotated and shifted", {QPoint(0, 0), QPoint(0, 10), QPoint(10, 0)},
         {"1", "2", "11", "2", "1", "-8"}, QPoint(5, 5), 6.0f, -3.0f},
        {"texts with blanks and exponents", {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)},
         {" 0", "0", "1e1", "0", "0", "5.0"}, QPoint(50, 50), 5.0f, 2.5f},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per case, so one calibration cannot leak into the next.
        capture_model fresh;
        ASSERT_EQ(calibrate(fresh, c.pixels, c.reals), calibration_outcome::done);
        EXPECT_NEAR(fresh.real_x(c.probe.x(), c.probe.y()), c.x, 1e-5);
        EXPECT_NEAR(fresh.real_y(c.probe.x(), c.probe.y()), c.y, 1e-5);
        // Exact at the reference points.
        EXPECT_NEAR(fresh.real_x(c.pixels[1].x(), c.pixels[1].y()), c.reals[2].toFloat(), 1e-5);
        // Together with the line above, this checks that P2's real x and P3's real y are
        // reproduced exactly.
        EXPECT_NEAR(fresh.real_y(c.pixels[2].x(), c.pixels[2].y()), c.reals[5].toFloat(), 1e-5);
    }
    // A successful calibration raises no message.
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(capture_model_test, live_position_before_and_after_calibration)
{
    m.set_picture(filled(120, 120, qRgb(255, 255, 255)));
    // Before calibration every real coordinate shows as zero. Pixels take width 5; reals take 4
    // decimals in width 8.
    m.mousemove(50, 50);
    EXPECT_EQ(view.position, QStringList({"   50", "   50", "  0.0000", "  0.0000"}));
    calibrate(m, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "10", "0", "0", "5"});
    EXPECT_EQ(view.reference[2], std::make_pair(QString("  100"), QString("    0")));
    // The real field's width is the digit count plus 4: "2" gives "  5.00" (6 characters), "1x"
    // gives 1 digit and "  2.5" (5 characters).
    m.set_digits_x(QStringLiteral("2"));
    m.set_digits_y(QStringLiteral("1x"));  // leading digits count
    m.mousemove(50, 50);
    EXPECT_EQ(view.position, QStringList({"   50", "   50", "  5.00", "  2.5"}));
}

TEST_F(capture_model_test, failed_calibration_keeps_previous_map)
{
    // Calibrating first gives a known map, so the test can show that the failed calibrations below
    // leave it in place.
    identity(m);
    // Collinear points: the inversion's message, the old map stays (not one computed from
    // the uninverted matrix).
    EXPECT_EQ(calibrate(m, {QPoint(0, 0), QPoint(10, 10), QPoint(20, 20)}, {"0", "0", "10", "0", "0", "5"}),
              calibration_outcome::collinear);
    EXPECT_EQ(script.messages, QStringList{"Matrix inversion: vanishing determinant!"});
    EXPECT_FLOAT_EQ(m.real_x(30, 40), 30.0f);
    EXPECT_FLOAT_EQ(m.real_y(30, 40), 40.0f);
    // A real coordinate that is no number: silently nothing.
    script.messages.clear();
    EXPECT_EQ(calibrate(m, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "ten", "0", "0", "5"}),
              calibration_outcome::not_a_number);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_FLOAT_EQ(m.real_x(30, 40), 30.0f);
}

TEST_F(capture_model_test, nearly_collinear_reference_points_keep_previous_map)
{
    struct case_t {
        const char* name;
        std::array<QPoint, 3> pixels;
        calibration_outcome outcome;
    };
    // Rejection follows the pixel spread, not an exact zero: a spread of 2 pixels is refused and 3
    // is accepted. (51, 49) lies |51-49|/√2 ≈ 1.4 pixels off the line y = x.
    const case_t cases[] = {
        // On one line, but the elimination leaves a pivot of about 3e-17.
        {"collinear with a rounding residue", {QPoint(0, 5), QPoint(3, 6), QPoint(6, 7)}, calibration_outcome::collinear},
        {"within 2 pixels in x", {QPoint(100, 50), QPoint(102, 300), QPoint(101, 500)}, calibration_outcome::collinear},
        {"within 2 pixels in y", {QPoint(50, 100), QPoint(300, 102), QPoint(500, 101)}, calibration_outcome::collinear},
        {"1.4 pixels off a diagonal", {QPoint(0, 0), QPoint(100, 100), QPoint(51, 49)}, calibration_outcome::collinear},
        {"3 pixels wide: accepted", {QPoint(100, 50), QPoint(103, 300), QPoint(100, 500)}, calibration_outcome::done},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        capture_model fresh;
        // Each case starts from the identity map, so a refused case can be recognised by
        // real_x(30, 40) still being 30.
        identity(fresh);
        script.messages.clear();
        // The real points (0,0), (10,1) and (3,7) are not collinear, so only the pixel triangle
        // decides the outcome.
        EXPECT_EQ(calibrate(fresh, c.pixels, {"0", "0", "10", "1", "3", "7"}), c.outcome);
        if (c.outcome == calibration_outcome::collinear) {
            EXPECT_EQ(script.messages, QStringList{"Matrix inversion: vanishing determinant!"});
            EXPECT_FLOAT_EQ(fresh.real_x(30, 40), 30.0f);
            EXPECT_FLOAT_EQ(fresh.real_y(30, 40), 40.0f);
        } else {
            EXPECT_TRUE(script.messages.isEmpty());
            EXPECT_NEAR(fresh.real_x(c.pixels[1].x(), c.pixels[1].y()), 10.0, 1e-3);
        }
    }
}

TEST_F(capture_model_test, scan_window_collects_column_by_column)
{
    struct case_t {
        const char* name;
        QString width;
        QPoint at;
        std::vector<std::pair<float, float>> expected;
    };
    // The window spans x-w..x+w and y-w..y+w, visited column by column. At (4, 5) with w = 1 that
    // is x 3..5, each with y 4..6. At (0, 9) on a 10×10 picture, column -1 and row 10 drop out,
    // leaving 4 pixels.
    const case_t cases[] = {
        {"w = 0: the pixel under the cursor", "0", QPoint(4, 5), {{4, 5}}},
        {"w = 1: columns left to right, rows top down", "1", QPoint(4, 5),
         {{3, 4}, {3, 5}, {3, 6}, {4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}, {5, 6}}},
        {"border: outside pixels skipped", "1", QPoint(0, 9), {{0, 8}, {0, 9}, {1, 8}, {1, 9}}},
        {"negative width examines nothing", "-1", QPoint(4, 5), {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        capture_model fresh;
        // The view is shared by all cases, which is why scan_count is reset at the end of each
        // iteration.
        fresh.set_view(&view);
        identity(fresh);
        // The black pixels differ from the default background, which is white (collected pixels
        // turn to qRgb(255,255,255)), so every pixel in the window is collected.
        fresh.set_picture(filled(10, 10, qRgb(0, 0, 0)));
        fresh.mousedown(c.at.x(), c.at.y(), true, c.width);
        EXPECT_EQ(fresh.capture_mode, mode_scanning);
        EXPECT_EQ(fresh.point_count, 0);  // the press itself takes nothing
        // The first move at the pressed position is what collects.
        fresh.mousemove(c.at.x(), c.at.y());
        EXPECT_EQ(points(fresh), c.expected);
        EXPECT_EQ(fresh.point_count, int(c.expected.size()));
        EXPECT_EQ(view.scan_count, QString::number(c.expected.size()));
        // Collected pixels now have the background colour: holding still adds nothing.
        fresh.mousemove(c.at.x(), c.at.y());
        EXPECT_EQ(fresh.point_count, int(c.expected.size()));
        for (const auto& p : c.expected)
            EXPECT_EQ(fresh.picture().pixel(int(p.first), int(p.second)), qRgb(255, 255, 255));
        // Releasing the button ends the scan and returns the model to idle.
        fresh.mouseup();
        EXPECT_EQ(fresh.capture_mode, mode_idle);
        view.scan_count = QStringLiteral("0");
    }
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(capture_model_test, scan_compares_with_background_colour)
{
    identity(m);
    QImage img = filled(3, 1, qRgb(200, 200, 200));
    // The comparison uses the squared RGB distance: 100² = 10000 is not enough, 101² = 10201 is.
    // Pixel 2 equals the background and is skipped as well.
    img.setPixel(0, 0, qRgb(100, 200, 200));  // distance 10000: not collected
    img.setPixel(1, 0, qRgb(99, 200, 200));   // 10201: collected
    m.set_picture(img);
    m.set_background(basics::rgb(200, 200, 200));
    // Width 1 at (1, 0) covers x 0..2, and rows -1 and 1 fall outside the one-row picture.
    m.mousedown(1, 0, true, QStringLiteral("1"));
    m.mousemove(1, 0);
    EXPECT_EQ(points(m), (std::vector<std::pair<float, float>>{{1, 0}}));
    EXPECT_EQ(m.picture().pixel(1, 0), qRgb(200, 200, 200));
}

TEST_F(capture_model_test, scan_width_error_and_huge_width)
{
    identity(m);
    m.set_picture(filled(5, 4, qRgb(0, 0, 0)));
    // Not a number: the message, then the leading digits as width.
    m.mousedown(2, 2, true, QStringLiteral("1a"));
    EXPECT_EQ(script.messages, QStringList{"Scan width error!"});
    EXPECT_EQ(m.scan_width, 1);
    m.mousemove(2, 2);
    EXPECT_EQ(m.point_count, 9);
    // The release is needed so that the next press starts a new scan.
    m.mouseup();
    // A width far beyond the picture covers the picture, not the width.
    m.mousedown(0, 0, true, QStringLiteral("2147483647"));
    m.mousemove(0, 0);
    EXPECT_EQ(m.point_count, 20);
}

TEST_F(capture_model_test, click_lists_a_point_and_marks_it)
{
    identity(m);
    m.set_picture(filled(20, 20, qRgb(255, 255, 255)));
    // A press in idle mode without scanning writes the point to the memo and the position display,
    // but adds nothing to x_values or point_count.
    m.mousedown(10, 7, false, QStringLiteral("2"));
    // Two width-8, 4-decimal fields joined by a space.
    EXPECT_EQ(m.memo().lines(), QStringList{" 10.0000   7.0000"});
    EXPECT_EQ(view.position, QStringList({"   10", "    7", " 10.0000", "  7.0000"}));
    EXPECT_TRUE(m.x_values.empty());
    EXPECT_EQ(m.point_count, 0);
    EXPECT_EQ(m.capture_mode, mode_idle);
    // A small blue circle around the point, filled white.
    EXPECT_EQ(m.picture().pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(m.picture().pixel(10, 7), qRgb(255, 255, 255));
    // Five pixels to the right the picture is still white, so the mark reaches less far than that.
    EXPECT_EQ(m.picture().pixel(15, 7), qRgb(255, 255, 255));
}

TEST_F(capture_model_test, modes_and_background_pick)
{
    QImage img = filled(4, 4, qRgb(255, 255, 255));
    img.setPixel(2, 1, qRgb(10, 20, 30));
    m.set_picture(img);
    m.start_background_pick();
    // During the pick, moving the cursor alone sets the background to the pixel under it.
    m.mousemove(2, 1);
    EXPECT_EQ(view.background, basics::rgb(10, 20, 30));
    m.mousedown(3, 3, false, "2");  // ends the pick, nothing listed
    EXPECT_EQ(m.capture_mode, mode_idle);
    // After the press has ended the pick, moving no longer changes the background.
    m.mousemove(0, 0);
    EXPECT_EQ(m.background(), basics::rgb(10, 20, 30));
    EXPECT_TRUE(m.memo().lines().isEmpty());
    // A select mode stays until a press on the picture.
    m.select_point(2);
    m.mousemove(1, 1);
    EXPECT_EQ(m.capture_mode, mode_select_p2);
    // Even with scanning requested, a press in a select mode only stores the point.
    m.mousedown(1, 3, true, "2");
    // Row 2 receives P2's pixel x in column 2 and its pixel y in column 3.
    EXPECT_EQ(m.calibration_matrix(2, 2), 1.0);
    EXPECT_EQ(m.calibration_matrix(2, 3), 3.0);
    EXPECT_EQ(m.capture_mode, mode_idle);
}

TEST_F(capture_model_test, picture_changes_keep_calibration_and_points)
{
    identity(m);
    m.set_picture(filled(4, 4, qRgb(0, 0, 0)));
    m.mousedown(1, 1, true, "0");
    m.mousemove(1, 1);
    // A new picture keeps both the collected count and the calibration.
    m.set_picture(filled(8, 8, qRgb(255, 255, 255)));
    EXPECT_EQ(m.point_count, 1);
    EXPECT_FLOAT_EQ(m.real_x(7, 3), 7.0f);
    // clear_points empties the values and also resets the view's counter, which the scan had set
    // to "1".
    m.clear_points();
    EXPECT_EQ(m.point_count, 0);
    EXPECT_TRUE(m.x_values.empty());
    EXPECT_EQ(view.scan_count, "0");
}

TEST_F(capture_model_test, test_pass_blackens_what_a_scan_would_collect)
{
    QImage img = filled(3, 2, qRgb(255, 255, 255));
    img.setPixel(1, 1, qRgb(255, 0, 0));
    img.setPixel(2, 0, qRgb(250, 250, 250));
    m.set_picture(img);
    // The picture size is reported through two messages. Red at (1,1) is far from the white
    // background and turns black, while (250,250,250) has a distance of only 75 and stays. No
    // points are collected.
    m.test_pass();
    EXPECT_EQ(script.messages, QStringList({"Width 3", "Height 2"}));
    EXPECT_EQ(m.picture().pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(m.picture().pixel(2, 0), qRgb(250, 250, 250));
    EXPECT_EQ(m.point_count, 0);
}

TEST_F(capture_model_test, export_writes_memo_lines_with_cr_lf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("out.xy");
    m.memo().append({"  1.0000   2.0000", "  3.0000   4.0000"});
    // The dialog answer has no extension, and the written file gets ".xy" from the filter.
    script.expect_save(dir.filePath("out"));  // the extension is the file type's
    EXPECT_TRUE(m.export_data());
    ASSERT_EQ(script.file_dialogs.size(), 1);
    EXPECT_EQ(script.file_dialogs[0].filter, "xy-format (spreadsheet)|*.xy");
    EXPECT_TRUE(script.file_dialogs[0].overwrite_prompt);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every line ends in CR LF, the last one included.
    EXPECT_EQ(f.readAll(), QByteArray("  1.0000   2.0000\r\n  3.0000   4.0000\r\n"));
    // Cancelled: nothing written.
    script.expect_save(std::nullopt);
    EXPECT_FALSE(m.export_data());
    // A folder that does not exist: a message, no crash.
    script.expect_save(dir.filePath("missing/out.xy"));
    EXPECT_FALSE(m.export_data());
    // Only the missing folder produced a message; the successful and cancelled exports produced
    // none.
    EXPECT_EQ(script.messages.size(), 1);
}
