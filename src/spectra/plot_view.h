#pragma once
// The axis changes behind the view operations of plotted fields (moves, zooms, automatic
// scaling, rescaling). Each works on a linear axis's limits or on the log10 of a
// logarithmic axis's limits; a logarithmic axis with a limit that is not positive is left
// alone (the renderer reports it).

#include "graphics/plot_parameters.h"
#include "graphics/plot_renderer.h"

#include <QRect>

namespace spectra {

// Shifts the range by a quarter of its width, direction -1 or 1.
void shift_axis(graphics::axis_object& a, int direction);
// in: a quarter of the width off each end; out: half of it added at each end.
void zoom_axis(graphics::axis_object& a, bool in);
// The range centred on a data value with `factor` times the old width.
void centre_axis(graphics::axis_object& a, double value, long double factor);
// lo < v < hi for the axis's limits in either order.
bool strictly_inside(const graphics::axis_object& a, double v);
// Limits lo and hi with the margins of automatic scaling (5 % of the width, or the
// factors 0.95 and 1.05 on a logarithmic axis); automatic ticks.
void set_with_margins(graphics::axis_object& a, float lo, float hi);
// zoom % of the present width, centred at centre % of the present range; automatic ticks.
void rescale_axis(graphics::axis_object& a, int zoom, int centre);
// The data values under a picture pixel, mapped as the picture was last drawn (area);
// with an empty area, through the current drawing target.
graphics::data_point data_at_picture(const graphics::xy_plotparameter_object& plot, QRect area, int x, int y);

}  // namespace spectra
