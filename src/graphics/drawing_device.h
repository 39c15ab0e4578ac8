#pragma once
// The drawing device: the only thing the renderer and the primitives draw on. Coordinates
// are device pixels (or logical units of a metafile), y growing downwards. The interface
// follows the classic device-context model: a current pen and brush, a current position
// for move_to/line_to, and a current font whose escapement turns the text.

#include "basics/colours.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace graphics {

// Pen styles of the windowing system's logical pens.
enum class pen_style : int { solid = 0, dash = 1, dot = 2, dash_dot = 3, dash_dot_dot = 4, invisible = 5 };

struct device_pen {
    pen_style style = pen_style::solid;
    int width = 1;  // pixels, at least 1
    basics::colour_value colour = 0;
    bool operator==(const device_pen&) const = default;
};

struct device_font {
    QString face;          // as configured, e.g. "Times New Roman"
    double height = 0;     // cell height (ascent + descent) in pixels
    int escapement = 0;    // tenths of a degree, counter-clockwise
    int weight = 400;      // 400 normal, 700 bold
    bool operator==(const device_font&) const = default;
};

class drawing_device {
public:
    virtual ~drawing_device() = default;

    virtual void set_pen(const device_pen& pen) = 0;
    // Solid brush of one colour, or no fill at all.
    virtual void set_brush(basics::colour_value colour) = 0;
    virtual void set_hollow_brush() = 0;

    virtual void move_to(QPointF p) = 0;
    // A line from the current position to p with the current pen; p becomes current.
    virtual void line_to(QPointF p) = 0;
    // Outlined with the pen, filled with the brush.
    virtual void rectangle(QPointF corner1, QPointF corner2) = 0;
    virtual void ellipse(QPointF corner1, QPointF corner2) = 0;
    virtual void polygon(const std::vector<QPointF>& points) = 0;
    virtual void set_pixel(QPointF p, basics::colour_value colour) = 0;

    virtual void set_font(const device_font& font) = 0;
    virtual void set_text_colour(basics::colour_value colour) = 0;
    // Draws text with the left end of its baseline at p, turned by the font's escapement
    // around p. The background stays transparent.
    virtual void text_out(QPointF p, const QString& text) = 0;
    // Advance width and cell height of text in the current font, unturned.
    virtual QSizeF text_extent(const QString& text) = 0;

    // Writes out anything held back (batched polylines).
    virtual void flush() {}
};

}  // namespace graphics
