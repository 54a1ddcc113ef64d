// sources/swe_field.hpp — the field of a spherical-wave coefficient set at one
// point (k r, theta, phi) of the feed's frame, in the kernel's time convention
// exp(+j omega t): radial functions from spherical Hankel functions of the
// second kind, the common factor exp(-j k r)/(k r) left out. The set holds the
// conjugates of the coefficients of sources/swe_qcoef.hpp.
//
// Thread contract: swe_coef_field, znyn, fldazm and nassle are pure per-point
// kernels (sources/swe_field_kernels.cpp): they read the set, write only their
// outputs and the caller's SweWork, never allocate once the work arrays are
// reserved, and never reach the message system; a failure comes back as a
// status and a SweFault. Give each thread its own SweWork and reserve it before
// the loop. report_swe_fault and besneu send and queue messages: main thread
// only.
#pragma once
#include <complex>
#include <vector>

#include "sources/swe_coef_store.hpp"

namespace vexil::sources {

// The theta-independent factors of the Legendre recurrence at (m, n).
struct LegendreStep {
  double k0 = 0, q0 = 0, nk = 0, beta = 0, gamma = 0;  // recurrence (n >= max(1, m) + 2)
  double g = 0, scale = 0, rn = 0;  // (-1)^m sqrt((2n+1)/2), -0.5 sqrt(n(n+1)) g, sqrt(n(n+1))
};

// Working arrays of one thread: radial functions R1, R2 (n = 0..N) in real and
// imaginary parts, the Legendre functions PN, PS, PD (n = 1..N, index n), and
// the Legendre recurrence factors for m = 0..M, n = 0..N.
struct SweWork {
  int capacity = -1;        // the N the arrays hold
  int steps_n = -1, steps_m = -1;  // the N and M of the factor table
  std::vector<double> r1_re, r1_im, r2_re, r2_im;
  std::vector<double> pn, ps, pd;
  std::vector<double> jn, yn, jd, yd;
  std::vector<LegendreStep> steps;  // index m (steps_n + 1) + n
};

// What failed in a field evaluation; composed into the report chain by
// report_swe_fault on the main thread.
struct SweFault {
  enum Code {
    kNone = 0,
    kAllocRadial,    // "Not able to allocate array for spherical Bessel functions"
    kAllocLegendre,  // "Not able to allocate array for Legendre functions"
    kRadialNmax,     // znyn with N < 1
    kAzimuthRange,   // fldazm with m < 0 or max(1, m) > N
    kAzimuthCount,   // fldazm with fewer coefficients than nqcoef(N, m)
    kLegendreRange,  // nassle with m < 0 or max(1, m) > N
  };
  int code = kNone;
  int m = 0, nmax = 0, nqsmn = 0, ncoef = 0;  // the values the report lines show
  // Keeps the first failure; returns status 1.
  int set(int c, int m_value, int n_value, int nqsmn_value = 0, int ncoef_value = 0) {
    if (code == kNone) {
      code = c;
      m = m_value;
      nmax = n_value;
      nqsmn = nqsmn_value;
      ncoef = ncoef_value;
    }
    return 1;
  }
};

// Grows work to hold N = nmax and the factors of m = 0..mmax; 0, or 1 after a
// failed allocation (fault set, the capacities unchanged). Nothing is
// allocated when work already holds them. swe_coef_field reserves for itself
// when the caller did not, so only a first call on unreserved work allocates.
int swe_work_reserve(SweWork& work, int nmax, int mmax, SweFault& fault);

// E and H (r, theta, phi) of the set at (kr, theta, phi): near_far 1 near
// field (radial components included, modes with n > kr left out), 2 (or
// kr <= 0) far pattern; eh 1 E only, 2 H only, else both. n_used / m_used >= 0
// replace the set's nmax / mmax; q is laid out by nmax_stored. 0, or 1 with
// fault set (E and H then hold the unscaled sums of the m completed so far;
// untouched after an allocation failure).
int swe_coef_field(const SweCoef& coef, double kr, double theta, double phi, int near_far, int eh,
                   std::complex<double> e[3], std::complex<double> h[3], SweWork& work,
                   SweFault& fault, int n_used = -1, int m_used = -1);

// Radial functions R1(n), R2(n), n = 0..nmax, into work (reserved for nmax):
// i^n in the far field, x exp(ix) times combinations of j_n and y_n of x = kr
// in the near field. 0, or 1 for nmax < 1.
int znyn(double kr, int nmax, bool near_field, SweWork& work, SweFault& fault);
// Field of azimuthal index m from its coefficient block (ncoef values);
// work is reserved for (nmax, m) and holds the radial functions. 0; 1 for a bad m or nmax; 100 (+1) for a
// short block.
int fldazm(double kr, double theta, double phi, int m, int nmax, const std::complex<double>* block,
           int ncoef, bool near_field, SweWork& work, std::complex<double> e[3],
           std::complex<double> h[3], SweFault& fault);
// Normalised associated Legendre functions PN, PS = PN/sin theta and PD =
// dPN/dtheta for n = max(1, m)..nmax at index n (indices 1..m-1 zeroed);
// arrays of nmax + 1 values. No division by sin theta: finite at the poles.
// 0, or 1 for m < 0 or max(1, m) > nmax.
int nassle(int m, int nmax, double theta, double* pn, double* ps, double* pd, SweFault& fault);
// Spherical Bessel j_n, Neumann y_n and (x z_n)'/x for n = 0..nmax (arrays of
// nmax + 1 values): Miller's downward recurrence for nmax >= x, else upward.
// x > 0, nmax >= 1 (not checked).
void spherical_bessel_neumann(double x, int nmax, double* j, double* y, double* jd, double* yd);

// Sends the FATAL chain of a failed swe_coef_field on obj_no; returns 1.
int report_swe_fault(int obj_no, const SweFault& fault);
// The last text of that chain (static), for callers that pass on a tag and text.
const char* swe_fault_text(const SweFault& fault);

// Stand-alone spherical Bessel and Neumann functions with their derivative
// terms (vectors resized to nmax + 1). 0; 1 for x <= 0, 2 for nmax < 1, with
// the lines queued for the caller's next report and no results.
int besneu(double x, int nmax, std::vector<double>& j, std::vector<double>& y, std::vector<double>& jd,
           std::vector<double>& yd);

}  // namespace vexil::sources
