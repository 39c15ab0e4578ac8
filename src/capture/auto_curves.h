#pragma once
// Automatic curve finding inside a plot frame: colour clusters, legend, one series per colour.
#include "capture/auto_axes.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>
#include <vector>

namespace capture {

struct curve_search {
    QRect frame;                  // the plot area (from find_axes)
    std::vector<text_box> words;  // text boxes to mask; legend texts name the series
    QColor background = Qt::white;
    // Pixel positions of the ticks (columns on x, rows on y): grid lines there are masked
    // even when dotted. Optional.
    std::vector<double> x_ticks, y_ticks;
};

struct found_curve {
    QColor colour;
    QString name;  // legend text, empty when there is none
    enum class style { line, dashed, markers } kind = style::line;
    std::vector<QPointF> pixels;  // image pixels, x increasing (one per marker for markers)
    // Why the curve may be wrong (it runs under the legend, its colour is close to another
    // curve's, ...); empty when the finding is sure.
    QString doubt;
};

std::vector<found_curve> find_curves(const QImage& image, const curve_search& search);

}  // namespace capture
