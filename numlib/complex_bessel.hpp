// numlib/complex_bessel.hpp — support routines of the complex Bessel function
// unit: machine constants, complex arithmetic on (real, imaginary) pairs, the
// hyperbolic sine and cosine, the underflow check of scaled values and ln Gamma.
// Every argument is passed by reference, complex numbers as two doubles. No
// writable state and no allocation: every routine is safe inside parallel loops.
#pragma once

namespace vexil::numlib {

// Machine constants of IEEE double precision (index 1..5); another index writes
// " D1MACH - I OUT OF BOUNDS" and the index on standard output and ends the run.
double d1mach(const int& i);
// Integer and floating-point model constants (index 1..16); another index writes
// "1ERROR    1 IN I1MACH - I OUT OF BOUNDS" on standard output and ends the run.
int i1mach(const int& i);

// |a|, without overflow for large parts.
double zabs(const double& zr, const double& zi);
// c = a / b.
void zdiv(const double& ar, const double& ai, const double& br, const double& bi, double& cr,
          double& ci);
// b = exp(a).
void zexp(const double& ar, const double& ai, double& br, double& bi);
// b = log(a), principal branch; ierr 1 for a = 0.
void zlog(const double& ar, const double& ai, double& br, double& bi, int& ierr);
// c = a b.
void zmlt(const double& ar, const double& ai, const double& br, const double& bi, double& cr,
          double& ci);
// b = sqrt(a), principal branch.
void zsqrt(const double& ar, const double& ai, double& br, double& bi);
// sinh(z) and cosh(z).
void zshch(const double& zr, const double& zi, double& cshr, double& cshi, double& cchr,
           double& cchi);
// nz = 1 when the smaller part of y is at most ascle and the larger part is below
// smaller / tol: scaled back, the value would underflow; else 0.
void zuchk(const double& yr, const double& yi, int& nz, const double& ascle, const double& tol);
// ln Gamma(z) for z > 0 (integers up to 100 from a table); ierr 1 (result 0) for z <= 0.
double dgamln(const double& z, int& ierr);

}  // namespace vexil::numlib
