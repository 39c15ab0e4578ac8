#include "spectra/xy_resampling.h"

#include <algorithm>
#include <cmath>

namespace spectra {

void reverse_if_descending(std::vector<float>& x, std::vector<float>& y)
{
    const std::size_t m = std::min(x.size(), y.size());
    if (m < 2 || !(x[0] > x[m - 1]))
        return;
    std::reverse(x.begin(), x.begin() + std::ptrdiff_t(m));
    std::reverse(y.begin(), y.begin() + std::ptrdiff_t(m));
}

int refined_point_count(const std::vector<float>& x, bool& zero_step)
{
    const std::size_t m = x.size();
    zero_step = false;
    if (m < 2) {
        zero_step = true;
        return int(m);
    }
    const long double range = (long double)x[m - 1] - x[0];
    // The smallest step in doubles first: its sign is always right, and when the values
    // rise and lie within a factor of 2^28 on one side of zero every difference has at
    // most 53 significant bits, so it is the extended one. Otherwise again in extended.
    double quick = double(x[m - 1]) - double(x[0]);
    for (std::size_t k = 1; k < m; ++k) {
        const double step = double(x[k]) - double(x[k - 1]);
        if (step < quick)
            quick = step;
    }
    const double low = x[0], high = x[m - 1];
    long double d = quick;
    if (quick > 0 && !((low > 0 && high < low * 0x1p28) || (high < 0 && low > high * 0x1p28))) {
        d = range;
        for (std::size_t k = 1; k < m; ++k) {
            const long double step = (long double)x[k] - x[k - 1];
            if (step < d)
                d = step;
        }
    }
    if (!(d > 0)) {
        zero_step = true;
        return int(m);
    }
    // d never exceeds the range, so the ratio is at least 1; an infinite or undefined
    // ratio (infinite x) takes the cap.
    const long double ratio = range / d;
    if (!(ratio < max_refined_points - 1))
        return max_refined_points;
    return int(std::trunc(ratio)) + 1;
}

void interpolate_onto_grid(const std::vector<float>& x, const std::vector<float>& y, float x_min,
                           float x_max, int n, float* values)
{
    const std::size_t m = std::min(x.size(), y.size());
    if (n <= 0 || m == 0)
        return;
    values[0] = y[0];
    if (m < 2) {
        std::fill(values + 1, values + n, y[0]);
        return;
    }
    std::size_t p = 1;
    const long double low = x_min;
    const long double width = (long double)x_max - x_min;
    for (int i = 1; i < n; ++i) {
        const float t = float(low + width * i / (n - 1));
        while (p < m - 1 && x[p] < t)
            ++p;
        const long double dx = (long double)x[p] - x[p - 1];
        if (dx == 0) {
            values[i] = y[p - 1];
            continue;
        }
        const float v = float(y[p - 1] + ((long double)y[p] - y[p - 1]) * ((long double)t - x[p - 1]) / dx);
        // Between two pairs the value stays between theirs; only an extrapolation (a grid
        // point outside the pair interval, as unordered tables give) can overflow, and then
        // the nearer pair's value stands in.
        if (std::isfinite(v))
            values[i] = v;
        else
            values[i] = std::fabs((long double)t - x[p]) <= std::fabs((long double)t - x[p - 1]) ? y[p] : y[p - 1];
    }
}

}  // namespace spectra
