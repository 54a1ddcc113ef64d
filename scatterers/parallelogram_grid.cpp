// scatterers/parallelogram_grid.cpp — PO grid, PTD points, strip lengths and
// edge lengths of the parallelogram face.
#include "scatterers/parallelogram_grid.hpp"

#include <algorithm>
#include <cmath>

#include "basic/coor_sys.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "objman/class_levels.hpp"
#include "scatterers/plate.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// Shared by the grid and edge-point functions below. A partition 0 call records its slot and
// counts here, and a later partition call is accepted only if it matches them. The edge rule is
// kept for the last point count used.
struct GridState {
  GaussRule x_rule, y_rule;             // nodes and weights along a and along b
  GaussRule edge_raw;                   // the edge rule on [-1, 1] ...
  std::vector<double> edge_r, edge_w;   // ... mapped to [0, 1]
  int edge_count = 0;
  int setup_slot = 0;                   // slot, counts of the last set-up (0 none)
  int setup_nx = 0, setup_ny = 0;
};
GridState grid_state;

// Edge set-up of the strip lengths, kept for calls with the same-object flag.
struct StripState {
  core::Vec3 c_a{}, c_b{};  // start and end corner of the edge, global
  // Interior angles of the face at c_a and c_b. They add up to pi because the two neighbouring
  // sides are parallel.
  double alfa_a = 0.0, alfa_b = 0.0;
  double z_c = 0.0;         // length of the face's other side at c_a
};
StripState strip;

int obj_of(int slot) {
  const ScattererRecord* sc = scatterer_record(slot);
  return sc == nullptr ? 0 : sc->obj_no;
}

core::Vec3 add(const core::Vec3& p, const core::Vec3& q, double f = 1.0) {
  return {p[0] + f * q[0], p[1] + f * q[1], p[2] + f * q[2]};
}

// The blank string returned on failure equals no class name, so an unknown object ends in the
// caller's class refusal.
std::string level4(int obj_no) {
  std::string name;
  if (objman::get_object_level_name(obj_no, 4, name) != 0) return std::string();
  return core::to_lower(core::trim(name));
}

// Makes the mapped edge rule of n points.
void make_edge_rule(int n) {
  if (n == grid_state.edge_count) return;
  grid_state.edge_raw.make(n);
  // The arrays only grow. Going from 8 points to 3 rewrites the first three entries and leaves
  // five old ones behind, so readers must go by the count and not by size().
  if (static_cast<int>(grid_state.edge_r.size()) < n) {
    grid_state.edge_r.resize(n);
    grid_state.edge_w.resize(n);
  }
  for (int i = 0; i < n; ++i) {
    // Halving the weights matches the halved interval, so they sum to 1 instead of 2. With one
    // point, node 0 becomes 0.5 and weight 2 becomes 1.
    grid_state.edge_r[i] = 0.5 * grid_state.edge_raw.nodes[i] + 0.5;
    grid_state.edge_w[i] = 0.5 * grid_state.edge_raw.weights[i];
  }
  grid_state.edge_count = n;
}

}  // namespace

// Points are numbered from 1 to nx x ny with the position along b running fastest. A partition is
// a range of these numbers, so it may start and end in the middle of a row.
int parallelogram_po_grid(int slot, int nx, int ny, std::int64_t partition, PoGridData& grid) {
  const char* tag = "PARALLELOGRAM_PO_GRID";
  PlateRecord* plate = nullptr;
  const ParallelogramRecord* par = parallelogram_of_slot(slot, &plate);
  const int obj_no = obj_of(slot);
  if (par == nullptr) return scat_fail(obj_no, tag, "Illegal class name", true);
  if (nx < 0 || ny < 0) return scat_fail(obj_no, tag, "Illegal number of grid points");
  // Both rules are made on partition calls too, because a call for another plate may have changed
  // them since the set-up.
  grid_state.x_rule.make(nx);
  grid_state.y_rule.make(ny);
  // The product is formed in 64 bits: 50000 x 50000 points are 2.5e9, more than a 32-bit int
  // holds.
  const std::int64_t total = static_cast<std::int64_t>(nx) * ny;
  if (partition == 0) {
    // The partition count divides by the capacity.
    if (grid.capacity < 1) return scat_fail(obj_no, tag, "Partition size must be at least 1");
    partition_bounds(total, grid);
    grid_state.setup_slot = slot;
    grid_state.setup_nx = nx;
    grid_state.setup_ny = ny;
    return 0;
  }
  // The set-up lives in two places, the slot and counts in module state and the bounds in the
  // caller's grid, so both are checked.
  if (grid_state.setup_slot != slot || grid_state.setup_nx != nx || grid_state.setup_ny != ny ||
      grid.bounds.empty())
    return scat_fail(obj_no, tag, "Not initialized with partition=0");
  if (partition < 1 || partition > static_cast<std::int64_t>(grid.bounds.size()))
    return scat_fail(obj_no, tag, "Illegal partition number");
  // Bounds are inclusive point numbers counted from 1, hence the + 1 in the size test below.
  const std::int64_t first = grid.bounds[partition - 1][0], last = grid.bounds[partition - 1][1];
  // The caller's arrays must hold the partition: nothing is written beyond them.
  if (last - first + 1 > static_cast<std::int64_t>(grid.x.size()) || grid.y.size() < grid.x.size() ||
      grid.z.size() < grid.x.size() || grid.nx.size() < grid.x.size() ||
      grid.ny.size() < grid.x.size() || grid.nz.size() < grid.x.size())
    return scat_fail(obj_no, tag, "Partition does not fit in the grid arrays", true);
  const core::Vec3 c = core::cross(par->a, par->b);
  // The weights of each rule sum to 2, so their products sum to 4 and a quarter of the area makes
  // the total right. For a 2 x 3 face and one point: 1.5 x 2 x 2 = 6.
  const double quarter_area = 0.25 * core::vecmod(c);
  const core::Vec3& n = plate->normal;
  const GaussRule& xr = grid_state.x_rule;
  const GaussRule& yr = grid_state.y_rule;
  // Skips the rows that end before the partition. With ny = 4 and first = 6 this gives row index
  // 1, which holds points 5 to 8; the inner loop then passes over point 5. The max avoids a
  // division by zero for an empty grid.
  const std::int64_t first_row = (first - 1) / std::max(ny, 1);
  for (std::int64_t i = first_row; i < nx; ++i) {
    const std::int64_t row = i * ny;
    if (row + 1 > last) break;
    const double u = 0.5 * (xr.nodes[i] + 1.0);
    for (int j = 0; j < ny; ++j) {
      const std::int64_t k = row + j + 1;
      if (k < first) continue;
      if (k > last) break;
      const double v = 0.5 * (yr.nodes[j] + 1.0);
      const core::Vec3 p = add(add(par->p0, par->a, u), par->b, v);
      const double w = quarter_area * xr.weights[i] * yr.weights[j];
      const std::size_t at = static_cast<std::size_t>(k - first);
      grid.x[at] = p[0];
      grid.y[at] = p[1];
      grid.z[at] = p[2];
      // The unit normal is scaled by the point's share of the area, so no separate weight is
      // stored.
      grid.nx[at] = w * n[0];
      grid.ny[at] = w * n[1];
      grid.nz[at] = w * n[2];
    }
  }
  return 0;
}

// Builds one frame for the whole edge, with u along it, w across it into the face and v = u x w,
// then places the points by the mapped rule. With n = 0 the edge number and geometry are still
// checked, but nothing is written.
int parallelogram_ptd_points(int obj_no, int slot, int edge, PtdPoint& points) {
  const char* tag = "PARALLELOGRAM_PTD_POINTS";
  const ParallelogramRecord* par = parallelogram_of_slot(slot);
  if (par == nullptr) return scat_fail(obj_no, tag, "Illegal class name", true);
  const int n = points.n;
  if (n > 0 && (points.capacity < n || static_cast<int>(points.weight.size()) < n ||
                static_cast<int>(points.wedge.size()) < n ||
                static_cast<int>(points.position.size()) < n ||
                static_cast<int>(points.face_direction.size()) < n ||
                static_cast<int>(points.face_normal.size()) < n ||
                static_cast<int>(points.tangent.size()) < n))
    return scat_fail(obj_no, tag, "Not able to allocate array(s)", true);
  if (n > 0) make_edge_rule(n);
  const core::Vec3& p0 = par->p0;
  const core::Vec3& a = par->a;
  const core::Vec3& b = par->b;
  const core::Vec3 minus_a{-a[0], -a[1], -a[2]}, minus_b{-b[0], -b[1], -b[2]};
  core::Vec3 start{}, t{}, s{};
  // The edges run round the face in corner order. t is the edge itself and s a side leading from
  // it into the face, which makes u x w point to the same side of the face for all four edges.
  switch (edge) {
    case 1: start = p0, t = a, s = b; break;
    case 2: start = add(p0, a), t = b, s = minus_a; break;
    case 3: start = add(add(p0, a), b), t = minus_a, s = minus_b; break;
    case 4: start = add(p0, b), t = minus_b, s = a; break;
    default: return scat_fail(obj_no, tag, "Illegal edge number");
  }
  core::Vec3 u{}, w{};
  double length = 0.0, unused = 0.0;
  int status = 0;
  core::vecuni(t, u, length, status);
  if (status != 0) return scat_fail(obj_no, tag, "Edge of the plate has zero length", true);
  // Removing the part of s along the edge leaves the direction square to it. With u = (1, 0, 0)
  // and s = (1, 2, 0), w becomes (0, 1, 0).
  const double su = core::dot(s, u);
  core::vecuni({s[0] - su * u[0], s[1] - su * u[1], s[2] - su * u[2]}, w, unused, status);
  if (status != 0) return scat_fail(obj_no, tag, "Plate has no extent across the edge", true);
  const core::Vec3 v = core::cross(u, w);
  for (int i = 0; i < n; ++i) {
    points.position[i] = add(start, t, grid_state.edge_r[i]);
    points.face_direction[i] = w;
    points.face_normal[i] = v;
    points.tangent[i] = u;
    points.wedge[i] = 2.0;
    // The mapped weights sum to 1, so the weights of the points sum to the edge length.
    points.weight[i] = grid_state.edge_w[i] * length;
  }
  return 0;
}

// The set-up stores the edge's corners and angles; each call then finds which side the strip meets
// first. Use same_object only after a set-up that returned 0, since parts of the state are stored
// before the last checks.
int parallelogram_strip_lengths(int obj_no, int slot, int edge, const core::Vec3& point,
                                const core::Vec3& edge_direction, double strip_angle,
                                bool same_object, double& length) {
  const char* tag = "PARALLELOGRAM_STRIP_LENGTHS";
  if (!same_object) {
    if (level4(obj_no) != "parallelogram") return scat_fail(obj_no, tag, "Illegal class name", true);
    PlateRecord* plate = nullptr;
    ScattererRecord* sc = nullptr;
    if (parallelogram_of_slot(slot, &plate, &sc) == nullptr)
      return scat_fail(obj_no, tag, "Illegal class name", true);
    if (edge < 1 || edge > 4) return scat_fail(obj_no, tag, "Illegal edge number");
    // The remainders wrap round the corner list: edge 4 runs from corners[3] to corners[0], and
    // its previous corner is corners[2].
    const core::Vec3& c_a = plate->corners[edge - 1];
    const core::Vec3& c_b = plate->corners[edge % 4];
    const core::Vec3& c_prev = plate->corners[(edge + 2) % 4];
    core::Vec3 e{}, side{}, d{};
    double len = 0.0;
    int st1 = 0, st2 = 0;
    core::vecdif(c_b, c_a, d);
    core::vecuni(d, e, len, st1);
    core::vecdif(c_prev, c_a, d);
    core::vecuni(d, side, strip.z_c, st2);
    if (st1 != 0 || st2 != 0) return scat_fail(obj_no, tag, "Edge of the plate has zero length", true);
    // Rounding can push the product of two unit vectors slightly past 1, where acos gives NaN.
    strip.alfa_a = std::acos(std::clamp(core::dot(e, side), -1.0, 1.0));
    strip.alfa_b = core::kPi - strip.alfa_a;
    if (std::sin(strip.alfa_a) == 0.0) return scat_fail(obj_no, tag, "Illegal definition of parallelogram");
    core::Frame f;
    if (basic::coor_global(sc->coor_sys, f) != 0) return scat_fail(obj_no, tag, "Invalid coordinate system");
    core::Vec3 local{};
    core::vtrans_p_d(f, core::kVecToLocal, edge_direction, local);
    // The caller's edge direction must run along the edge (within about 8 degrees).
    if (1.0 - std::abs(core::dot(e, local)) > static_cast<double>(0.01f))
      return scat_fail(obj_no, tag, "Illegal local coordinate system specified");
    // Kept in global coordinates because the strip points arrive in them.
    core::vtrans_p_d(f, core::kPointToBase, c_a, strip.c_a);
    core::vtrans_p_d(f, core::kPointToBase, c_b, strip.c_b);
  }
  core::Vec3 d{}, unit{};
  double d_a = 0.0, d_b = 0.0;
  int st_a = 0, st_b = 0;
  core::vecdif(strip.c_a, point, d);
  core::vecuni(d, unit, d_a, st_a);
  core::vecdif(strip.c_b, point, d);
  core::vecuni(d, unit, d_b, st_b);
  if (st_a != 0 || st_b != 0)
    return scat_fail(obj_no, tag, "Strip point lies on a corner of the edge", true);
  const double m = strip_angle, ab = strip.alfa_b;
  // Distance between the edge and the opposite side.
  const double h = strip.z_c * std::sin(ab);
  if (m == 0.0) {
    length = d_a;
  } else if (m < ab) {
    // The strip leans towards the side at c_a, at distance d_a sin(ab) / sin(ab - m) by the sine
    // rule, or meets the opposite side first. In a rectangle with d_a = 1, z_c = 2 and m = pi/4
    // these are 1.41 and 2.83, so 1.41 is taken.
    length = std::min(d_a * std::sin(ab) / std::sin(ab - m), h / std::sin(m));
  } else if (m == ab) {
    // Parallel to the neighbouring sides the strip can only end on the opposite side, and the sine
    // rule would divide by zero.
    length = h / std::sin(m);
  } else if (m < core::kPi) {
    // Mirror case: the strip leans towards the side at c_b.
    length = std::min(d_b * std::sin(ab) / std::sin(m - ab), h / std::sin(m));
  } else {
    length = d_b;
  }
  return 0;
}

int parallelogram_edge_lengths(int obj_no, int slot, std::vector<double>& lengths) {
  const char* tag = "PARALLELOGRAM_EDGE_LENGTHS";
  PlateRecord* plate = nullptr;
  if (level4(obj_no) != "parallelogram" || parallelogram_of_slot(slot, &plate) == nullptr)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  lengths.assign(plate->edge_lengths.begin(), plate->edge_lengths.end());
  return 0;
}

void parallelogram_grid_reset() {
  grid_state = GridState{};
  strip = StripState{};
}

}  // namespace vexil::scatterers
