#include "capture/point_processing.h"

#include "basics/number_text.h"
#include "basics/pair_sort.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace capture {

void sort_points(std::vector<float>& x, std::vector<float>& y) { basics::sort_pairs_by_x(x, y); }

bool average_points(const std::vector<float>& x, const std::vector<float>& y, int n,
                    std::vector<float>& grid, std::vector<float>& means)
{
    grid.clear();
    means.clear();
    const std::size_t count = std::min(x.size(), y.size());
    if (n <= 2 || count <= 2)
        return false;
    const long double x0 = x.front();
    const float dx = float((x[count - 1] - x0) / (n - 1));
    // All x equal: no bin width to divide by.
    if (dx == 0.0f)
        return false;

    grid.resize(std::size_t(n));
    means.assign(std::size_t(n), 0.0f);
    std::vector<int> counts(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        grid[std::size_t(i)] = float(x0 + static_cast<long double>(i) * dx);

    const long double half = 0.5L * dx;
    const long double last_bin = n - 1;
    for (std::size_t j = 0; j < count; ++j) {
        const long double q = std::trunc((x[j] - x0 + half) / dx);
        // Rounding of dx (or infinite x) could push an index out of the bins; keep it inside.
        std::size_t k = 0;
        if (q >= last_bin)
            k = std::size_t(n - 1);
        else if (q > 0)
            k = std::size_t(q);
        means[k] = float(static_cast<long double>(means[k]) + y[j]);
        ++counts[k];
    }
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        if (counts[i] > 0)
            means[i] = float(static_cast<long double>(means[i]) / counts[i]);

    // Gap filling from the bins filled by points only (bins filled here never serve as
    // neighbours); one backward walk finds the nearest filled bin above each bin.
    std::vector<int> next_filled(std::size_t(n), -1);
    for (int i = n - 2; i >= 0; --i)
        next_filled[std::size_t(i)] =
            counts[std::size_t(i + 1)] > 0 ? i + 1 : next_filled[std::size_t(i + 1)];
    int below = counts[0] > 0 ? 0 : -1;
    for (int i = 1; i <= n - 2; ++i) {
        if (counts[std::size_t(i)] > 0) {
            below = i;
            continue;
        }
        const int above = next_filled[std::size_t(i)];
        if (below < 0 || above < 0)
            continue;
        const long double a = means[std::size_t(below)];
        const long double b = means[std::size_t(above)];
        means[std::size_t(i)] =
            float(a + static_cast<long double>(i - below) / (above - below) * (b - a));
    }
    return true;
}

QString memo_line(float x, float y, int digits_x, int digits_y)
{
    // The field width wraps like the 8-bit width of the number formatting.
    const int wx = int((unsigned(digits_x) + 4u) & 0xFFu);
    const int wy = int((unsigned(digits_y) + 4u) & 0xFFu);
    return basics::format_real(wx, digits_x, x) + QLatin1Char(' ') + basics::format_real(wy, digits_y, y);
}

}  // namespace capture
