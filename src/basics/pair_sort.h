#pragma once
// Sorting x/y pairs by x as the classic stable exchange sort of adjacent pairs did
// (swapping only when x[k] > x[k+1]), in linear time.

#include <vector>

namespace basics {

// Equal x keep their order, -0 and +0 count as equal, and a NaN x never moves, so the runs
// between NaNs are sorted each on its own. Ordered data cost one pass.
void sort_pairs_by_x(std::vector<float>& x, std::vector<float>& y);

}  // namespace basics
