#pragma once
// Zero-click digitizing: the axes calibrated from the picture, the curves found in the
// frame, each curve's pixels turned into data. Abstains when an axis does.
#include "capture/auto_axes.h"
#include "capture/auto_curves.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace capture {

struct auto_series {
    found_curve curve;     // colour, legend name, style and image pixels
    std::vector<double> x, y;  // data, one point per pixel point
};

struct auto_digitize_result {
    axes_result axes;
    bool ok = false;      // both axes calibrated
    QStringList reasons;  // "x axis: not calibrated: ..." for each abstaining axis
    std::vector<auto_series> series;
};

// The value of an axis at a pixel (10^ on a log axis).
double axis_value(const axis_fit& fit, double pixel);
// "lin" or "log".
QString axis_model_name(const axis_fit& fit);
// "line", "dashed" or "markers".
QString curve_style_name(found_curve::style kind);
// The most common colour of the frame (the plot's background).
QColor frame_background(const QImage& image, const QRect& frame);

auto_digitize_result auto_digitize(const QImage& image);
// With axes already found (the capture window keeps them).
std::vector<auto_series> curves_as_data(const QImage& image, const axes_result& axes);

}  // namespace capture
