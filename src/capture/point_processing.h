#pragma once
// Sorting the scanned points and averaging them onto equidistant output points.

#include <QString>
#include <QStringList>

#include <vector>

namespace capture {

// Sorts both arrays by x ascending, equal x keeping their capture order: the order an
// exchange sort of adjacent pairs (swapping only when x_i > x_(i+1)) ends with. A NaN x
// never swaps, so it stays put and the runs between NaNs are sorted each on their own.
void sort_points(std::vector<float>& x, std::vector<float>& y);

// Averages sorted points onto n equidistant points, filling empty bins by linear
// interpolation between the nearest filled ones. Returns false, leaving grid and means
// empty, when n < 3, fewer than 3 points are given, or all x are equal.
bool average_points(const std::vector<float>& x, const std::vector<float>& y, int n,
                    std::vector<float>& grid, std::vector<float>& means);

// "x y", each right-aligned in a field of digits + 4 characters.
QString memo_line(float x, float y, int digits_x, int digits_y);

}  // namespace capture
