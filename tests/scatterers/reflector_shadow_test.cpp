// The reflector's shadow point on a paraboloid z = r^2 / 4 (f = 1 m) inside a
// rim of radius 1 m with a centre hole of 0.2 m: segments and half-lines,
// vertical rays, rays through the hole with and without the start offset, a
// ray from the surface, crossings outside the rim, a ray that never meets the
// surface, and global input.
#include "scatterers/reflector_shadow.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "objman/obj_table.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

class ReflectorShadow : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    reflector_shadow_reset();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "holed reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), "
                           "centre_hole_radius: 0.2 m)\n"
                           "lifted reflector(coor_sys: ref(moved), surface: ref(dish), rim: ref(circle))\n"),
              0)
        << terminal();
    terminal();
  }
  // The crossing through the scatterer's shadow point (global input).
  bool cross(const std::string& name, int pnt_dir, const core::Vec3& a, const core::Vec3& b, core::Vec3& hit,
             bool offset = false) {
    bool flag = false;
    EXPECT_EQ(shadow_point(number_of(name), false, 1, pnt_dir, a, b, hit, flag, offset), 0) << terminal();
    return flag;
  }
  static double z(double x, double y) { return (x * x + y * y) / 4.0; }
};

void expect_point(const core::Vec3& p, const core::Vec3& want, double tol = 1e-9) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], tol) << c;
}

TEST_F(ReflectorShadow, SegmentsHalfLinesAndVerticalRays) {
  core::Vec3 hit{};
  // The segment ends above the surface; the half-line along it goes on to it:
  // 1 - (x + 0.5) = x^2 / 4 at x = sqrt(6) - 2.
  EXPECT_FALSE(cross("holed", 1, {-0.5, 0, 1}, {0, 0, 0.5}, hit));
  ASSERT_TRUE(cross("holed", 2, {-0.5, 0, 1}, {0.5, 0, -0.5}, hit));
  const double x = std::sqrt(6.0) - 2.0;
  expect_point(hit, {x, 0, z(x, 0)});
  // The same as direction and point.
  ASSERT_TRUE(cross("holed", 3, {-1, 0, 1}, {-0.5, 0, 1}, hit));
  expect_point(hit, {x, 0, z(x, 0)});
  // Vertical rays inside the rim: down hits at z(x, y), up from above misses,
  // a segment that stops short misses, up from below hits.
  ASSERT_TRUE(cross("holed", 2, {0.3, 0.4, 1}, {0, 0, -2}, hit));
  EXPECT_EQ(hit, (core::Vec3{0.3, 0.4, z(0.3, 0.4)}));
  EXPECT_FALSE(cross("holed", 2, {0.3, 0.4, 1}, {0, 0, 1}, hit));
  EXPECT_FALSE(cross("holed", 1, {0.3, 0.4, 1}, {0.3, 0.4, 0.5}, hit));
  EXPECT_TRUE(cross("holed", 1, {0.3, 0.4, -1}, {0.3, 0.4, 0.5}, hit));
  // Outside the rim, though inside the box.
  EXPECT_FALSE(cross("holed", 2, {0.8, 0.8, 1}, {0, 0, -1}, hit));
  EXPECT_FALSE(cross("holed", 2, {0.8, 0.8, 1}, {0.01, 0, -1}, hit));
  // A ray below the vertex never meets the surface: the scan finds no sign change.
  EXPECT_FALSE(cross("holed", 2, {-1.5, 0.1, -0.01}, {1, 0, 0}, hit));
  EXPECT_EQ(terminal(), "");
}

TEST_F(ReflectorShadow, TheCentreHoleAndTheStartOffset) {
  core::Vec3 hit{};
  // From below the surface upwards: z = 0.225 x - 0.02 crosses at x = 0.1 (in
  // the hole) and at x = 0.8.
  const core::Vec3 start{-0.3, 0, 0.225 * -0.3 - 0.02}, d{1, 0, 0.225};
  EXPECT_FALSE(cross("holed", 2, start, d, hit));
  ASSERT_TRUE(cross("holed", 2, start, d, hit, true));
  expect_point(hit, {0.8, 0, z(0.8, 0)});
  // Moved back onto the side the ray comes from: past the hole it runs above
  // the surface (the surface lies below the point).
  EXPECT_LT(c_value(hit), 0.0);
  // Straight down through the hole: nothing beyond it.
  EXPECT_FALSE(cross("holed", 2, {0.05, 0, 1}, {0, 0, -1}, hit));
  EXPECT_FALSE(cross("holed", 2, {0.05, 0, 1}, {0, 0, -1}, hit, true));
}

TEST_F(ReflectorShadow, ARayFromTheSurfaceIgnoresItsStart) {
  core::Vec3 hit{};
  EXPECT_FALSE(cross("holed", 2, {-0.5, 0, z(-0.5, 0)}, {0, 0, 1}, hit));
  EXPECT_FALSE(cross("holed", 2, {-0.5, 0, z(-0.5, 0)}, {0.3, 0, 1}, hit));
  // Just above the surface the horizontal ray meets it ahead.
  const double h = z(-0.5, 0) + 1e-3;
  ASSERT_TRUE(cross("holed", 2, {-0.5, 0, h}, {1, 0, 0}, hit));
  expect_point(hit, {std::sqrt(4 * h), 0, h});
}

TEST_F(ReflectorShadow, GlobalInputOfAMovedReflector) {
  // "moved": origin (1, -2, 3), local x along global y, y along z, z along x.
  core::Vec3 hit{};
  ASSERT_TRUE(cross("lifted", 2, {5, -2 + 0.5, 3 + 0.25}, {-1, 0, 0}, hit));
  expect_point(hit, {1 + z(0.5, 0.25), -1.5, 3.25});
  // The kind itself takes global vectors with a negative ray form.
  int slot = 0;
  objman::om_get_pointer(number_of("lifted"), slot);
  bool flag = false;
  ASSERT_EQ(reflector_shadow_point(slot, false, -2, {5, -1.5, 3.25}, {-1, 0, 0}, 500, 1e-12, 1, hit, flag), 0);
  EXPECT_TRUE(flag);
  expect_point(hit, {1 + z(0.5, 0.25), -1.5, 3.25});
  EXPECT_EQ(reflector_shadow_point(slot, true, 4, {0, 0, 0}, {0, 0, 1}, 500, 1e-12, 1, hit, flag), 1);
  EXPECT_THAT(terminal(), HasSubstr("Parameter PNT_DIR illegal"));
  // Orders 0 and 2 find the same crossing.
  for (int order : {0, 2}) {
    ASSERT_EQ(reflector_shadow_point(slot, false, -2, {5, -1.5, 3.25}, {-1, 0, 0}, 500, 1e-12, order, hit, flag), 0);
    EXPECT_TRUE(flag) << order;
    expect_point(hit, {1 + z(0.5, 0.25), -1.5, 3.25});
  }
}

}  // namespace
}  // namespace vexil::scatterers::test
