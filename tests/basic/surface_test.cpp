// Surface class: message routine, create and delete, the evaluation dispatch
// with its one-object caches, total z, lifted curves and the fixed answers.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basic/surface.hpp"
#include "core/vectors.hpp"
#include "numlib/int_points.hpp"
#include "objman/obj_table.hpp"
#include "surface_test_fixture.hpp"

namespace vexil::basic {
namespace {

using surface_test::calc2;
using surface_test::count_of;
using surface_test::SurfaceTest;

using SurfaceClass = SurfaceTest;

// The shared handler, the refusal and the existence check are three separate paths through
// surface_message, and the return value alone tells a refused word (1) from an accepted one (0).
TEST_F(SurfaceClass, MessageWords) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  ASSERT_NE(p, 0);
  // A common message goes to the shared handler and succeeds.
  clear_output();
  EXPECT_EQ(surface_message(p, "get_comment"), 0);
  EXPECT_EQ(terminal().find("ERROR"), std::string::npos) << terminal();
  // Anything else is refused.
  for (const char* word : {"bogus", "Create", "list"}) {
    // Cleared for each word, because the count below must see one report for this word alone;
    // clear_output also resets error_trace_only, without which a second FATAL is not shown again.
    clear_output();
    EXPECT_EQ(surface_message(p, word), 1) << word;
    EXPECT_EQ(count_of(terminal(), "Illegal message - message not executed"), 1)
        << word << "\n" << terminal();
  }
  // "input_file_changed" only needs the object to exist.
  EXPECT_EQ(surface_message(p, "input_file_changed"), 0);
}

// A failed create still hands back a number: the class "surface" has a table entry but no kind, so
// status 1 does not mean that there is nothing left to delete.
TEST_F(SurfaceClass, CreateRefusesClassesWithoutAKind) {
  int n = 0;
  EXPECT_EQ(surface_create("plain", "surface", n), 1);
  EXPECT_NE(n, 0);  // the table entry stays
  EXPECT_EQ(count_of(terminal(), "Illegal class name - object not created"), 1) << terminal();
  // Such an object can still be deleted.
  clear_output();
  EXPECT_EQ(surface_del(n, "plain", "surface"), 0) << terminal();
  EXPECT_FALSE(objman::om_object_exists(n));
}

// Follows one object number through the registry and the surface store together. A delete must
// empty both, or a later object could meet the old record in a reused slot.
TEST_F(SurfaceClass, CreateAndDeleteKeepTheRegistryAndTheStoreInStep) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  const int h = make("sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m");
  ASSERT_NE(p, 0);
  ASSERT_NE(h, 0);
  EXPECT_NE(result().find("Object created"), std::string::npos);
  EXPECT_TRUE(surface_evaluation_outside_surface(p));
  EXPECT_TRUE(surface_evaluation_outside_surface(h));
  EXPECT_EQ(surface_max_pointers(), 20);

  EXPECT_EQ(surface_del(p, "dish", "paraboloid"), 0);
  EXPECT_FALSE(objman::om_object_exists(p));
  EXPECT_NE(result().find("Object deleted"), std::string::npos);
  EXPECT_FALSE(surface_plot(p));
  clear_output();
  std::array<double, 6> v{};
  // The number was valid until the delete, so this reaches the slot lookup with an entry that is
  // gone; it must fail with one report and not evaluate the old paraboloid.
  EXPECT_EQ(surface_calc(p, 0, 0, 0, v), 1);
  EXPECT_EQ(count_of(terminal(),
                     "Not able to get object pointer index - no surface parameters calculated"),
            1)
      << terminal();
  // The freed slot is taken again first.
  int slot = 0;
  // The hyperboloid still occupies its slot, so the ellipsoid can only land in slot 1 if the
  // search starts with freed slots.
  const int e = make("ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m");
  ASSERT_EQ(objman::om_get_pointer(e, slot), 0);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(surface_max_pointers(), 20);
}

// Twenty records fit the first store and the next create takes it to 40. No attributes are set, so
// the growth depends on the create alone.
TEST_F(SurfaceClass, TwentyFirstObjectGrowsTheStoreByTwenty) {
  for (int i = 1; i <= 21; ++i) {
    int n = 0;
    ASSERT_EQ(surface_create("p" + std::to_string(i), "paraboloid", n), 0);
  }
  EXPECT_EQ(surface_max_pointers(), 40);
}

// Alternating the objects makes a remembered one wrong at nearly every call. A paraboloid gives z
// = (x² + y²) / 4f, so at x = 2 a focal length of 1 m gives 4 / 4 = 1 and 0.5 m gives 4 / 2 = 2;
// the repeated last call asks for the object just evaluated.
TEST_F(SurfaceClass, SurfacesEvaluatedInTurnEachGiveTheirOwnValues) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  const int h = make("sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m");
  const int q = make("dish2", "paraboloid", "focal_length: 0.5 m");
  for (int round = 0; round < 3; ++round) {
    EXPECT_DOUBLE_EQ(calc2(p, 2, 0)[0], 1.0);
    EXPECT_DOUBLE_EQ(calc2(h, 0, 0)[0], 1.0);
    EXPECT_DOUBLE_EQ(calc2(q, 2, 0)[0], 2.0);
    EXPECT_DOUBLE_EQ(calc2(q, 2, 0)[0], 2.0);
  }
}

TEST_F(SurfaceClass, CacheIsClearedBySetDeleteAndCreate) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  // This first call makes the dish the remembered object, which the set that follows has to
  // invalidate; otherwise 1.0 would come back in place of 4 / 8 = 0.5.
  EXPECT_DOUBLE_EQ(calc2(p, 2, 0)[0], 1.0);
  // A set changes what the next evaluation gives.
  ASSERT_EQ(set(p, "dish", "paraboloid", "focal_length: 2 m"), 0);
  EXPECT_DOUBLE_EQ(calc2(p, 2, 0)[0], 0.5);
  int status = 1;
  EXPECT_DOUBLE_EQ(surface_zval(p, 2, 0, status), 0.5);
  // Delete it and make a surface of another kind that takes its number and slot:
  // the evaluation must follow the new object, not the one remembered.
  ASSERT_EQ(surface_del(p, "dish", "paraboloid"), 0);
  int h = 0;
  ASSERT_EQ(surface_create("sub", "hyperboloid", h), 0);
  // The rest of the test depends on this reuse: with a new number the caches would miss anyway and
  // a stale entry would go unnoticed.
  ASSERT_EQ(h, p);
  // Filled with nines so that the zeros expected below must have been written by the call,
  // derivatives included, although order 0 was asked for.
  std::array<double, 6> v{9, 9, 9, 9, 9, 9};
  EXPECT_EQ(surface_calc(h, 2, 0, 0, v), 0);  // even before its set: a hyperboloid
  EXPECT_EQ(v, (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(set(h, "sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m"), 0);
  EXPECT_DOUBLE_EQ(calc2(h, 0, 0)[0], 1.0);
  // Leaves the hyperboloid as the object last seen by surface_zval, so that the delete and create
  // below test that path too.
  EXPECT_DOUBLE_EQ(surface_zval(h, 0, 0, status), 1.0);
  // The same through the zval first.
  ASSERT_EQ(surface_del(h, "sub", "hyperboloid"), 0);
  int e = 0;
  ASSERT_EQ(surface_create("ell", "ellipsoid", e), 0);
  ASSERT_EQ(e, p);
  ASSERT_EQ(set(e, "ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m"), 0);
  // The half axis is 10 / 2 = 5 and the focus lies 6 / 2 = 3 from the centre, so the vertex is at
  // 3 - 5 = -2.
  EXPECT_DOUBLE_EQ(surface_zval(e, 0, 0, status), -2.0);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(surface_evaluation_outside_surface(e));
}

TEST_F(SurfaceClass, TotalZValue) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  const int h = make("sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m");
  const int e = make("ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m");
  int status = 1;
  EXPECT_DOUBLE_EQ(surface_total_z_value(p, {}, 2, 0, status), 1.0);
  EXPECT_EQ(status, 0);
  // One term for each surface at x = 2. The hyperboloid has a = 1, c = 2 and b² = 4 - 1 = 3,
  // giving 2 - sqrt(1 + 4/3); the ellipsoid has a = 5, c = 3 and b = 4, giving 3 - 5 sqrt(1 -
  // 4/16). The sum is about 0.1423.
  const double expected = 1.0 + (2.0 - std::sqrt(7.0 / 3.0)) + (3.0 - 1.25 * std::sqrt(12.0));
  EXPECT_NEAR(surface_total_z_value(p, {h, e}, 2, 0, status), expected, 1e-13);
  EXPECT_EQ(status, 0);
  // Outside the ellipsoid: the sum so far, status 1 and the report.
  clear_output();
  // The ellipsoid reaches only to b = 4 from its axis, so x = 5 has no z there, while the other
  // two surfaces are defined.
  surface_total_z_value(p, {h, e}, 5, 0, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count_of(terminal(), "outside its region of definition"), 1) << terminal();
}

TEST_F(SurfaceClass, CurveLiftedOntoTheSurface) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  numlib::PointTable points;
  points.allocate(6, 2);
  // Rows 1 and 2 hold x and y, rows 3 and 4 the tangent. Column 1 is thus the point (1, 0) with
  // tangent (0, 2), and column 2 has a zero tangent.
  const double col1[6] = {1, 0, 0, 2, 0, 0}, col2[6] = {0, 0, 0, 0, 0, 0};
  for (int r = 1; r <= 6; ++r) {
    points(r, 1) = col1[r - 1];
    points(r, 2) = col2[r - 1];
  }
  core::Vec3 point, tangent, normal, cross;
  double length = 0;
  ASSERT_EQ(surface_curve(p, points, 1, point, tangent, normal, cross, length), 0);
  EXPECT_EQ(point, (core::Vec3{1, 0, 0.25}));
  const double s = std::sqrt(1.25);
  // The slope at x = 1 is x / 2f = 0.5, so the normal is (-0.5, 0, 1) divided by its length
  // sqrt(1.25), with its z component positive.
  EXPECT_DOUBLE_EQ(normal[0], -0.5 / s);
  EXPECT_DOUBLE_EQ(normal[1], 0.0);
  EXPECT_DOUBLE_EQ(normal[2], 1.0 / s);
  EXPECT_EQ(tangent, (core::Vec3{0, 1, 0}));
  // The length is that of the lifted tangent before it is made a unit vector: (0, 2) runs along y,
  // where the slope is zero, so it stays 2.
  EXPECT_DOUBLE_EQ(length, 2.0);
  // The order is normal times tangent; the reverse product would flip both signs.
  EXPECT_DOUBLE_EQ(cross[0], -1.0 / s);
  EXPECT_DOUBLE_EQ(cross[1], 0.0);
  EXPECT_DOUBLE_EQ(cross[2], -0.5 / s);
  // A curve point without a tangent: no unit vector.
  clear_output();
  EXPECT_EQ(surface_curve(p, points, 2, point, tangent, normal, cross, length), 1);
  EXPECT_EQ(count_of(terminal(), "Illegal vector operation."), 1) << terminal();
}

TEST_F(SurfaceClass, FixedAnswers) {
  const int p = make("dish", "paraboloid", "focal_length: 1 m");
  // Starts as the opposite of the expected answer, so both entries must be written.
  std::array<bool, 2> flags{false, true};
  EXPECT_EQ(surface_properties(p, flags), 0);
  EXPECT_EQ(flags, (std::array<bool, 2>{true, false}));
  int count = 0, status = 1;
  EXPECT_EQ(surface_fit_points(p, count), 0);
  EXPECT_EQ(count, -11);
  EXPECT_TRUE(surface_curved(p, status));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(tabulated_surface(p, status));
  EXPECT_EQ(status, 0);
  // The 1 here is the answer itself; success is told by status, which is 0.
  EXPECT_EQ(determine_area_int_accuracy_for_surface(p, status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(surface_plot(p));
  // No such object: each reports and fails.
  const int none = p + 7;
  EXPECT_EQ(surface_properties(none, flags), 1);
  EXPECT_EQ(surface_fit_points(none, count), 1);
  // The returned value is ignored: for these three queries only status tells a failure from an
  // answer.
  surface_curved(none, status);
  EXPECT_EQ(status, 1);
  tabulated_surface(none, status);
  EXPECT_EQ(status, 1);
  determine_area_int_accuracy_for_surface(none, status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(surface_evaluation_outside_surface(none));
  EXPECT_EQ(surface_input_file_changed(none), 1);
}

}  // namespace
}  // namespace vexil::basic
