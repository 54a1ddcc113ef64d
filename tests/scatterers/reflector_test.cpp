// Reflectors: set with its echo lines, references (also unknown names and rims
// read later), the centre hole, completeness, edge counts, refused messages and
// the surface evaluation against the paraboloid's own formula.
#include "scatterers/reflector.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "objio/object_parser.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

// Drives reflectors from object text: each test loads definitions on top of the shared model,
// looks objects up by number and compares the stored record, the echo and the messages with
// expected values. Text collects between checks, so a bare terminal() or result() call discards
// what earlier steps wrote. Lengths are stored in metres whatever unit the text uses, and
// references are stored as object numbers. Later loads of the same name update the existing
// reflector, and attributes left out keep their values.
class Reflector : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
    // Drops the echo of the shared model, so that the first result() in a test returns text from
    // that test's own objects.
    result();
  }
  const ReflectorRecord* record(const std::string& name) {
    return reflector_of_object(number_of(name));
  }
};

// The object line and the warning text are matched as one string, so this finds the warning only
// for an object named r.
bool contains_warning(const std::string& messages) {
  return messages.find(" WARNING: Message from object r:\n"
                       " Reflector centre hole must be smaller than the reflector rim\n") !=
         std::string::npos;
}

TEST_F(Reflector, SetEchoesReferencesAndTheHole) {
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), "
                         "centre_hole_radius: 20 cm)"),
            0);
  const std::string echo = result();
  // The echo keeps the unit of the input (20 cm), while the record checked below holds 0.2 m and
  // its square 0.04 m^2. The two stored values have to change together.
  EXPECT_THAT(echo, HasSubstr("  Coordinate system: cs\n  Surface: dish\n  Rim: circle\n"
                              "  Centre hole radius :    20.0000 cm\n"));
  EXPECT_TRUE(complete("r"));
  const ReflectorRecord* r = record("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->surface_no, number_of("dish"));
  EXPECT_EQ(r->rim_no, number_of("circle"));
  EXPECT_DOUBLE_EQ(r->centre_hole_radius, 0.2);
  EXPECT_DOUBLE_EQ(r->centre_hole_radius_sq, 0.04);
  int status = 1;
  EXPECT_TRUE(scatterer_hole(number_of("r"), status));
  EXPECT_FLOAT_EQ(reflector_centre_hole_radius(number_of("r"), status), 0.2f);

  // Only the hole given: the references stay, the hole goes.
  ASSERT_EQ(load_objects("r reflector(centre_hole_radius: -1 m)"), 0);
  // A negative radius is a request for no hole, not an error: the load returns 0 and both the
  // radius and its square become 0.
  EXPECT_THAT(result(), HasSubstr("  Default value of no centre hole re-established\n"));
  // Looked up again, so that the checks do not depend on the earlier pointer outliving the second
  // load.
  r = record("r");
  EXPECT_EQ(r->centre_hole_radius, 0.0);
  EXPECT_EQ(r->centre_hole_radius_sq, 0.0);
  EXPECT_FALSE(scatterer_hole(number_of("r"), status));
  EXPECT_EQ(r->rim_no, number_of("circle"));
  EXPECT_TRUE(complete("r"));

  // Incompleteness is not a load failure: the load returns 0 and the missing coordinate system
  // shows only through complete().
  ASSERT_EQ(load_objects("nocs reflector(surface: ref(dish), rim: ref(box))"), 0);
  EXPECT_FALSE(complete("nocs"));
  ASSERT_EQ(load_objects("nocs reflector(centre_hole_radius: 0.1 m)"), 0);
  EXPECT_FALSE(complete("nocs"));  // still without a coordinate system
}

// The limit itself counts as too large: with a smallest rim radius of 1 m, a hole of 1 m warns and
// one of 0.99 m does not. A rim without half axes has no radius to compare with, so even 5 m
// passes silently.
TEST_F(Reflector, HoleWarningAgainstTheSmallestRimRadius) {
  struct Case { const char* object; bool warned; } cases[] = {
      {"r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(ellipse), centre_hole_radius: 1 m)", true},
      {"r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(ellipse), centre_hole_radius: 0.99 m)", false},
      {"r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(open), centre_hole_radius: 5 m)", false},
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly loaded model. gtest also runs SetUp before the test body and
    // TearDown after it, so both have to bear being called repeatedly.
    SetUp();
    ASSERT_EQ(load_objects("open elliptical_rim(rotation: 3)"), 0);  // incomplete: no check
    // Discards whatever loading the incomplete rim reported, so that the text searched below comes
    // from the load of r.
    terminal();
    ASSERT_EQ(load_objects(c.object), 0) << c.object;
    const std::string messages = terminal();
    EXPECT_EQ(contains_warning(messages), c.warned) << c.object << messages;
    EXPECT_GT(record("r")->centre_hole_radius, 0.0);  // kept either way
    TearDown();
  }
}

TEST_F(Reflector, UnknownReferenceBecomesAGhost) {
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish))"), 0);
  // A set that meets a name the registry has never seen (no object-file reading
  // entered it first).
  ASSERT_EQ(objio::oql_subset_parser("", "r reflector (rim: ref(later_rim))", "string"), 0);
  // The set is run by hand on the attributes just parsed; going through load_objects would enter
  // the name later_rim in the registry first.
  ASSERT_EQ(scatterer_set(number_of("r"), "r", "reflector"), 0) << terminal();
  int n = 0;
  EXPECT_EQ(objman::om_get_no("later_rim", n), -1);  // a ghost, not a created object
  int state = 0;
  EXPECT_EQ(objman::om_get_pointer(n, state), 1);  // no record: not the reflector's slot
  EXPECT_EQ(record("r")->rim_no, n);
}

TEST_F(Reflector, RimReadAfterTheReflector) {
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(late))\n"
                         "late elliptical_rim(half_axis: struct(x: 0.5 m, y: 0.5 m))"),
            0);
  // The text defines late one line after r refers to it. Since the record holds an object number,
  // the reference needs no second set once the rim has been read.
  EXPECT_TRUE(complete("r"));
  EXPECT_EQ(record("r")->rim_no, number_of("late"));
  int status = 1;
  EXPECT_EQ(reflector_rim_obj_no(number_of("r"), status), number_of("late"));
  EXPECT_EQ(no_edges(number_of("r"), status), 1);
  EXPECT_EQ(status, 0);
}

// The count is the outer rim's edges plus one for a hole: the box gives 4 without a hole and 4 + 1
// = 5 with one, the ellipse 1 and 2.
TEST_F(Reflector, EdgeCounts) {
  struct Case { const char* rim; const char* hole; int edges; } cases[] = {
      {"ellipse", "0 m", 1}, {"ellipse", "0.3 m", 2}, {"box", "0 m", 4}, {"box", "0.3 m", 5}};
  for (const Case& c : cases) {
    ASSERT_EQ(load_objects(std::string("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(") +
                           c.rim + "), centre_hole_radius: " + c.hole + ")"),
              0);
    int status = 1;
    EXPECT_EQ(no_edges(number_of("r"), status), c.edges) << c.rim << " " << c.hole;
    // Without the delete, the next case would update this reflector instead of defining a new one.
    ASSERT_EQ(send("r", "delete"), 0);
  }
}

TEST_F(Reflector, EveryOwnMessageIsRefused) {
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))"), 0);
  terminal();
  result();
  EXPECT_EQ(send("r", "get_currents"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal message"));
  // A refusal leaves its trace in three places besides the return value 1: the terminal text,
  // error_mess and the result text, which names both the message and the receiver.
  EXPECT_EQ(objman::error_mess, "Not able to execute message.");
  EXPECT_THAT(result(), HasSubstr(" Illegal message   : get_currents\n  received by object: r\n"));
  EXPECT_EQ(send("r", "write"), 0);  // common messages are answered
}

TEST_F(Reflector, SurfaceEvaluationIsTheParaboloid) {
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))"), 0);
  const int n = number_of("r");
  // z = (x^2 + y^2) / 4f with f = 1 m.
  struct Case { double x, y; } cases[] = {{0.0, 0.0}, {0.3, -0.4}, {-1.0, 0.5}};
  for (const Case& c : cases) {
    std::array<double, 6> v{};
    ASSERT_EQ(reflector_calc(n, c.x, c.y, 2, false, v), 0);
    // v holds z, dz/dx, dz/dy and then the second derivatives xx, xy and yy. At (0.3, -0.4) these
    // are 0.0625, 0.15, -0.2, 0.5, 0 and 0.5.
    EXPECT_NEAR(v[0], (c.x * c.x + c.y * c.y) / 4.0, 1e-15);
    EXPECT_NEAR(v[1], c.x / 2.0, 1e-15);
    EXPECT_NEAR(v[2], c.y / 2.0, 1e-15);
    EXPECT_NEAR(v[3], 0.5, 1e-15);
    EXPECT_NEAR(v[4], 0.0, 1e-15);
    EXPECT_NEAR(v[5], 0.5, 1e-15);
    // Preset to 1, so that the 0 checked below must have been written by the call.
    int status = 1;
    EXPECT_DOUBLE_EQ(reflector_zval(n, c.x, c.y, true, status), v[0]);
    EXPECT_EQ(status, 0);
  }
  // The sevens are markers: an element that still holds 7 after the call was not written.
  std::array<double, 6> v{7, 7, 7, 7, 7, 7};
  ASSERT_EQ(reflector_calc(n, 0.2, 0.2, 0, false, v), 0);
  EXPECT_EQ(v[1], 7.0);  // order 0 fills the height only
  EXPECT_EQ(v[5], 7.0);
  std::vector<int> surfaces;
  ASSERT_EQ(reflector_surface_obj_nos(n, surfaces), 0);
  EXPECT_THAT(surfaces, ::testing::ElementsAre(number_of("dish")));
  EXPECT_TRUE(reflector_plot(n));
  EXPECT_TRUE(reflector_evaluation_outside_surface(n));

  core::Vec3 p{};
  ASSERT_EQ(reflector_rim_point(n, 0.5, false, p), 0);
  // The rim is the unit circle, so the point at angle 0.5 has x = cos(0.5), and its height is 1^2
  // / 4 = 0.25 at every angle.
  EXPECT_NEAR(p[0], std::cos(0.5), 1e-15);
  EXPECT_NEAR(p[2], 0.25, 1e-15);
  // The point carried into "moved" (origin (1, -2, 3), axes y, z, x of the global frame).
  ASSERT_EQ(reflector_point(n, number_of("moved"), 0.3, -0.4, p, false), 0);
  // The origin is subtracted before the axes are exchanged: (0.3, -0.4, 0.0625) becomes (y + 2, z
  // - 3, x - 1) = (1.6, -2.9375, -0.7).
  EXPECT_NEAR(p[0], -0.4 + 2.0, 1e-15);
  EXPECT_NEAR(p[1], 0.0625 - 3.0, 1e-15);
  EXPECT_NEAR(p[2], 0.3 - 1.0, 1e-15);
}

TEST_F(Reflector, NormalAtAGlobalPoint) {
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(moved), surface: ref(dish), rim: ref(circle))"), 0);
  // Local point (0.4, -0.2) on z = (x^2 + y^2) / 4; "moved" has origin (1, -2, 3)
  // and the global y, z, x axes as its x, y, z axes.
  const double x = 0.4, y = -0.2, z = (x * x + y * y) / 4.0;
  // With z = 0.05 this is the point (1.05, -1.6, 2.8).
  const core::Vec3 global{1.0 + z, -2.0 + x, 3.0 + y};
  core::Vec3 normal{};
  ASSERT_EQ(scatterer_normal(number_of("r"), false, 1, global, normal), 0);
  // The local normal is (-x/2, -y/2, 1) / l with l = sqrt(1.05). Local z lies along global x, so
  // the component 1 / l comes first in the global result.
  const double l = std::sqrt(1.0 + x * x / 4.0 + y * y / 4.0);
  EXPECT_NEAR(normal[0], 1.0 / l, 1e-15);
  EXPECT_NEAR(normal[1], -x / 2.0 / l, 1e-15);
  EXPECT_NEAR(normal[2], -y / 2.0 / l, 1e-15);
}

TEST_F(Reflector, HoleRimOutsideTheOuterRim) {
  ASSERT_EQ(load_objects("inner elliptical_rim(half_axis: struct(x: 0.5 m, y: 0.5 m))\n"
                         "wide elliptical_rim(centre: struct(x: 0.8 m, y: 0 m), "
                         "half_axis: struct(x: 0.5 m, y: 0.5 m))\n"
                         "r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))"),
            0);
  std::string text;
  int status = 1;
  EXPECT_FALSE(hole_is_outside_rim(number_of("r"), number_of("circle"), {number_of("inner")}, text,
                                   status));
  // The hole wide reaches x = 0.8 + 0.5 = 1.3, beyond the unit circle. Its centre lies inside, so
  // a test of the centre alone would not find it. The text names the offending hole, not the first
  // in the list.
  EXPECT_TRUE(hole_is_outside_rim(number_of("r"), number_of("circle"),
                                  {number_of("inner"), number_of("wide")}, text, status));
  EXPECT_EQ(text, "Hole wide is outside the outer rim");
}

}  // namespace
}  // namespace vexil::scatterers::test
