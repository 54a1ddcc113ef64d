// The reflector's edge-diffraction points: every point found obeys Keller's
// law (equal angles of the incident and diffracted rays with the edge) and
// lies on its edge and on the surface, on an offset elliptical rim, on the
// centre hole and on the straight sides of a rectangular rim; the
// axisymmetric case on the axis gives no point; edge numbers are checked on a
// rectangular rim; the frame of each point is orthonormal.
#include "scatterers/reflector_gtd.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "objman/obj_table.hpp"
#include "scatterers/rectangular_rim.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

class ReflectorGtd : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "offset elliptical_rim(centre: struct(x: 0.3 m, y: -0.2 m), "
                           "half_axis: struct(x: 1 m, y: 0.6 m))\n"
                           "oval reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(offset))\n"
                           "holed reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), "
                           "centre_hole_radius: 0.2 m)\n"
                           "boxed reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n"
                           "boxed_hole reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(box), "
                           "centre_hole_radius: 0.1 m)\n"),
              0)
        << terminal();
    terminal();
  }
  // The points of one edge, each checked against Keller's law and its frame.
  int points(const std::string& name, int edge, int sk, int fk, const core::Vec3& s, const core::Vec3& f,
             DiffData& d) {
    EXPECT_EQ(gtd_points(number_of(name), false, edge, sk, fk, s, f, d), 0) << terminal();
    for (int i = 0; i < d.n_points; ++i) {
      const core::Vec3& q = d.points[i];
      const core::Vec3& t = d.edge_tangent[i];
      EXPECT_NEAR(q[2], (q[0] * q[0] + q[1] * q[1]) / 4.0, 1e-15) << name << " " << i;
      EXPECT_NEAR(core::vecmod(t), 1.0, 1e-14);
      EXPECT_NEAR(core::dot(t, d.edge_normal[i]), 0.0, 1e-12);
      EXPECT_NEAR(core::dot(d.face1_dir1[i], d.face1_dir2[i]), 0.0, 1e-12);
      EXPECT_EQ(d.face2_curv1[i], -d.face1_curv1[i]);
      double a = 0.0, b = 0.0;
      if (sk == 1) {
        const core::Vec3 r{q[0] - s[0], q[1] - s[1], q[2] - s[2]};
        a = core::dot(r, t) / core::vecmod(r);
      } else {
        a = core::dot(s, t);
      }
      if (fk == 2) {
        b = core::dot(f, t);
      } else {
        const core::Vec3 r{f[0] - q[0], f[1] - q[1], f[2] - q[2]};
        b = core::dot(r, t) / core::vecmod(r);
      }
      EXPECT_LT(std::abs(a - b), 1e-5) << name << " edge " << edge << " point " << i;
    }
    return d.n_points;
  }
};

TEST_F(ReflectorGtd, PointsOnAnOffsetEllipticalRim) {
  DiffData d;
  const double r = 1.0 / std::sqrt(1.0 + 0.3 * 0.3 + 0.2 * 0.2);
  struct Case { int sk, fk; core::Vec3 s, f; } cases[] = {
      {1, 1, {0.1, 0.2, 1}, {2, 1, 3}},
      {1, 2, {0, 0, 1}, {0.3 * r, 0.2 * r, r}},
      {2, 1, {0.1, 0, -std::sqrt(0.99)}, {-1, 0.5, 2}},
  };
  for (const Case& c : cases) {
    const int n = points("oval", 1, c.sk, c.fk, c.s, c.f, d);
    EXPECT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
      // On the ellipse about (0.3, -0.2) with half axes 1 and 0.6.
      const double x = (d.points[i][0] - 0.3) / 1.0, y = (d.points[i][1] + 0.2) / 0.6;
      EXPECT_NEAR(x * x + y * y, 1.0, 1e-9);
      EXPECT_GT(d.edge_curvature[i], 0.0);
    }
  }
  EXPECT_GE(d.capacity, d.n_points);
}

TEST_F(ReflectorGtd, APointInTheLastStepOfTheClosedRim) {
  // Source and field in the meridian plane at azimuth -2 degrees: the points
  // lie in that plane, at 358 degrees (between samples 60 and 61) and at 178.
  const double a = -2.0 * M_PI / 180.0;
  DiffData d;
  ASSERT_EQ(points("holed", 1, 1, 1, {0.3 * std::cos(a), 0.3 * std::sin(a), 1}, {0.5 * std::cos(a), 0.5 * std::sin(a), 2}, d),
            2);
  std::vector<double> phi;
  for (int i = 0; i < 2; ++i) phi.push_back(std::atan2(d.points[i][1], d.points[i][0]) * 180.0 / M_PI);
  std::sort(phi.begin(), phi.end());
  EXPECT_NEAR(phi[0], -2.0, 1e-5);
  EXPECT_NEAR(phi[1], 178.0, 1e-5);
}

TEST_F(ReflectorGtd, APointAtTheStartCornerOfAStraightEdge) {
  // Edge 1 runs from corner 4 to corner 1 of the rectangle. A field point on
  // the source's ray turned half round the edge tangent at corner 4 (on the
  // Keller cone) makes that corner a diffraction point: it comes at s = -1,
  // the first sample.
  std::array<std::array<double, 2>, 4> corners{};
  ASSERT_EQ(rectangular_rim_corners(number_of("box"), corners), 0);
  const auto& c4 = corners[3];
  const auto& c1 = corners[0];
  const core::Vec3 q{c4[0], c4[1], (c4[0] * c4[0] + c4[1] * c4[1]) / 4.0};
  const double tx = 0.5 * (c1[0] - c4[0]), ty = 0.5 * (c1[1] - c4[1]);
  core::Vec3 t{tx, ty, q[0] / 2.0 * tx + q[1] / 2.0 * ty}, u{};
  double len = 0;
  int st = 0;
  core::vecuni(t, u, len, st);
  const core::Vec3 d{0.4, -0.3, 1.2};
  const core::Vec3 s_point{q[0] - d[0], q[1] - d[1], q[2] - d[2]};
  const double du = core::dot(d, u);
  const core::Vec3 f_point{q[0] + 2 * du * u[0] - d[0], q[1] + 2 * du * u[1] - d[1], q[2] + 2 * du * u[2] - d[2]};
  DiffData dd;
  ASSERT_GE(points("boxed", 1, 1, 1, s_point, f_point, dd), 1);
  EXPECT_NEAR(dd.points[0][0], q[0], 1e-12);
  EXPECT_NEAR(dd.points[0][1], q[1], 1e-12);
}

TEST_F(ReflectorGtd, OnTheAxisOfARotationalReflectorThereIsNoPoint) {
  DiffData d;
  EXPECT_EQ(points("holed", 1, 1, 1, {0, 0, 1}, {0, 0, 2}, d), 0);
  EXPECT_EQ(points("holed", 2, 1, 1, {0, 0, 1}, {0, 0, 2}, d), 0);
}

TEST_F(ReflectorGtd, PointsOnTheHoleAndOnStraightEdges) {
  DiffData d;
  // Edge 2 of a one-edge rim with a hole is the hole; its tangent runs against the rim's.
  const int n = points("holed", 2, 1, 1, {0.1, 0.05, 1}, {-0.5, 0.3, 2}, d);
  EXPECT_GE(n, 2);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(std::hypot(d.points[i][0], d.points[i][1]), 0.2, 1e-12);
  // The four straight sides of the 3 m by 1 m rim.
  int total = 0;
  for (int edge = 1; edge <= 4; ++edge) {
    total += points("boxed", edge, 1, 1, {0.2, 0.1, 1}, {-0.3, 0.2, 2}, d);
    EXPECT_LE(d.n_points, 4);
    for (int i = 0; i < d.n_points; ++i)
      EXPECT_TRUE(std::abs(std::abs(d.points[i][0]) - 1.5) < 1e-12 || std::abs(std::abs(d.points[i][1]) - 0.5) < 1e-12);
  }
  EXPECT_GE(total, 2);
  EXPECT_EQ(gtd_points(number_of("boxed"), false, 5, 1, 1, {0.2, 0.1, 1}, {-0.3, 0.2, 2}, d), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid edge No."));
  // With a hole, edge 5 of the rectangle is the hole.
  EXPECT_GE(points("boxed_hole", 5, 1, 1, {0.05, 0.02, 1}, {-0.3, 0.2, 2}, d), 2);
  for (int i = 0; i < d.n_points; ++i) EXPECT_NEAR(std::hypot(d.points[i][0], d.points[i][1]), 0.1, 1e-12);
}

}  // namespace
}  // namespace vexil::scatterers::test
