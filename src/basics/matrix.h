#pragma once
// In-place inversion of the top-left n x n block of a 10 x 10 matrix (indices from 1),
// Gauss-Jordan with full pivoting.

namespace basics {

struct matrix10 {
    double m[10][10] = {};
    double& operator()(int row, int column) { return m[row - 1][column - 1]; }
    double operator()(int row, int column) const { return m[row - 1][column - 1]; }
};

// On a pivot below 1e-30 or not above n * epsilon * the largest element's magnitude
// (rounding level): determinant 0, "Matrix inversion: vanishing determinant!", matrix
// unchanged.
void invert_matrix(matrix10& matrix, int n, double& determinant);

}  // namespace basics
