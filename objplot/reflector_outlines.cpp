// objplot/reflector_outlines.cpp — rim and hole outlines, the DXF facet mesh
// and the line buffer of the reflector plot.
#include "objplot/reflector_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/constants.hpp"
#include "core/run_state.hpp"
#include "numlib/temporary_storage.hpp"
#include "objman/obj_table.hpp"
#include "objplot/reflector_plot.hpp"
#include "plot/plot_faces.hpp"
#include "plot/plot_lines.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/rim.hpp"

namespace vexil::objplot {
namespace {

using core::Vec3;

double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The surface point above (x, y); status of the evaluation. The outlines ask
// for first derivatives and use the height only.
int surface_point(ReflDrawing& dr, double x, double y, Vec3& p) {
  std::array<double, 6> v{};
  const int status = scatterers::reflector_calc(dr.refl, x, y, 1, dr.same_surface, v);
  dr.same_surface = true;
  p = {x, y, v[0]};
  return status;
}

// The rim point at parameter t on the surface.
int rim_point(ReflDrawing& dr, double t, Vec3& p) {
  std::array<double, 2> xy{}, d1{}, d2{};
  const int status = scatterers::rim_calc_xy(dr.rim, t, 0, dr.same_rim, xy, d1, d2);
  dr.same_rim = true;
  if (status != 0) return status;
  return surface_point(dr, xy[0], xy[1], p);
}

// One point of an outline through the plot stream; its status.
int plot_point(const ReflDrawing& dr, const Vec3& p, int pen) {
  int status = 0;
  plot::point_3d_plot(p, pen, " ", dr.mess, status);
  return status;
}

// The first point of an outline above (x, y), with the start pen; 1 when the
// surface or the plot failed (the text of the report is left in the drawing).
int start_outline(ReflDrawing& dr, double x, double y, const char* text, Vec3& p) {
  dr.same_surface = false;
  if (surface_point(dr, x, y, p) != 0) return 1;
  dr.mess = text;
  plot::stream().colour = 0;
  if (plot_point(dr, p, plot::stream().ipen3) != 0) return 1;
  dr.mess = " ";
  return 0;
}

// How an outline walk adapts its step to the chord u of the last step, in
// units of the accuracy.
enum class StepRule {
  // Above 1 the step shrinks by u and is taken again (while above smallest);
  // below 1/4 the next one doubles; always within [smallest, largest].
  kClamped,
  // Outside [1/4, 4] the step is divided by sqrt(u) and taken again, unless
  // that passes largest: then the point is kept and the step is largest.
  kRoot,
};

// The rule, bounds, break polls and step cap of an outline walk.
struct OutlineWalk {
  StepRule rule = StepRule::kClamped;
  double smallest = 0.0, largest = 0.0;
  int poll_every = 1001;  // steps between break polls
  int first_poll = 1001;  // step (counted from 1) of the first poll
  int max_steps = 0;      // 0: no cap
};

// The step adapted to u; true when it is to be taken again from the same point.
bool retake_step(const OutlineWalk& w, double u, double& delta) {
  switch (w.rule) {
    case StepRule::kClamped:
      if (delta > w.smallest && u > 1.0) {
        delta = std::clamp(delta / u, w.smallest, w.largest);
        return true;
      }
      if (u > 0.0 && u < 0.25) delta = std::clamp(2.0 * delta, w.smallest, w.largest);
      return false;
    case StepRule::kRoot:
      if (u > 0.0 && (u > 4.0 || u < 0.25)) {
        delta /= std::sqrt(u);
        if (delta <= w.largest) return true;
        delta = w.largest;
      }
      return false;
  }
  return false;
}

enum class WalkEnd { kReached, kBroken, kFailed };

// Steps an outline from parameter t, at point previous, toward end:
// point(t_next, delta, previous, p) evaluates a step, draw(p) draws an
// accepted point, which becomes previous. Ends when the next step would reach
// end (or at the step cap), at a break, or when an evaluation or draw fails.
template <class PointAt, class Draw>
WalkEnd walk_outline(const OutlineWalk& w, double t, double end, double delta, Vec3& previous,
                     PointAt point, Draw draw) {
  const plot::PlotStream& s = plot::stream();
  int counter = w.poll_every - w.first_poll;
  for (int step = 0; w.max_steps == 0 || step < w.max_steps; ++step) {
    if (++counter >= w.poll_every) {
      counter = 0;
      int pst = 0;
      plot::break_plot(pst);
      if (s.break_flag) return WalkEnd::kBroken;
    }
    const double t_next = t + delta;
    if (t_next >= end) return WalkEnd::kReached;
    Vec3 p{};
    if (point(t_next, delta, previous, p) != 0) return WalkEnd::kFailed;
    if (retake_step(w, distance(p, previous) / s.accuracy, delta)) continue;
    if (draw(p) != 0) return WalkEnd::kFailed;
    t = t_next;
    previous = p;
  }
  return WalkEnd::kReached;
}

// The short-vector scratch arrays, held for the line buffer until destruction.
class LineBuffer {
 public:
  int take(ReflDrawing& dr) {
    int status = 0;
    numlib::storage_alloc_short_real_vector_i(kLineBufferVertices, status);
    held_ = status == 0;
    dr.vertices_in_buffer = 0;
    return status;
  }
  ~LineBuffer() {
    if (held_) numlib::storage_free_short_real_vector();
  }

 private:
  bool held_ = false;
};

}  // namespace

void add_point(ReflDrawing& dr, const Vec3& p, int pen, int& status) {
  int& n = dr.vertices_in_buffer;
  core::Vec3f* v = numlib::svt1.data();
  const core::Vec3f q{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  status = 0;
  if (pen == plot::stream().ipen3) {
    plot::plot_3d_linestrip(n, v, status);
    if (status != 0) return;
    v[0] = q;
    n = 1;
    return;
  }
  v[n++] = q;
  if (n < kLineBufferVertices) return;
  // The strip primitive turns the array into plot coordinates: the vertex that
  // goes on is kept as it was added.
  const core::Vec3f last = v[n - 1];
  plot::plot_3d_linestrip(n, v, status);
  if (status != 0) return;
  v[0] = last;
  n = 1;
}

void flush_points(ReflDrawing& dr, int& status) {
  int& n = dr.vertices_in_buffer;
  status = 0;
  if (n < 2) return;
  plot::plot_3d_linestrip(n, numlib::svt1.data(), status);
  n = 0;
}

void rim_refl_plot(ReflDrawing& dr, int& status) {
  const char* kTag = "RIM_REFL_PLOT";
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  const float hf = 1.0f / (72.0f * static_cast<float>(s.view_resolution_index));
  const double h = hf;
  const double largest = 1.0 / 72.0;
  const double smallest = std::min(h, largest) / 200.0;
  const bool front_end = core::lsi_background;
  auto fail = [&]() { refl_plot_fail(dr, plot_no, kTag, status); };

  double t1 = 0, t2 = 0;
  if (scatterers::rim_section_t(dr.rim, 1, t1, t2) != 0) return fail();
  dr.same_rim = false;
  dr.same_surface = false;
  Vec3 previous{};
  if (rim_point(dr, t1, previous) != 0) return fail();
  dr.mess = "reflector rim plot";
  s.colour = 0;

  LineBuffer buffer;
  auto draw = [&](const Vec3& p, int pen) {
    if (!front_end) return plot_point(dr, p, pen);
    int ast = 0;
    add_point(dr, p, pen, ast);
    return ast;
  };
  if (front_end) {
    if (buffer.take(dr) != 0) {
      core::internal_error = true;
      return fail();
    }
    if (draw(previous, s.ipen3) != 0) return fail();
  } else {
    if (draw(previous, s.ipen3) != 0) return fail();
    dr.mess = " ";
  }

  int edge_status = 0;
  const int n_edges = scatterers::rim_no_edges(dr.rim, edge_status);
  if (edge_status != 0) return fail();
  const OutlineWalk walk{StepRule::kClamped, smallest, largest};
  auto at_t = [&](double t, double, const Vec3&, Vec3& p) { return rim_point(dr, t, p); };
  auto draw_line = [&](const Vec3& p) { return draw(p, s.ipen2); };
  for (int k = 1; k <= n_edges; ++k) {
    if (scatterers::rim_section_t(dr.rim, k, t1, t2) != 0) return fail();
    const int m = h > 0.0 ? std::max(1, static_cast<int>(std::floor((t2 - t1) / h)))
                          : 72 * s.view_resolution_index;
    // An end within rounding of the edge's end is the end itself.
    const double end = t2 - 1e-12 * (t2 - t1);
    if (walk_outline(walk, t1, end, (t2 - t1) / m, previous, at_t, draw_line) == WalkEnd::kFailed)
      return fail();
    // The edge ends at its end point, also after a break.
    if (rim_point(dr, t2, previous) != 0) return fail();
    if (draw(previous, s.ipen2) != 0) return fail();
  }
  if (s.dxf && !front_end && draw(previous, s.ipen1) != 0) return fail();
  if (front_end) {
    int fst = 0;
    flush_points(dr, fst);
    if (fst != 0) return fail();
  }
}

void polygonal_rim_refl_plot(ReflDrawing& dr, int& status) {
  const char* kTag = "POLYGONAL_RIM_REFL_PLOT";
  const plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  auto fail = [&](const char* text = nullptr, bool internal = false) {
    if (text != nullptr) dr.mess = text;
    refl_plot_fail(dr, plot_no, kTag, status, internal);
  };
  int cst = 0;
  const int n = scatterers::rim_no_corner_points(dr.rim, cst);
  if (cst != 0) return fail(" Number of rim corners not found", true);
  std::array<std::array<double, 2>, 4> corners{};
  if (n >= 1 && scatterers::rim_corner_points(dr.rim, corners) != 0)
    return fail(" Rim corners not found", true);
  if (n < 1 || n > static_cast<int>(corners.size())) return;

  Vec3 last{};
  if (start_outline(dr, corners[n - 1][0], corners[n - 1][1], "reflector rim plot", last) != 0)
    return fail();
  auto draw_line = [&](const Vec3& p) { return plot_point(dr, p, s.ipen2); };
  for (int k = 0; k < n; ++k) {
    const double ex = corners[k][0] - last[0], ey = corners[k][1] - last[1];
    const double length = std::hypot(ex, ey);
    if (!(length > 0.0)) return fail("xy_distance <= 0.");
    const double e[2] = {ex / length, ey / length};
    const double largest =
        length / std::max(31.0, std::floor(length / s.accuracy));
    const OutlineWalk walk{StepRule::kClamped, largest / 100.0, largest};
    // Each step goes on from the last point drawn along the edge's direction.
    auto along_edge = [&](double, double delta, const Vec3& from, Vec3& p) {
      return surface_point(dr, from[0] + delta * e[0], from[1] + delta * e[1], p);
    };
    const WalkEnd end =
        walk_outline(walk, 0.0, length * (1.0 - 1e-12), largest, last, along_edge, draw_line);
    if (end == WalkEnd::kFailed) return fail();
    if (end == WalkEnd::kBroken) return;
    if (surface_point(dr, corners[k][0], corners[k][1], last) != 0) return fail();
    if (draw_line(last) != 0) return fail();
  }
  if (plot_point(dr, last, s.ipen1) != 0) return fail();
}

void reflector_hole_plot(ReflDrawing& dr, int& status) {
  const char* kTag = "REFLECTOR_HOLE_PLOT";
  const int refl = dr.refl;
  const plot::PlotStream& s = plot::stream();
  status = 0;
  auto fail = [&](const char* text = nullptr) {
    if (text != nullptr) dr.mess = text;
    refl_plot_fail(dr, refl, kTag, status);
  };
  int hst = 0;
  const double r = scatterers::reflector_centre_hole_radius(refl, hst);
  if (hst != 0) return fail(" Reflector centre hole not found");
  if (r <= 0.0) return;
  scatterers::RimLimits limits;
  bool recomputed = false;
  if (scatterers::rim_limits(dr.rim, limits, recomputed) != 0)
    return fail(" Rim limits not found");
  if (!(r < limits.r_min)) return fail("Reflector centre hole must be smaller than the reflector rim");
  std::array<double, 2> c{};
  if (scatterers::get_centre(dr.rim, c) != 0) return fail(" Rim center not found");

  Vec3 start{};
  if (start_outline(dr, c[0] + r, c[1], "reflector rim hole plot", start) != 0) return fail();
  const double ratio = s.accuracy / r;
  const int n = ratio > 0.0 ? std::max(36, static_cast<int>(std::floor(core::kTwoPi / ratio))) : 36;
  // A break poll before every 1000 steps, at most 99000 steps.
  const OutlineWalk walk{StepRule::kRoot, 0.0, std::numbers::pi / 18.0, 1000, 1, 99 * 1000};
  auto on_circle = [&](double phi, double, const Vec3&, Vec3& p) {
    return surface_point(dr, c[0] + r * std::cos(phi), c[1] + r * std::sin(phi), p);
  };
  auto draw_line = [&](const Vec3& p) { return plot_point(dr, p, s.ipen2); };
  Vec3 previous = start;
  const WalkEnd end = walk_outline(walk, 0.0, core::kTwoPi, core::kTwoPi / n, previous, on_circle, draw_line);
  if (end == WalkEnd::kFailed) return fail();
  // The outline is closed at its start point (unless a break cut it short).
  if (end != WalkEnd::kBroken) {
    if (draw_line(start) != 0) return fail();
    previous = start;
  }
  if (plot_point(dr, previous, s.ipen1) != 0) return fail();
}

void refl_plot_get_dxf_plot(ReflDrawing& dr, int& status) {
  const char* kTag = "REFL_PLOT_GET_DXF_PLOT";
  const int refl = dr.refl;
  const plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  auto fail = [&](const char* text = nullptr) {
    if (text != nullptr) dr.mess = text;
    refl_plot_fail(dr, plot_no, kTag, status);
  };
  if (!s.dxf) return;
  std::array<double, 2> c{};
  if (scatterers::get_centre(dr.rim, c) != 0) return fail(" Rim center not found");
  int hst = 0;
  const double r_h = scatterers::reflector_centre_hole_radius(refl, hst);
  if (hst != 0) return fail(" Reflector centre hole not found");
  std::string layer;
  if (objman::om_get_name(refl, layer) != 0) return fail("Object name not found");
  dr.mess = "reflector plot";

  auto rho_at = [&](double phi, double& rho) {
    double d1 = 0, d2 = 0;
    const int rst = scatterers::rim_calc(dr.rim, phi, 0, dr.same_rim, rho, d1, d2);
    dr.same_rim = true;
    return rst;
  };
  auto point = [&](double radius, double phi, Vec3& p) {
    std::array<double, 6> v{};
    const double x = c[0] + radius * std::cos(phi), y = c[1] + radius * std::sin(phi);
    const int zst = scatterers::reflector_calc(refl, x, y, 0, dr.same_surface, v);
    dr.same_surface = true;
    p = {x, y, v[0]};
    return zst;
  };
  dr.same_rim = false;
  double rho0 = 0;
  if (rho_at(0.0, rho0) != 0) return fail();
  const ReflectorPlotRecord& d = *dr.data;
  if (d.obsolete_phi_facets == 0 && d.obsolete_rho_facets == 0) return;
  int n_phi = d.obsolete_phi_facets;
  if (n_phi < 3) {
    const double ratio = rho0 > 0.0 ? s.accuracy / rho0 : 0.0;
    n_phi = ratio > 0.0 ? std::max(36, static_cast<int>(std::floor(core::kTwoPi / ratio))) : 36;
  }
  int n_rho = d.obsolete_rho_facets;
  if (n_rho < 1)
    n_rho = s.accuracy > 0.0
                ? std::max(1, static_cast<int>(std::floor((rho0 - r_h) / s.accuracy)))
                : 11;
  dr.same_surface = false;
  Vec3 centre_point{};
  if (point(0.0, 0.0, centre_point) != 0) return fail();

  const double dphi = core::kTwoPi / n_phi;
  double d_prev = (rho0 - r_h) / n_rho, phi_prev = 0.0;
  int faces = 0, pst = 0;
  for (int j = 1; j <= n_phi; ++j) {
    const double phi = j * dphi;
    double rho = 0;
    if (rho_at(phi, rho) != 0) return fail();
    const double d_j = (rho - r_h) / n_rho;
    Vec3 a{}, b{};
    if (point(r_h, phi_prev, a) != 0 || point(r_h, phi, b) != 0) return fail();
    for (int k = 1; k <= n_rho; ++k) {
      Vec3 cc{}, dd{};
      if (point(r_h + k * d_prev, phi_prev, cc) != 0 || point(r_h + k * d_j, phi, dd) != 0)
        return fail();
      plot::dxf_3dface_plot(a, cc, dd, b, true, 0, layer, "reflector plot");
      a = cc;
      b = dd;
      if (++faces % 1000 == 0) {
        plot::break_plot(pst);
        if (s.break_flag) return;
      }
    }
    d_prev = d_j;
    phi_prev = phi;
  }
}

}  // namespace vexil::objplot
