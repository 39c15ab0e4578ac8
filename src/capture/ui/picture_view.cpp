#include "capture/ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace capture::ui {

namespace {
int pixel(double logical) { return int(std::floor(logical)); }

// The loupe keeps this far from the cursor, so the pixel under it stays in sight.
constexpr int loupe_gap = 20;
// A mark with its label reaches this far from its point (the label may go to any side).
QRect mark_area(QPoint at) { return QRect(at - QPoint(32, 22), QSize(65, 45)); }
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

void picture_view::refresh(const QRect& area)
{
    const QSize size = image_ ? image_->size() : QSize(0, 0);
    if (this->size() != size)
        setFixedSize(size);
    update(area);
    // Marks and loupe lie over the picture: repaint them where the picture changed.
    for (const auto& m : marks_)
        if (mark_area(m.second).intersects(area))
            update(mark_area(m.second));
    if (loupe_on_ && cursor_inside_)
        update(loupe_rect());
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
    int x = cursor_.x() + loupe_gap;
    int y = cursor_.y() + loupe_gap;
    if (x + loupe_size > visible.right() && cursor_.x() - loupe_gap - loupe_size >= visible.left())
        x = cursor_.x() - loupe_gap - loupe_size;
    if (y + loupe_size > visible.bottom() && cursor_.y() - loupe_gap - loupe_size >= visible.top())
        y = cursor_.y() - loupe_gap - loupe_size;
    return QRect(x, y, loupe_size, loupe_size);
}

void picture_view::track(QPoint at)
{
    if (loupe_on_ && cursor_inside_)
        update(loupe_rect());
    cursor_ = at;
    cursor_inside_ = true;
    if (loupe_on_)
        update(loupe_rect());
}

void picture_view::paintEvent(QPaintEvent* event)
{
    if (!image_ || image_->isNull())
        return;
    QPainter p(this);
    const QRect r = event->rect() & image_->rect();
    p.drawImage(r, *image_, r);
    if (!marks_.empty())
        paint_marks(p);
    if (loupe_on_ && cursor_inside_)
        paint_loupe(p);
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
    for (const auto& [number, at] : marks_) {
        const QPointF c = QPointF(at) + QPointF(0.5, 0.5);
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

void picture_view::mousePressEvent(QMouseEvent* event)
{
    emit pressed(pixel(event->position().x()), pixel(event->position().y()));
}

void picture_view::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at(pixel(event->position().x()), pixel(event->position().y()));
    track(at);
    emit moved(at.x(), at.y());
}

void picture_view::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(pixel(event->position().x()), pixel(event->position().y()));
}

void picture_view::leaveEvent(QEvent* event)
{
    if (loupe_on_ && cursor_inside_)
        update(loupe_rect());
    cursor_inside_ = false;
    QWidget::leaveEvent(event);
}

}  // namespace capture::ui
