/*
 * Sends a drawing callback to Qt paint devices and to emf_device. Each path builds a device, and
 * draw_on_device makes it the drawing target for the duration of the call. The file writers go
 * through QSaveFile, so the file at path is replaced only when the write is committed.
 */
#include "graphics/plot_output.h"

#include "graphics/drawing_target.h"
#include "graphics/emf_device.h"
#include "graphics/qpainter_device.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace graphics {

void draw_on_device(drawing_device& device, const QRect& area, const plot_drawing& draw)
{
    // The scoped target flushes this device and restores the previous target when the call ends,
    // even if draw throws; an empty draw only sets and restores the target.
    scoped_drawing_target target(device, area);
    if (draw)
        draw();
}

void draw_on_painter(QPainter& painter, const QRect& area, const plot_drawing& draw, bool antialiasing)
{
    qpainter_device device(painter, antialiasing);
    draw_on_device(device, area, draw);
}

QImage render_image(QSize size, const plot_drawing& draw, bool fit_to_paper)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // Sizes below 1 x 1 are raised to it, and the parts outside a fitted area stay white.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRect whole(QPoint(0, 0), image.size());
    draw_on_painter(painter, fit_to_paper ? fit_area_to_paper(whole) : whole, draw);
    painter.end();
    return image;
}

bool save_png(const QString& path, QSize size, const plot_drawing& draw, bool fit_to_paper)
{
    const QImage image = render_image(size, draw, fit_to_paper);
    QSaveFile file(path);
    // On any failure nothing is committed, so an existing file at path is left as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

bool save_svg(const QString& path, QSize size, const plot_drawing& draw)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    size = size.expandedTo(QSize(1, 1));
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        draw_on_painter(painter, QRect(QPoint(0, 0), size), draw);
        painter.end();
    }
    return file.commit();
}

bool save_pdf(const QString& path, const plot_drawing& draw, int resolution_dpi)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        const drawing_target_state& t = drawing_target();
        QPdfWriter pdf(&file);
        pdf.setResolution(resolution_dpi);
        // ExactMatch keeps the program's paper size instead of a nearby standard size, and zero
        // margins start the page area at 0, 0; 297 mm at 600 dpi is about 7016 pixels wide.
        pdf.setPageSize(QPageSize(QSizeF(t.paper_width_mm, t.paper_height_mm), QPageSize::Millimeter,
                                  QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(QStringLiteral("Tracto"));
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        draw_on_painter(painter, QRect(0, 0, pdf.width(), pdf.height()), draw);
        painter.end();
    }
    return file.commit();
}

QByteArray render_emf(QSize logical_size, const plot_drawing& draw)
{
    emf_device device(logical_size);
    // The area is the clamped logical size, so the paper fills the whole metafile; finish runs
    // after the scoped target has flushed the device and gone.
    draw_on_device(device, QRect(QPoint(0, 0), device.logical_size()), draw);
    return device.finish();
}

bool save_emf(const QString& path, QSize logical_size, const plot_drawing& draw)
{
    // The file is opened before rendering, so an unwritable path costs no drawing; a short write
    // leaves the file uncommitted.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = render_emf(logical_size, draw);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

}  // namespace graphics
