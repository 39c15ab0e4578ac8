/*
 * Every operation converts an axis's limits to a span in the axis's drawing space (log10 on a
 * logarithmic axis), moves or resizes it, and writes it back as float limits through set_span.
 * When span_of fails, the operation returns and the axis is unchanged. data_at_picture instead
 * swaps the shared drawing target state for a single pixel lookup.
 */
#include "spectra/plot_view.h"

#include "graphics/drawing_target.h"

#include <algorithm>
#include <cmath>

namespace spectra {

using graphics::axis_object;

namespace {

struct axis_span {
    long double lo = 0;
    long double hi = 0;
    long double width() const { return hi - lo; }
};

bool span_of(const axis_object& a, axis_span& s)
{
    if (a.logarithmic()) {
        // Written as a negated test, so NaN limits are refused as well.
        if (!(a.minimum > 0 && a.maximum > 0))
            return false;
        s = {std::log10((long double)a.minimum), std::log10((long double)a.maximum)};
    } else {
        s = {a.minimum, a.maximum};
    }
    return true;
}

void set_span(axis_object& a, const axis_span& s)
{
    if (a.logarithmic()) {
        a.minimum = float(std::pow(10.0L, s.lo));
        a.maximum = float(std::pow(10.0L, s.hi));
    } else {
        a.minimum = float(s.lo);
        a.maximum = float(s.hi);
    }
}

long double in_space(const axis_object& a, long double v) { return a.logarithmic() ? std::log10(v) : v; }

}  // namespace

void shift_axis(axis_object& a, int direction)
{
    axis_span s;
    if (!span_of(a, s))
        return;
    // Example: limits 0..100 with direction 1 give 25..125; a logarithmic axis at 1..10000 (log
    // 0..4) gives 10..100000.
    const long double d = s.width() / 4 * direction;
    set_span(a, {s.lo + d, s.hi + d});
}

void zoom_axis(axis_object& a, bool in)
{
    axis_span s;
    if (!span_of(a, s))
        return;
    const long double w = s.width();
    // Zooming in halves the width (0..100 gives 25..75), and zooming out doubles it (0..100 gives
    // -50..150).
    if (in)
        set_span(a, {s.lo + w / 4, s.hi - w / 4});
    else
        set_span(a, {s.lo - w / 2, s.hi + w / 2});
    // A logarithmic axis keeps its tick spacing; a linear one goes back to automatic ticks.
    if (!a.logarithmic())
        a.tick_spacing = 0;
}

void centre_axis(axis_object& a, double value, long double factor)
{
    axis_span s;
    if (!span_of(a, s))
        return;
    const long double c = in_space(a, value);
    // Example: limits 0..100, value 30 and factor 0.5 give half 25 and the range 5..55.
    const long double half = s.width() * factor / 2;
    set_span(a, {c - half, c + half});
    if (!a.logarithmic())
        a.tick_spacing = 0;
}

bool strictly_inside(const axis_object& a, double v)
{
    const double lo = std::min(a.minimum, a.maximum);
    const double hi = std::max(a.minimum, a.maximum);
    return lo < v && v < hi;
}

void set_with_margins(axis_object& a, float lo, float hi)
{
    if (a.logarithmic()) {
        a.minimum = float(lo * 0.95L);
        a.maximum = float(hi * 1.05L);
    } else {
        // Example: lo 0 and hi 200 give a margin of 10 and the limits -10..210; on a logarithmic
        // axis 10..1000 gives 9.5..1050.
        const float m = float(float(hi - lo) * 0.05L);
        a.minimum = lo - m;
        a.maximum = hi + m;
    }
    a.tick_spacing = 0;
}

void rescale_axis(axis_object& a, int zoom, int centre)
{
    axis_span s;
    if (!span_of(a, s))
        return;
    const long double w = s.width();
    // Example: limits 0..100 with zoom 50 and centre 50 give 25..75; zoom 200 and centre 0 give
    // -100..100.
    const long double c = s.lo + centre / 100.0L * w;
    const long double half = zoom * w / 100 / 2;
    set_span(a, {c - half, c + half});
    a.tick_spacing = 0;
}

graphics::data_point data_at_picture(const graphics::xy_plotparameter_object& plot, QRect area, int x, int y)
{
    if (area.width() <= 0 || area.height() <= 0)
        return graphics::data_at_pixel(plot, x, y);
    graphics::drawing_target_state& t = graphics::drawing_target();
    // The whole state is saved, so the origin and page size set for this lookup do not carry over
    // into later drawing.
    const graphics::drawing_target_state saved = t;
    t.origin_x = area.left();
    t.origin_y = area.top();
    t.page_width = area.width();
    t.page_height = area.height();
    const graphics::data_point p = graphics::data_at_pixel(plot, x, y);
    t = saved;
    return p;
}

}  // namespace spectra
