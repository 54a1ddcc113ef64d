// numlib/complex_bessel.hpp — Bessel, Hankel and Airy functions of complex
// argument and real non-negative order, with their support routines: machine
// constants, complex arithmetic on (real, imaginary) pairs, the hyperbolic sine
// and cosine, the underflow check of scaled values and ln Gamma.
// Every argument is passed by reference, complex numbers as two doubles, and a
// sequence of n values as two caller-owned arrays of n doubles. No writable state
// and no allocation: every routine is safe inside parallel loops.
//
// Member k (1..n) of a sequence has order fnu + k - 1. kode 1: unscaled; kode 2:
// scaled (H exp(-i(3-2m)z), I exp(-|Re z|), J and Y exp(-|Im z|), K exp(z),
// Ai exp(zeta), Bi exp(-|Re zeta|), zeta = (2/3) z^(3/2)). nz counts members set
// to zero by underflow. ierr: 0 normal, 1 input error, 2 overflow, 3 less than
// half precision (values computed), 4 complete loss of significance, 5 the
// algorithm did not terminate.
#pragma once

namespace vexil::numlib {

// Hankel functions H(m) (m = 1, 2); z = 0 is an input error.
void zbesh(const double& zr, const double& zi, const double& fnu, const int& kode, const int& m,
           const int& n, double* cyr, double* cyi, int& nz, int& ierr);
// Modified Bessel functions I.
void zbesi(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, int& ierr);
// Bessel functions J.
void zbesj(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, int& ierr);
// Modified Bessel functions K; z = 0 is an input error.
void zbesk(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, int& ierr);
// Bessel functions Y, formed from I and K of -i z; cwrk: work arrays of n doubles.
void zbesy(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, double* cwrkr, double* cwrki, int& ierr);
// Airy function Ai (id 0) or Ai' (id 1).
void zairy(const double& zr, const double& zi, const int& id, const int& kode, double& air,
           double& aii, int& nz, int& ierr);
// Airy function Bi (id 0) or Bi' (id 1).
void zbiry(const double& zr, const double& zi, const int& id, const int& kode, double& bir,
           double& bii, int& ierr);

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
