/*
 * Implements the real spectrum: a value per point on an equidistant grid, where point i of n lies
 * at x_min + (x_max - x_min) / (n - 1) * i in the field's unit. Point-count changes pass through
 * set_number_of_points, which resizes `values` to match number_of_points. Lookups by wavenumber go
 * through grid_position and linear interpolation, and integral and fill_field are built on that
 * lookup. The plot keeps plot_parameters plus a saved copy for restoring, and each view change
 * ends in update_plot. The configuration follows the base field's section, and it holds the last
 * file names only from generation g3_55 on.
 */
#include "spectra/nv_generic_y_field.h"

#include "basics/generation.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "basics/stream_text.h"
#include "basics/units.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_parameter_dialog_model.h"
#include "graphics/plot_renderer.h"
#include "spectra/plot_view.h"

#include <algorithm>
#include <cmath>

namespace spectra {

namespace {

// The generation from which the last import and export file names belong to the stored
// configuration.
constexpr basics::decimal_constant g3_55{355, 2};

using graphics::axis_object;

// Resets an axis to a linear axis from 0 to `maximum` with one decimal, no unit text and unit
// factor 1.
void default_axis(axis_object& a, const QString& title, float maximum, float ticks, float offset, float length)
{
    a.axis_name = title;
    a.axis_text = title;
    a.decimals = 1;
    a.minimum = 0;
    a.maximum = maximum;
    a.tick_spacing = ticks;
    a.offset = offset;
    a.length = length;
    a.unit_text.clear();
    a.unit_factor = 1.0f;
    a.text_height = 7.0f;
}

}  // namespace

// stored_bytes_per_point is 4 because load_config reads one f32 per point. The saved copy is taken
// last, so restore_graphics_parameters returns to these defaults.
nv_generic_y_field::nv_generic_y_field(const QString& name) : nv_generic_field(name)
{
    set_object_type(QStringLiteral("Single data column field"));
    stored_bytes_per_point = 4;
    number_of_points = 20;
    values.assign(20, 0.0f);
    spectral_unit = basics::unit_nm;

    graphics::xy_plotparameter_object& p = plot_parameters;
    p.title = QStringLiteral("Title of test plot");
    p.title_height = 7.0f;
    p.frame_mode = 1;
    p.line_mode = 1;
    p.grid_line_mode = 3;
    p.pen_data = 4;
    p.pen_frame = 1;
    p.pen_grid = 2;
    default_axis(p.x_axis, QStringLiteral("x-axis"), 1.0f, 0.1f, 50, 200);
    default_axis(p.y_axis, QStringLiteral("y-axis"), 2.0f, 1.0f, 35, 150);
    saved_plot_parameters = plot_parameters;
}

// ---- grid -----------------------------------------------------------------------------

void nv_generic_y_field::set_number_of_points(int n)
{
    // The base turns a negative count into 0, so the resize never sees a negative size. Added
    // points start at 0.
    nv_generic_field::set_number_of_points(n);
    values.resize(std::size_t(number_of_points), 0.0f);
}

// The bounds are set before the resize and the unit after it. The relabelling then follows the new
// unit and leaves the axis alone for unit none.
void nv_generic_y_field::set_grid(int n, std::uint8_t unit, float new_min, float new_max)
{
    x_min = new_min;
    x_max = new_max;
    set_number_of_points(n);
    spectral_unit = unit;
    set_axis_texts_from_unit();
}

int nv_generic_y_field::held_points() const
{
    // The smaller of the count (negatives as 0) and the vector's size, so indexing `values` below
    // this is always in range.
    return int(std::min<std::size_t>(std::size_t(std::max(number_of_points, 0)), values.size()));
}

void nv_generic_y_field::set_values_to_zero() { std::fill(values.begin(), values.end(), 0.0f); }

float nv_generic_y_field::x_at_index(int i)
{
    // A one-point grid has all its positions at x_min.
    if (number_of_points <= 1)
        return x_min;
    // Example: x_min 1000, x_max 5000 and 5 points give a step of 1000, so index 2 lies at 3000.
    // The sum is formed in long double and narrowed once.
    return float(x_min + ((long double)x_max - x_min) / (number_of_points - 1) * i);
}

std::vector<float> nv_generic_y_field::grid_positions(int n) const
{
    // The vector is pre-filled with x_min to match x_at_index on a one-point grid. An n above
    // number_of_points continues the same step past x_max.
    std::vector<float> xs(std::size_t(std::max(n, 0)), x_min);
    if (number_of_points <= 1)
        return xs;
    // The quotient of x_at_index, divided once.
    const long double step = ((long double)x_max - x_min) / (number_of_points - 1);
    for (int i = 0; i < n; ++i)
        xs[std::size_t(i)] = float(x_min + step * i);
    return xs;
}

// Nearest grid index, clamped to 0 ... n - 1. Example: on 1000 ... 5000 with 5 points, x = 3400
// gives p = 1.6 and index 2, and x = 3500 gives p = 2.5, which also rounds to 2.
int nv_generic_y_field::index_of_x(float x)
{
    const int n = number_of_points;
    if (n <= 1 || x_max == x_min)
        return 0;
    const long double p = ((long double)x - x_min) * (n - 1) / ((long double)x_max - x_min);
    if (!(p > 0))  // also NaN
        return 0;
    if (p >= n - 1)
        return n - 1;
    return int(std::nearbyint(p));  // halves to even
}

// Out-of-range indices read as 0. store_config relies on this to write number_of_points values
// even when `values` is shorter.
float nv_generic_y_field::y_at_index(int i)
{
    if (i < 0 || std::size_t(i) >= values.size())
        return 0.0f;
    return values[std::size_t(i)];
}

float nv_generic_y_field::wavenumber_at_index(int i) { return position_to_wavenumber(x_at_index(i)); }

// Places the wavenumber among the held points by grid_position and interpolates between
// neighbours. Example: p = 1.25 with values[1] = 2 and values[2] = 6 gives 2 + 0.25 * 4 = 3.
float nv_generic_y_field::value_at_wavenumber(float wavenumber)
{
    const int n = held_points();
    if (n <= 0)
        return 0.0f;
    // A degenerate grid (one point, or no width) has one value to give.
    if (n == 1 || x_max == x_min)
        return values[0];
    const float p = grid_position(wavenumber, n, x_min, x_max);
    // Up to one step below the first point is extrapolated (see below). Anything further below
    // gives the first value.
    if (!(p > -1.0f))  // far below, or not a number
        return values[0];
    if (p >= float(n - 1))
        return values[std::size_t(n - 1)];
    const int i = int(p);  // toward zero: between -1 and 0 this extrapolates from the first step
    const float f = float((long double)p - i);
    const float d = float((long double)values[std::size_t(i) + 1] - values[std::size_t(i)]);
    return float(values[std::size_t(i)] + (long double)f * d);
}

// A midpoint sum over wavenumbers, since each position goes to value_at_wavenumber. The step is a
// tenth of the grid spacing, kept between range/10000 and range/100. Example: range 100 on a
// 20-point grid over 1000 ... 5000 gives 4000/20/10 = 20, which is capped to 1. Terms then run at
// lower + 0.5, + 1.5, ..., 100 of them, each times 1.
double nv_generic_y_field::integral(float lower, float upper)
{
    const long double range = (long double)upper - lower;
    long double step = number_of_points > 0 ? ((long double)x_max - x_min) / number_of_points / 10 : 0;
    if (step < range / 10000)
        step = range / 10000;
    if (step > range / 100)
        step = range / 100;
    long double position = lower + step / 2;
    long double sum = value_at_wavenumber(float(position));
    // An empty or reversed interval gives its one term; the cap guards against a step
    // that no longer advances the position.
    if (step > 0) {
        // A positive step is at least range/10000, so about 10000 terms reach `upper`. The limit
        // of 20000 leaves room for rounding.
        for (int terms = 1; terms < 20000; ++terms) {
            position += step;
            if (!(position <= upper))
                break;
            sum += value_at_wavenumber(float(position));
        }
    }
    return double(sum * step);
}

// Three-point moving average over the index span s ... e, with each end averaged with its inner
// neighbour. Every pass reads only the previous pass's values, because results go to `next` and
// only s ... e are copied back.
void nv_generic_y_field::smooth(int passes, float lower, float upper)
{
    const int n = held_points();
    if (n < 3 || x_max == x_min)
        return;
    const auto index_at = [&](float x) {
        // Rounds a fractional position up unless it lies within 0.001 of the index below, clamped
        // to the held points.
        const long double p = ((long double)x - x_min) * n / ((long double)x_max - x_min);
        if (!(p > 0))
            return 0;
        if (p >= n - 1)
            return n - 1;
        int k = int(p);
        if (p - k > 0.001L)
            ++k;
        return std::clamp(k, 0, n - 1);
    };
    const int s = index_at(lower);
    const int e = index_at(upper);
    // Needs at least one inner point between the ends.
    if (!(s + 1 < e))
        return;
    std::vector<float> next(values.size());
    for (int pass = 0; pass < passes; ++pass) {
        const std::vector<float>& v = values;
        next[std::size_t(s)] = float(((long double)v[std::size_t(s)] + v[std::size_t(s) + 1]) / 2);
        next[std::size_t(e)] = float(((long double)v[std::size_t(e)] + v[std::size_t(e) - 1]) / 2);
        for (int j = s + 1; j < e; ++j)
            next[std::size_t(j)] = float(((long double)v[std::size_t(j) - 1] + v[std::size_t(j)] +
                                          v[std::size_t(j) + 1]) / 3);
        std::copy(next.begin() + s, next.begin() + e + 1, values.begin() + s);
    }
}

// Answers only to its own name, compared without case or outer spaces. For any other name it
// returns false and leaves `out` untouched. A count of 0 or less gives an empty `out` and true.
bool nv_generic_y_field::fill_field(const QString& name, int count, std::vector<float>& out, std::uint8_t unit,
                                    float from, float to)
{
    if (name.trimmed().toUpper() != object_name.trimmed().toUpper())
        return false;
    out.assign(std::size_t(std::max(count, 0)), 0.0f);
    // Positions are spread evenly from `from` to `to` in `unit`, then converted to wavenumbers for
    // the lookup. Example: count 3 from 400 to 500 gives 400, 450 and 500.
    for (int i = 0; i < count; ++i) {
        // One position asked for: the start of the range.
        const long double position =
            count > 1 ? from + (long double)i / (count - 1) * ((long double)to - from) : (long double)from;
        out[std::size_t(i)] = value_at_wavenumber(basics::to_wavenumber(unit, position));
    }
    return true;
}

// ---- range and axis texts ---------------------------------------------------------

range_choice nv_generic_y_field::range_dialog(int mode)
{
    return run_range_dialog(mode, x_min, x_max, number_of_points, spectral_unit, plot_parameters.x_axis.decimals);
}

bool nv_generic_y_field::edit_range(int mode)
{
    // The dialog's unit is always taken first. Mode 1 only relabels the axis. Mode 2 drops the
    // unit to none and sets the bounds and count. Mode 3 moves x_min only. Any other mode sets the
    // bounds, resizes only on a changed count, and relabels.
    const range_choice c = range_dialog(mode);
    if (!c.accepted)
        return false;
    spectral_unit = c.unit;
    switch (mode) {
    case 1:
        set_axis_texts_from_unit();
        break;
    case 2:
        spectral_unit = basics::unit_none;
        x_min = c.minimum;
        x_max = c.maximum;
        set_number_of_points(c.points);
        break;
    case 3:
        x_min = c.minimum;
        break;
    default:
        x_min = c.minimum;
        x_max = c.maximum;
        if (c.points != number_of_points)
            set_number_of_points(c.points);
        set_axis_texts_from_unit();
        break;
    }
    return true;
}

void nv_generic_y_field::set_axis_texts_from_unit()
{
    // Unit none keeps whatever axis texts are set.
    if (spectral_unit == basics::unit_none)
        return;
    axis_object& x = plot_parameters.x_axis;
    x.axis_name = basics::unit_quantity(spectral_unit);
    x.axis_text = x.axis_name;
    x.unit_text = basics::unit_name(spectral_unit);
}

// ---- plot -----------------------------------------------------------------------------

void nv_generic_y_field::save_plot_parameters() { saved_plot_parameters = plot_parameters; }

void nv_generic_y_field::restore_graphics_parameters()
{
    plot_parameters = saved_plot_parameters;
    update_plot();
}

// The canvas argument is not used. The translation is applied to plot_parameters itself, so it
// stays in effect, and the values are drawn without an x array between x_min and x_max.
void nv_generic_y_field::do_plot(graphics::drawing_device&)
{
    if (basics::settings().translate_plot_texts && basics::sprachen())
        plot_parameters.translate();
    graphics::draw_xy_plot(nullptr, values.data(), true, plot_parameters, int(values.size()), x_min, x_max);
}

void nv_generic_y_field::edit_plotparameters()
{
    graphics::edit_plotparameters(plot_parameters, saved_plot_parameters);
    // redraw_off is toggled by a Ctrl-click outside the plot in mouse_dezoom.
    if (!redraw_off)
        update_plot();
}

double nv_generic_y_field::reasonable_field_width()
{
    // 1.2 times the axis length plus its offset; reasonable_field_height uses the same rule for y.
    return plot_parameters.x_axis.length * 1.2 + plot_parameters.x_axis.offset;
}

double nv_generic_y_field::reasonable_field_height()
{
    return plot_parameters.y_axis.length * 1.2 + plot_parameters.y_axis.offset;
}

void nv_generic_y_field::auto_scale_graphics()
{
    axis_object& x = plot_parameters.x_axis;
    axis_object& y = plot_parameters.y_axis;
    // x spans the grid. y spans the smallest to largest value, and flat or empty data is widened
    // by 1 so the range is never empty.
    set_with_margins(x, x_min, x_max);

    float lo = 0, hi = 0;
    if (!values.empty()) {
        const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        lo = *mn;
        hi = *mx;
    }
    if (hi == lo)
        hi = lo + 1;
    // Axis lengths below 5 are raised to 5 before the y axis is set.
    for (axis_object* a : {&x, &y})
        if (a->length < 5)
            a->length = 5;
    set_with_margins(y, lo, hi);
    update_plot();
}

// A step is a quarter of the axis' width.
void nv_generic_y_field::pan(int dx, int dy)
{
    if (dx != 0)
        shift_axis(plot_parameters.x_axis, dx);
    if (dy != 0)
        shift_axis(plot_parameters.y_axis, dy);
    update_plot();
}

void nv_generic_y_field::key_zoom()
{
    // zoom_x_axis chooses the axis that keyboard zoom acts on.
    zoom_axis(zoom_x_axis ? plot_parameters.x_axis : plot_parameters.y_axis, true);
    update_plot();
}

void nv_generic_y_field::key_dezoom()
{
    zoom_axis(zoom_x_axis ? plot_parameters.x_axis : plot_parameters.y_axis, false);
    update_plot();
}

void nv_generic_y_field::mouse_zoom(int x, int y, std::uint8_t shift)
{
    // Acts only with Ctrl held. The pixel maps to data through the drawing area of the last draw.
    if (!(shift & shift_state::ctrl))
        return;
    const graphics::data_point p = data_at_picture(plot_parameters, picture_area(), x, y);
    // A point inside both axes becomes the centre with factor 0.5 here (2 in mouse_dezoom). A
    // click outside opens the plot parameter editor.
    if (strictly_inside(plot_parameters.x_axis, p.x) && strictly_inside(plot_parameters.y_axis, p.y)) {
        centre_axis(plot_parameters.x_axis, p.x, 0.5L);
        centre_axis(plot_parameters.y_axis, p.y, 0.5L);
    } else {
        edit_plotparameters();
    }
    update_plot();
}

void nv_generic_y_field::mouse_dezoom(int x, int y, std::uint8_t shift)
{
    if (!(shift & shift_state::ctrl))
        return;
    const graphics::data_point p = data_at_picture(plot_parameters, picture_area(), x, y);
    if (strictly_inside(plot_parameters.x_axis, p.x) && strictly_inside(plot_parameters.y_axis, p.y)) {
        centre_axis(plot_parameters.x_axis, p.x, 2.0L);
        centre_axis(plot_parameters.y_axis, p.y, 2.0L);
    } else {
        // A click outside the plot toggles redraw_off, which edit_plotparameters checks. The plot
        // is still updated.
        redraw_off = redraw_off ? 0 : 1;
    }
    update_plot();
}

void nv_generic_y_field::rescale_graph(int x_zoom, int x_centre, int y_zoom, int y_centre)
{
    // Zoom and centre apply to the auto-scaled axes, not to the current view.
    auto_scale_graphics();
    rescale_axis(plot_parameters.x_axis, x_zoom, x_centre);
    rescale_axis(plot_parameters.y_axis, y_zoom, y_centre);
    update_plot();
}

// ---- window -------------------------------------------------------------------------

void nv_generic_y_field::show_window()
{
    nv_generic_field::show_window();
    // Preloads the window's file dialogs with the last names and filter indices, but only for a
    // spectrum window.
    if (auto* w = dynamic_cast<spectrum_window*>(window()))
        w->preload_file_dialogs(last_import_file, import_filter_index, last_export_file, export_filter_index);
}

QString nv_generic_y_field::window_kind() const { return QString::fromLatin1(spectrum_window_kind); }

// ---- configuration ------------------------------------------------------------------

void nv_generic_y_field::load_config(basics::byte_reader& stream)
{
    // Reads in the same order as store_config. The base section comes first and sets the point
    // count.
    nv_generic_field::load_config(stream);
    x_min = stream.f32();
    x_max = stream.f32();
    // Checks that enough bytes remain for one f32 per value before reading them.
    stream.require(qsizetype(values.size()) * 4);
    for (float& v : values)
        v = stream.f32();
    plot_parameters.load(stream);
    saved_plot_parameters = plot_parameters;
    x_export_width = stream.i16();
    x_export_decimals = stream.i16();
    y_export_width = stream.i16();
    y_export_decimals = stream.i16();
    // Older files hold no file names, so the names are cleared rather than kept from before.
    if (basics::generation_at_least(basics::file_generation, g3_55)) {
        last_import_file = basics::read_stream_text(stream);
        last_export_file = basics::read_stream_text(stream);
    } else {
        last_import_file.clear();
        last_export_file.clear();
    }
    stream.u8();  // section end
}

void nv_generic_y_field::store_config(basics::byte_writer& stream)
{
    nv_generic_field::store_config(stream);
    stream.f32(x_min);
    stream.f32(x_max);
    // Exactly the count the field section announced.
    for (int i = 0; i < number_of_points; ++i)
        stream.f32(y_at_index(i));
    plot_parameters.store(stream);
    stream.i16(x_export_width);
    stream.i16(x_export_decimals);
    stream.i16(y_export_width);
    stream.i16(y_export_decimals);
    // Gated on the current generation, matching load_config's check of the file's generation.
    if (basics::generation_at_least(basics::current_generation, g3_55)) {
        basics::write_stream_text(last_import_file, stream);
        basics::write_stream_text(last_export_file, stream);
    }
    // The section-end byte, which load_config reads and discards.
    stream.u8(1);
}

}  // namespace spectra
