/*
 * Draws short-lived vector primitives given in page millimetres onto the device of the shared
 * drawing target, converting corners with pixel_at. Every drawing call updates the target's
 * current position in millimetres. dash_line_to builds dashes from that position and from the
 * target's dash index and remainder, so consecutive line segments continue one dash pattern. Texts
 * are split into superscript, subscript and Greek pieces, measured one piece at a time, and placed
 * along a rotated baseline. Pens come from the shared pen table selected by index; nothing is
 * drawn when the target has no device.
 */
#include "graphics/vector_primitives.h"

#include "basics/settings.h"
#include "graphics/drawing_target.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace graphics {

namespace {

constexpr double pi = 3.14159265358979323846;

drawing_device* device() { return drawing_target().device; }

basics::colour_value current_pen_colour()
{
    const int p = drawing_target().current_pen;
    // An index outside 0..pen_count-1 yields colour 0 here, while current_device_pen clamps such
    // an index to the nearest valid pen.
    return (p >= 0 && p < pen_count) ? pen_table()[std::size_t(p)].colour : 0;
}

device_pen current_device_pen()
{
    const int p = std::clamp(drawing_target().current_pen, 0, pen_count - 1);
    const pen_record& r = pen_table()[std::size_t(p)];
    return {r.style, pen_pixel_width(r.width), r.colour};
}

void device_move(double x, double y)
{
    // The position in millimetres is recorded even without a device, because dash_line_to measures
    // from it.
    drawing_target().current_x_mm = x;
    drawing_target().current_y_mm = y;
    if (device())
        device()->move_to(pixel_at(x, y));
}

void device_line(double x, double y)
{
    drawing_target().current_x_mm = x;
    drawing_target().current_y_mm = y;
    if (device())
        device()->line_to(pixel_at(x, y));
}

// Projects the point onto the segment with the parameter t clamped to 0..1. For example, point (3,
// 0) against (0, 0)-(2, 0) gives t = 1.5, clamped to 1, so the distance is 1. A segment of zero
// length gives t = 0, the distance to its first end.
double segment_distance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// Device rectangle between two mm corners, with the brush already chosen.
void device_rectangle(double x1, double y1, double x2, double y2)
{
    if (device())
        device()->rectangle(pixel_at(x1, y1), pixel_at(x2, y2));
}

// Always solid: it calls device_line directly and never the dash engine.
void four_sides(int pen, double x1, double y1, double x2, double y2)
{
    select_pen(pen);
    device_move(x1, y1);
    device_line(x2, y1);
    device_line(x2, y2);
    device_line(x1, y2);
    device_line(x1, y1);
}

void full_circle(const tcircle& c, basics::colour_value fill)
{
    if (!device())
        return;
    const drawing_target_state& t = drawing_target();
    // Radius from the x scale only, so the circle stays round on any page.
    const double r = t.page_width * double(c.radius) / t.paper_width_mm;
    const QPointF centre = pixel_at(c.x, c.y);
    device()->set_brush(fill);
    device()->ellipse(centre - QPointF(r, r), centre + QPointF(r, r));
}

// --- text pieces ------------------------------------------------------------------

struct text_piece {
    QString text;
    bool superscript = false;
    bool subscript = false;
    bool greek = false;
};

// "^", "_" and "|" each toggle superscript, subscript or Greek for the text after them, and the
// markers themselves are dropped. For example, "x^2^_i" gives "x" plain, "2" superscript and "i"
// subscript. Empty pieces are never emitted, and flags left open at the end simply apply to the
// last piece.
std::vector<text_piece> split_text(const QString& text, bool interpret)
{
    std::vector<text_piece> pieces;
    if (!interpret) {
        pieces.push_back({text});
        return pieces;
    }
    text_piece current;
    auto close = [&] {
        if (!current.text.isEmpty())
            pieces.push_back(current);
        current.text.clear();
    };
    for (const QChar c : text) {
        if (c == u'^') {
            close();
            current.superscript = !current.superscript;
        } else if (c == u'_') {
            close();
            current.subscript = !current.subscript;
        } else if (c == u'|') {
            close();
            current.greek = !current.greek;
        } else {
            current.text.append(c);
        }
    }
    close();
    for (text_piece& p : pieces)
        if (p.greek)
            p.text = symbol_font_text(p.text);
    return pieces;
}

int font_cell(double height_mm)
{
    const drawing_target_state& t = drawing_target();
    // Height times 5/3 as a share of the paper height, scaled to page pixels. For example, 3 mm on
    // 300 mm of paper with a 3000 pixel page gives 50.
    const double cell = std::round(height_mm * 5.0 / 3.0 / t.paper_height_mm * t.page_height);
    // Also catches NaN, since the comparison is false for it.
    if (!(cell >= 1))
        return 1;  // a cell of 0 would mean "default size" to a device
    return cell > 1e6 ? 1000000 : int(cell);
}

device_font text_font(double height_mm, float angle)
{
    const basics::program_settings& s = basics::settings();
    device_font f;
    f.face = s.text_font_face;
    f.height = font_cell(height_mm);
    // Angle times ten, rounded; for example 12.34 becomes 123. A non-finite angle gives 0.
    f.escapement = std::isfinite(angle) ? int(std::lround(angle * 10.0)) : 0;
    f.weight = s.text_font_bold ? 700 : 400;
    return f;
}

double piece_width_px(const QString& text, double height_mm)
{
    // Leaves this font selected on the device, so callers must set the drawing font again after
    // measuring.
    device()->set_font(text_font(height_mm, 0));
    return device()->text_extent(text).width();
}

}  // namespace

// --- symbol font ------------------------------------------------------------------------

QString symbol_font_text(const QString& text)
{
    // The Symbol font's layout of the printable ASCII range, from 0x20.
    static const char16_t low[95] = {
        u' ',      u'!',      u'\u2200', u'#',      u'\u2203', u'%',      u'&',      u'\u220B',
        u'(',      u')',      u'\u2217', u'+',      u',',      u'\u2212', u'.',      u'/',
        u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',
        u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
        u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
        u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
        u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9',
        u'\u039E', u'\u03A8', u'\u0396', u'[',      u'\u2234', u']',      u'\u22A5', u'_',
        u'\u203E', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',
        u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
        u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9',
        u'\u03BE', u'\u03C8', u'\u03B6', u'{',      u'|',      u'}',      u'\u223C'};
    // The upper half, from 0xA0 (0xFF stays as it is).
    static const char16_t high[95] = {
        u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663',
        u'\u2666', u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
        u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022',
        u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
        u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',
        u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
        u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5',
        u'\u00AC', u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
        u'\u25CA', u'\u2329', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211', u'\u239B', u'\u239C',
        u'\u239D', u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
        u' ',      u'\u232A', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F',
        u'\u23A0', u'\u23A4', u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD'};
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Each character in 0x20..0x7E or 0xA0..0xFE is replaced through the tables by its offset
        // from the range start. All others, including 0x7F to 0x9F and 0xFF, pass through
        // unchanged.
        if (u >= 0x20 && u < 0x7F)
            c = QChar(low[u - 0x20]);
        else if (u >= 0xA0 && u < 0xFF)
            c = QChar(high[u - 0xA0]);
    }
    return out;
}

bool control_characters_in_use()
{
    const basics::program_settings& s = basics::settings();
    // When the defaults say to ignore the user's setting, the defaults' own choice decides alone.
    if (s.defaults.ignore_control_character_settings)
        return s.defaults.always_use_control_characters;
    return s.use_control_characters;
}

// --- dash engine ----------------------------------------------------------------------

void reset_dash_state()
{
    drawing_target().dash_index = 0;
    drawing_target().dash_remaining = 0;
}

void dash_line_to(double x_mm, double y_mm, int line_mode)
{
    drawing_target_state& t = drawing_target();
    const std::vector<float>* pattern = nullptr;
    // Only modes 2..9 use a pattern. Negative entries count as 0, and a pattern whose sum is not
    // positive and finite is treated as solid.
    if (line_mode >= 2 && line_mode <= 9) {
        pattern = &dash_patterns()[std::size_t(line_mode)];
        double total = 0;
        for (float e : *pattern)
            total += std::max(0.0f, e);
        if (pattern->empty() || !(total > 0) || !std::isfinite(total))
            pattern = nullptr;  // a pattern that never advances would never end
    }
    if (!pattern) {
        device_line(x_mm, y_mm);
        return;
    }
    const int count = int(pattern->size());
    double px = t.current_x_mm, py = t.current_y_mm;
    double dist = std::hypot(x_mm - px, y_mm - py);
    if (!std::isfinite(dist))
        return;
    double total = 0;
    for (float e : *pattern)
        total += std::max(0.0f, e);
    // A line longer than 100000 pattern lengths is drawn solid.
    if (dist / total > 100000) {  // absurd lengths: solid rather than millions of dashes
        device_line(x_mm, y_mm);
        return;
    }
    // Normalises a stored index that may be negative or past the end of this pattern into
    // 0..count-1.
    int i = ((t.dash_index % count) + count) % count;
    double left = std::isfinite(t.dash_remaining) ? std::max(0.0f, t.dash_remaining) : 0.0;
    // Even indices are dashes and odd ones are gaps. left is what remains of element i. For
    // example, after reset_dash_state with pattern {2, 1} and a 5 mm line, the steps are: move at
    // 0 mm (left was 0), move to 1 mm (gap), line to 3 mm, move to 4 mm, then line to 5 mm. That
    // leaves index 0 with 1 mm remaining.
    while (dist > left) {
        const double f = left / dist;
        const double qx = px + (x_mm - px) * f, qy = py + (y_mm - py) * f;
        if (i % 2 == 1 || left == 0)
            device_move(qx, qy);
        else
            device_line(qx, qy);
        i = (i + 1) % count;
        left = std::max(0.0f, (*pattern)[std::size_t(i)]);
        px = qx;
        py = qy;
        dist = std::hypot(x_mm - px, y_mm - py);
    }
    // A zero-length remainder only moves, so an element that ended exactly at the end point draws
    // nothing extra.
    if (i % 2 == 1 || dist == 0)
        device_move(x_mm, y_mm);
    else
        device_line(x_mm, y_mm);
    t.dash_index = i;
    // The leftover of the current element carries into the next call, keeping the pattern
    // continuous across joined segments.
    t.dash_remaining = float(left - dist);
}

// --- tgraphic_object ----------------------------------------------------------------

void tgraphic_object::draw_in_colour(int, int, int) {}
// The base class reports a distance of 10 for every point, whatever it is asked.
double tgraphic_object::distance(double, double) const { return 10; }
void tgraphic_object::move_by(double, double) {}
bool tgraphic_object::contains(double, double) const { return false; }

// --- tpoint -------------------------------------------------------------------------------

void tpoint::draw()
{
    select_pen(pen);
    device_move(x, y);
    // Moves and then draws to the same spot; a point's whole drawing is this zero-length line.
    device_line(x, y);
}

double tpoint::distance(double px, double py) const { return std::hypot(px - x, py - y); }

void tpoint::move_by(double dx, double dy)
{
    // Coordinates are stored as float, so the sum is narrowed after being computed in double.
    x = float(x + dx);
    y = float(y + dy);
}

void tpoint::move_to() { device_move(x, y); }

void tpoint::draw_to()
{
    select_pen(pen);
    device_line(x, y);
}

// --- circles -------------------------------------------------------------------------------

void tcircle::draw()
{
    select_pen(pen);
    if (!device())
        return;
    device()->set_hollow_brush();
    // Corners are converted one by one, so unequal x and y scales give an ellipse, unlike
    // full_circle.
    device()->ellipse(pixel_at(x - radius, y + radius), pixel_at(x + radius, y - radius));
}

double tcircle::distance(double px, double py) const
{
    // Distance to the rim: 0 on the circle, growing both inside and outside it.
    return std::abs(radius - std::hypot(px - x, py - y));
}

void tfullcircle::draw()
{
    select_pen(pen);
    full_circle(*this, current_pen_colour());
}

void tfullcircle::draw_in_colour(int red, int green, int blue)
{
    if (!device())
        return;
    const basics::colour_value c = basics::rgb(red, green, blue);
    device_pen p = current_device_pen();
    p.colour = c;
    device()->set_pen(p);
    full_circle(*this, c);
    // The pen is switched to the given colour for this drawing only and then restored from the pen
    // table.
    device()->set_pen(current_device_pen());  // the pen table's pen is current again
}

// --- text -----------------------------------------------------------------------------------

tvector_text::tvector_text(int pen, int vertical_alignment, int horizontal_alignment, float angle,
                           float height, const QString& text, float x, float y)
    : tpoint(std::uint8_t(pen), x, y), vertical_alignment(vertical_alignment),
      horizontal_alignment(horizontal_alignment), angle(angle), height(height), text(text)
{
}

double tvector_text::text_width(const QString& text, double height)
{
    if (!(height > 0) || text.isEmpty() || !device())
        return 0;
    double px = 0;
    // Control characters are always interpreted here, and superscript and subscript pieces count
    // at 0.7 of the height. The pixel sum is converted to millimetres.
    for (const text_piece& p : split_text(text, true))
        px += piece_width_px(p.text, (p.superscript || p.subscript) ? 0.7 * height : height);
    return px * mm_per_pixel_x();
}

void tvector_text::draw()
{
    if (!(height > 0) || text.isEmpty() || !device())
        return;
    const double w = text_width(text, height);
    // Offsets from the anchor before rotation. For example, width 10 centred gives dx = -5, and
    // vertical mode 1 gives dy = -height.
    double dx = horizontal_alignment == 0 ? -w / 2 : horizontal_alignment == 1 ? -w : 0;
    double dy = vertical_alignment == 0 ? -height / 2.0 : vertical_alignment == 1 ? -double(height) : 0;
    const double a = std::isfinite(angle) ? angle * pi / 180.0 : 0;
    const double c = std::cos(a), s = std::sin(a);
    // Rotates the alignment offset by the angle about the anchor. At 90 degrees, c = 0 and s = 1,
    // so the start point is (x - dy, y + dx).
    const double sx = x + dx * c - dy * s;
    const double sy = y + dx * s + dy * c;

    // An out-of-range pen falls back to pen 1 for the text colour.
    const int p = (pen >= 0 && pen < pen_count) ? pen : 1;
    device()->set_text_colour(pen_table()[std::size_t(p)].colour);
    double advance = 0;  // mm along the baseline
    for (const text_piece& piece : split_text(text, control_characters_in_use())) {
        const bool small = piece.superscript || piece.subscript;
        double shift = 0;
        // The shift is perpendicular to the baseline: +0.45 of the height for superscript and -0.3
        // for subscript, rotated with the text.
        if (piece.superscript)
            shift += 0.45 * height;
        if (piece.subscript)
            shift -= 0.3 * height;
        // Measured at full height, with the font set for that, then scaled by 0.7 for small
        // pieces. This must happen before set_font below, because measuring changes the device
        // font.
        double piece_w = piece_width_px(piece.text, height) * mm_per_pixel_x();
        if (small)
            piece_w *= 0.7;
        const double px = sx + advance * c - shift * s;
        const double py = sy + advance * s + shift * c;
        device()->set_font(text_font(small ? 0.7 * height : height, angle));
        device()->text_out(pixel_at(px, py), piece.text);
        advance += piece_w;
    }
}

// --- lines ------------------------------------------------------------------------------

void tline::draw()
{
    select_pen(pen);
    // Starts at start, so the dash pattern continues from the target's dash state, which is not
    // reset here.
    start.move_to();
    dash_line_to(end.x, end.y, line_mode);
}

void tline::draw_to()
{
    select_pen(pen);
    // Begins at wherever the target's position is, so successive draw_to calls join into one
    // polyline that shares the dash phase.
    dash_line_to(end.x, end.y, line_mode);
}

double tline::distance(double px, double py) const
{
    return segment_distance(px, py, start.x, start.y, end.x, end.y);
}

void tline::move_by(double dx, double dy)
{
    start.move_by(dx, dy);
    end.move_by(dx, dy);
}

void tarrow::draw()
{
    // The shaft uses the line's own mode; both barbs use mode 1, which dash_line_to draws solid.
    tline::draw();
    double ux = double(end.x) - start.x, uy = double(end.y) - start.y;
    double len = std::hypot(ux, uy);
    if (!std::isfinite(len))
        return;
    // Segments shorter than 0.001 mm are not normalised; dividing by 1 keeps the tiny raw
    // direction and avoids a division by nearly zero.
    if (len < 0.001)
        len = 1;
    ux /= len;
    uy /= len;
    const double nx = -uy, ny = ux;
    for (int side : {1, -1}) {
        // Each barb starts 4 mm back along the shaft and 2 mm to one side, ending at the tip. For
        // example, for (0, 0)-(10, 0) the barbs start at (6, 2) and (6, -2).
        tline barb(pen, 1, float(end.x - 4 * ux + side * 2 * nx), float(end.y - 4 * uy + side * 2 * ny),
                   end.x, end.y);
        barb.draw();
    }
}

// --- boxes ------------------------------------------------------------------------------

void tbox::draw()
{
    select_pen(pen);
    if (device())
        device()->set_brush(current_pen_colour());
    device_rectangle(start.x, start.y, end.x, end.y);
    // The outline uses pen 1 and four_sides, so it is solid whatever the box's own pen is.
    if (line_mode == 2)
        four_sides(1, start.x, start.y, end.x, end.y);
}

void tbox::draw_in_colour(int red, int green, int blue)
{
    if (!device())
        return;
    const basics::colour_value c = basics::rgb(red, green, blue);
    device_pen p = current_device_pen();
    p.colour = c;
    device()->set_pen(p);
    device()->set_brush(c);
    device_rectangle(start.x, start.y, end.x, end.y);
    device()->set_pen(current_device_pen());
}

double tbox::distance(double px, double py) const
{
    const double x1 = start.x, y1 = start.y, x2 = end.x, y2 = end.y;
    // Distance to the nearest of the four edges, so points inside the box also measure to the
    // border.
    return std::min({segment_distance(px, py, x1, y1, x2, y1), segment_distance(px, py, x2, y1, x2, y2),
                     segment_distance(px, py, x2, y2, x1, y2), segment_distance(px, py, x1, y2, x1, y1)});
}

bool tbox::contains(double px, double py) const
{
    // Strict comparisons with min and max: points on an edge are outside, and the corner order
    // does not matter.
    return px > std::min(start.x, end.x) && px < std::max(start.x, end.x) &&
           py > std::min(start.y, end.y) && py < std::max(start.y, end.y);
}

void tframe_box::draw()
{
    if (line_mode == 2) {
        const float w = end.x - start.x, h = end.y - start.y;
        // Each arrow is 1.08 times the width or height long. For example, a width of 100 reaches
        // start.x + 108.
        tarrow(pen, 1, start.x, start.y, start.x + 1.08f * w, start.y).draw();
        tarrow(pen, 1, start.x, start.y, start.x, start.y + 1.08f * h).draw();
        return;
    }
    four_sides(pen, start.x, start.y, end.x, end.y);
}

}  // namespace graphics
