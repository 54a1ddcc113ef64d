// numlib/interpol.hpp — interpolation in regular and irregular tables (real,
// complex, two-dimensional with derivatives) and cubic splines with not-a-knot
// or periodic ends, set up once and evaluated with two derivatives.
//
// Arrays are 1-based in meaning: sample k is element k - 1 of the vector.
// The table interpolators, lagrange_2nd_interpol and the two spline evaluators
// keep no state and are safe inside parallel loops (spline_calc reports a point
// outside its range, so call it in a loop only with points known to be inside).
// The two setup routines use module state (message buffer, listing status) and
// run on the main thread only.
#pragma once
#include <complex>
#include <string>
#include <vector>

namespace vexil::numlib {

// Cubic (Catmull-Rom) value at position p of y(1..n) (position 0 = sample 1);
// parabolas through the first or last three samples at the ends. n >= 3.
double cubic_interpol(const std::vector<double>& y, int n, double p);
// The same weights on complex samples.
std::complex<double> complex_cubic_interpol(const std::vector<std::complex<double>>& y, int n,
                                            double p);
// Value at a over increasing abscissae x(1..n) (n >= 3): blend of two parabolas,
// 0.0 outside [x(1) - 0.1, x(n) + 0.1].
double cubic_irreg_interpol(double a, const std::vector<double>& y, const std::vector<double>& x,
                            int n);
// Three-point Lagrange weights w[0..2] at a for the nodes x(k-1), x(k), x(k+1).
void lagrange_2nd_interpol(const std::vector<double>& x, double a, int k, double w[3]);
// Value and derivatives at (x, y) in the table T(i, j) = T[(j-1)*nx + i-1] sampled
// at x0 + (i-1) dx, y0 + (j-1) dy. out[0..3] = f, df/dx, df/dy, d2f/dx2 (order >= 1),
// out[4..5] = d2f/dxdy, d2f/dy2 (order 2); outputs not selected are not written.
void cubic_2d_interpol(double x, double y, const std::vector<double>& t, int order, double x0,
                       double y0, double dx, double dy, int nx, int ny, double out[6]);
// Value at (x, y) of a table of complex 3-vectors C(k, i, j) = c[(k-1) + 3*((i-1) + nx*(j-1))].
void cubic_2d_complex_interpol(double x, double y, const std::vector<std::complex<double>>& c,
                               double x0, double y0, double dx, double dy, int nx, int ny,
                               std::complex<double> out[3]);

// First derivatives d(1..n) of the not-a-knot cubic spline through (x, y); d is
// sized to n. listing "on" lists the samples in the result file. status 0 / 1.
void piecewise_spline_init(int n, const std::vector<double>& x, const std::vector<double>& y,
                           std::vector<double>& d, const std::string& listing, int& status);
// Periodic spline of period p through (x, y): appends the closing sample
// x(1) + p when x(n) is not already there, then one more sample x(2) + p, so the
// spline covers N + 1 samples (N = n or n + 1). x, y and d are grown as needed.
void periodic_spline_init(int n, std::vector<double>& x, std::vector<double>& y,
                          std::vector<double>& d, double p, const std::string& listing,
                          int& status);
// Value f (and f1, f2 as order selects: 0 f, 1 f and f1, else all) of the spline
// at a in [x(1), x(n)]; a point outside gives status 1 and a report.
void spline_calc(int n, const std::vector<double>& x, const std::vector<double>& y,
                 const std::vector<double>& d, double a, int order, double& f, double& f1,
                 double& f2, int& status);
// The periodic evaluation: a is reduced into the period first. status is 0.
void periodic_spline_calc(int n, const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& d, double p, double a, int order, double& f,
                          double& f1, double& f2, int& status);

// Status of the last listing line written by a setup routine.
int interpol_listing_status();

}  // namespace vexil::numlib
