// sources/cyl_waveguide_radiation_kernels.cpp — the per-direction mode radiation
// functions; they run on the feed loop's threads, so nothing here allocates,
// locks or reports.
#include <array>
#include <cmath>

#include "core/constants.hpp"
#include "numlib/bessel.hpp"
#include "sources/cyl_waveguide_radiation.hpp"
#include "sources/swe_coef_store.hpp"

namespace vexil::sources {

namespace {

using cplx = std::complex<double>;
// Thresholds and constants kept as the single-precision values they were given as.
constexpr double axis_sin = static_cast<double>(1.0e-4f);      // |sin theta| of the axis
constexpr double limit_gap = static_cast<double>(0.001f);      // ||u| - chi| of the limit forms
constexpr double romberg_tolerance = static_cast<double>(1.0e-4f);
constexpr double four_sqrt2 = static_cast<double>(5.656854f);  // 4 sqrt 2
constexpr int romberg_max_levels = 10, romberg_min_levels = 4;

constexpr float te_chi[6][5] = {
    {3.83171f, 7.01559f, 10.17347f, 13.32369f, 16.47063f},
    {1.84118f, 5.33144f, 8.53632f, 11.70600f, 14.86359f},
    {3.05424f, 6.70613f, 9.96947f, 13.17037f, 16.34752f},
    {4.20119f, 8.01524f, 11.34592f, 14.58585f, 17.78875f},
    {5.31755f, 9.28240f, 12.68191f, 15.96411f, 19.19603f},
    {6.41562f, 10.51986f, 13.98719f, 17.31284f, 20.57551f}};
constexpr float tm_chi[6][5] = {
    {2.40483f, 5.52008f, 8.65373f, 11.79153f, 14.93092f},
    {3.83171f, 7.01559f, 10.17347f, 13.32369f, 16.47063f},
    {5.13562f, 8.41724f, 11.61984f, 14.79595f, 17.95982f},
    {6.38016f, 9.76102f, 13.01520f, 16.22347f, 19.40942f},
    {7.58834f, 11.06471f, 14.37254f, 17.61597f, 20.82693f},
    {8.77148f, 12.33860f, 15.70017f, 18.98013f, 22.21780f}};

bool legal(int m, int n) { return m >= 0 && m <= kCylModeMaxM && n >= 1 && n <= kCylModeMaxN; }

// j^p for p >= 0.
cplx j_power(int p) {
  static constexpr cplx powers[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  return powers[p % 4];
}

// Steps 1-3 common to both mode types: the mode checks, chi, xi, u and the
// J-values at chi. false with the issue filled when the mode cannot radiate.
bool prepare(CylModeContext& ctx, const CylWaveguide& wg, bool te, double& xi,
             std::array<double, 3>& j_chi, CylModeFault& issue) {
  const int m = ctx.m, n = ctx.n;
  if (!legal(m, n)) {
    issue.fault = CylModeFault::illegal_mode;
    issue.te = te;
    issue.m = m;
    issue.n = n;
    return false;
  }
  const double chi = te ? te_chi[m][n - 1] : tm_chi[m][n - 1];
  const double ratio = chi / wg.ka;
  const double root_arg = 1.0 - ratio * ratio;
  if (root_arg <= 0.0) {
    issue.fault = CylModeFault::below_cut_off;
    issue.te = te;
    issue.m = m;
    issue.n = n;
    issue.cut_off_radius = chi / (wg.ka / wg.a);
    return false;
  }
  const double beta = std::sqrt(root_arg);
  xi = te ? beta : 1.0 / beta;
  ctx.chi = chi;
  ctx.u = wg.ka * ctx.sin_theta;
  numlib::besm(chi, m, j_chi);
  return true;
}

// The integral of fcyl over [0, 1] with the sign s; the warning flag is set when
// it does not converge (the last estimate is used).
cplx aperture_integral(CylModeContext& ctx, const CylWaveguide& wg, int s, CylModeFault& issue,
                       bool te) {
  ctx.s = s;
  const CylModeContext& c = ctx;
  cplx previous, result;
  int levels = 0;
  const int status = crmbg([&c, &wg](double t) { return fcyl(c, wg, t); }, 0.0, 1.0,
                           romberg_tolerance, romberg_max_levels, romberg_min_levels, false,
                           previous, result, levels);
  if (status != 0 && !issue.romberg_warning) {
    issue.romberg_warning = true;
    issue.te = te;
    issue.m = ctx.m;
    issue.n = ctx.n;
  }
  return result;
}

}  // namespace

double cyl_te_mode_constant(int m, int n) { return legal(m, n) ? te_chi[m][n - 1] : 0.0; }
double cyl_tm_mode_constant(int m, int n) { return legal(m, n) ? tm_chi[m][n - 1] : 0.0; }

cplx fcyl(const CylModeContext& ctx, const CylWaveguide& wg, double t) {
  std::array<double, 3> ju, jc;
  numlib::besm(ctx.u * t, ctx.m, ju);
  numlib::besm(ctx.chi * t, ctx.m, jc);
  const double radial = t * (ju[0] * jc[0] + ctx.s * ju[2] * jc[2]);
  const double kat = wg.ka * t;
  const double delta = std::sqrt(wg.k_lax * wg.k_lax + kat * kat) - wg.k_lax;
  return radial * cplx(std::cos(delta), -std::sin(delta));
}

namespace {

// tecyl and tmcyl: the common checks, then the mode type's closed forms or its
// two aperture integrals.
int mode_radiation(bool te, CylModeContext& ctx, double psi, const CylWaveguide& wg,
                   double l_ax, double& xi, cplx& a, cplx& b, CylModeFault& issue) {
  std::array<double, 3> jc;
  double ratio = 0.0;
  if (!prepare(ctx, wg, te, ratio, jc, issue)) return 1;
  xi = ratio;
  const int m = ctx.m;
  const double chi = ctx.chi, u = ctx.u;
  const double d = jc[0] - jc[2];  // 2 J'_M(chi)
  double c;
  if (te)
    c = m == 0 ? 2.0 / (chi * jc[1]) : (2.0 / jc[1]) * std::sqrt(2.0 / (chi * chi - m * m));
  else
    c = (m == 0 ? 4.0 : four_sqrt2) / (chi * d);
  if (l_ax > 0.0) {
    // Flared horn: TE takes I(-1) for A and I(+1) for B, TM the other way round
    // (each evaluated in that order).
    const cplx k = core::kPi * wg.a * chi * c * j_power(m + 1);
    const cplx first = aperture_integral(ctx, wg, te ? -1 : +1, issue, te);
    const cplx second = aperture_integral(ctx, wg, te ? +1 : -1, issue, te);
    if (te) {
      a = -k * first * std::sin(psi);
      b = k * second * std::cos(psi);
    } else {
      a = k * first * std::cos(psi);
      b = k * second * std::sin(psi);
    }
    return 0;
  }
  std::array<double, 3> ju;
  numlib::besm(u, m, ju);
  const bool near_chi = std::fabs(std::fabs(u) - chi) < limit_gap;
  if (te) {
    const cplx k = 2.0 * core::kPi * wg.a * c * j_power(m + 1);
    if (std::fabs(ctx.sin_theta) > axis_sin)
      a = -k * (jc[1] * m * ju[1] / u * std::sin(psi));
    else
      a = m == 1 ? -k * (jc[1] * 0.5 * std::sin(psi)) : cplx(0.0, 0.0);
    if (!near_chi) {
      const double q = u / chi;
      b = k * (jc[1] * 0.5 * (ju[0] - ju[2]) / (1.0 - q * q) * std::cos(psi));
    } else {
      const double mc = m / chi;
      b = k * (0.5 * chi * jc[1] * jc[1] * (1.0 - mc * mc) * std::cos(psi));
    }
  } else {
    const cplx k = 2.0 * core::kPi * wg.a * chi * u * c * j_power(m + 1);
    if (!near_chi)
      a = k * (0.5 * ju[1] * d / (u * u - chi * chi) * std::cos(psi));
    else
      a = k * (d * d / (8.0 * chi) * std::cos(psi));
    b = 0.0;
  }
  return 0;
}

}  // namespace

int tecyl(CylModeContext& ctx, double psi, const CylWaveguide& wg, double l_ax, double& xi,
          cplx& a, cplx& b, CylModeFault& issue) {
  return mode_radiation(true, ctx, psi, wg, l_ax, xi, a, b, issue);
}

int tmcyl(CylModeContext& ctx, double psi, const CylWaveguide& wg, double l_ax, double& xi,
          cplx& a, cplx& b, CylModeFault& issue) {
  return mode_radiation(false, ctx, psi, wg, l_ax, xi, a, b, issue);
}

}  // namespace vexil::sources
