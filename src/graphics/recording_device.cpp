/*
 * Records each drawing call in order as a recorded_call and keeps only the state that later calls
 * depend on: pen, font, text colour and current point. text_out stores the font in force with its
 * text, and text_extent measures with that font's height. clear drops the list and saves the state
 * in force as the start state. lines and texts replay the remaining calls from that start state.
 */
#include "graphics/recording_device.h"

namespace graphics {

void recording_device::clear()
{
    calls.clear();
    // Without this, the first line after clear would start from a default point and carry a
    // default pen instead of the ones still in force.
    start_pen_ = pen_;
    start_text_colour_ = text_colour_;
    start_position_ = current_;
}

void recording_device::set_pen(const device_pen& pen)
{
    pen_ = pen;
    calls.push_back({recorded_call::pen, {}, pen, 0, {}, {}});
}

void recording_device::set_brush(basics::colour_value colour)
{
    calls.push_back({recorded_call::brush, {}, {}, colour, {}, {}});
}

void recording_device::set_hollow_brush() { calls.push_back({recorded_call::hollow_brush, {}, {}, 0, {}, {}}); }

void recording_device::move_to(QPointF p)
{
    current_ = p;
    calls.push_back({recorded_call::move, {p}, {}, 0, {}, {}});
}

void recording_device::line_to(QPointF p)
{
    current_ = p;
    calls.push_back({recorded_call::line, {p}, {}, 0, {}, {}});
}

void recording_device::rectangle(QPointF corner1, QPointF corner2)
{
    calls.push_back({recorded_call::rectangle, {corner1, corner2}, {}, 0, {}, {}});
}

void recording_device::ellipse(QPointF corner1, QPointF corner2)
{
    calls.push_back({recorded_call::ellipse, {corner1, corner2}, {}, 0, {}, {}});
}

void recording_device::polygon(const std::vector<QPointF>& points)
{
    calls.push_back({recorded_call::polygon, points, {}, 0, {}, {}});
}

void recording_device::set_pixel(QPointF p, basics::colour_value colour)
{
    calls.push_back({recorded_call::pixel, {p}, {}, colour, {}, {}});
}

void recording_device::set_font(const device_font& font)
{
    font_ = font;
    calls.push_back({recorded_call::font, {}, {}, 0, font, {}});
}

void recording_device::set_text_colour(basics::colour_value colour)
{
    text_colour_ = colour;
    calls.push_back({recorded_call::text_colour, {}, {}, colour, {}, {}});
}

void recording_device::text_out(QPointF p, const QString& text)
{
    calls.push_back({recorded_call::text, {p}, {}, 0, font_, text});
}

QSizeF recording_device::text_extent(const QString& text)
{
    // For example, with char_width 0.5 and a font height of 10, "abc" measures 0.5 * 10 * 3 = 15
    // wide and 10 high, whatever the characters are.
    return {char_width * font_.height * text.size(), font_.height};
}

std::vector<recorded_line> recording_device::lines() const
{
    std::vector<recorded_line> out;
    QPointF current = start_position_;
    device_pen pen = start_pen_;
    for (const recorded_call& c : calls) {
        // Only pen, move and line calls change the replay. Rectangles, polygons and pixels leave
        // the current point alone, just as the recording methods only update current_ on move and
        // line.
        if (c.kind == recorded_call::pen)
            pen = c.pen_value;
        else if (c.kind == recorded_call::move)
            current = c.points[0];
        else if (c.kind == recorded_call::line) {
            out.push_back({current, c.points[0], pen});
            current = c.points[0];
        }
    }
    return out;
}

std::vector<recorded_text> recording_device::texts() const
{
    std::vector<recorded_text> out;
    basics::colour_value colour = start_text_colour_;
    for (const recorded_call& c : calls) {
        // Each text takes the colour set last before it, so a later colour change never recolours
        // earlier text.
        if (c.kind == recorded_call::text_colour)
            colour = c.colour;
        else if (c.kind == recorded_call::text)
            out.push_back({c.points[0], c.text_value, c.font_value, colour});
    }
    return out;
}

std::vector<recorded_call> recording_device::calls_of(recorded_call::kind_t kind) const
{
    std::vector<recorded_call> out;
    for (const recorded_call& c : calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

}  // namespace graphics
