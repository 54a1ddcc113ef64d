// Field points of field output objects for other subsystems: directions
// partition by partition in global axes for grids and cuts, and the test
// points of grids and cuts in global axes.
#include "fieldout/field_points.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

using ::testing::HasSubstr;
constexpr double kDeg = M_PI / 180;

class FieldPoints : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    // ct: local x is global y, local y is global -x, local z global z.
    ASSERT_EQ(load_objects("ct coor_sys (origin: struct(x: 5 m, y: 6 m, z: 7 m), x_axis: struct(x: 0, y: 1, z: 0), "
                           "y_axis: struct(x: -1, y: 0, z: 0))\n"
                           "g spherical_grid (coor_sys: ref(ct), grid_type: theta_phi, "
                           "x_range: struct(start: 0, end: 350, np: 36), y_range: struct(start: 5, end: 90, np: 18))\n"
                           "c spherical_cut (coor_sys: ref(ct), theta_range: struct(start: 0, end: 180, np: 181), "
                           "phi_range: struct(start: 0, end: 90, np: 3))"),
              0)
        << terminal();
  }
};

TEST_F(FieldPoints, DirectionsInGlobalAxes) {
  // Rows: object, number of points, index of a point, its local theta and phi (degrees).
  struct Row { const char* object; int points; int index; double theta, phi; } rows[] = {
      {"g", 36 * 18, 36 * 3 + 4, 20, 40},
      {"c", 3 * 181, 181 + 30, 30, 45},
  };
  for (const Row& row : rows) {
    fieldlib::field_type mine;
    int partition = 0;
    ASSERT_EQ(field_storage_directions(number_of(row.object), partition, mine), 0) << terminal();
    ASSERT_EQ(partition, 1);
    ASSERT_EQ(field_storage_directions(number_of(row.object), partition, mine), 0);
    ASSERT_EQ(mine.n_points, row.points) << row.object;
    EXPECT_EQ(mine.near_far_flag, 2);
    const double t = row.theta * kDeg, p = row.phi * kDeg;
    const core::Vec3 local{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    const core::Vec3 global{-local[1], local[0], local[2]};
    // Tolerance: sin/cos products and one rotation, a few ulps.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(mine.points[row.index][i], global[i], 1e-15) << row.object << " " << i;
  }
  fieldlib::field_type mine;
  int partition = 0;
  EXPECT_EQ(field_storage_directions(number_of("ct"), partition, mine), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid object no."));
}

TEST_F(FieldPoints, TestPointsOfAGridInGlobalAxes) {
  std::vector<core::Vec3> points;
  int near_far = 0;
  ASSERT_EQ(test_points(number_of("g"), points, near_far), 0) << terminal();
  EXPECT_EQ(near_far, 2);
  ASSERT_EQ(points.size(), 25u);
  // Sample (i, j) = (1, 2): phi 87.5, theta 47.5 in the local frame.
  const double t = 47.5 * kDeg, p = 87.5 * kDeg;
  const core::Vec3 local{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  const core::Vec3& q = points[2 * 5 + 1];
  EXPECT_NEAR(q[0], -local[1], 1e-15);
  EXPECT_NEAR(q[1], local[0], 1e-15);
  EXPECT_NEAR(q[2], local[2], 1e-15);
}

TEST_F(FieldPoints, TestPointsOfCutsInGlobalAxes) {
  ASSERT_EQ(load_objects("c30 spherical_cut (coor_sys: ref(ct), theta_range: struct(start: 0, end: 180, np: 181), "
                         "phi_range: struct(start: 30, end: 30, np: 1))\n"
                         "k1 spherical_cut (coor_sys: ref(ct), cut_type: conical, theta_range: struct(start: 40, "
                         "end: 40, np: 1), phi_range: struct(start: 0, end: 360, np: 73))"),
            0)
      << terminal();
  // Rows: object, number of points, then three sample points (index, local theta, phi).
  struct Sample { int index; double theta, phi; };
  struct Row { const char* object; std::size_t points; Sample samples[3]; } rows[] = {
      // phi 0, 22.5, ..., 90 outer, theta 0, 11.25, ..., 180 inner.
      {"c", 85, {{0, 0, 0}, {17 + 3, 33.75, 22.5}, {84, 180, 90}}},
      // one phi: the span is 90 degrees from phi 30.
      {"c30", 85, {{17 * 1 + 16, 180, 52.5}, {17 * 3 + 4, 45, 97.5}, {17 * 4 + 8, 90, 120}}},
      // one cone: 17 phi values on theta 40.
      {"k1", 17, {{0, 40, 0}, {4, 40, 90}, {16, 40, 360}}},
  };
  for (const Row& row : rows) {
    std::vector<core::Vec3> points;
    int near_far = 0;
    ASSERT_EQ(field_storage_test_points(number_of(row.object), points, near_far), 0) << terminal();
    EXPECT_EQ(near_far, 2) << row.object;
    ASSERT_EQ(points.size(), row.points) << row.object;
    for (const Sample& s : row.samples) {
      const double t = s.theta * kDeg, p = s.phi * kDeg;
      const core::Vec3 local{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
      // Rotated into ct (global = (-y, x, z) of local), not shifted by its origin.
      // Tolerance: degree steps and one rotation, a few ulps.
      const core::Vec3& q = points[static_cast<std::size_t>(s.index)];
      EXPECT_NEAR(q[0], -local[1], 1e-15) << row.object << " " << s.index;
      EXPECT_NEAR(q[1], local[0], 1e-15) << row.object << " " << s.index;
      EXPECT_NEAR(q[2], local[2], 1e-15) << row.object << " " << s.index;
    }
  }
  std::vector<core::Vec3> points;
  int near_far = 0;
  EXPECT_EQ(field_storage_test_points(number_of("ct"), points, near_far), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in TEST_POINTS"));
}

}  // namespace
}  // namespace vexil::fieldout::test
