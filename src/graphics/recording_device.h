#pragma once
// A device that only records what is drawn, for tests: every call in order, plus helpers
// that gather the lines and texts. Text is measured with a fixed advance per character
// (char_width times the cell height), so layouts can be checked without fonts.

#include "graphics/drawing_device.h"

#include <vector>

namespace graphics {

struct recorded_call {
    enum kind_t { pen, brush, hollow_brush, move, line, rectangle, ellipse, polygon, pixel, font,
                  text_colour, text } kind;
    std::vector<QPointF> points;
    device_pen pen_value;
    basics::colour_value colour = 0;
    device_font font_value;
    QString text_value;
};

struct recorded_line {
    QPointF from, to;
    device_pen pen;
};

struct recorded_text {
    QPointF at;
    QString text;
    device_font font;
    basics::colour_value colour = 0;
};

class recording_device : public drawing_device {
public:
    void set_pen(const device_pen& pen) override;
    void set_brush(basics::colour_value colour) override;
    void set_hollow_brush() override;
    void move_to(QPointF p) override;
    void line_to(QPointF p) override;
    void rectangle(QPointF corner1, QPointF corner2) override;
    void ellipse(QPointF corner1, QPointF corner2) override;
    void polygon(const std::vector<QPointF>& points) override;
    void set_pixel(QPointF p, basics::colour_value colour) override;
    void set_font(const device_font& font) override;
    void set_text_colour(basics::colour_value colour) override;
    void text_out(QPointF p, const QString& text) override;
    QSizeF text_extent(const QString& text) override;

    // Every line_to as a segment with the pen it was drawn with.
    std::vector<recorded_line> lines() const;
    std::vector<recorded_text> texts() const;
    // Calls of one kind.
    std::vector<recorded_call> calls_of(recorded_call::kind_t kind) const;
    // Forgets the calls; the pen, font and text colour they set stay in force.
    void clear();

    std::vector<recorded_call> calls;
    double char_width = 0.5;

private:
    device_font font_;
    device_pen pen_;
    basics::colour_value text_colour_ = 0;
    QPointF current_;
    // State in force before the first recorded call.
    device_pen start_pen_;
    basics::colour_value start_text_colour_ = 0;
    QPointF start_position_;
};

}  // namespace graphics
