// objplot/reflector_outlines.cpp — rim and hole outlines, the DXF facet mesh
// and the line buffer of the reflector plot.
#include "objplot/reflector_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The surface point above (x, y); status of the evaluation. The outlines ask
// for first derivatives and use the height only.
int surface_point(int refl, double x, double y, Vec3& p) {
  ReflPlotState& st = refl_plot_state();
  std::array<double, 6> v{};
  const int status = scatterers::reflector_calc(refl, x, y, 1, st.as_be_sur, v);
  st.as_be_sur = true;
  p = {x, y, v[0]};
  return status;
}

// The rim point at parameter t on the surface.
int rim_point(int refl, double t, Vec3& p) {
  ReflPlotState& st = refl_plot_state();
  std::array<double, 2> xy{}, d1{}, d2{};
  const int status = scatterers::rim_calc_xy(st.rim_obj_no, t, 0, st.as_be_rim, xy, d1, d2);
  st.as_be_rim = true;
  if (status != 0) return status;
  return surface_point(refl, xy[0], xy[1], p);
}

// The short-vector scratch arrays, held for the line buffer until destruction.
class LineBuffer {
 public:
  int take() {
    int status = 0;
    numlib::storage_alloc_short_real_vector_i(kLineBufferVertices, status);
    held_ = status == 0;
    refl_plot_state().vertices_in_buffer = 0;
    return status;
  }
  ~LineBuffer() {
    if (held_) numlib::storage_free_short_real_vector();
  }

 private:
  bool held_ = false;
};

}  // namespace

void add_point(const Vec3& p, int pen, int& status) {
  ReflPlotState& st = refl_plot_state();
  int& n = st.vertices_in_buffer;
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

void flush_points(int& status) {
  int& n = refl_plot_state().vertices_in_buffer;
  status = 0;
  if (n < 2) return;
  plot::plot_3d_linestrip(n, numlib::svt1.data(), status);
  n = 0;
}

void rim_refl_plot(int refl, int& status) {
  const char* kTag = "RIM_REFL_PLOT";
  ReflPlotState& st = refl_plot_state();
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  const float hf = 1.0f / (72.0f * static_cast<float>(s.view_resolution_index));
  const double h = hf;
  const double largest = 1.0 / 72.0;
  const double smallest = std::min(h, largest) / 200.0;
  const bool front_end = core::lsi_background;
  auto fail = [&]() { refl_plot_fail(plot_no, kTag, status); };

  double t1 = 0, t2 = 0;
  if (scatterers::rim_section_t(st.rim_obj_no, 1, t1, t2) != 0) return fail();
  st.as_be_rim = false;
  st.as_be_sur = false;
  Vec3 previous{};
  if (rim_point(refl, t1, previous) != 0) return fail();
  st.mess = "reflector rim plot";
  s.colour = 0;

  LineBuffer buffer;
  int pst = 0;
  auto draw = [&](const Vec3& p, int pen) {
    if (front_end) add_point(p, pen, pst);
    else plot::point_3d_plot(p, pen, " ", st.mess, pst);
    return pst;
  };
  if (front_end) {
    if (buffer.take() != 0) {
      core::internal_error = true;
      return fail();
    }
    if (draw(previous, s.ipen3) != 0) return fail();
  } else {
    if (draw(previous, s.ipen3) != 0) return fail();
    st.mess = " ";
  }

  int edge_status = 0;
  const int n_edges = scatterers::rim_no_edges(st.rim_obj_no, edge_status);
  if (edge_status != 0) return fail();
  for (int k = 1; k <= n_edges; ++k) {
    if (scatterers::rim_section_t(st.rim_obj_no, k, t1, t2) != 0) return fail();
    const int m = h > 0.0 ? std::max(1, static_cast<int>(std::floor((t2 - t1) / h)))
                          : 72 * s.view_resolution_index;
    double delta = (t2 - t1) / m;
    double t = t1;
    int counter = 0;
    for (;;) {
      if (++counter > 1000) {
        plot::break_plot(pst);
        counter = 0;
        if (s.break_flag) break;
      }
      // An end within rounding of the edge's end is the end itself.
      const double t_next = t + delta;
      if (t_next >= t2 - 1e-12 * (t2 - t1)) break;
      Vec3 p{};
      if (rim_point(refl, t_next, p) != 0) return fail();
      const double u = distance(p, previous) / s.accuracy;
      if (delta > smallest && u > 1.0) {
        delta = std::clamp(delta / u, smallest, largest);
        continue;
      }
      if (draw(p, s.ipen2) != 0) return fail();
      if (u > 0.0 && u < 0.25) delta = std::clamp(2.0 * delta, smallest, largest);
      t = t_next;
      previous = p;
    }
    // The edge ends at its end point, also after a break.
    if (rim_point(refl, t2, previous) != 0) return fail();
    if (draw(previous, s.ipen2) != 0) return fail();
  }
  if (s.dxf && !front_end && draw(previous, s.ipen1) != 0) return fail();
  if (front_end) {
    flush_points(pst);
    if (pst != 0) return fail();
  }
}

void polygonal_rim_refl_plot(int refl, int& status) {
  const char* kTag = "POLYGONAL_RIM_REFL_PLOT";
  ReflPlotState& st = refl_plot_state();
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  auto fail = [&](const char* text = nullptr, bool internal = false) {
    if (text != nullptr) st.mess = text;
    refl_plot_fail(plot_no, kTag, status, internal);
  };
  int cst = 0;
  const int n = scatterers::rim_no_corner_points(st.rim_obj_no, cst);
  if (cst != 0) return fail(" Number of rim corners not found", true);
  std::array<std::array<double, 2>, 4> corners{};
  if (n >= 1 && scatterers::rim_corner_points(st.rim_obj_no, corners) != 0)
    return fail(" Rim corners not found", true);
  if (n < 1 || n > static_cast<int>(corners.size())) return;

  st.as_be_sur = false;
  Vec3 last{};
  if (surface_point(refl, corners[n - 1][0], corners[n - 1][1], last) != 0) return fail();
  st.mess = "reflector rim plot";
  s.colour = 0;
  int pst = 0;
  plot::point_3d_plot(last, s.ipen3, " ", st.mess, pst);
  if (pst != 0) return fail();
  st.mess = " ";
  for (int k = 0; k < n; ++k) {
    const double ex = corners[k][0] - last[0], ey = corners[k][1] - last[1];
    const double length = std::hypot(ex, ey);
    if (!(length > 0.0)) return fail("xy_distance <= 0.");
    const double e[2] = {ex / length, ey / length};
    const double largest =
        length / std::max(31.0, std::floor(length / s.accuracy));
    const double smallest = largest / 100.0;
    double delta = largest, along = 0.0;
    int counter = 0;
    for (;;) {
      if (++counter > 1000) {
        plot::break_plot(pst);
        counter = 0;
        if (s.break_flag) return;
      }
      const double along_next = along + delta;
      Vec3 p{};
      if (along_next >= length * (1.0 - 1e-12)) {
        if (surface_point(refl, corners[k][0], corners[k][1], p) != 0) return fail();
        plot::point_3d_plot(p, s.ipen2, " ", st.mess, pst);
        if (pst != 0) return fail();
        last = p;
        break;
      }
      if (surface_point(refl, last[0] + delta * e[0], last[1] + delta * e[1], p) != 0)
        return fail();
      const double u = distance(p, last) / s.accuracy;
      if (delta > smallest && u > 1.0) {
        delta = std::clamp(delta / u, smallest, largest);
        continue;
      }
      plot::point_3d_plot(p, s.ipen2, " ", st.mess, pst);
      if (pst != 0) return fail();
      if (u > 0.0 && u < 0.25) delta = std::clamp(2.0 * delta, smallest, largest);
      last = p;
      along = along_next;
    }
  }
  plot::point_3d_plot(last, s.ipen1, " ", st.mess, pst);
  if (pst != 0) return fail();
}

void reflector_hole_plot(int refl, int& status) {
  const char* kTag = "REFLECTOR_HOLE_PLOT";
  ReflPlotState& st = refl_plot_state();
  plot::PlotStream& s = plot::stream();
  status = 0;
  auto fail = [&](const char* text = nullptr) {
    if (text != nullptr) st.mess = text;
    refl_plot_fail(refl, kTag, status);
  };
  int hst = 0;
  const double r = scatterers::reflector_centre_hole_radius(refl, hst);
  if (hst != 0) return fail(" Reflector centre hole not found");
  if (r <= 0.0) return;
  scatterers::RimLimits limits;
  bool recomputed = false;
  if (scatterers::rim_limits(st.rim_obj_no, limits, recomputed) != 0)
    return fail(" Rim limits not found");
  if (!(r < limits.r_min)) return fail("Reflector centre hole must be smaller than the reflector rim");
  std::array<double, 2> c{};
  if (scatterers::get_centre(st.rim_obj_no, c) != 0) return fail(" Rim center not found");

  st.as_be_sur = false;
  Vec3 start{};
  if (surface_point(refl, c[0] + r, c[1], start) != 0) return fail();
  st.mess = "reflector rim hole plot";
  s.colour = 0;
  int pst = 0;
  plot::point_3d_plot(start, s.ipen3, " ", st.mess, pst);
  if (pst != 0) return fail();
  st.mess = " ";

  constexpr double kLargest = std::numbers::pi / 18.0;
  const double ratio = s.accuracy / r;
  const int n = ratio > 0.0 ? std::max(36, static_cast<int>(std::floor(kTwoPi / ratio))) : 36;
  double delta = kTwoPi / n, phi = 0.0;
  Vec3 previous = start;
  bool stepped = false, broken = false;
  for (int round = 0; round < 99 && !stepped; ++round) {
    plot::break_plot(pst);
    if (s.break_flag) {
      broken = true;
      break;
    }
    for (int step = 0; step < 1000; ++step) {
      const double phi_next = phi + delta;
      if (phi_next >= kTwoPi) {
        stepped = true;
        break;
      }
      Vec3 p{};
      if (surface_point(refl, c[0] + r * std::cos(phi_next), c[1] + r * std::sin(phi_next), p) != 0)
        return fail();
      const double u = distance(p, previous) / s.accuracy;
      if (u > 0.0 && (u > 4.0 || u < 0.25)) {
        delta /= std::sqrt(u);
        if (delta <= kLargest) continue;
        delta = kLargest;
      }
      plot::point_3d_plot(p, s.ipen2, " ", st.mess, pst);
      if (pst != 0) return fail();
      previous = p;
      phi = phi_next;
    }
  }
  // The outline is closed at its start point (unless a break cut it short).
  if (!broken) {
    plot::point_3d_plot(start, s.ipen2, " ", st.mess, pst);
    if (pst != 0) return fail();
    previous = start;
  }
  plot::point_3d_plot(previous, s.ipen1, " ", st.mess, pst);
  if (pst != 0) return fail();
}

void refl_plot_get_dxf_plot(int refl, int& status) {
  const char* kTag = "REFL_PLOT_GET_DXF_PLOT";
  ReflPlotState& st = refl_plot_state();
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  auto fail = [&](const char* text = nullptr) {
    if (text != nullptr) st.mess = text;
    refl_plot_fail(plot_no, kTag, status);
  };
  if (!s.dxf) return;
  std::array<double, 2> c{};
  if (scatterers::get_centre(st.rim_obj_no, c) != 0) return fail(" Rim center not found");
  int hst = 0;
  const double r_h = scatterers::reflector_centre_hole_radius(refl, hst);
  if (hst != 0) return fail(" Reflector centre hole not found");
  std::string layer;
  if (objman::om_get_name(refl, layer) != 0) return fail("Object name not found");
  st.mess = "reflector plot";

  auto rho_at = [&](double phi, double& rho) {
    double d1 = 0, d2 = 0;
    const int rst = scatterers::rim_calc(st.rim_obj_no, phi, 0, st.as_be_rim, rho, d1, d2);
    st.as_be_rim = true;
    return rst;
  };
  auto point = [&](double radius, double phi, Vec3& p) {
    std::array<double, 6> v{};
    const double x = c[0] + radius * std::cos(phi), y = c[1] + radius * std::sin(phi);
    const int zst = scatterers::reflector_calc(refl, x, y, 0, st.as_be_sur, v);
    st.as_be_sur = true;
    p = {x, y, v[0]};
    return zst;
  };
  st.as_be_rim = false;
  double rho0 = 0;
  if (rho_at(0.0, rho0) != 0) return fail();
  const ReflectorPlotRecord& d = *st.p_refp;
  if (d.obsolete_phi_facets == 0 && d.obsolete_rho_facets == 0) return;
  int n_phi = d.obsolete_phi_facets;
  if (n_phi < 3) {
    const double ratio = rho0 > 0.0 ? s.accuracy / rho0 : 0.0;
    n_phi = ratio > 0.0 ? std::max(36, static_cast<int>(std::floor(kTwoPi / ratio))) : 36;
  }
  int n_rho = d.obsolete_rho_facets;
  if (n_rho < 1)
    n_rho = s.accuracy > 0.0
                ? std::max(1, static_cast<int>(std::floor((rho0 - r_h) / s.accuracy)))
                : 11;
  st.as_be_sur = false;
  Vec3 centre_point{};
  if (point(0.0, 0.0, centre_point) != 0) return fail();

  const double dphi = kTwoPi / n_phi;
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
