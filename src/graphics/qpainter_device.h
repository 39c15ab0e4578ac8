#pragma once
// The drawing device over a QPainter: window pictures (QImage), PNG files, SVG
// (QSvgGenerator), PDF (QPdfWriter) and printer pages (any QPaintDevice the caller
// opens the painter on). The caller owns the painter and keeps it active while drawing.

#include "graphics/drawing_device.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QLineF>
#include <QPolygonF>

#include <optional>
#include <vector>

namespace graphics {

class qpainter_device : public drawing_device {
public:
    explicit qpainter_device(QPainter& painter, bool antialiasing = true);
    ~qpainter_device() override;
    qpainter_device(const qpainter_device&) = delete;
    qpainter_device& operator=(const qpainter_device&) = delete;

    void set_pen(const device_pen& pen) override;
    void set_brush(basics::colour_value colour) override;
    void set_hollow_brush() override;
    void move_to(QPointF p) override;
    void line_to(QPointF p) override;
    void rectangle(QPointF corner1, QPointF corner2) override;
    void ellipse(QPointF corner1, QPointF corner2) override;
    void polygon(const std::vector<QPointF>& points) override;
    void set_pixel(QPointF p, basics::colour_value colour) override;
    void set_font(const device_font& font) override;
    void set_text_colour(basics::colour_value colour) override;
    void text_out(QPointF p, const QString& text) override;
    QSizeF text_extent(const QString& text) override;
    void flush() override;

    static QColor to_qcolor(basics::colour_value c);

private:
    void apply_pen_and_brush();
    void end_polyline();
    void draw_segments();

    QPainter& painter_;
    QPen pen_;
    QBrush brush_;
    QPolygonF pending_;  // consecutive line_to calls, drawn as one polyline
    std::vector<QLineF> segments_;  // finished single segments of the current pen
    QPointF current_;
    device_font font_;
    QFont qfont_;
    std::optional<QFontMetricsF> metrics_;
    QColor text_colour_ = Qt::black;
};

}  // namespace graphics
