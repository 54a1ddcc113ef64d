// Reflector limits and grid limits: the bounding box against the paraboloid's
// heights, the cache (kept while nothing changes, renewed after a change of the
// surface), hole and rim inside tests, PO and PTD grid limits, and the PO
// convergence test points.
#include "scatterers/reflector_limits.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "basic/surface.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers/test_points.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;
constexpr double kPi = std::numbers::pi;

class ReflectorLimits : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
                           "wf frequency(frequency_list: sequence(3 GHz, 1 GHz))"),
              0);
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    scatterer_object_record(number_of(name), slot);
    return slot;
  }
};

TEST_F(ReflectorLimits, BoxOfAParaboloidDishAndItsCache) {
  std::array<double, 6> box{};
  bool valid = false, global = false;
  ASSERT_EQ(scatterer_limits(number_of("r"), box, &valid, &global), 0);
  EXPECT_TRUE(valid);
  EXPECT_FALSE(global);  // "cs" is a coordinate system of its own, not the global one
  // Heights 0 (centre) to R^2 / 4f = 0.25 on the rim, widened by half the range.
  const std::array<double, 6> expected{-1.0, 1.0, -1.0, 1.0, -0.125, 0.375};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], expected[k], 1e-15) << k;
  int slot = slot_of("r");
  EXPECT_DOUBLE_EQ(scatterer_record(slot)->tolerance, 2e-12);

  // Change the surface behind the registry's back: a cached box evaluates nothing.
  int surface_slot = 0;
  basic::surface_object_record(number_of("dish"), surface_slot)->paraboloid->c1 = 1.0;
  basic::surface_cache_reset();
  ASSERT_EQ(scatterer_limits(number_of("r"), box), 0);
  EXPECT_NEAR(box[5], 0.375, 1e-15);
  ASSERT_EQ(reflector_limits(slot, box), 0);
  EXPECT_NEAR(box[5], 0.375, 1e-15);

  // A new focal length through the registry renews the box, also for a caller
  // that asks the reflector directly (as the shadow search does).
  ASSERT_EQ(load_objects("dish paraboloid(focal_length: 0.5 m)"), 0);
  ASSERT_EQ(reflector_limits(slot, box), 0);
  EXPECT_NEAR(box[4], -0.25, 1e-15);
  EXPECT_NEAR(box[5], 0.75, 1e-15);
  ASSERT_EQ(load_objects("circle elliptical_rim(half_axis: struct(x: 0.5 m, y: 0.5 m))"), 0);
  ASSERT_EQ(scatterer_limits(number_of("r"), box), 0);
  EXPECT_NEAR(box[1], 0.5, 1e-15);
  EXPECT_NEAR(box[5], 0.1875, 1e-15);
}

TEST_F(ReflectorLimits, InsideTests) {
  ASSERT_EQ(load_objects("h reflector(coor_sys: ref(moved), surface: ref(dish), rim: ref(circle), "
                         "centre_hole_radius: 0.5 m)"),
            0);
  bool inside = true;
  ASSERT_NE(reflector_of_object(number_of("r")), nullptr);  // the tests work on the current reflector
  ASSERT_EQ(reflector_inside_holes(number_of("r"), {0.0, 0.0, 0.0}, false, inside), 0);
  EXPECT_FALSE(inside);  // no hole
  ASSERT_NE(reflector_of_object(number_of("h")), nullptr);
  struct Case { core::Vec3 p; bool global, inside; } cases[] = {
      {{0.1, 0.2, 0.0}, false, true},
      {{0.5, 0.0, 0.0}, false, false},  // on the hole circle: not inside
      {{0.0, 0.6, 9.0}, false, false},
      {{1.0 + 5.0, -2.0 + 0.3, 3.0 + 0.1}, true, true},  // global (0.3, 0.1) of "moved"
      {{1.0, -2.0 + 0.3, 3.0 + 0.45}, true, false},
  };
  for (const Case& c : cases) {
    int which = -5;
    ASSERT_EQ(reflector_inside_holes(number_of("h"), c.p, c.global, inside, &which), 0);
    EXPECT_EQ(inside, c.inside) << c.p[0] << " " << c.p[1];
    if (c.inside) {
      EXPECT_EQ(which, 0);
    }
  }
  int status = 1;
  EXPECT_TRUE(reflector_inside_rim(number_of("h"), false, 0.7, 0.7, status));
  EXPECT_FALSE(reflector_inside_rim(number_of("h"), true, 0.8, 0.7, status));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(reflector_any_serrations(number_of("h")));
  EXPECT_FALSE(reflector_any_serrations(number_of("circle")));
  EXPECT_FALSE(reflector_any_serrations(9999));
  EXPECT_EQ(reflector_serration_obj_no(number_of("h"), status), 0);
  EXPECT_EQ(reflector_n_holes(number_of("h"), status), 0);
}

TEST_F(ReflectorLimits, GridLimitsAtAWavelength) {
  std::array<int, 2> start{}, limit{};
  int form = 7;
  ASSERT_EQ(scatterer_po_grid_limit(number_of("r"), "face", 0.1, 1, start, limit, form), 0);
  EXPECT_EQ(start, (std::array<int, 2>{10, 10}));
  EXPECT_EQ(limit, (std::array<int, 2>{66, 160}));
  EXPECT_EQ(form, 0);
  terminal();
  EXPECT_EQ(scatterer_po_grid_limit(number_of("r"), "edge", 0.1, 1, start, limit, form), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal PO_ID specified as input to routine."));

  // Rim edges of 1 m: a circle of circumference 1 m (its radius 1 / 2 pi rounded
  // up in the last digits, so that the summed length is not a rounding below 1),
  // side 1 of "box"; a hole of radius 0.5 m.
  ASSERT_EQ(load_objects("metre elliptical_rim(half_axis: struct(x: 0.15915494309189543 m, "
                         "y: 0.15915494309189543 m))\n"
                         "e reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(metre))\n"
                         "b reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n"
                         "h reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), "
                         "centre_hole_radius: 0.5 m)"),
            0);
  struct Case { const char* name; int edge, limit; } cases[] = {{"e", 1, 20}, {"b", 1, 35}, {"h", 2, 62}};
  for (const Case& c : cases) {
    int s = 0, l = 0;
    ASSERT_EQ(scatterer_ptd_grid_limit(number_of(c.name), 0.1, c.edge, s, l, form), 0) << c.name;
    EXPECT_EQ(s, 10);
    EXPECT_EQ(l, c.limit) << c.name;
  }
  terminal();
  result();
  int s = 0, l = 0;
  EXPECT_EQ(scatterer_ptd_grid_limit(number_of("h"), 0.1, 3, s, l, form), 1);
  EXPECT_THAT(terminal(), HasSubstr("PTD is not possibly on edge no. 3\n"));
  EXPECT_THAT(result(), HasSubstr(" PTD is not possibly on edge no. 3\n"));
}

TEST_F(ReflectorLimits, TestPointsAreTheStartGridOfEveryFace) {
  ASSERT_EQ(load_objects("m reflector(coor_sys: ref(moved), surface: ref(dish), rim: ref(box), "
                         "centre_hole_radius: 0.1 m)"),
            0);
  std::vector<core::Vec3> list{{9.0, 9.0, 9.0}};
  ASSERT_EQ(test_points(number_of("r"), number_of("wf"), list), 0);
  ASSERT_EQ(list.size(), 101u);  // start counts 10 and 10
  ASSERT_EQ(test_points(number_of("m"), number_of("wf"), list), 0);
  ASSERT_EQ(list.size(), 201u);
  EXPECT_EQ(list[0], (core::Vec3{9.0, 9.0, 9.0}));
  // The first reflector's points first, each as its own start grid gives it (global).
  PoGridData data;
  data.allocate(100);
  for (auto [name, offset] : {std::pair{"r", 1}, std::pair{"m", 101}}) {
    ASSERT_EQ(po_grid(number_of(name), 1, 10, 10, 0, data, "face", true), 0);
    ASSERT_EQ(po_grid(number_of(name), 1, 10, 10, 1, data, "face", true), 0);
    for (int i = 0; i < 100; ++i)
      EXPECT_EQ(list[offset + i], (core::Vec3{data.x[i], data.y[i], data.z[i]})) << name << i;
  }
  // Another frequency object gives the same points.
  ASSERT_EQ(load_objects("other frequency(frequency_list: sequence(30 GHz))"), 0);
  std::vector<core::Vec3> again;
  ASSERT_EQ(test_points(number_of("r"), number_of("other"), again), 0);
  EXPECT_EQ(again, std::vector<core::Vec3>(list.begin() + 1, list.begin() + 101));
  terminal();
  EXPECT_EQ(test_points(number_of("circle"), number_of("wf"), again), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in TEST_POINTS"));
}

}  // namespace
}  // namespace vexil::scatterers::test
