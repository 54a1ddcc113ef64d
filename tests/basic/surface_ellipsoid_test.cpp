// Ellipsoidal surface: reference values, echo lines, the focal property and
// finite differences with and without a tilted axis, refusals, and evaluations
// outside the region of definition.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "basic/surface.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "surface_test_fixture.hpp"

namespace vexil::basic {
namespace {

using surface_test::calc2;
using surface_test::count_of;
using surface_test::expect_consistent_derivatives;
using surface_test::SurfaceTest;

using Ellipsoid = SurfaceTest;

constexpr double kPi = 3.14159265358979323846;

// The distances give a = 5, c = 3 and b = 4 (b^2 = 25 - 9). One focus is at the origin and the
// centre at z = c = 3, so the height on the axis is c - a = -2. At x = 4 = b the point lies on the
// outline, level with the centre, which gives 3.
TEST_F(Ellipsoid, ReferenceValuesAndEcho) {
  const int e = make("ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m");
  ASSERT_NE(e, 0);
  EXPECT_TRUE(complete(e));
  EXPECT_FALSE(surface_evaluation_outside_surface(e));
  // Starts at a failing value, so the check for 0 below proves that the evaluation writes the
  // status.
  int status = 1;
  EXPECT_DOUBLE_EQ(surface_zval(e, 0.0, 0.0, status), -2.0);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(surface_zval(e, 4.0, 0.0, status), 3.0);
  EXPECT_EQ(status, 0);
  const std::string expected =
      " \n"
      "  Distance between the vertices, 2a :    10.0000 m\n"
      "   and in SI units                  :    10.0000 meter\n"
      " \n"
      "  Distance between the foci, 2c     :    6.00000 m\n"
      "   and in SI units                  :    6.00000 meter\n"
      " \n"
      "    giving the eccentricity         :   0.600000\n";
  EXPECT_NE(result().find(expected), std::string::npos) << result();

  // A second input to the same object supplies the angle alone, and its echo must appear in
  // degrees.
  ASSERT_EQ(set(e, "ell", "ellipsoid", "axis_angle: 30"), 0);
  EXPECT_NE(result().find(" \n  Angle between z-axis and ellipsoid axis:    30.0000 degrees\n"),
            std::string::npos)
      << result();
}

// Checks heights against the definition of an ellipsoid, by summing the distances to both foci, so
// the expected result does not come from the formula being tested. The derivatives are then
// compared with finite differences at the same points.
TEST_F(Ellipsoid, FocalPropertyAndFiniteDifferences) {
  // |P| + |P - F2| = 2a, F2 = 2c (-sin t, 0, cos t): the second focus of a 30 degree
  // axis lies towards -x. The surface is the lower part: below the centre along z.
  const double a = 5.0, c = 3.0;
  // Includes the aligned axis, tilts of different size and one negative tilt, which moves the
  // second focus to the +x side.
  const double angles[] = {0.0, 30.0, 10.0, -45.0, 60.0};
  const double points[][2] = {{0, 0}, {1, 1}, {-3, 2}, {-1.5, -3}, {2, 0.5}, {0.2, -0.1}};
  int k = 0;
  for (const double angle : angles) {
    const std::string name = "e" + std::to_string(++k);
    const int e = make(name, "ellipsoid",
                       "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: " +
                           std::to_string(angle));
    ASSERT_NE(e, 0);
    ASSERT_TRUE(complete(e));
    const double t = angle * kPi / 180.0;
    const double f2[3] = {-2 * c * std::sin(t), 0.0, 2 * c * std::cos(t)};
    int inside = 0;
    for (const auto& pt : points) {
      // Well inside the outline seen along z: an ellipse about (-c sin t, 0) with
      // semi-axes sqrt(a^2 sin^2 t + b^2 cos^2 t) and b.
      const double sx = std::sqrt(a * a * std::sin(t) * std::sin(t) +
                                  16.0 * std::cos(t) * std::cos(t));
      const double u = (pt[0] + c * std::sin(t)) / sx, w = pt[1] / 4.0;
      // Slopes grow without bound towards the outline, so points near it are left out along with
      // those beyond it. At 60 degrees the point (2, 0.5) gives about 0.94 and is skipped,
      // although it is still inside.
      if (u * u + w * w > 0.9) continue;
      ++inside;
      const auto v = calc2(e, pt[0], pt[1]);
      // The first focus is the origin, so this distance is simply the length of the position
      // vector.
      const double d1 = std::sqrt(pt[0] * pt[0] + pt[1] * pt[1] + v[0] * v[0]);
      const double d2 = std::sqrt((pt[0] - f2[0]) * (pt[0] - f2[0]) + pt[1] * pt[1] +
                                  (v[0] - f2[2]) * (v[0] - f2[2]));
      EXPECT_NEAR(d1 + d2, 2 * a, 1e-10) << angle << " deg at " << pt[0] << "," << pt[1];
      // Limited to the aligned axis: once the axis is tilted, the height at which the lower and
      // upper parts meet varies along x, so a lower point may lie above the centre.
      if (angle == 0.0) {
        EXPECT_LT(v[0], c);  // below the centre
      }
      expect_consistent_derivatives(e, pt[0], pt[1]);
    }
    // Guards against a test that passes because its points were skipped. At -45 degrees (-3, 2)
    // and (-1.5, -3) drop out, which leaves exactly the four required here.
    EXPECT_GE(inside, 4) << angle;
  }
}

TEST_F(Ellipsoid, LowerPartOfATiltedAxisIsTheSmallerRoot) {
  const int e = make("ell", "ellipsoid",
                     "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: 30");
  ASSERT_NE(e, 0);
  // Along the vertical line through (x, y) the ellipsoid has two points; the
  // surface gives the lower one: stepping down from it leaves the ellipsoid's inside.
  const double t = kPi / 6;
  const double f2[3] = {-6 * std::sin(t), 0.0, 6 * std::cos(t)};
  // Sum of the distances to both foci. It is below 2a = 10 inside the ellipsoid and above 10
  // outside, so it tells on which side of the surface a point lies. The axis tilts in the x-z
  // plane, hence no y offset for the second focus.
  auto sum = [&](double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z) +
           std::sqrt((x - f2[0]) * (x - f2[0]) + y * y + (z - f2[2]) * (z - f2[2]));
  };
  for (const double x : {-3.0, 0.0, 1.5}) {
    const double z = calc2(e, x, 0.5)[0];
    // At the lower crossing a small step down leaves the ellipsoid and a small step up enters it.
    // On the upper crossing both inequalities would be reversed, so the pair identifies the root
    // that was chosen.
    EXPECT_GT(sum(x, 0.5, z - 1e-3), 10.0) << x;
    EXPECT_LT(sum(x, 0.5, z + 1e-3), 10.0) << x;
  }
}

TEST_F(Ellipsoid, SmallAndZeroAnglesAgreeWithTheAlignedAxis) {
  const int aligned = make("a0", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m");
  const int zero = make("a1", "ellipsoid",
                        "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: 0");
  const int small = make("a2", "ellipsoid",
                         "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: 1e-6");
  for (const auto& pt : {std::array<double, 2>{0, 0}, {1, 2}, {-2.5, 0.7}, {3.5, -1}}) {
    const auto va = calc2(aligned, pt[0], pt[1]);
    const auto vz = calc2(zero, pt[0], pt[1]);
    const auto vs = calc2(small, pt[0], pt[1]);
    for (int i = 0; i < 6; ++i) {
      // An explicit angle of zero must match the omitted angle exactly, in the height and in all
      // five derivatives, hence no tolerance.
      EXPECT_EQ(vz[i], va[i]) << i;
      // A tilt of 1e-6 degrees is about 1.7e-8 radians, so the result may move slightly but has to
      // stay continuous with the aligned case. The tolerance scales with the value because
      // derivatives near the outline, as at (3.5, -1), are larger.
      EXPECT_NEAR(vs[i], va[i], 1e-6 * (1 + std::fabs(va[i]))) << i << " at " << pt[0];
    }
  }
}

TEST_F(Ellipsoid, Refusals) {
  // Some inputs break two rules at once: a vertex distance of 0 m is not positive and is also
  // smaller than the foci distance. The reason listed is the one that must be reported, so the
  // sign check takes precedence.
  struct Case { const char* attributes; const char* reason; } cases[] = {
      {"vertex_distance: 6 m, foci_distance: 6 m",
       "The vertex distance must be different from the foci distance"},
      {"vertex_distance: 6 m, foci_distance: 8 m",
       "The foci distance must be smaller than the vertex distance"},
      {"vertex_distance: 0 m, foci_distance: 6 m",
       "The distance between the vertices must be positive"},
      {"vertex_distance: -10 m, foci_distance: 6 m",
       "The distance between the vertices must be positive"},
      {"vertex_distance: 10 m, foci_distance: 0 m",
       "The distance between the foci must be positive"},
  };
  int k = 0;
  for (const Case& c : cases) {
    clear_output();
    // The report quotes the object name, so a fresh name for each case ties the counted message to
    // this case.
    const std::string name = "bad" + std::to_string(++k);
    int e = 0;
    ASSERT_EQ(surface_create(name, "ellipsoid", e), 0);
    // A refused value still returns 0 from the set. The refusal shows in the object staying
    // incomplete and in the terminal text, so callers cannot rely on this status alone.
    EXPECT_EQ(set(e, name, "ellipsoid", c.attributes), 0) << c.attributes;
    EXPECT_FALSE(complete(e)) << c.attributes;
    const std::string t = terminal();
    EXPECT_EQ(count_of(t, c.reason), 1) << c.attributes << "\n" << t;
    EXPECT_EQ(count_of(t, "ERROR: Message from object " + name + ":"), 1) << t;
    EXPECT_EQ(t.find("internal error"), std::string::npos) << t;
  }
  // Only an axis angle: incomplete without a FATAL.
  clear_output();
  int e = 0;
  ASSERT_EQ(surface_create("angle_only", "ellipsoid", e), 0);
  EXPECT_EQ(set(e, "angle_only", "ellipsoid", "axis_angle: 20"), 0);
  EXPECT_FALSE(complete(e));
  EXPECT_EQ(terminal().find("ERROR"), std::string::npos) << terminal();
}

TEST_F(Ellipsoid, AlignedAxisOutsideTheOutlineFailsAtEveryCall) {
  const int e = make("ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m");
  ASSERT_NE(e, 0);
  // The clock is not advanced between the calls, yet each one must report. The tilted axis behaves
  // differently and reports once per clock value.
  for (int call = 0; call < 3; ++call) {
    clear_output();
    // Filled with nines so that an entry the failing call leaves untouched would show up in the
    // comparison.
    std::array<double, 6> v{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(surface_calc(e, 5.0, 0.0, 2, v), 1) << call;
    // The point x = 5 is beyond b = 4, and the echoed determinant is 16 - 25 = -9. The height
    // falls back to that of the centre, c = 3, and the derivatives to zero.
    EXPECT_EQ(v, (std::array<double, 6>{3, 0, 0, 0, 0, 0}));
    const std::string r = result();
    EXPECT_NE(r.find(" attempt to evaluate ellipsoidal surface outside its region of definition\n"
                     "    in point x,y :    5.00000       0.00000\n"
                     "    and with B**2 and determinant:    16.0000      -9.00000\n"),
              std::string::npos)
        << r;
    EXPECT_EQ(count_of(terminal(),
                       "attempt to evaluate ellipsoidal surface outside its region of definition"),
              1)
        << terminal();
  }
  clear_output();
  int status = 0;
  // The height-only call returns 0 on failure and not the fallback height of 3 that surface_calc
  // stores, so its status has to be examined.
  EXPECT_EQ(surface_zval(e, 5.0, 0.0, status), 0.0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count_of(terminal(), "outside its region of definition"), 1);
}

TEST_F(Ellipsoid, TiltedAxisOutsideFailsEveryTimeButReportsOncePerClockValue) {
  const int e = make("ell", "ellipsoid",
                     "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: 30");
  ASSERT_NE(e, 0);
  const std::string text = "Attempt to evaluate surface outside its region of definition";
  clear_output();
  std::array<double, 6> v{9, 9, 9, 9, 9, 9};
  EXPECT_EQ(surface_calc(e, 5.0, 0.0, 2, v), 1);
  // For a tilted axis all six entries become zero, whereas the aligned case keeps the centre
  // height in the first.
  EXPECT_EQ(v, (std::array<double, 6>{}));
  EXPECT_EQ(count_of(terminal(), text), 1) << terminal();
  // Again at the same clock value: still a failure, but no new report.
  clear_output();
  v = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(surface_calc(e, 5.0, 0.0, 1, v), 1);
  EXPECT_EQ(v, (std::array<double, 6>{}));
  int status = 0;
  // A different point, reached through the other entry function, is silent as well: the
  // suppression depends on the clock value and not on the coordinates.
  EXPECT_EQ(surface_zval(e, 6.0, 1.0, status), 0.0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(terminal(), "");
  // A point inside still works.
  EXPECT_EQ(surface_calc(e, 0.0, 0.0, 2, v), 0);
  // Once the clock moves the failure is reported again.
  objman::om_vexil_time_tik();
  // Output is cleared after the clock has moved, so the single message counted below comes from
  // the next call.
  clear_output();
  EXPECT_EQ(surface_calc(e, 5.0, 0.0, 0, v), 1);
  EXPECT_EQ(count_of(terminal(), text), 1) << terminal();
}

TEST_F(Ellipsoid, DerivativesOnTheOutlineFail) {
  const int e = make("ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m");
  std::array<double, 6> v{};
  // With x = b = 4 the determinant is 16 - 16 = 0. The height needs only its root, which is zero,
  // so order 0 succeeds, while the slopes would divide by that root.
  EXPECT_EQ(surface_calc(e, 4.0, 0.0, 0, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 3.0);
  // The height stays; the infinite slopes (and curvatures) come back as zeros.
  for (int order : {1, 2}) {
    objman::om_vexil_time_tik();  // a new clock value: the failure is reported again
    clear_output();
    // Refilled for both orders, so the zeros checked below must have been written by this call,
    // including the curvatures when just slopes were asked for.
    v = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(surface_calc(e, 4.0, 0.0, order, v), 1);
    EXPECT_DOUBLE_EQ(v[0], 3.0);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(v[i], 0.0) << "order " << order << " value " << i;
    EXPECT_EQ(count_of(terminal(), "Attempt to evaluate surface derivatives failed"), 1) << order;
  }
}

}  // namespace
}  // namespace vexil::basic
