#include "capture/calibration.h"

#include "basics/number_text.h"

namespace capture {

calibration_outcome compute_calibration(basics::matrix10& matrix,
                                        const std::array<QString, 6>& real_texts, calibration& c)
{
    for (int i = 1; i <= 3; ++i)
        matrix(i, 1) = 1.0;
    basics::matrix10 b = matrix;
    double determinant = 0;
    basics::invert_matrix(b, 3, determinant);

    long double xr[3], yr[3];
    for (int i = 0; i < 3; ++i) {
        int status = 0;
        xr[i] = basics::text_to_real(real_texts[std::size_t(2 * i)], status);
        if (status != 0)
            return calibration_outcome::not_a_number;
        yr[i] = basics::text_to_real(real_texts[std::size_t(2 * i + 1)], status);
        if (status != 0)
            return calibration_outcome::not_a_number;
    }
    // The inversion leaves a singular matrix as it was; a map computed from that would be
    // plainly wrong, so the previous one stays.
    if (determinant == 0.0)
        return calibration_outcome::collinear;

    auto row = [&](int r, const long double* v) -> float {
        return float(b(r, 1) * v[0] + b(r, 2) * v[1] + b(r, 3) * v[2]);
    };
    c.cx0 = row(1, xr);
    c.cx1 = row(2, xr);
    c.cx2 = row(3, xr);
    c.cy0 = row(1, yr);
    c.cy1 = row(2, yr);
    c.cy2 = row(3, yr);
    return calibration_outcome::done;
}

}  // namespace capture
