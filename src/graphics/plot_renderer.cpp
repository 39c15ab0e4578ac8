/*
 * Draws an xy graph from a plot parameter record in page millimetres: background, frame, grid,
 * title, axis ticks and labels, the data as lines or symbols, and a legend. draw_xy_plot first
 * settles the display texts, checks logarithmic limits, optionally auto-scales (frame mode 99) and
 * prepares each linear axis's tick spacing, then draws nothing when the target or either axis
 * would give a degenerate mapping. axis_mapping turns axis values into millimetres and mm_to_axis
 * inverts it. Ticks, grid lines and labels all derive from linear_ticks or powers of ten.
 * prepare_axis writes the spacing and decimals it chooses back into the record, which the caller
 * passes by reference.
 */
#include "graphics/plot_renderer.h"

#include "basics/number_text.h"
#include "basics/settings.h"
#include "graphics/drawing_target.h"
#include "graphics/vector_primitives.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace graphics {

namespace {

constexpr int max_decimals = 45;    // a 4-byte float has no digits beyond
// Caps every tick and grid list, so an extreme ratio of range to spacing cannot loop or allocate
// without bound.
constexpr int max_tick_count = 10000;

// mm = scale * f(v) + shift, f the identity or log10.
struct axis_mapping {
    bool logarithmic = false;
    double scale = 0;
    double shift = 0;

    // Example: offset 20, length 100, limits 0 to 50 give scale 2 and shift 20, so 25 maps to 70
    // mm; a log axis from 1 to 100 gives lo 0, hi 2 and scale 50, so 10 maps to 70 mm. Equal
    // limits give an infinite scale, which axis_usable rejects before drawing.
    explicit axis_mapping(const axis_object& a) : logarithmic(a.logarithmic())
    {
        const double lo = logarithmic ? std::log10(double(a.minimum)) : double(a.minimum);
        const double hi = logarithmic ? std::log10(double(a.maximum)) : double(a.maximum);
        scale = double(a.length) / (hi - lo);
        shift = double(a.offset) - lo * scale;
    }
    double operator()(double v) const { return scale * (logarithmic ? std::log10(v) : v) + shift; }
};

struct plot_area {
    double x0, x1, y0, y1;  // normalised bounds, mm

    explicit plot_area(const xy_plotparameter_object& p)
    {
        // A negative length puts the axis end before its offset; min and max normalise either
        // direction.
        const double xa = p.x_axis.offset, xb = double(p.x_axis.offset) + p.x_axis.length;
        const double ya = p.y_axis.offset, yb = double(p.y_axis.offset) + p.y_axis.length;
        x0 = std::min(xa, xb);
        x1 = std::max(xa, xb);
        y0 = std::min(ya, yb);
        y1 = std::max(ya, yb);
    }
    bool inside_x(double x) const { return x >= x0 && x <= x1; }
    bool inside_y(double y) const { return y >= y0 && y <= y1; }
};

double unit_factor(const axis_object& a)
{
    // A zero or non-finite factor would divide labels by zero, so 1 is used instead.
    return (std::isfinite(a.unit_factor) && a.unit_factor != 0) ? double(a.unit_factor) : 1.0;
}

bool has_significant_figure(const QString& s)
{
    // Detects labels that rounded to nothing but zeros, such as "-0.00".
    for (const QChar c : s)
        if (c >= u'1' && c <= u'9')
            return true;
    return false;
}

// Multiples of spacing from the minimum towards the maximum (inclusive, with the small
// tolerance of 1e-5 of the range).
std::vector<long double> linear_ticks(double minimum, double maximum, long double spacing)
{
    std::vector<long double> out;
    // The sign of the spacing is ignored; the direction comes from minimum and maximum.
    const long double t = std::fabs(spacing);
    if (!(t > 0) || !std::isfinite(t) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return out;
    const long double r = (long double)maximum - minimum;
    // On a falling axis r is negative, so the tolerance moves the limit below the maximum.
    const long double limit = maximum + 1e-5L * r;
    if (minimum <= maximum) {
        // Example: 0 to 1 with spacing 0.25 gives k 0 and ticks 0, 0.25, 0.5, 0.75, 1.
        const long double k = std::ceil((long double)minimum / t);
        for (int i = 0; i < max_tick_count; ++i) {
            const long double v = (k + i) * t;
            if (v > limit)
                break;
            out.push_back(v);
        }
    } else {
        // Example: 10 down to 0 with spacing 2.5 gives k 4 and ticks 10, 7.5, 5, 2.5, 0; -2.5 lies
        // below the limit -0.0001 and stops the loop.
        const long double k = std::floor((long double)minimum / t);
        for (int i = 0; i < max_tick_count; ++i) {
            const long double v = (k - i) * t;
            if (v < limit)
                break;
            out.push_back(v);
        }
    }
    return out;
}

std::vector<double> log_ticks(const axis_object& a)
{
    std::vector<double> out;
    const double lo = std::min(a.minimum, a.maximum), hi = std::max(a.minimum, a.maximum);
    if (!(lo > 0) || !std::isfinite(hi))
        return out;
    // The logarithms of the 4-byte limits decide: the float nearest to 0.001 lies above
    // it, so an axis starting there has no label 10^-3.
    const double k0 = std::ceil(std::log10(lo)), k1 = std::floor(std::log10(hi));
    // Example: limits 0.5 and 2000 give exponents 0 to 3, ticks 1, 10, 100, 1000.
    for (double k = k0; k <= k1 && out.size() < std::size_t(max_tick_count); ++k)
        out.push_back(std::pow(10.0, k));
    return out;
}

QString label_with(const axis_object& a, long double value, int decimals)
{
    // Negative decimals are raised to 0 before formatting.
    decimals = std::clamp(decimals, 0, 216);
    QString s = basics::format_real(0, decimals, float(value / unit_factor(a))).trimmed();
    // A negative value that rounds to zero would show as "-0.0"; the sign is dropped when no digit
    // 1 to 9 remains.
    if (s.startsWith(u'-') && !has_significant_figure(s))
        s.remove(0, 1);
    return s;
}

QString log_label(double value)
{
    // The label holds the rounded exponent between the same markers that axis_title uses for its
    // power of ten.
    return QStringLiteral("10^") + QString::number(int(std::lround(std::log10(value)))) +
           QStringLiteral("^");
}

bool axis_usable(const axis_object& a)
{
    // These checks reject every record for which axis_mapping would divide by zero or produce
    // non-finite millimetres.
    if (!std::isfinite(a.offset) || !std::isfinite(a.length) || a.length == 0)
        return false;
    if (!std::isfinite(a.minimum) || !std::isfinite(a.maximum))
        return false;
    double d;
    if (a.logarithmic()) {
        // Both limits must be positive before their logarithms are taken.
        if (!(a.minimum > 0) || !(a.maximum > 0))
            return false;
        d = std::log10(double(a.maximum)) - std::log10(double(a.minimum));
    } else {
        d = double(a.maximum) - double(a.minimum);
    }
    return d != 0 && std::isfinite(d);
}

bool target_usable()
{
    const drawing_target_state& t = drawing_target();
    return t.device && t.page_width != 0 && t.page_height != 0 && t.paper_width_mm > 0 &&
           t.paper_height_mm > 0 && std::isfinite(t.paper_width_mm) && std::isfinite(t.paper_height_mm);
}

bool log_limits_ok(const xy_plotparameter_object& plot)
{
    for (const auto* a : {&plot.x_axis, &plot.y_axis})
        if (a->logarithmic() && (!(a->minimum > 0) || !(a->maximum > 0))) {
            ui::services().message(a == &plot.x_axis ? log_x_axis_message : log_y_axis_message);
            return false;
        }
    return true;
}

// Grid lines: ticks that do not fall on the frame (linear), or 1..9 times each power of
// ten inside the limits (logarithmic).
std::vector<double> grid_values(const axis_object& a)
{
    std::vector<double> out;
    if (a.logarithmic()) {
        const double lo = std::min(a.minimum, a.maximum), hi = std::max(a.minimum, a.maximum);
        if (!(lo > 0) || !std::isfinite(hi))
            return out;
        // Example: limits 0.5 and 20 run k from -1 to 1 and give 0.5 to 0.9, 1 to 9, then 10 and
        // 20.
        for (double k = std::floor(std::log10(lo)); k <= std::floor(std::log10(hi)); ++k) {
            const double p = std::pow(10.0, k);
            for (int m = 1; m <= 9; ++m)
                if (m * p >= lo && m * p <= hi)
                    out.push_back(m * p);
            if (out.size() > std::size_t(max_tick_count))
                break;
        }
        return out;
    }
    const long double t = std::fabs((long double)a.tick_spacing);
    const bool forward = a.minimum <= a.maximum;
    for (const long double v : linear_ticks(a.minimum, a.maximum, t)) {
        // The tick at the minimum and any tick within 1% of the spacing before the maximum are
        // left out, as the frame already draws those lines.
        const bool off_frame = forward ? (v > a.minimum && v <= a.maximum - 0.01L * t)
                                       : (v < a.minimum && v >= a.maximum + 0.01L * t);
        if (off_frame)
            out.push_back(double(v));
    }
    return out;
}

void grid_line(int pen, int mode, double x1, double y1, double x2, double y2)
{
    // Each grid line starts its dash pattern afresh, so all of them look alike.
    reset_dash_state();
    tline(pen, mode, float(x1), float(y1), float(x2), float(y2)).draw();
}

void draw_area_and_frame(const xy_plotparameter_object& p)
{
    const int fm = p.frame_mode;
    const float xo = p.x_axis.offset, xl = p.x_axis.length;
    const float yo = p.y_axis.offset, yl = p.y_axis.length;
    // Unless the target has its background flag set, every mode but 9 first draws a box with pen 8
    // over the plot area.
    if (!drawing_target().background_flag && fm != 9)
        tbox(8, 1, xo, yo, xo + xl, yo + yl).draw();

    // Modes 13 to 18 repeat 3 to 8 over a box in pen_grid, their lines then in pen_frame; e.g. 15
    // becomes kind 5, horizontal lines only.
    const bool filled = fm >= 13 && fm <= 18;
    if (fm == 9 || filled)
        tbox(p.pen_grid, 1, xo, yo, xo + xl, yo + yl).draw();
    const int kind = filled ? fm - 10 : fm;
    if (kind >= 3 && kind <= 8) {
        const int pen = filled ? p.pen_frame : p.pen_grid;
        // Grid line modes outside 1 to 9 fall back to 1.
        const int mode = (p.grid_line_mode >= 1 && p.grid_line_mode <= 9) ? p.grid_line_mode : 1;
        const axis_mapping mx(p.x_axis), my(p.y_axis);
        if (kind == 3 || kind == 4)
            for (const double v : grid_values(p.x_axis))
                grid_line(pen, mode, mx(v), yo, mx(v), double(yo) + yl);
        if (kind == 3 || kind == 5)
            for (const double v : grid_values(p.y_axis))
                grid_line(pen, mode, xo, my(v), double(xo) + xl, my(v));
        // The zero line is drawn only when the limits lie on both sides of zero, i.e. their
        // product is negative.
        if ((kind == 6 || kind == 7) && double(p.x_axis.minimum) * p.x_axis.maximum < 0)
            grid_line(pen, mode, mx(0), yo, mx(0), double(yo) + yl);
        if ((kind == 6 || kind == 8) && double(p.y_axis.minimum) * p.y_axis.maximum < 0)
            grid_line(pen, mode, xo, my(0), double(xo) + xl, my(0));
    }
    // Frame mode 2 passes 2 to tframe_box; every other mode passes 1.
    tframe_box(p.pen_frame, fm == 2 ? 2 : 1, xo, yo, xl, yl).draw();
}

void draw_title(const xy_plotparameter_object& p)
{
    if (!(p.title_height > 0))
        return;
    // The title is placed at the middle of the x axis, 5% of the y length above the frame's top.
    tvector_text(p.pen_frame, 2, 0, 0, p.title_height, p.display_title,
                 p.x_axis.offset + 0.5f * p.x_axis.length, p.y_axis.offset + 1.05f * p.y_axis.length)
        .draw();
}

void draw_x_axis(const xy_plotparameter_object& p)
{
    const axis_object& a = p.x_axis;
    if (!(a.text_height > 0))
        return;
    const float h = a.text_height;
    const float yo = p.y_axis.offset, yl = p.y_axis.length;
    const axis_mapping mx(a);
    for (const double v : tick_values(a)) {
        const float x = float(mx(v));
        // Tick marks reach 2% of the y length below the frame, labels start at 4%, and the axis
        // title sits 1.8 text heights lower at 70% of the axis length.
        tline(p.pen_frame, 1, x, yo, x, yo - 0.02f * yl).draw();
        tvector_text(p.pen_frame, 1, 0, 0, h, tick_label(a, v), x, yo - 0.04f * yl).draw();
    }
    tvector_text(p.pen_frame, 1, 0, 0, h, axis_title(a), a.offset + 0.7f * a.length,
                 yo - 0.04f * yl - 1.8f * h)
        .draw();
}

void draw_y_axis(const xy_plotparameter_object& p)
{
    const axis_object& a = p.y_axis;
    if (!(a.text_height > 0))
        return;
    const float h = a.text_height;
    const float xo = p.x_axis.offset, xl = p.x_axis.length;
    const axis_mapping my(a);
    const std::vector<double> ticks = tick_values(a);
    // Frame mode 10 places the y axis on the right of the frame; the widest label is measured
    // first so the title clears every label.
    if (p.frame_mode == 10) {
        // On the right, in the colour of the curve it belongs to.
        double w = 0;
        for (const double v : ticks)
            w = std::max(w, tvector_text::text_width(tick_label(a, v), h));
        for (const double v : ticks) {
            const float y = float(my(v));
            tline(p.pen_data, 1, xo + xl, y, xo + 1.02f * xl, y).draw();
            tvector_text(p.pen_data, 0, 2, 0, h, tick_label(a, v), xo + 1.04f * xl, y).draw();
        }
        tvector_text(p.pen_data, 0, 0, 90, h, axis_title(a), float(xo + 1.05 * xl + 1.4 * w),
                     a.offset + 0.7f * a.length)
            .draw();
        return;
    }
    double w = 0;
    for (const double v : ticks) {
        const float y = float(my(v));
        const QString label = tick_label(a, v);
        tline(p.pen_frame, 1, xo, y, xo - 0.02f * xl, y).draw();
        // The widest label decides how far left the rotated title is moved.
        w = std::max(w, tvector_text::text_width(label, h));
        tvector_text(p.pen_frame, 0, 1, 0, h, label, xo - 0.04f * xl, y).draw();
    }
    tvector_text(p.pen_frame, 0, 0, 90, h, axis_title(a), float(xo - 0.05 * xl - 1.4 * w),
                 a.offset + 0.7f * a.length)
        .draw();
}

// Liang-Barsky: the part of the segment inside the area; false when nothing is.
bool clip_segment(const plot_area& r, double& x1, double& y1, double& x2, double& y2)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r.x0, r.x1 - x1, y1 - r.y0, r.y1 - y1};
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // Both ends are computed from the saved start, so the order in which they are updated does not
    // matter.
    const double sx = x1, sy = y1;
    if (t1 < 1) {
        x2 = sx + t1 * dx;
        y2 = sy + t1 * dy;
    }
    if (t0 > 0) {
        x1 = sx + t0 * dx;
        y1 = sy + t0 * dy;
    }
    return true;
}

void draw_symbol(const xy_plotparameter_object& p, int mode, double x, double y, double s,
                 double baseline)
{
    const int pen = p.pen_data;
    const float fx = float(x), fy = float(y), fs = float(s);
    switch (mode) {
    case 11:
        tcircle(pen, fs, fx, fy).draw();
        break;
    case 12:
        tbox(pen, 1, fx - fs, fy - fs, fx + fs, fy + fs).draw();
        break;
    case 13: {
        tpoint(pen, fx, fy + fs).move_to();
        for (const auto& [px, py] : {std::pair{fx - fs, fy}, {fx, fy - fs}, {fx + fs, fy}, {fx, fy + fs}})
            tpoint(pen, px, py).draw_to();
        break;
    }
    case 14: {
        // An equilateral triangle of half width s has height s*tan60 and its centre s*tan30 above
        // its base, so the triangle is centred on the point.
        const double t60 = std::tan(std::numbers::pi / 3), t30 = std::tan(std::numbers::pi / 6);
        const float top = float(y + s * (t60 - t30)), low = float(y - s * t30);
        tpoint(pen, fx, top).move_to();
        for (const auto& [px, py] : {std::pair{fx - fs, low}, {fx + fs, low}, {fx, top}})
            tpoint(pen, px, py).draw_to();
        break;
    }
    case 15: {
        // Nested outlines that shrink by 0.1 mm in half width fill the bar. A visible pen
        // at least 0.1 mm wide leaves no gap between them: then one filled box in the
        // pen's colour gives the same bar.
        const float bottom = float(std::min(y, baseline)), height = float(std::abs(y - baseline));
        bool solid = false;
        if (pen >= 0 && pen < pen_count) {
            const pen_record& r = pen_table()[std::size_t(pen)];
            solid = r.style != pen_style::invisible && pen_pixel_width(r.width) * mm_per_pixel_x() >= 0.1;
        }
        if (solid) {
            tbox(pen, 1, float(x - s), bottom, float(x + s), bottom + height).draw();
            break;
        }
        // The step is at least 0.1 mm and there are at most about 1000 outlines; e.g. s = 1 gives
        // step 0.1 and 10 outlines.
        const double step = std::max(0.1, s / 1000);
        const int count = int(std::ceil(s / step - 1e-9));
        for (int k = 0; k < count; ++k) {
            const double hw = s - k * step;
            tframe_box(pen, 1, float(x - hw), bottom, float(2 * hw), height).draw();
        }
        break;
    }
    case 16:
        tfullcircle(pen, fs / 2, fx, fy).draw();
        break;
    case 17:
        tline(pen, 1, fx, fy, fx, float(baseline)).draw();
        break;
    case 18: {
        static const int grey[4] = {0, 100, 150, 200};
        double r = s;
        const double shrink[4] = {1.0, 0.92, 0.85, 0.8};
        for (int k = 0; k < 4; ++k) {
            // Radii shrink cumulatively: s, 0.92s, 0.782s, 0.6256s, each drawn in a lighter grey
            // than the last.
            r *= shrink[k];
            tfullcircle(pen, float(r), fx, fy).draw_in_colour(grey[k], grey[k], grey[k]);
        }
        break;
    }
    case 19:
        tfullcircle(pen, fs / 3, fx, fy).draw();
        break;
    default:
        break;  // 10 and undefined symbols draw nothing
    }
}

void draw_curve(const float* xs, const float* ys, bool given, const xy_plotparameter_object& p,
                int n, float x_first, float x_last)
{
    select_pen(p.pen_data);
    const int mode = p.line_mode;
    drawing_target_state& t = drawing_target();
    // Modes 2 to 9 index dash_patterns and start the curve at the beginning of its pattern.
    if (mode >= 2 && mode <= 9) {
        const std::vector<float>& pattern = dash_patterns()[std::size_t(mode)];
        t.dash_index = 0;
        t.dash_remaining = pattern.empty() ? 0 : pattern[0];
    }
    const axis_mapping mx(p.x_axis), my(p.y_axis);
    const plot_area area(p);
    // With a given range the x values are spread evenly: n 5 from 0 to 1 gives 0, 0.25, 0.5, 0.75,
    // 1.
    auto x_at = [&](int i) -> double {
        if (!given)
            return xs[i];
        if (n <= 1)
            return x_first;  // one point: no interval to divide
        return double((long double)x_first + ((long double)x_last - x_first) * i / (n - 1));
    };

    // Each segment is clipped to the area; a point outside still serves as the end of its
    // segments.
    if (mode < 10) {
        double px = mx(x_at(0)), py = my(ys[0]);
        for (int i = 1; i < n; ++i) {
            const double qx = mx(x_at(i)), qy = my(ys[i]);
            double ax = px, ay = py, bx = qx, by = qy;
            if (clip_segment(area, ax, ay, bx, by))
                tline(p.pen_data, mode, float(ax), float(ay), float(bx), float(by)).draw();
            px = qx;
            py = qy;
        }
        return;
    }

    // Symbols are 1% of the x axis length in size.
    const double s = std::abs(0.01 * p.x_axis.length);
    // On a logarithmic y axis log10(0) is -infinity, which the clamp moves to the bottom edge; NaN
    // is set to the bottom edge first because clamp cannot order it.
    double baseline = my(0.0);
    if (std::isnan(baseline))
        baseline = area.y0;
    baseline = std::clamp(baseline, area.y0, area.y1);
    for (int i = 0; i < n; ++i) {
        const double x = mx(x_at(i)), y = my(ys[i]);
        // Infinite y values are kept here, so bars and baseline lines can clamp them to the area.
        if (!std::isfinite(x) || std::isnan(y))
            continue;
        if (!area.inside_x(x))
            continue;
        if (mode == 15 || mode == 17) {
            // Bars and lines to the baseline keep their part inside the area.
            const double yc = std::clamp(y, area.y0, area.y1);
            // A point beyond the edge on which the baseline lies would give an empty bar and is
            // skipped.
            if (!area.inside_y(y) && yc == baseline)
                continue;
            draw_symbol(p, mode, x, yc, s, baseline);
            continue;
        }
        if (!area.inside_y(y))
            continue;
        draw_symbol(p, mode, x, y, s, baseline);
    }
}

void auto_scale(xy_plotparameter_object& p, const float* xs, const float* ys, bool given, int n,
                float x_first, float x_last)
{
    // Frame mode 3 replaces 99, so the record auto-scales only once and then keeps its limits.
    p.frame_mode = 3;
    // Without any finite value the limits are left unchanged.
    auto limits = [&](const float* v, float& lo, float& hi) {
        bool any = false;
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(v[i]))
                continue;
            if (!any || v[i] < lo)
                lo = v[i];
            if (!any || v[i] > hi)
                hi = v[i];
            any = true;
        }
    };
    limits(ys, p.y_axis.minimum, p.y_axis.maximum);
    if (p.y_axis.maximum == p.y_axis.minimum)
        p.y_axis.maximum = p.y_axis.minimum + 1;
    // Axes shorter than 5 mm are lengthened to 5 mm.
    for (axis_object* a : {&p.x_axis, &p.y_axis})
        if (a->length < 5)
            a->length = 5;
    // Zero spacing makes prepare_axis choose ticks and decimals afresh.
    p.y_axis.tick_spacing = 0;
    if (given) {
        p.x_axis.minimum = x_first;
        p.x_axis.maximum = x_last;
    } else {
        limits(xs, p.x_axis.minimum, p.x_axis.maximum);
    }
    if (p.x_axis.maximum == p.x_axis.minimum)
        p.x_axis.maximum = p.x_axis.minimum + 1;
    p.x_axis.tick_spacing = 0;
}

}  // namespace

// --- mappings -------------------------------------------------------------------------

double axis_to_mm(const axis_object& axis, double value) { return axis_mapping(axis)(value); }

double mm_to_axis(const axis_object& axis, double mm)
{
    if (axis.length == 0)
        return axis.minimum;
    const bool lg = axis.logarithmic();
    const double lo = lg ? std::log10(double(axis.minimum)) : double(axis.minimum);
    const double hi = lg ? std::log10(double(axis.maximum)) : double(axis.maximum);
    // Inverse of axis_mapping: with the earlier example, 70 mm gives 25.
    const double v = (mm - axis.offset) * (hi - lo) / axis.length + lo;
    return lg ? std::pow(10.0, v) : v;
}

data_point data_at_mm(const xy_plotparameter_object& plot, double x_mm, double y_mm)
{
    return {mm_to_axis(plot.x_axis, x_mm), mm_to_axis(plot.y_axis, y_mm)};
}

data_point data_at_pixel(const xy_plotparameter_object& plot, double px, double py)
{
    return data_at_mm(plot, mm_x(px), mm_y(py));
}

// --- ticks and labels ----------------------------------------------------------------

std::vector<double> tick_values(const axis_object& axis)
{
    if (axis.logarithmic())
        return log_ticks(axis);
    std::vector<double> out;
    for (const long double v : linear_ticks(axis.minimum, axis.maximum, axis.tick_spacing))
        out.push_back(double(v));
    return out;
}

QString tick_label(const axis_object& axis, double value, int decimals)
{
    if (axis.logarithmic())
        return log_label(value);
    return label_with(axis, value, decimals);
}

// The record's own decimals are used; logarithmic labels ignore them.
QString tick_label(const axis_object& axis, double value) { return tick_label(axis, value, axis.decimals); }

QString axis_title(const axis_object& axis)
{
    const double factor = unit_factor(axis);
    if (!axis.logarithmic() && factor != 1) {
        // Example: factor 0.001 gives k -3 and the part "10^-3^ " before the unit; a factor
        // rounding to k 0 adds no part.
        const int k = int(std::lround(std::log10(std::fabs(factor))));
        const QString part = k != 0 ? QStringLiteral("10^%1^ ").arg(k) : QString();
        return axis.display_text + QStringLiteral(" [") + part + QStringLiteral(" ") +
               axis.display_unit + QStringLiteral("]");
    }
    if (!axis.display_unit.isEmpty())
        return axis.display_text + QStringLiteral(" [") + axis.display_unit + QStringLiteral("]");
    return axis.display_text;
}

int needed_decimals(const axis_object& axis, double spacing)
{
    const long double q = std::fabs((long double)spacing);
    if (!(q > 0) || !std::isfinite(q))
        return 0;
    const double factor = unit_factor(axis);
    const bool forward = axis.minimum <= axis.maximum;
    const long double step = forward ? q : -q;
    std::vector<std::pair<long double, long double>> pairs;
    const std::vector<long double> ticks = linear_ticks(axis.minimum, axis.maximum, q);
    // Pairs of neighbouring ticks that both lie within the range are the labels that must differ.
    for (const long double v : ticks) {
        const long double w = v + step;
        if (forward ? w <= axis.maximum : w >= axis.maximum)
            pairs.emplace_back(v, w);
    }
    if (pairs.empty()) {
        // A single tick still needs the decimals that tell it from its neighbour.
        const long double v = ticks.empty() ? (long double)axis.minimum : ticks.front();
        pairs.emplace_back(v, v + step);
    }
    auto label = [&](long double v, int d) { return basics::format_real(d + 3, d, float(v / factor)); };
    // Labels that merely differ may still be wrong (0.5 written "1" beside "0"): the
    // spacing itself must be written without rounding, then every tick is.
    int first = 0;
    const long double units = q / std::fabs((long double)factor);
    // Finds the fewest decimals at which the spacing in units is whole within 1e-4: for 0.25 it
    // tries 0.25 and 2.5 before stopping at 25, so first is 2.
    while (first < max_decimals) {
        const long double scaled = units * std::pow(10.0L, first);
        const long double whole = std::round(scaled);
        if (whole != 0 && std::fabs(scaled - whole) <= 1e-4L * scaled)
            break;
        ++first;
    }
    for (int d = first; d <= max_decimals; ++d) {
        bool ok = true;
        for (const auto& [v, w] : pairs) {
            const QString a = label(v, d), b = label(w, d);
            if (a == b || (!has_significant_figure(a) && !has_significant_figure(b))) {
                ok = false;
                break;
            }
        }
        if (ok)
            return d;
    }
    // Ticks closer than a 4-byte float can tell apart: enough decimals for the spacing.
    return std::clamp(int(std::ceil(-std::log10(double(q / std::fabs(factor))))), 0, max_decimals);
}

void auto_tick(axis_object& axis, int& decimals)
{
    long double r = (long double)axis.maximum - axis.minimum;
    // A range that is zero or non-finite is treated as 1.
    if (std::fabs(r) < 1e-20L || !std::isfinite(r))
        r = 1;
    r = std::fabs(r);  // a falling axis gets the spacing of its range
    // Starts at ten to the power (digits of r minus 2) and grows tenfold until ten steps cover r:
    // r 37 gives 0.1, then 1, then 10.
    long double q = std::pow(10.0L, std::trunc(std::log10(r)) - 2);
    do
        q *= 10;
    while (!(10 * q >= r));

    const double length = std::fabs(double(axis.length));
    auto fits = [&](long double spacing, int d) {
        double w = 0;
        for (const long double v : linear_ticks(axis.minimum, axis.maximum, spacing))
            w = std::max(w, tvector_text::text_width(label_with(axis, v, d), axis.text_height));
        // A spacing fits when 1.3 times the widest label is narrower than the millimetres between
        // two ticks.
        return 1.3 * w < length * double(spacing / r);
    };

    int d = needed_decimals(axis, double(q));
    if (fits(q, d)) {
        // Fewer than five steps try half the spacing and then two fifths of that: for r 37, 10
        // becomes 5 and stays, since 37 / 5 is 7 steps.
        if (std::trunc(r / q) < 5) {
            q /= 2;
            d = needed_decimals(axis, double(q));
            if (fits(q, d)) {
                if (std::trunc(r / q) < 5) {
                    q = q * 2 / 5;
                    d = needed_decimals(axis, double(q));
                    if (!fits(q, d))
                        q = q / 2 * 5;
                }
            } else {
                q *= 2;
            }
        }
    } else {
        q *= 2;
        d = needed_decimals(axis, double(q));
        if (!fits(q, d))
            q = q / 2 * 5;
    }
    decimals = needed_decimals(axis, double(q));
    axis.tick_spacing = float(q);
}

void prepare_axis(axis_object& axis)
{
    // Logarithmic axes keep their limits and decimals.
    if (axis.logarithmic())
        return;
    if (axis.maximum == axis.minimum)
        axis.maximum = axis.minimum + 1;
    const double range = std::fabs(double(axis.maximum) - double(axis.minimum));
    // Never more than 40 ticks (and no spacing that is not a positive number).
    if (!(axis.tick_spacing > 0) || range / 40 > axis.tick_spacing)
        axis.tick_spacing = 0;
    if (axis.tick_spacing == 0) {
        int d = 0;
        auto_tick(axis, d);
        axis.decimals = std::int16_t(d);
    }
}

// --- the legend -----------------------------------------------------------------------

void draw_legend(const xy_plotparameter_object& frame, const std::vector<legend_entry>& entries)
{
    if (entries.empty() || frame.frame_mode <= 0 || !target_usable() || !axis_usable(frame.x_axis) ||
        !axis_usable(frame.y_axis))
        return;
    const plot_area area(frame);
    const double width = area.x1 - area.x0, height = area.y1 - area.y0;
    // The axis labels' height, a little smaller; a plot without labels gets one of its own.
    double h = 0.9 * double(frame.y_axis.text_height);
    if (!(h > 0) || !std::isfinite(h))
        h = 0.04 * height;
    // The height is capped so that all rows fit: each takes 1.5h, plus one h of padding.
    h = std::min(h, height / (1.5 * double(entries.size()) + 1.0));
    if (!(h > 0))
        return;
    const double pad = 0.5 * h, sample = 2.5 * h, gap = 0.5 * h, row = 1.5 * h;
    double text_w = 0;
    for (const legend_entry& e : entries)
        text_w = std::max(text_w, tvector_text::text_width(e.text, h) + tvector_text::text_width(e.subscript, 0.7 * h));
    const double box_w = pad + sample + gap + text_w + pad;
    // The last row needs no gap below it; e.g. two entries with h 4 give 4 + 12 - 2 = 14.
    const double box_h = 2 * pad + row * double(entries.size()) - (row - h);
    if (box_w > width || box_h > height)
        return;

    // Corners in order of preference; the one with the fewest curve points inside wins.
    const std::pair<bool, bool> corners[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    int best = 0;
    long best_count = -1;
    for (int c = 0; c < 4; ++c) {
        const auto [right, top] = corners[c];
        const double left_edge = right ? area.x1 - box_w : area.x0;
        const double bottom_edge = top ? area.y1 - box_h : area.y0;
        long count = 0;
        for (const legend_entry& e : entries) {
            if (!e.plot || !e.values || e.n <= 0)
                continue;
            // Points are mapped through each entry's own plot axes, which may differ from the
            // frame's.
            const axis_mapping mx(e.plot->x_axis), my(e.plot->y_axis);
            for (int i = 0; i < e.n; ++i) {
                const double x = e.n == 1 ? double(e.x_first)
                                          : double((long double)e.x_first +
                                                   ((long double)e.x_last - e.x_first) * i / (e.n - 1));
                const double px = mx(x), py = my(double(e.values[i]));
                if (px >= left_edge && px <= left_edge + box_w && py >= bottom_edge && py <= bottom_edge + box_h)
                    ++count;
            }
        }
        // A strict comparison keeps the earlier corner on a tie, top right first.
        if (best_count < 0 || count < best_count) {
            best = c;
            best_count = count;
        }
    }
    const double left = corners[best].first ? area.x1 - box_w : area.x0;
    const double top = corners[best].second ? area.y1 : area.y0 + box_h;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const legend_entry& e = entries[i];
        // Without a plot the entry gets mode 1, so draw_symbol is reached only with a plot.
        const int pen = e.plot ? e.plot->pen_data : 1;
        const int mode = e.plot ? e.plot->line_mode : 1;
        // Centre of row i, below the top padding.
        const double y = top - pad - 0.5 * h - row * double(i);
        const double x0 = left + pad, x1 = x0 + sample;
        if (mode < 10) {
            reset_dash_state();
            tline(pen, mode, float(x0), float(y), float(x1), float(y)).draw();
        } else {
            draw_symbol(*e.plot, mode, 0.5 * (x0 + x1), y, 0.3 * h, y - 0.5 * h);
        }
        const double tx = x1 + gap;
        tvector_text(pen, 0, 2, 0, float(h), e.text, float(tx), float(y)).draw();
        // The subscript follows the text at 0.7 of its height and 0.3h lower.
        if (!e.subscript.isEmpty())
            tvector_text(pen, 0, 2, 0, float(0.7 * h), e.subscript, float(tx + tvector_text::text_width(e.text, h)),
                         float(y - 0.3 * h))
                .draw();
    }
    drawing_target().device->flush();
}

// --- the graph ------------------------------------------------------------------------

void draw_xy_plot(const float* x_values, const float* y_values, bool x_range_given,
                  xy_plotparameter_object& plot, int n, float x_first, float x_last)
{
    // With translation off, the stored texts are drawn; otherwise the display texts stay as an
    // earlier translate left them.
    if (!basics::settings().translate_plot_texts)
        plot.copy_display_texts();
    if (!log_limits_ok(plot))
        return;
    // Missing arrays leave n 0, so only the frame is drawn.
    if (!y_values || (!x_range_given && !x_values))
        n = 0;

    if (plot.frame_mode > 0) {
        if (plot.frame_mode == 99) {
            auto_scale(plot, x_values, y_values, x_range_given, n, x_first, x_last);
            // Auto-scaling can produce non-positive limits, so the logarithmic check is repeated.
            if (!log_limits_ok(plot))
                return;
        }
        prepare_axis(plot.x_axis);
        prepare_axis(plot.y_axis);
    }
    // A record that would divide by zero draws nothing rather than garbage.
    if (!target_usable() || !axis_usable(plot.x_axis) || !axis_usable(plot.y_axis))
        return;

    if (plot.frame_mode > 0) {
        select_pen(0);
        // Frame mode 10 draws only the right-hand y axis, without background, frame, title or x
        // axis.
        if (plot.frame_mode != 10) {
            draw_area_and_frame(plot);
            draw_title(plot);
            draw_x_axis(plot);
        }
        draw_y_axis(plot);
    }
    // A negative frame mode draws neither frame nor curve; a single point is drawn only as a
    // symbol.
    if (plot.frame_mode >= 0 && (n > 1 || (n == 1 && plot.line_mode > 9)))
        draw_curve(x_values, y_values, x_range_given, plot, n, x_first, x_last);
    drawing_target().device->flush();
}

}  // namespace graphics
