/*
 * Builds the natural spline by writing one tridiagonal equation per inner knot, solving it with
 * solve_tridiagonal and deriving b and d from the resulting c. spline_value then evaluates the
 * polynomial of the interval that holds t. It must get the same n, x and y that spline_setup used.
 */
#include "spectra/spline.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace spectra {

namespace {

// A negative count never fits, so spline_setup reports it as error 1.
bool holds(std::size_t size, int n) { return n >= 0 && size >= std::size_t(n); }

}  // namespace

void solve_tridiagonal(std::span<float> diagonal, std::span<const float> lower, std::span<float> upper,
                       int& error, int mode, int m, std::span<float> rhs)
{
    error = 0;
    if (mode < 1 || mode > 3 || m < 1 || !holds(diagonal.size(), m) || !holds(lower.size(), m)
        || !holds(upper.size(), m) || !holds(rhs.size(), m)) {
        error = 1;
        return;
    }
    float* const D = diagonal.data();
    const float* const L = lower.data();
    float* const U = upper.data();
    float* const R = rhs.data();
    // Mode 3 skips this step and needs diagonal and upper as an earlier mode 1 or 2 call left
    // them.
    if (mode != 3) {
        // Each row's upper entry is divided by its pivot, and its effect is removed from the next
        // diagonal entry; L[0] and U[m-1] are never read.
        for (int j = 1; j < m; ++j) {
            if (D[j - 1] == 0.0f) {
                error = 2;
                return;
            }
            U[j - 1] = U[j - 1] / D[j - 1];
            D[j] = D[j] - L[j] * U[j - 1];
        }
        if (D[m - 1] == 0.0f) {
            error = 2;
            return;
        }
    }
    if (mode == 2)
        return;
    // Forward substitution, then back substitution with the stored factors; with m 1 both loops
    // are skipped and only R[0] / D[0] remains.
    R[0] = R[0] / D[0];
    for (int j = 1; j < m; ++j)
        R[j] = (R[j] - L[j] * R[j - 1]) / D[j];
    for (int j = m - 2; j >= 0; --j)
        R[j] = R[j] - U[j] * R[j + 1];
}

void spline_setup(std::span<const float> x, std::span<const float> y, int n, int& error, std::span<float> b,
                  std::span<float> c, std::span<float> d)
{
    error = 0;
    if (!holds(x.size(), n) || !holds(y.size(), n) || !holds(b.size(), n) || !holds(c.size(), n)
        || !holds(d.size(), n)) {
        error = 1;
        return;
    }
    // Interval widths, h[i] ending at knot i; sized from n so that any table fits.
    std::vector<float> h(std::size_t(std::max(n, 1)), 0.0f);
    for (int i = 1; i < n; ++i) {
        h[std::size_t(i)] = x[std::size_t(i)] - x[std::size_t(i - 1)];
        // Checking goes on past a bad step, so the last one is reported: x 0, 1, 1, 2 gives -3.
        if (h[std::size_t(i)] <= 0.0f)
            error = -(i + 1);
    }
    if (error != 0)
        return;

    // One equation per inner knot; the natural ends add nothing.
    const int m = n - 2;
    if (m < 1) {
        error = 1;
        return;
    }
    const std::size_t size = std::size_t(m);
    std::vector<float> diagonal(size, 0.0f), lower(size, 0.0f), upper(size, 0.0f), r(size, 0.0f);
    for (int i = 1; i <= n - 2; ++i) {
        const std::size_t k = std::size_t(i - 1);
        const float hi = h[std::size_t(i)], hn = h[std::size_t(i + 1)];
        r[k] = 3.0f * ((y[std::size_t(i + 1)] - y[std::size_t(i)]) / hn - (y[std::size_t(i)] - y[std::size_t(i - 1)]) / hi);
        lower[k] = hi;
        upper[k] = hn;
        diagonal[k] = 2.0f * (hi + hn);
    }
    // Example: x 0, 1, 2 and y 0, 1, 0 give r -6 and diagonal 4, hence c[1] -1.5, b 1.5 and 0, and
    // d -0.5 and 0.5.
    solve_tridiagonal(diagonal, lower, upper, error, 1, m, r);
    if (error != 0)
        return;

    // Zero curvature at both ends; b[n-1] and d[n-1] are not written.
    c[0] = 0.0f;
    c[std::size_t(n - 1)] = 0.0f;
    for (int i = 1; i <= n - 2; ++i)
        c[std::size_t(i)] = r[std::size_t(i - 1)];
    for (int i = 0; i <= n - 2; ++i) {
        const std::size_t k = std::size_t(i);
        const float hn = h[k + 1];
        b[k] = (y[k + 1] - y[k]) / hn - hn * (2.0f * c[k] + c[k + 1]) / 3.0f;
        d[k] = (c[k + 1] - c[k]) / (3.0f * hn);
    }
}

float spline_value(int n, std::span<const float> x, std::span<const float> y, std::span<const float> b,
                   std::span<const float> c, std::span<const float> d, float t)
{
    // n is cut to the shortest array's length, so every index below stays within all six arrays.
    n = int(std::min({std::size_t(std::max(n, 0)), x.size(), y.size(), b.size(), c.size(), d.size()}));
    if (n < 1 || t < x[0] || t > x[std::size_t(n - 1)])
        return 0.0f;
    int lo = 0, hi = n - 1;
    // The search keeps x[lo] <= t <= x[hi]; t equal to the last knot falls in the last interval.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t >= x[std::size_t(mid)])
            lo = mid;
        else
            hi = mid;
    }
    const std::size_t k = std::size_t(lo);
    const double u = double(t) - double(x[k]);
    // Horner form in double. In the example above, t 1.5 gives 1 + 0 · 0.5 - 1.5 · 0.25 + 0.5 ·
    // 0.125 = 0.6875.
    return float(((double(d[k]) * u + c[k]) * u + b[k]) * u + y[k]);
}

}  // namespace spectra
