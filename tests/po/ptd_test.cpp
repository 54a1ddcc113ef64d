// Equivalent edge currents of PTD and their radiation: the half-plane pair
// against the closed-form wedge diffraction (exact minus PO) on the diffraction
// cone, the vanishing of a strip of no width, mirror symmetry, the wedge pairs
// of N = 2 against the half-plane pair, the singular wedge case, and ptd_int
// against closed forms and a direct quadrature along a straight edge.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <vector>

#include "numlib/fresnel.hpp"
#include "numlib/int_points.hpp"
#include "po/ptd_radiation_loops.hpp"

namespace vexil::po {
namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double rel(cd a, cd b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

TEST(PtdAngles, UnitValues) {
  // x = -2: pi - j ln(2 + sqrt 3).
  const cd a = ptd_alpha(-2.0, kPtdEps);
  EXPECT_NEAR(a.real(), kPi, 1e-15);
  EXPECT_NEAR(a.imag(), -1.3169578969248166, 1e-15);
  // x = 1 gives alpha = 0, moved off zero by the shift.
  EXPECT_EQ(ptd_alpha(1.0, kPtdEps), cd(0.0, -kPtdEps));
  EXPECT_EQ(ptd_alpha(1.0, kPtdEps2), cd(0.0, -kPtdEps2));

  struct Row {
    core::Vec3 d;
    double beta0, phi0;
  };
  const double h = 1.0 / std::sqrt(2.0);
  const Row rows[] = {
      {{h, -h, 0.0}, kPi / 2.0, 5.497787143782138},
      {{0.0, 0.0, 1.0}, 0.0, 0.0},  // along the tangent
      {{0.0, 0.0, 0.0}, 0.0, 0.0},  // no direction
      {{0.0, 0.0, -2.0}, kPi, 0.0},
      {{-1.0, 0.0, 0.0}, kPi / 2.0, kPi},
  };
  for (const Row& r : rows) {
    double b = -1.0, p = -1.0;
    ptd_incidence_angles(r.d, b, p);
    EXPECT_NEAR(b, r.beta0, 1e-15);
    EXPECT_NEAR(p, r.phi0, 1e-15);
  }
  // Negative azimuths land in (pi, 2 pi).
  double b = 0.0, p = 0.0;
  ptd_incidence_angles({1.0, -1e-3, 0.5}, b, p);
  EXPECT_GT(p, kPi);
  EXPECT_LT(p, kTwoPi);
}

// Exact minus PO diffraction of a half-plane lit from the face phi = 0, in units
// of -exp(-j pi/4) / (2 sqrt(2 pi k)): soft (E along the edge) and hard.
double fringe_soft(double phi0, double phi) {
  const double keller = 1.0 / std::cos((phi - phi0) / 2.0) - 1.0 / std::cos((phi + phi0) / 2.0);
  const double po = -2.0 * std::sin(phi0) / (std::cos(phi) + std::cos(phi0));
  return keller - po;
}
double fringe_hard(double phi0, double phi) {
  const double keller = 1.0 / std::cos((phi - phi0) / 2.0) + 1.0 / std::cos((phi + phi0) / 2.0);
  const double po = 2.0 * std::sin(phi) / (std::cos(phi) + std::cos(phi0));
  return keller - po;
}

TEST(PtdHalfPlane, EdgeTermIsExactMinusPoOnTheDiffractionCone) {
  // On the cone beta = pi - beta0 the edge term (no strip, L < 0) is the
  // fringe coefficient over sin beta0: I0 gives the beta-hat part, M0 the
  // phi-hat part with the opposite sign (E_phi of a magnetic edge current).
  struct Row {
    double beta0, phi0, phi;
  };
  const Row rows[] = {
      {kPi / 2, 0.6, 0.3},  {kPi / 2, 1.0, 4.0},  {kPi / 2, 2.5, 5.9},
      {kPi / 2, 0.2, 3.5},  {1.0, 0.9, 2.0},      {1.0, 2.0, 5.0},
      {2.3, 1.3, 0.7},      {0.4, 0.5, 4.4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.beta0 << " " << r.phi0 << " " << r.phi);
    const double s0 = std::sin(r.beta0);
    cd r1, r2;
    ptd_eec_hp(r.beta0, r.phi0, kPi - r.beta0, r.phi, -1.0, 1.0, 0.0, r1, r2);
    // 1e-12: closed forms of O(1) values, no cancellation at these angles.
    EXPECT_LT(rel(r1, fringe_soft(r.phi0, r.phi) / s0), 1e-12);
    EXPECT_LT(std::abs(r2), 1e-12);
    ptd_eec_hp(r.beta0, r.phi0, kPi - r.beta0, r.phi, -1.0, 0.0, 1.0, r1, r2);
    EXPECT_LT(rel(r2, -fringe_hard(r.phi0, r.phi) / s0), 1e-12);
    if (r.beta0 == kPi / 2) {
      EXPECT_LT(std::abs(r1), 1e-12);
    }
  }
}

TEST(PtdHalfPlane, StripOfNoWidthGivesNothingAndLongStripsTheEdgeTerm) {
  // A strip of width 0 has neither PO nor exact field: the pair vanishes for
  // any angles. A very long strip leaves only the half-plane edge term.
  struct Row {
    double beta0, phi0, beta, phi;
  };
  const Row rows[] = {
      {kPi / 2, 0.6, kPi / 2, 0.3}, {1.0, 0.9, 0.8, 2.0}, {2.3, 1.3, 0.4, 0.7},
      {1.2, 2.8, 2.6, 5.5},         {0.7, 0.4, 1.9, 3.9}, {1.4, 4.0, 1.0, 1.0},
  };
  const cd i0(0.7, -0.2), m0(-0.3, 0.5);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.beta0 << " " << r.phi0 << " " << r.beta << " " << r.phi);
    cd e1, e2, r1, r2;
    ptd_eec_hp(r.beta0, r.phi0, r.beta, r.phi, -1.0, i0, m0, e1, e2);
    const double scale = std::abs(e1) + std::abs(e2);
    ptd_eec_hp(r.beta0, r.phi0, r.beta, r.phi, 0.0, i0, m0, r1, r2);
    // 1e-12 of the edge term: the strip term cancels it in closed form.
    EXPECT_LT(std::abs(r1) + std::abs(r2), 1e-12 * scale);
    ptd_eec_hp(r.beta0, r.phi0, r.beta, r.phi, 1e8, i0, m0, r1, r2);
    // The strip term falls off like a power of 1/L; at L = 1e8 it is far below 1e-3.
    EXPECT_LT(std::abs(r1 - e1) + std::abs(r2 - e2), 1e-3 * scale);
  }
}

TEST(PtdHalfPlane, MirroredEdgeGivesMirroredPair) {
  // Mirroring in the plane of the half-plane maps phi to 2 pi - phi, keeps
  // E . t and reverses H . t (H is axial); the beta-hat coefficient stays and
  // the phi-hat coefficient changes sign.
  struct Row {
    double beta0, phi0, beta, phi, L;
  };
  const Row rows[] = {
      {kPi / 2, 0.6, kPi / 2, 0.3, 3.0}, {1.0, 0.9, 0.8, 2.0, 0.5},  {2.3, 1.3, 0.4, 0.7, 12.0},
      {1.2, 2.8, 2.6, 5.5, -1.0},        {0.7, 0.4, 1.9, 3.9, 40.0},
  };
  const cd i0(0.7, -0.2), m0(-0.3, 0.5);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.beta0 << " " << r.phi0 << " " << r.beta << " " << r.phi);
    cd a1, a2, b1, b2;
    ptd_eec_hp(r.beta0, r.phi0, r.beta, r.phi, r.L, i0, m0, a1, a2);
    ptd_eec_hp(r.beta0, kTwoPi - r.phi0, r.beta, kTwoPi - r.phi, r.L, i0, -m0, b1, b2);
    // 1e-11: the same closed form reached through angles rounded differently.
    EXPECT_LT(rel(b1, a1), 1e-11);
    EXPECT_LT(rel(b2, -a2), 1e-11);
  }
}

TEST(PtdWedge, TwoFacesOfNTwoAddUpToTheHalfPlane) {
  struct Row {
    double beta0, phi0, beta, phi, L;
  };
  const Row rows[] = {
      {kPi / 2, 0.6, kPi / 2, 0.3, -1.0}, {1.0, 0.9, 0.8, 2.0, -1.0}, {2.3, 1.3, 0.4, 0.7, 5.0},
      {1.2, 2.0, 2.6, 5.5, 0.5},          {0.7, 0.4, 1.9, 3.9, 30.0}, {kPi / 2, 1.0, 1.2, 4.0, 8.0},
  };
  const cd i0(0.7, -0.2), m0(-0.3, 0.5);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.beta0 << " " << r.phi0 << " " << r.beta << " " << r.phi);
    cd h1, h2, a1, a2, b1, b2;
    ptd_eec_hp(r.beta0, r.phi0, r.beta, r.phi, r.L, i0, m0, h1, h2);
    ptd_eec_wedge(2.0, r.beta0, r.phi0, r.beta, r.phi, r.L, i0, m0, a1, a2);
    ptd_eec_wedge(2.0, kPi - r.beta0, kTwoPi - r.phi0, kPi - r.beta, kTwoPi - r.phi, r.L, i0, m0, b1,
                  b2);
    // 1e-6: two independent forms of the same pair, away from the shifted cases.
    EXPECT_LT(rel(a1 + b1, h1), 1e-6);
    EXPECT_LT(rel(a2 + b2, h2), 1e-6);
  }
}

// Exact wedge diffraction of a wedge of exterior angle N pi minus the PO of its
// lit face phi = 0 (normal incidence, on the cone, phi0 < (N - 1) pi), in the
// units of the half-plane test: the coefficient of I0 (soft) and of M0 (hard).
void wedge_fringe(double N, double phi0, double phi, double& soft, double& hard) {
  const double s_pi = std::sin(kPi / N), c_pi = std::cos(kPi / N);
  const double minus = 1.0 / (c_pi - std::cos((phi - phi0) / N));
  const double plus = 1.0 / (c_pi - std::cos((phi + phi0) / N));
  const double den = std::cos(phi) + std::cos(phi0);
  soft = -(2.0 / N) * s_pi * (minus - plus) + 2.0 * std::sin(phi0) / den;
  hard = -(2.0 / N) * s_pi * (minus + plus) - 2.0 * std::sin(phi) / den;
}

TEST(PtdWedge, BothFacesAreExactWedgeDiffractionMinusPoOfTheLitFace) {
  // Normal incidence, on the cone, only the face phi = 0 lit (phi0 < (N - 1) pi):
  // the two face pairs as the radiation loop forms them add up to the exact
  // wedge coefficient (1/N) sin(pi/N) [1/(cos(pi/N) - cos((phi -+ phi0)/N))]
  // minus the PO coefficient of the lit face, in the units of the half-plane test.
  struct Row {
    double N, phi0, phi;
  };
  const Row rows[] = {{1.5, 0.3, 0.5}, {1.5, 0.6, 2.5}, {1.5, 0.3, 3.9}, {1.8, 0.6, 1.2},
                      {1.8, 0.3, 3.9}, {1.8, 0.6, 5.0}, {1.2, 0.1, 2.0}, {2.0, 0.6, 2.5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.N << " " << r.phi0 << " " << r.phi);
    double soft = 0.0, hard = 0.0;
    wedge_fringe(r.N, r.phi0, r.phi, soft, hard);
    auto both = [&](cd i0, cd m0, cd& r1, cd& r2) {
      cd a1, a2, b1, b2;
      ptd_eec_wedge(r.N, kPi / 2, r.phi0, kPi / 2, r.phi, -1.0, i0, m0, a1, a2);
      double phi_b = r.N * kPi - r.phi;
      if (phi_b < 0) phi_b += kTwoPi;
      ptd_eec_wedge(r.N, kPi / 2, r.N * kPi - r.phi0, kPi / 2, phi_b, -1.0, i0, m0, b1, b2);
      r1 = a1 + b1;
      r2 = a2 + b2;
    };
    cd r1, r2;
    both(1.0, 0.0, r1, r2);
    // 1e-10: closed forms whose terms partly cancel (the wedge and PO parts
    // grow near the boundaries of the lit face).
    EXPECT_LT(rel(r1, soft), 1e-10);
    both(0.0, 1.0, r1, r2);
    EXPECT_LT(rel(r2, -hard), 1e-10);
  }
}

TEST(PtdWedge, IncidenceAlongTheFaceGivesTheLimitFromTheLitSide) {
  // phi0 = pi alone (not on the shadow boundaries of alpha): the strip
  // expressions are 0/0 there; the pair must be finite and equal the limit
  // phi0 -> pi from below, here by Richardson extrapolation of two one-sided values.
  const double N = 1.5, beta0 = 1.1, beta = 1.3, phi = 0.8, L = 6.0;
  const cd i0(0.4, 0.1), m0(0.2, -0.6);
  cd r1, r2, a1, a2, b1, b2;
  ptd_eec_wedge(N, beta0, kPi, beta, phi, L, i0, m0, r1, r2);
  ASSERT_TRUE(std::isfinite(r1.real()) && std::isfinite(r1.imag()));
  ASSERT_TRUE(std::isfinite(r2.real()) && std::isfinite(r2.imag()));
  ptd_eec_wedge(N, beta0, kPi - 2e-3, beta, phi, L, i0, m0, a1, a2);
  ptd_eec_wedge(N, beta0, kPi - 4e-3, beta, phi, L, i0, m0, b1, b2);
  // 1e-4: O(h^2) of the extrapolation plus the O(1e-6) of the mean.
  EXPECT_LT(rel(r1, 2.0 * a1 - b1), 1e-4);
  EXPECT_LT(rel(r2, 2.0 * a2 - b2), 1e-4);
}

TEST(PtdPair, SmallSineOfIncidenceGivesZero) {
  for (double beta0 : {0.0, 5e-5, kPi - 5e-5}) {
    cd r1(9.0), r2(9.0);
    ptd_eec_hp(beta0, 1.0, 1.0, 1.0, 2.0, 1.0, 1.0, r1, r2);
    EXPECT_EQ(r1, cd(0.0));
    EXPECT_EQ(r2, cd(0.0));
    r1 = r2 = 9.0;
    ptd_eec_wedge(1.5, beta0, 1.0, 1.0, 1.0, 2.0, 1.0, 1.0, r1, r2);
    EXPECT_EQ(r1, cd(0.0));
    EXPECT_EQ(r2, cd(0.0));
  }
}

TEST(PtdPair, StripTermAtItsPoleIsTheMeanOfBothSides) {
  // On the cone at normal incidence cos alpha = cos phi, so phi = pi - phi0
  // puts cos alpha + cos phi0 on zero: the strip term is the mean at phi0 +- 5 deg.
  const double phi0 = 1.0, phi = kPi - phi0, L = 4.0;
  const cd i0(1.0, 0.0), m0(0.5, 0.0);
  cd e1, e2, t1, t2;
  ptd_eec_hp(kPi / 2, phi0, kPi / 2, phi, -1.0, i0, m0, e1, e2);  // edge term alone
  ptd_eec_hp(kPi / 2, phi0, kPi / 2, phi, L, i0, m0, t1, t2);
  ASSERT_TRUE(std::isfinite(std::abs(t1)) && std::isfinite(std::abs(t2)));
  // The strip term of a neighbouring phi0 is the edge term there minus the pair.
  auto strip = [&](double p0, cd& c, cd& d) {
    cd a1, a2, b1, b2;
    ptd_eec_hp(kPi / 2, p0, kPi / 2, phi, -1.0, i0, m0, a1, a2);
    ptd_eec_hp(kPi / 2, p0, kPi / 2, phi, L, i0, m0, b1, b2);
    c = a1 - b1;
    d = a2 - b2;
  };
  // The strip term depends on phi0 through phi' and through sigma, which stays
  // 1 on both sides here (phi0 +- 5 deg < pi); so the mean of the neighbours'
  // own strip terms is the value used at the pole.
  cd cp, dp, cm, dm;
  strip(phi0 + kPtdDelta, cp, dp);
  strip(phi0 - kPtdDelta, cm, dm);
  // 1e-12: the same closed form evaluated at the same two angles.
  EXPECT_LT(rel(e1 - t1, 0.5 * (cp + cm)), 1e-12);
  EXPECT_LT(rel(e2 - t2, 0.5 * (dp + dm)), 1e-12);
  // Fresnel function at the transition: G(0) = 1/2, so a strip of L = 0 has F = 1/2.
  EXPECT_NEAR(std::abs(numlib::mfres(0.0) - cd(0.5, 0.0)), 0.0, 1e-15);
}

// One straight edge along z from -len/2 to len/2 with n Gauss points; the
// face direction is x, the face normal y.
scatterers::PtdPoint straight_edge(int n, double len) {
  scatterers::PtdPoint e;
  e.allocate(n);
  e.n = n;
  std::vector<double> x(n), w(n);
  numlib::gauss_legendre_distrib_unit(n, x.data(), w.data());
  for (int i = 0; i < n; ++i) {
    e.position[i] = {0.0, 0.0, 0.5 * len * x[i]};
    e.face_direction[i] = {1.0, 0.0, 0.0};
    e.face_normal[i] = {0.0, 1.0, 0.0};
    e.tangent[i] = {0.0, 0.0, 1.0};
    e.wedge[i] = 2.0;
    e.weight[i] = 0.5 * len * w[i];
  }
  return e;
}

fieldlib::field_type field_points(const std::vector<core::Vec3>& pts, int near_far, int e_h) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, static_cast<int>(pts.size()));
  r.n_points = static_cast<int>(pts.size());
  r.near_far_flag = near_far;
  r.e_h = e_h;
  for (std::size_t i = 0; i < pts.size(); ++i) r.points[i] = pts[i];
  for (auto& v : r.e) v = {cd(0), cd(0), cd(0)};
  for (auto& v : r.h) v = {cd(0), cd(0), cd(0)};
  return r;
}

// Elements of a plane wave incident at beta0 to the edge (normal by default):
// one per point, I0 = w E_z, M0 = w H_z, with the same phase at every point.
PtdElementBuffer uniform_elements(const scatterers::PtdPoint& e, double phi0, cd ez, cd hz,
                                  double la, double beta0 = kPi / 2) {
  PtdElementBuffer b;
  b.allocate(e.n);
  b.count = e.n;
  for (int i = 0; i < e.n; ++i) b.set(i, i + 1, beta0, phi0, e.weight[i] * ez, e.weight[i] * hz, cd(la, la));
  return b;
}

TEST(PtdInt, FarFieldOfAStraightEdgeIsTheSincOfItsLength) {
  // Uniform elements along z radiate (k/4pi) C (R1 beta-hat + R2 phi-hat)
  // times int exp(j k z cos theta) dz = len sin(u)/u, u = k len cos(theta)/2.
  const double k = kTwoPi, len = 3.0, phi0 = 1.1;
  const auto edge = straight_edge(60, len);
  auto buf = uniform_elements(edge, phi0, cd(1.0, 0.2), cd(-0.4, 0.3), 2.0);
  struct Dir {
    double theta, phi;
  };
  const Dir dirs[] = {{1.2, 0.4}, {0.7, 2.5}, {2.0, 4.0}, {1.5707963267948966, 5.5}};
  std::vector<core::Vec3> pts;
  for (const Dir& d : dirs) {
    pts.push_back({std::sin(d.theta) * std::cos(d.phi), std::sin(d.theta) * std::sin(d.phi), std::cos(d.theta)});
  }
  auto rec = field_points(pts, 2, 3);
  core::LoopErrors errors;
  const cd factor(0.3, -0.8);
  ASSERT_EQ(ptd_int(rec, factor, "edge", edge, buf, k, errors), 0);
  EXPECT_EQ(ptd_element_code("edge"), 2);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Dir& d = dirs[i];
    cd r1, r2;
    const double s0 = 1.0;
    ptd_eec_hp(kPi / 2, phi0, d.theta, d.phi, 2.0 * k * s0 * s0, cd(1.0, 0.2), cd(-0.4, 0.3), r1, r2);
    const double u = k * len * std::cos(d.theta) / 2.0;
    const double sinc = std::abs(u) < 1e-12 ? len : len * std::sin(u) / u;
    const cd f = k / (4.0 * kPi) * factor * sinc;
    const double bh[3] = {std::cos(d.phi) * std::cos(d.theta), std::sin(d.phi) * std::cos(d.theta), -std::sin(d.theta)};
    const double ph[3] = {-std::sin(d.phi), std::cos(d.phi), 0.0};
    for (int c = 0; c < 3; ++c) {
      const cd e = f * (r1 * bh[c] + r2 * ph[c]), h = f * (r1 * ph[c] - r2 * bh[c]);
      // 1e-10 of the field size: 60 Gauss points integrate 9 periods to machine precision.
      const double scale = std::abs(f) * (std::abs(r1) + std::abs(r2)) + 1e-300;
      EXPECT_LT(std::abs(rec.e[i][c] - e) / scale, 1e-10) << i << " " << c;
      EXPECT_LT(std::abs(rec.h[i][c] - h) / scale, 1e-10) << i << " " << c;
    }
  }
}

TEST(PtdInt, NearFieldOfAStraightEdgeAgainstDirectQuadrature) {
  // A fine composite Simpson rule along the edge, with the angles of each
  // sample worked out from the geometry here, against ptd_int on 80 Gauss points.
  // Rows: strip length (negative: edge term only) and tolerance. The edge term
  // is smooth: 1e-7 is Simpson's error at 20000 steps over 6 wavelengths. The
  // strip term has a kink where x passes -1 (alpha turns complex and only
  // Re sin(alpha/2) enters the Fresnel argument), which costs both rules their
  // high order: 1e-6. Oblique incidence (beta0 = 60 deg) scales the strip
  // length by sin^2 beta0 and moves the diffraction cone.
  struct Row {
    double la, beta0, tol;
  };
  const Row rows[] = {{-1.5, kPi / 2, 1e-7}, {1.5, kPi / 2, 1e-6}, {-1.5, kPi / 3, 1e-7}, {1.5, kPi / 3, 1e-6}};
  for (const auto& [la, beta0, tol] : rows) {
  SCOPED_TRACE(testing::Message() << la << " " << beta0);
  const double k = 3.0 * kTwoPi, len = 2.0, phi0 = 0.9;
  const double s0 = std::sin(beta0);
  const cd ez(0.8, -0.1), hz(0.2, 0.5), factor(1.0, 0.0);
  const auto edge = straight_edge(80, len);
  auto buf = uniform_elements(edge, phi0, ez, hz, la, beta0);
  const std::vector<core::Vec3> pts = {{2.0, 1.0, 0.7}, {-1.5, 0.4, -2.0}, {0.3, -2.2, 0.1}};
  auto rec = field_points(pts, 1, 3);
  core::LoopErrors errors;
  ASSERT_EQ(ptd_int(rec, factor, "edge", edge, buf, k, errors), 0);
  const int steps = 20000;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    core::CVec3 e{}, h{};
    for (int s = 0; s <= steps; ++s) {
      const double z = -len / 2 + len * s / steps;
      const double wt = (s == 0 || s == steps ? 1.0 : (s % 2 ? 4.0 : 2.0)) * len / steps / 3.0;
      const double dx = pts[i][0], dy = pts[i][1], dz = pts[i][2] - z;
      const double rho = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double beta = std::acos(dz / rho);
      double phi = std::atan2(dy, dx);
      if (phi < 0) phi += kTwoPi;
      cd r1, r2;
      ptd_eec_hp(beta0, phi0, beta, phi, la < 0 ? -1.0 : la * k * s0 * s0, wt * ez, wt * hz, r1, r2);
      const cd g = std::exp(cd(0.0, -k * rho)) / (k * rho) * (k / (4.0 * kPi)) * factor;
      const double bh[3] = {std::cos(phi) * std::cos(beta), std::sin(phi) * std::cos(beta), -std::sin(beta)};
      const double ph[3] = {-std::sin(phi), std::cos(phi), 0.0};
      for (int c = 0; c < 3; ++c) {
        e[c] += g * (r1 * bh[c] + r2 * ph[c]);
        h[c] += g * (r1 * ph[c] - r2 * bh[c]);
      }
    }
    double scale = 0.0;
    for (int c = 0; c < 3; ++c) scale += std::abs(e[c]) + std::abs(h[c]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_LT(std::abs(rec.e[i][c] - e[c]) / scale, tol) << i << " " << c;
      EXPECT_LT(std::abs(rec.h[i][c] - h[c]) / scale, tol) << i << " " << c;
    }
  }
  }
}

// A single element at point p of a one-point edge, observed at r.
cd single_ez(const core::Vec3& p, const core::Vec3& r, int near_far, double k) {
  scatterers::PtdPoint e = straight_edge(1, 1.0);
  e.position[0] = p;
  e.weight[0] = 1.0;
  PtdElementBuffer b = uniform_elements(e, 1.0, cd(1.0), cd(0.0), -1.0);
  auto rec = field_points({r}, near_far, 1);
  core::LoopErrors errors;
  EXPECT_EQ(ptd_int(rec, cd(1.0), "edge", e, b, k, errors), 0);
  return rec.e[0][2];
}

TEST(PtdInt, PhaseAndGreenFactors) {
  const double k = kTwoPi;
  const core::Vec3 dir = {0.6, 0.0, 0.8};
  // Far field: p . r = 0.25 at k = 2 pi gives the factor exp(j pi/2) = j.
  const cd at0 = single_ez({0.0, 0.0, 0.0}, dir, 2, k);
  const cd at = single_ez({0.0, 0.0, 0.25 / 0.8}, dir, 2, k);
  EXPECT_LT(std::abs(at / at0 - cd(0.0, 1.0)), 1e-14);
  // Near field at rho = 1 m in the same direction: exp(-j 2 pi) / (2 pi).
  const cd near = single_ez({0.0, 0.0, 0.0}, dir, 1, k);
  EXPECT_LT(std::abs(near / at0 - cd(0.15915494309189535, 0.0)), 1e-14);
}

TEST(PtdInt, SkippedElementsAndKindsAddNothing) {
  const double k = kTwoPi;
  const auto edge = straight_edge(4, 1.0);
  const std::vector<core::Vec3> pts = {{0.6, 0.0, 0.8}, {0.0, 0.6, -0.8}};
  struct Row {
    const char* kind;
    double beta0, phi0;
    cd i0, m0;
    double wedge;
  };
  const Row rows[] = {
      {"edge", 1.0, 1.0, cd(0.0), cd(0.0), 2.0},           // no amplitude
      {"edge", 0.0, 1.0, cd(1.0), cd(1.0), 2.0},           // along the tangent
      {"edge", kPi, 1.0, cd(1.0), cd(1.0), 2.0},
      {"wedge", 1.0, 1.6 * kPi, cd(1.0), cd(1.0), 1.5},    // phi0 beyond the wedge
      {"wide_gap", 1.0, 1.0, cd(1.0), cd(1.0), 2.0},
      {"narrow_strip", 1.0, 1.0, cd(1.0), cd(1.0), 2.0},   // no formula: zero
      {"narrow_gap", 1.0, 1.0, cd(1.0), cd(1.0), 2.0},
      {"gap", 1.0, 1.0, cd(1.0), cd(1.0), 2.0},            // not a kind word
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    auto e = edge;
    for (auto& w : e.wedge) w = r.wedge;
    PtdElementBuffer b;
    b.allocate(4);
    b.count = 4;
    for (int j = 0; j < 4; ++j) b.set(j, j + 1, r.beta0, r.phi0, r.i0, r.m0, cd(1.0, 1.0));
    for (int nf : {1, 2}) {
      auto rec = field_points(pts, nf, 3);
      core::LoopErrors errors;
      EXPECT_EQ(ptd_int(rec, cd(1.0), r.kind, e, b, k, errors), 0);
      for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(rec.e[i][c], cd(0.0));
          EXPECT_EQ(rec.h[i][c], cd(0.0));
        }
      }
    }
  }
}

TEST(PtdInt, FieldCodeChoosesTheArraysAndElementCodeIsSet) {
  const auto edge = straight_edge(3, 1.0);
  auto buf = uniform_elements(edge, 0.8, cd(1.0), cd(0.5), 1.0);
  struct Row {
    int e_h;
    bool e_changes, h_changes;
  };
  const Row rows[] = {{1, true, false}, {2, false, true}, {3, true, true}};
  for (const Row& r : rows) {
    auto rec = field_points({{0.3, 0.4, 0.2}}, 1, r.e_h);
    core::LoopErrors errors;
    ASSERT_EQ(ptd_int(rec, cd(1.0), "edge", edge, buf, kTwoPi, errors), 0);
    EXPECT_EQ(rec.e[0][0] != cd(0.0), r.e_changes) << r.e_h;
    EXPECT_EQ(rec.h[0][0] != cd(0.0), r.h_changes) << r.e_h;
  }
  const std::pair<const char*, int> codes[] = {
      {"edge", 2}, {"wedge", 2}, {"narrow_strip", 2}, {"wide_gap", 1}, {"narrow_gap", 3}};
  for (const auto& [kind, code] : codes) {
    auto rec = field_points({{0.3, 0.4, 0.2}}, 1, 3);
    core::LoopErrors errors;
    ptd_int(rec, cd(1.0), kind, edge, buf, kTwoPi, errors);
    EXPECT_EQ(ptd_element_code(kind), code) << kind;
  }
}

TEST(PtdInt, WedgeOfNTwoIsTheHalfPlaneAndOtherNUsesBothFaces) {
  const auto edge = straight_edge(5, 1.0);
  auto buf = uniform_elements(edge, 0.8, cd(1.0, 0.3), cd(0.5, -0.2), 1.0);
  const std::vector<core::Vec3> pts = {{0.3, 0.4, 0.2}, {-0.5, 1.0, 0.9}};
  auto a = field_points(pts, 1, 3), b = field_points(pts, 1, 3);
  core::LoopErrors errors;
  ASSERT_EQ(ptd_int(a, cd(1.0), "edge", edge, buf, kTwoPi, errors), 0);
  ASSERT_EQ(ptd_int(b, cd(1.0), "wedge", edge, buf, kTwoPi, errors), 0);
  for (int i = 0; i < 2; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a.e[i][c], b.e[i][c]);
  }
  // N = 1.5 at normal incidence, far field in the plane normal to the edge
  // (on the diffraction cone, every point in phase): both faces together
  // radiate (k / 4 pi) len (soft I0 beta-hat - hard M0 phi-hat) per unit
  // amplitude, with the closed-form wedge coefficients; beta-hat is -z there.
  const double k = kTwoPi, len = 1.0;
  auto e15 = straight_edge(5, len);
  for (auto& w : e15.wedge) w = 1.5;
  const cd ez(1.0, 0.3), hz(0.5, -0.2);
  const std::pair<double, double> cases[] = {{0.3, 0.5}, {0.6, 2.5}, {0.3, 3.9}, {0.6, 4.4}};
  for (const auto& [phi0, phi] : cases) {
    SCOPED_TRACE(testing::Message() << phi0 << " " << phi);
    auto b15 = uniform_elements(e15, phi0, ez, hz, -1.0);
    auto w = field_points({{std::cos(phi), std::sin(phi), 0.0}}, 2, 3);
    ASSERT_EQ(ptd_int(w, cd(1.0), "wedge", e15, b15, k, errors), 0);
    double soft = 0.0, hard = 0.0;
    wedge_fringe(1.5, phi0, phi, soft, hard);
    const cd r1 = soft * ez, r2 = -hard * hz, f = k / (4.0 * kPi) * len;
    const double bh[3] = {0.0, 0.0, -1.0}, ph[3] = {-std::sin(phi), std::cos(phi), 0.0};
    const double scale = std::abs(f) * (std::abs(r1) + std::abs(r2));
    for (int c = 0; c < 3; ++c) {
      // 1e-10: the closed forms of the pair test summed over five Gauss weights.
      EXPECT_LT(std::abs(w.e[0][c] - f * (r1 * bh[c] + r2 * ph[c])), 1e-10 * scale) << c;
      EXPECT_LT(std::abs(w.h[0][c] - f * (r1 * ph[c] - r2 * bh[c])), 1e-10 * scale) << c;
    }
  }
}

TEST(PtdInt, FieldPointOnAPtdPointIsReportedNotDividedByZero) {
  const auto edge = straight_edge(3, 1.0);
  auto buf = uniform_elements(edge, 0.8, cd(1.0), cd(0.5), 1.0);
  const std::vector<core::Vec3> pts = {{0.4, 0.1, 0.0}, edge.position[1], {0.0, 0.3, 0.5}};
  auto rec = field_points(pts, 1, 3);
  core::LoopErrors errors;
  EXPECT_EQ(ptd_int(rec, cd(1.0), "edge", edge, buf, kTwoPi, errors), 1);
  EXPECT_EQ(errors.index(), 1);
  EXPECT_EQ(errors.routine(), "PTD_INT");
  EXPECT_EQ(errors.class_word(), "FATAL");
  for (const auto& v : rec.e) {
    for (const cd& c : v) EXPECT_TRUE(std::isfinite(c.real()) && std::isfinite(c.imag()));
  }
}

TEST(PtdInt, PointIndexOutsideTheEdgeIsRefusedBeforeTheLoop) {
  const auto edge = straight_edge(3, 1.0);
  for (double bad : {0.0, 4.0, -2.0}) {
    auto buf = uniform_elements(edge, 0.8, cd(1.0), cd(0.5), 1.0);
    buf.index[2] = bad;
    auto rec = field_points({{0.4, 0.1, 0.3}}, 1, 3);
    core::LoopErrors errors;
    EXPECT_EQ(ptd_int(rec, cd(1.0), "edge", edge, buf, kTwoPi, errors), 1) << bad;
    EXPECT_EQ(rec.e[0][0], cd(0.0));
  }
  // Stored indices are rounded to the nearest point, halves away from zero.
  auto buf = uniform_elements(edge, 0.8, cd(1.0), cd(0.5), 1.0);
  buf.index[0] = 0.5;  // rounds to 1
  buf.index[2] = 3.4;  // rounds to 3
  auto rec = field_points({{0.4, 0.1, 0.3}}, 1, 3);
  core::LoopErrors errors;
  EXPECT_EQ(ptd_int(rec, cd(1.0), "edge", edge, buf, kTwoPi, errors), 0);
}

TEST(PtdInt, OneThreadAndAllThreadsGiveIdenticalFields) {
  // 2000 elements on an edge of 200 points (10 incidences each) x 10^4 points.
  const int n_pts = 200, per = 10, n_field = 10000;
  auto edge = straight_edge(n_pts, 20.0);
  for (int i = 0; i < n_pts; ++i) edge.position[i][0] = 0.01 * std::sin(0.1 * i);
  PtdElementBuffer buf;
  buf.allocate(n_pts * per);
  buf.count = n_pts * per;
  for (int i = 0; i < n_pts; ++i) {
    for (int s = 0; s < per; ++s) {
      const int j = i * per + s;
      buf.set(j, i + 1, 0.5 + 0.2 * s, 0.3 + 0.5 * s, cd(std::cos(0.3 * j), std::sin(0.3 * j)) * edge.weight[i],
              cd(0.2, -0.1 * s) * edge.weight[i], cd(0.5 + 0.1 * s, s % 3 == 0 ? -1.0 : 0.8));
    }
  }
  std::vector<core::Vec3> pts(n_field);
  for (int i = 0; i < n_field; ++i) {
    const double t = 0.05 + 3.0 * (i % 100) / 100.0, p = kTwoPi * (i / 100) / 100.0;
    pts[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  const int all = std::max(2, omp_get_max_threads());
  auto one = field_points(pts, 2, 3), many = field_points(pts, 2, 3);
  core::LoopErrors errors;
  omp_set_num_threads(1);
  ASSERT_EQ(ptd_int(one, cd(0.5, 0.5), "edge", edge, buf, kTwoPi, errors), 0);
  omp_set_num_threads(all);
  ASSERT_EQ(ptd_int(many, cd(0.5, 0.5), "edge", edge, buf, kTwoPi, errors), 0);
  int differ = 0;
  for (int i = 0; i < n_field; ++i) {
    for (int c = 0; c < 3; ++c) differ += one.e[i][c] != many.e[i][c] || one.h[i][c] != many.h[i][c];
  }
  EXPECT_EQ(differ, 0);
  EXPECT_NE(one.e[17][0], cd(0.0));
}

}  // namespace
}  // namespace vexil::po
