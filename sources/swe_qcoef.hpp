// sources/swe_qcoef.hpp — spherical-wave coefficients Q(s, m, n) of a field
// sampled on a complete sphere grid, with the coefficient counts that fix the
// layout of a set's q array.
//
// Layout of q (0-based): block m = 0 holds Q(1,0,n), Q(2,0,n) for n = 1..N;
// block m >= 1 starts after nqtotl(N, m - 1) elements and holds Q(1,-m,n),
// Q(2,-m,n), Q(1,m,n), Q(2,m,n) for n = m..N.
//
// swe_qcoef works in the time convention exp(-i omega t): callers working with
// exp(+j omega t) conjugate the samples before the call and the coefficients
// after it.
//
// swe_qcoef reports its progress and time estimate through a LoopProgress
// over work units of about one multiply-add each, counted per transform and
// per azimuthal index.
//
// Thread contract: nqtotl, nqcoef and powfac are pure. swe_qcoef writes the
// result file, the terminal and the message system: main thread only, as are
// the progress hooks and the last progress.
#pragma once
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "core/loop_progress.hpp"
#include "sources/swe_coef_store.hpp"

namespace vexil::sources {

// Coefficients of azimuthal indices 0..m at polar limit n: 2n + 2m(2n - m + 1);
// 0 when m < 0, n < 1 or m > n.
int nqtotl(int n, int m);
// Coefficients of azimuthal index m: 2n for m = 0, 4(n - m + 1) for 1 <= m <= n;
// 0 when m < 0, n < 1 or m > n.
int nqcoef(int n, int m);
// sqrt(n(n+1)/(2n+1) (n+m)!/(n-m)!).
double powfac(int n, int m);
// Table a(k) = C(2k, k)/4^k for k = 0..n+1 (a resized to n + 2), the weights of
// the rotation coefficients at pi/2 in the expansion.
void binoma(int n, std::vector<double>& a);

// Expands the tangential samples into coef. Samples: n_theta x n_phi values,
// theta index fastest, theta_j = j pi/(n_theta - 1) (both poles), phi_k =
// 2 pi k/n_phi; both arrays are overwritten as workspace. near_field: samples
// at radius r with k r = kr (else a far pattern, kr unused). power_norm "on":
// coefficients normalised to a total power of 1. In: coef.nmax (>= 1 limits N)
// and coef.mmax (>= 0 limits M). Writes the power tables to the result file,
// warns when the two highest polar indices carry more than 0.1% of the power.
// 0, or 1 after a FATAL under "SWE_QCOEF" (also for odd n_phi, n_phi < 4,
// n_theta < 2, too short sample arrays, and a near field at kr <= 0).
int swe_qcoef(int obj_no, std::vector<std::complex<double>>& e_theta,
              std::vector<std::complex<double>>& e_phi, int n_theta, int n_phi, bool near_field,
              double kr, const std::string& power_norm, SweCoef& coef);

// The progress of the latest swe_qcoef: its work units, those counted, and
// the estimates it handed on.
struct SweQcoefProgress {
  std::int64_t total = 0, finished = 0;
  int estimates = 0;
  double first_estimate = 0.0, last_estimate = 0.0;
};
SweQcoefProgress swe_qcoef_last_progress();
// The clock and estimate sink of the progress (nullptr: the wall clock and
// the timer tree).
void swe_qcoef_progress_hooks(core::LoopClock clock, core::LoopEstimateSink sink);
// Work units of an expansion of n_theta x n_phi samples to nmax, mmax.
std::int64_t swe_qcoef_work_units(int n_theta, int n_phi, int nmax, int mmax);

}  // namespace vexil::sources
