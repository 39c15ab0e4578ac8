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
    QPen p(to_qcolor(pen.colour), std::max(1, pen.width), qt_style(pen.style), Qt::RoundCap,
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
    flush();
    current_ = p;
}

void qpainter_device::line_to(QPointF p)
{
    if (pending_.isEmpty())
        pending_ << current_;
    pending_ << p;
    current_ = p;
}

void qpainter_device::flush()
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
    apply_pen_and_brush();
    bool single_point = true;
    for (const QPointF& q : pending_)
        single_point = single_point && q == pending_.first();
    if (single_point)
        painter_.drawPoint(pending_.first());
    else
        painter_.drawPolyline(pending_);
    pending_.clear();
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
