// The capture of real figures: the curve colour scan, logarithmic axes, the undo history
// and the guidance texts.
#include "capture/capture_model.h"

#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <map>

using namespace capture;

namespace {

// Records every capture_view callback so the tests can check what the model reported. It keeps the
// latest texts per reference index, the latest scan count and curve colour, every status line in
// order, and a count of mark changes.
struct recording_view : capture_view {
    std::map<int, std::pair<QString, QString>> reference;
    // Starts at "0", so checks made before any scan-count callback compare against the text for
    // zero points.
    QString scan_count = QStringLiteral("0");
    basics::colour_value curve = 0;
    QStringList status;
    int marks_changed = 0;

    void reference_point_changed(int i, const QString& x, const QString& y) override { reference[i] = {x, y}; }
    void scan_count_changed(const QString& t) override { scan_count = t; }
    void curve_colour_changed(basics::colour_value c) override { curve = c; }
    void status_changed(const QString& t) override { status << t; }
    void reference_marks_changed() override { ++marks_changed; }
};

QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Places P1 to P3 by selecting each one and clicking its pixel, then calibrates. The reals are x
// and y for P1, then for P2, then for P3, as the cases below read them (reals[2] is P2's x,
// reals[5] is P3's y).
calibration_outcome calibrate(capture_model& m, const std::array<QPoint, 3>& pixels,
                              const std::array<QString, 6>& reals, bool log_x = false, bool log_y = false)
{
    for (int i = 0; i < 3; ++i) {
        m.select_point(i + 1);
        m.mousedown(pixels[std::size_t(i)].x(), pixels[std::size_t(i)].y(), false, QStringLiteral("2"));
    }
    return m.calibrate(reals, log_x, log_y);
}

// SetUp attaches the recording view to the model. TearDown fails the test if the scripted services
// saw any call they did not expect.
class capture_figures_test : public ::testing::Test {
protected:
    void SetUp() override { m.set_view(&view); }
    void TearDown() override { EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join('\n').toStdString(); }

    // Members are destroyed in reverse order, so the model and view go before the scripted
    // services are uninstalled.
    ui::scripted_ui_services script;
    ui::scoped_services installed{&script};
    recording_view view;
    capture_model m;
};

}  // namespace

TEST_F(capture_figures_test, curve_colour_scan_takes_pixels_near_the_colour)
{
    // One row: white, red, light red (distance 84.9 from red), dark red (55), black, blue.
    const QRgb row[] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(255, 60, 60),
                        qRgb(200, 0, 0),     qRgb(0, 0, 0),   qRgb(0, 0, 255)};
    struct case_t {
        const char* name;
        basics::colour_value curve;
        double distance;
        std::vector<float> taken;  // x of the collected pixels
    };
    // Against red (255, 0, 0), dark red lies at 55, light red at 84.9, and black and blue at 255
    // or more. A distance of 100 therefore takes x = 1 to 3, and a distance of 60 takes x = 1 and
    // 3. Near-white (250, 250, 250) would admit the white pixel at distance 8.7, but the
    // background is never taken.
    const case_t cases[] = {
        {"default distance", basics::rgb(255, 0, 0), 100, {1, 2, 3}},
        {"narrower", basics::rgb(255, 0, 0), 60, {1, 3}},
        {"exact colour only", basics::rgb(255, 0, 0), 0, {1}},
        {"negative distance takes nothing", basics::rgb(255, 0, 0), -1, {}},
        {"near the background: the background itself is never taken", basics::rgb(250, 250, 250), 100, {}},
        {"black curve beside the blue one", basics::rgb(0, 0, 0), 100, {4}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        capture_model fresh;
        QImage img = filled(6, 1, qRgb(255, 255, 255));
        for (int x = 0; x < 6; ++x)
            img.setPixel(x, 0, row[x]);
        fresh.set_picture(img);
        // This calibration maps pixels to equal real coordinates, so the stored x values equal the
        // pixel columns.
        calibrate(fresh, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "100", "0", "0", "100"});
        fresh.curve_colour_mode = true;
        fresh.set_curve_colour(c.curve);
        fresh.curve_distance = c.distance;
        // The scan collects only in mode_scanning, with colour mode, the curve colour and the
        // distance already set.
        fresh.capture_mode = mode_scanning;
        fresh.scan_region(fresh.picture().rect());
        EXPECT_EQ(fresh.x_values, c.taken);
        // Taken pixels are painted in the background colour: a second pass takes nothing.
        fresh.scan_region(fresh.picture().rect());
        // The first pass painted its pixels in the background colour, so the second pass adds
        // nothing and the count stays the same.
        EXPECT_EQ(fresh.x_values.size(), c.taken.size());
    }
}

TEST_F(capture_figures_test, curve_colour_pick_and_preview)
{
    QImage img = filled(4, 1, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(0, 0, 200));
    img.setPixel(2, 0, qRgb(0, 0, 0));
    m.set_picture(img);
    m.start_curve_colour_pick();
    EXPECT_EQ(m.capture_mode, mode_curve_colour_pick);
    // Hovering a pixel during the pick previews its colour. A move to (9, 9), outside the 4 × 1
    // picture, keeps the last colour.
    m.mousemove(1, 0);
    m.mousemove(9, 9);  // outside: the colour stays
    EXPECT_EQ(view.curve, basics::rgb(0, 0, 200));
    EXPECT_EQ(m.curve_colour(), basics::rgb(0, 0, 200));
    // A click ends the pick and returns to idle, leaving the background white.
    m.mousedown(1, 0, true, QStringLiteral("2"));
    EXPECT_EQ(m.capture_mode, mode_idle);
    EXPECT_EQ(m.background(), basics::rgb(255, 255, 255));

    // The preview: what the curve colour scan takes turns black, the rest white.
    m.curve_colour_mode = true;
    // The preview reports the picture size through two messages and repaints the picture in black
    // and white.
    m.test_pass();
    EXPECT_EQ(script.messages, QStringList({"Width 4", "Height 1"}));
    // Only the picked blue at x = 1 turns black. The black pixel at x = 2 is 200 from the curve
    // colour and ends up white.
    const QRgb expected[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255)};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(m.picture().pixel(x, 0), expected[x]) << x;
}

TEST_F(capture_figures_test, logarithmic_axes_calibrate_on_log10)
{
    struct case_t {
        const char* name;
        bool log_x, log_y;
        std::array<QString, 6> reals;
        QPoint probe;
        double x, y;
    };
    // P1 (0, 100), P2 (100, 100), P3 (0, 0).
    const case_t cases[] = {
        {"log x", true, false, {"1", "0", "100", "0", "1", "10"}, QPoint(50, 50), 10.0, 5.0},
        {"log y", false, true, {"0", "0.01", "10", "0.01", "0", "100"}, QPoint(25, 50), 2.5, 1.0},
        {"both, decades", true, true, {"1e-3", "1", "1e3", "1", "1e-3", "1e4"}, QPoint(50, 25), 1.0, 1000.0},
        {"linear as before", false, false, {"1", "0", "100", "0", "1", "10"}, QPoint(50, 50), 50.5, 5.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        capture_model fresh;
        ASSERT_EQ(calibrate(fresh, {QPoint(0, 100), QPoint(100, 100), QPoint(0, 0)}, c.reals, c.log_x, c.log_y),
                  calibration_outcome::done);
        // The tolerance is relative: 1e-5 of the expected value.
        EXPECT_NEAR(fresh.real_x(c.probe.x(), c.probe.y()), c.x, c.x * 1e-5);
        EXPECT_NEAR(fresh.real_y(c.probe.x(), c.probe.y()), c.y, c.y * 1e-5);
        // Exact at the reference points, in real values.
        EXPECT_NEAR(fresh.real_x(100, 100), c.reals[2].toDouble(), c.reals[2].toDouble() * 1e-5);
        EXPECT_NEAR(fresh.real_y(0, 0), c.reals[5].toDouble(), c.reals[5].toDouble() * 1e-5);
    }
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(capture_figures_test, log_axis_refuses_values_not_above_zero)
{
    // The first calibration is linear. It maps pixel (30, 40) to x = 30 and y = 100 - 40 = 60,
    // which the checks below expect to survive each refusal.
    ASSERT_EQ(calibrate(m, {QPoint(0, 100), QPoint(100, 100), QPoint(0, 0)}, {"0", "0", "100", "0", "0", "100"}),
              calibration_outcome::done);
    struct case_t {
        const char* name;
        bool log_x, log_y;
        std::array<QString, 6> reals;
        const char* message_start;
    };
    // The message names the axis at fault. In the third case every x real is positive but a y real
    // is 0, so only the y axis is blamed.
    const case_t cases[] = {
        {"zero on log x", true, false, {"0", "0", "100", "0", "1", "10"}, "Logarithmic x axis"},
        {"negative on log y", false, true, {"1", "-1", "100", "1", "1", "10"}, "Logarithmic y axis"},
        {"zero on a linear axis is fine, the log one is not", true, true, {"1", "0", "10", "1", "1", "10"},
         "Logarithmic y axis"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        script.messages.clear();
        // Each refusal returns not_positive and shows exactly one message.
        EXPECT_EQ(m.calibrate(c.reals, c.log_x, c.log_y), calibration_outcome::not_positive);
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_TRUE(script.messages[0].startsWith(c.message_start)) << script.messages[0].toStdString();
        // The previous (linear) map stays.
        EXPECT_FLOAT_EQ(m.real_x(30, 40), 30.0f);
        EXPECT_FLOAT_EQ(m.real_y(30, 40), 60.0f);
        EXPECT_FALSE(m.coefficients().log_x || m.coefficients().log_y);
    }
}

TEST_F(capture_figures_test, process_averages_evenly_in_log_space)
{
    // A black row at y = 50 from x = 0 to 100; x logarithmic from 1 to 100, y linear 0-10.
    QImage img = filled(101, 101, qRgb(255, 255, 255));
    for (int x = 0; x <= 100; ++x)
        img.setPixel(x, 50, qRgb(0, 0, 0));
    m.set_picture(img);
    ASSERT_EQ(calibrate(m, {QPoint(0, 100), QPoint(100, 100), QPoint(0, 0)}, {"1", "0", "100", "0", "1", "10"}, true),
              calibration_outcome::done);
    // Scanning is switched on only around scan_region and switched off before process.
    m.capture_mode = mode_scanning;
    m.scan_region(m.picture().rect());
    m.capture_mode = mode_idle;
    ASSERT_EQ(m.point_count, 101);
    EXPECT_NEAR(m.x_values[50], 10.0f, 1e-4);  // real values are stored
    m.process(QStringLiteral("3"));
    // Three output points evenly spaced in log10 x land on 1, 10 and 100. The row at pixel 50
    // reads y = 10 - 10 × 50 / 100 = 5.
    EXPECT_EQ(m.memo().lines(), QStringList({"  1.0000   5.0000", " 10.0000   5.0000", "100.0000   5.0000"}));

    // y logarithmic: two points in one bin average to their geometric mean.
    capture_model two;
    QImage pair = filled(101, 101, qRgb(255, 255, 255));
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 100), QPoint(50, 50), QPoint(99, 0), QPoint(100, 100)})
        pair.setPixel(p, qRgb(0, 0, 0));
    two.set_picture(pair);
    ASSERT_EQ(calibrate(two, {QPoint(0, 100), QPoint(100, 100), QPoint(0, 0)}, {"0", "1", "100", "1", "0", "100"},
                        false, true),
              calibration_outcome::done);
    two.capture_mode = mode_scanning;
    two.scan_region(two.picture().rect());
    two.capture_mode = mode_idle;
    two.process(QStringLiteral("3"));
    EXPECT_EQ(two.memo().lines(), QStringList({"  0.0000  10.0000", " 50.0000  10.0000", "100.0000  10.0000"}));
}

TEST_F(capture_figures_test, undo_returns_memo_points_and_calibration_together)
{
    m.set_undo_enabled(true);
    QImage img = filled(40, 40, qRgb(255, 255, 255));
    for (int x = 5; x < 15; ++x)
        img.setPixel(x, 20, qRgb(0, 0, 0));
    m.set_picture(img);
    std::vector<capture_state> states{m.state()};
    std::vector<QImage> pictures{m.picture()};
    // Records the model's state and picture after each action, so undo can be checked against them
    // step by step.
    auto step = [&] {
        states.push_back(m.state());
        pictures.push_back(m.picture());
    };

    // The three placements and the calibration make four history entries.
    calibrate(m, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "100", "0", "0", "100"});
    step();  // P1, P2, P3 placed and calibrated: four steps in the history
    m.mousedown(30, 30, false, QStringLiteral("2"));  // a click: one memo line and a mark
    step();
    // A press-drag-release scan along the row. The row holds ten black pixels, x = 5 to 14, and
    // states[3] expects all ten.
    m.mousedown(5, 20, true, QStringLiteral("3"));  // a scan from press to release
    m.mousemove(8, 20);
    m.mousemove(12, 20);
    m.mouseup();
    step();
    m.process(QStringLiteral("100"));
    step();
    m.clear_points();
    step();
    m.clear_memo();
    step();
    calibrate(m, {QPoint(1, 1), QPoint(10, 0), QPoint(0, 10)}, {"0", "0", "1", "0", "0", "1"});
    step();
    // Four entries for the first calibration, five single actions (the click, the scan, Process
    // and the two clears), and four for the second calibration.
    EXPECT_EQ(m.undo_stack().count(), 4 + 5 + 4);
    EXPECT_EQ(states[3].point_count, 10);
    EXPECT_EQ(states[4].memo.size(), 11);

    QUndoStack& stack = m.undo_stack();
    auto check = [&](std::size_t i) {
        SCOPED_TRACE(i);
        const capture_state s = m.state();
        EXPECT_EQ(s.memo, states[i].memo);
        EXPECT_EQ(s.x_values, states[i].x_values);
        EXPECT_EQ(s.y_values, states[i].y_values);
        EXPECT_EQ(s.point_count, states[i].point_count);
        EXPECT_TRUE(s.coefficients == states[i].coefficients);
        EXPECT_EQ(s.reference, states[i].reference);
        EXPECT_EQ(s.placed, states[i].placed);
        EXPECT_TRUE(m.picture() == pictures[i]);
        EXPECT_EQ(view.scan_count, QString::number(states[i].point_count));
    };
    // History entries between the states: P1-P3 and a calibration, then one per action.
    const int entries[] = {4, 1, 1, 1, 1, 1, 4};
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        for (int k = 0; k < entries[i - 1]; ++k)
            stack.undo();
        check(i - 1);
    }
    // Once all is undone, the view shows reference 1 with the texts "x" and "y" again.
    EXPECT_EQ(view.reference[1], std::make_pair(QString("x"), QString("y")));
    EXPECT_FALSE(stack.canUndo());
    while (stack.canRedo())
        stack.redo();
    check(states.size() - 1);

    // A scan undone gives its pixels back: scanning again collects them again.
    for (int k = 0; k < 4 + 4; ++k)
        stack.undo();  // the second calibration, the clears, Process, the scan
    check(2);
    m.mousedown(5, 20, true, QStringLiteral("3"));
    m.mousemove(8, 20);
    m.mousemove(12, 20);
    m.mouseup();
    // The undone scan restored its pixels in the picture, so the same drag collects all ten again.
    EXPECT_EQ(m.point_count, 10);
    EXPECT_FALSE(stack.canRedo());  // a new action ends the redo branch

    // A new picture starts a new history; calibration and points stay.
    m.set_picture(img);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(m.point_count, 10);
}

TEST_F(capture_figures_test, guidance_and_reference_marks)
{
    m.set_picture(filled(200, 200, qRgb(255, 255, 255)));
    m.select_point(2);
    EXPECT_EQ(view.status.last(), QString("Click the picture to place P2"));
    m.mousedown(40, 60, false, QStringLiteral("2"));
    EXPECT_TRUE(view.status.last().startsWith("P2 placed at (40, 60)"));
    EXPECT_EQ(m.reference_marks(), (std::vector<std::pair<int, QPoint>>{{2, QPoint(40, 60)}}));
    // The helper places the points again and then asks for a log y axis with P1's y at 0. The
    // refusal's message is cleared before the next calibration.
    calibrate(m, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}, {"0", "0", "100", "0", "0", "100"}, false, true);
    EXPECT_EQ(view.status.last(), QString("Not calibrated: a logarithmic axis needs real values above 0"));
    script.messages.clear();
    m.calibrate({"0", "1", "100", "1", "0", "100"}, false, true);
    EXPECT_EQ(view.status.last(), QString("Calibrated, y logarithmic: positions now read in real coordinates"));
    // All three placed points show marks; P2 has moved from (40, 60) to (100, 0).
    EXPECT_EQ(m.reference_marks().size(), 3u);
    // The marks go with the picture; the calibration stays.
    const int changes = view.marks_changed;
    // A new picture drops the marks with one change notification. The calibration still maps pixel
    // y = 100 to 100.
    m.set_picture(filled(10, 10, qRgb(255, 255, 255)));
    EXPECT_TRUE(m.reference_marks().empty());
    EXPECT_EQ(view.marks_changed, changes + 1);
    EXPECT_NEAR(m.real_y(0, 100), 100.0, 1e-3);
}

TEST_F(capture_figures_test, points_at_or_below_zero_are_listed_on_a_log_axis)
{
    QImage img = filled(101, 101, qRgb(255, 255, 255));
    for (int x = 0; x <= 100; x += 10)
        img.setPixel(x, 50, qRgb(0, 0, 0));
    m.set_picture(img);
    // Scanned under a linear calibration with x from -50 to 50, then calibrated log x.
    calibrate(m, {QPoint(0, 100), QPoint(100, 100), QPoint(0, 0)}, {"-50", "0", "50", "0", "-50", "10"});
    m.capture_mode = mode_scanning;
    m.scan_region(m.picture().rect());
    m.capture_mode = mode_idle;
    // Stored points keep their real values. Recalibrating to log x therefore leaves x values at or
    // below 0 among them.
    ASSERT_EQ(m.calibrate({"1", "0", "100", "0", "1", "10"}, true), calibration_outcome::done);
    m.set_digits_x(QStringLiteral("0"));
    m.set_digits_y(QStringLiteral("0"));
    m.process(QStringLiteral("3"));
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].startsWith("Some points lie at or below 0")) << script.messages[0].toStdString();
    // Process lists all eleven points rather than three averaged ones. It shows a single warning,
    // and prints the first point with zero digits as " -50    5".
    EXPECT_EQ(m.memo().lines().size(), 11);
    EXPECT_EQ(m.memo().lines().first(), QString(" -50    5"));
}
