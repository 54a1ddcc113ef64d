// Circular waveguide modes: published Bessel zeros and power factors, the root
// search statuses, unit power of every pattern by a 2-D quadrature of its own,
// the wall boundary condition, divergence and E_z against finite differences
// (Maxwell: div E = 0), propagation constant and admittance signs, the growth
// of the tables (never narrower, outside modes zero, safe from many threads)
// and the printed self-check.
#include "sources/circ_waveguide_lib.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/root_scan.hpp"

using namespace vexil::sources::circ;

using vexil::test::nth_root;

namespace {

constexpr double pi = std::numbers::pi;
using cplx = std::complex<double>;

// The tables are shared by the whole process and only grow, so each test asks here for the range
// it needs, whatever ran before. The status starts at -1 so that a call that never sets it fails.
// A failed expectation does not stop the calling test.
void init(int m_min, int m_max, int n) {
  int status = -1;
  init_circ_waveguide_eigen_func(m_min, m_max, n, status);
  EXPECT_EQ(status, 0);
}

// The pattern of slot `slot` of mode (m, n) at (rho, phi), from a full set.
void pattern_at(int m, int n, int slot, double a, double rho, double phi, bool basis,
                double& e_rho, double& e_phi) {
  // The order range is the single order m..m, so the array holds all four slots of that order for
  // the radial indices 1..n.
  std::vector<double> e(circ_pattern_full_size(n, m, m));
  const int status = basis ? circ_waveguide_port_basis_fullset(m, m, n, a, rho, e)
                           : circ_waveguide_eigen_func_cyl_fullset(m, m, n, a, rho, e);
  // A failed assertion leaves this helper only: e_rho and e_phi then keep whatever the caller had
  // in them, and the caller runs on.
  ASSERT_EQ(status, 0);
  const double c = std::cos(m * phi), s = std::sin(m * phi);
  // The first index is the component (1 radial, 2 azimuthal), the second the term (1 the factor of
  // cos(m phi), 2 that of sin(m phi)). The radial index appears twice: once to select the mode,
  // once as the extent of the array.
  const auto at = [&](int cc, int t) { return e[circ_pattern_full_index(cc, t, n, m, slot, n, m, m)]; };
  e_rho = at(1, 1) * c + at(1, 2) * s;
  e_phi = at(2, 1) * c + at(2, 2) * s;
}

// Integral over the cross-section of e_p . e_q: 12-point Gauss-Legendre on 40
// radial panels, 64 equal azimuth steps (exact for these trigonometric terms).
double overlap(int m, int n_p, int slot_p, int n_q, int slot_q, double a) {
  // Positive abscissae of the rule on [-1, 1]; the negative ones are their mirror images. The
  // weights below belong to them in the same order, and these six sum to 1, half the interval
  // length.
  static const double gx[6] = {0.1252334085114689, 0.3678314989981802, 0.5873179542866175,
                               0.7699026741943047, 0.9041172563704749, 0.9815606342467192};
  static const double gw[6] = {0.2491470458134028, 0.2334925365383548, 0.2031674267230659,
                               0.1600783285433462, 0.1069393259953184, 0.0471753363865118};
  // The products under the integral hold azimuth terms up to cos(2 m phi), which equal steps
  // integrate exactly while 2 m stays below n_phi. Order 3 gives 6, far below 64.
  const int panels = 40, n_phi = 64;
  double sum = 0;
  for (int p = 0; p < panels; ++p) {
    // The panel runs from lo to lo + 2 * half. With a = 0.01 each panel is 0.00025 wide and half
    // is 0.000125.
    const double lo = a * p / panels, half = 0.5 * a / panels;
    for (int g = 0; g < 12; ++g) {
      // Points 0..5 take the mirrored abscissae and 6..11 the positive ones. Point 8, for
      // instance, uses gx[2] and gw[2], as does point 2 with the sign turned.
      const double x = g < 6 ? -gx[g] : gx[g - 6], w = gw[g % 6];
      const double rho = lo + half * (1 + x);
      // Both modes are read from one evaluation, so the array must reach the larger radial index.
      // They share the order m; modes of different order cannot be compared with this helper.
      const int n = std::max(n_p, n_q);
      std::vector<double> e(circ_pattern_full_size(n, m, m));
      circ_waveguide_eigen_func_cyl_fullset(m, m, n, a, rho, e);
      const auto at = [&](int c, int t, int i, int slot) {
        return e[circ_pattern_full_index(c, t, i, m, slot, n, m, m)];
      };
      double ring = 0;
      for (int j = 0; j < n_phi; ++j) {
        const double phi = 2 * pi * j / n_phi, cs = std::cos(m * phi), sn = std::sin(m * phi);
        for (int c = 1; c <= 2; ++c)
          ring += (at(c, 1, n_p, slot_p) * cs + at(c, 2, n_p, slot_p) * sn) *
                  (at(c, 1, n_q, slot_q) * cs + at(c, 2, n_q, slot_q) * sn);
      }
      // w * half is the radial step, rho the Jacobian of polar coordinates and 2 pi / n_phi the
      // azimuth step.
      sum += w * half * rho * ring * (2 * pi / n_phi);
    }
  }
  return sum;
}

}  // namespace

TEST(CircWaveguideTables, ZerosAndPowerFactorsArePublishedValues) {
  init(0, 2, 3);
  struct Row {
    bool of_derivative;
    int m, n;
    double zero;
  };
  // Rows name the order first, but the table functions take the radial index first. Since J'_0 =
  // -J_1, the rows {true, 0, n} and {false, 1, n} carry the same zeros.
  const Row rows[] = {
      {false, 0, 1, 2.4048255577}, {false, 0, 2, 5.5200781103}, {false, 0, 3, 8.6537279129},
      {true, 0, 1, 3.8317059702},  {true, 0, 2, 7.0155866698},  {false, 1, 1, 3.8317059702},
      {false, 1, 2, 7.0155866698}, {true, 1, 1, 1.8411837813},  {true, 1, 2, 5.3314427735},
      {true, 1, 3, 8.5363163663},  {true, 2, 1, 3.0542369282},  {false, 2, 1, 5.1356223018},
  };
  for (const Row& r : rows) {
    const double x = r.of_derivative ? dbes_root(r.n, r.m) : bes_root(r.n, r.m);
    // The references are rounded to ten decimals, which alone may be off by 5e-11, so a tighter
    // tolerance would test the rounding of the references.
    EXPECT_NEAR(x, r.zero, 6e-11 * r.zero) << r.of_derivative << " m=" << r.m << " n=" << r.n;
  }
  // With x the zero, the TE factor is sqrt(2 / (pi (x^2 - m^2))) / |J_m(x)|. For TE11, x = 1.8412
  // gives 0.516 / 0.5819 = 0.887. Order 0 has 1 in place of the 2, which gives 0.3656 for TE01.
  EXPECT_NEAR(pow_fact_te(1, 1), 0.88699782, 5e-9);
  // The TM factor is sqrt(2 / pi) / (x |J_{m+1}(x)|), again with 1 for 2 at order 0: TM01 gives
  // 0.5642 / (2.4048 * 0.5191) = 0.4519.
  EXPECT_NEAR(pow_fact_tm(1, 0), 0.45190872, 5e-9);
  EXPECT_NEAR(pow_fact_te(1, 0), 0.36558402, 5e-9);
  EXPECT_NEAR(pow_fact_tm(1, 1), 0.51701388, 5e-9);
}

TEST(CircWaveguideTables, ZerosOfHighOrdersAndLongSequences) {
  // Orders 0..6 with 12 zeros each, against the roots of a fine scan of libm's
  // functions (so that no zero is skipped; the origin is no zero of J'_0).
  double zj[12], zd[12];
  for (int m = 0; m <= 6; ++m) {
    int status = -1;
    bessel_zeroes(m, 12, zj, zd, status);
    ASSERT_EQ(status, 0) << m;
    const auto j = [m](double x) { return ::jn(m, x); };
    // The recurrence J'_m = (J_{m-1} - J_{m+1}) / 2 would need order -1 at m = 0, so that case
    // uses -J_1 directly.
    const auto deriv = [m](double x) { return m == 0 ? -::jn(1, x) : 0.5 * (::jn(m - 1, x) - ::jn(m + 1, x)); };
    for (int i = 0; i < 12; ++i) {
      // nth_root counts from 1, the arrays from 0. The tolerance is relative, so it widens with
      // the later, larger zeros.
      EXPECT_NEAR(zj[i], nth_root(j, i + 1), 1e-10 * zj[i]) << m << " " << i;
      EXPECT_NEAR(zd[i], nth_root(deriv, i + 1), 1e-10 * zd[i]) << m << " " << i;
    }
  }
}

TEST(CircWaveguideTables, RootSearchAndZerosStatuses) {
  const std::function<double(double)> line = [](double x) { return x - 2.5; };
  const std::function<double(double)> positive = [](double x) { return x * x + 1; };
  struct Row {
    const std::function<double(double)>* f;
    double start, h, end;
    int status;
    double result;
  };
  // Status 1 is a start beyond the end and 2 a step that is not positive; both return 0. Status 3
  // means no sign change was found: from 0 in steps of 1 the search stops at 6, the first point
  // past 5.5, and returns it. A root inside a step (2.5 between 2 and 3) or right at the start
  // gives status 0.
  const Row rows[] = {{&line, 3, 1, 2, 1, 0.0},
                      {&line, 0, 0, 10, 2, 0.0},
                      {&line, 0, -1, 10, 2, 0.0},
                      {&positive, 0, 1, 5.5, 3, 6.0},
                      {&line, 0, 1, 10, 0, 2.5},
                      {&line, 2.5, 1, 10, 0, 2.5}};
  for (const Row& r : rows) {
    int status = -1;
    const double x = zero(*r.f, r.start, r.h, r.end, 1e-11, status);
    EXPECT_EQ(status, r.status) << r.start << " " << r.h;
    EXPECT_NEAR(x, r.result, 1e-10);
  }
  // The sevens mark the arrays: a negative order reports status 1 and must leave them alone.
  double zj[2] = {7, 7}, zd[2] = {7, 7};
  int status = 0;
  bessel_zeroes(-1, 2, zj, zd, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(zj[0], 7.0);
  EXPECT_EQ(zd[1], 7.0);
  // Asking for no zeros is a success, not an error. The status starts at 5 to show that the call
  // really sets it to 0, still without writing to the arrays.
  status = 5;
  bessel_zeroes(3, 0, zj, zd, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(zj[0], 7.0);
}

TEST(CircWaveguideTables, CoaxialCharacteristicFunctions) {
  ZeroComputation& zc = zero_computation();
  // zero_computation() hands out a reference to shared parameters, so the old values are kept and
  // put back at the end. The checks between are expectations, not assertions, so a failure cannot
  // skip the restoring line.
  const ZeroComputation saved = zc;
  // Order 1 with the radii 0.01 and 0.02: x = 150 gives the arguments 1.5 and 3.0 used below.
  zc = {1, 0.01, 0.02};
  const double x = 150.0;
  EXPECT_NEAR(ze(x), ::jn(1, 1.5) * ::yn(1, 3.0) - ::jn(1, 3.0) * ::yn(1, 1.5), 1e-14);
  // Derivatives of J_1 and Y_1 by the recurrence (order 0 minus order 2, halved). zh has the form
  // of ze with these in place of the functions.
  const auto jd = [](double t) { return 0.5 * (::j0(t) - ::jn(2, t)); };
  const auto yd = [](double t) { return 0.5 * (::y0(t) - ::yn(2, t)); };
  EXPECT_NEAR(zh(x), jd(1.5) * yd(3.0) - jd(3.0) * yd(1.5), 1e-14);
  zc = saved;
}

TEST(CircWaveguideModes, EveryPatternHasUnitPowerAtTwoRadii) {
  init(0, 3, 3);
  // The patterns scale as 1 / a and the area as a^2, so the same unit power must come out at both
  // radii.
  for (double a : {0.01, 0.5})
    for (int m = 0; m <= 3; ++m)
      for (int n = 1; n <= 3; ++n)
        for (int slot = 1; slot <= 4; ++slot) {
          // Slots 1 and 3 are TE, 2 and 4 TM, each pair holding the two azimuthal polarisations.
          // At order 0 a pattern has no second polarisation, and the TE one in slot 1 is zero.
          if (m == 0 && slot == 1) continue;  // vanishes
          EXPECT_NEAR(overlap(m, n, slot, n, slot, a), 1.0, 1e-9)
              << "a=" << a << " m=" << m << " n=" << n << " slot=" << slot;
        }
  // Modes of different radial index or kind are orthogonal.
  for (int m = 0; m <= 2; ++m) {
    // In turn: two TE modes, two TM modes, then TE against TM with equal and with different radial
    // index.
    EXPECT_NEAR(overlap(m, 1, 3, 2, 3, 0.01), 0.0, 1e-9);
    EXPECT_NEAR(overlap(m, 1, 4, 2, 4, 0.01), 0.0, 1e-9);
    EXPECT_NEAR(overlap(m, 1, 3, 1, 4, 0.01), 0.0, 1e-9);
    EXPECT_NEAR(overlap(m, 2, 3, 1, 4, 0.01), 0.0, 1e-9);
  }
  // The two polarisations of one and the same TE21 mode are orthogonal as well.
  EXPECT_NEAR(overlap(2, 1, 1, 1, 3, 0.01), 0.0, 1e-9);
}

TEST(CircWaveguideModes, TangentialFieldVanishesAtTheWallAndSingleOrderMatchesSlots) {
  init(0, 4, 4);
  const double a = 0.03;
  // Four coefficients (two components, two azimuth terms) for each of four radial indices.
  std::vector<double> tm(16), te(16);
  for (int m = 0; m <= 4; ++m) {
    // The radius argument equals a, so this evaluates at the wall, where the azimuthal component
    // (index 2) is the tangential one that must vanish.
    ASSERT_EQ(circ_waveguide_eigen_func_cyl(m, 4, a, a, tm, te), 0);
    std::vector<double> full(circ_pattern_full_size(4, m, m));
    ASSERT_EQ(circ_waveguide_eigen_func_cyl_fullset(m, m, 4, a, a, full), 0);
    for (int n = 1; n <= 4; ++n)
      for (int t = 1; t <= 2; ++t) {
        // Zero to the rounding of the Bessel functions at their roots, which
        // moves by some 1e-12 of the scale (n + m) / a with the contraction of
        // their sums into fused multiply-adds.
        EXPECT_NEAR(te[circ_pattern_index(2, t, n)], 0.0, 1e-11 * (n + m) / a) << m << n;
        EXPECT_NEAR(tm[circ_pattern_index(2, t, n)], 0.0, 1e-11 * (n + m) / a) << m << n;
        for (int c = 1; c <= 2; ++c) {
          // Exact equality is meant here: both forms must yield the same bits, with TE in slot 3
          // and TM in slot 4.
          EXPECT_EQ(te[circ_pattern_index(c, t, n)], full[circ_pattern_full_index(c, t, n, m, 3, 4, m, m)]);
          EXPECT_EQ(tm[circ_pattern_index(c, t, n)], full[circ_pattern_full_index(c, t, n, m, 4, 4, m, m)]);
        }
      }
  }
  // On the axis only order 1 has a transverse pattern.
  for (int m = 0; m <= 4; ++m) {
    ASSERT_EQ(circ_waveguide_eigen_func_cyl(m, 2, a, 0.0, tm, te), 0);
    double sq = 0;
    // Two radial indices were asked for, so only the first 8 of the 16 entries are fresh; the rest
    // still hold the wall values. For order 1 the TE11 coefficient is about 0.887 * 61.4 / 2 = 27,
    // well over the bound, while the other orders must give exact zeros.
    for (int k = 0; k < 8; ++k) sq += tm[k] * tm[k] + te[k] * te[k];
    if (m == 1)
      EXPECT_GT(sq, 1.0);
    else
      EXPECT_EQ(sq, 0.0) << m;
  }
}

TEST(CircWaveguideModes, PortBasisIsTheTurnedPatternWithItsDivergence) {
  init(0, 3, 3);
  const double a = 0.02, h = 1e-6;
  for (int m = 0; m <= 3; ++m) {
    const int n = 3;
    const std::size_t size = circ_pattern_full_size(n, m, m);
    // The divergence has no component index, so it takes half the room of the pattern.
    std::vector<double> b(size), div(size / 2), e(size);
    for (double rho : {0.003, 0.011, 0.0175}) {
      ASSERT_EQ(circ_waveguide_port_basis_div_fullset(m, m, n, a, rho, b, div), 0);
      ASSERT_EQ(circ_waveguide_eigen_func_cyl_fullset(m, m, n, a, rho, e), 0);
      for (int i = 1; i <= n; ++i)
        for (int slot = 1; slot <= 4; ++slot) {
          for (int t = 1; t <= 2; ++t) {
            const auto at = [&](const std::vector<double>& v, int c) {
              return v[circ_pattern_full_index(c, t, i, m, slot, n, m, m)];
            };
            // The basis function is z x e, a quarter turn: its radial part is minus the azimuthal
            // part of e, and its azimuthal part is the radial one of e. Only signs and places
            // change, so equality is exact.
            EXPECT_EQ(at(b, 1), -at(e, 2));
            EXPECT_EQ(at(b, 2), at(e, 1));
          }
          // Divergence by central differences of the basis function at (rho, phi).
          const double phi = 0.37;
          double r1, p1, r2, p2, ra, pa, rb, pb;
          // The three radii lie far enough from the axis and from the wall at 0.02 that rho - h
          // and rho + h stay inside the guide.
          pattern_at(m, i, slot, a, rho + h, phi, true, r1, p1);
          pattern_at(m, i, slot, a, rho - h, phi, true, r2, p2);
          pattern_at(m, i, slot, a, rho, phi + h, true, ra, pa);
          pattern_at(m, i, slot, a, rho, phi - h, true, rb, pb);
          // Polar divergence: d(rho b_rho) / d rho plus d b_phi / d phi, both over rho. The radial
          // factor is therefore taken at the shifted radii, not at rho.
          const double fd = ((rho + h) * r1 - (rho - h) * r2) / (2 * h * rho) + (pa - pb) / (2 * h * rho);
          const double d = div[circ_div_full_index(1, i, m, slot, n, m, m)] * std::cos(m * phi) +
                           div[circ_div_full_index(2, i, m, slot, n, m, m)] * std::sin(m * phi);
          // The divergence of a TE basis function grows as the square of the cut-off wavenumber,
          // so that square sets the scale of the tolerance.
          const double scale = std::pow(dbes_root(i, m) / a, 2);
          EXPECT_NEAR(d, fd, 2e-6 * scale) << "m=" << m << " n=" << i << " slot=" << slot;
        }
    }
    // The single-order form: TE is slot 3, TM slot 4.
    std::vector<double> btm(4 * n), bte(4 * n), dtm(2 * n, 9.0), dte(2 * n);
    ASSERT_EQ(circ_waveguide_port_basis_div(m, n, a, 0.011, btm, bte, dtm, dte), 0);
    ASSERT_EQ(circ_waveguide_port_basis_div_fullset(m, m, n, a, 0.011, b, div), 0);
    for (int i = 1; i <= n; ++i)
      for (int t = 1; t <= 2; ++t) {
        EXPECT_EQ(dte[circ_div_index(t, i)], div[circ_div_full_index(t, i, m, 3, n, m, m)]);
        EXPECT_EQ(dtm[circ_div_index(t, i)], 0.0);
        for (int c = 1; c <= 2; ++c) {
          EXPECT_EQ(bte[circ_pattern_index(c, t, i)], b[circ_pattern_full_index(c, t, i, m, 3, n, m, m)]);
          EXPECT_EQ(btm[circ_pattern_index(c, t, i)], b[circ_pattern_full_index(c, t, i, m, 4, n, m, m)]);
        }
      }
    // The form without divergence must give the same values as the one with it.
    std::vector<double> ptm(4 * n), pte(4 * n);
    ASSERT_EQ(circ_waveguide_port_basis(m, n, a, 0.011, ptm, pte), 0);
    EXPECT_EQ(ptm, btm);
    EXPECT_EQ(pte, bte);
  }
}

TEST(CircWaveguideModes, PropagationConstantsAndAdmittanceSigns) {
  init(0, 2, 3);
  const double a = 0.01, c0 = 299792458.0, mu0 = 1.2566370614359173e-6, eps0 = 8.854187817620389e-12;
  // 12 GHz: TE11 (kc = 184.1) propagates, TM01 (240.5) propagates, TE21 (305.4) does not.
  const double k0 = 2 * pi * 12e9 / c0, omega = c0 * k0;
  struct Row {
    int m, n;
    bool te;
  };
  for (const Row r : {Row{1, 1, true}, Row{0, 1, false}, Row{2, 1, true}, Row{0, 1, true}, Row{1, 1, false}}) {
    const double kc = (r.te ? dbes_root(r.n, r.m) : bes_root(r.n, r.m)) / a;
    const cplx beta = r.te ? circ_waveguide_prop_const_te(a, k0, 0.0, r.m, r.n)
                           : circ_waveguide_prop_const_tm(a, k0, 0.0, r.m, r.n);
    std::vector<cplx> yte, ytm;
    // The negative conductivity stands for a perfectly conducting wall. The vectors are filled for
    // the radial indices 1..n, so mode n is at n - 1.
    circ_waveguide_wave_admittance(a, k0, r.m, 1.0, 1.0, -1.0, r.n, yte, ytm);
    const cplx y = r.te ? yte[r.n - 1] : ytm[r.n - 1];
    if (kc < k0) {
      EXPECT_EQ(beta.imag(), 0.0);
      // For TE11 this is sqrt(251.5^2 - 184.1^2), about 171.
      EXPECT_NEAR(beta.real(), std::sqrt(k0 * k0 - kc * kc), 1e-12 * k0);
      EXPECT_GT(y.real(), 0.0);
      EXPECT_EQ(y.imag(), 0.0);
    } else {
      EXPECT_EQ(beta.real(), 0.0);
      // Fields go as exp(-j beta z), so decay along z needs a negative imaginary part: TE21 has
      // beta of about -173j.
      EXPECT_NEAR(beta.imag(), -std::sqrt(kc * kc - k0 * k0), 1e-12 * kc);  // attenuation, never growth
      EXPECT_EQ(y.real(), 0.0);
      // The TE admittance is proportional to beta and keeps its sign; the TM one is proportional
      // to 1 / beta, and 1 / (-j) = +j turns it.
      if (r.te)
        EXPECT_LT(y.imag(), 0.0);
      else
        EXPECT_GT(y.imag(), 0.0);
    }
    const cplx expected = r.te ? beta / (omega * mu0) : omega * eps0 / beta;
    EXPECT_NEAR(std::abs(y - expected), 0.0, 1e-12 * std::abs(expected));
    // A lossy wall attenuates every mode, propagating or not.
    std::vector<cplx> lte, ltm;
    circ_waveguide_wave_admittance(a, k0, r.m, 1.0, 1.0, 5.8e7, r.n, lte, ltm);
    // Skin depth over guide radius, the form in which the propagation constants take the wall
    // loss. Here it is about 6.0e-7 m / 0.01 m = 6.0e-5; zero means no loss.
    const double s = std::sqrt(2 / (5.8e7 * omega * mu0)) / a;
    const cplx lossy = r.te ? circ_waveguide_prop_const_te(a, k0, s, r.m, r.n)
                            : circ_waveguide_prop_const_tm(a, k0, s, r.m, r.n);
    EXPECT_LT(lossy.imag(), 0.0);
    EXPECT_GT(lossy.real(), 0.0);
    EXPECT_NEAR(std::abs((r.te ? lte[r.n - 1] : ltm[r.n - 1]) -
                         (r.te ? lossy / (omega * mu0) : omega * eps0 / lossy)),
                0.0, 1e-12 * std::abs(expected));
    if (kc < k0) {
      EXPECT_LT(-lossy.imag(), 1e-2 * lossy.real());  // small for a propagating mode
    }
  }
}

TEST(CircWaveguideModes, ModalFieldsAreRootImpedanceTimesPatterns) {
  init(0, 3, 3);
  const double a = 0.012, c0 = 299792458.0, eps0 = 8.854187817620389e-12, mu0 = 1.2566370614359173e-6;
  const double k0 = 2 * pi * 10e9 / c0, omega = c0 * k0;  // k0 = 209.6
  const double rho = 0.005, phi = 0.8;
  const cplx sentinel(7, -7);
  for (double sigma : {-1.0, 1e6})
    for (int m = 0; m <= 3; ++m) {
      const int n = 3;
      // Three components for each of three radial indices. The sentinel shows which entries a call
      // leaves untouched.
      std::vector<cplx> o1(9, sentinel), o2(9, sentinel), o3(9, sentinel), o4(9, sentinel);
      ASSERT_EQ(circ_waveguide_e_func_cyl_fullset(m, m, n, a, k0, 1.0, 1.0, sigma, rho, phi, o1, o2, o3, o4, true), 0);
      std::vector<double> e(circ_pattern_full_size(n, m, m));
      ASSERT_EQ(circ_waveguide_eigen_func_cyl_fullset(m, m, n, a, rho, e), 0);
      const double s = sigma < 0 ? 0.0 : std::sqrt(2 / (sigma * omega * mu0)) / a;
      for (int i = 1; i <= n; ++i) {
        const cplx bte = circ_waveguide_prop_const_te(a, k0, s, m, i);
        const cplx btm = circ_waveguide_prop_const_tm(a, k0, s, m, i);
        const cplx rte = std::sqrt(omega * mu0 / bte);
        cplx rtm = std::sqrt(btm / (omega * eps0));
        // Below cut-off the TM factor is the negated principal root. With k0 = 209.6, TM01 (200.4)
        // keeps its sign while TM11 (319.3) is turned.
        if (bes_root(i, m) / a > k0) rtm = -rtm;
        // Each output array with the pattern slot it is built from and its root impedance: the
        // first and third are TM (slots 2 and 4), the second and fourth TE (slots 1 and 3).
        const std::pair<const std::vector<cplx>*, std::pair<int, cplx>> cases[4] = {
            {&o1, {2, rtm}}, {&o2, {1, rte}}, {&o3, {4, rtm}}, {&o4, {3, rte}}};
        for (const auto& [out, slot_r] : cases) {
          const auto [slot, r] = slot_r;
          for (int c = 1; c <= 2; ++c) {
            const double pc = e[circ_pattern_full_index(c, 1, i, m, slot, n, m, m)] * std::cos(m * phi) +
                              e[circ_pattern_full_index(c, 2, i, m, slot, n, m, m)] * std::sin(m * phi);
            const cplx got = (*out)[circ_field_full_index(c, i, m, n, m)];
            EXPECT_NEAR(std::abs(got - r * pc), 0.0, 1e-12 * (1 + std::abs(r * pc)))
                << "sigma=" << sigma << " m=" << m << " n=" << i << " slot=" << slot << " c=" << c;
          }
        }
        // TE modes have no axial electric field: with the axial switch on, zeros must replace the
        // sentinel.
        EXPECT_EQ(o2[circ_field_full_index(3, i, m, n, m)], 0.0);
        EXPECT_EQ(o4[circ_field_full_index(3, i, m, n, m)], 0.0);
        // At order 0 the second output vanishes with slot 1, and both TM outputs hold the same
        // field.
        if (m == 0)
          for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(o2[circ_field_full_index(c, i, m, n, m)], 0.0);
            EXPECT_EQ(o1[circ_field_full_index(c, i, m, n, m)], o3[circ_field_full_index(c, i, m, n, m)]);
          }
      }
      // The single-order form is the (out3, out4) pair; without the axial switch
      // the caller's third components stay.
      std::vector<cplx> tm(9, sentinel), te(9, sentinel);
      ASSERT_EQ(circ_waveguide_e_func_cyl(m, n, a, k0, 1.0, 1.0, sigma, rho, phi, tm, te), 0);
      for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(tm[circ_field_index(3, i)], sentinel);
        EXPECT_EQ(te[circ_field_index(3, i)], sentinel);
        for (int c = 1; c <= 2; ++c) {
          // The full set covers only the order m, so its layout is that of the single-order arrays
          // and the same index serves both.
          EXPECT_EQ(tm[circ_field_index(c, i)], o3[circ_field_index(c, i)]);
          EXPECT_EQ(te[circ_field_index(c, i)], o4[circ_field_index(c, i)]);
        }
      }
    }
}

TEST(CircWaveguideModes, AxialFieldSatisfiesGaussLaw) {
  // div E = 0 for exp(-j beta z): E_z = div_t(E_t) / (j beta), divergence by
  // central differences of the modal field itself, propagating and evanescent,
  // perfect and lossy walls.
  init(0, 2, 2);
  const double a = 0.012, c0 = 299792458.0, mu0 = 1.2566370614359173e-6;
  // k0 is 293.4, so TM01 (200.4) propagates while the other TM modes tried here are cut off. Both
  // branches of beta are thus covered.
  const double k0 = 2 * pi * 14e9 / c0, omega = c0 * k0, h = 1e-7;
  for (double sigma : {-1.0, 3e6})
    for (int m = 0; m <= 2; ++m)
      for (double rho : {0.004, 0.009}) {
        const double phi = 0.6;
        const auto field = [&](double r, double p, int i, int c) {
          std::vector<cplx> tm(6), te(6);
          circ_waveguide_e_func_cyl(m, 2, a, k0, 1.0, 1.0, sigma, r, p, tm, te, true);
          // Only the TM array is of interest, since the axial field of a TE mode is zero.
          return tm[circ_field_index(c, i)];
        };
        const double s = sigma < 0 ? 0.0 : std::sqrt(2 / (sigma * omega * mu0)) / a;
        for (int i = 1; i <= 2; ++i) {
          const cplx div = ((rho + h) * field(rho + h, phi, i, 1) - (rho - h) * field(rho - h, phi, i, 1)) /
                               (2 * h * rho) +
                           (field(rho, phi + h, i, 2) - field(rho, phi - h, i, 2)) / (2 * h * rho);
          const cplx beta = circ_waveguide_prop_const_tm(a, k0, s, m, i);
          const cplx ez = field(rho, phi, i, 3);
          // div E = 0 reads div_t(E_t) - j beta E_z = 0, hence the division by j beta. The loose
          // tolerance leaves room for the error of the differences.
          EXPECT_NEAR(std::abs(ez - div / (cplx(0, 1) * beta)), 0.0, 1e-6 * std::abs(ez))
              << "m=" << m << " n=" << i << " sigma=" << sigma;
        }
      }
}

TEST(CircWaveguideModes, CartesianFieldsOnAndOffTheAxis) {
  init(0, 2, 2);
  const double a = 0.01, c0 = 299792458.0, mu0 = 1.2566370614359173e-6;
  const double k0 = 2 * pi * 12e9 / c0, omega = c0 * k0;
  // TE11 on the axis: E_x = 0, E_y = r kc P / 2 whatever phi.
  const double kc = dbes_root(1, 1) / a;
  // The square root of the TE wave impedance, the factor between pattern and field.
  const cplx r = std::sqrt(omega * mu0 / circ_waveguide_prop_const_te(a, k0, 0.0, 1, 1));
  for (double phi : {0.0, 0.7, 2.5}) {
    std::vector<cplx> tm(6), te(6);
    ASSERT_EQ(circ_waveguide_e_func(1, 2, a, k0, 1.0, 1.0, -1.0, 0.0, phi, tm, te), 0);
    EXPECT_NEAR(std::abs(te[0]), 0.0, 1e-12 * std::abs(r * kc));
    EXPECT_NEAR(std::abs(te[1] - r * kc * pow_fact_te(1, 1) / 2.0), 0.0, 1e-12 * std::abs(r * kc));
  }
  // Off the axis the Cartesian forms are the cylindrical ones turned by phi,
  // for the full sets in all four arrays.
  const double rho = 0.006, phi = 2.2;
  // Orders 1 and 2 with three radial indices are six modes of three components, 18 values per
  // array. Modes follow each other in steps of 3, so the loop over q needs no index function.
  std::vector<cplx> c[4], x[4];
  for (int k = 0; k < 4; ++k) {
    c[k].assign(18, 0.0);
    x[k].assign(18, 0.0);
  }
  ASSERT_EQ(circ_waveguide_e_func_cyl_fullset(1, 2, 3, a, k0, 1.0, 1.0, -1.0, rho, phi, c[0], c[1], c[2], c[3], true), 0);
  ASSERT_EQ(circ_waveguide_e_func_fullset(1, 2, 3, a, k0, 1.0, 1.0, -1.0, rho, phi, x[0], x[1], x[2], x[3], true), 0);
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 6; ++q) {
      const cplx er = c[k][3 * q], ep = c[k][3 * q + 1];
      // The usual rotation from radial and azimuthal to x and y. The axial component is not
      // touched by it and must agree exactly.
      EXPECT_NEAR(std::abs(x[k][3 * q] - (std::cos(phi) * er - std::sin(phi) * ep)), 0.0, 1e-12 * (1 + std::abs(er)));
      EXPECT_NEAR(std::abs(x[k][3 * q + 1] - (std::sin(phi) * er + std::cos(phi) * ep)), 0.0, 1e-12 * (1 + std::abs(er)));
      EXPECT_EQ(x[k][3 * q + 2], c[k][3 * q + 2]);
    }
}

TEST(CircWaveguideModes, EvanescentTmTakesTheNegatedRoot) {
  init(0, 1, 1);
  const double a = 0.01, c0 = 299792458.0, eps0 = 8.854187817620389e-12, mu0 = 1.2566370614359173e-6;
  // k0 is 104.8, and even the lowest cut-off, TE11 at 184.1, lies above it.
  const double k0 = 2 * pi * 5e9 / c0, omega = c0 * k0;  // every mode below cut-off
  std::vector<cplx> tm(3), te(3);
  ASSERT_EQ(circ_waveguide_e_func_cyl(1, 1, a, k0, 1.0, 1.0, -1.0, 0.004, 0.3, tm, te), 0);
  // beta is negative imaginary here, so the TM impedance, proportional to beta, has a negative
  // imaginary part and the TE one, proportional to 1 / beta, a positive one.
  const cplx z_tm = circ_waveguide_prop_const_tm(a, k0, 0.0, 1, 1) / (omega * eps0);
  const cplx z_te = omega * mu0 / circ_waveguide_prop_const_te(a, k0, 0.0, 1, 1);
  EXPECT_LT(z_tm.imag(), 0.0);
  EXPECT_GT(z_te.imag(), 0.0);
  std::vector<double> ptm(4), pte(4);
  ASSERT_EQ(circ_waveguide_eigen_func_cyl(1, 1, a, 0.004, ptm, pte), 0);
  const double e_rho_tm = ptm[circ_pattern_index(1, 1, 1)] * std::cos(0.3) + ptm[circ_pattern_index(1, 2, 1)] * std::sin(0.3);
  const double e_rho_te = pte[circ_pattern_index(1, 1, 1)] * std::cos(0.3) + pte[circ_pattern_index(1, 2, 1)] * std::sin(0.3);
  // The plus sign is the point of the test: the TM field is minus the principal root times the
  // pattern. The TE field below keeps the plain root, hence the minus there.
  EXPECT_NEAR(std::abs(tm[0] + std::sqrt(z_tm) * e_rho_tm), 0.0, 1e-12 * std::abs(tm[0]));
  EXPECT_NEAR(std::abs(te[0] - std::sqrt(z_te) * e_rho_te), 0.0, 1e-12 * std::abs(te[0]));
}

TEST(CircWaveguideModes, ShortArraysAndEmptyRangesWriteNothing) {
  init(0, 2, 3);
  // Two radial indices need 4 * 2 = 8 values, so 7 is one short, and a single short array is
  // enough to refuse the call.
  std::vector<double> small(7, 5.0), big(12, 5.0);
  EXPECT_EQ(circ_waveguide_eigen_func_cyl(1, 2, 0.01, 0.004, small, big), 1);
  // The divergence needs 2 * 3 = 6 values; the pattern arrays of 12 are just large enough, so the
  // refusal comes from these.
  std::vector<double> tiny(5, 5.0);
  EXPECT_EQ(circ_waveguide_port_basis_div(1, 3, 0.01, 0.004, big, big, tiny, tiny), 1);
  for (double v : tiny) EXPECT_EQ(v, 5.0);
  EXPECT_EQ(circ_waveguide_port_basis_fullset(0, 1, 3, 0.01, 0.004, big), 1);
  // An order range that runs backwards, or no radial index at all, is an empty request: status 0
  // however short the array.
  EXPECT_EQ(circ_waveguide_eigen_func_cyl_fullset(2, 1, 3, 0.01, 0.004, small), 0);
  EXPECT_EQ(circ_waveguide_eigen_func_cyl(1, 0, 0.01, 0.004, small, small), 0);
  for (double v : small) EXPECT_EQ(v, 5.0);
  for (double v : big) EXPECT_EQ(v, 5.0);
  std::vector<cplx> f(2, 3.0);
  // One mode needs three components, even though the axial one is not asked for, so two values are
  // refused.
  EXPECT_EQ(circ_waveguide_e_func(1, 1, 0.01, 200.0, 1, 1, -1, 0.004, 0.2, f, f), 1);
  EXPECT_EQ(circ_waveguide_e_func_fullset(1, 0, 1, 0.01, 200.0, 1, 1, -1, 0.004, 0.2, f, f, f, f), 0);
  for (const cplx& v : f) EXPECT_EQ(v, 3.0);
}

TEST(CircWaveguideTables, RequestsGrowTheTablesToTheirUnion) {
  init(0, 3, 4);
  const double te11 = dbes_root(1, 1), tm34 = bes_root(4, 3);
  // Narrower and overlapping requests never drop orders or radial indices.
  init(1, 2, 2);
  EXPECT_GE(n_alloc(), 4);
  EXPECT_LE(m_min_initialized(), 0);
  EXPECT_GE(m_max_initialized(), 3);
  // Exact equality: growing the tables must not alter a value already held.
  EXPECT_EQ(dbes_root(1, 1), te11);
  EXPECT_EQ(bes_root(4, 3), tm34);
  init(2, 6, 6);
  EXPECT_LE(m_min_initialized(), 0);
  EXPECT_GE(m_max_initialized(), 6);
  EXPECT_GE(n_alloc(), 6);
  EXPECT_EQ(dbes_root(1, 1), te11);
  EXPECT_NEAR(bes_root(1, 6), 9.936109524, 1e-8);
  EXPECT_NEAR(dbes_root(6, 0), 19.61585851, 1e-7);
  // An empty order range changes nothing held.
  init(5, 3, 1);
  EXPECT_GE(m_max_initialized(), 6);
  // A mode the tables do not hold reads as zero everywhere.
  const int m_out = m_max_initialized() + 1, n_out = n_alloc() + 1;
  EXPECT_EQ(bes_root(1, m_out), 0.0);
  EXPECT_EQ(pow_fact_te(n_out, 1), 0.0);
  EXPECT_EQ(circ_waveguide_prop_const_te(0.01, 300.0, 0.0, m_out, 1), 0.0);
  EXPECT_EQ(circ_waveguide_prop_const_tm(0.01, 300.0, 0.0, 1, n_out), 0.0);
  std::vector<cplx> yte, ytm;
  circ_waveguide_wave_admittance(0.01, 300.0, 1, 1, 1, -1, n_out, yte, ytm);
  // A request that reaches past the table is still served: the modes held get their values and
  // only the last entry is zero.
  EXPECT_NE(yte[0], 0.0);
  EXPECT_EQ(yte[n_out - 1], 0.0);
  EXPECT_EQ(ytm[n_out - 1], 0.0);
  // The nines show that zeros are written for an unknown mode, not that the array is merely
  // skipped.
  std::vector<double> tm(4 * n_out, 9.0), te(4 * n_out, 9.0);
  ASSERT_EQ(circ_waveguide_eigen_func_cyl(m_out, 1, 0.01, 0.004, tm, te), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(tm[k] + te[k], 0.0);
  std::vector<cplx> ftm(3 * n_out, 9.0), fte(3 * n_out, 9.0);
  ASSERT_EQ(circ_waveguide_e_func(1, n_out, 0.01, 300.0, 1, 1, -1, 0.004, 0.3, ftm, fte, true), 0);
  EXPECT_NE(fte[0], 0.0);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(ftm[circ_field_index(c, n_out)], 0.0);
    EXPECT_EQ(fte[circ_field_index(c, n_out)], 0.0);
  }
}

TEST(CircWaveguideTables, ConcurrentFirstUseFromEightThreads) {
  // Each thread asks for its own range and evaluates at once, while the others
  // may be growing the tables; every thread must see its modes complete.
  constexpr int threads = 8;
  const double a = 0.02, rho = 0.007;
  // 24 values per thread, four coefficients for each of six radial indices. Each thread writes
  // only to its own stretch, so no lock is needed.
  std::vector<double> got(threads * 4 * 6, -1.0);
  std::vector<int> statuses(threads, -1);
  int team = 0;
#pragma omp parallel num_threads(threads)
  {
    const int id = omp_get_thread_num();
#pragma omp single nowait
    // The runtime may grant fewer threads than asked for, so one thread notes the real team size,
    // and the checks after the region cover that many.
    team = omp_get_num_threads();
    const int m = 7 + id;  // orders nobody asked for before
    int status = -1;
    // Radial limits 6, 7 and 8 vary with the thread, so both dimensions of the tables may have to
    // grow while others read them.
    init_circ_waveguide_eigen_func(m, m, 6 + id % 3, status);
    statuses[id] = status;
    std::vector<double> tm(24), te(24);
    for (int rep = 0; rep < 200; ++rep) circ_waveguide_eigen_func_cyl(m, 6, a, rho, tm, te);
    // The factor 2 keeps TE and TM apart, so values swapped between the two arrays would not
    // cancel out in the sum.
    for (int k = 0; k < 24; ++k) got[id * 24 + k] = te[k] + 2 * tm[k];
  }
  // With a single thread nothing would have run at the same time and the test would prove nothing.
  ASSERT_GT(team, 1);
  for (int id = 0; id < team; ++id) {
    EXPECT_EQ(statuses[id], 0);
    const int m = 7 + id;
    std::vector<double> tm(24), te(24);
    ASSERT_EQ(circ_waveguide_eigen_func_cyl(m, 6, a, rho, tm, te), 0);
    double sq = 0;
    for (int k = 0; k < 24; ++k) {
      // Compared bit for bit with a fresh evaluation after the region, when no thread is growing
      // the tables any more.
      EXPECT_EQ(got[id * 24 + k], te[k] + 2 * tm[k]) << id;
      sq += te[k] * te[k];
    }
    // A mode the tables lack reads as zero, so two equal but empty results would pass the
    // comparison above; this rules them out.
    EXPECT_GT(sq, 0.0);
  }
  EXPECT_LE(m_min_initialized(), 7);
  EXPECT_GE(m_max_initialized(), 7 + team - 1);
  EXPECT_GE(n_alloc(), 8);
}

TEST(CircWaveguideTables, OrthogonalityCheckPrintsThreeHundredLines) {
  init(0, 3, 6);
  testing::internal::CaptureStdout();
  circ_waveguide_orthogonality_check();
  const std::string out = testing::internal::GetCapturedStdout();
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // A blank line, the title and 300 values: four kind pairings for each of 75 mode pairs. It is an
  // assertion because the lines are indexed directly below.
  ASSERT_EQ(lines.size(), 302u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], " Orthogonality check: TEmn vs TMmn");
  EXPECT_EQ(lines[2], "TE,TE (m1,m2,n1,n2): ( 1 1 1 1)      1.00004155");
  EXPECT_EQ(lines[3], "TE,TM (m1,m2,n1,n2): ( 1 1 1 1)     -0.00003132");
  EXPECT_EQ(lines[4].substr(0, 31), "TM,TE (m1,m2,n1,n2): ( 1 1 1 1)");
  EXPECT_EQ(lines[5], "TM,TM (m1,m2,n1,n2): ( 1 1 1 1)      1.00006750");
  for (std::size_t k = 2; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    ASSERT_EQ(l.size(), 31u + 16u) << l;
    // Each slice starts on a digit, and std::stoi stops at the blank or bracket after it.
    const int m1 = std::stoi(l.substr(23, 2)), m2 = std::stoi(l.substr(25, 2));
    const int n1 = std::stoi(l.substr(27, 2)), n2 = std::stoi(l.substr(29, 2));
    EXPECT_EQ(m1, m2);
    // Only a mode paired with itself, of the same kind and radial index, gives 1; all other lines
    // are near 0. The bound of 3e-4 allows for the printed integrals being approximate, as
    // 1.00006750 shows.
    const bool same = (l.compare(0, 5, "TE,TE") == 0 || l.compare(0, 5, "TM,TM") == 0) && n1 == n2;
    EXPECT_NEAR(std::stod(l.substr(31)), same ? 1.0 : 0.0, 3e-4) << l;
  }
  // The check asks for orders 1..3 only: the wider tables held stay.
  EXPECT_EQ(m_min_initialized(), 0);
  EXPECT_GE(n_alloc(), 6);
}
