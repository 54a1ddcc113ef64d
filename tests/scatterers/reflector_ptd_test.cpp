// PTD points and edge lengths of reflectors: weights against the edge lengths,
// the local edge frame on a flat and a curved surface, the hole edge, the move
// to global axes and the refused edges.
#include "scatterers/reflector_ptd.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;
constexpr double kPi = std::numbers::pi;

// Every test starts from the objects of kModel alone and adds its own reflectors by name. Edges
// count from 1: those of the rim first, then the centre hole as the last one.
class ReflectorPtd : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
  }
  // The hole goes into the text as given, so the caller writes its unit ("0.4 m"). A failed ASSERT
  // leaves only this helper; the test itself runs on.
  void reflector(const std::string& name, const std::string& rim, const std::string& hole,
                 const std::string& surface = "flat", const std::string& system = "cs") {
    ASSERT_EQ(load_objects(name + " reflector(coor_sys: ref(" + system + "), surface: ref(" + surface +
                           "), rim: ref(" + rim + "), centre_hole_radius: " + hole + ")"),
              0);
  }
  PtdPoint points(const std::string& name, int edge, int n) {
    PtdPoint p;
    // The caller chooses the point count, and ptd_points reads it from n, so it must be set before
    // the call.
    p.n = n;
    EXPECT_EQ(ptd_points(number_of(name), edge, p), 0) << name << " edge " << edge;
    return p;
  }
};

double weights(const PtdPoint& p) {
  double s = 0.0;
  for (int i = 0; i < p.n; ++i) s += p.weight[i];
  return s;
}

// The tolerance is absolute and holds for each component by itself, not for the length of the
// difference.
void expect_vec(const core::Vec3& v, const core::Vec3& e, double tol, const char* what, int i) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], e[k], tol) << what << " point " << i;
}

// Perimeter of the ellipse by the trapezoid rule in the eccentric anomaly.
double ellipse_perimeter(double a, double b) {
  const int n = 20000;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    // Arc length per unit of t. For a = b = 1 every term is 1, the sum is 20000 and the result 2
    // pi.
    s += std::hypot(a * std::sin(t), b * std::cos(t));
  }
  return s * 2 * kPi / n;
}

TEST_F(ReflectorPtd, FlatReflectorEdgeFrames) {
  reflector("r", "ellipse", "0.4 m");
  const double a = 0.4;
  // An elliptical rim is a single edge, which makes the hole edge 2.
  const PtdPoint hole = points("r", 2, 16);
  // Heights and slopes of "flat" stay below 1e-12 on this reflector.
  EXPECT_NEAR(weights(hole), 2 * kPi * a, 1e-12);
  for (int i = 0; i < hole.n; ++i) {
    // This pins the order as well as the places: point 4 of 16 is at 90 degrees, position (0, 0.4,
    // 0), tangent (1, 0, 0), face direction (0, 1, 0).
    const double phi = 2 * kPi * i / hole.n;
    const core::Vec3 out{std::cos(phi), std::sin(phi), 0.0};
    expect_vec(hole.position[i], {a * out[0], a * out[1], 0.0}, 1e-12, "position", i);
    expect_vec(hole.face_normal[i], {0.0, 0.0, 1.0}, 1e-12, "normal", i);
    expect_vec(hole.tangent[i], {out[1], -out[0], 0.0}, 1e-12, "clockwise tangent", i);
    expect_vec(hole.face_direction[i], out, 1e-12, "away from the hole centre", i);
    EXPECT_EQ(hole.wedge[i], 2.0);
  }
  const PtdPoint rim = points("r", 1, 200);
  EXPECT_NEAR(weights(rim), ellipse_perimeter(2.0, 1.0), 1e-10);
  for (int i = 0; i < rim.n; i += 20) {
    const core::Vec3& p = rim.position[i];
    const core::Vec3& d = rim.face_direction[i];
    // Only the sign is tested: the face direction is perpendicular to the edge, and on an ellipse
    // that is the line to the centre only at the ends of the axes.
    EXPECT_LT(d[0] * p[0] + d[1] * p[1], 0.0) << "towards the rim centre, point " << i;
    // The order of the factors matters, since swapping them would turn the direction away from the
    // face.
    const core::Vec3 c = core::cross(rim.face_normal[i], rim.tangent[i]);
    expect_vec(d, c, 1e-15, "face direction = N x tangent", i);
  }
}

TEST_F(ReflectorPtd, CurvedReflectorLiftsTheEdgeOntoTheSurface) {
  reflector("r", "circle", "0.5 m", "dish");
  for (int edge : {1, 2}) {
    const PtdPoint p = points("r", edge, 12);
    const double radius = edge == 1 ? 1.0 : 0.5;
    // A circle about the paraboloid's axis is a level circle: its length is 2 pi r.
    EXPECT_NEAR(weights(p), 2 * kPi * radius, 1e-13) << edge;
    for (int i = 0; i < p.n; ++i) {
      const core::Vec3& q = p.position[i];
      EXPECT_NEAR(q[2], radius * radius / 4.0, 1e-15);
      // Length of (-x/2, -y/2, 1), the unscaled normal of z = (x^2 + y^2) / 4. On the rim at (1,
      // 0) it is sqrt(1.25), giving the normal (-0.447, 0, 0.894).
      const double l = std::sqrt(1.0 + (q[0] * q[0] + q[1] * q[1]) / 4.0);
      expect_vec(p.face_normal[i], {-q[0] / 2 / l, -q[1] / 2 / l, 1 / l}, 1e-15, "normal", i);
      EXPECT_NEAR(core::dot(p.tangent[i], p.face_normal[i]), 0.0, 1e-15);
      EXPECT_NEAR(core::dot(p.face_direction[i], p.tangent[i]), 0.0, 1e-15);
    }
  }
}

TEST_F(ReflectorPtd, PointsInAMovedSystem) {
  reflector("g", "box", "0.2 m", "dish", "cs");
  reflector("m", "box", "0.2 m", "dish", "moved");
  // Edges 1 to 4 are the sides of the rectangle, 5 is the hole.
  for (int edge = 1; edge <= 5; ++edge) {
    const PtdPoint local = points("g", edge, 5), moved = points("m", edge, 5);
    for (int i = 0; i < 5; ++i) {
      const core::Vec3& l = local.position[i];
      expect_vec(moved.position[i], {1.0 + l[2], -2.0 + l[0], 3.0 + l[1]}, 1e-14, "position", i);
      const core::Vec3& t = local.tangent[i];
      // A direction takes only the exchange of axes; the shift of the origin (1, -2, 3) belongs to
      // positions.
      expect_vec(moved.tangent[i], {t[2], t[0], t[1]}, 1e-15, "tangent", i);
      // A rigid move keeps lengths, so the weights must agree to the last bit.
      EXPECT_EQ(moved.weight[i], local.weight[i]);
    }
  }
}

TEST_F(ReflectorPtd, EdgeLengths) {
  // On the flat surface an edge is as long in space as in the plane of the rim, so the sides of
  // the rectangle can be compared directly.
  reflector("r", "box", "0.3 m");
  int n = 0;
  std::vector<double> lengths;
  ASSERT_EQ(scatterer_edge_lengths(number_of("r"), n, lengths), 0);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(lengths.size(), 5u);
  EXPECT_THAT(std::vector<double>(lengths.begin(), lengths.begin() + 4),
              ::testing::ElementsAre(1.0, 3.0, 1.0, 3.0));
  EXPECT_DOUBLE_EQ(lengths[4], 2 * kPi * 0.3);
  // Each rim edge's weights add up to its length.
  for (int edge = 1; edge <= 4; ++edge)
    EXPECT_NEAR(weights(points("r", edge, 3)), lengths[edge - 1], 1e-12) << edge;
}

TEST_F(ReflectorPtd, RefusedEdges) {
  reflector("plain", "ellipse", "0 m");
  reflector("holed", "box", "0.3 m");
  // "plain" has no hole and so no edge 2; "holed" has edges 1 to 5, with 0 and 6 just outside. The
  // last case names a valid edge but asks for no points, which has its own message.
  struct Case { const char* name; int edge; int n; const char* text; } cases[] = {
      {"plain", 2, 4, "Not able to retrieve edge number"},
      {"holed", 6, 4, "Not able to retrieve edge number"},
      {"holed", 0, 4, "Not able to retrieve edge number"},
      {"holed", 5, 0, "Not able to distribute integration points along edge of central hole."},
  };
  for (const Case& c : cases) {
    // Reading the terminal here drops earlier output, so the text found below comes from this
    // case.
    terminal();
    PtdPoint p;
    p.n = c.n;
    EXPECT_EQ(ptd_points(number_of(c.name), c.edge, p), 1);
    EXPECT_THAT(terminal(), HasSubstr(c.text)) << c.name << " " << c.edge;
  }
  int rim = 0, rim_edge = 0, slot = 0;
  scatterer_object_record(number_of("holed"), slot);
  // The hole edge lies on no rim: the call succeeds and reports rim -1, whereas an edge that does
  // not exist makes the call itself return -1.
  EXPECT_EQ(reflector_which_edge_on_which_rim(slot, 5, rim, rim_edge), 0);
  EXPECT_EQ(rim, -1);
  EXPECT_EQ(reflector_which_edge_on_which_rim(slot, 3, rim, rim_edge), 0);
  EXPECT_EQ(rim, number_of("box"));
  EXPECT_EQ(rim_edge, 3);
  EXPECT_EQ(reflector_which_edge_on_which_rim(slot, 6, rim, rim_edge), -1);
}

}  // namespace
}  // namespace vexil::scatterers::test
