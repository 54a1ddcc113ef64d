// Paraboloid and hyperboloid surfaces: echo lines, refusals, completeness, and
// the values and derivatives against the geometry and finite differences.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "basic/surface.hpp"
#include "surface_test_fixture.hpp"

namespace vexil::basic {
namespace {

using surface_test::calc2;
using surface_test::count_of;
using surface_test::expect_consistent_derivatives;
using surface_test::SurfaceTest;

using Quadrics = SurfaceTest;

// The height is z0 + r^2 / (4F). With F = 1 and x = 2 this gives 4 / 4 = 1, a slope x / (2F) = 1
// and second derivatives 1 / (2F) = 0.5. The entries are the height, the x and y slopes, then the
// xx, xy and yy derivatives.
TEST_F(Quadrics, ParaboloidReferenceValues) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  ASSERT_NE(p, 0);
  EXPECT_TRUE(complete(p));
  const auto v = calc2(p, 2.0, 0.0);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 1.0);
  EXPECT_DOUBLE_EQ(v[2], 0.0);
  EXPECT_DOUBLE_EQ(v[3], 0.5);
  EXPECT_DOUBLE_EQ(v[4], 0.0);
  EXPECT_DOUBLE_EQ(v[5], 0.5);

  const int q = make("offset", "paraboloid",
                     "vertex: struct(x: 1 m, y: 2 m, z: 3 m), focal_length: 2 m");
  ASSERT_NE(q, 0);
  int status = 1;
  // Evaluated right above the displaced vertex, where the height must equal the vertex z, whatever
  // the focal length.
  EXPECT_DOUBLE_EQ(surface_zval(q, 1.0, 2.0, status), 3.0);
  EXPECT_EQ(status, 0);
}

TEST_F(Quadrics, ParaboloidEchoLines) {
  const int p = make("dish", "paraboloid",
                     "vertex: struct(x: 10 mm, y: 0 m, z: -2 cm), focal_length: 1500 mm");
  ASSERT_NE(p, 0);
  // Coordinates are echoed first in the unit they were given in and then in metres, and the units
  // may differ within one vertex. The 10 mm become 0.01 m, which is below 0.1 and therefore prints
  // with an exponent.
  const std::string expected =
      "  The paraboloid vertex is placed at\n"
      "    x :    10.0000 mm\n"
      "    y :    0.00000 m\n"
      "    z :   -2.00000 cm\n"
      "  and in SI units\n"
      "    x :   0.100000E-01 meter\n"
      "    y :    0.00000 meter\n"
      "    z :  -0.200000E-01 meter\n"
      " \n"
      "  Focal length     :    1500.00 mm\n"
      "   and in SI units :    1.50000 meter\n";
  EXPECT_NE(result().find(expected), std::string::npos) << result();
}

TEST_F(Quadrics, ParaboloidFocalPropertyAndFiniteDifferences) {
  // Every point is as far from the focus as from the directrix z = z0 - F.
  struct Case { const char* attributes; double x0, y0, z0, f; } cases[] = {
      {"focal_length: 2 m", 0, 0, 0, 2},
      {"vertex: struct(x: 0.5 m, y: -1 m, z: 0.25 m), focal_length: 3 m", 0.5, -1, 0.25, 3},
      {"focal_length: -1.5 m", 0, 0, 0, -1.5},  // opens towards -z
  };
  // No point has to be skipped, since a paraboloid has a height for any x and y. The list includes
  // (0, 0) and points on both sides of the axes.
  const double points[][2] = {{0, 0}, {1, 0}, {0.3, -0.7}, {-2, 1.5}, {4, 4}};
  int k = 0;
  for (const Case& c : cases) {
    const int p = make("p" + std::to_string(++k), "paraboloid", c.attributes);
    ASSERT_NE(p, 0);
    ASSERT_TRUE(complete(p));
    for (const auto& pt : points) {
      const double z = calc2(p, pt[0], pt[1])[0];
      // The focus lies at height z0 + F and the directrix at z0 - F.
      const double dx = pt[0] - c.x0, dy = pt[1] - c.y0, dz = z - (c.z0 + c.f);
      // The absolute value is needed for a negative focal length. With F = -1.5 the directrix is
      // at z = 1.5, above the surface, so at the vertex the signed distance is -1.5 while the
      // focus is 1.5 away.
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::fabs(z - (c.z0 - c.f)), 1e-12)
          << c.attributes << " at " << pt[0] << "," << pt[1];
      expect_consistent_derivatives(p, pt[0], pt[1]);
    }
  }
}

// The nines mark entries the evaluation must not touch: order 0 writes the height, order 1 adds
// the two slopes. The hyperboloid differs by zeroing the entries it does not compute, so callers
// cannot assume one rule for all kinds.
TEST_F(Quadrics, ParaboloidOrderZeroLeavesOtherEntries) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  std::array<double, 6> v{9, 9, 9, 9, 9, 9};
  ASSERT_EQ(surface_calc(p, 2.0, 0.0, 0, v), 0);
  EXPECT_EQ(v, (std::array<double, 6>{1, 9, 9, 9, 9, 9}));
  v = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(surface_calc(p, 2.0, 0.0, 1, v), 0);
  EXPECT_EQ(v, (std::array<double, 6>{1, 1, 0, 9, 9, 9}));
  // The array is not refilled here, so the last three entries still hold the nines from the order
  // 1 call and must now be replaced.
  ASSERT_EQ(surface_calc(p, 2.0, 0.0, 5, v), 0);  // any other order: all six
  EXPECT_EQ(v, (std::array<double, 6>{1, 1, 0, 0.5, 0, 0.5}));
}

TEST_F(Quadrics, ParaboloidCompleteness) {
  // Only a vertex: incomplete, no FATAL.
  const int p = make("dish", "paraboloid", "vertex: struct(x: 1 m, y: 0 m, z: 0 m)");
  ASSERT_NE(p, 0);
  EXPECT_FALSE(complete(p));
  EXPECT_EQ(terminal().find("FATAL"), std::string::npos) << terminal();
  // Then a focal length completes it; the vertex stays.
  ASSERT_EQ(set(p, "dish", "paraboloid", "focal_length: 1 m"), 0);
  EXPECT_TRUE(complete(p));
  // The point is above the vertex at x = 1, so the height is 0. Had the second input reset the
  // vertex to the origin, the result would be 1 / 4.
  EXPECT_DOUBLE_EQ(calc2(p, 1.0, 0.0)[0], 0.0);
  // A zero focal length is refused: the kind's FATAL (the set's own report follows
  // it as a trace), status 0, incomplete; the vertex given with it stays.
  clear_output();
  EXPECT_EQ(set(p, "dish", "paraboloid",
                "vertex: struct(x: 2 m, y: 0 m, z: 0 m), focal_length: 0 m"), 0);
  EXPECT_FALSE(complete(p));
  const std::string t = terminal();
  EXPECT_EQ(count_of(t, "Focal length is set to zero in object:"), 1) << t;
  EXPECT_EQ(count_of(t, "ERROR: Message from object dish:"), 1) << t;
  EXPECT_EQ(t.find("internal error"), std::string::npos) << t;
  SurfaceRecord* record = nullptr;
  // Slots are numbered from 1 and may be empty, so each is tested for null before its object
  // number is compared. The search stops at the first match.
  for (int s = 1; s <= surface_max_pointers() && record == nullptr; ++s)
    if (surface_record(s) != nullptr && surface_record(s)->obj_no == p) record = surface_record(s);
  ASSERT_NE(record, nullptr);
  // The object is incomplete at this stage, so the vertex is read from the stored record and not
  // inferred from a height. The value 2 comes from the refused input, which shows that it was
  // applied although the focal length given with it was rejected.
  EXPECT_DOUBLE_EQ(record->paraboloid->vertex[0], 2.0);
}

// Here a = 1 and c = 2, with one focus at the origin and the centre at z = 2. The vertex of the
// lower sheet is at c - a = 1 and the eccentricity is c / a = 2. Giving the distances in different
// units checks that they are converted before being combined.
TEST_F(Quadrics, HyperboloidReferenceValuesAndEcho) {
  const int h = make("sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4000 mm");
  ASSERT_NE(h, 0);
  EXPECT_TRUE(complete(h));
  int status = 1;
  EXPECT_DOUBLE_EQ(surface_zval(h, 0.0, 0.0, status), 1.0);
  EXPECT_EQ(status, 0);
  const std::string expected =
      " \n"
      "  Distance between the vertices, 2a :    2.00000 m\n"
      "   and in SI units                  :    2.00000 meter\n"
      " \n"
      "  Distance between the foci, 2c     :    4000.00 mm\n"
      "   and in SI units                  :    4.00000 meter\n"
      " \n"
      "    giving the eccentricity         :    2.00000\n";
  EXPECT_NE(result().find(expected), std::string::npos) << result();
}

TEST_F(Quadrics, HyperboloidFocalPropertyAndFiniteDifferences) {
  // | |P - F2| - |P| | = 2a with the foci at the origin and at (0, 0, 2c).
  struct Case { const char* attributes; double a, c; } cases[] = {
      {"vertex_distance: 2 m, foci_distance: 4 m", 1, 2},
      {"vertex_distance: 0.3 m, foci_distance: 5 m", 0.15, 2.5},
      {"vertex_distance: 3.9 m, foci_distance: 4 m", 1.95, 2},
  };
  const double points[][2] = {{0, 0}, {1, 0}, {0.3, -0.7}, {-2, 1.5}, {6, -5}};
  int k = 0;
  for (const Case& c : cases) {
    const int h = make("h" + std::to_string(++k), "hyperboloid", c.attributes);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(complete(h));
    for (const auto& pt : points) {
      const auto v = calc2(h, pt[0], pt[1]);
      const double r2 = pt[0] * pt[0] + pt[1] * pt[1];
      const double d0 = std::sqrt(r2 + v[0] * v[0]);
      const double d2 = std::sqrt(r2 + (v[0] - 2 * c.c) * (v[0] - 2 * c.c));
      // The difference of the two distances changes sign between the sheets, so its absolute value
      // accepts a point on either of them. The height check that follows is what selects the
      // sheet.
      EXPECT_NEAR(std::fabs(d2 - d0), 2 * c.a, 1e-11) << c.attributes;
      EXPECT_LT(v[0], c.c);  // the sheet below the centre, around the focus at the origin
      expect_consistent_derivatives(h, pt[0], pt[1]);
    }
  }
}

TEST_F(Quadrics, HyperboloidOrdersSetUnusedEntriesToZero) {
  const int h = make("sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m");
  std::array<double, 6> v{9, 9, 9, 9, 9, 9};
  ASSERT_EQ(surface_calc(h, 1.0, 1.0, 0, v), 0);
  // With a = 1, c = 2 and b^2 = 3 the height is c - a * sqrt(1 + r^2 / b^2), and r^2 = 2 at this
  // point gives 2 - sqrt(5 / 3).
  EXPECT_DOUBLE_EQ(v[0], 2.0 - std::sqrt(5.0 / 3.0));
  for (int i = 1; i < 6; ++i) EXPECT_EQ(v[i], 0.0) << i;
  v = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(surface_calc(h, 1.0, 1.0, 1, v), 0);
  // Order 1 does compute the slopes in entries 1 and 2, so zeros are demanded just for the three
  // second derivatives.
  for (int i = 3; i < 6; ++i) EXPECT_EQ(v[i], 0.0) << i;
}

TEST_F(Quadrics, HyperboloidRefusals) {
  // Distances that cannot give a hyperboloid with the stated foci: refused with
  // their reason, the object incomplete, no internal-error note.
  struct Case { const char* attributes; const char* reason; } cases[] = {
      {"vertex_distance: 4 m, foci_distance: 4 m",
       "The foci distance must be larger than the vertex distance"},
      {"vertex_distance: 5 m, foci_distance: 4 m",
       "The foci distance must be larger than the vertex distance"},
      {"vertex_distance: 0 m, foci_distance: 4 m",
       "The distance between the vertices must be positive"},
      {"vertex_distance: -2 m, foci_distance: 4 m",
       "The distance between the vertices must be positive"},
      {"vertex_distance: 2 m, foci_distance: 0 m",
       "The distance between the foci must be positive"},
      {"vertex_distance: 2 m, foci_distance: -4 m",
       "The distance between the foci must be positive"},
  };
  int k = 0;
  for (const Case& c : cases) {
    // Messages are counted below, so the output of the previous case has to be removed first.
    clear_output();
    int h = 0;
    const std::string name = "bad" + std::to_string(++k);
    ASSERT_EQ(surface_create(name, "hyperboloid", h), 0);
    // The set reports success even for a refused value, so completeness is the result to look at.
    EXPECT_EQ(set(h, name, "hyperboloid", c.attributes), 0) << c.attributes;
    EXPECT_FALSE(complete(h)) << c.attributes;
    const std::string t = terminal();
    EXPECT_EQ(count_of(t, c.reason), 1) << c.attributes << "\n" << t;
    EXPECT_EQ(count_of(t, "ERROR: Message from object " + name + ":"), 1) << t;
    EXPECT_EQ(t.find("internal error"), std::string::npos) << t;
  }
}

TEST_F(Quadrics, HyperboloidCompletedByALaterInput) {
  int h = 0;
  ASSERT_EQ(surface_create("sub", "hyperboloid", h), 0);
  ASSERT_EQ(set(h, "sub", "hyperboloid", "foci_distance: 4 m"), 0);
  EXPECT_FALSE(complete(h));
  // A distance that has not been given yet is no error: the object waits silently for the rest of
  // its input.
  EXPECT_EQ(terminal().find("FATAL"), std::string::npos);
  ASSERT_EQ(set(h, "sub", "hyperboloid", "vertex_distance: 2 m"), 0);
  EXPECT_TRUE(complete(h));
  EXPECT_DOUBLE_EQ(calc2(h, 0.0, 0.0)[0], 1.0);
  // A refused later value leaves the object incomplete until a good one comes.
  ASSERT_EQ(set(h, "sub", "hyperboloid", "vertex_distance: 8 m"), 0);
  EXPECT_FALSE(complete(h));
  // The foci distance of 4 m from the first input must survive the refusal, as it is not given
  // again. With it the new vertex height is 2 - 1.5 = 0.5.
  ASSERT_EQ(set(h, "sub", "hyperboloid", "vertex_distance: 3 m"), 0);
  EXPECT_TRUE(complete(h));
  EXPECT_DOUBLE_EQ(calc2(h, 0.0, 0.0)[0], 0.5);
}

}  // namespace
}  // namespace vexil::basic
