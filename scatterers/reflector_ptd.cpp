// scatterers/reflector_ptd.cpp — PTD points and edge lengths of a reflector:
// rim edges through the rim's integration points, the centre hole as a circle
// traversed clockwise (so that the face lies on its left as on the rim's).
#include "scatterers/reflector_ptd.hpp"

#include <algorithm>

#include "core/constants.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/rim_geometry.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

int ptd_fail(int obj_no, const char* text, bool internal = false) {
  return scat_fail(obj_no, "REFLECTOR_PTD_POINTS", text, internal);
}

}  // namespace

// Takes the plane rule of the edge, then lets reflector_curve lift each node onto the surface. The
// caller sets points.n beforehand. A failure inside the loop returns with the earlier points
// already overwritten, so the contents count only after a return of 0.
int reflector_ptd_points(int obj_no, int slot, int edge, PtdPoint& points) {
  const ReflectorRecord* refl = reflector_make_current(slot);
  if (refl == nullptr) return ptd_fail(obj_no, "Not able to retrieve edge number", true);
  int status = 0;
  const int n_rim = rim_no_edges(refl->rim_no, status);
  const bool hole = refl->centre_hole_radius > 0.0;
  // Edges are 1-based and the hole comes last: with four rim edges, edge 5 is accepted only when
  // the hole radius is positive.
  if (status != 0 || edge < 1 || edge > n_rim + (hole ? 1 : 0))
    return ptd_fail(obj_no, "Not able to retrieve edge number", true);
  const int n = points.n;
  numlib::PointTable rule;
  numlib::WeightArray weights;
  double s = 1.0;
  if (edge <= n_rim) {
    if (rim_int_points(refl->rim_no, edge, n, 1, rule, weights) != 0)
      return ptd_fail(obj_no, "Unable to calculate integration points along edge.");
  } else {
    std::array<double, 2> centre{};
    if (get_centre(refl->rim_no, centre) != 0)
      return ptd_fail(obj_no, "Not able to calculate rim centre.", true);
    if (numlib::int_points_circle(n, 1, centre.data(), refl->centre_hole_radius, rule, weights) != 0)
      return ptd_fail(obj_no, "Not able to distribute integration points along edge of central hole.",
                      true);
    // Reverses the tangent and N x T together while the normal stays as it is; flipping only one
    // of them would break the relation between the three vectors.
    s = -1.0;
  }
  // Evaluates the first node with same_object false, so that the loop can pass true for this
  // reflector; the values themselves are dropped.
  std::array<double, 6> values{};
  if (reflector_calc(obj_no, rule(1, 1), rule(2, 1), 1, false, values) != 0)
    return ptd_fail(obj_no, "Not able to calculate surface point.");
  // Arrays that are large enough are kept, so they may be longer than n; entries past n - 1 keep
  // older data, except in wedge, which is filled whole.
  if (points.capacity < n || static_cast<int>(points.weight.size()) < n) points.allocate(n);
  std::fill(points.wedge.begin(), points.wedge.end(), 2.0);
  for (int k = 1; k <= n; ++k) {
    core::Vec3 p{}, t{}, normal{}, cross{};
    double length = 0.0;
    if (reflector_curve(obj_no, true, rule, k, p, t, normal, cross, length) != 0)
      return ptd_fail(obj_no, "Not able to calculate curve-vectors.");
    points.position[k - 1] = p;
    points.face_direction[k - 1] = {s * cross[0], s * cross[1], s * cross[2]};
    points.face_normal[k - 1] = normal;
    points.tangent[k - 1] = {s * t[0], s * t[1], s * t[2]};
    // The lifted tangent's length carries the surface slope into the weight: dx = 1, dy = 0 and
    // dz/dx = 0.75 give the factor 1.25.
    points.weight[k - 1] = length * weights(k);
  }
  return 0;
}

int reflector_curve(int obj_no, bool same_object, const numlib::PointTable& rule, int k,
                    core::Vec3& point, core::Vec3& tangent, core::Vec3& normal, core::Vec3& cross,
                    double& length) {
  const char* tag = "REFLECTOR_CURVE";
  // Rows 1 to 4 of the rule hold x, y and their derivatives along the edge; columns count from 1.
  const double x = rule(1, k), y = rule(2, k), dx = rule(3, k), dy = rule(4, k);
  std::array<double, 6> v{};
  if (reflector_calc(obj_no, x, y, 1, same_object, v) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate reflector point.", true);
  point = {x, y, v[0]};
  double unused = 0.0;
  int s1 = 0, s2 = 0;
  core::vecuni({-v[1], -v[2], 1.0}, normal, unused, s1);
  // The z component follows from the chain rule. A node with dx = dy = 0 has no direction and ends
  // in the failure below.
  core::vecuni({dx, dy, v[1] * dx + v[2] * dy}, tangent, length, s2);
  if (s1 != 0 || s2 != 0) return scat_fail(obj_no, tag, "Illegal vector operation.", true);
  // Already of unit length, because the normal and tangent are unit vectors and perpendicular by
  // construction.
  cross = core::cross(normal, tangent);
  return 0;
}

// Lengths come from the rim and the hole radius alone, without the surface's slope, so they can
// differ from the sum of the PTD weights of the same edge.
int reflector_edge_lengths(int slot, std::vector<double>& lengths) {
  const char* tag = "REFLECTOR_EDGE_LENGTHS";
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  int status = 0;
  const int n = refl == nullptr ? 0 : reflector_no_edges(slot, status);
  if (refl == nullptr || status != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the number of edges of the reflector rim.",
                     true);
  const int n_rim = rim_no_edges(refl->rim_no, status);
  if (status != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the number of edges on the reflector.", true);
  std::vector<double> rim_lengths;
  double total = 0.0;
  // The size must match so that edge e sits at index e - 1 and the hole's length lands right after
  // the rim's.
  if (rim_length(refl->rim_no, total, rim_lengths) != 0 ||
      static_cast<int>(rim_lengths.size()) != n_rim)
    return scat_fail(obj_no, tag, "Not able to calculate length of rim.", true);
  // First write to the output: a failure above leaves the caller's vector untouched.
  lengths = rim_lengths;
  if (n > n_rim) lengths.push_back(core::kTwoPi * refl->centre_hole_radius);
  return 0;
}

// Uses the same edge numbering as reflector_ptd_points, and the two must stay in step. Failures
// are returned without a report, with rim and rim_edge left unchanged.
int reflector_which_edge_on_which_rim(int slot, int edge, int& rim, int& rim_edge) {
  const ReflectorRecord* refl = reflector_make_current(slot);
  if (refl == nullptr) return -1;
  int status = 0;
  const int n_rim = rim_no_edges(refl->rim_no, status);
  if (status != 0) return -1;
  if (edge >= 1 && edge <= n_rim) {
    rim = refl->rim_no;
    rim_edge = edge;
    return 0;
  }
  if (edge == n_rim + 1 && refl->centre_hole_radius > 0.0) {
    rim = -1;
    rim_edge = 0;
    return 0;
  }
  return -1;
}

}  // namespace vexil::scatterers
