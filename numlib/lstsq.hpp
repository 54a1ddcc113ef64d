// numlib/lstsq.hpp — least-squares minimiser of m residuals in n parameters:
// damped Gauss-Newton (Levenberg-Marquardt) on the normal equations with a
// difference Jacobian refreshed by rank-one updates, and the LINPACK/BLAS
// routines it solves with. Main thread only: the work arrays and the message
// buffer are module state, and the residual routine must not call it again.
// dppfa, dppsl, ddot and daxpy keep no state and are safe on any thread.
#pragma once
#include <functional>
#include <vector>

namespace vexil::numlib {

// Residual routine: reads x(1..n), writes f(1..m); may set stop to end the run.
using ResidualRoutine = std::function<void(int n, int m, const double* x, double* f, bool& stop)>;

// Minimises the sum of squares of the residuals from the start point x. code on
// entry: 1 writes a trace line per trial to the result file; on return the
// termination code 1..7 (small step, small change of the sum, change below
// rounding, damping too large, maxit trials, stop asked, stalled). x and fvec
// (grown to n and m) hold the last accepted point and its residuals. status 1
// only with a report (sizes below 1, work arrays not obtained).
void least_square_opt(const ResidualRoutine& residuals, int m, int n, double tolx, double tolf,
                      int maxit, double lambda0, std::vector<double>& x, std::vector<double>& fvec,
                      int& code, int& status);

// Cholesky factorisation of a symmetric positive-definite matrix in packed upper
// storage ((i, j), i <= j, at j(j - 1)/2 + i); info 0 or the order of the first
// leading minor that is not positive definite.
void dppfa(double* ap, int n, int& info);
// Solves with the factor of dppfa; b is overwritten.
void dppsl(const double* ap, int n, double* b);
// Dot product of n entries with strides incx and incy.
double ddot(int n, const double* dx, int incx, const double* dy, int incy);
// dy := dy + da dx over n entries with strides.
void daxpy(int n, double da, const double* dx, int incx, double* dy, int incy);

// Sizes of the work arrays (trial parameters, trial residuals, packed matrix).
void least_square_opt_work_sizes(int& n, int& m, int& packed);

}  // namespace vexil::numlib
