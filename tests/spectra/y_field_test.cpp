// The real spectrum: grid and interpolation, range editing, view navigation.
#include "graphics/drawing_target.h"
#include "graphics/plot_parameter_dialog_model.h"
#include "graphics/plot_renderer.h"
#include "objects/screen.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra_fakes.h"

#include <gtest/gtest.h>

#include <cmath>

using spectra::nv_generic_y_field;
using spectra::range_dialog_model;

namespace {

class Spectrum : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a fixed screen size and a reset drawing target, and the screen
        // size is cleared again in TearDown, so no test inherits geometry from another.
        objects::set_screen_size(QSize(1000, 800));
        graphics::reset_drawing_target();
    }
    void TearDown() override
    {
        objects::set_screen_size(QSize());
        // Every scripted dialog must have been used by the end of the test, and no unscripted UI
        // call may have occurred; the joined list of unexpected calls is printed on failure.
        EXPECT_TRUE(services.steps.empty());
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }

    // 1/cm from 1000 to 2000, 11 points, values 0 ... 10.
    static void ramp(nv_generic_y_field& f)
    {
        // Step is (2000 - 1000) / 10 = 100, so point i sits at 1000 + 100 i with value i, which
        // makes expected values easy to read off in the tests below.
        f.set_grid(11, 0, 1000, 2000);
        for (int i = 0; i < 11; ++i)
            f.values[std::size_t(i)] = float(i);
    }

    ui::scripted_ui_services services;
    // Declared after services, so the scope is built after the scripted services exist and
    // destroyed before them; it routes every dialog and message in the test to this object.
    ui::scoped_services scope{&services};
};

}  // namespace

TEST_F(Spectrum, Defaults)
{
    nv_generic_y_field f(QStringLiteral("Field 1"));
    EXPECT_EQ(f.object_type_text(), QStringLiteral("Single data column field"));
    EXPECT_EQ(f.number_of_points, 20);
    EXPECT_EQ(f.values, std::vector<float>(20, 0.0f));
    EXPECT_EQ(f.spectral_unit, 1);
    EXPECT_EQ(f.x_min, 1000.0f);
    EXPECT_EQ(f.x_max, 5000.0f);
    EXPECT_EQ(f.x_export_width, 10);
    EXPECT_EQ(f.y_export_decimals, 5);
    const graphics::xy_plotparameter_object& p = f.plot_parameters;
    EXPECT_EQ(p.title, QStringLiteral("Title of test plot"));
    EXPECT_EQ(p.title_height, 7.0f);
    EXPECT_EQ((std::vector<int>{p.frame_mode, p.line_mode, p.grid_line_mode, p.pen_data, p.pen_frame, p.pen_grid}),
              (std::vector<int>{1, 1, 3, 4, 1, 2}));
    EXPECT_EQ(p.x_axis.axis_name, QStringLiteral("x-axis"));
    EXPECT_EQ(p.x_axis.tick_spacing, 0.1f);
    EXPECT_EQ(p.x_axis.offset, 50.0f);
    EXPECT_EQ(p.x_axis.length, 200.0f);
    EXPECT_EQ(p.y_axis.axis_text, QStringLiteral("y-axis"));
    EXPECT_EQ(p.y_axis.maximum, 2.0f);
    EXPECT_EQ(p.y_axis.offset, 35.0f);
    EXPECT_EQ(p.y_axis.unit_factor, 1.0f);
    EXPECT_EQ(f.saved_plot_parameters.y_axis.length, 150.0f);
    EXPECT_DOUBLE_EQ(f.reasonable_field_width(), 290.0);
    EXPECT_DOUBLE_EQ(f.reasonable_field_height(), 215.0);
}

TEST_F(Spectrum, ValueAtWavenumber)
{
    nv_generic_y_field f(QStringLiteral("s"));
    ramp(f);
    // With the ramp, 1550 is 5.5 steps in and gives 5.5, and 1999 gives 9.99; 2500 is held at the
    // last value 10, and 500 and 899 give 0. 950, half a step below 1000, continues the ramp to
    // -0.5.
    const std::pair<float, float> cases[] = {
        {1550, 5.5f}, {2500, 10}, {500, 0}, {950, -0.5f}, {1000, 0}, {2000, 10}, {1999, 9.99f}, {899, 0}};
    for (const auto& [w, v] : cases)
        EXPECT_FLOAT_EQ(f.value_at_wavenumber(w), v) << w;

    // In nm from 500 to 1000: 12500 1/cm is 800 nm, 11764.70588 about 850 nm.
    f.set_grid(6, 1, 500, 1000);
    f.values = {0, 10, 20, 30, 40, 50};
    EXPECT_FLOAT_EQ(f.value_at_wavenumber(12500), 30);
    EXPECT_NEAR(f.value_at_wavenumber(11764.70588f), 35, 1e-3);
}

TEST_F(Spectrum, DegenerateGridsNeverDivideByZero)
{
    nv_generic_y_field f(QStringLiteral("s"));
    ramp(f);
    // Zero width makes every step division degenerate; the test expects finite, clamped answers
    // instead of NaN or infinity.
    f.x_max = f.x_min;  // no width: the first value everywhere, every position at x_min
    EXPECT_EQ(f.value_at_wavenumber(1000), 0.0f);
    EXPECT_EQ(f.value_at_wavenumber(5000), 0.0f);
    EXPECT_EQ(f.index_of_x(1000), 0);
    EXPECT_EQ(f.x_at_index(5), 1000.0f);
    f.values[0] = 3;
    // Smoothing over the whole span must leave values[0] as it is while the grid has no width.
    f.smooth(2, 0, 5000);
    EXPECT_EQ(f.values[0], 3.0f);

    // set_grid keeps the leading values, so the single remaining point is the 3 written above.
    f.set_grid(1, 0, 1000, 2000);  // one point
    EXPECT_EQ(f.values, std::vector<float>{3.0f});
    EXPECT_EQ(f.value_at_wavenumber(1500), 3.0f);
    EXPECT_EQ(f.x_at_index(0), 1000.0f);
    EXPECT_EQ(f.wavenumber_at_index(0), 1000.0f);
    EXPECT_EQ(f.index_of_x(1700), 0);
    EXPECT_TRUE(std::isfinite(f.integral(1000, 2000)));

    // With no points, lookups by wavenumber and by index both fall back to 0.
    f.set_number_of_points(0);  // empty
    EXPECT_EQ(f.value_at_wavenumber(1500), 0.0f);
    EXPECT_EQ(f.y_at_index(0), 0.0f);
}

TEST_F(Spectrum, GridPositions)
{
    nv_generic_y_field f(QStringLiteral("s"));
    ramp(f);
    // Halfway between two points rounds to the even index; outside clamps.
    const std::pair<float, int> index_cases[] = {{1050, 0}, {1150, 2}, {1250, 2}, {1350, 4},
                                                 {1049, 0}, {1051, 1}, {500, 0},  {3000, 10}};
    for (const auto& [x, i] : index_cases)
        EXPECT_EQ(f.index_of_x(x), i) << x;
    EXPECT_EQ(f.x_at_index(3), 1300.0f);
    EXPECT_EQ(f.y_at_index(3), 3.0f);
    // Index 11 is one past the last point and reads as 0.
    EXPECT_EQ(f.y_at_index(11), 0.0f);

    // Wavenumbers with the opposite constants, by the whole unit byte.
    const struct {
        std::uint8_t unit;
        float x;
        float wavenumber;
    } cases[] = {{1, 500, 20000}, {3, 2, 5000}, {2, 1, 8065}, {4, 30, 1000.667f}, {0, 1234, 1234}, {0x81, 500, 500}};
    for (const auto& c : cases) {
        // A two-point grid starting at c.x, so index 0 is exactly c.x in the unit under test.
        f.set_grid(2, 0, c.x, c.x + 1);
        f.spectral_unit = c.unit;
        EXPECT_FLOAT_EQ(f.wavenumber_at_index(0), c.wavenumber) << int(c.unit);
    }
}

TEST_F(Spectrum, SetGridAndPointCountKeepValues)
{
    nv_generic_y_field f(QStringLiteral("s"));
    for (int i = 0; i < 20; ++i)
        f.values[std::size_t(i)] = float(i);
    // set_grid with unit 0 relabels the x axis as wavenumber in 1/cm and leaves the 20 values in
    // place.
    f.set_grid(20, 0, 100, 200);
    EXPECT_EQ(f.values[19], 19.0f);
    EXPECT_EQ(f.spectral_unit, 0);
    EXPECT_EQ(f.plot_parameters.x_axis.axis_name, QStringLiteral("Wavenumber"));
    EXPECT_EQ(f.plot_parameters.x_axis.axis_text, QStringLiteral("Wavenumber"));
    EXPECT_EQ(f.plot_parameters.x_axis.unit_text, QStringLiteral("1/cm"));
    // Unit 5 is the "None" entry, which leaves the axis texts alone; growing to 22 points appends
    // zeros.
    f.set_grid(22, 5, 0, 1);  // no unit: the axis keeps its texts
    EXPECT_EQ(f.plot_parameters.x_axis.unit_text, QStringLiteral("1/cm"));
    EXPECT_EQ(f.values.size(), 22u);
    EXPECT_EQ(f.values[19], 19.0f);
    EXPECT_EQ(f.values[21], 0.0f);
    // Shrinking keeps the leading values; a negative count is taken as 0 and empties the vector.
    f.set_number_of_points(3);
    EXPECT_EQ(f.values, (std::vector<float>{0, 1, 2}));
    f.set_number_of_points(-2);
    EXPECT_EQ(f.number_of_points, 0);
    EXPECT_TRUE(f.values.empty());
}

TEST_F(Spectrum, IntegralAndSmoothing)
{
    nv_generic_y_field f(QStringLiteral("s"));
    f.set_grid(11, 0, 1000, 2000);
    std::fill(f.values.begin(), f.values.end(), 2.0f);
    // Constant 2 over 200 1/cm: 2 * 200 = 400.
    EXPECT_NEAR(f.integral(1200, 1400), 400.0, 1e-9);
    EXPECT_EQ(f.integral(1300, 1300), 0.0);          // one term of width 0
    EXPECT_EQ(f.integral(1400, 1200), -4.0);  // reversed: one term of the negative step, no endless walk
    // Bounds far outside the grid must still give a finite result.
    EXPECT_TRUE(std::isfinite(f.integral(1e7f, 1e7f + 1)));

    // Start and end indices use n, not n - 1: 1400 -> 4.4 -> 5, 1600 -> 6.6 -> 7.
    f.values.assign(11, 0.0f);
    f.values[6] = 3;
    // On 11 points over 1000 ... 2000, 1400 maps to 11 * 0.4 = 4.4 -> 5 and 1600 to 6.6 -> 7, so
    // only indices 5 to 7 change.
    f.smooth(1, 1400, 1600);
    EXPECT_EQ(f.values, (std::vector<float>{0, 0, 0, 0, 0, 1.5f, 1, 1.5f, 0, 0, 0}));
    f.values.assign(11, 0.0f);
    f.values[5] = 3;
    // Over the full span a width of 1 spreads the single 3 at index 5 into 1, 1, 1 at indices 4 to
    // 6.
    f.smooth(1, 1000, 2000);
    EXPECT_EQ(f.values, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}));
    // 1500 and 1550 give a start and end one apart, which leaves no points to smooth.
    f.smooth(2, 1500, 1550);  // s + 1 = e: nothing
    EXPECT_EQ(f.values[4], 1.0f);
}

TEST_F(Spectrum, FillFieldByName)
{
    nv_generic_y_field f(QStringLiteral("Field 1"));
    ramp(f);
    std::vector<float> out{42};
    // A name that does not match returns false and leaves the output vector untouched.
    EXPECT_FALSE(f.fill_field(QStringLiteral("Field 2"), 3, out, 0, 1000, 2000));
    EXPECT_EQ(out, std::vector<float>{42});
    // Matching ignores surrounding spaces and letter case; the output is resized to the requested
    // count, here samples at 1000, 1500 and 2000.
    ASSERT_TRUE(f.fill_field(QStringLiteral(" field 1 "), 3, out, 0, 1000, 2000));
    EXPECT_EQ(out, (std::vector<float>{0, 5, 10}));
    // In nm (unit 1) the bounds are 6666.67 nm and 5000 nm, which are 1500 and 2000 1/cm, so the
    // samples read 5 and 10.
    ASSERT_TRUE(f.fill_field(QStringLiteral("FIELD 1"), 2, out, 1, 10000.0f / 1.5f, 5000));  // 1500 and 2000 1/cm
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[1], 10);
    // With one requested point only the lower bound is sampled: 1300 gives 3.
    ASSERT_TRUE(f.fill_field(QStringLiteral("Field 1"), 1, out, 0, 1300, 2000));
    EXPECT_EQ(out, std::vector<float>{3});
}

// ---- range --------------------------------------------------------------------------

namespace {

// One edit_range scenario: the dialog mode, the four texts typed into the dialog, whether it is
// accepted, and the grid, point count, unit code and x axis unit text expected afterwards.
struct range_case {
    const char* what;
    int mode;
    QString minimum, maximum, points, unit;
    bool accepted;
    float x_min, x_max;
    int n;
    int unit_code;
    QString axis_unit;
};

}  // namespace

TEST_F(Spectrum, EditRangeModes)
{
    const QString error = QStringLiteral("Error in dialog parameters");
    // Rejected rows must leave the ramp exactly as it was (1000 ... 2000, 11 points, unit 0). An
    // unknown unit text is accepted as code 5, which keeps the axis text; mode 1 changes only the
    // unit and ignores the other texts; mode 2 takes numbers but stores code 5 whatever unit is
    // typed; mode 3 accepts min = max, ignores the point count, and stores the unit code without
    // relabelling the axis.
    const range_case cases[] = {
        {"mode 0", 0, "400", "800", "5", "nm", true, 400, 800, 5, 1, "nm"},
        {"mode 0 min = max", 0, "800", "800", "5", "nm", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 0 min > max", 0, "900", "800", "5", "nm", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 0 no number", 0, "4oo", "800", "5", "nm", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 0 no points", 0, "400", "800", "0", "nm", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 0 too many points", 0, "400", "800", "2000000000", "nm", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 0 float overflow", 0, "-1e300", "800", "5", "nm", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 0 unknown unit", 0, "400", "800", "11", "furlong", true, 400, 800, 11, 5, "1/cm"},
        {"mode 1 unit only", 1, "x", "y", "z", "eV", true, 1000, 2000, 11, 2, "eV"},
        {"mode 2 angles", 2, "10", "80", "8", "nm", true, 10, 80, 8, 5, "1/cm"},
        {"mode 2 min = max", 2, "10", "10", "8", "", false, 1000, 2000, 11, 0, "1/cm"},
        {"mode 3 min = max", 3, "2000", "2000", "q", "micron", true, 2000, 2000, 11, 3, "1/cm"},
        {"mode 3 no number", 3, "z", "2000", "q", "micron", false, 1000, 2000, 11, 0, "1/cm"},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.what);
        nv_generic_y_field f(QStringLiteral("s"));
        ramp(f);
        // Messages are cleared per case so that each rejection is seen as exactly one error.
        services.messages.clear();
        // The scripted handler first checks that the dialog was prefilled from the ramp, then
        // types the case's texts and presses OK; the second argument names the dialog that must be
        // opened.
        services.expect_dialog(
            [&](ui::modal_dialog_model& m) {
                auto& d = dynamic_cast<range_dialog_model&>(m);
                EXPECT_EQ(d.mode, c.mode);
                EXPECT_EQ(d.Minimum_editor, QStringLiteral("  1000.000"));  // x axis decimals 1, + 2
                EXPECT_EQ(d.no_points_editor, QStringLiteral("11"));
                EXPECT_EQ(d.Unit_editor, QStringLiteral("1/cm"));
                d.Minimum_editor = c.minimum;
                d.maximum_editor = c.maximum;
                d.no_points_editor = c.points;
                d.Unit_editor = c.unit;
                return true;
            },
            QStringLiteral("Trange_dialog"));
        // Each case must produce the single error message if rejected, and none if accepted.
        EXPECT_EQ(f.edit_range(c.mode), c.accepted);
        EXPECT_EQ(services.messages, c.accepted ? QStringList() : QStringList{error});
        EXPECT_EQ(f.x_min, c.x_min);
        EXPECT_EQ(f.x_max, c.x_max);
        EXPECT_EQ(f.number_of_points, c.n);
        EXPECT_EQ(int(f.values.size()), c.n);
        EXPECT_EQ(f.spectral_unit, c.unit_code);
        EXPECT_EQ(f.plot_parameters.x_axis.unit_text, c.axis_unit);
        // Relabelled, never resampled.
        EXPECT_EQ(f.values[1], 1.0f);
    }
}

TEST_F(Spectrum, RangeDialogShowsTheMode)
{
    const struct {
        int mode;
        const char* caption;
        bool edits, unit, maximum, points;
    } cases[] = {{0, "Spectral range", true, true, true, true},
                 {1, "Spectral range", false, true, true, true},
                 {2, "Angle range", true, false, true, true},
                 {3, "Spectral point", true, true, false, false}};
    for (const auto& c : cases) {
        range_dialog_model m;
        // The dialog's visibility and enabling follow the mode alone: mode 1 disables editing but
        // still shows the unit, mode 2 hides the unit, and mode 3 hides maximum and point count.
        m.fill(c.mode, 0.5f, 12.25f, 7, 5, -3);  // a logarithmic axis: decimals -3 + 2
        EXPECT_EQ(m.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(m.edits_enabled, c.edits);
        EXPECT_EQ(m.unit_visible, c.unit);
        EXPECT_EQ(m.maximum_visible, c.maximum);
        EXPECT_EQ(m.points_visible, c.points);
        // The unit editor is left empty for these arguments.
        EXPECT_EQ(m.Unit_editor, QString());
    }
    EXPECT_EQ(range_dialog_model::unit_items(),
              (QStringList{"1/cm", "nm", "eV", "micron", "THz", "None"}));

    // Cancel: not accepted, nothing checked, nothing changed.
    nv_generic_y_field f(QStringLiteral("s"));
    ramp(f);
    // Cancel returns false after writing junk, so edit_range must not parse the texts or report an
    // error.
    services.expect_dialog([](ui::modal_dialog_model& m) {
        dynamic_cast<range_dialog_model&>(m).Minimum_editor = QStringLiteral("junk");
        return false;
    });
    EXPECT_FALSE(f.edit_range(0));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(f.x_min, 1000.0f);
}

// ---- view -----------------------------------------------------------------------------

namespace {

void set_axis(graphics::axis_object& a, float lo, float hi, bool log = false)
{
    a.minimum = lo;
    a.maximum = hi;
    // A nonzero tick spacing acts as a marker, so the tests can see whether an action resets it to
    // 0.
    a.tick_spacing = 7;
    // Set last, after the limits have been assigned.
    a.set_logarithmic(log);
}

}  // namespace

TEST_F(Spectrum, MovesAndKeyZooms)
{
    using op = void (nv_generic_y_field::*)();
    const struct {
        const char* what;
        op action;
        bool x_log, y_log;
        std::uint8_t zoom_x;
        float x_lo, x_hi, y_lo, y_hi;
        float x_ticks;
    } cases[] = {
        {"up", &nv_generic_y_field::move_graphic_view_up, false, false, 1, 0, 100, 15, 55, 7},
        {"down", &nv_generic_y_field::move_graphic_view_down, false, false, 1, 0, 100, -5, 35, 7},
        {"left", &nv_generic_y_field::move_graphic_view_left, false, false, 1, -25, 75, 5, 45, 7},
        {"right", &nv_generic_y_field::move_graphic_view_right, false, false, 1, 25, 125, 5, 45, 7},
        {"left up", &nv_generic_y_field::move_graphic_view_left_up, false, false, 1, -25, 75, 15, 55, 7},
        {"left down", &nv_generic_y_field::move_graphic_view_left_down, false, false, 1, -25, 75, -5, 35, 7},
        {"right up", &nv_generic_y_field::move_graphic_view_right_up, false, false, 1, 25, 125, 15, 55, 7},
        {"right down", &nv_generic_y_field::move_graphic_view_right_down, false, false, 1, 25, 125, -5, 35, 7},
        {"right, log x", &nv_generic_y_field::move_graphic_view_right, true, false, 1, 10, 100000, 5, 45, 7},
        {"zoom x", &nv_generic_y_field::key_zoom, false, false, 1, 25, 75, 5, 45, 0},
        {"dezoom x", &nv_generic_y_field::key_dezoom, false, false, 1, -50, 150, 5, 45, 0},
        {"zoom y", &nv_generic_y_field::key_zoom, false, false, 0, 0, 100, 15, 35, 7},
        {"zoom log x", &nv_generic_y_field::key_zoom, true, false, 1, 10, 1000, 5, 45, 7},
        {"dezoom log x", &nv_generic_y_field::key_dezoom, true, false, 1, 0.01f, 1e6f, 5, 45, 7},
        {"up, log y below zero", &nv_generic_y_field::move_graphic_view_up, false, true, 1, 0, 100, 5, 45, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nv_generic_y_field f(QStringLiteral("s"));
        // zoom_x_axis picks which axis the key zoom acts on: 1 for x, 0 for y.
        f.zoom_x_axis = c.zoom_x;
        if (c.x_log)
            set_axis(f.plot_parameters.x_axis, 1, 10000, true);
        else
            set_axis(f.plot_parameters.x_axis, 0, 100);
        // A logarithmic y axis with a negative limit has no log space: it stays.
        set_axis(f.plot_parameters.y_axis, c.y_log ? -5 : 5, 45, c.y_log);
        // The log y case expects the axis to stay put, so its expected lower limit is the -5 it
        // was given.
        const float y_lo = c.y_log ? -5 : c.y_lo;
        (f.*c.action)();
        const graphics::axis_object& x = f.plot_parameters.x_axis;
        const graphics::axis_object& y = f.plot_parameters.y_axis;
        EXPECT_FLOAT_EQ(x.minimum, c.x_lo);
        EXPECT_FLOAT_EQ(x.maximum, c.x_hi);
        EXPECT_FLOAT_EQ(y.minimum, y_lo);
        EXPECT_FLOAT_EQ(y.maximum, c.y_hi);
        EXPECT_EQ(x.tick_spacing, c.x_ticks);
    }
}

TEST_F(Spectrum, AutoScaleAndRescale)
{
    nv_generic_y_field f(QStringLiteral("s"));
    f.set_grid(5, 0, 1000, 2000);
    f.values = {1, 5, 2, 3, 4};
    // A length of 2 must come back as 5 after auto scaling.
    f.plot_parameters.x_axis.length = 2;
    f.auto_scale_graphics();
    const graphics::axis_object& x = f.plot_parameters.x_axis;
    const graphics::axis_object& y = f.plot_parameters.y_axis;
    // x 1000 ... 2000 gets 5 % of the 1000 span on each side (950 ... 2050); y 1 ... 5 gets 5 % of
    // 4, which is 0.2 (0.8 ... 5.2). Both tick spacings are reset to 0.
    EXPECT_FLOAT_EQ(x.minimum, 950);
    EXPECT_FLOAT_EQ(x.maximum, 2050);
    EXPECT_FLOAT_EQ(y.minimum, 0.8f);
    EXPECT_FLOAT_EQ(y.maximum, 5.2f);
    EXPECT_EQ(x.tick_spacing, 0);
    EXPECT_EQ(y.tick_spacing, 0);
    EXPECT_EQ(x.length, 5.0f);

    // The x span of 1100 halves to 550 around 1500 (1225 ... 1775); y is centred on its old
    // minimum 0.8 with half-width 4.4, its old full span.
    f.rescale_graph(50, 50, 200, 0);
    EXPECT_FLOAT_EQ(x.minimum, 1225);
    EXPECT_FLOAT_EQ(x.maximum, 1775);
    EXPECT_FLOAT_EQ(y.minimum, 0.8f - 4.4f);
    EXPECT_FLOAT_EQ(y.maximum, 0.8f + 4.4f);

    f.plot_parameters.x_axis.set_logarithmic(true);
    // All values equal give a y range of 0, which is widened to 1: 3 ... 4 plus 0.05 on each side
    // gives 2.95 ... 4.05.
    f.values.assign(5, 3.0f);  // equal values: a range of one
    f.auto_scale_graphics();
    EXPECT_FLOAT_EQ(x.minimum, 950);
    EXPECT_FLOAT_EQ(x.maximum, 2100);
    EXPECT_FLOAT_EQ(y.minimum, 2.95f);
    EXPECT_FLOAT_EQ(y.maximum, 4.05f);
}

TEST_F(Spectrum, RestoreAndSavePlotParameters)
{
    nv_generic_y_field f(QStringLiteral("s"));
    f.plot_parameters.title = QStringLiteral("changed");
    // restore copies the saved record over plot_parameters, and save_plot_parameters copies the
    // other way.
    f.restore_graphics_parameters();
    EXPECT_EQ(f.plot_parameters.title, QStringLiteral("Title of test plot"));
    f.plot_parameters.title = QStringLiteral("kept");
    f.save_plot_parameters();
    f.plot_parameters.title = QStringLiteral("again");
    f.restore_graphics_parameters();
    EXPECT_EQ(f.plot_parameters.title, QStringLiteral("kept"));

    // The dialog: OK with valid entries writes both records.
    services.expect_dialog(
        [](ui::modal_dialog_model& m) {
            dynamic_cast<graphics::plot_parameter_dialog_model&>(m).title = QStringLiteral("edited");
            return true;
        },
        QStringLiteral("plot_parameters"));
    f.edit_plotparameters();
    EXPECT_EQ(f.plot_parameters.title, QStringLiteral("edited"));
    EXPECT_EQ(f.saved_plot_parameters.title, QStringLiteral("edited"));
}

namespace {

// A spectrum drawn once into a picture, with the pixel of a data point on it.
struct drawn_spectrum {
    // Defaults hold 20 zero values; set_grid(11, ...) in the constructor keeps the first 11 of
    // them.
    nv_generic_y_field f{QStringLiteral("s")};
    spectra_fakes::recording_picture picture{QSize(1000, 700)};

    drawn_spectrum()
    {
        f.set_grid(11, 0, 1000, 2000);
        set_axis(f.plot_parameters.x_axis, 1000, 2000);
        set_axis(f.plot_parameters.y_axis, 0, 10);
        // Drawing once fixes the picture area that the mouse handlers convert pixels against.
        f.draw_into_image(picture);
    }
    // Converts data coordinates to the pixel the mouse handlers would see, using the same
    // axis-to-mm and mm-to-pixel mapping inside a drawing target over picture_area.
    QPoint pixel_of(double x, double y)
    {
        graphics::recording_device d;
        graphics::scoped_drawing_target t(d, f.picture_area());
        return QPointF(graphics::pixel_x(graphics::axis_to_mm(f.plot_parameters.x_axis, x)),
                       graphics::pixel_y(graphics::axis_to_mm(f.plot_parameters.y_axis, y)))
            .toPoint();
    }
};

}  // namespace

TEST_F(Spectrum, MouseZoomNeedsCtrl)
{
    using spectra::shift_state::ctrl;
    using spectra::shift_state::left;
    drawn_spectrum s;
    const graphics::axis_object& x = s.f.plot_parameters.x_axis;
    const graphics::axis_object& y = s.f.plot_parameters.y_axis;
    const QPoint p = s.pixel_of(1400, 6);

    // Without Ctrl the click changes nothing, even on the plot.
    s.f.mouse_zoom(p.x(), p.y(), left);  // no Ctrl: nothing at all
    EXPECT_EQ(x.minimum, 1000.0f);
    EXPECT_EQ(y.maximum, 10.0f);

    // Ctrl zooms around the clicked point with half the span: x 1000 wide becomes 1150 ... 1650
    // around 1400, y 10 wide becomes 3.5 ... 8.5 around 6. The tolerances cover the rounding to
    // whole pixels.
    s.f.mouse_zoom(p.x(), p.y(), left | ctrl);
    EXPECT_NEAR(x.minimum, 1150, 2);
    EXPECT_NEAR(x.maximum, 1650, 2);
    EXPECT_NEAR(x.maximum - x.minimum, 500, 1e-3);
    EXPECT_NEAR(y.minimum, 3.5, 0.05);
    EXPECT_NEAR(y.maximum, 8.5, 0.05);
    EXPECT_EQ(x.tick_spacing, 0);

    // Redrawn first, so the pixel of 1400 is taken from the zoomed axes; dezoom then doubles the
    // span back to 1000 around about 1400.
    s.f.draw_into_image(s.picture);
    const QPoint q = s.pixel_of(1400, 6);
    s.f.mouse_dezoom(q.x(), q.y(), ctrl);
    EXPECT_NEAR(x.maximum - x.minimum, 1000, 1e-3);
    EXPECT_NEAR(x.minimum, 900, 4);

    // Outside the plot: zoom opens the parameter dialog, dezoom toggles redraw_off.
    const QPoint outside(2, 2);
    // A click outside the plot with Ctrl opens the parameter dialog, which is cancelled here.
    services.expect_dialog([](ui::modal_dialog_model&) { return false; }, QStringLiteral("plot_parameters"));
    s.f.mouse_zoom(outside.x(), outside.y(), ctrl);
    EXPECT_TRUE(services.steps.empty());
    EXPECT_EQ(s.f.redraw_off, 0);
    // Outside the plot, each Ctrl dezoom flips redraw_off between 0 and 1; without Ctrl it stays
    // put.
    s.f.mouse_dezoom(outside.x(), outside.y(), ctrl);
    EXPECT_EQ(s.f.redraw_off, 1);
    s.f.mouse_dezoom(outside.x(), outside.y(), ctrl);
    EXPECT_EQ(s.f.redraw_off, 0);
    s.f.mouse_dezoom(outside.x(), outside.y(), left);
    EXPECT_EQ(s.f.redraw_off, 0);
}

TEST_F(Spectrum, MouseZoomOnLogarithmicAxes)
{
    drawn_spectrum s;
    set_axis(s.f.plot_parameters.x_axis, 10, 100000, true);
    s.f.draw_into_image(s.picture);
    // log10 of 10 ... 100000 is 1 ... 5, and the click at 1000 is at exponent 3.
    const QPoint p = s.pixel_of(1000, 5);
    const graphics::axis_object& x = s.f.plot_parameters.x_axis;
    const float ticks = x.tick_spacing;
    s.f.mouse_zoom(p.x(), p.y(), spectra::shift_state::ctrl);
    // log10: 1 ... 5, centred on 3 with half the width: 2 ... 4.
    EXPECT_NEAR(std::log10(x.minimum), 2, 0.01);
    EXPECT_NEAR(std::log10(x.maximum), 4, 0.01);
    EXPECT_EQ(x.tick_spacing, ticks);  // a logarithmic axis keeps its ticks
}

TEST_F(Spectrum, DrawsItsValuesAsOneCurve)
{
    nv_generic_y_field f(QStringLiteral("s"));
    // Values cycle 0, 1, 2 so the curve has many distinct segments.
    f.set_grid(11, 0, 1000, 2000);
    for (int i = 0; i < 11; ++i)
        f.values[std::size_t(i)] = float(i % 3);
    f.auto_scale_graphics();
    graphics::recording_device d;
    {
        graphics::scoped_drawing_target t(d, QRect(0, 0, 2970, 2100));
        // The drawing target must be active while do_plot runs; it ends at the closing brace
        // before the lines are counted.
        f.do_plot(d);
    }
    int curve = 0;
    // Default pen_data is 4, so the data curve is the set of lines drawn in that pen's colour.
    for (const graphics::recorded_line& l : d.lines())
        if (l.pen.colour == graphics::pen_table()[4].colour)
            ++curve;
    EXPECT_EQ(curve, 10);  // one segment between each two of the 11 points
}

TEST_F(Spectrum, WorkbookExchangesAtTheActiveCell)
{
    test_support::memory_workbook book;
    objects::workbook_cells* previous = objects::install_workbook(&book);
    nv_generic_y_field f(QStringLiteral("s"));
    ramp(f);

    // Down two columns from C2, then back; along two rows from B5, then back.
    book.row = 2;
    book.column = 3;
    f.export_xy_to_workbook();
    EXPECT_EQ(book.cell(2, 3), QStringLiteral("1000"));
    EXPECT_EQ(book.cell(12, 3), QStringLiteral("2000"));
    EXPECT_EQ(book.cell(12, 4), QStringLiteral("10"));
    EXPECT_EQ(book.updates, 0);
    nv_generic_y_field down(QStringLiteral("d"));
    // Import reads back from the same active cell into a fresh field and rebuilds its grid from
    // the x column.
    ASSERT_EQ(down.import_xy_from_workbook(), spectra::import_result::ok);
    EXPECT_EQ(down.number_of_points, 11);
    EXPECT_FLOAT_EQ(down.x_min, 1000);
    EXPECT_FLOAT_EQ(down.x_max, 2000);
    EXPECT_FLOAT_EQ(down.values[7], 7);

    book.row = 5;
    book.column = 2;
    // Row export from B5 writes x along row 5 (columns 2 to 12) and y along row 6 beneath it.
    f.export_xy_to_workbook_rows();
    EXPECT_EQ(book.cell(5, 12), QStringLiteral("2000"));
    EXPECT_EQ(book.cell(6, 12), QStringLiteral("10"));
    nv_generic_y_field across(QStringLiteral("a"));
    ASSERT_EQ(across.import_xy_from_workbook_rows(), spectra::import_result::ok);
    EXPECT_EQ(across.number_of_points, 11);
    EXPECT_FLOAT_EQ(across.values[3], 3);

    // y from the selection's last column, or from a given offset; a text reads as 0.
    book.sheets[0].cells.clear();
    book.row = book.column = 1;
    for (int r = 1; r <= 3; ++r) {
        book.set(r, 1, QString::number(r));
        book.set(r, 2, QStringLiteral("abc"));
        book.set(r, 3, QString::number(10 * r));
        book.set(r, 4, QString::number(100 * r));
    }
    // The selection is 3 columns wide, so plain import takes y from column 3 (10 r, last value
    // 30).
    book.width = 3;
    nv_generic_y_field wide(QStringLiteral("w"));
    ASSERT_EQ(wide.import_xy_from_workbook(), spectra::import_result::ok);
    EXPECT_FLOAT_EQ(wide.values.back(), 30);
    // With an offset, y comes from column 1 + 1 + offset: offset 2 reads column 4 (100 r), offset
    // 0 reads column 2, whose text reads as 0.
    ASSERT_EQ(wide.import_xy_from_workbook_column(2), spectra::import_result::ok);
    EXPECT_FLOAT_EQ(wide.values.back(), 300);
    ASSERT_EQ(wide.import_xy_from_workbook_column(0), spectra::import_result::ok);
    EXPECT_FLOAT_EQ(wide.values.back(), 0);

    // Two x cells are not enough; the spectrum keeps its grid.
    book.set(3, 1, QString());
    const int before = wide.number_of_points;
    EXPECT_EQ(wide.import_xy_from_workbook(), spectra::import_result::problem);
    EXPECT_EQ(services.messages.value(0), QStringLiteral("Warning: not enough data points!"));
    EXPECT_EQ(wide.number_of_points, before);

    // Once the previous workbook is put back, the test expects import to report unsupported.
    objects::install_workbook(previous);
    EXPECT_EQ(f.import_xy_from_workbook(), spectra::import_result::unsupported);
}
