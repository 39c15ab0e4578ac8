// The complex field: defaults, grid and interpolation, resampling, the range dialog,
// drawing and the view operations on one or two scales, named quantities, its section.
#include "basics/generation.h"
#include "basics/number_text.h"
#include "graphics/drawing_target.h"
#include "graphics/recording_device.h"
#include "objects/configuration.h"
#include "objects/screen.h"
#include "optics/nv_generic_complex_field.h"

#include <gtest/gtest.h>

#include <cmath>

using optics::complex_rows;
using optics::complex_value;
using optics::nv_generic_complex_field;

namespace {

// Fixture that gives every test the same 1000 by 800 screen and a fresh drawing target, and
// installs scripted UI services that record messages and the dialogs a test has announced.
class ComplexFieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects::set_screen_size(QSize(1000, 800));
        graphics::reset_drawing_target();
    }
    // Undoes the global state that tests change (the screen size and the file generation), then
    // fails the test if any UI call arrived that no test had scripted, listing them one per line.
    void TearDown() override
    {
        objects::set_screen_size(QSize());
        basics::file_generation = basics::program_generation;
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }

    ui::scripted_ui_services services;
    // Members are built in declaration order, so the scope is created after the services it points
    // to and destroyed before them.
    ui::scoped_services scope{&services};
};

// A field in 1/cm (positions are wavenumbers) from 0 to n-1 with the given values.
void set_points(nv_generic_complex_field& f, const std::vector<float>& re, const std::vector<float>& im)
{
    // Unit 0 is chosen so that x positions are wavenumbers as they stand; the vectors are assigned
    // after sizing and replace whatever set_number_of_points put there.
    f.spectral_unit = 0;
    f.set_number_of_points(int(re.size()));
    f.x_min = 0;
    // With x_max = n - 1 the step is exactly 1, so index i sits at x = i; five values span 0 to 4.
    f.x_max = float(re.size() - 1);
    f.real_part = re;
    f.imaginary_part = im;
}

}  // namespace

TEST_F(ComplexFieldTest, NewFieldDefaults)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    EXPECT_EQ(f.object_type_text(), QStringLiteral("Field of complex numbers"));
    EXPECT_EQ(f.number_of_points, 20);
    EXPECT_EQ(f.spectral_unit, 1);
    EXPECT_EQ(f.x_min, 200.0f);
    EXPECT_EQ(f.x_max, 2500.0f);
    EXPECT_EQ(f.real_part, std::vector<float>(20, 1.0f));
    EXPECT_EQ(f.imaginary_part, std::vector<float>(20, 0.0f));
    // Index 19 is the last of the 20 default points, so it lands exactly on x_max.
    EXPECT_EQ(f.x_at_index(19), 2500.0f);
    EXPECT_EQ(f.real_plot.title, QStringLiteral("Title"));
    EXPECT_EQ(f.real_plot.pen_grid, 5);
    EXPECT_EQ(f.real_plot.x_axis.unit_text, QStringLiteral("nm"));
    EXPECT_EQ(f.real_plot.x_axis.tick_spacing, 500.0f);
    EXPECT_EQ(f.real_plot.y_axis.minimum, -2.0f);
    EXPECT_EQ(f.imaginary_plot.frame_mode, 0);
    EXPECT_EQ(f.imaginary_plot.pen_data, 2);
    EXPECT_EQ(f.imaginary_plot.x_axis.length, 200.0f);
    EXPECT_EQ(f.saved_imaginary_plot.pen_data, 2);
    EXPECT_EQ(f.x_columnsize, 10);
    EXPECT_EQ(f.imaginary_decimals, 5);
    EXPECT_EQ(f.window_kind(), QStringLiteral("Tv_generic_complex_field"));
    // 200 is the default x axis length checked above, scaled by 1.2 and given a margin.
    EXPECT_DOUBLE_EQ(f.reasonable_field_width(), 200 * 1.2 + 50);
    EXPECT_DOUBLE_EQ(f.reasonable_field_height(), 150 * 1.2 + 35);

    // Growing keeps the values and adds zeros; the same count changes nothing.
    f.set_number_of_points(22);
    // Index 19 keeps its old value 1, while the new index 21 starts at 0.
    EXPECT_EQ(f.real_part[19], 1.0f);
    EXPECT_EQ(f.real_part[21], 0.0f);
    EXPECT_EQ(f.imaginary_part.size(), 22u);
}

TEST_F(ComplexFieldTest, InterpolationTruncatesTowardZero)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    set_points(f, {0, 10, 20, 30, 40}, {1, 2, 3, 4, 5});
    // Grid 0 to 4 with step 1. At 2.5 the value lies halfway between points 2 and 3: real (20 +
    // 30) / 2 = 25, imaginary 3.5. A position just below the grid truncates to index 0 and
    // extrapolates along the first segment: -0.5 gives 0 + (-0.5) * 10 = -5 and 1 - 0.5 = 0.5, and
    // -0.99 gives -9.9 and 0.01. A whole step below truncates to -1 and takes the end value
    // instead.
    const struct {
        float w;
        float real;
        float imaginary;
    } cases[] = {
        {2.5f, 25, 3.5f},    // between points
        {0, 0, 1},           // first point
        {-0.5f, -5, 0.5f},   // half a step below: extrapolated from points 0 and 1
        {-0.99f, -9.9f, 0.01f},
        {-1, 0, 1},          // one whole step below: the end value
        {-7, 0, 1},
        {4, 40, 5},          // the last point and beyond: the end value
        {3.999f, 39.99f, 4.999f},
        {1e30f, 40, 5},
        {NAN, 0, 1},
    };
    for (const auto& c : cases) {
        const complex_value v = f.value_at_wavenumber(c.w);
        EXPECT_NEAR(v.real, c.real, 1e-4) << c.w;
        EXPECT_NEAR(v.imaginary, c.imaginary, 1e-4) << c.w;
        // With spectral unit 0 a position is its own wavenumber, so value_at must agree with
        // value_at_wavenumber.
        EXPECT_EQ(f.value_at(c.w).real, v.real);
    }

    // A grid without width and a field without points answer without dividing by zero.
    // (0/0 takes the first point, anything else over zero width the last.)
    f.x_max = f.x_min;
    EXPECT_EQ(f.value_at_wavenumber(f.x_min).real, 0.0f);
    EXPECT_EQ(f.value_at_wavenumber(f.x_min).imaginary, 1.0f);
    EXPECT_EQ(f.value_at_wavenumber(f.x_min + 1).real, 40.0f);
    EXPECT_EQ(f.value_at_wavenumber(f.x_min + 1).imaginary, 5.0f);
    // With no points left the lookup still returns, with a real part of 0.
    f.set_number_of_points(0);
    EXPECT_EQ(f.value_at_wavenumber(1).real, 0.0f);
}

TEST_F(ComplexFieldTest, WavenumbersOfTheGridUseTheirOwnConstants)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    // Eleven points from 1 to 2 in unit 2, which is eV, so the axis labels switch to energy.
    f.set_grid(11, 2, 1.0f, 2.0f);  // eV
    EXPECT_EQ(f.real_plot.x_axis.axis_text, QStringLiteral("Energy"));
    EXPECT_EQ(f.real_plot.x_axis.unit_text, QStringLiteral("eV"));
    // 1 eV at index 0 converts to 8065 1/cm.
    EXPECT_EQ(f.wavenumber_at_index(0), 8065.0f);
    for (int i = 0; i < 11; ++i)
        f.real_part[std::size_t(i)] = float(i);
    // 8065 one way, 8065.452 back: the position lands a little below the grid point.
    const float v = f.value_at_wavenumber(f.wavenumber_at_index(5)).real;
    // Index 5 is 1.5 eV. A result of exactly 5 would mean the conversion back used the same
    // constant; near 5 but not equal shows the two directions differ.
    EXPECT_NE(v, 5.0f);
    EXPECT_NEAR(v, 5.0f, 0.1f);

    // Each case gives a unit, the first grid point, and the expected wavenumber at index 0: 500 in
    // nm is 20000 1/cm, 2 in unit 3 (micron) is 5000, and units 0 and 5 pass the value through.
    // The tolerance is relative, a millionth of the expected value.
    const struct {
        std::uint8_t unit;
        float x;
        float w;
    } cases[] = {{1, 500, 20000}, {3, 2, 5000}, {4, 29.98f, 1000}, {0, 1234, 1234}, {5, 7, 7}};
    for (const auto& c : cases) {
        f.set_grid(2, c.unit, c.x, c.x + 1);
        EXPECT_NEAR(f.wavenumber_at_index(0), c.w, c.w * 1e-6) << int(c.unit);
    }
    // Unit 5, which the range dialog uses for an unknown unit, leaves both axis labels empty.
    f.set_grid(2, 5, 1, 2);
    EXPECT_TRUE(f.real_plot.x_axis.axis_text.isEmpty());
    EXPECT_TRUE(f.real_plot.x_axis.unit_text.isEmpty());
}

TEST_F(ComplexFieldTest, ResamplingFollowsTheSmallestStep)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    // The same three rows, fed in ascending and then in descending order, must give the same grid.
    for (bool descending : {false, true}) {
        complex_rows rows;
        const float xs[] = {1, 2, 4};
        const float re[] = {10, 20, 40};
        for (int k = 0; k < 3; ++k) {
            const int i = descending ? 2 - k : k;
            rows.add(xs[i], re[i], -re[i]);
        }
        // With refining on, the smallest step between sorted x values (1, from 1 to 2) sets the
        // grid: (4 - 1) / 1 + 1 = 4 points. x = 3 is interpolated halfway between 20 and 40, which
        // gives 30.
        f.resample(rows, true);
        ASSERT_EQ(f.number_of_points, 4) << descending;
        EXPECT_EQ(f.x_min, 1.0f);
        EXPECT_EQ(f.x_max, 4.0f);
        EXPECT_EQ(f.real_part, (std::vector<float>{10, 20, 30, 40})) << descending;
        EXPECT_EQ(f.imaginary_part, (std::vector<float>{-10, -20, -30, -40})) << descending;
    }

    // Without refining the count stays.
    complex_rows rows(1e30f, -1e30f);
    for (float x : {0.0f, 1.0f, 3.0f})
        rows.add(x, x, 2 * x);
    f.set_number_of_points(3);
    // Without refining the field keeps 3 points on 0 to 3, so the middle point is x = 1.5, and it
    // lies between the rows at 1 and 3. Real equals x here, so it gives 1.5.
    f.resample(rows, false);
    EXPECT_EQ(f.number_of_points, 3);
    EXPECT_EQ(f.real_part, (std::vector<float>{0, 1.5f, 3}));
    // No two rows share an x, so no zero-interval message appears.
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(ComplexFieldTest, ResamplingCapAndZeroInterval)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    complex_rows many;
    // The rows run from 0 to 20 in steps of 0.001, which would need 20001 points at the smallest
    // step; the count stops at 10000 while x_max stays 20. The long double product keeps each
    // position exact before it is rounded to float.
    for (int k = 0; k <= 20000; ++k)
        many.add(float(k * 0.001L), 1, 0);
    f.resample(many, true);
    EXPECT_EQ(f.number_of_points, 10000);
    EXPECT_EQ(f.real_part.size(), 10000u);
    EXPECT_EQ(f.x_max, 20.0f);

    complex_rows twice;
    for (float x : {1.0f, 1.0f, 2.0f, 3.0f})
        twice.add(x, x, 0);
    // The repeated x = 1 makes a zero interval. It is reported once through the message list, and
    // the resampling still goes ahead.
    f.resample(twice, true);
    EXPECT_EQ(services.messages, QStringList{optics::zero_interval_message});
    EXPECT_EQ(f.number_of_points, 4);
    // The zero interval's two pairs count as one step; the grid from 1 to 3 still gets
    // its four points.
    const std::vector<float> expected{1, 5.0f / 3, 7.0f / 3, 3};
    ASSERT_EQ(f.real_part.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(f.real_part[i], expected[i]) << i;
}

TEST_F(ComplexFieldTest, RangeDialogModes)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    f.real_part[3] = 7;
    // Scripts the next range dialog. Only the editors given a non-null string are overwritten, and
    // a default {} leaves the prefilled text. The unit is always set, and ok chooses between
    // accepting and cancelling.
    const auto answer = [&](QString min, QString max, QString points, QString unit, bool ok = true) {
        services.expect_dialog(
            [=](ui::modal_dialog_model& m) {
                auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
                if (!min.isNull())
                    r.Minimum_editor = min;
                if (!max.isNull())
                    r.maximum_editor = max;
                if (!points.isNull())
                    r.no_points_editor = points;
                r.Unit_editor = unit;
                return ok;
            },
            QStringLiteral("Trange_dialog"));
    };

    // Filled from the field: limits with the x axis decimals + 2.
    services.expect_dialog(
        [](ui::modal_dialog_model& m) {
            auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
            EXPECT_EQ(r.caption, QStringLiteral("Spectral range"));
            EXPECT_EQ(r.Minimum_editor.trimmed(), QStringLiteral("200.00"));
            EXPECT_EQ(r.no_points_editor, QStringLiteral("20"));
            EXPECT_EQ(r.Unit_editor, QStringLiteral("nm"));
            EXPECT_TRUE(r.edits_enabled && r.limits_enabled);
            return false;
        },
        QStringLiteral("Trange_dialog"));
    // A cancelled dialog makes edit_range return false.
    EXPECT_FALSE(f.edit_range(0));  // cancelled: untouched
    EXPECT_EQ(f.x_min, 200.0f);

    // Mode 1: only the unit and the axis texts change.
    answer({}, {}, {}, QStringLiteral("eV"));
    // eV maps to spectral unit 2; in mode 1 limits, count and values are ignored.
    ASSERT_TRUE(f.edit_range(1));
    EXPECT_EQ(f.spectral_unit, 2);
    EXPECT_EQ(f.real_plot.x_axis.axis_text, QStringLiteral("Energy"));
    EXPECT_EQ(f.x_min, 200.0f);
    EXPECT_EQ(f.x_max, 2500.0f);
    EXPECT_EQ(f.number_of_points, 20);
    EXPECT_EQ(f.real_part[3], 7.0f);

    // Mode 0 relabels the grid; the values stay.
    answer(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("25"), QStringLiteral("micron"));
    // micron maps to unit 3. The count rises to 25 while real_part[3] keeps 7, so the values are
    // relabelled, not resampled.
    ASSERT_TRUE(f.edit_range(0));
    EXPECT_EQ(f.x_min, 1.0f);
    EXPECT_EQ(f.x_max, 3.0f);
    EXPECT_EQ(f.number_of_points, 25);
    EXPECT_EQ(f.real_part[3], 7.0f);
    EXPECT_EQ(f.spectral_unit, 3);

    // Mode 2: the limits are fixed, the count is checked and handed back.
    services.expect_dialog(
        [](ui::modal_dialog_model& m) {
            auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
            EXPECT_FALSE(r.limits_enabled);
            EXPECT_TRUE(r.edits_enabled);
            r.no_points_editor = QStringLiteral("40");
            // The limit editors are disabled in mode 2, so this junk text is not checked.
            r.Minimum_editor = QStringLiteral("junk");
            return true;
        },
        QStringLiteral("Trange_dialog"));
    const spectra::range_choice c = f.range_dialog(2);
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ(c.points, 40);
    // The minimum handed back is the field's x_min of 1, not the junk text.
    EXPECT_EQ(c.minimum, 1.0f);

    // Failed checks: the message, not OK, nothing changed.
    const struct {
        int mode;
        const char* min;
        const char* max;
        const char* points;
    } bad[] = {{0, "3", "1", "10"}, {0, "1", "x", "10"}, {0, "1", "2", "0"}, {0, "1", "1", "5"}, {2, "1", "2", "0"},
               {2, "1", "2", "1.5"}};
    for (const auto& b : bad) {
        services.messages.clear();
        answer(QString::fromLatin1(b.min), QString::fromLatin1(b.max), QString::fromLatin1(b.points),
               QStringLiteral("nm"));
        EXPECT_FALSE(f.edit_range(b.mode)) << b.min << " " << b.max << " " << b.points;
        EXPECT_EQ(services.messages, QStringList{QStringLiteral("Error in dialog parameters")});
        EXPECT_EQ(f.spectral_unit, 3);
        EXPECT_EQ(f.number_of_points, 25);
    }
    // An unknown unit text is "none".
    answer({}, {}, {}, QStringLiteral("parsec"));
    ASSERT_TRUE(f.edit_range(1));
    EXPECT_EQ(f.spectral_unit, 5);
}

TEST_F(ComplexFieldTest, AutoScaleOnOneOrTwoScales)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    set_points(f, {0, 10, 20}, {-10, 0, 5});
    f.real_plot.x_axis.length = 2;
    // x runs from 0 to 2 and is padded by 5 % of the span on each side, which gives -0.1 to 2.1.
    // In frame mode 0 both parts share one y scale: -10 to 20, span 30, padded by 1.5, which gives
    // -11.5 to 21.5.
    f.auto_scale_graphics();
    EXPECT_FLOAT_EQ(f.real_plot.x_axis.minimum, -0.1f);
    EXPECT_FLOAT_EQ(f.real_plot.x_axis.maximum, 2.1f);
    EXPECT_EQ(f.real_plot.x_axis.length, 5.0f);
    EXPECT_FLOAT_EQ(f.real_plot.y_axis.minimum, -11.5f);
    EXPECT_FLOAT_EQ(f.real_plot.y_axis.maximum, 21.5f);
    EXPECT_EQ(f.imaginary_plot.frame_mode, 0);
    EXPECT_EQ(f.imaginary_plot.pen_data, 2);
    EXPECT_EQ(f.imaginary_plot.y_axis.maximum, f.real_plot.y_axis.maximum);

    f.imaginary_plot.frame_mode = 10;
    // Frame mode 10 scales each part on its own. Real 0 to 20 is padded by 1, which gives -1 to
    // 21. Imaginary -10 to 5 is padded by 0.75, which gives -10.75 to 5.75. Only the x range is
    // shared.
    f.auto_scale_graphics();
    EXPECT_FLOAT_EQ(f.real_plot.y_axis.minimum, -1.0f);
    EXPECT_FLOAT_EQ(f.real_plot.y_axis.maximum, 21.0f);
    EXPECT_FLOAT_EQ(f.imaginary_plot.y_axis.minimum, -10.75f);
    EXPECT_FLOAT_EQ(f.imaginary_plot.y_axis.maximum, 5.75f);
    EXPECT_EQ(f.imaginary_plot.x_axis.maximum, f.real_plot.x_axis.maximum);
    EXPECT_EQ(f.imaginary_plot.frame_mode, 10);

    // A flat curve gets a span of 1.
    set_points(f, {3, 3}, {3, 3});
    f.imaginary_plot.frame_mode = 0;
    // A flat curve has span 0, which is replaced by 1, so it is padded by 0.05 on each side: 2.95
    // to 4.05.
    f.auto_scale_graphics();
    EXPECT_FLOAT_EQ(f.real_plot.y_axis.minimum, 2.95f);
    EXPECT_FLOAT_EQ(f.real_plot.y_axis.maximum, 4.05f);
}

TEST_F(ComplexFieldTest, ViewOperationsActOnBothPlotsInFrameModeTen)
{
    for (int mode : {0, 10}) {
        nv_generic_complex_field f(QStringLiteral("c"));
        f.real_plot.y_axis.minimum = 0;
        f.real_plot.y_axis.maximum = 4;
        f.imaginary_plot.frame_mode = std::int16_t(mode);
        f.imaginary_plot.y_axis.minimum = 10;
        f.imaginary_plot.y_axis.maximum = 18;
        // Moving up shifts by a quarter of the span: real 0 to 4 moves by 1. In mode 10 the
        // imaginary plot moves too, 10 to 18 by 2; in mode 0 it stays.
        f.move_graphic_view_up();
        EXPECT_EQ(f.real_plot.y_axis.minimum, 1.0f);
        EXPECT_EQ(f.imaginary_plot.y_axis.minimum, mode == 10 ? 12.0f : 10.0f) << mode;
        f.zoom_x_axis = 0;
        // With zoom_x_axis cleared only y zooms. The minimum moves in by a quarter of the span:
        // real 1 to 2, imaginary 12 to 14 in mode 10.
        f.key_zoom();
        EXPECT_EQ(f.real_plot.y_axis.minimum, 2.0f);
        EXPECT_EQ(f.imaginary_plot.y_axis.minimum, mode == 10 ? 14.0f : 10.0f) << mode;
        f.key_dezoom();
        EXPECT_EQ(f.real_plot.y_axis.minimum, 1.0f);

        // Without Ctrl the mouse does nothing.
        const graphics::xy_plotparameter_object before = f.real_plot;
        // Shift state 0 has no Ctrl, so the copy taken before must still match.
        f.mouse_zoom(10, 10, 0);
        EXPECT_EQ(f.real_plot.y_axis.minimum, before.y_axis.minimum);

        // After rescaling, mode 0 keeps the imaginary y range tied to the real one, while mode 10
        // ties only the x axis.
        f.rescale_graph(50, 50, 100, 50);
        if (mode == 0) {
            EXPECT_EQ(f.imaginary_plot.frame_mode, 0);
            EXPECT_EQ(f.imaginary_plot.y_axis.minimum, f.real_plot.y_axis.minimum);
        } else {
            EXPECT_EQ(f.imaginary_plot.frame_mode, 10);
            EXPECT_EQ(f.imaginary_plot.x_axis.minimum, f.real_plot.x_axis.minimum);
        }
    }
}

TEST_F(ComplexFieldTest, MouseZoomAroundTheClickedPosition)
{
    graphics::recording_device device;
    graphics::scoped_drawing_target target(device, QRect(0, 0, 2970, 2100));  // 10 pixels per mm
    nv_generic_complex_field f(QStringLiteral("c"));
    f.imaginary_plot.frame_mode = 10;
    f.imaginary_plot.y_axis.minimum = 100;
    f.imaginary_plot.y_axis.maximum = 500;
    // x 200..2500 over 200 mm from 50 mm; y -2..2 over 150 mm from 35 mm: the pixel of
    // x = 1350 and y = 0 lies at 150 mm, 110 mm from the bottom.
    const int px = 1500;
    const int py = 2100 - 1100;
    // With Ctrl the spans halve around the clicked point. x 200 to 2500 (span 2300) becomes 1150
    // wide around 1350, so its minimum is 775. y -2 to 2 becomes -1 to 1 around 0.
    f.mouse_zoom(px, py, spectra::shift_state::ctrl);
    EXPECT_NEAR(f.real_plot.x_axis.minimum, 1350 - 575, 1);
    EXPECT_NEAR(f.real_plot.y_axis.minimum, -1, 1e-3);
    EXPECT_NEAR(f.real_plot.y_axis.maximum, 1, 1e-3);
    // The imaginary scale is centred on its own value under the pixel (300).
    EXPECT_NEAR(f.imaginary_plot.y_axis.minimum, 200, 1e-2);
    EXPECT_NEAR(f.imaginary_plot.y_axis.maximum, 400, 1e-2);

    // Outside the plot the dezoom toggles redraw_off.
    f.mouse_dezoom(5, 5, spectra::shift_state::ctrl);
    EXPECT_EQ(f.redraw_off, 1);
}

TEST_F(ComplexFieldTest, RestoredPlotsAreCopies)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    f.real_plot.y_axis.maximum = 9;
    // Restoring copies the saved plots over the current ones, so the maximum goes back to the
    // default 2.
    f.restore_graphics_parameters();
    EXPECT_EQ(f.real_plot.y_axis.maximum, 2.0f);
    // Moving up by a quarter of the span -2 to 2 gives 3 on the current plot only; the saved plots
    // must stay at 2.
    f.move_graphic_view_up();
    EXPECT_EQ(f.real_plot.y_axis.maximum, 3.0f);
    EXPECT_EQ(f.saved_real_plot.y_axis.maximum, 2.0f);
    EXPECT_EQ(f.saved_imaginary_plot.y_axis.maximum, 2.0f);
}

TEST_F(ComplexFieldTest, DrawingPreparesTheImaginaryPlotByFrameMode)
{
    graphics::recording_device device;
    graphics::scoped_drawing_target target(device, QRect(0, 0, 1188, 840));
    nv_generic_complex_field f(QStringLiteral("c"));
    f.real_plot.y_axis.minimum = -5;
    f.real_plot.y_axis.offset = 40;
    f.imaginary_plot.y_axis.minimum = 100;
    // In frame mode 0 drawing overwrites the imaginary plot's y axis with the real one's minimum
    // and offset.
    f.do_plot(device);
    EXPECT_EQ(f.imaginary_plot.y_axis.minimum, -5.0f);
    EXPECT_EQ(f.imaginary_plot.y_axis.offset, 40.0f);
    EXPECT_FALSE(device.lines().empty());

    f.imaginary_plot.frame_mode = 10;
    f.imaginary_plot.y_axis.minimum = 100;
    f.imaginary_plot.y_axis.maximum = 200;
    f.real_plot.x_axis.maximum = 3000;
    f.real_plot.y_axis.offset = 45;
    // In frame mode 10 the imaginary plot keeps its own y range but still takes the real plot's y
    // offset and x maximum.
    f.do_plot(device);
    EXPECT_EQ(f.imaginary_plot.y_axis.minimum, 100.0f);  // its own y range
    EXPECT_EQ(f.imaginary_plot.y_axis.offset, 45.0f);
    EXPECT_EQ(f.imaginary_plot.x_axis.maximum, 3000.0f);
}

TEST_F(ComplexFieldTest, CursorPositionOnEitherPlot)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    const graphics::drawing_target_state& t = graphics::drawing_target();
    // 150 mm across, 110 mm up: x = 1350, y = 0 on the real plot.
    const QString text = f.cursor_position(1 - 110.0 / t.paper_height_mm, 150.0 / t.paper_width_mm);
    EXPECT_EQ(text, basics::format_real(6, 2, 1350) + QLatin1Char(',') + basics::format_real(6, 3, 0));
    // A point near the top left corner lies outside the plot and gives an empty text.
    EXPECT_TRUE(f.cursor_position(0.99, 0.01).isEmpty());
}

TEST_F(ComplexFieldTest, NamedQuantities)
{
    nv_generic_complex_field f(QStringLiteral("Field A"));
    set_points(f, {0, 10, 20}, {1, 2, 3});
    std::vector<float> out{42};
    // The name must match the field's name. A mismatch returns false and leaves out untouched.
    EXPECT_FALSE(f.fill_field(QStringLiteral("Other (real part)"), 3, out, 0, 0, 2));
    EXPECT_EQ(out, std::vector<float>{42});
    // Case and leading spaces are ignored when matching the name and the part.
    EXPECT_TRUE(f.fill_field(QStringLiteral("  field a (Real Part)"), 3, out, 0, 0, 2));
    EXPECT_EQ(out, (std::vector<float>{0, 10, 20}));
    // Two values from 0.5 to 1.5 are interpolated: imaginary 1 to 2 at 0.5 gives 1.5, and at 1.5
    // gives 2.5.
    EXPECT_TRUE(f.fill_field(QStringLiteral("Field A (imaginary part)"), 2, out, 0, 0.5f, 1.5f));
    EXPECT_EQ(out, (std::vector<float>{1.5f, 2.5f}));
    out = {42};
    // Phase matches the name, so the call returns true, but out keeps its old content.
    EXPECT_TRUE(f.fill_field(QStringLiteral("Field A (phase)"), 3, out, 0, 0, 2));
    EXPECT_EQ(out, std::vector<float>{42});
}

TEST_F(ComplexFieldTest, SectionRoundTripAndHostileCount)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    set_points(f, {1, 2, 3}, {4, 5, 6});
    f.imaginary_plot.frame_mode = 10;
    f.real_decimals = 3;
    f.comment = QStringLiteral("note");
    const QByteArray bytes = objects::configuration_bytes(f);
    nv_generic_complex_field g(QStringLiteral("g"));
    ASSERT_TRUE(objects::load_configuration_bytes(g, bytes));
    EXPECT_EQ(g.real_part, f.real_part);
    EXPECT_EQ(g.imaginary_part, f.imaginary_part);
    EXPECT_EQ(g.imaginary_plot.frame_mode, 10);
    // After loading, the saved imaginary plot matches the loaded one, and writing g again
    // reproduces the same bytes.
    EXPECT_EQ(g.saved_imaginary_plot.frame_mode, 10);
    EXPECT_EQ(g.real_decimals, 3);
    EXPECT_EQ(objects::configuration_bytes(g), bytes);

    // Every shorter prefix fails without harm.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        nv_generic_complex_field h(QStringLiteral("h"));
        EXPECT_FALSE(objects::load_configuration_bytes(h, bytes.left(n))) << n;
        EXPECT_EQ(h.real_part.size(), std::size_t(h.number_of_points));
    }
}
