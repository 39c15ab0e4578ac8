/*
 * Draws a field's plot into a white ARGB bitmap through a QPainter-based drawing device, then
 * notifies the window.
 */
#include "spectra/field_window.h"

#include "graphics/qpainter_device.h"

#include <QPainter>

namespace spectra {

void image_picture::clear()
{
    // expandedTo keeps the bitmap at least 1×1; for example, a 0×200 control gets a 1×200 image.
    image_ = QImage(size_.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::white);
}

void image_picture::paint(const std::function<void(graphics::drawing_device&)>& draw)
{
    if (image_.isNull())
        clear();
    {
        // The painter's scope ends before changed runs, so the window sees the finished image.
        QPainter painter(&image_);
        graphics::qpainter_device device(painter);
        if (draw)
            draw(device);
        device.flush();
    }
    if (changed)
        changed();
}

}  // namespace spectra
