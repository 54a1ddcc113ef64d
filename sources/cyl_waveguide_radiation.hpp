// sources/cyl_waveguide_radiation.hpp — far-field radiation of one TE or TM mode
// (azimuthal index M 0..5, radial index N 1..5) of a circular waveguide of radius
// a through its open end: a plain aperture (closed forms) or the aperture of a
// flared horn with a spherical phase error (complex Romberg integration of fcyl).
// tecyl and tmcyl give the theta and phi factors A, B of the mode's far field and
// its modal ratio xi (beta/k for TE, k/beta for TM); a waveguide feed weights
// A (1/g + g cos theta) and -B (g + cos theta / g), g = sqrt(xi), over its modes.
//
// Threads: tecyl, tmcyl, fcyl and the mode constants are pure: they read the
// caller's waveguide record and write only the caller's per-thread context and
// outputs; they allocate nothing and never report, so they may run on any number
// of loop threads. A failure (illegal mode, mode below cut-off) and the Romberg
// warning come back in a CylModeFault; the caller reports it after its loop on
// the main thread with report_cyl_mode_fault / report_cyl_mode_warning.
#pragma once
#include <complex>

namespace vexil::sources {

inline constexpr int kCylModeMaxM = 5;  // M 0..5
inline constexpr int kCylModeMaxN = 5;  // N 1..5

// chi of TE_MN (N-th zero of J'_M) and of TM_MN (N-th zero of J_M), the stored
// single-precision values of five decimals; 0 outside M 0..5, N 1..5.
double cyl_te_mode_constant(int m, int n);
double cyl_tm_mode_constant(int m, int n);

// What the waveguide feed's record gives the mode functions.
struct CylWaveguide {
  double a = 0.0;      // aperture radius, m
  double ka = 0.0;     // k a at the feed's current frequency
  double k_lax = 0.0;  // k L_ax, L_ax the axial length of the horn
};

// Per-thread evaluation context: the caller fills m, n, cos_theta and sin_theta
// before each call; tecyl/tmcyl write u = ka sin(theta), chi and the sign s of
// the integral that fcyl evaluates.
struct CylModeContext {
  int m = 0;
  int n = 1;
  double cos_theta = 1.0;
  double sin_theta = 0.0;
  double u = 0.0;
  double chi = 0.0;
  int s = 1;
};

// Failure or warning of one evaluation, for the main thread to report.
struct CylModeFault {
  enum Fault { none = 0, illegal_mode = 1, below_cut_off = 2 };
  Fault fault = none;
  bool te = true;              // mode type of the failing or warning call
  int m = 0, n = 0;            // its indices
  double cut_off_radius = 0.0; // chi / k, m (below cut-off)
  bool romberg_warning = false;  // an integral of a flared horn did not converge
};

// psi = M (phi - rotation of the mode); l_ax <= 0: plain waveguide. status 0, or
// 1 with issue.fault set (outputs then untouched).
int tecyl(CylModeContext& ctx, double psi, const CylWaveguide& wg, double l_ax, double& xi,
          std::complex<double>& a, std::complex<double>& b, CylModeFault& issue);
int tmcyl(CylModeContext& ctx, double psi, const CylWaveguide& wg, double l_ax, double& xi,
          std::complex<double>& a, std::complex<double>& b, CylModeFault& issue);
// Integrand of the flared-horn aperture integral at the normalised radius t:
// t [J_{M-1}(u t) J_{M-1}(chi t) + s J_{M+1}(u t) J_{M+1}(chi t)] exp(-j delta(t)),
// delta(t) = sqrt(k_lax^2 + (ka t)^2) - k_lax.
std::complex<double> fcyl(const CylModeContext& ctx, const CylWaveguide& wg, double t);

// Main thread: the FATAL of a failed evaluation under "TECYL" or "TMCYL" with its
// lines; returns 1 (0 and nothing sent when issue.fault is none).
int report_cyl_mode_fault(const CylModeFault& issue);
// Main thread: the WARNING of an integral that did not converge.
void report_cyl_mode_warning(bool te);

}  // namespace vexil::sources
