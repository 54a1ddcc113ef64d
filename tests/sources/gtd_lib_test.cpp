// The GTD ray-optics library against closed forms: GO reflection from a flat
// patch is the field of the image source (far amplitude k R, near R / (R + D)),
// a focusing patch gives -i per caustic crossed, a plane keeps the tube, the
// caustic factor's polynomial values, the uniform wedge coefficients of a half
// plane away from the boundaries are Keller's (conjugated), and on a boundary
// the boundary form is used and its term reported.
#include "sources/gtd_lib.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexil::sources {
namespace {

constexpr double kPi = std::numbers::pi;
const cd kI(0.0, 1.0);

RayTube point_source_tube(double r) { return {1.0 / r, 1.0 / r, {1, 0, 0}, {0, 1, 0}}; }
const SurfaceFrame kFlat{0.0, 0.0, {1, 0, 0}, {0, 1, 0}};  // normal +z

TEST(GtdLib, FlatPatchReflectsLikeTheImageSource) {
  const double k = 2 * kPi, r = 3.0;
  const core::CVec3 e{{{1, 0}, {0, 0}, {0, 0}}};
  core::CVec3 er{}, hr{};
  RayTube out;
  // Far field back along the normal.
  ASSERT_EQ(gorefl(k, {0, 0, r}, {0, 0, 0}, 2, {0, 0, 1}, e, point_source_tube(r), kFlat, er, hr, out), 0);
  EXPECT_NEAR(out.c1, 1.0 / r, 1e-15);
  EXPECT_NEAR(out.c2, 1.0 / r, 1e-15);
  EXPECT_NEAR(std::abs(er[0]), k * r, 1e-12);
  EXPECT_NEAR(std::real(er[0]), -k * r, 1e-12);  // tangential E reverses; phase 0 at Q = origin
  // H = s x E with s = +z.
  EXPECT_NEAR(std::abs(hr[1] - er[0]), 0.0, 1e-12);
  // Near field at distance D: the image source at distance R + D.
  for (double d : {0.5, 2.0, 10.0}) {
    ASSERT_EQ(gorefl(k, {0, 0, r}, {0, 0, 0}, 1, {0, 0, d}, e, point_source_tube(r), kFlat, er, hr, out), 0);
    EXPECT_NEAR(std::abs(er[0]), r / (r + d), 1e-14) << d;
    // Phase k D after the reflection's sign change.
    const cd rest = er[0] / std::exp(kI * (k * d));
    EXPECT_NEAR(std::real(rest), -std::abs(rest), 1e-14) << d;
    EXPECT_NEAR(out.c1, 1.0 / (r + d), 1e-14) << d;
  }
  // The plane formula gives the same.
  ASSERT_EQ(field_reflection_in_plane(k, {0, 0, r}, 1, {0, 0, 0}, {0, 0, 2}, e, point_source_tube(r), {0, 0, 1},
                                      er, hr, out),
            0);
  EXPECT_NEAR(std::abs(er[0]), r / (r + 2), 1e-14);
}

TEST(GtdLib, MinusIPerCausticCrossed) {
  // A plane wave on a patch curved in x only (focal line at f = 1): before the
  // focal line no caustic, after it one.
  const double k = 2 * kPi;
  const SurfaceFrame cylinder{-0.5, 0.0, {1, 0, 0}, {0, 1, 0}};
  const RayTube plane{0.0, 0.0, {1, 0, 0}, {0, 1, 0}};
  const core::CVec3 e{{{0, 0}, {1, 0}, {0, 0}}};
  auto phase = [&](double d) {
    core::CVec3 er{}, hr{};
    RayTube out;
    EXPECT_EQ(gorefl(k, {0, 0, 100}, {0, 0, 0}, 1, {0, 0, d}, e, plane, cylinder, er, hr, out), 0);
    return std::arg(er[1] / std::exp(kI * (k * d)) / cd(-1.0, 0.0));
  };
  EXPECT_NEAR(phase(0.5), 0.0, 1e-12);
  EXPECT_NEAR(phase(2.0), -kPi / 2, 1e-12);
  // Curved both ways: two caustics past the focus.
  const SurfaceFrame dish{-0.5, -0.5, {1, 0, 0}, {0, 1, 0}};
  core::CVec3 er{}, hr{};
  RayTube out;
  ASSERT_EQ(gorefl(k, {0, 0, 100}, {0, 0, 0}, 1, {0, 0, 3}, e, plane, dish, er, hr, out), 0);
  EXPECT_NEAR(std::abs(std::arg(er[1] / std::exp(kI * (k * 3.0)))), 0.0, 1e-12);  // (-i)^2 times -1
}

TEST(GtdLib, PlaneKeepsTheTube) {
  RayTube out;
  cd caustic;
  const RayTube in{0.3, -0.2, {1, 0, 0}, {0, 1, 0}};
  refro({0, 0, 0}, 1, {0, 0, 1}, in, kFlat, out, caustic);
  EXPECT_EQ(out.c1, 0.3);
  EXPECT_EQ(out.c2, -0.2);
  EXPECT_EQ(out.x1, (core::Vec3{1, 0, 0}));
  EXPECT_EQ(caustic, -kI);  // c1 c2 < 0
}

TEST(GtdLib, CausticFactor) {
  EXPECT_NEAR(caustic_ratio(0.5), 0.866758, 5e-7);
  EXPECT_NEAR(caustic_ratio(0.9), 0.966484, 5e-7);
  // A straight edge needs no correction; a degenerate far tube gets 0.
  const core::Vec3 si{0, 0, -1}, sd{0, 0, 1}, ne{1, 0, 0};
  EXPECT_EQ(caucor8(6.28, si, sd, false, 1.0, 0.0, ne, 0.0, 1.0, 0.0), 1.0);
  EXPECT_EQ(caucor8(6.28, si, sd, false, 1.0, 0.0, ne, 1e-30, 1.0, 0.0), 1.0);
  EXPECT_EQ(caucor8(6.28, si, sd, false, 1.0, 0.0, {0, 0, -1}, 0.5, 1.0, 0.0), 0.0);  // b = 1 - 2 (0.5) = 0
}

// Keller's half-plane coefficient (time factor exp(-i omega t)).
cd keller(double k, double phi, double phi_i, double sin_b, bool soft) {
  const cd c = -std::exp(-kI * (kPi / 4)) / (2.0 * std::sqrt(2 * kPi * k) * sin_b);
  const double sign = soft ? -1.0 : 1.0;
  return c * (1.0 / std::cos((phi - phi_i) / 2) + sign / std::cos((phi + phi_i) / 2));
}

TEST(GtdLib, HalfPlaneCoefficientsAreKellersAwayFromTheBoundaries) {
  const double k = 2 * kPi, big = 1e7;
  struct Case { double phi_i, phi, sin_b; } cases[] = {
      {60, 150, 1.0}, {30, 280, 1.0}, {100, 20, 0.8}, {45, 200, 0.6}};
  for (const Case& c : cases) {
    const double pi_ = c.phi_i * kPi / 180, p = c.phi * kPi / 180;
    const WedgeCoefficients w = wgmsl8(pi_, p, c.sin_b, 0.0, big, big, big, 0, 0, 0, false, 0.0, k);
    const cd ds = keller(k, p, pi_, c.sin_b, true), dh = keller(k, p, pi_, c.sin_b, false);
    EXPECT_LT(std::abs(std::conj(w.ds) - ds), 1e-6 * std::abs(ds)) << c.phi;
    EXPECT_LT(std::abs(std::conj(w.dh) - dh), 1e-6 * std::abs(dh)) << c.phi;
    EXPECT_EQ(w.index, 0);
    EXPECT_EQ(w.ds, w.dsb);
  }
  // On the reflection boundary phi = pi - phi': the boundary form of term 3.
  const WedgeCoefficients b = wgmsl8(kPi / 3, 2 * kPi / 3, 1.0, 0.0, 10.0, 10.0, 10.0, 0, 0, 0, false, 0.0, k);
  EXPECT_EQ(std::abs(b.index), 3);
  EXPECT_TRUE(std::isfinite(std::abs(b.ds)) && std::isfinite(std::abs(b.dh)));
  EXPECT_TRUE(std::isfinite(std::abs(b.dsb)));
  // The reported index carries the side of the boundary.
  const WedgeCoefficients lit = wgmsl8(kPi / 3, 2 * kPi / 3 - 1e-4, 1.0, 0.0, 10.0, 10.0, 10.0, 0, 0, 0, false, 0.0, k);
  const WedgeCoefficients dark = wgmsl8(kPi / 3, 2 * kPi / 3 + 1e-4, 1.0, 0.0, 10.0, 10.0, 10.0, 0, 0, 0, false, 0.0, k);
  EXPECT_EQ(std::abs(lit.index), 3);
  EXPECT_EQ(lit.index, -dark.index);
}

TEST(GtdLib, StraightEdgeOfAHalfPlaneDiffractsLikeKeller) {
  // A plane wave along -z on the half plane x < 0 (edge along y), field far in
  // the xz-plane: E along the edge diffracts with Keller's soft coefficient.
  const double k = 2 * kPi;
  EdgeFrame edge;
  edge.t = {0, 1, 0};
  edge.ne = {1, 0, 0};
  edge.ke = 0.0;
  // Face 1 and face 2 are the two sides of the plate (normals +z and -z).
  edge.face1 = {0.0, 0.0, {1, 0, 0}, {0, 1, 0}};
  edge.face2 = {0.0, 0.0, {1, 0, 0}, {0, -1, 0}};
  const core::CVec3 e{{{0, 0}, {1, 0}, {0, 0}}}, de{};
  const RayTube plane{0.0, 0.0, {1, 0, 0}, {0, 1, 0}};
  const double theta = 40 * kPi / 180;
  const core::Vec3 dir{std::sin(theta), 0, std::cos(theta)};
  DiffractedField out;
  ASSERT_EQ(edgesp8(k, {0, 0, 1}, {0, 0, 0}, false, dir, e, de, plane, edge, out), 0);
  EXPECT_EQ(out.index, 0);
  // Far field of an edge lit by a plane wave: k A |D| with A = 1 / sqrt(|cd|)
  // and cd = 0: the spreading is the large constant; compare the ratio of the
  // two polarisations with Keller's instead.
  const core::CVec3 ex{{{1, 0}, {0, 0}, {0, 0}}};
  DiffractedField hard;
  ASSERT_EQ(edgesp8(k, {0, 0, 1}, {0, 0, 0}, false, dir, ex, de, plane, edge, hard), 0);
  const double phi_i = kPi / 2, phi = kPi / 2 + theta;  // measured from the face direction -x through +z
  const double ratio = std::abs(keller(k, phi, phi_i, 1.0, true)) / std::abs(keller(k, phi, phi_i, 1.0, false));
  auto mag = [](const core::CVec3& v) { return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2])); };
  EXPECT_NEAR(mag(out.e) / mag(hard.e), ratio, 1e-6 * ratio);
}

}  // namespace
}  // namespace vexil::sources
