#include "capture/ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace capture::ui {

namespace {
// The loupe keeps this far from the cursor, so the pixel under it stays in sight.
constexpr int loupe_gap = 20;
}  // namespace

picture_view::picture_view(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(0, 0);
}

void picture_view::set_image(const QImage* image)
{
    image_ = image;
    refresh(image_ ? image_->rect() : QRect());
}

QSize picture_view::zoomed_size() const
{
    if (!image_)
        return QSize(0, 0);
    return QSize(int(std::ceil(image_->width() * zoom_)), int(std::ceil(image_->height() * zoom_)));
}

void picture_view::refresh(const QRect& area)
{
    const QSize size = zoomed_size();
    if (this->size() != size)
        setFixedSize(size);
    const QRect changed = widget_rect_of(area);
    update(changed);
    // Marks and loupe lie over the picture: repaint them where the picture changed.
    for (const auto& m : marks_)
        if (mark_area(m.second).intersects(changed))
            update(mark_area(m.second));
    if (loupe_on_ && cursor_inside_)
        update(loupe_rect());
}

void picture_view::set_zoom(double zoom)
{
    zoom = std::clamp(zoom, min_zoom, max_zoom);
    if (!std::isfinite(zoom) || zoom == zoom_)
        return;
    zoom_ = zoom;
    setFixedSize(zoomed_size());
    update();
}

// A widget position lies in one device pixel; that pixel shows the picture pixel its
// centre falls in. Painting uses the same rule, so what is clicked is what is seen.
QPoint picture_view::picture_pixel_at(QPointF widget_position) const
{
    const double ratio = devicePixelRatioF();
    const auto pixel = [&](double logical) {
        const double device_centre = (std::floor(logical * ratio) + 0.5) / ratio;
        return int(std::floor(device_centre / zoom_));
    };
    return QPoint(pixel(widget_position.x()), pixel(widget_position.y()));
}

QPointF picture_view::widget_point_of(QPoint picture_pixel) const
{
    return (QPointF(picture_pixel) + QPointF(0.5, 0.5)) * zoom_;
}

QRect picture_view::widget_rect_of(const QRect& picture_area) const
{
    if (zoom_ == 1.0)
        return picture_area;
    const QRectF scaled(picture_area.x() * zoom_, picture_area.y() * zoom_, picture_area.width() * zoom_,
                        picture_area.height() * zoom_);
    return scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// A mark with its label reaches this far from its point (the label may go to any side).
QRect picture_view::mark_area(QPoint picture_pixel) const
{
    const QPoint at = (widget_point_of(picture_pixel) - QPointF(0.5, 0.5)).toPoint();
    return QRect(at - QPoint(32, 22), QSize(65, 45));
}

void picture_view::set_marks(const std::vector<std::pair<int, QPoint>>& marks)
{
    for (const auto& m : marks_)
        update(mark_area(m.second));
    marks_ = marks;
    for (const auto& m : marks_)
        update(mark_area(m.second));
}

void picture_view::set_loupe_visible(bool on)
{
    if (on == loupe_on_)
        return;
    update(loupe_rect());
    loupe_on_ = on;
    update(loupe_rect());
}

QRect picture_view::loupe_rect() const
{
    if (!loupe_on_ || !cursor_inside_)
        return {};
    // Below right of the cursor; flipped to the other side where the visible part of
    // the picture ends.
    const QRect visible = visibleRegion().boundingRect().isEmpty() ? rect() : visibleRegion().boundingRect();
    const QPoint c = cursor_widget_;
    int x = c.x() + loupe_gap;
    int y = c.y() + loupe_gap;
    if (x + loupe_size > visible.right() && c.x() - loupe_gap - loupe_size >= visible.left())
        x = c.x() - loupe_gap - loupe_size;
    if (y + loupe_size > visible.bottom() && c.y() - loupe_gap - loupe_size >= visible.top())
        y = c.y() - loupe_gap - loupe_size;
    return QRect(x, y, loupe_size, loupe_size);
}

void picture_view::track(QPoint at, QPoint widget_at)
{
    if (loupe_on_ && cursor_inside_)
        update(loupe_rect());
    cursor_ = at;
    cursor_widget_ = widget_at;
    cursor_inside_ = true;
    if (loupe_on_)
        update(loupe_rect());
}

void picture_view::paintEvent(QPaintEvent* event)
{
    if (!image_ || image_->isNull())
        return;
    QPainter p(this);
    if (zoom_ == 1.0) {
        const QRect r = event->rect() & image_->rect();
        p.drawImage(r, *image_, r);
    } else {
        paint_zoomed(p, event->rect());
    }
    if (!marks_.empty())
        paint_marks(p);
    if (loupe_on_ && cursor_inside_)
        paint_loupe(p);
}

// Each device pixel of the exposed part shows the picture pixel under its centre (the
// rule of picture_pixel_at); the sliver of a device pixel beyond the picture's end shows
// its last pixel, as a position there names it (event_pixel).
void picture_view::paint_zoomed(QPainter& p, const QRect& exposed)
{
    const double ratio = devicePixelRatioF();
    const int left = int(std::floor(exposed.left() * ratio)), top = int(std::floor(exposed.top() * ratio));
    const int right = int(std::ceil((exposed.right() + 1) * ratio)), bottom = int(std::ceil((exposed.bottom() + 1) * ratio));
    if (right <= left || bottom <= top)
        return;
    const auto source = [&](int device, int size) {
        return std::clamp(int(std::floor(((device + 0.5) / ratio) / zoom_)), 0, size - 1);
    };
    std::vector<int> columns(std::size_t(right - left));
    for (int x = left; x < right; ++x)
        columns[std::size_t(x - left)] = source(x, image_->width());
    const QImage picture = image_->format() == QImage::Format_RGB32 || image_->format() == QImage::Format_ARGB32
                               ? *image_
                               : image_->convertToFormat(QImage::Format_RGB32);
    QImage shown(right - left, bottom - top, QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    for (int y = top; y < bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(shown.scanLine(y - top));
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(source(y, picture.height())));
        for (int x = 0; x < right - left; ++x)
            line[x] = from[columns[std::size_t(x)]];
    }
    p.drawImage(QPointF(left / ratio, top / ratio), shown);
}

void picture_view::paint_marks(QPainter& p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    const QColor mark(220, 0, 160);
    for (const auto& [number, pixel] : marks_) {
        const QPointF c = widget_point_of(pixel);
        const QPoint at = (c - QPointF(0.5, 0.5)).toPoint();
        p.setPen(QPen(mark, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 5.0, 5.0);
        p.drawLine(c + QPointF(-8, 0), c + QPointF(-3, 0));
        p.drawLine(c + QPointF(3, 0), c + QPointF(8, 0));
        p.drawLine(c + QPointF(0, -8), c + QPointF(0, -3));
        p.drawLine(c + QPointF(0, 3), c + QPointF(0, 8));
        const QString label = QStringLiteral("P%1").arg(number);
        // Above right of the point, or where the picture leaves room.
        const bool left_side = at.x() + 31 > width() && at.x() - 31 >= 0;
        const bool below = at.y() - 21 < 0;
        const QRectF box(left_side ? at.x() - 31 : at.x() + 7, below ? at.y() + 7 : at.y() - 21, 24, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(box);
        p.setPen(mark);
        p.drawText(box, Qt::AlignCenter, label);
    }
    p.restore();
}

void picture_view::paint_loupe(QPainter& p)
{
    const QRect target = loupe_rect();
    const int cells = loupe_size / loupe_zoom;  // picture pixels across the loupe
    const QRect source(cursor_.x() - cells / 2, cursor_.y() - cells / 2, cells, cells);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.fillRect(target, QColor(128, 128, 128));
    const QRect inside = source & image_->rect();
    if (!inside.isEmpty()) {
        const QRect scaled(target.topLeft() + (inside.topLeft() - source.topLeft()) * loupe_zoom,
                           inside.size() * loupe_zoom);
        p.drawImage(scaled, *image_, inside);
    }
    // The cursor's pixel framed, with a cross-hair that leaves the pixel itself free.
    const QPoint cell = target.topLeft() + (cursor_ - source.topLeft()) * loupe_zoom;
    const QRect centre(cell, QSize(loupe_zoom, loupe_zoom));
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawRect(centre.adjusted(-1, -1, 0, 0));
    const int mid_x = centre.center().x(), mid_y = centre.center().y();
    p.drawLine(target.left(), mid_y, centre.left() - 3, mid_y);
    p.drawLine(centre.right() + 3, mid_y, target.right(), mid_y);
    p.drawLine(mid_x, target.top(), mid_x, centre.top() - 3);
    p.drawLine(mid_x, centre.bottom() + 3, mid_x, target.bottom());
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(target.adjusted(0, 0, -1, -1));
    p.restore();
}

// The widget may reach a part of a device pixel beyond the picture; positions there
// belong to the picture's last pixel.
QPoint picture_view::event_pixel(QPointF widget_position) const
{
    QPoint at = picture_pixel_at(widget_position);
    if (image_ && zoom_ != 1.0) {
        at.setX(std::min(at.x(), image_->width() - 1));
        at.setY(std::min(at.y(), image_->height() - 1));
    }
    return at;
}

void picture_view::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event_pixel(event->position());
    emit pressed(at.x(), at.y());
}

void picture_view::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event_pixel(event->position());
    track(at, QPoint(int(std::floor(event->position().x())), int(std::floor(event->position().y()))));
    emit moved(at.x(), at.y());
}

void picture_view::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event_pixel(event->position());
    emit released(at.x(), at.y());
}

void picture_view::leaveEvent(QEvent* event)
{
    if (loupe_on_ && cursor_inside_)
        update(loupe_rect());
    cursor_inside_ = false;
    QWidget::leaveEvent(event);
}

}  // namespace capture::ui
