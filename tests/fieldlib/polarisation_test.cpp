// Polarisation conversions: Ludwig-3, cylindrical, codes 1-10 of polar, their
// inverse and the circular conversion for EDX files.
#include "fieldlib/polarisation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vexil::fieldlib {
namespace {

using cplx = std::complex<double>;
constexpr double pi = std::numbers::pi;
const cplx I(0, 1);

Vec3 dir(double theta, double phi) {
  return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}
Vec3 theta_hat(double theta, double phi) {
  return {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
}
Vec3 phi_hat(double phi) { return {-std::sin(phi), std::cos(phi), 0.0}; }

CVec3 combine(cplx a, const Vec3& u, cplx b, const Vec3& v) {
  return {a * u[0] + b * v[0], a * u[1] + b * v[1], a * u[2] + b * v[2]};
}

field_type one_point(const Vec3& p, const CVec3& e, int near_far = 2) {
  field_type f;
  field_type_allocate(f, 1);
  f.n_points = 1;
  f.near_far_flag = near_far;
  f.points[0] = p;
  f.e[0] = e;
  return f;
}

// A far-field record of transverse fields over many directions.
field_type pattern(int e_h = 1) {
  field_type f;
  const int n = 40;
  field_type_allocate(f, n);
  f.n_points = n;
  f.e_h = e_h;
  for (int j = 0; j < n; ++j) {
    const double t = 0.05 + 3.0 * j / n, p = -3.0 + 0.37 * j;
    f.points[j] = dir(t, p);
    f.e[j] = combine(cplx(1.0 + 0.1 * j, -0.4), theta_hat(t, p), cplx(-0.3, 0.02 * j), phi_hat(p));
    f.h[j] = combine(cplx(0.2, 1.0), theta_hat(t, p), cplx(0.7 - 0.01 * j, 0.5), phi_hat(p));
  }
  return f;
}

void expect_near(const CVec3& a, const CVec3& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(a[i] - b[i]), 0.0, tol) << "component " << i + 1;
}

TEST(Cocx, LinearPolarisationsOfReferenceDirections) {
  struct Row {
    double theta, phi;
    CVec3 expected;
  };
  const Row rows[] = {
      {0.7, 0.0, {cplx(1), cplx(0), cplx(0)}},         // theta-hat at phi 0: x-polarised
      {0.7, pi / 2, {cplx(0), cplx(1), cplx(0)}},      // theta-hat at phi 90: y-polarised
      {2.5, 0.0, {cplx(1), cplx(0), cplx(0)}},
  };
  for (const Row& r : rows) {
    const Vec3 th = theta_hat(r.theta, r.phi);
    field_type f = one_point(dir(r.theta, r.phi), {cplx(th[0]), cplx(th[1]), cplx(th[2])});
    cocx(f);
    expect_near(f.e[0], r.expected, 1e-14);
  }
}

TEST(Cocx, AxisDirectionsAndRanges) {
  const CVec3 ey{cplx(0), cplx(1), cplx(0)};
  // +z: azimuth 0 whatever the angle; co = x component, cx = y component.
  field_type f = one_point({0, 0, 1}, ey);
  cocx(f, pi / 2);
  expect_near(f.e[0], {cplx(0), cplx(1), cplx(0)}, 1e-15);
  // -z with the angle: the limit of directions approaching -z at azimuth 90 deg.
  field_type g = one_point({0, 0, -1}, ey);
  cocx(g, pi / 2);
  field_type ref = one_point(dir(pi - 1e-9, pi / 2), ey);
  cocx(ref);
  expect_near(g.e[0], ref.e[0], 1e-8);
  // -z without the angle: azimuth 0.
  field_type h = one_point({0, 0, -1}, ey);
  cocx(h);
  expect_near(h.e[0], {cplx(0), cplx(1), cplx(0)}, 1e-15);

  // last < first: unchanged; a sub-range converts only its points.
  field_type p = pattern();
  const field_type before = p;
  cocx(p, std::nullopt, 5, 4);
  for (int j = 0; j < p.n_points; ++j) EXPECT_EQ(p.e[j], before.e[j]);
  cocx(p, std::nullopt, 3, 5);
  for (int j = 0; j < p.n_points; ++j) {
    if (j >= 2 && j <= 4)
      EXPECT_NE(p.e[j], before.e[j]);
    else
      EXPECT_EQ(p.e[j], before.e[j]);
  }
}

TEST(Polarisation, NearFieldPointAtOriginIsPlusZ) {
  const CVec3 e{cplx(1, 2), cplx(3, -1), cplx(0.5, 0)};
  field_type a = one_point({0, 0, 0}, e, 1);
  cocx(a);
  expect_near(a.e[0], e, 0.0);  // +z, azimuth 0: Ludwig-3 is the identity
  field_type b = one_point({0, 0, 0}, e, 1);
  int status = 7;
  edx_circ_polarisation_conv(b, status);
  EXPECT_EQ(status, 0);
  expect_near(b.e[0], {(e[0] + I * e[1]) / std::sqrt(2.0), (e[0] - I * e[1]) / std::sqrt(2.0), e[2]},
              1e-15);
  field_type c = one_point({0, 0, 0}, e, 1);
  polar(c, 10, 0, 0.0);
  expect_near(c.e[0], e, 0.0);
}

TEST(Polarisation, PowerIsConservedByEveryBasis) {
  field_type cart = pattern();
  field_type lud = cart;
  cocx(lud);
  field_type circ = lud;
  polar(circ, 2, 0, 0.0);
  field_type edx = cart;
  int status = 1;
  edx_circ_polarisation_conv(edx, status);
  field_type tp = lud;
  polar(tp, 1, 0, 0.0);  // theta / phi components
  for (int j = 0; j < cart.n_points; ++j) {
    const Vec3 p = cart.points[j];
    const double t = std::acos(p[2]), ph = std::atan2(p[1], p[0]);
    const Vec3 th = theta_hat(t, ph), fh = phi_hat(ph);
    const CVec3& e = cart.e[j];
    const cplx et = th[0] * e[0] + th[1] * e[1] + th[2] * e[2];
    const cplx ep = fh[0] * e[0] + fh[1] * e[1] + fh[2] * e[2];
    const double power = std::norm(et) + std::norm(ep);
    EXPECT_NEAR(std::norm(lud.e[j][0]) + std::norm(lud.e[j][1]), power, 1e-12);
    EXPECT_NEAR(std::norm(circ.e[j][0]) + std::norm(circ.e[j][1]), power, 1e-12);
    EXPECT_NEAR(std::abs(lud.e[j][2]), 0.0, 1e-13);  // transverse field: no radial part
    expect_near(edx.e[j], circ.e[j], 1e-13);          // same RH/LH as Ludwig-3 then code 2
    EXPECT_NEAR(std::abs(tp.e[j][0] - et), 0.0, 1e-12);  // code 1 at the azimuth: E_theta
    EXPECT_NEAR(std::abs(tp.e[j][1] - ep), 0.0, 1e-12);  //                         E_phi
  }
}

TEST(Polarisation, CodeTenUndoesCocx) {
  // Angle from each point, and a fixed angle for a cut through the axis whose
  // far half gets negative polar angles.
  for (int mode : {0, 1}) {
    field_type f = pattern(3);
    if (mode == 1)
      for (int j = 0; j < f.n_points; ++j) {
        const double t = -1.4 + 0.07 * j;  // the cut at psi = 0.6, both sides of the axis
        f.points[j] = {std::sin(t) * std::cos(0.6), std::sin(t) * std::sin(0.6), std::cos(t)};
        f.e[j][2] = cplx(0.3, -0.1 * j);  // a radial part too
      }
    const field_type before = f;
    cocx(f);
    polar(f, 10, mode, 0.6);
    for (int j = 0; j < f.n_points; ++j) {
      expect_near(f.e[j], before.e[j], 1e-13);
      expect_near(f.h[j], before.h[j], 1e-13);
    }
  }
}

TEST(Polarisation, InverseUndoesCodesOneAndTwo) {
  for (int code : {1, 2})
    for (int mode : {0, 1}) {
      field_type f = pattern(3);
      const field_type before = f;
      polar(f, code, mode, 0.9);
      EXPECT_TRUE(polar_co_cx(f, code, mode, 0.9));
      for (int j = 0; j < f.n_points; ++j) {
        expect_near(f.e[j], before.e[j], 1e-14);
        expect_near(f.h[j], before.h[j], 1e-14);
      }
    }
  // Code 3 changes nothing in either direction; code 4 cannot be undone.
  field_type f = pattern();
  const field_type before = f;
  polar(f, 3, 0, 0.0);
  EXPECT_TRUE(polar_co_cx(f, 3, 0, 0.0));
  EXPECT_FALSE(polar_co_cx(f, 4, 0, 0.0));
  for (int j = 0; j < f.n_points; ++j) EXPECT_EQ(f.e[j], before.e[j]);
  field_type empty;
  EXPECT_TRUE(polar_co_cx(empty, 1, 0, 0.0));
}

TEST(Polarisation, QuotientsRatiosAndAxes) {
  const double s2 = std::sqrt(2.0);
  struct Row {
    int code;
    CVec3 in;
    cplx out1, out2;
  };
  const Row rows[] = {
      {7, {cplx(2, 1), cplx(0), cplx(5)}, cplx(1e20), cplx(0)},
      {7, {cplx(0), cplx(0), cplx(5)}, cplx(1e20), cplx(1e20)},
      {7, {cplx(2, 0), cplx(0, 1), cplx(5)}, cplx(0, -2), cplx(0, 0.5)},
      {5, {cplx(0), cplx(3), cplx(0)}, cplx(0), cplx(1e20)},  // psi 0: X1 = F1, X2 = F2
      {5, {cplx(0), cplx(0), cplx(0)}, cplx(1e20), cplx(1e20)},
      {4, {cplx(-3, 4), cplx(0), cplx(1)}, cplx(5), cplx(0)},  // linear: major |F1|, minor 0
      {8, {cplx(-3, 4), cplx(0), cplx(1)}, cplx(1e20), cplx(0)},
      {4, {cplx(1), cplx(0, 1), cplx(0)}, cplx(1), cplx(1)},   // circular
      {6, {cplx(1), cplx(0, 1), cplx(0)}, cplx(0), cplx(1e20)},  // R = 0
      {9, {cplx(1), cplx(0, 1), cplx(2)}, cplx(std::sqrt(6.0)), cplx(0)},
      {9, {cplx(1), cplx(0, -1), cplx(0)}, cplx(s2), cplx(1e10)},  // L = 0: sqrt(1e20)
      {2, {cplx(1), cplx(0, 1), cplx(0)}, cplx(0), cplx(s2)},
  };
  for (const Row& r : rows) {
    field_type f = one_point({0, 0, 1}, r.in);
    polar(f, r.code, 1, 0.0);
    SCOPED_TRACE(testing::Message() << "code " << r.code);
    EXPECT_NEAR(std::abs(f.e[0][0] - r.out1), 0.0, 1e-12 * std::max(1.0, std::abs(r.out1)));
    EXPECT_NEAR(std::abs(f.e[0][1] - r.out2), 0.0, 1e-12 * std::max(1.0, std::abs(r.out2)));
    EXPECT_EQ(f.e[0][2], r.in[2]);  // component 3 untouched for codes 1..9
  }
}

TEST(Polarisation, EhSelectsTheConvertedArrays) {
  for (int e_h : {1, 2, 3}) {
    field_type f = pattern(e_h);
    const field_type before = f;
    polar(f, 2, 0, 0.0);
    for (int j = 0; j < f.n_points; ++j) {
      EXPECT_EQ(f.e[j] == before.e[j], e_h == 2) << "e_h " << e_h;
      EXPECT_EQ(f.h[j] == before.h[j], e_h == 1) << "e_h " << e_h;
    }
  }
}

TEST(PolarCyl, AzimuthalAxialRadialOrder) {
  // x-directed field at a point on the +y axis: phi component -1, radial 0.
  field_type f = one_point({0, 2, 5}, {cplx(1), cplx(0), cplx(0, 3)}, 1);
  polar_cyl(f);
  expect_near(f.e[0], {cplx(-1), cplx(0, 3), cplx(0)}, 1e-15);
  // On the axis the azimuth is 0.
  field_type g = one_point({0, 0, 5}, {cplx(1), cplx(2), cplx(3)}, 1);
  polar_cyl(g);
  expect_near(g.e[0], {cplx(2), cplx(3), cplx(1)}, 0.0);
}

}  // namespace
}  // namespace vexil::fieldlib
