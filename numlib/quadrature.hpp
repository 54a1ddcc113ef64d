// numlib/quadrature.hpp — one-dimensional quadrature rules on [-1, 1] and on
// intervals. All but gauss_legendre_distrib keep no state and run on any thread.
#pragma once
#include "numlib/int_points.hpp"

namespace vexil::numlib {

// n-point Gauss-Legendre rule on [-1, 1] into x[0..n-1], w[0..n-1]; no cache. n < 1 writes nothing.
void grule(int n, double* x, double* w);
// n-point Clenshaw-Curtis rule on [-1, 1] (n >= 2; smaller n writes nothing).
void ccrule(int n, double* x, double* w);
// n-point tanh-sinh rule on [-1, 1], weights normalised to sum 2. n < 1 writes nothing.
void tanhsinh_rule(int n, double* x, double* w);
// Maps a rule on [-1, 1] to [a, b] in place.
void transform_rule(int n, double a, double b, double* x, double* w);
// grule mapped to [a, b].
void grule_interval(int n, double a, double b, double* x, double* w);
// ccrule mapped to [a, b].
void ccrule_interval(int n, double a, double b, double* x, double* w);
// n equally spaced values from a to b into x (capacity entries available);
// returns 1 for n < 2, 2 when capacity < n, else 0.
int linspace(double a, double b, int n, double* x, int capacity);
// Gauss-Legendre points on [a, b] as a point set (row 1 and weights only); uses the
// cached rule (main thread). Returns 1 for n < 1.
int gauss_legendre_distrib(int n, double a, double b, PointTable& points, WeightArray& weights);

}  // namespace vexil::numlib
