#include "graphics/qpainter_device.h"

#include "graphics/device_fonts.h"

#include <cmath>

namespace graphics {

namespace {

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

Qt::PenStyle qt_style(pen_style s)
{
    switch (s) {
    case pen_style::solid: return Qt::SolidLine;
    case pen_style::dash: return Qt::DashLine;
    case pen_style::dot: return Qt::DotLine;
    case pen_style::dash_dot: return Qt::DashDotLine;
    case pen_style::dash_dot_dot: return Qt::DashDotDotLine;
    case pen_style::invisible: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

constexpr qsizetype chunk_points = 32;

// Per run of points in one pixel column: the first, the lowest, the highest and the last,
// in their order along the curve.
QPolygonF column_extremes(const QPolygonF& in)
{
    QPolygonF out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const double column = std::floor(in[i].x());
        qsizetype j = i, low = i, high = i;
        while (j + 1 < n && std::floor(in[j + 1].x()) == column) {
            ++j;
            if (in[j].y() < in[low].y())
                low = j;
            if (in[j].y() > in[high].y())
                high = j;
        }
        const qsizetype a = std::min(low, high), b = std::max(low, high);
        out << in[i];
        if (a != i && a != j)
            out << in[a];
        if (b != i && b != j && b != a)
            out << in[b];
        if (j != i)
            out << in[j];
        i = j + 1;
    }
    return out;
}

}  // namespace

QColor qpainter_device::to_qcolor(basics::colour_value c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

qpainter_device::qpainter_device(QPainter& painter, bool antialiasing)
    : painter_(painter), pen_(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
      brush_(Qt::NoBrush)
{
    painter_.setRenderHint(QPainter::Antialiasing, antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

qpainter_device::~qpainter_device() { flush(); }

void qpainter_device::apply_pen_and_brush()
{
    // Set every time: the caller may use the painter between our calls.
    painter_.setPen(pen_);
    painter_.setBrush(brush_);
}

void qpainter_device::set_pen(const device_pen& pen)
{
    // Round ends and corners as on the classic devices; on pens of one or two pixels a
    // square end looks the same and costs a fraction.
    const int width = std::max(1, pen.width);
    QPen p(to_qcolor(pen.colour), width, qt_style(pen.style), width <= 2 ? Qt::SquareCap : Qt::RoundCap,
           Qt::RoundJoin);
    if (p == pen_)
        return;
    flush();
    pen_ = p;
}

void qpainter_device::set_brush(basics::colour_value colour)
{
    const QBrush b(to_qcolor(colour));
    if (b == brush_)
        return;
    flush();
    brush_ = b;
}

void qpainter_device::set_hollow_brush()
{
    if (brush_.style() == Qt::NoBrush)
        return;
    flush();
    brush_ = QBrush(Qt::NoBrush);
}

void qpainter_device::move_to(QPointF p)
{
    if (p == current_)
        return;  // a polyline goes on through its own end point
    end_polyline();
    current_ = p;
}

void qpainter_device::line_to(QPointF p)
{
    if (pending_.isEmpty())
        pending_ << current_;
    pending_ << p;
    current_ = p;
}

void qpainter_device::end_polyline()
{
    if (pending_.size() < 2) {
        pending_.clear();
        return;
    }
    for (const QPointF& q : pending_)
        if (!finite(q)) {
            pending_.clear();
            return;
        }
    // Single segments (dashes, ticks, grid lines) wait and go out together.
    if (pending_.size() == 2 && pending_[0] != pending_[1]) {
        segments_.emplace_back(pending_[0], pending_[1]);
        pending_.clear();
        if (segments_.size() >= 4096)
            draw_segments();
        return;
    }
    apply_pen_and_brush();
    bool single_point = true;
    for (const QPointF& q : pending_)
        single_point = single_point && q == pending_.first();
    if (single_point) {
        painter_.drawPoint(pending_.first());
    } else if (pending_.size() <= chunk_points) {
        painter_.drawPolyline(pending_);
    } else {
        // Long curves: Qt strokes a wide polyline as one self-overlapping outline, which
        // costs far more than its pieces. Several points in one pixel column add nothing
        // a wide pen can show beyond their first, lowest, highest and last point; short
        // pieces with round ends draw the rest.
        const QPolygonF reduced = column_extremes(pending_);
        QPen pen = pen_;
        pen.setJoinStyle(Qt::BevelJoin);  // hidden under the pen on such short segments
        painter_.setPen(pen);
        for (qsizetype start = 0; start + 1 < reduced.size(); start += chunk_points - 1)
            painter_.drawPolyline(reduced.constData() + start,
                                  int(std::min<qsizetype>(chunk_points, reduced.size() - start)));
        painter_.setPen(pen_);
    }
    pending_.clear();
}

void qpainter_device::draw_segments()
{
    if (segments_.empty())
        return;
    apply_pen_and_brush();
    painter_.drawLines(segments_.data(), int(segments_.size()));
    segments_.clear();
}

void qpainter_device::flush()
{
    end_polyline();
    draw_segments();
}

void qpainter_device::rectangle(QPointF corner1, QPointF corner2)
{
    flush();
    if (!finite(corner1) || !finite(corner2))
        return;
    apply_pen_and_brush();
    painter_.drawRect(QRectF(corner1, corner2).normalized());
}

void qpainter_device::ellipse(QPointF corner1, QPointF corner2)
{
    flush();
    if (!finite(corner1) || !finite(corner2))
        return;
    apply_pen_and_brush();
    painter_.drawEllipse(QRectF(corner1, corner2).normalized());
}

void qpainter_device::polygon(const std::vector<QPointF>& points)
{
    flush();
    QPolygonF poly;
    for (const QPointF& q : points) {
        if (!finite(q))
            return;
        poly << q;
    }
    apply_pen_and_brush();
    painter_.drawPolygon(poly);
}

void qpainter_device::set_pixel(QPointF p, basics::colour_value colour)
{
    flush();
    if (!finite(p))
        return;
    painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), to_qcolor(colour));
}

void qpainter_device::set_font(const device_font& font)
{
    if (metrics_ && font == font_)
        return;
    font_ = font;
    qfont_ = device_qfont(font, painter_.device() ? painter_.device()->logicalDpiY() : 96);
    metrics_.emplace(qfont_, painter_.device());
}

void qpainter_device::set_text_colour(basics::colour_value colour) { text_colour_ = to_qcolor(colour); }

void qpainter_device::text_out(QPointF p, const QString& text)
{
    flush();
    if (!finite(p) || text.isEmpty())
        return;
    if (!metrics_)
        set_font(font_);
    painter_.save();
    painter_.setPen(text_colour_);
    painter_.setFont(qfont_);
    painter_.translate(p);
    if (font_.escapement != 0)
        painter_.rotate(-font_.escapement / 10.0);
    painter_.drawText(QPointF(0, 0), text);
    painter_.restore();
}

QSizeF qpainter_device::text_extent(const QString& text)
{
    if (!metrics_)
        set_font(font_);
    return {metrics_->horizontalAdvance(text), metrics_->ascent() + metrics_->descent()};
}

}  // namespace graphics
