// numlib/spline1d.hpp — B-splines of one variable: interpolation by splines of
// order k, the banded solver it uses, B-spline values at a point, conversion to
// piecewise-polynomial form, its evaluation, and the knot-interval search.
// Arrays are 1-based in meaning (element i - 1 holds entry i).
// Main thread only: bsplvb keeps the order J it reached and its two work arrays
// (sized to the order asked for), interv keeps where its next search starts.
#pragma once
#include <vector>

namespace vexil::numlib {

// B-spline coefficients bcoef(1..n) of the spline of order k with knots
// t(1..n+k) interpolating gtau at tau; q is (2k - 1) n of work. iflag 1
// success; 2 when the system is singular (a line on standard output).
void splint(const double* tau, const double* gtau, const double* t, int n, int k, double* q,
            double* bcoef, int& iflag);
// LU factorisation without pivoting of the band matrix w (nroww rows, nrow
// columns, w(i - j + nbandu + 1, j) = a(i, j)). iflag 1 success, 2 singular.
void banfac(double* w, int nroww, int nrow, int nbandl, int nbandu, int& iflag);
// Solves with the factors of banfac; b(1..nrow) is replaced by the solution.
void banslv(const double* w, int nroww, int nrow, int nbandl, int nbandu, double* b);
// Values biatx(1..jhigh) at x of the B-splines of order jhigh nonzero on
// [t(left), t(left+1)); index 1 starts at order 1, 2 continues from the saved order.
void bsplvb(const double* t, int jhigh, int index, double x, int left, double* biatx);
// Piecewise-polynomial form brk(1..l+1), coef(k, l) of the spline; scrtch is k x k.
void bsplpp(const double* t, const double* bcoef, int n, int k, double* scrtch, double* brk,
            double* coef, int& l);
// Value at x of the jderiv-th derivative of the piecewise polynomial (0 when jderiv >= k).
double ppvalu(const double* brk, const double* coef, int l, int k, double x, int jderiv);
// left = the largest index with xt(left) <= x; mflag -1 below xt(1), 1 at or
// beyond xt(lxt), else 0.
void interv(const double* xt, int lxt, double x, int& left, int& mflag);

// The saved order of bsplvb and the start of the next interv search.
int bsplvb_saved_order();
int interv_saved_start();

}  // namespace vexil::numlib
