#pragma once
// The 2D plot renderer: one graph (frame, grid, title, axes with ticks and labels, one data
// curve) from a plot parameter record, laid out in page millimetres and drawn on the
// current drawing target. Several curves in one picture are several calls on one target.

#include "graphics/plot_parameters.h"

#include <QString>

#include <vector>

namespace graphics {

inline const QString log_x_axis_message =
    QStringLiteral("Check x-axis! Limits must be positive for logarithmic scaling!");
inline const QString log_y_axis_message =
    QStringLiteral("Check y-axis! Limits must be positive for logarithmic scaling!");

// Draws one graph. With x_range_given the x values are not read: point i lies at
// x_first + (x_last - x_first) * i / (n - 1). The record's axes are prepared (limits,
// automatic ticks and decimals, frame mode 99 scaling) and keep what preparation wrote.
void draw_xy_plot(const float* x_values, const float* y_values, bool x_range_given,
                  xy_plotparameter_object& plot, int n, float x_first, float x_last);

// One line of a legend: a short sample of a curve in its pen and line mode, then its
// text (and a lowered, smaller subscript) in the same pen. The record gives pen, line mode
// and the axes the curve was drawn with; the values (n points from x_first to x_last)
// let the legend keep clear of the curve.
struct legend_entry {
    QString text;
    QString subscript;
    const xy_plotparameter_object* plot = nullptr;
    const float* values = nullptr;
    int n = 0;
    float x_first = 0;
    float x_last = 0;
};

// Draws the entries inside the frame of `frame` (a record drawn before, with a frame), one
// line each, in the corner the curves cross least: top right, top left, bottom right,
// bottom left, in this order among equals. Nothing without a frame or a usable target.
void draw_legend(const xy_plotparameter_object& frame, const std::vector<legend_entry>& entries);

struct data_point {
    double x = 0;
    double y = 0;
};

// The data values at a device pixel of the current target and at a page position (mm).
data_point data_at_pixel(const xy_plotparameter_object& plot, double pixel_x, double pixel_y);
data_point data_at_mm(const xy_plotparameter_object& plot, double x_mm, double y_mm);

// Axis mapping, data to page millimetres and back.
double axis_to_mm(const axis_object& axis, double value);
double mm_to_axis(const axis_object& axis, double mm);

// Equal limits are separated, too many ticks fall back to automatic ones (linear axes).
void prepare_axis(axis_object& axis);
// Chooses and stores the tick spacing of a linear axis; decimals gets the label decimals.
void auto_tick(axis_object& axis, int& decimals);
// The fewest decimals that tell consecutive ticks at spacing apart.
int needed_decimals(const axis_object& axis, double spacing);

// Tick values of an axis: multiples of tick_spacing on a linear axis,
// the powers of ten inside the limits on a logarithmic one.
std::vector<double> tick_values(const axis_object& axis);
// Label of a tick: value / unit factor with the axis's decimals, or "10^k^".
QString tick_label(const axis_object& axis, double value);
QString tick_label(const axis_object& axis, double value, int decimals);
// Axis title from the display text, unit factor and display unit.
QString axis_title(const axis_object& axis);

}  // namespace graphics
