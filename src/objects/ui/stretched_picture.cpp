/*
 * Holds one QImage and paints it scaled over the whole widget. set_image replaces the image and
 * schedules a repaint; a null image paints the window colour instead.
 */
#include "objects/ui/stretched_picture.h"

#include <QPainter>

namespace objects::ui {

stretched_picture::stretched_picture(QWidget* parent) : QWidget(parent)
{
    // The picture covers the control, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void stretched_picture::set_image(const QImage& image)
{
    image_ = image;
    update();
}

void stretched_picture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (image_.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Smoothing is used only when scaling, so a same-size image is copied pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, image_.size() != size());
    painter.drawImage(rect(), image_);
}

}  // namespace objects::ui
