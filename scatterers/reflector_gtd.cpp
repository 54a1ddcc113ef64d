// scatterers/reflector_gtd.cpp — the reflector's edge-diffraction points: the
// diffraction functions, the root scans of the rim, the straight edges and the
// hole, their refinement by Brent's method, and the point data.
#include "scatterers/reflector_gtd.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "core/cps.hpp"
#include "numlib/roots.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/rectangular_rim.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/reflector_go.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

constexpr const char* kTag = "REFLECTOR_GTD_POINTS";
constexpr double kEpss0 = 9.99999993922529e-09;     // single-precision 1e-8
constexpr double kTiny = 9.999999682655225e-21;     // single-precision 1e-20
constexpr double kEdgeStep = 0.06896551698446274;   // 2 / 29 in single precision
constexpr int kMaxRoots = 8;

// The reflector of the search and the context of the diffraction functions.
struct State {
  int obj_no = 0;
  int slot = 0;
  int rim_no = 0;
  bool rectangular = false, triangular = false, sections = false;
  int hole_edge = 0;            // edge number of the centre hole (0: none)
  std::array<double, 2> centre{};
  // Context of the diffraction functions.
  core::Vec3 source{}, field{};
  int source_kind = 1, field_kind = 1;
  int edge_index = 0;
  std::array<double, 2> p_s{}, p_e{};
  double hole_radius = 0.0;
};
State st;

// z, zx, zy (order 1) or all six values of the current reflector at (x, y).
bool surface(double x, double y, int order, std::array<double, 6>& v) {
  return reflector_calc(st.obj_no, x, y, order, true, v) == 0;
}

// a - b of Keller's law at the edge point q with tangent t.
double keller(const core::Vec3& q, const core::Vec3& t) {
  double len = 0.0;
  int status = 0;
  core::Vec3 u{};
  core::vecuni(t, u, len, status);
  if (status != 0) return 0.0;
  double a = 0.0, b = 0.0;
  if (st.source_kind == 1) {
    const core::Vec3 d{q[0] - st.source[0], q[1] - st.source[1], q[2] - st.source[2]};
    const double r2 = core::dot(d, d);
    if (r2 <= 0.0) return 0.0;
    a = core::dot(d, u) / std::sqrt(r2);
  } else {
    a = core::dot(st.source, u);
  }
  if (st.field_kind != 2) {
    const core::Vec3 d{st.field[0] - q[0], st.field[1] - q[1], st.field[2] - q[2]};
    const double r2 = core::dot(d, d);
    if (r2 <= 0.0) return 0.0;
    b = core::dot(d, u) / std::sqrt(r2);
  } else {
    b = core::dot(st.field, u);
  }
  return a - b;
}

// The edge point and its first and second derivatives by the edge parameter,
// with the surface values at the point (order 2).
struct EdgePoint {
  core::Vec3 q{}, t{}, t2{};
  std::array<double, 6> v{};
};

bool rim_point(double phi, EdgePoint& e) {
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(st.rim_no, phi, 2, false, rho, r1, r2, st.edge_index) != 0) return false;
  const double c = std::cos(phi), s = std::sin(phi);
  const double x = st.centre[0] + rho * c, y = st.centre[1] + rho * s;
  if (!surface(x, y, 2, e.v)) return false;
  e.q = {x, y, e.v[0]};
  e.t = {r1 * c - rho * s, r1 * s + rho * c, 0.0};
  e.t2 = {(r2 - rho) * c - 2.0 * r1 * s, (r2 - rho) * s + 2.0 * r1 * c, 0.0};
  return true;
}

bool straight_point(double s, EdgePoint& e) {
  const double x = 0.5 * ((1.0 - s) * st.p_s[0] + (1.0 + s) * st.p_e[0]);
  const double y = 0.5 * ((1.0 - s) * st.p_s[1] + (1.0 + s) * st.p_e[1]);
  if (!surface(x, y, 2, e.v)) return false;
  e.q = {x, y, e.v[0]};
  e.t = {0.5 * (st.p_e[0] - st.p_s[0]), 0.5 * (st.p_e[1] - st.p_s[1]), 0.0};
  e.t2 = {0.0, 0.0, 0.0};
  return true;
}

bool hole_point(double phi, EdgePoint& e) {
  const double r = st.hole_radius, c = std::cos(phi), s = std::sin(phi);
  const double x = st.centre[0] + r * c, y = st.centre[1] + r * s;
  if (!surface(x, y, 2, e.v)) return false;
  e.q = {x, y, e.v[0]};
  e.t = {-r * s, r * c, 0.0};
  e.t2 = {-r * c, -r * s, 0.0};
  return true;
}

// The z components of t and t'' from the surface derivatives.
void lift(EdgePoint& e) {
  const std::array<double, 6>& v = e.v;
  e.t[2] = v[1] * e.t[0] + v[2] * e.t[1];
  e.t2[2] = v[3] * e.t[0] * e.t[0] + 2.0 * v[4] * e.t[0] * e.t[1] + v[5] * e.t[1] * e.t[1] + v[1] * e.t2[0] +
            v[2] * e.t2[1];
}

// The diffraction function of an edge point at order 1 (z, zx, zy only).
template <class Point>
double value_at(double u, Point point) {
  EdgePoint e;
  if (!point(u, e)) return 0.0;
  e.t[2] = e.v[1] * e.t[0] + e.v[2] * e.t[1];
  return keller(e.q, e.t);
}

// Roots of a sampled function: step k (from sample k - 1 to k) counts only
// after a sample of at least EPSS0; a sample below it is a root itself, else a
// sign change brackets one. kind 0 sample root, 1 bracket.
struct Root {
  int kind = 0;
  int k = 0;
};

void scan_roots(const std::vector<double>& v, int first_step, int last_step, std::vector<Root>& roots) {
  for (int k = first_step; k <= last_step && static_cast<int>(roots.size()) < kMaxRoots; ++k) {
    if (std::abs(v[k - 1]) < kEpss0) continue;
    if (std::abs(v[k]) < kEpss0) {
      roots.push_back({0, k});
    } else if (v[k - 1] * v[k] <= 0.0) {
      roots.push_back({1, k});
    }
  }
}

// Writes point i of the record from the edge point.
void store(DiffData& diff, int i, EdgePoint e, bool hole) {
  lift(e);
  const std::size_t c = static_cast<std::size_t>(i);
  diff.points[c] = e.q;
  double len = 0.0, unused = 0.0;
  int status = 0;
  core::Vec3 et{};
  core::vecuni(e.t, et, len, status);
  diff.edge_tangent[c] = hole ? core::Vec3{-et[0], -et[1], -et[2]} : et;
  core::Vec3 b = core::cross(e.t, e.t2);
  const double bl = core::vecmod(b);
  const double kappa = len > 0.0 ? bl / (len * len * len) : 0.0;
  if (bl < kTiny) {
    b = e.t[0] * e.t[0] >= e.t[1] * e.t[1] ? core::Vec3{0.0, -e.t[2], e.t[1]} : core::Vec3{e.t[2], 0.0, -e.t[0]};
  }
  core::Vec3 eb{};
  core::vecuni(b, eb, unused, status);
  diff.edge_normal[c] = core::cross(et, eb);
  diff.edge_curvature[c] = kappa;
  double k1 = 0.0, k2 = 0.0;
  core::Vec3 e1{}, e2{}, n{};
  cursur(e.v, k1, k2, e1, e2, n);
  diff.face1_curv1[c] = k1;
  diff.face1_curv2[c] = k2;
  diff.face2_curv1[c] = -k1;
  diff.face2_curv2[c] = -k2;
  diff.face1_dir1[c] = e1;
  diff.face1_dir2[c] = e2;
  diff.face2_dir1[c] = e1;
  diff.face2_dir2[c] = {-e2[0], -e2[1], -e2[2]};
}

void make_room(DiffData& diff, int n) {
  if (n > diff.capacity) diff.allocate(n);
  diff.n_points = n;
}

// The closed curve (rim or hole) search over 61 steps from phi0 with step h.
// wrap: sample 61 is sample 0. Returns the refined parameters; status 1 when
// zero failed (text the root finder's reason).
template <class F>
int closed_scan(F f, double phi0, double h, bool wrap, std::vector<double>& samples, std::vector<double>& found,
                std::string& text) {
  samples.assign(62, 0.0);
  for (int k = wrap ? 1 : 0; k <= (wrap ? 60 : 61); ++k) samples[k] = f(k == 61 ? phi0 + 61 * h : phi0 + k * h);
  if (wrap) samples[0] = samples[61] = f(phi0);
  std::vector<Root> roots;
  scan_roots(samples, 1, 61, roots);
  found.clear();
  for (const Root& r : roots) {
    if (r.kind == 0) {
      found.push_back(phi0 + r.k * h);
      continue;
    }
    int evaluations = 0, status = 0;
    const double root = numlib::zero(phi0 + (r.k - 1) * h, phi0 + r.k * h, f, kEpss0, 80, evaluations, status, text);
    if (status != 0) return 1;
    found.push_back(root);
  }
  return 0;
}

}  // namespace

void DiffData::allocate(int n) {
  capacity = n;
  for (std::vector<core::Vec3>* v : {&points, &face1_dir1, &face1_dir2, &face2_dir1, &face2_dir2,
                                      &edge_tangent, &edge_normal})
    v->assign(static_cast<std::size_t>(n), core::Vec3{});
  for (std::vector<double>* v : {&face1_curv1, &face1_curv2, &face2_curv1, &face2_curv2, &edge_curvature})
    v->assign(static_cast<std::size_t>(n), 0.0);
}

double diff_fnct(double phi) { return value_at(phi, rim_point); }
double diff_fnct_poly(double s) { return value_at(s, straight_point); }
double diff_fnct_hole(double phi) { return value_at(phi, hole_point); }

int reflector_gtd_points(int obj_no, int slot, bool same_object, int edge, int source_kind, int field_kind,
                         const core::Vec3& source, const core::Vec3& field, DiffData& diff) {
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  if (refl == nullptr) return scat_fail(obj_no, kTag, "Error in REFLECTOR_GTD_POINTS", true);
  if (!same_object) {
    st = State{};
    st.obj_no = obj_no;
    st.slot = slot;
    st.rim_no = refl->rim_no;
    std::string rim_class;
    if (objman::om_get_class(st.rim_no, rim_class) != 0) return scat_fail(obj_no, kTag, "Wrong class of rim");
    rim_class = core::to_lower(core::trim(rim_class));
    st.rectangular = rim_class == "rectangular_rim";
    st.triangular = rim_class == "triangular_rim";
    int status = 0;
    const int m = rim_no_edges(st.rim_no, status);
    if (status != 0) return scat_fail(obj_no, kTag, "Error in REFLECTOR_GTD_POINTS");
    st.sections = m >= 2;
    if (sc->hole) st.hole_edge = m < 2 ? 2 : m + 1;
    double rho = 0.0, r1 = 0.0, r2 = 0.0;
    std::array<double, 6> v{};
    if (get_centre(st.rim_no, st.centre) != 0 || rim_calc(st.rim_no, 0.0, 2, false, rho, r1, r2) != 0 ||
        reflector_calc(obj_no, st.centre[0], st.centre[1], 2, false, v) != 0)
      return scat_fail(obj_no, kTag, "Error in REFLECTOR_GTD_POINTS");
  }
  diff.n_points = 0;
  diff.end_measure = 0.0;
  st.source = source;
  st.field = field;
  st.source_kind = source_kind;
  st.field_kind = field_kind;
  std::vector<double> samples, found;
  std::string text;

  if (st.hole_edge != 0 && edge == st.hole_edge) {
    st.hole_radius = refl->centre_hole_radius;
    if (closed_scan(diff_fnct_hole, 0.0, 2.0 * core::kPi / 61.0, true, samples, found, text) != 0)
      return scat_fail(obj_no, kTag, text);
    make_room(diff, static_cast<int>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
      EdgePoint e;
      if (!hole_point(found[i], e)) return scat_fail(obj_no, kTag, objman::error_mess);
      store(diff, static_cast<int>(i), e, true);
    }
    return 0;
  }

  if (st.rectangular || st.triangular) {
    if (edge < 1 || edge > 4) return scat_fail(obj_no, kTag, "Invalid edge No.");
    std::array<std::array<double, 2>, 4> corners{};
    if (rectangular_rim_corners(st.rim_no, corners) != 0) return scat_fail(obj_no, kTag, "Invalid reflector edge");
    st.p_s = corners[(edge + 2) % 4];  // edge k runs from corner k - 1 (edge 1 from corner 4)
    st.p_e = corners[edge - 1];
    samples.assign(31, 0.0);
    for (int i = 1; i <= 30; ++i) samples[i] = diff_fnct_poly((i - 1) * kEdgeStep - 1.0);
    std::vector<Root> roots;
    if (std::abs(samples[1]) < kEpss0) roots.push_back({0, 1});
    scan_roots(samples, 2, 30, roots);
    std::vector<double> s_roots;
    for (const Root& r : roots) {
      const double s_i = (r.k - 1) * kEdgeStep - 1.0;
      if (r.kind == 0) {
        s_roots.push_back(s_i);
      } else {
        int evaluations = 0, status = 0;
        const double root =
            numlib::zero(s_i - kEdgeStep, s_i, diff_fnct_poly, kEpss0, 80, evaluations, status, text);
        if (status != 0) return scat_fail(obj_no, kTag, text);
        s_roots.push_back(root);
      }
      if (s_roots.size() == 5) {
        s_roots.resize(4);
        break;
      }
    }
    make_room(diff, static_cast<int>(s_roots.size()));
    for (std::size_t i = 0; i < s_roots.size(); ++i) {
      EdgePoint e;
      if (!straight_point(s_roots[i], e)) return scat_fail(obj_no, kTag, "Error in reflector surface");
      store(diff, static_cast<int>(i), e, false);
    }
    return 0;
  }

  // The rim: closed, or one section of it.
  double phi0 = 0.0, h = 2.0 * core::kPi / 61.0;
  st.edge_index = 0;
  if (st.sections) {
    double a = 0.0, b = 0.0;
    if (rim_section_angles(st.rim_no, edge, a, b) != 0) return scat_fail(obj_no, kTag, "Error in REFLECTOR_GTD_POINTS");
    phi0 = a;
    h = (b - a) / 61.0;
    st.edge_index = edge;
  }
  if (closed_scan(diff_fnct, phi0, h, !st.sections, samples, found, text) != 0) {
    // The edge's points are dropped; the user hears why.
    objman::om_error(obj_no, kTag, "WARNING", "Diffraction points of edge " + std::to_string(edge) +
                                                  " not found: " + core::trim(text));
    return 0;
  }
  if (found.empty()) {
    if (st.sections) diff.end_measure = 10.0 * std::min(std::abs(samples[0]), std::abs(samples[61]));
    return 0;
  }
  make_room(diff, static_cast<int>(found.size()));
  for (std::size_t i = 0; i < found.size(); ++i) {
    EdgePoint e;
    if (!rim_point(found[i], e)) return scat_fail(obj_no, kTag, "Error in REFLECTOR_GTD_POINTS");
    store(diff, static_cast<int>(i), e, false);
  }
  return 0;
}

int reflector_n_rays_gtd(int obj_no, int slot, int& count) {
  const ReflectorRecord* refl = reflector_make_current(slot);
  std::string rim_class;
  if (refl == nullptr || objman::om_get_class(refl->rim_no, rim_class) != 0)
    return scat_fail(obj_no, "REFLECTOR_N_RAYS_GTD", "Wrong class of rim");
  rim_class = core::to_lower(core::trim(rim_class));
  count = rim_class == "rectangular_rim" || rim_class == "triangular_rim" ? 4 : 8;
  return 0;
}

void reflector_gtd_reset() { st = State{}; }

}  // namespace vexil::scatterers
