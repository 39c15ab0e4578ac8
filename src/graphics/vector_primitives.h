#pragma once
// Short-lived vector primitives in page millimetres: created, drawn once on the current
// drawing target and freed. They select pens from the pen table, walk dash patterns with
// the target's dash state and lay out texts with superscript, subscript and Greek pieces.

#include "basics/colours.h"

#include <QString>

#include <cstdint>

namespace graphics {

class tgraphic_object {
public:
    explicit tgraphic_object(int pen = 2) : pen(std::int16_t(pen)) {}
    virtual ~tgraphic_object() = default;

    virtual int kind() const { return 0; }
    virtual void draw() {}
    // Filled in an explicit colour (full circles and boxes).
    virtual void draw_in_colour(int red, int green, int blue);
    // Distance (mm) of a point from the primitive.
    virtual double distance(double x, double y) const;
    virtual void select(bool) {}
    virtual void move_by(double dx, double dy);
    // Moves the current position to the primitive without drawing.
    virtual void move_to() {}
    // Draws from the current position to the primitive.
    virtual void draw_to() {}
    // The point lies strictly inside (boxes).
    virtual bool contains(double x, double y) const;

    std::int16_t pen = 2;
};

class tpoint : public tgraphic_object {
public:
    tpoint() = default;
    tpoint(int pen, float x, float y) : tgraphic_object(pen), x(x), y(y) {}
    int kind() const override { return 1; }
    void draw() override;
    double distance(double px, double py) const override;
    void move_by(double dx, double dy) override;
    void move_to() override;
    void draw_to() override;

    float x = 0;
    float y = 0;
};

class tcircle : public tpoint {
public:
    tcircle(int pen, float radius, float x, float y) : tpoint(pen, x, y), radius(radius) {}
    int kind() const override { return 2; }
    void draw() override;
    double distance(double px, double py) const override;

    float radius = 0;
};

class tfullcircle : public tcircle {
public:
    using tcircle::tcircle;
    void draw() override;
    void draw_in_colour(int red, int green, int blue) override;
};

// Alignments: horizontal 0 centred on x, 1 right end at x, other left end at x;
// vertical 0 middle at y, 1 top at y, other baseline at y.
class tvector_text : public tpoint {
public:
    tvector_text(int pen, int vertical_alignment, int horizontal_alignment, float angle,
                 float height, const QString& text, float x, float y);
    int kind() const override { return 8; }
    void draw() override;

    // Width (mm) of text as drawn at height (mm) on the current target; control
    // characters always count as such. 0 without a device, for height <= 0 or no text.
    static double text_width(const QString& text, double height);

    int vertical_alignment = 2;
    int horizontal_alignment = 2;
    float angle = 0;   // degrees, counter-clockwise
    float height = 0;  // mm
    QString text;
};

class tline : public tgraphic_object {
public:
    tline(int pen, int line_mode, float x1, float y1, float x2, float y2)
        : tgraphic_object(pen), start(pen, x1, y1), end(pen, x2, y2),
          line_mode(std::int16_t(line_mode)) {}
    int kind() const override { return 4; }
    void draw() override;
    double distance(double px, double py) const override;
    void move_by(double dx, double dy) override;
    // Continues a (dashed) line from the current position to its end.
    void draw_to() override;

    tpoint start;
    tpoint end;
    std::int16_t line_mode = 1;
};

class tarrow : public tline {
public:
    using tline::tline;
    int kind() const override { return 5; }
    void draw() override;
};

// A filled rectangle between two opposite corners, in the colour of its pen; line mode 2
// adds a black outline.
class tbox : public tline {
public:
    using tline::tline;
    int kind() const override { return 6; }
    void draw() override;
    void draw_in_colour(int red, int green, int blue) override;
    double distance(double px, double py) const override;
    bool contains(double px, double py) const override;
};

// Four solid sides, or for line mode 2 two axis arrows from the lower-left corner.
class tframe_box : public tbox {
public:
    tframe_box(int pen, int line_mode, float x, float y, float width, float height)
        : tbox(pen, line_mode, x, y, x + width, y + height) {}
    int kind() const override { return 7; }
    void draw() override;
};

// Continues a line from the target's current position to (x, y) mm, walking the dash
// pattern of line_mode with the target's dash state (solid outside 2..9).
void dash_line_to(double x_mm, double y_mm, int line_mode);
// Dash state at element 0 with nothing left of it: the first element drawn is the gap.
void reset_dash_state();

// Latin letters to the Greek ones at the same places of the Symbol font (a -> alpha,
// m -> mu, ...), with the other symbols of that font's layout.
QString symbol_font_text(const QString& text);

// Whether "^", "_" and "|" are interpreted when drawing text.
bool control_characters_in_use();

}  // namespace graphics
