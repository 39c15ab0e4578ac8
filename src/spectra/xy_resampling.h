#pragma once
// Turning unordered x/y pairs into a spectrum's equidistant grid: the grid is refined to
// the smallest step of the data (at most max_refined_points points) and the values are
// interpolated linearly between neighbouring pairs.

#include <cstddef>
#include "basics/pair_sort.h"

#include <vector>

namespace spectra {

inline constexpr int max_refined_points = 10000;

// Pairs collected by an import, with the running minimum and maximum of x. Most imports
// start the range at 1e10 / -1e10; the table form of the standard format at 1e30 / -1e30.
struct xy_pairs {
    explicit xy_pairs(float start_min = 1e10f, float start_max = -1e10f) : x_min(start_min), x_max(start_max) {}

    std::vector<float> x;
    std::vector<float> y;
    float x_min;
    float x_max;

    std::size_t size() const { return x.size(); }
    void add(float xv, float yv)
    {
        x.push_back(xv);
        y.push_back(yv);
        if (xv < x_min)
            x_min = xv;
        if (xv > x_max)
            x_max = xv;
    }
};

// Reverses the pairs when the first x lies above the last.
void reverse_if_descending(std::vector<float>& x, std::vector<float>& y);

// The pairs are sorted by basics::sort_pairs_by_x.
using basics::sort_pairs_by_x;

// The grid size for pairs ordered by x: trunc(range / smallest step) + 1, at most
// max_refined_points. A smallest step that is not positive (equal or falling x) sets
// zero_step and keeps one point per pair.
int refined_point_count(const std::vector<float>& x, bool& zero_step);

// values[0] = y[0]; values[i] for i > 0 interpolated at x_min + (x_max - x_min) i/(n-1)
// between the pairs around it, the search moving forward only. A zero-width pair
// interval gives its left value (no division by zero); n = 1 gives y[0]. An
// extrapolation that would overflow a float takes the nearer pair's value.
void interpolate_onto_grid(const std::vector<float>& x, const std::vector<float>& y, float x_min,
                           float x_max, int n, float* values);

}  // namespace spectra
