#pragma once
// Automatic axis calibration of a plotted figure: frame, ticks, OCR'd tick labels, robust
// lin/log fit per axis. Abstains (ok = false, reason set) rather than guessing.
#include <QImage>
#include <QRect>
#include <QString>
#include <utility>
#include <vector>

namespace capture {

struct text_box {
    QRect box;
    QString text;
};

struct axis_fit {
    bool ok = false;
    bool log = false;
    double a = 0, b = 0;  // value (log10 of it on a log axis) = a + b * pixel
    int inliers = 0;
    double residual_px = 0;
    std::vector<std::pair<double, double>> ticks;  // pixel, value of each inlier tick
    QString reason;                                // why the axis abstained
};

struct axes_result {
    QRect frame;                  // the plot area in image pixels; invalid when none was found
    axis_fit x, y;                // x: pixel = column; y: pixel = row
    std::vector<text_box> words;  // every text found (legend names, masking of text pixels)
};

axes_result find_axes(const QImage& image);

}  // namespace capture
