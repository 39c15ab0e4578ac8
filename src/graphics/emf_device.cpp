/*
 * Builds an Enhanced Metafile in memory as a sequence of records. The constructor writes the
 * header and mapping records, drawing calls append records, and finish() patches the byte, record
 * and handle counts into the header and seals the file. Pen, brush, font and text colour are held
 * as wanted values; the ensure_ helpers create and select them, then delete the old object, only
 * when a shape or text needs them. Consecutive line_to calls gather in pending_, and flush()
 * writes them as one polyline. Shape, pixel and text calls, pen changes and moves to a new point
 * flush first, which keeps the drawing order. After finish() no drawing call writes anything.
 */
#include "graphics/emf_device.h"

#include "basics/text_file.h"
#include "graphics/device_fonts.h"
#include "graphics/drawing_target.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace graphics {

namespace {

// Record types and constants of the enhanced metafile format.
enum : std::uint32_t {
    emr_header = 1,
    emr_polygon = 3,
    emr_polyline = 4,
    emr_setwindowextex = 9,
    emr_setwindoworgex = 10,
    emr_setviewportextex = 11,
    emr_setviewportorgex = 12,
    emr_eof = 14,
    emr_setpixelv = 15,
    emr_setmapmode = 17,
    emr_setbkmode = 18,
    emr_settextalign = 22,
    emr_settextcolor = 24,
    emr_selectobject = 37,
    emr_createpen = 38,
    emr_createbrushindirect = 39,
    emr_deleteobject = 40,
    emr_ellipse = 42,
    emr_rectangle = 43,
    emr_extcreatefontindirectw = 82,
    emr_exttextoutw = 84,
};
constexpr std::uint32_t emf_signature = 0x464D4520;  // " EMF"
constexpr std::uint32_t mm_anisotropic = 8;
constexpr std::uint32_t transparent_background = 1;
constexpr std::uint32_t ta_baseline = 24;
constexpr std::uint32_t bs_solid = 0;
constexpr std::uint32_t null_brush = 0x80000005;
constexpr std::uint32_t stock_white_brush = 0x80000000;
constexpr std::uint32_t stock_black_pen = 0x80000007;
constexpr std::uint32_t stock_system_font = 0x8000000D;
constexpr std::uint32_t gm_compatible = 1;
constexpr int header_size = 108;

// Overwrites four already written bytes, little-endian; it fills in a record's size and the header
// counts after the fact.
void put_u32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void put_u16(QByteArray& b, qsizetype at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// Non-finite points are refused so callers can drop the shape; 1e9 stays below the 32-bit limit of
// about 2.1e9, so the cast never overflows.
bool to_logical(QPointF p, std::int32_t& x, std::int32_t& y)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    constexpr double limit = 1e9;  // far outside any picture, still a 32-bit value
    x = std::int32_t(std::lround(std::clamp(p.x(), -limit, limit)));
    y = std::int32_t(std::lround(std::clamp(p.y(), -limit, limit)));
    return true;
}

// Keeps the low 24 bits as the colour reference and clears the top byte.
std::uint32_t colour_ref(basics::colour_value c) { return c & 0x00FFFFFF; }

}  // namespace

emf_device::emf_device(QSize logical_size, QSizeF size_mm) : size_(logical_size), size_mm_(size_mm)
{
    // A zero or negative size becomes 1, which keeps the size − 1 bounds non-negative and the
    // height ratio below defined.
    if (size_.width() < 1)
        size_.setWidth(1);
    if (size_.height() < 1)
        size_.setHeight(1);
    // Example: a logical size of 10000 x 6000 on 297 mm paper gives 297 x 178.2 mm; the !(x > 0)
    // form also catches NaN.
    if (!(size_mm_.width() > 0) || !(size_mm_.height() > 0)) {
        const double w = drawing_target().paper_width_mm > 0 ? drawing_target().paper_width_mm : 297.0;
        size_mm_ = QSizeF(w, w * size_.height() / size_.width());
    }

    // Header; sizes and counts are filled in by finish().
    const QString description = QStringLiteral("Tracto") + QChar(0) + QStringLiteral("graph") + QChar(0) + QChar(0);
    // Bounds are inclusive logical units and the frame is inclusive hundredths of a millimetre, so
    // 297 mm gives 0 to 29699.
    begin_record(emr_header);
    out_.i32(0);
    out_.i32(0);
    out_.i32(size_.width() - 1);
    out_.i32(size_.height() - 1);
    out_.i32(0);
    out_.i32(0);
    out_.i32(std::int32_t(std::lround(size_mm_.width() * 100)) - 1);
    out_.i32(std::int32_t(std::lround(size_mm_.height() * 100)) - 1);
    out_.u32(emf_signature);
    out_.u32(0x00010000);
    // Bytes, records and handles sit at offsets 48, 52 and 56, where finish() patches them.
    out_.u32(0);  // bytes
    out_.u32(0);  // records
    out_.u16(0);  // handles
    out_.u16(0);
    out_.u32(std::uint32_t(description.size()));
    // The description follows the 108-byte fixed header, so its offset is header_size; its length
    // is counted in UTF-16 units, zero separators included.
    out_.u32(header_size);
    out_.u32(0);  // palette entries
    out_.i32(size_.width());
    out_.i32(size_.height());
    out_.i32(std::max(1, int(std::lround(size_mm_.width()))));
    out_.i32(std::max(1, int(std::lround(size_mm_.height()))));
    out_.u32(0);  // no pixel format
    out_.u32(0);
    out_.u32(0);  // no OpenGL records
    out_.u32(std::uint32_t(std::lround(size_mm_.width() * 1000)));
    out_.u32(std::uint32_t(std::lround(size_mm_.height() * 1000)));
    for (const QChar c : description)
        out_.u16(c.unicode());
    end_record();

    // Logical units map one to one onto the reference device, which is the picture.
    begin_record(emr_setmapmode);
    out_.u32(mm_anisotropic);
    end_record();
    // Equal window and viewport origins and extents make one logical unit one unit of the
    // reference device.
    for (const std::uint32_t t : {emr_setwindoworgex, emr_setviewportorgex}) {
        begin_record(t);
        out_.i32(0);
        out_.i32(0);
        end_record();
    }
    for (const std::uint32_t t : {emr_setwindowextex, emr_setviewportextex}) {
        begin_record(t);
        out_.i32(size_.width());
        out_.i32(size_.height());
        end_record();
    }
    begin_record(emr_setbkmode);
    // Text is drawn without a background box, and baseline alignment makes text_out's point the
    // start of the baseline.
    out_.u32(transparent_background);
    end_record();
    begin_record(emr_settextalign);
    out_.u32(ta_baseline);
    end_record();
}

void emf_device::begin_record(std::uint32_t type)
{
    // Only one record can be open at a time, since record_start_ is a single offset; the zero is
    // the size that end_record fills in.
    record_start_ = out_.size();
    out_.u32(type);
    out_.u32(0);
}

void emf_device::end_record()
{
    // Pads the record to a multiple of four bytes; the size written includes the padding.
    while ((out_.size() - record_start_) % 4)
        out_.u8(0);
    put_u32(out_.data(), record_start_ + 4, std::uint32_t(out_.size() - record_start_));
    ++records_;
}

int emf_device::new_handle()
{
    // Reuses the lowest freed slot from 1 up and never hands out slot 0; {true, true, false}
    // returns 2, and {true, true} appends and also returns 2.
    for (std::size_t i = 1; i < handles_in_use_.size(); ++i)
        if (!handles_in_use_[i]) {
            handles_in_use_[i] = true;
            return int(i);
        }
    handles_in_use_.push_back(true);
    return int(handles_in_use_.size() - 1);
}

void emf_device::select_object(std::uint32_t handle)
{
    begin_record(emr_selectobject);
    out_.u32(handle);
    end_record();
}

void emf_device::delete_handle(int handle)
{
    // Handle 0 means no object of ours is held, so there is nothing to delete.
    if (handle <= 0)
        return;
    begin_record(emr_deleteobject);
    out_.u32(std::uint32_t(handle));
    end_record();
    handles_in_use_[std::size_t(handle)] = false;
}

void emf_device::ensure_pen()
{
    // Writes only when the wanted pen differs from the last written one, so strokes in the same
    // pen share one object.
    if (written_pen_ && *written_pen_ == pen_)
        return;
    const int h = new_handle();
    begin_record(emr_createpen);
    out_.u32(std::uint32_t(h));
    out_.u32(std::uint32_t(pen_.style));
    out_.i32(std::max(1, pen_.width));
    out_.i32(0);
    out_.u32(colour_ref(pen_.colour));
    end_record();
    select_object(std::uint32_t(h));
    // The new object is selected before the old one is deleted, so the object being deleted is no
    // longer selected.
    delete_handle(pen_handle_);
    pen_handle_ = h;
    written_pen_ = pen_;
}

void emf_device::ensure_brush()
{
    // brush_written_ separates "never written" from "hollow written", since written_brush_ is
    // empty in both cases.
    if (brush_written_ && written_brush_ == brush_)
        return;
    if (!brush_) {
        // The hollow brush is a stock object, which is never deleted; brush_handle_ 0 records
        // that.
        select_object(null_brush);
        delete_handle(brush_handle_);
        brush_handle_ = 0;
    } else {
        const int h = new_handle();
        begin_record(emr_createbrushindirect);
        out_.u32(std::uint32_t(h));
        out_.u32(bs_solid);
        out_.u32(colour_ref(*brush_));
        out_.u32(0);
        end_record();
        select_object(std::uint32_t(h));
        delete_handle(brush_handle_);
        brush_handle_ = h;
    }
    written_brush_ = brush_;
    brush_written_ = true;
}

void emf_device::ensure_font()
{
    if (written_font_ && *written_font_ == font_)
        return;
    const int h = new_handle();
    begin_record(emr_extcreatefontindirectw);
    out_.u32(std::uint32_t(h));
    // The logical font, then the rest of the 320-byte panose form (left empty).
    out_.i32(std::max(1, int(std::lround(font_.height))));  // positive: cell height
    out_.i32(0);
    out_.i32(font_.escapement);
    out_.i32(font_.escapement);
    out_.i32(font_.weight);
    out_.u8(0);     // italic
    out_.u8(0);     // underline
    out_.u8(0);     // strike-out
    out_.u8(1);     // default character set
    out_.u8(0);     // output precision
    out_.u8(0);     // clip precision
    out_.u8(0);     // quality
    out_.u8(0x12);  // variable pitch, roman family
    // At most 31 characters, so the 32-unit face field always ends with a zero.
    const QString face = font_.face.left(31);
    for (int i = 0; i < 32; ++i)
        out_.u16(i < face.size() ? face.at(i).unicode() : 0);
    // The logical-font fields take 92 bytes, and zeros fill the rest up to 320.
    out_.zeros(320 - 92);
    end_record();
    select_object(std::uint32_t(h));
    delete_handle(font_handle_);
    font_handle_ = h;
    written_font_ = font_;
}

void emf_device::ensure_text_colour()
{
    // written_text_colour_ starts empty, so the first text writes its colour even when that colour
    // is 0.
    if (written_text_colour_ == text_colour_)
        return;
    begin_record(emr_settextcolor);
    out_.u32(colour_ref(text_colour_));
    end_record();
    written_text_colour_ = text_colour_;
}

void emf_device::set_pen(const device_pen& pen)
{
    // Flushing before the change draws pending lines in the old pen; an equal pen leaves the
    // polyline open.
    if (pen == pen_)
        return;
    flush();
    pen_ = pen;
}

// No flush is needed here, because only rectangles, ellipses and polygons use the brush and each
// of them flushes first.
void emf_device::set_brush(basics::colour_value colour) { brush_ = colour; }
void emf_device::set_hollow_brush() { brush_.reset(); }

void emf_device::move_to(QPointF p)
{
    // Moving to the current point keeps the pending polyline open, so lines after it continue the
    // same record.
    if (p == current_)
        return;
    flush();
    current_ = p;
}

void emf_device::line_to(QPointF p)
{
    point32 q{};
    // A new polyline starts at current_; if that point is not finite, the segment is dropped and
    // drawing resumes from p.
    if (pending_.empty()) {
        if (!to_logical(current_, q.x, q.y)) {
            current_ = p;
            return;
        }
        pending_.push_back(q);
    }
    // A non-finite end point writes what is pending and breaks the line there.
    if (!to_logical(p, q.x, q.y)) {
        flush();
        current_ = p;
        return;
    }
    // Repeated points after rounding are skipped, so a segment shorter than half a unit adds no
    // point.
    if (q.x != pending_.back().x || q.y != pending_.back().y)
        pending_.push_back(q);
    current_ = p;
}

void emf_device::write_points_record(std::uint32_t type, const std::vector<point32>& pts)
{
    // pts must not be empty, and every caller passes at least two points; the bounds come before
    // the count and the points.
    std::int32_t l = pts[0].x, t = pts[0].y, r = l, b = t;
    for (const point32& p : pts) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    begin_record(type);
    out_.i32(l);
    out_.i32(t);
    out_.i32(r);
    out_.i32(b);
    out_.u32(std::uint32_t(pts.size()));
    for (const point32& p : pts) {
        out_.i32(p.x);
        out_.i32(p.y);
    }
    end_record();
}

void emf_device::flush()
{
    // A single start point draws nothing and is discarded.
    if (finished_ || pending_.size() < 2) {
        pending_.clear();
        return;
    }
    ensure_pen();
    write_points_record(emr_polyline, pending_);
    pending_.clear();
}

void emf_device::box_record(std::uint32_t type, QPointF corner1, QPointF corner2)
{
    flush();
    std::int32_t x1, y1, x2, y2;
    if (finished_ || !to_logical(corner1, x1, y1) || !to_logical(corner2, x2, y2))
        return;
    ensure_pen();
    ensure_brush();
    begin_record(type);
    // Corners are ordered per axis: (10, 50) and (30, 20) give 10, 20, 30, 50.
    out_.i32(std::min(x1, x2));
    out_.i32(std::min(y1, y2));
    out_.i32(std::max(x1, x2));
    out_.i32(std::max(y1, y2));
    end_record();
}

void emf_device::rectangle(QPointF corner1, QPointF corner2) { box_record(emr_rectangle, corner1, corner2); }

void emf_device::ellipse(QPointF corner1, QPointF corner2) { box_record(emr_ellipse, corner1, corner2); }

void emf_device::polygon(const std::vector<QPointF>& points)
{
    flush();
    if (finished_ || points.size() < 2)
        return;
    std::vector<point32> pts(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!to_logical(points[i], pts[i].x, pts[i].y))
            return;
    ensure_pen();
    ensure_brush();
    write_points_record(emr_polygon, pts);
}

void emf_device::set_pixel(QPointF p, basics::colour_value colour)
{
    flush();
    std::int32_t x, y;
    if (finished_ || !to_logical(p, x, y))
        return;
    begin_record(emr_setpixelv);
    out_.i32(x);
    out_.i32(y);
    out_.u32(colour_ref(colour));
    end_record();
}

void emf_device::set_font(const device_font& font)
{
    // qfont_ is built for measuring at the measuring image's logical DPI; the first call builds it
    // even when the font is equal.
    if (qfont_valid_ && font == font_)
        return;
    font_ = font;
    qfont_ = device_qfont(font, measuring_image_.logicalDpiY());
    qfont_valid_ = true;
}

void emf_device::set_text_colour(basics::colour_value colour) { text_colour_ = colour; }

QSizeF emf_device::text_extent(const QString& text)
{
    if (!qfont_valid_)
        set_font(font_);
    const QFontMetricsF m(qfont_, &measuring_image_);
    // The height is ascent plus descent.
    return {m.horizontalAdvance(text), m.ascent() + m.descent()};
}

void emf_device::text_out(QPointF p, const QString& text)
{
    flush();
    std::int32_t x, y;
    if (finished_ || text.isEmpty() || !to_logical(p, x, y))
        return;
    if (!qfont_valid_)
        set_font(font_);
    ensure_font();
    ensure_text_colour();

    // Character advances as measured here, so that every reader places the glyphs as
    // the layout expects.
    const QFontMetricsF m(qfont_, &measuring_image_);
    const int n = int(text.size());
    std::vector<std::uint32_t> dx(std::size_t(n), 0);
    double position = 0;
    long previous = 0;
    for (int i = 0; i < n; ++i) {
        // A low surrogate keeps dx 0, because its advance was counted with the high surrogate
        // before it.
        if (text.at(i).isLowSurrogate())
            continue;
        const int len = (text.at(i).isHighSurrogate() && i + 1 < n) ? 2 : 1;
        position += m.horizontalAdvance(text.mid(i, len));
        // Advances are summed unrounded, and each dx is the step between rounded totals, so
        // rounding errors never build up: 5.4, 5.4, 5.4 give totals 5, 11, 16 and dx 5, 6, 5.
        const long now = std::lround(position);
        dx[std::size_t(i)] = std::uint32_t(std::max(0L, now - previous));
        previous = now;
    }

    // Bounds of the turned text box.
    const double a = font_.escapement / 10.0 * 3.14159265358979323846 / 180.0;
    const QPointF u(std::cos(a), -std::sin(a)), up(-std::sin(a), -std::cos(a));
    const QPointF corners[4] = {p + up * m.ascent(), p - up * m.descent(),
                                p + u * position + up * m.ascent(), p + u * position - up * m.descent()};
    double l = corners[0].x(), r = l, t = corners[0].y(), b = t;
    for (const QPointF& c : corners) {
        l = std::min(l, c.x());
        r = std::max(r, c.x());
        t = std::min(t, c.y());
        b = std::max(b, c.y());
    }
    std::int32_t bl, bt, br, bb;
    // Text whose box cannot be expressed in logical units is not written.
    if (!to_logical({l, t}, bl, bt) || !to_logical({r, b}, br, bb))
        return;

    const std::uint32_t string_offset = 76;
    // The characters start after the 76-byte fixed part, and the advances follow at the next
    // four-byte boundary; 3 characters (6 bytes) give 76 + 8 = 84.
    const std::uint32_t dx_offset = string_offset + std::uint32_t((2 * n + 3) / 4 * 4);
    begin_record(emr_exttextoutw);
    out_.i32(bl);
    out_.i32(bt);
    out_.i32(br);
    out_.i32(bb);
    out_.u32(gm_compatible);
    out_.f32(0);
    out_.f32(0);
    out_.i32(x);
    out_.i32(y);
    out_.u32(std::uint32_t(n));
    out_.u32(string_offset);
    out_.u32(0);  // options
    out_.zeros(16);  // no clipping or opaque rectangle
    out_.u32(dx_offset);
    for (const QChar c : text)
        out_.u16(c.unicode());
    while (out_.size() - record_start_ < dx_offset)
        out_.u8(0);
    for (const std::uint32_t d : dx)
        out_.u32(d);
    end_record();
}

QByteArray emf_device::finish()
{
    // A second call returns the same bytes without adding records.
    if (finished_)
        return result_;
    flush();
    // Leave nothing of ours selected when the objects go.
    if (pen_handle_ || brush_handle_ || font_handle_) {
        for (const std::uint32_t stock : {stock_black_pen, stock_white_brush, stock_system_font})
            select_object(stock);
        for (int* h : {&pen_handle_, &brush_handle_, &font_handle_}) {
            delete_handle(*h);
            *h = 0;
        }
    }
    begin_record(emr_eof);
    out_.u32(0);   // palette entries
    out_.u32(16);  // offset of the (absent) palette
    out_.u32(20);  // size of this record, repeated
    end_record();
    finished_ = true;

    QByteArray& b = out_.data();
    // The counts are patched last: the total bytes, the records including the end record, and the
    // handle table size, which counts slot 0.
    put_u32(b, 48, std::uint32_t(b.size()));
    put_u32(b, 52, records_);
    put_u16(b, 56, std::uint16_t(std::min<std::size_t>(handles_in_use_.size(), 0xFFFF)));
    result_ = b;
    return result_;
}

// Seals the device as a side effect, so no drawing after a save is recorded.
bool emf_device::save(const QString& path) { return basics::write_file_atomically(path, finish()); }

}  // namespace graphics
