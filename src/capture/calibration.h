#pragma once
// The affine map from picture pixels to real coordinates, fixed by three reference
// points whose picture and real coordinates are known.

#include "basics/matrix.h"

#include <QString>

#include <array>
#include <cmath>

namespace capture {

struct calibration {
    float cx0 = 0, cx1 = 0, cx2 = 0;
    float cy0 = 0, cy1 = 0, cy2 = 0;
    // A logarithmic axis: the affine map gives log10 of the real value.
    bool log_x = false, log_y = false;

    // Computed in extended precision; callers round where a value is stored.
    long double real_x(long double X, long double Y) const { return unmap(log_x, cx0 + cx1 * X + cx2 * Y); }
    long double real_y(long double X, long double Y) const { return unmap(log_y, cy0 + cy1 * X + cy2 * Y); }

    static long double unmap(bool log, long double v) { return log ? std::pow(10.0L, v) : v; }
    friend bool operator==(const calibration&, const calibration&) = default;
};

enum class calibration_outcome {
    done,          // new coefficients
    not_a_number,  // a real coordinate did not convert; nothing said, coefficients kept
    collinear,     // the inversion reported a vanishing determinant, or the points lie within
                   // 2 pixels of a line (reported alike); coefficients kept
    not_positive   // a reference value on a logarithmic axis is 0 or below (reported);
                   // coefficients kept
};

// Rows 1-3 of `matrix` hold [1, X_i, Y_i] of the reference points (column 1 is set here).
// `real_texts` are xr1, yr1, xr2, yr2, xr3, yr3 as typed. On success `c` is replaced.
// A logarithmic axis is calibrated on log10 of its reference values.
calibration_outcome compute_calibration(basics::matrix10& matrix,
                                        const std::array<QString, 6>& real_texts, calibration& c,
                                        bool log_x = false, bool log_y = false);

}  // namespace capture
