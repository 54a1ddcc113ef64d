// The reflector's GO point on the paraboloid z = r^2 / 4 (f = 1 m): the vertex
// for source and field at the focus with its curvatures, the law of reflection
// at off-axis points (also through the scatterer level in a moved frame), the
// same-side test, the rim set-backs, the centre hole, the search methods, a
// source on the surface, and the surface frame of a saddle.
#include "scatterers/reflector_go.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "objman/obj_table.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

class ReflectorGo : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "refl reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
                           "holed reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), "
                           "centre_hole_radius: 0.2 m)\n"
                           "lifted reflector(coor_sys: ref(moved), surface: ref(dish), rim: ref(ellipse))\n"),
              0)
        << terminal();
    terminal();
  }
  struct Answer {
    int status = 0;
    bool found = false;
    core::Vec3 p{}, e1{}, e2{}, n{};
    double k1 = 0, k2 = 0;
  };
  Answer go(const std::string& name, int source_kind, int field_kind, const core::Vec3& s, const core::Vec3& f) {
    Answer a;
    a.p = a.e1 = a.e2 = a.n = {-9, -9, -9};
    a.status = go_point(number_of(name), false, 1, source_kind, field_kind, s, f, a.p, a.found, a.k1, a.k2, a.e1,
                        a.e2, a.n);
    return a;
  }
};

core::Vec3 unit_to(const core::Vec3& from, const core::Vec3& to) {
  core::Vec3 d{to[0] - from[0], to[1] - from[1], to[2] - from[2]}, u{};
  double len = 0;
  int st = 0;
  core::vecuni(d, u, len, st);
  return u;
}

// The law of reflection at p: the directions to source and field make equal
// angles with the normal, in one plane with it.
void expect_reflection(const core::Vec3& n, const core::Vec3& to_source, const core::Vec3& to_field) {
  const double a = core::dot(to_source, n), b = core::dot(to_field, n);
  EXPECT_NEAR(a, b, 1e-6);
  const core::Vec3 c = core::cross(to_source, to_field);
  EXPECT_NEAR(core::dot(c, n), 0.0, 1e-6);
}

TEST_F(ReflectorGo, FocusToFocusIsTheVertex) {
  const Answer a = go("refl", 1, 1, {0, 0, 1}, {0, 0, 1});
  ASSERT_EQ(a.status, 0) << terminal();
  EXPECT_TRUE(a.found);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.p[c], 0.0, 1e-12);
  EXPECT_NEAR(a.k1, -0.5, 1e-12);
  EXPECT_NEAR(a.k2, -0.5, 1e-12);
  EXPECT_NEAR(a.n[2], 1.0, 1e-12);
  EXPECT_NEAR(core::dot(a.e1, a.e2), 0.0, 1e-12);
  // Source and field on opposite sides of the tangent plane: the point is still written.
  const Answer b = go("refl", 1, 1, {0, 0, 1}, {0, 0, -1});
  ASSERT_EQ(b.status, 0);
  EXPECT_FALSE(b.found);
  EXPECT_NEAR(b.p[2], 0.0, 1e-12);
  EXPECT_NEAR(b.k1, -0.5, 1e-12);
}

TEST_F(ReflectorGo, OffAxisPointsObeyTheLawOfReflection) {
  const double r = 1.0 / std::sqrt(1.0 + 0.05 * 0.05);
  struct Case { int sk, fk; core::Vec3 s, f; } cases[] = {
      {1, 1, {0.3, 0.2, 1.5}, {-0.4, 0.1, 2}},
      {1, 2, {0.1, 0, 3}, {0.05 * r, 0, r}},
      {2, 1, {0.05 * r, 0, -r}, {0.2, 0.3, 3}},  // a plane wave coming down
  };
  for (const Case& c : cases) {
    const Answer a = go("refl", c.sk, c.fk, c.s, c.f);
    ASSERT_EQ(a.status, 0) << terminal();
    EXPECT_TRUE(a.found) << c.s[2];
    EXPECT_NEAR(a.p[2], (a.p[0] * a.p[0] + a.p[1] * a.p[1]) / 4.0, 1e-15);
    const core::Vec3 to_s = c.sk == 1 ? unit_to(a.p, c.s) : core::Vec3{-c.s[0], -c.s[1], -c.s[2]};
    core::Vec3 to_f = c.f;
    if (c.fk == 1) to_f = unit_to(a.p, c.f);
    double len = 0;
    int st = 0;
    core::Vec3 us{}, uf{};
    core::vecuni(to_s, us, len, st);
    core::vecuni(to_f, uf, len, st);
    expect_reflection(a.n, us, uf);
  }
  // The moved reflector through the scatterer level: global input and output.
  const core::Vec3 s{1 + 1.5, -2 + 0.3, 3 + 0.2}, f{1 + 2.0, -2 - 0.4, 3 + 0.1};
  const Answer a = go("lifted", 1, 1, s, f);
  ASSERT_EQ(a.status, 0) << terminal();
  EXPECT_TRUE(a.found);
  expect_reflection(a.n, unit_to(a.p, s), unit_to(a.p, f));
  // Local z of "moved" is global x.
  EXPECT_GT(a.n[0], 0.9);
}

TEST_F(ReflectorGo, OutsideTheRimInTheHoleAndOnTheSurface) {
  // From the focus every reflected ray runs along the axis; the stationary
  // point of a direction 30 degrees off it lies far outside the rim.
  const Answer rim = go("refl", 1, 2, {0, 0, 1}, {0.5, 0, std::sqrt(0.75)});
  ASSERT_EQ(rim.status, 0) << terminal();
  EXPECT_FALSE(rim.found);
  EXPECT_NEAR(std::hypot(rim.p[0], rim.p[1]), 1.0, 1e-12);  // a rim point
  // Backscatter along the normal at x0: the foot of the normal.
  auto normal_point = [](double x0) { return core::Vec3{x0 - x0 / 2.0, 0.0, x0 * x0 / 4.0 + 1.0}; };
  const Answer hole = go("holed", 1, 1, normal_point(0.15), normal_point(0.15));
  ASSERT_EQ(hole.status, 0);
  EXPECT_FALSE(hole.found);
  EXPECT_NEAR(hole.p[0], 0.15, 1e-6);
  const Answer beside = go("holed", 1, 1, normal_point(0.25), normal_point(0.25));
  EXPECT_TRUE(beside.found);
  EXPECT_NEAR(beside.p[0], 0.25, 1e-6);
  // A source on the surface: its terms leave the derivatives, the answer stays finite.
  const Answer on = go("refl", 1, 1, {0.5, 0, 0.0625}, {0, 0, 2});
  ASSERT_EQ(on.status, 0);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(on.p[c]));
  EXPECT_TRUE(std::isfinite(on.k1));
}

TEST_F(ReflectorGo, SearchMethods) {
  const core::Vec3 s{0.3, 0.2, 1.5}, f{-0.4, 0.1, 2};
  const Answer simple = go("refl", 1, 1, s, f);
  for (const char* word : {"advanced", "automatic"}) {
    ASSERT_EQ(reflector_ray_tracing_set(number_of("refl"), word), 0);
    const Answer a = go("refl", 1, 1, s, f);
    ASSERT_EQ(a.status, 0) << word << terminal();
    EXPECT_TRUE(a.found) << word;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.p[c], simple.p[c], 1e-6) << word;
  }
  // "automatic" scans after a failed iteration and still ends on the rim here.
  const Answer rim = go("refl", 1, 2, {0, 0, 1}, {0.5, 0, std::sqrt(0.75)});
  EXPECT_EQ(rim.status, 0);
  EXPECT_FALSE(rim.found);
  ASSERT_EQ(reflector_ray_tracing_set(number_of("refl"), "fastest"), 0);
  EXPECT_EQ(go("refl", 1, 1, s, f).status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid specification for RAY_TRACE_METHOD"));
  EXPECT_EQ(reflector_ray_tracing_set(9999, "simple"), 1);
}

TEST_F(ReflectorGo, SurfaceFrameOfASaddle) {
  // z = (x^2 - y^2) / 2 at the origin: curvatures -1 along x and +1 along y.
  double k1 = 0, k2 = 0;
  core::Vec3 e1{}, e2{}, n{};
  cursur({0, 0, 0, 1, 0, -1}, k1, k2, e1, e2, n);
  EXPECT_EQ(n, (core::Vec3{0, 0, 1}));
  EXPECT_NEAR(std::min(k1, k2), -1.0, 1e-15);
  EXPECT_NEAR(std::max(k1, k2), 1.0, 1e-15);
  const core::Vec3& along_minus = k1 < k2 ? e1 : e2;
  EXPECT_NEAR(std::abs(along_minus[0]), 1.0, 1e-15);
  EXPECT_NEAR(core::dot(e1, e2), 0.0, 1e-15);
  EXPECT_NEAR(core::dot(core::cross(e1, e2), n), 1.0, 1e-15);
}

}  // namespace
}  // namespace vexil::scatterers::test
