#include "capture/ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace capture::ui {

namespace {
int pixel(double logical) { return int(std::floor(logical)); }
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
}

void picture_view::paintEvent(QPaintEvent* event)
{
    if (!image_ || image_->isNull())
        return;
    QPainter p(this);
    const QRect r = event->rect() & image_->rect();
    p.drawImage(r, *image_, r);
}

void picture_view::mousePressEvent(QMouseEvent* event)
{
    emit pressed(pixel(event->position().x()), pixel(event->position().y()));
}

void picture_view::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(pixel(event->position().x()), pixel(event->position().y()));
}

void picture_view::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(pixel(event->position().x()), pixel(event->position().y()));
}

}  // namespace capture::ui
