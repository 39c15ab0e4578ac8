#pragma once
// Putting a drawing (a callable that draws through the renderer on the current target,
// e.g. an object's do_plot) into pictures, files and printer pages. Each call sets the
// drawing target for its duration and restores the previous one.

#include "graphics/drawing_device.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>

namespace graphics {

using plot_drawing = std::function<void()>;

// Any device, the paper represented by area.
void draw_on_device(drawing_device& device, const QRect& area, const plot_drawing& draw);
// An active painter on any paint device: a window picture, a printer page (area = the
// printable page, origin 0, 0), an image the caller owns.
void draw_on_painter(QPainter& painter, const QRect& area, const plot_drawing& draw,
                     bool antialiasing = true);

// A white picture of size; with fit_to_paper the drawn area keeps the paper's shape and
// is centred (as window pictures are), otherwise the whole picture is the paper.
QImage render_image(QSize size, const plot_drawing& draw, bool fit_to_paper = true);

// Files; each is written atomically and the call answers false when it cannot be.
bool save_png(const QString& path, QSize size, const plot_drawing& draw, bool fit_to_paper = true);
// An SVG of size pixels (the whole picture is the paper).
bool save_svg(const QString& path, QSize size, const plot_drawing& draw);
// A PDF page of the program's paper size.
bool save_pdf(const QString& path, const plot_drawing& draw, int resolution_dpi = 600);
// An enhanced metafile with the given logical size (spectrum windows: 10000 x 6000), the
// whole of it the paper.
QByteArray render_emf(QSize logical_size, const plot_drawing& draw);
bool save_emf(const QString& path, QSize logical_size, const plot_drawing& draw);

}  // namespace graphics
