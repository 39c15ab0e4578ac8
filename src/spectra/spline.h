#pragma once
// The natural cubic spline through a short table of knots: on the interval starting at
// knot i, S(t) = y[i] + b[i](t - x[i]) + c[i](t - x[i])^2 + d[i](t - x[i])^3, with zero
// curvature at both ends. Everything in 4-byte floats in the caller's arrays.

#include <span>

namespace spectra {

// Computes b, c and d for the knots x[0 .. n-1] (strictly increasing) and values y.
// error: 0 success; -i the step ending at knot i (from 1) is not positive (the last such
// step); 1 fewer than 3 knots (or arrays shorter than n); 2 a zero pivot. With an error,
// b, c and d are not (all) computed.
void spline_setup(std::span<const float> x, std::span<const float> y, int n, int& error, std::span<float> b,
                  std::span<float> c, std::span<float> d);

// A tridiagonal system of m equations without pivoting (Thomas algorithm). mode 1
// factorises and solves, 2 only factorises, 3 solves with an earlier factorisation.
// The solution replaces rhs; the factorisation replaces diagonal and upper. error: 1 a
// mode outside 1..3 or m < 1 (or arrays shorter than m), 2 a zero pivot, else 0.
void solve_tridiagonal(std::span<float> diagonal, std::span<const float> lower, std::span<float> upper,
                       int& error, int mode, int m, std::span<float> rhs);

// The spline at t; 0 outside [x[0], x[n-1]].
float spline_value(int n, std::span<const float> x, std::span<const float> y, std::span<const float> b,
                   std::span<const float> c, std::span<const float> d, float t);

}  // namespace spectra
