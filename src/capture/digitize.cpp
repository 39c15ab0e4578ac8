/*
 * Runs the capture without a window. A fresh capture_model with no view and undo left off gets the
 * picture and the three reference points, and is then calibrated. It scans the region with the
 * background or curve colour rule, processes the collected points and hands back the memo lines.
 */
#include "capture/digitize.h"

#include "capture/capture_model.h"

namespace capture {

digitize_outcome digitize(const digitize_request& request, QStringList& lines)
{
    // Cleared first, so a failed calibration returns with the list empty.
    lines.clear();
    capture_model model;
    model.set_picture(request.picture);
    std::array<QString, 6> reals;
    for (int i = 0; i < 3; ++i) {
        const reference_point& p = request.points[std::size_t(i)];
        model.set_reference_point(i + 1, p.pixel.x(), p.pixel.y());
        reals[std::size_t(2 * i)] = p.real_x;
        reals[std::size_t(2 * i + 1)] = p.real_y;
    }
    switch (model.calibrate(reals, request.log_x, request.log_y)) {
    case calibration_outcome::collinear: return digitize_outcome::collinear;
    case calibration_outcome::not_positive: return digitize_outcome::not_positive;
    case calibration_outcome::not_a_number: return digitize_outcome::not_a_number;
    case calibration_outcome::done: break;
    }
    model.set_background(request.background);
    if (request.curve_colour) {
        model.curve_colour_mode = true;
        model.set_curve_colour(*request.curve_colour);
        model.curve_distance = request.curve_distance;
    }
    model.capture_mode = mode_scanning;
    // Without a region the whole picture rectangle is scanned.
    model.scan_region(request.region.value_or(model.picture().rect()));
    model.capture_mode = mode_idle;
    model.digits_x_value = request.digits_x;
    model.digits_y_value = request.digits_y;
    model.process(request.output_points);
    // No memo was set, so these are the model's own string list lines.
    lines = model.memo().lines();
    return digitize_outcome::done;
}

}  // namespace capture
