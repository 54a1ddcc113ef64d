// Rims: the class module (records, messages, queries, same-object state), the
// elliptical and the rectangular kind (set, echo, limits, curve, corners, spans,
// lengths, edge points), each checked against an independent computation.
#include "scatterers/rim.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/rim_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
// Compares the rim services with answers obtained another way: bisection on the outline's implicit
// equation, central differences, a dense parametric scan and hand-worked numbers. A rim is a polar
// curve rho(phi) about its own centre, with phi in radians, while rotations in the object text are
// in degrees. Tests load rims from text, find them by object number and pass that number to the
// services. The services remember the rim of the last fresh evaluation, and a same-object call
// uses that rim, so the order of the calls matters.
constexpr double kPi = std::numbers::pi;

class Rim : public ScatTest {
 protected:
  // Evaluates with the same-object flag off, so each call also makes this rim the one that later
  // same-object calls use. The check is an EXPECT because gtest's ASSERT macros return without a
  // value and do not compile in a function that returns a double.
  double rho(const std::string& name, double phi, double* d1 = nullptr, double* d2 = nullptr) {
    double r = 0.0, r1 = 0.0, r2 = 0.0;
    EXPECT_EQ(rim_calc(number_of(name), phi, 2, false, r, r1, r2), 0) << name;
    if (d1 != nullptr) *d1 = r1;
    if (d2 != nullptr) *d2 = r2;
    return r;
  }
  // Drops the fresh flag, so this helper cannot tell real limits from the zeros a rectangle
  // reports before its first complete set.
  RimLimits limits(const std::string& name) {
    RimLimits l;
    bool fresh = false;
    EXPECT_EQ(rim_limits(number_of(name), l, fresh), 0);
    return l;
  }
};

// Distance from the centre to the rim along phi, found by bisection on the
// implicit form of the outline (independent of the polar formulas).
double implicit_rho(double phi, double theta, bool rectangle, double a, double b) {
  // Turns the point by -theta into the outline's own axes, where u runs along a and v along b. The
  // boundary counts as inside.
  auto inside = [&](double r) {
    const double u = r * std::cos(phi - theta), v = r * std::sin(phi - theta);
    return rectangle ? std::fabs(u) <= a && std::fabs(v) <= b : (u * u) / (a * a) + (v * v) / (b * b) <= 1.0;
  };
  // The centre is inside, and the upper end lies beyond even a rectangle's corner, at most sqrt(2)
  // max(a, b) away. Both outlines are convex, so the ray crosses the rim once and bisection finds
  // that crossing.
  double lo = 0.0, hi = 10.0 * std::max(a, b);
  // The conditional selects which end to overwrite: lo when the midpoint is inside, hi otherwise.
  // For a unit circle the first midpoint is 5, so hi becomes 5. After 200 halvings the bracket has
  // shrunk to the resolution of a double.
  for (int i = 0; i < 200; ++i) (inside(0.5 * (lo + hi)) ? lo : hi) = 0.5 * (lo + hi);
  return lo;
}

TEST_F(Rim, CurvesMatchTheImplicitOutlineAndTheirDerivativesTheDifferenceQuotients) {
  struct Case {
    const char* object;
    bool rectangle;
    double a, b, theta_deg;  // half axes or half sides
  } cases[] = {
      {"r elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))", false, 1, 1, 0},
      {"r elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))", false, 2, 1, 0},
      {"r elliptical_rim(half_axis: struct(x: 2 m, y: 1 m), rotation: 90)", false, 2, 1, 90},
      {"r elliptical_rim(half_axis: struct(x: 300 mm, y: 0.7 m), rotation: -35)", false, 0.3, 0.7, -35},
      {"r rectangular_rim(side_lengths: struct(x: 2 m, y: 2 m))", true, 1, 1, 0},
      {"r rectangular_rim(side_lengths: struct(x: 3 m, y: 1 m), rotation: 20)", true, 1.5, 0.5, 20},
  };
  for (const Case& c : cases) {
    // The name r is an ellipse in some cases and a rectangle in others, so each case gets a fresh
    // fixture instead of redefining an object as another kind.
    SetUp();
    ASSERT_EQ(load_objects(c.object), 0) << c.object;
    const double theta = c.theta_deg * kPi / 180.0;
    // The range is longer than a full turn and includes negative angles and angles above 2 pi, so
    // the periodicity of the curve is tested as well.
    for (double phi = -3.0; phi < 7.0; phi += 0.37) {
      double d1 = 0.0, d2 = 0.0;
      const double r = rho("r", phi, &d1, &d2);
      // Bisection resolves the outline to rounding; 1e-12 m covers its last steps.
      EXPECT_NEAR(r, implicit_rho(phi, theta, c.rectangle, c.a, c.b), 1e-12) << c.object << " " << phi;
      // Central differences with h = 1e-5 are exact to O(h^2) ~ 1e-9 on these sizes.
      const double h = 1e-5;
      // The quotients hold only while phi - h and phi + h lie on the same side of a rectangle,
      // because the slope jumps at a corner. Check this when changing the step or adding a
      // rotation.
      const double rp = rho("r", phi + h), rm = rho("r", phi - h);
      EXPECT_NEAR(d1, (rp - rm) / (2 * h), 1e-7) << c.object << " " << phi;
      // Rounding of about 1e-16 in rho is divided by h^2 = 1e-10 and grows to about 1e-6, hence a
      // much looser tolerance than for d1. It scales with d2 once that exceeds 1.
      EXPECT_NEAR(d2, (rp - 2 * r + rm) / (h * h), 2e-4 * std::max(1.0, std::fabs(d2)))
          << c.object << " " << phi;
    }
    TearDown();
  }
}

TEST_F(Rim, WorkedExamplesOfTheTwoKinds) {
  ASSERT_EQ(load_objects("c elliptical_rim(half_axis: struct(x: 0.8 m, y: 0.8 m))\n"
                         "e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))\n"
                         "e90 elliptical_rim(half_axis: struct(x: 2 m, y: 1 m), rotation: 90)\n"
                         "sq rectangular_rim(side_lengths: struct(x: 2 m, y: 2 m))\n"
                         "sq45 rectangular_rim(side_lengths: struct(x: 2 m, y: 2 m), rotation: 45)"),
            0);
  double d1 = 1.0, d2 = 1.0;
  EXPECT_DOUBLE_EQ(rho("c", 1.234, &d1, &d2), 0.8);
  // A circle's radius does not change with the angle: derivatives 0 to rounding.
  EXPECT_NEAR(d1, 0.0, 1e-15);
  EXPECT_NEAR(d2, 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(rho("e", 0.0), 2.0);
  EXPECT_DOUBLE_EQ(rho("e", kPi / 2), 1.0);
  // Turned by 90 degrees, the 2 m half axis points along phi = pi/2, so the two radii change
  // places.
  EXPECT_DOUBLE_EQ(rho("e90", kPi / 2), 2.0);
  EXPECT_DOUBLE_EQ(rho("e90", 0.0), 1.0);
  EXPECT_DOUBLE_EQ(rho("sq", 0.0, &d1), 1.0);
  EXPECT_EQ(d1, 0.0);
  EXPECT_DOUBLE_EQ(rho("sq", kPi / 4), std::sqrt(2.0));
  // Just before the corner rho is 1 / cos(phi) and still rising, with a slope near sqrt(2). Past
  // the corner the slope is negative, so the sign is tested to one side of it.
  rho("sq", kPi / 4 - 1e-6, &d1);
  EXPECT_GT(d1, 0.0);
  EXPECT_DOUBLE_EQ(rho("sq", -kPi / 2), rho("sq", 3 * kPi / 2));
  EXPECT_DOUBLE_EQ(rho("sq", 2 * kPi), 1.0);

  const RimLimits lc = limits("c"), le = limits("e"), le90 = limits("e90");
  const RimLimits ls = limits("sq"), ls45 = limits("sq45");
  EXPECT_DOUBLE_EQ(lc.r_min, 0.8);
  EXPECT_DOUBLE_EQ(lc.r_max, 0.8);
  EXPECT_DOUBLE_EQ(lc.x_max, 0.8);
  EXPECT_DOUBLE_EQ(lc.y_min, -0.8);
  EXPECT_DOUBLE_EQ(le.x_max, 2.0);
  EXPECT_DOUBLE_EQ(le.y_max, 1.0);
  // The limits of the turned ellipse are compared with a tolerance because the cosine of 90
  // degrees does not come out as exactly 0 in floating point.
  EXPECT_NEAR(le90.x_max, 1.0, 1e-15);
  EXPECT_NEAR(le90.y_max, 2.0, 1e-15);
  EXPECT_DOUBLE_EQ(ls.r_min, 1.0);
  // A rectangle's largest radius is the distance to its corner, sqrt(1 + 1), although no side
  // extends beyond 1 along an axis.
  EXPECT_DOUBLE_EQ(ls.r_max, std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(ls.x_min, -1.0);
  EXPECT_DOUBLE_EQ(ls.y_max, 1.0);
  EXPECT_NEAR(ls45.x_max, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(ls45.y_min, -std::sqrt(2.0), 1e-15);
  std::array<std::array<double, 2>, 4> corners{};
  ASSERT_EQ(rim_corner_points(number_of("sq45"), corners), 0);
  // The first corner of the unrotated square is (1, 1). Turned by 45 degrees it lands on the y
  // axis at sqrt(2).
  EXPECT_NEAR(corners[0][0], 0.0, 1e-15);
  EXPECT_NEAR(corners[0][1], std::sqrt(2.0), 1e-15);

  // Edge spans of the unrotated square, each counter-clockwise.
  const double spans[4][2] = {{7 * kPi / 4, 9 * kPi / 4}, {kPi / 4, 3 * kPi / 4},
                              {3 * kPi / 4, 5 * kPi / 4}, {5 * kPi / 4, 7 * kPi / 4}};
  // Edge numbers start at 1. Edge 1, the side x = +1, straddles phi = 0, and its end is given as 9
  // pi/4 instead of being wrapped, so the end stays above the start. In t, the angle over 2 pi, it
  // runs from 0.875 to 1.125, so t can exceed 1.
  for (int edge = 1; edge <= 4; ++edge) {
    double a = 0.0, b = 0.0, ta = 0.0, tb = 0.0;
    ASSERT_EQ(rim_section_angles(number_of("sq"), edge, a, b), 0);
    EXPECT_NEAR(a, spans[edge - 1][0], 1e-15) << edge;
    EXPECT_NEAR(b, spans[edge - 1][1], 1e-15) << edge;
    ASSERT_EQ(rim_section_t(number_of("sq"), edge, ta, tb), 0);
    EXPECT_NEAR(ta, spans[edge - 1][0] / (2 * kPi), 1e-15);
    EXPECT_NEAR(tb, spans[edge - 1][1] / (2 * kPi), 1e-15);
  }
}

TEST_F(Rim, ExtentOfARotatedEllipseMatchesABruteForceScan) {
  struct Case { double a, b, theta, half_x, half_y; } cases[] = {
      {2.0, 1.0, 0.3, 1.93339169, 1.12338621},  // the worked example
      {2.0, 1.0, 0.0, 2.0, 1.0},
      {0.5, 1.5, 2.0, 0.0, 0.0},                // extents from the scan only
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string text = "e elliptical_rim(centre: struct(x: 0.25 m, y: -1 m), half_axis: struct(x: " +
                             std::to_string(c.a) + " m, y: " + std::to_string(c.b) +
                             " m), rotation: " + std::to_string(c.theta * 180.0 / kPi) + ")";
    ASSERT_EQ(load_objects(text), 0);
    // Parametric outline, 2e6 samples: the extremes are found to about 1e-12.
    double mx = 0.0, my = 0.0;
    // std::to_string keeps six decimals, so the rim receives a rounded rotation. Reading the same
    // text back gives the scan that rounded angle; using c.theta directly would compare two
    // slightly different ellipses.
    const double th = std::stod(std::to_string(c.theta * 180.0 / kPi)) * 0.017453292519943295;
    for (int i = 0; i < 2000000; ++i) {
      const double t = 2 * kPi * i / 2000000.0;
      mx = std::max(mx, std::fabs(c.a * std::cos(t) * std::cos(th) - c.b * std::sin(t) * std::sin(th)));
      my = std::max(my, std::fabs(c.a * std::cos(t) * std::sin(th) + c.b * std::sin(t) * std::cos(th)));
    }
    const RimLimits l = limits("e");
    // The rim is centred at (0.25, -1), so the centre is taken off before comparing with the scan,
    // which runs about the origin.
    EXPECT_NEAR(l.x_max - 0.25, mx, 1e-9);
    EXPECT_NEAR(0.25 - l.x_min, mx, 1e-9);
    EXPECT_NEAR(l.y_max + 1.0, my, 1e-9);
    // A half_x of 0 marks a case without worked figures. In the first case half_x is sqrt(4 cos^2
    // 0.3 + sin^2 0.3) = 1.93339.
    if (c.half_x > 0.0) {
      EXPECT_NEAR(l.x_max - 0.25, c.half_x, 1e-8);  // the example's 9 digits
      EXPECT_NEAR(l.y_max + 1.0, c.half_y, 1e-8);
    }
    TearDown();
  }
}

TEST_F(Rim, KindsAnswerTheQueries) {
  ASSERT_EQ(load_objects("e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))\n"
                         "r rectangular_rim(side_lengths: struct(x: 3 m, y: 1 m))"),
            0);
  struct Case { const char* name; int edges, breaks, corners, shape; bool straight; } cases[] = {
      {"e", 1, 0, 0, 0, false}, {"r", 4, 4, 4, 4, true}};
  for (const Case& c : cases) {
    const int n = number_of(c.name);
    int status = 1;
    EXPECT_EQ(rim_no_edges(n, status), c.edges);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rim_no_breaks(n, status), c.breaks);
    EXPECT_EQ(rim_no_corner_points(n, status), c.corners);
    EXPECT_EQ(rim_get_shape(n, status), c.shape);
    EXPECT_EQ(rim_straight(n, 1, status), c.straight);
    EXPECT_FALSE(rim_is_advanced(n, status));
  }
  double a = 1.0, b = 0.0;
  // A curved rim is a single edge covering the whole turn, so its span is 0 to 2 pi and in t
  // exactly 0 to 1.
  ASSERT_EQ(rim_section_angles(number_of("e"), 1, a, b), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 2 * kPi);
  ASSERT_EQ(rim_section_t(number_of("e"), 1, a, b), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 1.0);

  double total = 0.0;
  std::vector<double> lengths;
  ASSERT_EQ(rim_length(number_of("r"), total, lengths), 0);
  // Edge 1 is the side x = +1.5, which runs along y, so the list starts with the y side length: 1,
  // 3, 1, 3, adding up to 8.
  EXPECT_THAT(lengths, ::testing::ElementsAre(1.0, 3.0, 1.0, 3.0));
  EXPECT_EQ(total, 8.0);

  numlib::PointTable points;
  numlib::WeightArray weights;
  // One section with one point puts the point at the middle of edge 1. On a straight edge the
  // weight carries the length and rows 3 and 4 of the table hold a unit tangent.
  ASSERT_EQ(rim_int_points(number_of("r"), 1, 1, 1, points, weights), 0);
  EXPECT_NEAR(points(1, 1), 1.5, 1e-15);  // midpoint of the side x = +h_x
  EXPECT_NEAR(points(2, 1), 0.0, 1e-15);
  EXPECT_NEAR(weights(1), 1.0, 1e-15);    // 2 h_y
  EXPECT_NEAR(points(3, 1), 0.0, 1e-15);  // unit tangent along +y
  EXPECT_NEAR(points(4, 1), 1.0, 1e-15);
}

TEST_F(Rim, RefusalsOfEdgeNumbersAndCorners) {
  ASSERT_EQ(load_objects("e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))"), 0);
  terminal();
  // The ellipse has one edge, so 0 and 2 are the nearest numbers on either side of the valid
  // range.
  struct Case { int edge; const char* text; } cases[] = {
      {0, "An illegal non-positive edge number is specified to the routine."},
      {2, "An edge number is specified which exceeds the total number of edges."},
  };
  for (const Case& c : cases) {
    double a = 0.0, b = 0.0;
    EXPECT_EQ(rim_section_angles(number_of("e"), c.edge, a, b), 1);
    EXPECT_THAT(terminal(), HasSubstr(c.text)) << c.edge;
  }
  double a = 0.0, b = 0.0;
  EXPECT_EQ(rim_section_t(number_of("e"), 0, a, b), 1);
  EXPECT_THAT(terminal(), HasSubstr("An illegal non-positive edge number"));
  std::array<std::array<double, 2>, 4> corners{};
  // Corner points exist for the rectangular kind; for an ellipse the request fails and does not
  // return an empty set.
  EXPECT_EQ(rim_corner_points(number_of("e"), corners), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class."));
}

TEST_F(Rim, SetEchoCompletenessAndLimits) {
  ASSERT_EQ(load_objects("e elliptical_rim(centre: struct(x: 10 mm, y: 0 m), rotation: 30)"), 0);
  EXPECT_FALSE(complete("e"));  // never given half axes: incomplete, status 0
  RimLimits l;
  bool fresh = false;
  ASSERT_EQ(rim_limits(number_of("e"), l, fresh), 1);  // no half axes: the evaluation fails
  terminal();

  // Before a complete set the kinds behave differently: limits of an ellipse without half axes
  // fail with 1, while a rectangle without side lengths answers 0 with all limits zero and the
  // fresh flag set.
  ASSERT_EQ(load_objects("r rectangular_rim(rotation: 10)"), 0);
  EXPECT_FALSE(complete("r"));
  ASSERT_EQ(rim_limits(number_of("r"), l, fresh), 0);  // before a complete set: zeros
  EXPECT_TRUE(fresh);
  EXPECT_EQ(l.r_max, 0.0);
  EXPECT_EQ(l.x_min, 0.0);
  result();
  // Attributes add up over several loads: the rotation of 10 degrees stays, and the side lengths
  // now complete the rim.
  ASSERT_EQ(load_objects("r rectangular_rim(side_lengths: struct(x: 3 m, y: 1 m))"), 0);
  EXPECT_TRUE(complete("r"));
  ASSERT_EQ(rim_limits(number_of("r"), l, fresh), 0);
  EXPECT_FALSE(fresh);
  EXPECT_DOUBLE_EQ(l.r_max, std::hypot(1.5, 0.5));
  ASSERT_EQ(load_objects("r rectangular_rim(centre: struct(x: 1 m, y: 2 m))"), 0);  // moves the corners
  EXPECT_TRUE(complete("r"));
  std::array<std::array<double, 2>, 4> corners{};
  ASSERT_EQ(rim_corner_points(number_of("r"), corners), 0);
  const double c10 = std::cos(10 * kPi / 180), s10 = std::sin(10 * kPi / 180);
  // Index 2 is the corner opposite index 0, at (-1.5, -0.5) before rotation. Turned by 10 degrees
  // and moved to the centre (1, 2) it is about (-0.390, 1.247), which needs values from all three
  // loads.
  EXPECT_NEAR(corners[2][0], 1.0 + (-1.5 * c10 + 0.5 * s10), 1e-14);
  EXPECT_NEAR(corners[2][1], 2.0 + (-1.5 * s10 - 0.5 * c10), 1e-14);
  result();

  ASSERT_EQ(load_objects("e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))"), 0);
  EXPECT_TRUE(complete("e"));
  EXPECT_THAT(result(), HasSubstr(" The rim limits in x direction are"));
  ASSERT_EQ(load_objects("e elliptical_rim()"), 0);  // nothing given: no limit lines
  const std::string nothing = result();
  EXPECT_THAT(nothing, HasSubstr("Definition of elliptical_rim"));
  EXPECT_THAT(nothing, Not(HasSubstr("rim limits")));
  EXPECT_TRUE(complete("e"));
  // The half axes from the earlier load are still in force, so turning by 90 degrees puts the 2 m
  // axis along y about the centre height 0, hence the minimum of -2.
  ASSERT_EQ(load_objects("e elliptical_rim(rotation: 90)"), 0);  // recomputed and rewritten
  EXPECT_THAT(result(), HasSubstr("  The rim limits in y direction are\n    minimum :   -2.00000 meter\n"));

  terminal();
  // Zero is refused like a negative size. The load returns 1, and the failed set also takes away
  // the completeness gained before.
  EXPECT_EQ(load_objects("e elliptical_rim(half_axis: struct(x: 1 m, y: 0 m))"), 1);
  const std::string messages = terminal();
  // The terminal line loses the text's trailing blank.
  EXPECT_THAT(messages, HasSubstr("Half_axis must be greater than zero:\n"));
  // Follow-up FATALs are not printed; the class level's report is the last one sent.
  EXPECT_EQ(objman::error_mess, "Not able to update derived class.");
  EXPECT_FALSE(complete("e"));  // even though valid half axes were given before
  EXPECT_EQ(load_objects("r rectangular_rim(side_lengths: struct(x: -1 m, y: 1 m))"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Side lengths must be greater than zero in object:\n"));
  EXPECT_FALSE(complete("r"));
}

TEST_F(Rim, MessagesAndRecordSlots) {
  ASSERT_EQ(load_objects("e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))"), 0);
  terminal();
  EXPECT_EQ(send("e", "plot"), 1);
  const std::string refused = terminal();
  EXPECT_THAT(refused, HasSubstr("invalid message"));
  EXPECT_EQ(send("e", "input_file_changed"), 0);
  EXPECT_EQ(send("e", "write"), 0);  // a common message: handled as "default"
  EXPECT_THAT(terminal(), Not(HasSubstr("invalid message")));

  std::string text;
  // These twenty rims join e to make 21. A rim without attributes still takes up a record.
  for (int i = 2; i <= 21; ++i) text += "e" + std::to_string(i) + " elliptical_rim()\n";
  ASSERT_EQ(load_objects(text), 0);
  EXPECT_EQ(rim_max_pointers(), 40);  // the 21st rim grows the table by 20
  int slot_5 = 0;
  objman::om_get_pointer(number_of("e5"), slot_5);
  ASSERT_EQ(send("e5", "delete"), 0);
  // The new rim is rectangular while the deleted one was elliptical: both kinds draw their slots
  // from one table.
  ASSERT_EQ(load_objects("again rectangular_rim()"), 0);
  int slot = 0;
  objman::om_get_pointer(number_of("again"), slot);
  EXPECT_EQ(slot, slot_5);  // the freed slot is taken again
  EXPECT_EQ(rim_max_pointers(), 40);
}

TEST_F(Rim, PointsByTheNormalisedParameter) {
  ASSERT_EQ(load_objects("e elliptical_rim(centre: struct(x: 1 m, y: -0.5 m), "
                         "half_axis: struct(x: 2 m, y: 1 m), rotation: 20)"),
            0);
  const int n = number_of("e");
  for (double t : {0.0, 0.13, 0.5, 0.77}) {
    std::array<double, 2> xy{}, dxy{}, d2xy{};
    // The first round is a fresh evaluation and the later ones use the remembered rim. That works
    // because every evaluation in this loop, including those inside rho, is of e.
    ASSERT_EQ(rim_calc_xy(n, t, 1, t > 0.0, xy, dxy, d2xy), 0);
    const double phi = 2 * kPi * t, r = rho("e", phi);
    EXPECT_NEAR(xy[0], 1.0 + r * std::cos(phi), 1e-14);
    EXPECT_NEAR(xy[1], -0.5 + r * std::sin(phi), 1e-14);
    // Derivatives by t against central differences (h = 1e-6: O(h^2) error).
    std::array<double, 2> p{}, m{};
    // The difference points lie at t + h and t - h. At t = 0 the second is negative, so the
    // parameter has to be accepted outside 0 to 1.
    ASSERT_EQ(rim_calc_xy(n, t + 1e-6, 0, false, p, dxy, d2xy), 0);
    ASSERT_EQ(rim_calc_xy(n, t - 1e-6, 0, true, m, dxy, d2xy), 0);
    std::array<double, 2> d{};
    // dxy was also the output argument of the two order 0 calls, so the derivative is evaluated
    // again into d before it is compared.
    ASSERT_EQ(rim_calc_xy(n, t, 1, true, xy, d, d2xy), 0);
    EXPECT_NEAR(d[0], (p[0] - m[0]) / 2e-6, 1e-5);
    EXPECT_NEAR(d[1], (p[1] - m[1]) / 2e-6, 1e-5);
  }
}

TEST_F(Rim, SameObjectStandsForTheRimOfTheLastFreshCall) {
  ASSERT_EQ(load_objects("a elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))\n"
                         "b elliptical_rim(half_axis: struct(x: 3 m, y: 3 m))"),
            0);
  double r = 0.0, r1 = 0.0, r2 = 0.0;
  ASSERT_EQ(rim_calc(number_of("a"), 0.0, 0, false, r, r1, r2), 0);
  ASSERT_EQ(rim_calc(number_of("b"), 0.0, 0, false, r, r1, r2), 0);
  // The number of a is passed, but the flag selects the rim of the last fresh call, b, so the
  // radius is 3 and not 1.
  ASSERT_EQ(rim_calc(number_of("a"), 0.5, 0, true, r, r1, r2), 0);
  EXPECT_EQ(r, 3.0);
  // A deleted rim never leaves the same-object state on a freed record.
  ASSERT_EQ(send("b", "delete"), 0);
  // The rim a still exists, yet the call fails: the remembered rim was b, and its deletion cleared
  // that state. A fresh evaluation has to come before the next same-object call.
  EXPECT_EQ(rim_calc(number_of("a"), 0.5, 0, true, r, r1, r2), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid BEFORE code"));
}

}  // namespace
}  // namespace vexil::scatterers::test
