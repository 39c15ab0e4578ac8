#pragma once
// The batch form of the capture: calibrate by three reference points, scan a region of
// the picture for pixels that differ from the background, process, return memo lines.

#include "basics/colours.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace capture {

struct reference_point {
    QPoint pixel;
    QString real_x;  // as typed into the window's edits
    QString real_y;
};

struct digitize_request {
    QImage picture;
    std::array<reference_point, 3> points;
    basics::colour_value background = basics::rgb(255, 255, 255);
    std::optional<QRect> region;  // inclusive; the whole picture when unset
    QString output_points = QStringLiteral("100");
    int digits_x = 4;
    int digits_y = 4;
    // The curve colour scan: pixels within `curve_distance` of `curve_colour` (RGB).
    std::optional<basics::colour_value> curve_colour;
    double curve_distance = 100.0;
    bool log_x = false;
    bool log_y = false;
};

enum class digitize_outcome { done, collinear, not_a_number, not_positive };

// Messages (the vanishing determinant) go through the UI services.
digitize_outcome digitize(const digitize_request& request, QStringList& lines);

}  // namespace capture
