// Radiation of circular waveguide modes: the mode constants, xi of TE11 at
// ka = 2, the refusals and their reports, the far-field factors of plain and
// flared apertures against a direct 2-D quadrature of the aperture field's
// Fourier transform (with the mode field built here from libm's Bessel
// functions and normalised by its own quadrature), the limit forms, the
// flared horn tending to the plain aperture, the power of the normalised
// pattern by two quadratures, and parallel evaluation equal to serial.
#include "sources/cyl_waveguide_radiation.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include "sources/swe_coef_store.hpp"
#include "sources_support.hpp"

using namespace vexil::sources;

namespace {

using cplx = std::complex<double>;
constexpr double pi = std::numbers::pi;

// 16-point Gauss-Legendre nodes and weights on [-1, 1] (positive half).
constexpr double gl_x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                            0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                            0.9445750230732326, 0.9894009349916499};
constexpr double gl_w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                            0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                            0.0622535239386479, 0.0271524594117541};

// Composite 16-point Gauss-Legendre over [lo, hi] in `panels` panels.
template <typename F>
auto gauss(F f, double lo, double hi, int panels) {
  decltype(f(lo)) sum{};
  const double h = (hi - lo) / panels;
  for (int p = 0; p < panels; ++p) {
    const double mid = lo + (p + 0.5) * h, half = 0.5 * h;
    for (int g = 0; g < 8; ++g)
      sum += gl_w[g] * half * (f(mid - half * gl_x[g]) + f(mid + half * gl_x[g]));
  }
  return sum;
}

double jd(int m, double x) { return m == 0 ? -::jn(1, x) : 0.5 * (::jn(m - 1, x) - ::jn(m + 1, x)); }

struct Mode {
  bool te;
  int m, n;
};

// Transverse aperture field of a mode on the unit disc (its rotation 0):
// TE (M/r) J_M(chi r) sin(M p) r^ + chi J'_M(chi r) cos(M p) p^,
// TM chi J'_M(chi r) cos(M p) r^ - (M/r) J_M(chi r) sin(M p) p^.
void aperture_field(const Mode& md, double chi, double r, double p, double& ex, double& ey) {
  const double jm_over_r = r > 0 ? md.m * ::jn(md.m, chi * r) / r : (md.m == 1 ? 0.5 * chi : 0.0);
  const double d = chi * jd(md.m, chi * r);
  double er, ep;
  if (md.te) {
    er = jm_over_r * std::sin(md.m * p);
    ep = d * std::cos(md.m * p);
  } else {
    er = d * std::cos(md.m * p);
    ep = -jm_over_r * std::sin(md.m * p);
  }
  ex = er * std::cos(p) - ep * std::sin(p);
  ey = er * std::sin(p) + ep * std::cos(p);
}

double chi_of(const Mode& md) {
  return md.te ? cyl_te_mode_constant(md.m, md.n) : cyl_tm_mode_constant(md.m, md.n);
}

// Root of the power of the aperture field over the unit disc.
double field_norm(const Mode& md) {
  const double chi = chi_of(md);
  const double power = gauss(
      [&](double r) {
        double ring = 0;
        for (int j = 0; j < 64; ++j) {
          double ex, ey;
          aperture_field(md, chi, r, 2 * pi * j / 64, ex, ey);
          ring += ex * ex + ey * ey;
        }
        return r * ring * 2 * pi / 64;
      },
      0.0, 1.0, 8);
  return std::sqrt(power);
}

// theta and phi projections of the Fourier transform of the aperture field
// (times the horn's phase exp(-j delta)) towards (theta, phi).
void transform(const Mode& md, const CylWaveguide& wg, double theta, double phi, cplx& p_theta,
               cplx& p_phi) {
  const double chi = chi_of(md), u = wg.ka * std::sin(theta);
  constexpr int n_p = 96;
  const auto weighted = [&](double r) {
    const double delta =
        wg.k_lax > 0 ? std::sqrt(wg.k_lax * wg.k_lax + wg.ka * wg.ka * r * r) - wg.k_lax : 0.0;
    cplx gx = 0, gy = 0;
    for (int j = 0; j < n_p; ++j) {
      const double p = 2 * pi * j / n_p;
      double ex, ey;
      aperture_field(md, chi, r, p, ex, ey);
      const cplx w = std::polar(r * 2 * pi / n_p, u * r * std::cos(phi - p) - delta);
      gx += ex * w;
      gy += ey * w;
    }
    return std::array<cplx, 2>{gx, gy};
  };
  std::array<cplx, 2> f{};
  const double h = 1.0 / 12;
  for (int q = 0; q < 12; ++q) {
    const double mid = (q + 0.5) * h, half = 0.5 * h;
    for (int g = 0; g < 8; ++g)
      for (double r : {mid - half * gl_x[g], mid + half * gl_x[g]}) {
        const auto v = weighted(r);
        f[0] += gl_w[g] * half * v[0];
        f[1] += gl_w[g] * half * v[1];
      }
  }
  p_theta = f[0] * std::cos(phi) + f[1] * std::sin(phi);
  p_phi = -f[0] * std::sin(phi) + f[1] * std::cos(phi);
}

int radiate(const Mode& md, const CylWaveguide& wg, double l_ax, double theta, double phi,
            double& xi, cplx& a, cplx& b, CylModeFault& issue) {
  CylModeContext ctx;
  ctx.m = md.m;
  ctx.n = md.n;
  ctx.cos_theta = std::cos(theta);
  ctx.sin_theta = std::sin(theta);
  const double psi = md.m * phi;
  return md.te ? tecyl(ctx, psi, wg, l_ax, xi, a, b, issue) : tmcyl(ctx, psi, wg, l_ax, xi, a, b, issue);
}

}  // namespace

TEST(CylWaveguideRadiation, ModeConstantsAreTheFiveDecimalZeros) {
  struct Row {
    bool te;
    int m, n;
    double value;
  };
  const Row rows[] = {{true, 0, 1, 3.83171},  {true, 0, 5, 16.47063}, {true, 1, 1, 1.84118},
                      {true, 1, 4, 11.70600}, {true, 5, 1, 6.41562},  {true, 5, 5, 20.57551},
                      {false, 0, 1, 2.40483}, {false, 0, 5, 14.93092}, {false, 5, 1, 8.77148},
                      {false, 5, 5, 22.21780}, {false, 2, 1, 5.13562}};
  for (const Row& r : rows) {
    const double v = r.te ? cyl_te_mode_constant(r.m, r.n) : cyl_tm_mode_constant(r.m, r.n);
    EXPECT_EQ(v, static_cast<double>(static_cast<float>(r.value))) << r.te << r.m << r.n;
  }
  // Every entry is the Bessel zero to five decimals.
  for (int m = 0; m <= 5; ++m)
    for (int n = 1; n <= 5; ++n) {
      EXPECT_LT(std::fabs(jd(m, cyl_te_mode_constant(m, n))), 1e-5) << m << n;
      EXPECT_LT(std::fabs(::jn(m, cyl_tm_mode_constant(m, n))), 1e-5) << m << n;
    }
  EXPECT_EQ(cyl_te_mode_constant(6, 1), 0.0);
  EXPECT_EQ(cyl_tm_mode_constant(1, 0), 0.0);
}

TEST(CylWaveguideRadiation, ModalRatioOfTe11AtKaTwo) {
  const CylWaveguide wg{0.01, 2.0, 0.0};
  double xi = 0;
  cplx a, b;
  CylModeFault issue;
  ASSERT_EQ(radiate({true, 1, 1}, wg, -1, 0.3, 0.2, xi, a, b, issue), 0);
  EXPECT_NEAR(xi, 0.390530, 1e-6);
  EXPECT_NEAR(xi, std::sqrt(1 - std::pow(1.84118 / 2, 2)), 1e-7);
  // TM01 at ka = 3: xi = k / beta.
  const CylWaveguide wg3{0.01, 3.0, 0.0};
  ASSERT_EQ(radiate({false, 0, 1}, wg3, -1, 0.3, 0.2, xi, a, b, issue), 0);
  EXPECT_NEAR(xi, 1 / std::sqrt(1 - std::pow(2.40483 / 3, 2)), 1e-6);
  EXPECT_EQ(issue.fault, CylModeFault::none);
  EXPECT_FALSE(issue.romberg_warning);
}

TEST(CylWaveguideRadiation, IllegalModesAndModesBelowCutOffAreRefused) {
  struct Row {
    Mode mode;
    double ka;
    CylModeFault::Fault fault;
  };
  const Row rows[] = {{{true, 6, 1}, 30, CylModeFault::illegal_mode},
                      {{false, 1, 0}, 30, CylModeFault::illegal_mode},
                      {{true, -1, 1}, 30, CylModeFault::illegal_mode},
                      {{true, 1, 6}, 30, CylModeFault::illegal_mode},
                      {{true, 1, 1}, 1.84, CylModeFault::below_cut_off},
                      {{true, 1, 1}, 1.8411, CylModeFault::below_cut_off},
                      {{false, 0, 1}, 2.3, CylModeFault::below_cut_off},
                      {{true, 1, 1}, 1.8412, CylModeFault::none}};
  for (const Row& r : rows)
    for (double l_ax : {-1.0, 0.05}) {
      const double a = 0.02;
      const CylWaveguide wg{a, r.ka, l_ax > 0 ? r.ka / a * l_ax : 0.0};
      double xi = -5;
      cplx fa(9, 9), fb(9, 9);
      CylModeFault issue;
      const int status = radiate(r.mode, wg, l_ax, 0.4, 0.1, xi, fa, fb, issue);
      EXPECT_EQ(status, r.fault == CylModeFault::none ? 0 : 1);
      EXPECT_EQ(issue.fault, r.fault) << r.mode.m << r.mode.n << " " << r.ka;
      if (r.fault == CylModeFault::none) continue;
      EXPECT_EQ(xi, -5.0);
      EXPECT_EQ(fa, cplx(9, 9));
      EXPECT_EQ(issue.te, r.mode.te);
      EXPECT_EQ(issue.m, r.mode.m);
      EXPECT_EQ(issue.n, r.mode.n);
      if (r.fault == CylModeFault::below_cut_off) {
        EXPECT_NEAR(issue.cut_off_radius, chi_of(r.mode) / (r.ka / a), 1e-15);
      }
    }
}

class CylWaveguideReports : public vexil::sources::test::SourcesTest {};

TEST_F(CylWaveguideReports, FaultsAndWarningsAreReportedWhole) {
  CylModeFault cut;
  cut.fault = CylModeFault::below_cut_off;
  cut.te = true;
  cut.m = 1;
  cut.n = 1;
  cut.cut_off_radius = 0.0293;
  EXPECT_EQ(report_cyl_mode_fault(cut), 1);
  std::string text = terminal();
  EXPECT_NE(text.find("ERROR"), std::string::npos) << text;
  EXPECT_NE(text.find("TE11 mode in cylindrical waveguide below cut off"), std::string::npos) << text;
  EXPECT_NE(text.find("cut off radius: 0.29300E-01meter"), std::string::npos) << text;
  EXPECT_NE(text.find("Correct input"), std::string::npos) << text;

  CylModeFault illegal;
  illegal.fault = CylModeFault::illegal_mode;
  illegal.te = false;
  illegal.m = 6;
  EXPECT_EQ(report_cyl_mode_fault(illegal), 1);
  text = terminal();
  EXPECT_NE(text.find("Illegal cylindrical TM mode"), std::string::npos) << text;
  EXPECT_NE(text.find("Only modes with 0<= M <=5 and 1<= N <=5 are allowed"), std::string::npos) << text;

  EXPECT_EQ(report_cyl_mode_fault(CylModeFault{}), 0);
  EXPECT_EQ(terminal(), "");

  report_cyl_mode_warning(false);
  text = terminal();
  EXPECT_NE(text.find("WARNING"), std::string::npos) << text;
  EXPECT_NE(text.find("Romberg integration error in cylindrical TM mode"), std::string::npos) << text;
  EXPECT_NE(text.find("Accuracy criterium net met in IMAX iterations"), std::string::npos) << text;
  EXPECT_NE(text.find("Call Kalmo"), std::string::npos) << text;
}

TEST(CylWaveguideRadiation, FarFieldFactorsAreTheApertureFieldTransform) {
  // A = kappa P_theta and B = -kappa P_phi with one real kappa for the mode,
  // |kappa| = 2 sqrt(pi) a / (norm of the field): the mode at unit power.
  const Mode modes[] = {{true, 1, 1},  {true, 0, 1},  {true, 2, 1}, {true, 1, 2},
                        {true, 3, 1},  {false, 0, 1}, {false, 1, 1}, {false, 2, 1}};
  const double a = 0.03;
  for (const Mode& md : modes)
    for (double k_lax : {0.0, 25.0}) {
      const CylWaveguide wg{a, 7.0, k_lax};
      const double l_ax = k_lax > 0 ? k_lax / (wg.ka / a) : -1.0;
      const double kappa_size = 2 * std::sqrt(pi) * a / field_norm(md);
      // Directions on the axis, near it (where A of M != 1 is taken as 0), at
      // u = chi (limit forms) and wide.
      const double at_chi = std::asin(chi_of(md) / wg.ka);
      std::vector<double> thetas = {0.0, 5e-5, 0.2, at_chi, at_chi + 0.05, 0.9, 1.3, 1.5707963};
      std::vector<cplx> as, bs, pts, pps;
      double peak = 0;
      for (double theta : thetas) {
        const double phi = 0.35;
        double xi;
        cplx fa, fb, pt, pp;
        CylModeFault issue;
        ASSERT_EQ(radiate(md, wg, l_ax, theta, phi, xi, fa, fb, issue), 0);
        EXPECT_FALSE(issue.romberg_warning);
        transform(md, wg, theta, phi, pt, pp);
        as.push_back(fa);
        bs.push_back(fb);
        pts.push_back(pt * kappa_size);
        pps.push_back(-pp * kappa_size);
        peak = std::max({peak, std::abs(fa), std::abs(fb)});
      }
      // The sign of kappa from the largest value, then every direction agrees.
      std::size_t best = 0;
      for (std::size_t k = 0; k < as.size(); ++k)
        if (std::abs(pts[k]) > std::abs(pts[best])) best = k;
      const double sign = (as[best] / pts[best]).real() > 0 ? 1.0 : -1.0;
      for (std::size_t k = 0; k < as.size(); ++k) {
        const double tol = (thetas[k] == 5e-5 ? 5e-4 : 2e-5) * peak;
        EXPECT_NEAR(std::abs(as[k] - sign * pts[k]), 0.0, tol)
            << (md.te ? "TE" : "TM") << md.m << md.n << " k_lax=" << k_lax << " theta=" << thetas[k];
        EXPECT_NEAR(std::abs(bs[k] - sign * pps[k]), 0.0, tol)
            << (md.te ? "TE" : "TM") << md.m << md.n << " k_lax=" << k_lax << " theta=" << thetas[k];
      }
    }
}

TEST(CylWaveguideRadiation, LimitFormsJoinTheGeneralForms) {
  const double a = 0.03;
  for (const Mode md : {Mode{true, 1, 1}, Mode{true, 2, 1}, Mode{false, 0, 1}, Mode{false, 1, 1}}) {
    const CylWaveguide wg{a, 6.0, 0.0};
    const double chi = chi_of(md);
    cplx inner_a, inner_b, outer_a, outer_b;
    for (double gap : {-1.2e-3, -0.8e-3, 0.8e-3, 1.2e-3}) {
      const double theta = std::asin((chi + gap) / wg.ka);
      double xi;
      cplx fa, fb;
      CylModeFault issue;
      ASSERT_EQ(radiate(md, wg, -1, theta, 0.3, xi, fa, fb, issue), 0);
      if (std::fabs(gap) < 1e-3) {
        inner_a += fa / 2.0;
        inner_b += fb / 2.0;
      } else {
        outer_a += fa / 2.0;
        outer_b += fb / 2.0;
      }
    }
    // Means over +-0.8e-3 (limit forms) and +-1.2e-3 (general forms) agree to
    // the curvature of the pattern over that gap.
    const double size = std::abs(outer_a) + std::abs(outer_b);
    EXPECT_NEAR(std::abs(inner_a - outer_a), 0.0, 1e-5 * size) << md.te << md.m;
    EXPECT_NEAR(std::abs(inner_b - outer_b), 0.0, 1e-5 * size) << md.te << md.m;
  }
}

TEST(CylWaveguideRadiation, LongFlaredHornTendsToThePlainAperture) {
  const double a = 0.02;
  for (const Mode md : {Mode{true, 1, 1}, Mode{false, 1, 1}, Mode{true, 0, 1}}) {
    const CylWaveguide plain{a, 5.0, 0.0}, flared{a, 5.0, 1e7};
    double size = 0;  // the pattern's scale: its largest factor on a cut
    for (double theta = 0; theta < 1.6; theta += 0.05) {
      double xi;
      cplx pa, pb;
      CylModeFault issue;
      radiate(md, plain, -1, theta, 0.6, xi, pa, pb, issue);
      size = std::max({size, std::abs(pa), std::abs(pb)});
    }
    for (double theta : {0.0, 0.4, 1.1}) {
      double xi;
      cplx pa, pb, fa, fb;
      CylModeFault issue;
      ASSERT_EQ(radiate(md, plain, -1, theta, 0.6, xi, pa, pb, issue), 0);
      ASSERT_EQ(radiate(md, flared, 1e7 / 250.0, theta, 0.6, xi, fa, fb, issue), 0);
      EXPECT_NEAR(std::abs(fa - pa), 0.0, 5e-5 * size) << md.te << md.m << " " << theta;
      EXPECT_NEAR(std::abs(fb - pb), 0.0, 5e-5 * size) << md.te << md.m << " " << theta;
    }
  }
  // A very short horn still integrates (its phase grows fast).
  const CylWaveguide short_horn{a, 5.0, 1e-3};
  double xi;
  cplx fa, fb;
  CylModeFault issue;
  ASSERT_EQ(radiate({true, 1, 1}, short_horn, 1e-3 / 250.0, 0.3, 0.0, xi, fa, fb, issue), 0);
  EXPECT_TRUE(std::isfinite(std::abs(fb)));
  EXPECT_GT(std::abs(fb), 0.0);
}

TEST(CylWaveguideRadiation, NormalisedTe11PatternRadiatesFourPi) {
  // The waveguide feed's combination of one TE11 mode, normalised with
  // feed_power (Simpson), integrates to 4 pi by composite Gauss-Legendre. The
  // plain aperture's closed form, with chi to five decimals, keeps a residue
  // of about 1.5e-6 / (u - chi) near u = chi, which bounds the agreement of
  // any two quadratures there to about 2e-5.
  for (double k_lax : {0.0, 40.0}) {
    const double a = 0.025;
    const CylWaveguide wg{a, 4.0, k_lax};
    const double l_ax = k_lax > 0 ? k_lax / (wg.ka / a) : -1.0;
    const auto pattern = [&](double theta, double phi, cplx e[3]) {
      double xi;
      cplx fa, fb;
      CylModeFault issue;
      if (radiate({true, 1, 1}, wg, l_ax, theta, phi + pi / 2, xi, fa, fb, issue) != 0) return 1;
      const double g = std::sqrt(xi), c = std::cos(theta);
      e[0] = 0;
      e[1] = fa * (1 / g + g * c);
      e[2] = -fb * (g + c / g);
      return 0;
    };
    double power = 0;
    ASSERT_EQ(feed_power(pattern, pi / 200, 201, 8, power), 0);
    ASSERT_GT(power, 0.0);
    const double total = gauss(
        [&](double theta) {
          double ring = 0;
          for (int j = 0; j < 8; ++j) {
            cplx e[3];
            pattern(theta, 2 * pi * j / 8, e);
            ring += std::norm(e[1]) + std::norm(e[2]);
          }
          return ring * 2 * pi / 8 * std::sin(theta);
        },
        0.0, pi, 24);
    EXPECT_NEAR(total / power, 4 * pi, (k_lax > 0 ? 1e-6 : 2e-5) * 4 * pi) << k_lax;
  }
}

TEST(CylWaveguideRadiation, ParallelEvaluationEqualsSerial) {
  const double a = 0.03;
  const Mode modes[] = {{true, 1, 1}, {false, 1, 1}, {true, 2, 2}};
  for (double k_lax : {0.0, 30.0}) {
    const CylWaveguide wg{a, 8.0, k_lax};
    const double l_ax = k_lax > 0 ? 0.1 : -1.0;
    constexpr int points = 3000;
    // One compiled body for both loops: two inlined copies of the sums below
    // could be contracted into fused multiply-adds differently.
    const std::function<void(int, cplx*)> eval = [&](int i, cplx* out) {
      const double theta = pi * i / points, phi = 0.001 * i;
      cplx sum_a, sum_b;
      for (const Mode& md : modes) {
        double xi;
        cplx fa, fb;
        CylModeFault issue;
        radiate(md, wg, l_ax, theta, phi, xi, fa, fb, issue);
        sum_a += fa * xi;
        sum_b += fb;
      }
      out[0] = sum_a;
      out[1] = sum_b;
    };
    std::vector<cplx> serial(2 * points), parallel(2 * points);
    for (int i = 0; i < points; ++i) eval(i, &serial[2 * i]);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < points; ++i) eval(i, &parallel[2 * i]);
    for (int i = 0; i < 2 * points; ++i) {
      ASSERT_EQ(serial[i].real(), parallel[i].real()) << i;
      ASSERT_EQ(serial[i].imag(), parallel[i].imag()) << i;
    }
  }
}
