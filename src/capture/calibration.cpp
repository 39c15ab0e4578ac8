#include "capture/calibration.h"

#include "basics/number_text.h"
#include "basics/settings.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

// Reference points whose triangle is at most this many pixels high (the distance of one
// point from the line through the other two) fix one direction of the map by less than the
// error of placing a click (half a pixel either way, so 50 % and more); they count as
// collinear. Points within 2 pixels of each other in x or in y are always this thin.
constexpr double thinnest_triangle = 2.0;

bool too_thin(const basics::matrix10& m)
{
    const double x1 = m(1, 2), y1 = m(1, 3), x2 = m(2, 2), y2 = m(2, 3), x3 = m(3, 2), y3 = m(3, 3);
    const double twice_area = std::fabs((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1));
    const double longest =
        std::max({std::hypot(x2 - x1, y2 - y1), std::hypot(x3 - x1, y3 - y1), std::hypot(x3 - x2, y3 - y2)});
    // The smallest height is twice the area over the longest side.
    return !(twice_area > thinnest_triangle * longest);
}

}  // namespace

calibration_outcome compute_calibration(basics::matrix10& matrix,
                                        const std::array<QString, 6>& real_texts, calibration& c,
                                        bool log_x, bool log_y)
{
    for (int i = 1; i <= 3; ++i)
        matrix(i, 1) = 1.0;
    basics::matrix10 b = matrix;
    double determinant = 0;
    if (too_thin(matrix))
        basics::framework_message(QStringLiteral("Matrix inversion: vanishing determinant!"));
    else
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
    const std::pair<bool, long double*> axes[] = {{log_x, xr}, {log_y, yr}};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a].first)
            continue;
        long double* v = axes[a].second;
        if (!(v[0] > 0 && v[1] > 0 && v[2] > 0)) {
            ::ui::show_message(QStringLiteral("Logarithmic %1 axis: the real %1 of P1, P2 and P3 must be "
                                              "greater than 0. The calibration stays as it was.")
                                   .arg(a == 0 ? QLatin1Char('x') : QLatin1Char('y')));
            return calibration_outcome::not_positive;
        }
        for (int i = 0; i < 3; ++i)
            v[i] = std::log10(v[i]);
    }

    auto row = [&](int r, const long double* v) -> float {
        return float(b(r, 1) * v[0] + b(r, 2) * v[1] + b(r, 3) * v[2]);
    };
    c.cx0 = row(1, xr);
    c.cx1 = row(2, xr);
    c.cx2 = row(3, xr);
    c.cy0 = row(1, yr);
    c.cy1 = row(2, yr);
    c.cy2 = row(3, yr);
    c.log_x = log_x;
    c.log_y = log_y;
    return calibration_outcome::done;
}

}  // namespace capture
