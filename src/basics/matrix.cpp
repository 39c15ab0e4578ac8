#include "basics/matrix.h"

#include "basics/settings.h"

#include <cmath>
#include <limits>

namespace basics {

void invert_matrix(matrix10& matrix, int n, double& determinant)
{
    // Linear copy: element (r, c) at n*(r-1)+c. The elimination below addresses it
    // column-major, i.e. it inverts the transpose; copying back with the same mapping
    // yields the inverse.
    double a[100];
    int p[11], q[11];
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            a[n * (r - 1) + c - 1] = matrix(r, c);
    // A pivot at the rounding level of the matrix's elements is what is left of an exact
    // zero (rows that are dependent, e.g. collinear points, rarely cancel exactly), so it
    // counts as vanishing too.
    double largest = 0.0;
    for (int i = 0; i < n * n; ++i)
        largest = std::fmax(largest, std::fabs(a[i]));
    const double negligible = n * std::numeric_limits<double>::epsilon() * largest;
    auto at = [&](int i, int j) -> double& { return a[(i - 1) + n * (j - 1)]; };

    double d = 1.0;
    bool singular = false;
    for (int k = 1; k <= n; ++k) {
        p[k] = k;
        q[k] = k;
        double pivot = at(k, k);
        for (int j = k; j <= n; ++j)
            for (int i = k; i <= n; ++i)
                if (std::fabs(at(i, j)) > std::fabs(pivot)) {
                    pivot = at(i, j);
                    p[k] = i;
                    q[k] = j;
                }
        if (p[k] != k)
            for (int i = 1; i <= n; ++i) {
                const double hold = -at(k, i);
                at(k, i) = at(p[k], i);
                at(p[k], i) = hold;
            }
        if (q[k] != k)
            for (int j = 1; j <= n; ++j) {
                const double hold = -at(j, k);
                at(j, k) = at(j, q[k]);
                at(j, q[k]) = hold;
            }
        if (std::fabs(pivot) < 1e-30 || std::fabs(pivot) <= negligible) {
            singular = true;
            continue;
        }
        for (int i = 1; i <= n; ++i)
            if (i != k)
                at(i, k) /= -pivot;
        for (int i = 1; i <= n; ++i) {
            if (i == k)
                continue;
            const double hold = at(i, k);
            for (int j = 1; j <= n; ++j)
                if (j != k)
                    at(i, j) += hold * at(k, j);
        }
        for (int j = 1; j <= n; ++j)
            if (j != k)
                at(k, j) /= pivot;
        d *= pivot;
        at(k, k) = 1.0 / pivot;
    }
    for (int k = n - 1; k >= 1; --k) {
        if (p[k] != k)
            for (int j = 1; j <= n; ++j) {
                const double hold = at(j, k);
                at(j, k) = -at(j, p[k]);
                at(j, p[k]) = hold;
            }
        if (q[k] != k)
            for (int i = 1; i <= n; ++i) {
                const double hold = at(k, i);
                at(k, i) = -at(q[k], i);
                at(q[k], i) = hold;
            }
    }
    if (singular) {
        determinant = 0.0;
        framework_message(QStringLiteral("Matrix inversion: vanishing determinant!"));
        return;
    }
    determinant = d;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            matrix(r, c) = a[n * (r - 1) + c - 1];
}

}  // namespace basics
