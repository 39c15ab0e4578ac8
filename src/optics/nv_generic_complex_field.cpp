/*
 * Implements the complex field declared in the header: a grid of number_of_points equidistant
 * positions from x_min to x_max carrying a real and an imaginary array, two plots drawn into one
 * picture, and the configuration section. value_at_wavenumber turns a wavenumber into a fractional
 * grid index and interpolates linearly, and fill_field and other objects read the field through
 * it. resample sorts imported rows and interpolates them onto the grid, resizing it first when
 * asked. Every operation that draws or reads a pixel first brings the imaginary plot into line
 * with the real one through prepare_imaginary_plot, so the real plot is the one that pan, zoom and
 * scaling always change. load_config and store_config read and write the same sequence of values,
 * which must stay in step.
 */
#include "optics/nv_generic_complex_field.h"

#include "basics/language.h"
#include "basics/number_text.h"
#include "basics/settings.h"
#include "basics/text_fields.h"
#include "basics/units.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_parameter_dialog_model.h"
#include "graphics/plot_renderer.h"
#include "spectra/plot_view.h"
#include "spectra/xy_resampling.h"

#include <algorithm>
#include <cmath>

namespace optics {

using graphics::axis_object;
using graphics::xy_plotparameter_object;

namespace {

// Axis name and axis text both get the title; the unit factor is fixed at 1 and the text height at
// 7.
void default_axis(axis_object& a, const QString& title, const QString& unit, int decimals, float minimum,
                  float maximum, float ticks, float offset, float length)
{
    a.axis_name = title;
    a.axis_text = title;
    a.unit_text = unit;
    a.decimals = std::int16_t(decimals);
    a.minimum = minimum;
    a.maximum = maximum;
    a.tick_spacing = ticks;
    a.offset = offset;
    a.length = length;
    a.unit_factor = 1.0f;
    a.text_height = 7.0f;
}

// An empty array gives (0, 0), so auto scaling an empty field ends with a y span from 0 to 1.
std::pair<float, float> min_max(const std::vector<float>& v)
{
    if (v.empty())
        return {0.0f, 0.0f};
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return {*lo, *hi};
}

// Limits of a y axis found by automatic scaling: a flat curve gets a span of 1.
void scale_y_axis(axis_object& a, float lo, float hi)
{
    // Example: a constant curve at 2.5 is passed on as 2.5 to 3.5, so set_with_margins never gets
    // a span of zero.
    if (hi == lo)
        hi = lo + 1;
    spectra::set_with_margins(a, lo, hi);
}

// A length below 5 on either axis is raised to 5 before auto scaling, so the picture cannot
// collapse to nothing.
void raise_lengths(xy_plotparameter_object& p)
{
    for (axis_object* a : {&p.x_axis, &p.y_axis})
        if (a->length < 5)
            a->length = 5;
}

// Each coordinate is shown with two more decimals than its axis, in a width of 6, joined by a
// comma.
QString cursor_text(const xy_plotparameter_object& p, const graphics::data_point& d)
{
    return basics::format_real(6, p.x_axis.decimals + 2, float(d.x)) + QLatin1Char(',') +
           basics::format_real(6, p.y_axis.decimals + 2, float(d.y));
}

bool inside(const xy_plotparameter_object& p, const graphics::data_point& d)
{
    return spectra::strictly_inside(p.x_axis, d.x) && spectra::strictly_inside(p.y_axis, d.y);
}

}  // namespace

// Both arrays take the point count set by the base class; every point starts at 1 + 0i. Eight
// stored bytes per point match the two 4-byte floats per point that store_config writes.
nv_generic_complex_field::nv_generic_complex_field(const QString& name) : nv_generic_field(name)
{
    set_object_type(complex_field_type);
    stored_bytes_per_point = 8;
    spectral_unit = basics::unit_nm;
    real_part.assign(std::size_t(number_of_points), 1.0f);
    imaginary_part.assign(std::size_t(number_of_points), 0.0f);

    xy_plotparameter_object& p = real_plot;
    p.title = QStringLiteral("Title");
    p.title_height = 7.0f;
    p.frame_mode = 1;
    p.line_mode = 1;
    p.grid_line_mode = 1;
    p.pen_data = 4;
    p.pen_frame = 1;
    p.pen_grid = 5;
    default_axis(p.x_axis, QStringLiteral("x-axis"), QStringLiteral("nm"), 0, 200, 2500, 500, 50, 200);
    default_axis(p.y_axis, QStringLiteral("y-axis"), QString(), 1, -2, 2, 1, 35, 150);
    // The saved copies hold these defaults, so restore_graphics_parameters returns to them until a
    // load or a dialog replaces them. The imaginary plot starts as the real one in frame mode 0
    // with pen 2, so it shares the frame but draws in another pen.
    saved_real_plot = real_plot;
    imaginary_plot = real_plot;
    imaginary_plot.frame_mode = 0;
    imaginary_plot.line_mode = 1;
    imaginary_plot.pen_data = 2;
    saved_imaginary_plot = imaginary_plot;
}

// ---- grid and values ------------------------------------------------------------------

void nv_generic_complex_field::set_number_of_points(int n)
{
    // Nothing is done when the count is unchanged and both arrays already have that length.
    // Otherwise the base class sets number_of_points, and the arrays follow it: existing values
    // are kept and new points are 0.
    if (n == number_of_points && real_part.size() == std::size_t(std::max(n, 0)) &&
        imaginary_part.size() == real_part.size())
        return;
    nv_generic_field::set_number_of_points(n);
    real_part.resize(std::size_t(number_of_points), 0.0f);
    imaginary_part.resize(std::size_t(number_of_points), 0.0f);
}

void nv_generic_complex_field::set_grid(int n, std::uint8_t unit, float new_min, float new_max)
{
    // The limits are set before the resize and the unit after it, then the x axis texts are taken
    // from the new unit.
    x_min = new_min;
    x_max = new_max;
    set_number_of_points(n);
    spectral_unit = unit;
    set_axis_texts_from_unit();
}

void nv_generic_complex_field::set_axis_texts_from_unit()
{
    // Only the real plot's x axis gets the texts; the imaginary plot takes them only when
    // imaginary_follows_real copies the whole plot.
    axis_object& x = real_plot.x_axis;
    x.axis_name = basics::unit_quantity(spectral_unit);
    x.axis_text = x.axis_name;
    x.unit_text = basics::unit_name(spectral_unit);
}

float nv_generic_complex_field::x_at_index(int i)
{
    // A one-point grid has its position at x_min.
    if (number_of_points <= 1)
        return x_min;
    // Long double keeps precision on wide grids. Example: 200 to 2500 with 5 points gives 200 +
    // 2300 * 2 / 4 = 1350 for i = 2.
    return float(x_min + ((long double)x_max - x_min) * i / (number_of_points - 1));
}

float nv_generic_complex_field::real_at_index(int i)
{
    // An index outside the array gives 0 instead of failing; store_config relies on this to write
    // number_of_points pairs in every case.
    return i >= 0 && std::size_t(i) < real_part.size() ? real_part[std::size_t(i)] : 0.0f;
}

float nv_generic_complex_field::imaginary_at_index(int i)
{
    return i >= 0 && std::size_t(i) < imaginary_part.size() ? imaginary_part[std::size_t(i)] : 0.0f;
}

float nv_generic_complex_field::wavenumber_at_index(int i) { return position_to_wavenumber(x_at_index(i)); }

complex_value nv_generic_complex_field::value_at_wavenumber(float wavenumber)
{
    // n is the smallest of the two array lengths and number_of_points, so an array shorter than
    // the count is never read past its end. An empty field gives 0 + 0i.
    const int n = int(std::min({real_part.size(), imaginary_part.size(), std::size_t(std::max(number_of_points, 0))}));
    if (n <= 0)
        return {};
    const auto point = [&](int k) { return complex_value{real_part[std::size_t(k)], imaginary_part[std::size_t(k)]}; };
    const float t = grid_position(wavenumber, n, x_min, x_max);
    // j = t truncated toward zero: for -1 < t < 0 it is 0, and the first step is
    // extrapolated. Anything further below (or not a number, as a grid without width
    // gives) takes point 0, anything at or above the last point the last values.
    if (!(t > -1.0f))
        return point(0);
    if (!(t < float(n - 1)))
        return point(n - 1);
    // Example: t = 2.25 gives j = 2 and f = 0.25, so the value is v[2] + 0.25 * (v[3] - v[2]). t =
    // -0.5 gives j = 0 and f = -0.5, so the line through points 0 and 1 is extended.
    const int j = int(t);
    const long double f = (long double)t - j;
    const auto blend = [&](const std::vector<float>& v) {
        const std::size_t k = std::size_t(j);
        return float(v[k] + f * ((long double)v[k + 1] - v[k]));
    };
    return {blend(real_part), blend(imaginary_part)};
}

// This forwards to the virtual value_at_wavenumber, so an override there changes both.
complex_value nv_generic_complex_field::value_at(float wavenumber) { return value_at_wavenumber(wavenumber); }

std::vector<float> nv_generic_complex_field::requested_wavenumbers(int count, std::uint8_t unit, float from, float to)
{
    // A count of 0 or less gives an empty vector. Example: count 3 from 400 to 600 gives the
    // positions 400, 500 and 600, each converted from `unit` by to_wavenumber.
    std::vector<float> w(std::size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        const long double position =
            count > 1 ? from + ((long double)to - from) * k / (count - 1) : (long double)from;
        w[std::size_t(k)] = basics::to_wavenumber(unit, position);
    }
    return w;
}

bool nv_generic_complex_field::fill_field(const QString& name, int count, std::vector<float>& out,
                                          std::uint8_t unit, float from, float to)
{
    // The name before the parenthesis is compared without regard to case or outer blanks, so
    // "glass (Real part)" matches the object "Glass". false means another object's name. true with
    // out untouched means the name was this one but the quantity is unknown.
    if (basics::text_before_parenthesis(name).trimmed().toUpper() != object_name.trimmed().toUpper())
        return false;
    const QString quantity = basics::text_in_parentheses(name).toLower();
    const bool real = quantity == QLatin1String("real part");
    if (!real && quantity != QLatin1String("imaginary part"))
        return true;
    const std::vector<float> w = requested_wavenumbers(count, unit, from, to);
    // out always ends with exactly count values, each interpolated at its requested wavenumber.
    out.assign(w.size(), 0.0f);
    for (std::size_t k = 0; k < w.size(); ++k) {
        const complex_value v = value_at_wavenumber(w[k]);
        out[k] = real ? v.real : v.imaginary;
    }
    return true;
}

void nv_generic_complex_field::resample(complex_rows& rows, bool refine)
{
    // The limits are the range tracked while the rows were added. The three lists are then cut to
    // the shortest one so that row k stays aligned across all three.
    x_min = rows.x_min;
    x_max = rows.x_max;
    std::vector<float>& x = rows.x;
    const std::size_t m = std::min({x.size(), rows.real.size(), rows.imaginary.size()});
    x.resize(m);
    rows.real.resize(m);
    rows.imaginary.resize(m);
    // A list that runs downward is reversed first, so the sorts start from ascending order.
    if (m >= 2 && x[0] > x[m - 1]) {
        std::reverse(x.begin(), x.end());
        std::reverse(rows.real.begin(), rows.real.end());
        std::reverse(rows.imaginary.begin(), rows.imaginary.end());
    }
    // The order depends on x alone, so both sorts move the rows alike.
    std::vector<float> x_again = x;
    basics::sort_pairs_by_x(x, rows.real);
    basics::sort_pairs_by_x(x_again, rows.imaginary);
    if (refine) {
        bool zero_step = false;
        const int n = spectra::refined_point_count(x, zero_step);
        // The message does not stop the resampling; the count from refined_point_count is still
        // applied.
        if (zero_step)
            ui::show_message(zero_interval_message);
        set_number_of_points(n);
    }
    // After set_number_of_points both arrays are number_of_points long, so the interpolation fills
    // the whole grid.
    const int n = int(std::min(real_part.size(), imaginary_part.size()));
    spectra::interpolate_onto_grid(x, rows.real, x_min, x_max, n, real_part.data());
    spectra::interpolate_onto_grid(x, rows.imaginary, x_min, x_max, n, imaginary_part.data());
}

// ---- range dialog -------------------------------------------------------------------

range_choice nv_generic_complex_field::range_dialog(int mode)
{
    spectra::range_dialog_model model;
    // The form's mode 1 is this mode 1; modes 0 and 2 show everything, and mode 2 keeps
    // the limits fixed.
    model.fill(mode == 1 ? 1 : 0, x_min, x_max, number_of_points, spectral_unit, real_plot.x_axis.decimals);
    if (mode == 2)
        model.limits_enabled = false;
    // These are the current settings. They are returned when the dialog is cancelled or mode 2
    // rejects the point count.
    range_choice unchanged;
    unchanged.unit = spectral_unit;
    unchanged.minimum = x_min;
    unchanged.maximum = x_max;
    unchanged.points = number_of_points;
    if (!ui::services().run_dialog(model))
        return unchanged;
    // Modes 0 and 1 leave checking to the model. Mode 2 has no usable limits, so it checks only
    // the count (it must parse and lie in 1..max_points) and the unit itself.
    if (mode != 2)
        return model.validate();
    int status = 0;
    const int points = basics::text_to_int(model.no_points_editor, status);
    if (status != 0 || points <= 0 || points > spectra::range_dialog_model::max_points) {
        ui::show_message(spectra::range_dialog_error_message);
        return unchanged;
    }
    range_choice c = unchanged;
    c.points = points;
    c.unit = std::uint8_t(basics::unit_from_text(model.Unit_editor));
    c.accepted = true;
    return c;
}

bool nv_generic_complex_field::edit_range(int mode)
{
    const range_choice c = range_dialog(mode);
    if (!c.accepted)
        return false;
    spectral_unit = c.unit;
    // The unit is always taken. Limits and count are taken only in modes other than 1 and 2, and
    // the arrays are resized only when the count really changes.
    if (mode != 1 && mode != 2) {
        x_min = c.minimum;
        x_max = c.maximum;
        if (c.points != number_of_points)
            set_number_of_points(c.points);
    }
    set_axis_texts_from_unit();
    return true;
}

// ---- plot ---------------------------------------------------------------------------

void nv_generic_complex_field::prepare_imaginary_plot()
{
    const axis_object& rx = real_plot.x_axis;
    const axis_object& ry = real_plot.y_axis;
    axis_object& ix = imaginary_plot.x_axis;
    axis_object& iy = imaginary_plot.y_axis;
    // Only limits, offset, length and decimals are copied; texts and pens stay the imaginary
    // plot's own.
    const auto take_scale = [](axis_object& to, const axis_object& from) {
        to.minimum = from.minimum;
        to.maximum = from.maximum;
        to.offset = from.offset;
        to.length = from.length;
        to.decimals = from.decimals;
    };
    // This runs before every draw and pixel lookup, because pan, zoom and scaling in the shared
    // modes change only the real plot.
    switch (imaginary_plot.frame_mode) {
    case 0:
        take_scale(ix, rx);
        take_scale(iy, ry);
        break;
    case 10:
        take_scale(ix, rx);
        iy.offset = ry.offset;
        iy.length = ry.length;
        break;
    default:
        break;
    }
}

void nv_generic_complex_field::draw_curve(const std::vector<float>& values, xy_plotparameter_object& plot)
{
    // At most number_of_points values are drawn, spread evenly from x_min to x_max.
    const int n = int(std::min(values.size(), std::size_t(std::max(number_of_points, 0))));
    graphics::draw_xy_plot(nullptr, values.data(), true, plot, n, x_min, x_max);
}

void nv_generic_complex_field::do_plot(graphics::drawing_device&)
{
    // Plot texts are translated only when the setting is on and basics::sprachen() agrees.
    if (basics::settings().translate_plot_texts && basics::sprachen()) {
        real_plot.translate();
        imaginary_plot.translate();
    }
    // The real curve is drawn first. The imaginary plot is then aligned with it, so it uses the
    // real plot's current scale.
    draw_curve(real_part, real_plot);
    prepare_imaginary_plot();
    draw_curve(imaginary_part, imaginary_plot);
}

void nv_generic_complex_field::imaginary_follows_real()
{
    imaginary_plot = real_plot;
    imaginary_plot.frame_mode = 0;
    imaginary_plot.pen_data = 2;
}

void nv_generic_complex_field::auto_scale_graphics()
{
    spectra::set_with_margins(real_plot.x_axis, x_min, x_max);
    raise_lengths(real_plot);
    const auto [real_lo, real_hi] = min_max(real_part);
    const auto [imaginary_lo, imaginary_hi] = min_max(imaginary_part);
    // With its own scale each curve gets its own y range. Otherwise one range covers both: real
    // 1..3 and imaginary 0..0.5 give 0..3, and the imaginary plot then copies the real one.
    if (imaginary_has_own_scale()) {
        imaginary_plot.x_axis.copy(real_plot.x_axis);
        scale_y_axis(real_plot.y_axis, real_lo, real_hi);
        scale_y_axis(imaginary_plot.y_axis, imaginary_lo, imaginary_hi);
    } else {
        scale_y_axis(real_plot.y_axis, std::min(real_lo, imaginary_lo), std::max(real_hi, imaginary_hi));
        imaginary_follows_real();
    }
    update_plot();
}

void nv_generic_complex_field::pan(int dx, int dy)
{
    // In frame mode 10 both plots move. In mode 0 only the real plot moves, and the imaginary one
    // follows at the next prepare_imaginary_plot.
    const bool both = imaginary_has_own_scale();
    if (dx != 0) {
        spectra::shift_axis(real_plot.x_axis, dx);
        if (both)
            spectra::shift_axis(imaginary_plot.x_axis, dx);
    }
    if (dy != 0) {
        spectra::shift_axis(real_plot.y_axis, dy);
        if (both)
            spectra::shift_axis(imaginary_plot.y_axis, dy);
    }
    update_plot();
}

void nv_generic_complex_field::key_zoom()
{
    // zoom_x_axis chooses whether the key zooms the x or the y axis.
    spectra::zoom_axis(zoom_x_axis ? real_plot.x_axis : real_plot.y_axis, true);
    if (imaginary_has_own_scale())
        spectra::zoom_axis(zoom_x_axis ? imaginary_plot.x_axis : imaginary_plot.y_axis, true);
    update_plot();
}

void nv_generic_complex_field::key_dezoom()
{
    spectra::zoom_axis(zoom_x_axis ? real_plot.x_axis : real_plot.y_axis, false);
    if (imaginary_has_own_scale())
        spectra::zoom_axis(zoom_x_axis ? imaginary_plot.x_axis : imaginary_plot.y_axis, false);
    update_plot();
}

// Centres both plots on the clicked point, scaled by factor; false outside the real plot.
bool nv_generic_complex_field::centre_plots_at(int x, int y, long double factor)
{
    // The click is looked up in the real plot, and a point outside it leaves both plots unchanged.
    const graphics::data_point p = spectra::data_at_picture(real_plot, picture_area(), x, y);
    if (!inside(real_plot, p))
        return false;
    if (imaginary_has_own_scale()) {
        // The imaginary y scale has its own values under the same pixel.
        prepare_imaginary_plot();
        // q is read before any axis is centred, so it is the imaginary y value under the click on
        // the scale that was shown. The x axes are shared, so both use p.x.
        const graphics::data_point q = spectra::data_at_picture(imaginary_plot, picture_area(), x, y);
        spectra::centre_axis(imaginary_plot.x_axis, p.x, factor);
        spectra::centre_axis(imaginary_plot.y_axis, q.y, factor);
    }
    spectra::centre_axis(real_plot.x_axis, p.x, factor);
    spectra::centre_axis(real_plot.y_axis, p.y, factor);
    return true;
}

void nv_generic_complex_field::mouse_zoom(int x, int y, std::uint8_t shift)
{
    // Only clicks with Ctrl held zoom. Zooming in uses factor 0.5; a click outside the real plot
    // opens its parameter dialog instead.
    if (!(shift & spectra::shift_state::ctrl))
        return;
    if (!centre_plots_at(x, y, 0.5L))
        edit_real_part_plotparameters();
    update_plot();
}

void nv_generic_complex_field::mouse_dezoom(int x, int y, std::uint8_t shift)
{
    if (!(shift & spectra::shift_state::ctrl))
        return;
    // Zooming out uses factor 2; a click outside the real plot toggles redraw_off instead.
    if (!centre_plots_at(x, y, 2.0L))
        redraw_off = redraw_off ? 0 : 1;
    update_plot();
}

void nv_generic_complex_field::rescale_graph(int x_zoom, int x_centre, int y_zoom, int y_centre)
{
    // Rescaling always starts from the auto scale and then applies zoom and centre. In frame mode
    // 10 the imaginary y axis gets the same zoom and its x axis copies the real one.
    auto_scale_graphics();
    spectra::rescale_axis(real_plot.x_axis, x_zoom, x_centre);
    spectra::rescale_axis(real_plot.y_axis, y_zoom, y_centre);
    if (!imaginary_has_own_scale()) {
        imaginary_follows_real();
    } else {
        imaginary_plot.x_axis.copy(real_plot.x_axis);
        spectra::rescale_axis(imaginary_plot.y_axis, y_zoom, y_centre);
    }
    update_plot();
}

void nv_generic_complex_field::restore_graphics_parameters()
{
    real_plot = saved_real_plot;
    imaginary_plot = saved_imaginary_plot;
    update_plot();
}

void nv_generic_complex_field::edit_real_part_plotparameters()
{
    graphics::edit_plotparameters(real_plot, saved_real_plot);
    // While redraw_off is set the dialog does not redraw the picture.
    if (!redraw_off)
        update_plot();
}

void nv_generic_complex_field::edit_imaginary_part_plotparameters()
{
    graphics::edit_plotparameters(imaginary_plot, saved_imaginary_plot);
    if (!redraw_off)
        update_plot();
}

void nv_generic_complex_field::edit_plotparameters()
{
    // edit_plotparameters redraws after the dialog even while redraw_off is set.
    edit_real_part_plotparameters();
    update_plot();
}

QString nv_generic_complex_field::cursor_position(double v, double h)
{
    const graphics::drawing_target_state& t = graphics::drawing_target();
    // v counts from the top, so v = 0.25 on paper 200 mm high gives y = 150 mm. The real plot is
    // tried first, so where the plots overlap the real plot's coordinates are shown; outside both
    // the text is empty.
    const double x_mm = h * t.paper_width_mm;
    const double y_mm = (1 - v) * t.paper_height_mm;
    const graphics::data_point p = graphics::data_at_mm(real_plot, x_mm, y_mm);
    if (inside(real_plot, p))
        return cursor_text(real_plot, p);
    const graphics::data_point q = graphics::data_at_mm(imaginary_plot, x_mm, y_mm);
    if (inside(imaginary_plot, q))
        return cursor_text(imaginary_plot, q);
    return QString();
}

double nv_generic_complex_field::reasonable_field_width()
{
    // With the default axes this is 200 * 1.2 + 50 = 290, and the height is 150 * 1.2 + 35 = 215.
    return real_plot.x_axis.length * 1.2 + real_plot.x_axis.offset;
}

double nv_generic_complex_field::reasonable_field_height()
{
    return real_plot.y_axis.length * 1.2 + real_plot.y_axis.offset;
}

// ---- window -------------------------------------------------------------------------

void nv_generic_complex_field::show_window() { nv_generic_field::show_window(); }

QString nv_generic_complex_field::window_kind() const { return QString::fromLatin1(complex_window_kind); }

// ---- configuration ------------------------------------------------------------------

void nv_generic_complex_field::load_config(basics::byte_reader& stream)
{
    // The field section checks the count against the bytes left before sizing the arrays.
    nv_generic_field::load_config(stream);
    // The order of everything read here must match store_config. Each point is stored as a real
    // value followed by an imaginary value.
    x_min = stream.f32();
    x_max = stream.f32();
    for (std::size_t i = 0; i < real_part.size(); ++i) {
        real_part[i] = stream.f32();
        imaginary_part[i] = stream.f32();
    }
    real_plot.load(stream);
    imaginary_plot.load(stream);
    // Restoring goes back to the plots as loaded.
    saved_real_plot = real_plot;
    saved_imaginary_plot = imaginary_plot;
    x_columnsize = stream.i32();
    x_decimals = stream.i32();
    real_columnsize = stream.i32();
    real_decimals = stream.i32();
    imaginary_columnsize = stream.i32();
    imaginary_decimals = stream.i32();
    // The end byte is read without being checked; store_config writes 1.
    stream.u8();  // section end
}

void nv_generic_complex_field::store_config(basics::byte_writer& stream)
{
    nv_generic_field::store_config(stream);
    stream.f32(x_min);
    stream.f32(x_max);
    // Exactly the count the field section announced.
    for (int i = 0; i < number_of_points; ++i) {
        // real_at_index and imaginary_at_index give 0 past an array's end, so the written count
        // always matches.
        stream.f32(real_at_index(i));
        stream.f32(imaginary_at_index(i));
    }
    real_plot.store(stream);
    imaginary_plot.store(stream);
    stream.i32(x_columnsize);
    stream.i32(x_decimals);
    stream.i32(real_columnsize);
    stream.i32(real_decimals);
    stream.i32(imaginary_columnsize);
    stream.i32(imaginary_decimals);
    stream.u8(1);
}

}  // namespace optics
