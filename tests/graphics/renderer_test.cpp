// The plot renderer, checked through a recording device on a page of 2970 x 2100 pixels,
// so that one millimetre of the 297 x 210 mm paper is ten pixels.
#include "basics/settings.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_renderer.h"
#include "graphics/recording_device.h"
#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace graphics;

namespace {

// Each test starts from reset settings and a freshly set drawing target, so a page, pen or
// drawing-target field changed by one test does not carry into the next; tear-down resets the
// target again.
class Renderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        basics::reset_settings();
        reset_drawing_target();
        set_drawing_target(&device, QRect(0, 0, 2970, 2100));
        // The recording is cleared after the target is set, so each test sees only the calls made
        // by its own drawing.
        device.clear();
    }
    void TearDown() override { reset_drawing_target(); }

    // Data 0..10 on both axes; plot area x 50..250 mm, y 45..175 mm.
    static xy_plotparameter_object record(int frame_mode = 0, int line_mode = 1)
    {
        // Pen 2 draws red and pen 10 grey (both checked in
        // PensAreSelectedOnceWithWidthsFromThePage), so data lines and grid lines can be told
        // apart by colour. With these limits x mm = 50 + 20 x and y mm = 45 + 13 y; for example, x
        // = 2 maps to 50 + 200 * 2 / 10 = 90 mm.
        xy_plotparameter_object p;
        p.frame_mode = std::int16_t(frame_mode);
        p.line_mode = std::int16_t(line_mode);
        p.grid_line_mode = 1;
        p.pen_data = 2;
        p.pen_frame = 1;
        p.pen_grid = 10;
        p.x_axis.minimum = 0;
        p.x_axis.maximum = 10;
        p.x_axis.tick_spacing = 2;
        p.x_axis.decimals = 0;
        p.x_axis.offset = 50;
        p.x_axis.length = 200;
        p.x_axis.unit_factor = 1;
        // The y axis is a copy of the x axis, so it shares the limits 0..10, the tick spacing 2,
        // the decimals and the unit factor; only its offset and length differ.
        p.y_axis = p.x_axis;
        p.y_axis.offset = 45;
        p.y_axis.length = 130;
        return p;
    }

    void draw(xy_plotparameter_object& p, std::vector<float> x, std::vector<float> y)
    {
        // The false flag makes the renderer take x from the vector, so the two trailing range
        // arguments are zero. The point count is the size of y.
        draw_xy_plot(x.data(), y.data(), false, p, int(y.size()), 0, 0);
    }

    // Recorded lines in page millimetres, drawn with the colour given.
    std::vector<std::pair<QPointF, QPointF>> lines_mm(basics::colour_value colour)
    {
        // Only lines in the given pen colour are kept, so the data curve can be checked apart from
        // the frame and grid. Each end is converted from pixels to page millimetres.
        std::vector<std::pair<QPointF, QPointF>> out;
        for (const recorded_line& l : device.lines())
            if (l.pen.colour == colour)
                out.push_back({{mm_x(l.from.x()), mm_y(l.from.y())}, {mm_x(l.to.x()), mm_y(l.to.y())}});
        return out;
    }

    recording_device device;
    // The scripted UI services collect every message in ui_log.messages; scoped_services installs
    // them for the lifetime of the fixture.
    ui::scripted_ui_services ui_log;
    ui::scoped_services services{&ui_log};
};

// These colours are those of pen 2 and pen 10 in the pen table.
const basics::colour_value red = basics::rgb(255, 0, 0);
const basics::colour_value grid_grey = basics::rgb(192, 192, 192);

void expect_point(QPointF actual, double x, double y)
{
    EXPECT_NEAR(actual.x(), x, 1e-3);
    EXPECT_NEAR(actual.y(), y, 1e-3);
}

}  // namespace

TEST_F(Renderer, PageAndAxisMappingsGoBothWays)
{
    // The 297 x 210 mm page is mapped onto this rectangle with y pointing up: 297 mm lands on the
    // right edge (100 + 500 = 600), 0 mm on the bottom (40 + 300 = 340) and 210 mm on the top
    // (40).
    set_drawing_target(&device, QRect(100, 40, 500, 300));
    EXPECT_DOUBLE_EQ(pixel_x(297), 600);
    EXPECT_DOUBLE_EQ(pixel_y(0), 340);
    EXPECT_DOUBLE_EQ(pixel_y(210), 40);
    EXPECT_NEAR(mm_x(pixel_x(123.4)), 123.4, 1e-9);
    EXPECT_NEAR(mm_y(pixel_y(55.5)), 55.5, 1e-9);

    xy_plotparameter_object p = record();
    p.x_axis.minimum = -5;
    p.x_axis.maximum = 15;
    // Value 5 lies halfway along -5..15, so it maps to 50 + 200 / 2 = 150 mm.
    EXPECT_DOUBLE_EQ(axis_to_mm(p.x_axis, 5), 150);
    p.y_axis.set_logarithmic(true);
    p.y_axis.minimum = 0.01f;
    p.y_axis.maximum = 100;
    // The range 0.01..100 spans four decades and 1 is two decades in, so it maps to 45 + 130 * 2 /
    // 4 = 110 mm.
    EXPECT_NEAR(axis_to_mm(p.y_axis, 1), 45 + 65, 1e-4);

    // Each round trip, through millimetres and through pixels, must return the data value; the
    // cases include the lower limits and a value inside the log range. The y tolerance is relative
    // because of the log axis.
    for (const auto& [x, y] : {std::pair{-5.0, 0.01}, {0.0, 1.0}, {12.5, 42.0}}) {
        const data_point back = data_at_mm(p, axis_to_mm(p.x_axis, x), axis_to_mm(p.y_axis, y));
        EXPECT_NEAR(back.x, x, 1e-5);
        EXPECT_NEAR(back.y, y, 1e-5 * y);
        const data_point from_pixel =
            data_at_pixel(p, pixel_x(axis_to_mm(p.x_axis, x)), pixel_y(axis_to_mm(p.y_axis, y)));
        EXPECT_NEAR(from_pixel.x, x, 1e-5);
        EXPECT_NEAR(from_pixel.y, y, 1e-5 * y);
    }
    // A zero-length axis has no inverse; the minimum stands in for it.
    p.x_axis.length = 0;
    // The x axis is now zero long, so data_at_mm returns the minimum, -5, for any position.
    EXPECT_DOUBLE_EQ(data_at_mm(p, 80, 80).x, -5);
}

TEST_F(Renderer, PensAreSelectedOnceWithWidthsFromThePage)
{
    // On a 500 pixel wide page one millimetre is 500 / 297, about 1.68 pixels, so width 60 (0.6
    // mm) rounds to 1 pixel; at ten pixels per millimetre it is 6.
    reset_drawing_target();
    set_drawing_target(&device, QRect(0, 0, 500, 300));
    EXPECT_EQ(pen_pixel_width(60), 1);  // 0.6 mm at 1.68 pixels per mm
    set_drawing_target(&device, QRect(0, 0, 2970, 2100));
    EXPECT_EQ(pen_pixel_width(60), 6);
    // Width 1 (0.01 mm) would be a tenth of a pixel here, so it is clamped up to one pixel.
    EXPECT_EQ(pen_pixel_width(1), 1);  // never below one pixel
    device.clear();
    // The second select_pen(2) is skipped as a repeat, and 17 and -1 record no pen and leave pen 2
    // current. That is why only one pen call is recorded.
    select_pen(2);
    select_pen(2);
    select_pen(17);
    select_pen(-1);
    const auto pens = device.calls_of(recorded_call::pen);
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0].pen_value.colour, red);
    EXPECT_EQ(pens[0].pen_value.width, 6);
    EXPECT_EQ(drawing_target().current_pen, 2);
    EXPECT_EQ(pen_table()[10].colour, basics::rgb(192, 192, 192));
    EXPECT_EQ(pen_table()[0].style, pen_style::invisible);
}

TEST_F(Renderer, AreaFitsThePaperShape)
{
    // A 1000 x 500 area is wider than 297:210, so its height is kept and its width becomes 500 *
    // 297 / 210, about 707; it is centred at (1000 - 707) / 2, which gives 146. A 297 x 400 area
    // keeps its width, and its 210 pixel height is centred at (400 - 210) / 2 = 95.
    EXPECT_EQ(fit_area_to_paper(QRect(0, 0, 1000, 500)), QRect(146, 0, 707, 500));
    EXPECT_EQ(fit_area_to_paper(QRect(10, 0, 297, 400)), QRect(10, 95, 297, 210));
}

TEST_F(Renderer, AutoTickFollowsTheLabelWidths)
{
    struct tick_case {
        float minimum, maximum;
        double char_width;  // of the recording device, per cell height
        float spacing;
        int decimals;
    };
    // Axis 200 mm long with 7 mm labels: 0..1 starts from 0.1; labels "0.0" are 17.6 mm
    // wide at char width 0.5, so 0.1 does not fit and 0.2 does.
    const tick_case cases[] = {
        {0, 1, 0.5, 0.2f, 1},     {0, 1, 0.2, 0.1f, 1},     {0, 1, 1.0, 0.5f, 1},
        {0, 0.15f, 0.2, 0.02f, 2}, {0, 0.15f, 0.5, 0.05f, 2}, {1, 0, 0.5, 0.2f, 1},
        {0, 3600, 0.3, 500, 0},    {0, 3600, 0.5, 1000, 0},
    };
    for (const tick_case& c : cases) {
        // The recording device's character width, a fraction of the cell height, sets the measured
        // label widths, and the chosen spacing depends on them. Narrower characters (0.2) let 0.1
        // fit on 0..1; wider ones (1.0) need 0.5.
        device.char_width = c.char_width;
        axis_object a;
        a.minimum = c.minimum;
        a.maximum = c.maximum;
        a.length = 200;
        a.text_height = 7;
        a.unit_factor = 1;
        // d starts at -1 so the test can check that auto_tick writes the decimals through this out
        // parameter.
        int d = -1;
        auto_tick(a, d);
        EXPECT_FLOAT_EQ(a.tick_spacing, c.spacing) << c.minimum << ".." << c.maximum << " @" << c.char_width;
        EXPECT_EQ(d, c.decimals) << c.minimum << ".." << c.maximum << " @" << c.char_width;
    }
}

TEST_F(Renderer, PreparationSeparatesLimitsAndReplacesTooManyTicks)
{
    axis_object a;
    a.minimum = 0;
    a.maximum = 1;
    a.length = 200;
    a.text_height = 7;
    a.unit_factor = 1;
    a.tick_spacing = 0.01f;  // 100 ticks
    a.decimals = 5;
    // A spacing of 0.01 would put 100 ticks on the axis, so prepare_axis replaces it with the
    // auto-tick result at the device's default character width: 0.2 with one decimal, as in the
    // first auto-tick case.
    prepare_axis(a);
    EXPECT_FLOAT_EQ(a.tick_spacing, 0.2f);
    EXPECT_EQ(a.decimals, 1);

    // Equal limits are pulled apart by raising the maximum by one (3 to 4); the given spacing of
    // 0.5 fits and is kept.
    a.minimum = a.maximum = 3;
    a.tick_spacing = 0.5f;
    prepare_axis(a);
    EXPECT_FLOAT_EQ(a.maximum, 4);
    EXPECT_FLOAT_EQ(a.tick_spacing, 0.5f);

    axis_object lg = a;
    lg.set_logarithmic(true);
    lg.minimum = lg.maximum = 10;
    // Equal limits on a logarithmic axis are not changed.
    prepare_axis(lg);  // logarithmic axes are left alone
    EXPECT_FLOAT_EQ(lg.maximum, 10);
}

TEST_F(Renderer, NeededDecimalsTellTicksApartAndShowThem)
{
    axis_object a;
    a.minimum = -0.93f;
    a.maximum = 0.93f;
    a.unit_factor = 1;
    // With no decimals 0.5 would read "1" beside "0": different, yet wrong.
    EXPECT_EQ(needed_decimals(a, 0.5), 1);
    // Ticks at multiples of 0.2 need one decimal; at spacing 1 every tick is an integer, so none
    // is needed.
    EXPECT_EQ(needed_decimals(a, 0.2), 1);
    EXPECT_EQ(needed_decimals(a, 1), 0);
    a.minimum = 0;
    a.maximum = 0.1f;
    EXPECT_EQ(needed_decimals(a, 0.02), 2);
    a.maximum = 5000;
    a.unit_factor = 1000;
    // With unit factor 1000, ticks at multiples of 500 read 0.5, 1.0 and so on, so one decimal is
    // needed; at spacing 1000 they read whole numbers.
    EXPECT_EQ(needed_decimals(a, 500), 1);
    EXPECT_EQ(needed_decimals(a, 1000), 0);
    // A single tick inside the range still gets the decimals of the spacing.
    a.minimum = 0.05f;
    a.maximum = 0.95f;
    a.unit_factor = 1;
    EXPECT_EQ(needed_decimals(a, 0.5), 1);
    // Ticks closer than a float can tell apart end the search instead of hanging.
    a.minimum = 1e7f;
    a.maximum = 1e7f + 1;
    EXPECT_GE(needed_decimals(a, 0.1), 1);
}

TEST_F(Renderer, TickValuesAndLabels)
{
    axis_object a;
    a.minimum = -0.25f;
    a.maximum = 1;
    a.tick_spacing = 0.5f;
    a.decimals = 1;
    a.unit_factor = 1;
    // Ticks start at the first multiple of the spacing at or above the minimum: -0.25 gives 0, 0.5
    // and 1.
    const std::vector<double> t = tick_values(a);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0], 0);
    EXPECT_DOUBLE_EQ(t[2], 1);
    EXPECT_EQ(tick_label(a, 0), QStringLiteral("0.0"));
    // A tiny negative value prints as 0.0 rather than -0.0; the third argument overrides the
    // axis's decimals.
    EXPECT_EQ(tick_label(a, -1e-9), QStringLiteral("0.0"));
    EXPECT_EQ(tick_label(a, -1e-9, 3), QStringLiteral("0.000"));
    EXPECT_EQ(tick_label(a, -0.5), QStringLiteral("-0.5"));
    a.unit_factor = 1000;
    // The value is divided by the unit factor before printing: 1500 / 1000 with one decimal gives
    // 1.5.
    EXPECT_EQ(tick_label(a, 1500), QStringLiteral("1.5"));
    a.unit_factor = 0;  // a fresh record: labels as without a factor
    EXPECT_EQ(tick_label(a, 1.5, 2), QStringLiteral("1.50"));

    // A falling axis runs its ticks downwards.
    a.minimum = 4000;
    a.maximum = 400;
    a.tick_spacing = 1000;
    // From 4000 down towards 400 in steps of 1000 the ticks are 4000, 3000, 2000 and 1000; 0 would
    // lie past the lower limit.
    const std::vector<double> down = tick_values(a);
    ASSERT_EQ(down.size(), 4u);
    EXPECT_DOUBLE_EQ(down.front(), 4000);
    EXPECT_DOUBLE_EQ(down.back(), 1000);
}

TEST_F(Renderer, LogarithmicLabelsFollowTheFloatLimits)
{
    axis_object a;
    a.set_logarithmic(true);
    a.minimum = 0.002f;
    a.maximum = 500;
    QStringList labels;
    // Logarithmic ticks fall on the powers of ten inside the limits. Each label is written with
    // the ^ superscript marks that the vector text draws as raised pieces.
    for (const double v : tick_values(a))
        labels << tick_label(a, v);
    EXPECT_EQ(labels, (QStringList{"10^-2^", "10^-1^", "10^0^", "10^1^", "10^2^"}));

    // The float nearest to 0.001 lies above it: no label 10^-3. 100 is exact: 10^2 stays.
    a.minimum = 0.001f;
    a.maximum = 100;
    const std::vector<double> t = tick_values(a);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_DOUBLE_EQ(t.front(), 0.01);
    EXPECT_DOUBLE_EQ(t.back(), 100);
}

TEST_F(Renderer, AxisTitles)
{
    axis_object a;
    a.display_text = QStringLiteral("Wavenumber");
    a.display_unit = QStringLiteral("cm^-1^");
    a.unit_factor = 1;
    // The title is the text followed by the unit in brackets. A power-of-ten unit factor appears
    // as 10^n^ and two spaces; a factor that rounds to 10^0 leaves a single space. A logarithmic
    // axis drops the factor part, and an empty unit drops the brackets.
    EXPECT_EQ(axis_title(a), QStringLiteral("Wavenumber [cm^-1^]"));
    a.unit_factor = 1000;
    EXPECT_EQ(axis_title(a), QStringLiteral("Wavenumber [10^3^  cm^-1^]"));
    a.unit_factor = 0.001f;
    EXPECT_EQ(axis_title(a), QStringLiteral("Wavenumber [10^-3^  cm^-1^]"));
    a.unit_factor = 2;  // rounds to 10^0: no factor part
    EXPECT_EQ(axis_title(a), QStringLiteral("Wavenumber [ cm^-1^]"));
    a.set_logarithmic(true);
    EXPECT_EQ(axis_title(a), QStringLiteral("Wavenumber [cm^-1^]"));
    a.display_unit.clear();
    EXPECT_EQ(axis_title(a), QStringLiteral("Wavenumber"));
}

TEST_F(Renderer, SegmentsAreClippedToThePlotArea)
{
    // x mm = 50 + 20 x, y mm = 45 + 13 y.
    struct clip_case {
        float x1, y1, x2, y2;
        bool drawn;
        double fx, fy, tx, ty;  // expected visible part, mm
    };
    // Tracing the first case: (2, 2) maps to (50 + 40, 45 + 26) = (90, 71). A leaving segment ends
    // on the right edge at 250 mm. The corner case runs along x + y = -1 and never enters the
    // area.
    const clip_case cases[] = {
        {2, 2, 4, 4, true, 90, 71, 130, 97},        // inside
        {4, 4, 12, 4, true, 130, 97, 250, 97},      // leaves
        {-2, 5, 2, 5, true, 50, 110, 90, 110},      // enters
        {-5, 5, 15, 5, true, 50, 110, 250, 110},    // passes through
        {-5, -5, -1, -1, false, 0, 0, 0, 0},        // misses
        {-2, 1, 1, -2, false, 0, 0, 0, 0},          // misses past a corner
        {5, -4, 5, 14, true, 150, 45, 150, 175},    // vertical through
    };
    for (const clip_case& c : cases) {
        device.clear();
        xy_plotparameter_object p = record();
        // Line mode 1 draws solid, so a visible segment is recorded as exactly one red line.
        draw(p, {c.x1, c.x2}, {c.y1, c.y2});
        const auto l = lines_mm(red);
        if (!c.drawn) {
            EXPECT_TRUE(l.empty()) << c.x1 << "," << c.y1;
            continue;
        }
        ASSERT_EQ(l.size(), 1u) << c.x1 << "," << c.y1;
        expect_point(l[0].first, c.fx, c.fy);
        expect_point(l[0].second, c.tx, c.ty);
    }
}

TEST_F(Renderer, DashPatternRunsOnAlongTheCurve)
{
    // Line mode 3: 2 mm on, 1 mm off. Points every 0.5 mm (x step 0.025 = 0.5 mm).
    xy_plotparameter_object p = record(0, 3);
    std::vector<float> x, y;
    for (int i = 0; i <= 16; ++i) {
        // Sixteen steps of 0.025 make 0.4 data units, 16 * 0.5 = 8 mm of curve.
        x.push_back(0.025f * i);
        y.push_back(5);
    }
    draw(p, x, y);
    // Drawn pieces merged: [0, 2], [3, 5], [6, 8] mm from the start.
    std::vector<std::pair<double, double>> pieces;
    for (const auto& [a, b] : lines_mm(red)) {
        // Pieces that start where the previous one ended are joined, because a dash can run across
        // a point of the curve. Subtracting 50 measures from the curve's start at the left edge.
        if (!pieces.empty() && std::abs(pieces.back().second - (a.x() - 50)) < 1e-3)
            pieces.back().second = b.x() - 50;
        else
            pieces.emplace_back(a.x() - 50, b.x() - 50);
    }
    // The pieces are [0, 2], [3, 5] and [6, 8] rather than a new dash at every point, so the dash
    // state runs on from one segment into the next.
    ASSERT_EQ(pieces.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(pieces[std::size_t(k)].first, 3.0 * k, 1e-3);
        EXPECT_NEAR(pieces[std::size_t(k)].second, 3.0 * k + 2, 1e-3);
    }
}

TEST_F(Renderer, SymbolsOnlyForPointsInside)
{
    xy_plotparameter_object p = record(0, 11);
    // Of the points (1,1), (5,5), (12,5), (5,11) and (-3,5), only the first two lie inside 0..10,
    // so only they get a symbol.
    draw(p, {1, 5, 12, 5, -3}, {1, 5, 5, 11, 5});
    const auto circles = device.calls_of(recorded_call::ellipse);
    ASSERT_EQ(circles.size(), 2u);
    // Radius s = 1 % of the x length = 2 mm = 20 pixels.
    EXPECT_NEAR(circles[0].points[1].x() - circles[0].points[0].x(), 40, 1e-3);
    EXPECT_NEAR(mm_x((circles[1].points[0].x() + circles[1].points[1].x()) / 2), 150, 1e-3);

    // Lines to the baseline keep their part inside for a point above the area.
    device.clear();
    p = record(0, 17);
    // The baseline is at y = 0. Point (2,3) gives a line from 45 + 130 * 8 / 15 down to the
    // baseline at x 90. Point (4,14) lies above the area, so its line starts at the top edge, 175.
    // Point (12,3) lies right of the area and draws nothing.
    p.y_axis.minimum = -5;  // y mm = 45 + 130 (y + 5) / 15, baseline (value 0) at 88.33
    draw(p, {2, 4, 12}, {3, 14, 3});
    const double base = 45 + 130 * 5 / 15.0;
    const auto l = lines_mm(red);
    ASSERT_EQ(l.size(), 2u);
    expect_point(l[0].first, 90, 45 + 130 * 8 / 15.0);
    expect_point(l[0].second, 90, base);
    expect_point(l[1].first, 130, 175);
    expect_point(l[1].second, 130, base);
}

TEST_F(Renderer, BarsAreNestedOutlinesOrOneBoxThatLooksTheSame)
{
    xy_plotparameter_object p = record(0, 15);
    draw(p, {5}, {8});
    // Pen 2 is 0.6 mm wide: the outlines 0.1 mm apart close up, one box in red.
    auto boxes = device.calls_of(recorded_call::rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(mm_x(boxes[0].points[0].x()), 148, 1e-3);
    EXPECT_NEAR(mm_y(boxes[0].points[0].y()), 45, 1e-3);
    EXPECT_NEAR(mm_y(boxes[0].points[1].y()), 45 + 13 * 8, 1e-3);
    EXPECT_EQ(device.calls_of(recorded_call::brush).back().colour, red);

    // A hairline pen (0.01 mm, one pixel here) shows the nested outlines.
    device.clear();
    // At 29700 pixels across the page, one millimetre is 100 pixels, so a 0.01 mm pen is one
    // pixel. Current pen 0 forces select_pen(2) to send the new width instead of skipping a
    // repeat. The 20 nested outlines then show as 4 lines each.
    pen_table()[2].width = 1;
    set_drawing_target(&device, QRect(0, 0, 29700, 21000));
    drawing_target().current_pen = 0;
    draw(p, {5}, {8});
    EXPECT_TRUE(device.calls_of(recorded_call::rectangle).empty());
    EXPECT_EQ(device.lines().size(), 20u * 4);
}

TEST_F(Renderer, SinglePointDrawsOnlyASymbol)
{
    xy_plotparameter_object p = record(0, 1);
    draw(p, {5}, {5});
    // A single point has no segment, so line mode 1 draws nothing. The second draw is not preceded
    // by a clear, which is why the ellipse count is that of mode 11 alone.
    EXPECT_TRUE(device.lines().empty());
    p.line_mode = 11;
    draw(p, {5}, {5});
    EXPECT_EQ(device.calls_of(recorded_call::ellipse).size(), 1u);
    // With a given x range one point lies at x first (no division by n - 1 = 0).
    device.clear();
    const float y = 5;
    // With the range 4..8 given and one point, the point sits at x = 4, which is 50 + 20 * 4 = 130
    // mm.
    draw_xy_plot(nullptr, &y, true, p, 1, 4, 8);
    const auto c = device.calls_of(recorded_call::ellipse);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(mm_x((c[0].points[0].x() + c[0].points[1].x()) / 2), 130, 1e-3);
}

TEST_F(Renderer, ZeroLinesOnlyWhereZeroIsInside)
{
    // Frame mode 6 draws zero lines. With x from -1 to 1, zero lies midway at 150 mm, and the line
    // spans the full height from 45 to 175.
    xy_plotparameter_object p = record(6);
    p.x_axis.minimum = -1;
    p.x_axis.maximum = 1;
    p.x_axis.tick_spacing = 0.5f;
    draw(p, {}, {});
    const auto zero = lines_mm(grid_grey);
    ASSERT_EQ(zero.size(), 1u);  // y runs 0..10: no horizontal zero line
    expect_point(zero[0].first, 150, 45);
    expect_point(zero[0].second, 150, 175);

    device.clear();
    p = record(6);
    draw(p, {}, {});
    EXPECT_TRUE(lines_mm(grid_grey).empty());  // 0 * 10 is not negative
}

TEST_F(Renderer, GridLinesAvoidTheFrameAndStartWithAGap)
{
    // Ticks 0, 2, ..., 10 give six positions, but 0 and 10 lie on the frame. That leaves four
    // lines at 90, 130, 170 and 210 mm.
    xy_plotparameter_object p = record(4);  // x grid only, ticks 0, 2, ..., 10
    draw(p, {}, {});
    const auto grid = lines_mm(grid_grey);
    ASSERT_EQ(grid.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(grid[std::size_t(k)].first.x(), 90 + 40 * k, 1e-3);

    // Modes outside 1..9 draw solid lines; a dashed one starts with its first gap.
    for (int mode : {0, 12, -3}) {
        device.clear();
        p = record(4);
        p.grid_line_mode = std::int16_t(mode);
        draw(p, {}, {});
        const auto solid = lines_mm(grid_grey);
        ASSERT_EQ(solid.size(), 4u) << mode;
        // A solid grid line spans the full 130 mm height of the area.
        EXPECT_NEAR(solid[0].second.y() - solid[0].first.y(), 130, 1e-3);
    }
    device.clear();
    p = record(4);
    p.grid_line_mode = 3;
    draw(p, {}, {});
    const auto dashed = lines_mm(grid_grey);
    ASSERT_FALSE(dashed.empty());
    // Mode 3 (2 mm on, 1 mm off) starts with its 1 mm gap, so the first dash runs from 46 to 48
    // mm.
    expect_point(dashed[0].first, 90, 46);
    expect_point(dashed[0].second, 90, 48);

    // Filled modes fill with the grid pen and draw the lines with the frame pen.
    device.clear();
    p = record(14);
    draw(p, {}, {});
    EXPECT_TRUE(lines_mm(grid_grey).empty());
    const auto fills = device.calls_of(recorded_call::brush);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].colour, grid_grey);
}

TEST_F(Renderer, FrameModesDecideWhatIsDrawn)
{
    // Each count clears the recording and draws two points with a title and axis texts, then
    // returns how many calls of the given kind were made.
    auto count = [&](int frame_mode, recorded_call::kind_t kind) {
        device.clear();
        xy_plotparameter_object p = record(frame_mode);
        p.title = QStringLiteral("T");
        p.title_height = 5;
        p.x_axis.text_height = 4;
        p.y_axis.text_height = 4;
        p.x_axis.axis_text = QStringLiteral("x");
        p.y_axis.axis_text = QStringLiteral("y");
        draw(p, {1, 2}, {1, 2});
        return device.calls_of(kind).size();
    };
    EXPECT_EQ(count(-1, recorded_call::line), 0u);
    EXPECT_EQ(count(0, recorded_call::text), 0u);
    EXPECT_EQ(count(0, recorded_call::line), 1u);
    // In mode 1 the six labels per axis come from ticks 0, 2, ..., 10; with the title and the two
    // axis titles that makes 15 texts. Mode 12 yields the same count.
    EXPECT_EQ(count(1, recorded_call::text), 1u + 6 + 1 + 6 + 1);  // title, labels, titles
    EXPECT_EQ(count(10, recorded_call::text), 6u + 1);               // y scale only
    EXPECT_EQ(count(12, recorded_call::text), 15u);                  // others: frame only

    // The background is filled white only when the flag is clear (and not in mode 9).
    drawing_target().background_flag = false;
    // The call is made only for its drawing; the brush calls it recorded are checked below.
    count(1, recorded_call::rectangle);
    ASSERT_EQ(device.calls_of(recorded_call::brush).size(), 1u);
    EXPECT_EQ(device.calls_of(recorded_call::brush)[0].colour, basics::rgb(255, 255, 255));
    EXPECT_EQ(count(9, recorded_call::rectangle), 1u);
    drawing_target().background_flag = true;
    EXPECT_EQ(count(1, recorded_call::rectangle), 0u);
}

TEST_F(Renderer, RightHandScaleUsesTheDataPen)
{
    xy_plotparameter_object p = record(10);
    p.y_axis.text_height = 4;
    p.y_axis.axis_text = QStringLiteral("y");
    draw(p, {}, {});
    const auto texts = device.texts();
    // The right-hand scale has six labels plus the axis title, all in the data pen's red. The
    // labels start beyond 250 + 4 % of 200 = 258 mm, and the title is turned by 90 degrees
    // (escapement 900).
    ASSERT_EQ(texts.size(), 7u);
    for (const recorded_text& t : texts)
        EXPECT_EQ(t.colour, red);
    EXPECT_GT(mm_x(texts[0].at.x()), 250 + 0.04 * 200 - 1e-3);  // left-aligned beyond the frame
    EXPECT_EQ(texts.back().font.escapement, 900);
}

TEST_F(Renderer, AutomaticScaling)
{
    // Mode 99 scales from the data and then switches to frame mode 3. A constant y of 3 gets the
    // limits 3..4, as equal limits do in prepare_axis. The x limits follow the data, and the x
    // length of 2 is raised to 5.
    xy_plotparameter_object p = record(99);
    p.x_axis.length = 2;
    draw(p, {1, 2, 3}, {3, 3, 3});
    EXPECT_EQ(p.frame_mode, 3);
    EXPECT_FLOAT_EQ(p.y_axis.minimum, 3);
    EXPECT_FLOAT_EQ(p.y_axis.maximum, 4);
    EXPECT_FLOAT_EQ(p.x_axis.minimum, 1);
    EXPECT_FLOAT_EQ(p.x_axis.maximum, 3);
    EXPECT_FLOAT_EQ(p.x_axis.length, 5);
    EXPECT_GT(p.y_axis.tick_spacing, 0);

    p = record(99);
    const float y[3] = {std::numeric_limits<float>::quiet_NaN(), -2, 6};
    // The NaN is skipped when the y range is found, and the x limits come from the given range
    // 400..4000.
    draw_xy_plot(nullptr, y, true, p, 3, 400, 4000);
    EXPECT_FLOAT_EQ(p.y_axis.minimum, -2);
    EXPECT_FLOAT_EQ(p.y_axis.maximum, 6);
    EXPECT_FLOAT_EQ(p.x_axis.minimum, 400);
    EXPECT_FLOAT_EQ(p.x_axis.maximum, 4000);
}

TEST_F(Renderer, LogarithmicAxesNeedPositiveLimits)
{
    xy_plotparameter_object p = record(1);
    p.x_axis.set_logarithmic(true);
    p.x_axis.minimum = 0;
    const xy_plotparameter_object before = p;
    // A zero minimum on a logarithmic x axis stops drawing before any call is made. One message is
    // logged, and the tick spacing is left as it was.
    draw(p, {1, 2}, {1, 2});
    EXPECT_TRUE(device.calls.empty());
    ASSERT_EQ(ui_log.messages.size(), 1);
    EXPECT_EQ(ui_log.messages[0], log_x_axis_message);
    EXPECT_FLOAT_EQ(p.x_axis.tick_spacing, before.x_axis.tick_spacing);

    // The check runs in frame mode -1 too, and a negative maximum on a logarithmic y axis logs the
    // y message.
    p = record(-1);
    p.y_axis.set_logarithmic(true);
    p.y_axis.maximum = -1;
    draw(p, {1, 2}, {1, 2});
    ASSERT_EQ(ui_log.messages.size(), 2);
    EXPECT_EQ(ui_log.messages[1], log_y_axis_message);
}

TEST_F(Renderer, RecordsThatWouldDivideByZeroDrawNothing)
{
    // The lambda takes the record by value and reports whether any call was recorded. Each case
    // below would divide by zero and draws nothing without logging a message.
    auto drawn = [&](xy_plotparameter_object p) {
        device.clear();
        draw(p, {1, 2}, {1, 2});
        return !device.calls.empty();
    };
    xy_plotparameter_object p = record(1);
    EXPECT_TRUE(drawn(p));
    p.y_axis.set_logarithmic(true);
    p.y_axis.minimum = p.y_axis.maximum = 10;
    EXPECT_FALSE(drawn(p));
    p = record(1);
    p.x_axis.length = 0;
    EXPECT_FALSE(drawn(p));
    p = record(0);
    p.x_axis.maximum = p.x_axis.minimum;  // frame mode 0 prepares nothing
    EXPECT_FALSE(drawn(p));
    p = record(1);
    // Raising a maximum of 1e8 by one leaves it unchanged as a float, so the limits stay equal.
    p.x_axis.minimum = p.x_axis.maximum = 1e8f;  // 1e8 + 1 is still 1e8 as a float
    EXPECT_FALSE(drawn(p));
    p = record(1);
    p.y_axis.maximum = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(drawn(p));
    EXPECT_TRUE(ui_log.messages.isEmpty());
}

// The legend sits inside the frame, in each curve's pen, in the corner the curves leave
// free: top right first, bottom right when a curve runs along the top.
TEST_F(Renderer, LegendNamesTheCurvesInTheirPensWhereTheyLeaveRoom)
{
    const std::vector<float> mid(11, 5.0f), high(11, 9.5f), rising{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct scene {
        const char* name;
        std::vector<float> first, second;
        bool top, right;
    } const scenes[] = {
        {"curves in the middle", mid, mid, true, true},
        {"a curve along the top", high, mid, false, true},
        {"rising to the top right", rising, mid, true, false},
    };
    for (const scene& s : scenes) {
        xy_plotparameter_object real = record(1), imaginary = record(0);
        real.pen_data = 1;
        real.y_axis.text_height = 5;
        imaginary.pen_data = 2;
        imaginary.line_mode = 2;
        // Both curves are drawn first and the recording is then cleared, so only the legend's own
        // calls are checked. Only the first record has a frame.
        draw_xy_plot(nullptr, s.first.data(), true, real, 11, 0, 10);
        draw_xy_plot(nullptr, s.second.data(), true, imaginary, 11, 0, 10);
        device.clear();
        draw_legend(real, {{"e", "1", &real, s.first.data(), 11, 0, 10}, {"e", "2", &imaginary, s.second.data(), 11, 0, 10}});
        const std::vector<recorded_text> texts = device.texts();
        ASSERT_EQ(texts.size(), 4u) << s.name;
        const basics::colour_value pens[] = {pen_table()[1].colour, pen_table()[1].colour, pen_table()[2].colour,
                                             pen_table()[2].colour};
        const char* words[] = {"e", "1", "e", "2"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(texts[std::size_t(i)].text, words[i]) << s.name;
            EXPECT_EQ(texts[std::size_t(i)].colour, pens[i]) << s.name << i;
            const double x = mm_x(texts[std::size_t(i)].at.x()), y = mm_y(texts[std::size_t(i)].at.y());
            EXPECT_TRUE(x > 50 && x < 250 && y > 45 && y < 175) << s.name << " " << x << " " << y;
            // The checks assert that the legend's texts fall in the top half (above 110 mm) or the
            // right half (beyond 150 mm) of the 45..175 by 50..250 area, as each scene expects.
            EXPECT_EQ(y > 110, s.top) << s.name;
            EXPECT_EQ(x > 150, s.right) << s.name;
        }
        // A sample line per curve, the second in its dash pattern (several pieces).
        EXPECT_EQ(lines_mm(pen_table()[1].colour).size(), 1u) << s.name;
        // Pen 1 draws a solid sample as one line; the second curve's line mode 2 breaks its sample
        // into several pieces.
        EXPECT_GT(lines_mm(pen_table()[2].colour).size(), 1u) << s.name;
    }
    // No frame, no legend.
    xy_plotparameter_object bare = record(0);
    device.clear();
    // A record with frame mode 0 has no frame, and no legend is drawn for it.
    draw_legend(bare, {{"n", "", &bare, mid.data(), 11, 0, 10}});
    EXPECT_TRUE(device.calls.empty());
}
