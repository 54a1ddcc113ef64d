// scatterers/reflector_po_grid.cpp — the reflector's PO grid: the mesh choice
// with its once-per-task warning, the polar ring grid of smooth rims, the
// Cartesian grid of the rectangular rim (the centre hole carries no area), the
// partitions, and the serration taper.
#include "scatterers/reflector_po_grid.hpp"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "basic/surface.hpp"
#include "core/constants.hpp"
#include "core/loop_policy.hpp"
#include "core/tasks.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// The grid in preparation (one at a time, shared by all reflectors).
struct GridState {
  GaussRule radial;                  // on (-1, 1); mapped to t = (x + 1) / 2, w = W / 2 when used
  GaussRule x_rule, y_rule;
  std::vector<int> ring_points; // points per ring of the last polar set-up
  std::vector<std::int64_t> ring_first;  // grid index (from 1) of each ring's first point
  int last_initialised = 0;     // record slot of the last set-up (0 none)
  int shape = 0;                // rim shape code of the last set-up
  int n_x = 0, n_y = 0;         // Cartesian counts of the last set-up
  bool serration = false;
  int warned_task = -1;         // task of the last centre-hole warning check
  bool warning_armed = true;
  // The radial rules made last (the convergence trials come back to a ring
  // count, the final computation takes one a trial had): a rule of many
  // rings costs milliseconds on the main thread.
  std::vector<GaussRule> made_rules;
};
GridState state;

constexpr std::size_t kMadeRules = 8;

// state.radial := the Gauss rule of n nodes, from those made before when it is there.
void make_radial_rule(int n) {
  if (state.radial.count == n) return;
  for (const GaussRule& rule : state.made_rules) {
    if (rule.count == n) {
      state.radial = rule;
      return;
    }
  }
  state.radial.make(n);
  if (state.made_rules.size() >= kMadeRules) state.made_rules.erase(state.made_rules.begin());
  state.made_rules.push_back(state.radial);
}

void store(PoGridData& grid, std::int64_t at, double x, double y, const std::array<double, 6>& s,
           double w) {
  grid.x[at] = x;
  grid.y[at] = y;
  grid.z[at] = s[0];
  grid.nx[at] = -s[1] * w;
  grid.ny[at] = -s[2] * w;
  grid.nz[at] = w;
}

int grid_fail(int obj_no, const char* text, bool internal = false) {
  return scat_fail(obj_no, "REFLECTOR_PO_GRID_SIMPLE", text, internal);
}

// Where the points go: the grid's arrays (point g at g - base), or side by
// side into a record's positions and normals.
struct GridOut {
  PoGridData* grid = nullptr;
  core::Vec3* points = nullptr;
  core::Vec3* normals = nullptr;
  void put(std::int64_t at, double x, double y, const std::array<double, 6>& s, double w) const {
    if (grid != nullptr) {
      store(*grid, at, x, y, s, w);
      return;
    }
    points[at] = {x, y, s[0]};
    normals[at] = {-s[1] * w, -s[2] * w, w};
  }
};

// What stopped a run of polar points.
enum class PointFault { none, rim, hole, surface };

// Points lo .. hi - 1 (grid indices from 1) of the polar grid of the last
// set-up, in order, point g at out index g - base: the one point formula of
// the serial and the team paths. rim(phi, rho) gives the rim's distance from
// the centre at angle phi, surface(x, y, s) the surface's height and slopes;
// either returns false when it fails, which ends the run.
template <class Rim, class Surface>
PointFault polar_run(double a, const std::array<double, 2>& centre, std::int64_t lo, std::int64_t hi,
                     std::int64_t base, Rim&& rim, Surface&& surface, const GridOut& out) {
  const std::int64_t* ring_first = state.ring_first.data();
  const int* ring_points = state.ring_points.data();
  const std::size_t n_rings = state.ring_points.size();
  const double* nodes = state.radial.nodes.data();
  const double* weights = state.radial.weights.data();
  // The ring of point lo: the last ring that starts at or before it.
  std::size_t i = static_cast<std::size_t>(std::upper_bound(ring_first, ring_first + n_rings, lo) - ring_first - 1);
  for (std::int64_t g = lo; g < hi && i < n_rings; ++i) {
    const int m = ring_points[i];
    const std::int64_t ring_end = ring_first[i] + m;  // one past the ring's last point
    if (m == 0 || g >= ring_end) continue;
    const double t = 0.5 * (nodes[i] + 1.0), w_ring = 0.5 * weights[i];
    const double dphi = 2.0 * core::kPi / m;
    for (; g < hi && g < ring_end; ++g) {
      const int j = static_cast<int>(g - ring_first[i]) + 1;
      const double phi = (j - 1) * dphi;
      double rho = 0.0;
      if (!rim(phi, rho)) return PointFault::rim;
      if (a > 0.0 && a >= rho) return PointFault::hole;
      const double r = a + t * (rho - a);
      const double w = w_ring * dphi * (rho - a) * r;
      const double x = centre[0] + r * std::cos(phi), y = centre[1] + r * std::sin(phi);
      std::array<double, 6> s{};
      if (!surface(x, y, s)) return PointFault::surface;
      out.put(g - base, x, y, s, w);
    }
  }
  return PointFault::none;
}

// Points first .. last of the polar grid (out index g - base), one after the
// other through the rim's and the reflector's evaluations (the first point
// looks both up, so the same-object state is then the one of this grid).
int polar_points(int obj_no, const ReflectorRecord& refl, std::int64_t first, std::int64_t last,
                 std::int64_t base, const GridOut& out) {
  std::array<double, 2> centre{};
  if (get_centre(refl.rim_no, centre) != 0) return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID");
  bool fresh = true;
  auto rim = [&](double phi, double& rho) {
    double r1 = 0.0, r2 = 0.0;
    return rim_calc(refl.rim_no, phi, 0, !fresh, rho, r1, r2) == 0;
  };
  auto surface = [&](double x, double y, std::array<double, 6>& s) {
    const bool done = reflector_calc(obj_no, x, y, 1, !fresh, s) == 0;
    fresh = false;
    return done;
  };
  switch (polar_run(refl.centre_hole_radius, centre, first, last + 1, base, rim, surface, out)) {
    case PointFault::none:
      return 0;
    case PointFault::hole:
      return grid_fail(obj_no, "Reflector centre hole must be smaller than the reflector rim");
    default:
      return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID");
  }
}

// Points first .. last of the polar grid (out index g - base) on a team sized
// by their number, each thread a contiguous run of points, through the pure
// curve of an elliptical rim and the surface's shape copied here. False when
// a point fails (nothing reported).
bool polar_points_team(const ReflectorRecord& refl, const EllipseConstants& rim,
                       const basic::SurfaceShape& surface, const std::array<double, 2>& centre,
                       std::int64_t first, std::int64_t last, std::int64_t base, const GridOut& out) {
  const double a = refl.centre_hole_radius;
  const std::int64_t n = last - first + 1;
  const int team = core::loop_team_size(n, core::kPoGridPointsPerThread);
  auto rim_rho = [&rim](double phi, double& rho) {
    double r1 = 0.0, r2 = 0.0;
    return ellipse_rho(rim, phi, 0, rho, r1, r2);
  };
  auto surface_values = [&surface](double x, double y, std::array<double, 6>& s) {
    basic::surface_eval(surface, x, y, basic::SurfaceOrder::slopes, s);
    return true;
  };
  int failed = 0;
#pragma omp parallel num_threads(team) reduction(| : failed)
  {
    const std::int64_t threads = omp_get_num_threads(), me = omp_get_thread_num();
    const std::int64_t lo = first + n * me / threads, hi = first + n * (me + 1) / threads;  // [lo, hi)
    if (polar_run(a, centre, lo, hi, base, rim_rho, surface_values, out) != PointFault::none) failed = 1;
  }
  return failed == 0;
}

// The rim's constants and the surface's shape for the team, when the rim is
// elliptical and the reflector is one paraboloid or hyperboloid (whose
// evaluations cannot fail and keep no state); false, nothing reported, else.
bool team_shapes(const ReflectorRecord& refl, EllipseConstants& rim, basic::SurfaceShape& surface) {
  if (!refl.extra_surface_nos.empty() || state.ring_first.size() != state.ring_points.size() ||
      !rim_ellipse_constants(refl.rim_no, rim))
    return false;
  int slot = 0;
  const basic::SurfaceRecord* record = basic::surface_object_record(refl.surface_no, slot);
  if (record == nullptr || record->kind_codes.empty()) return false;
  const int kind = record->kind_codes[0];
  const bool known = (kind == static_cast<int>(basic::SurfaceKind::paraboloid) && record->paraboloid) ||
                     (kind == static_cast<int>(basic::SurfaceKind::hyperboloid) && record->hyperboloid);
  return known && basic::surface_shape(refl.surface_no, surface) == 0;
}

// Points of partition k of the polar grid. Its first point is made with the
// fresh look-ups of the rim and the reflector (the same-object state is then
// as the serial loop leaves it); the others on the team when team_shapes
// allows. Any point the team finds wrong sends the partition through the
// serial loop, which reports it as always.
int polar_partition(int obj_no, const ReflectorRecord& refl, std::int64_t first, std::int64_t last,
                    PoGridData& grid) {
  EllipseConstants rim;
  basic::SurfaceShape surface;
  std::array<double, 2> centre{};
  const GridOut out{&grid};
  if (last - first + 1 <= core::kPoGridPointsPerThread || !team_shapes(refl, rim, surface))
    return polar_points(obj_no, refl, first, last, first, out);
  if (polar_points(obj_no, refl, first, first, first, out) != 0) return 1;
  // The first point has found the centre.
  if (get_centre(refl.rim_no, centre) != 0) return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID");
  if (polar_points_team(refl, rim, surface, centre, first + 1, last, first, out)) return 0;
  return polar_points(obj_no, refl, first, last, first, out);
}

// Points of partition k of the Cartesian grid over the rectangle. Points inside
// the centre hole carry no area, so the PO sum leaves the hole out.
int cartesian_partition(int obj_no, const ReflectorRecord& refl, std::int64_t first,
                        std::int64_t last, PoGridData& grid) {
  std::array<double, 2> centre{};
  double theta = 0.0, half_a = 0.0, half_b = 0.0, r1 = 0.0, r2 = 0.0;
  if (get_centre(refl.rim_no, centre) != 0 || get_rotation(refl.rim_no, theta) != 0 ||
      rim_calc(refl.rim_no, theta, 0, false, half_a, r1, r2) != 0 ||
      rim_calc(refl.rim_no, theta + core::kPi / 2, 0, true, half_b, r1, r2) != 0)
    return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID");
  const double c = std::cos(theta), s = std::sin(theta);
  for (std::int64_t g = first; g <= last; ++g) {
    const std::int64_t i = (g - 1) / state.n_y, j = (g - 1) % state.n_y;
    const double xi = state.x_rule.nodes[i], eta = state.y_rule.nodes[j];
    const double x = centre[0] + c * half_a * xi - s * half_b * eta;
    const double y = centre[1] + s * half_a * xi + c * half_b * eta;
    double w = half_a * half_b * state.x_rule.weights[i] * state.y_rule.weights[j];
    const double dx = x - centre[0], dy = y - centre[1];
    if (dx * dx + dy * dy < refl.centre_hole_radius_sq) w = 0.0;
    std::array<double, 6> values{};
    if (reflector_calc(obj_no, x, y, 1, g != first, values) != 0)
      return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID");
    store(grid, g - first, x, y, values, w);
  }
  return 0;
}

// Tapers the weights of the partition's points between the serration rim and the rim.
int serration_taper(int obj_no, const ReflectorRecord& refl, std::int64_t count, PoGridData& grid) {
  std::array<double, 2> centre{};
  if (get_centre(refl.rim_no, centre) != 0)
    return scat_fail(obj_no, "REFLECTOR_PO_GRID", "Error in REFLECTOR_PO_GRID");
  for (std::int64_t i = 0; i < count; ++i) {
    const double dx = grid.x[i] - centre[0], dy = grid.y[i] - centre[1];
    const double rho = std::hypot(dx, dy);
    if (rho == 0.0) continue;
    const double phi = std::atan2(dy, dx);
    double rho_s = 0.0, rho_r = 0.0, r1 = 0.0, r2 = 0.0;
    if (rim_calc(refl.serration_rim_no, phi, 0, false, rho_s, r1, r2) != 0)
      return scat_fail(obj_no, "REFLECTOR_PO_GRID", objman::error_mess, true);
    if (rho < rho_s) continue;
    if (rim_calc(refl.rim_no, phi, 0, false, rho_r, r1, r2) != 0)
      return scat_fail(obj_no, "REFLECTOR_PO_GRID", objman::error_mess, true);
    if (!(rho_r > rho_s))
      return scat_fail(obj_no, "REFLECTOR_PO_GRID", "Serration rim is not an inner rim");
    double f = (rho_r - rho) / (rho_r - rho_s);
    if (refl.serration_taper == "cosine") f = 0.5 + 0.5 * std::cos(core::kPi - f * core::kPi);
    grid.nx[i] *= f;
    grid.ny[i] *= f;
    grid.nz[i] *= f;
  }
  return 0;
}

}  // namespace

int reflector_mesh_type(int slot, int& shape, int& mesh_kind, bool warn) {
  const char* tag = "REFLECTOR_MESH_TYPE";
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  if (refl == nullptr) return scat_fail(obj_no, tag, "Illegal class name", true);
  int status = 0;
  shape = rim_get_shape(refl->rim_no, status);
  if (status == 0 && (shape == 6 || shape == 7)) rim_no_breaks(refl->rim_no, status);
  if (status != 0) return scat_fail(obj_no, tag, objman::error_mess);
  if (warn) {
    const int task = core::get_time_task_no();
    if (task != state.warned_task) {
      state.warned_task = task;
      state.warning_armed = true;
    }
    if (state.warning_armed && (shape == 4 || shape == 5) && refl->centre_hole_radius > 0.0) {
      objman::error_mess_add_lines = {
          "when a centre hole is present and the reflector rim is either",
          "rectangular or triangular. The centre hole is now automatically taken",
          "into account. Therefore, if you manually subtract the PO contribution",
          "from the hole, please remove this command."};
      objman::om_error(obj_no, tag, "WARNING",
                       "Starting from version 9.7.01 the PO calculation method is changed");
      state.warning_armed = false;
    }
  }
  set_advanced_mesh(false);
  mesh_kind = 0;
  return 0;
}

int reflector_po_grid(int slot, int po1, int po2, std::int64_t partition, PoGridData& grid) {
  const char* tag = "REFLECTOR_PO_GRID";
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  if (refl == nullptr) return scat_fail(obj_no, tag, "Error in REFLECTOR_PO_GRID", true);
  if (partition == 0) {
    state.serration = refl->serration_rim_no != 0;
    if (state.serration) {
      std::array<double, 2> a{}, b{};
      if (get_centre(refl->serration_rim_no, a) != 0 || get_centre(refl->rim_no, b) != 0)
        return scat_fail(obj_no, tag, "Error in REFLECTOR_PO_GRID");
      if (a[0] != b[0] || a[1] != b[1])
        return scat_fail(obj_no, tag, "Serration rim centre must be equal to rim centre");
    }
    int shape = 0, mesh_kind = 0;
    if (reflector_mesh_type(slot, shape, mesh_kind, !grid.advanced_mesh) != 0)
      return scat_fail(obj_no, tag, objman::error_mess);
    return reflector_po_grid_simple(slot, shape, po1, po2, 0, grid);
  }
  if (reflector_po_grid_simple(slot, state.shape, po1, po2, partition, grid) != 0) return 1;
  if (!state.serration) return 0;
  return serration_taper(obj_no, *refl, grid.count(partition), grid);
}

int reflector_po_grid_simple(int slot, int shape, int po1, int po2, std::int64_t partition,
                             PoGridData& grid) {
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  if (refl == nullptr) return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID", true);
  if (partition == 0) {
    // Partitions need room for at least one point.
    if (grid.capacity < 1) return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID", true);
    std::int64_t n = 0;
    if (shape == kRectangularRim) {
      state.x_rule.make(po1);
      state.y_rule.make(po2);
      state.n_x = po1;
      state.n_y = po2;
      n = static_cast<std::int64_t>(po1) * po2;
    } else {
      make_radial_rule(po1);
      RimLimits limits;
      bool fresh = false;
      if (rim_limits(refl->rim_no, limits, fresh) != 0) return 1;
      const double a = refl->centre_hole_radius;
      const int c = std::max(po2 - 10, 0);
      state.ring_points.assign(static_cast<std::size_t>(std::max(po1, 0)), 0);
      state.ring_first.assign(state.ring_points.size(), 1);
      for (int i = 0; i < po1; ++i) {
        state.ring_first[i] = n + 1;
        if (po2 == 0) continue;
        const double t = 0.5 * (state.radial.nodes[i] + 1.0);
        state.ring_points[i] =
            static_cast<int>(std::lround(std::sqrt(t + (1.0 - t) * a / limits.r_max) * c)) + 10;
        n += state.ring_points[i];
      }
    }
    partition_bounds(n, grid);
    state.shape = shape;
    state.last_initialised = slot;
    return 0;
  }
  if (slot != state.last_initialised || partition < 1 ||
      partition > static_cast<std::int64_t>(grid.bounds.size()))
    return grid_fail(obj_no, "Not initialized with partition=0", true);
  const std::int64_t first = grid.bounds[partition - 1][0], last = grid.bounds[partition - 1][1];
  // The caller's arrays must hold the partition: nothing is written beyond them.
  if (last - first + 1 > static_cast<std::int64_t>(grid.x.size()) ||
      grid.nz.size() < grid.x.size())
    return grid_fail(obj_no, "Error in REFLECTOR_PO_GRID", true);
  if (state.shape == kRectangularRim) return cartesian_partition(obj_no, *refl, first, last, grid);
  return polar_partition(obj_no, *refl, first, last, grid);
}

int reflector_po_grid_range(int slot, std::int64_t p_first, std::int64_t p_last, const PoGridData& grid,
                            core::Vec3* points, core::Vec3* normals) {
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  if (refl == nullptr || sc == nullptr || state.serration || state.shape == kRectangularRim ||
      slot != state.last_initialised || p_first < 1 || p_last < p_first ||
      p_last > static_cast<std::int64_t>(grid.bounds.size()))
    return -1;
  const std::int64_t first = grid.bounds[p_first - 1][0], last = grid.bounds[p_last - 1][1];
  EllipseConstants rim;
  basic::SurfaceShape surface;
  std::array<double, 2> centre{};
  if (last < first || !team_shapes(*refl, rim, surface) || get_centre(refl->rim_no, centre) != 0) return -1;
  // The first point with the fresh look-ups of the rim and the reflector, so
  // that the same-object state is the one po_grid leaves; the others on the
  // team. A first point that fails is reported as po_grid reports it.
  const GridOut out{nullptr, points, normals};
  if (polar_points(sc->obj_no, *refl, first, first, first, out) != 0) return 1;
  return polar_points_team(*refl, rim, surface, centre, first + 1, last, first, out) ? 0 : -1;
}

void reflector_po_grid_reset() { state = GridState{}; }

}  // namespace vexil::scatterers
