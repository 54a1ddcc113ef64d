// objplot/reflector_surface.cpp — tessellation of a reflector surface cut at
// the rim and the centre hole.
#include "objplot/reflector_surface.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/run_state.hpp"
#include "core/vectors.hpp"
#include "numlib/temporary_storage.hpp"
#include "objplot/reflector_plot.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_strips.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/rim_geometry.hpp"

namespace vexil::objplot {

RimHitFunction ogl_rim_hit = &scatterers::rim_hit;

namespace {

// The most cells of the grid a reflector surface is drawn on (1000 lines each
// way need 9e6).
constexpr double kMaxSurfaceCells = 1e7;

using core::Vec3f;
const char* kTag = "REFL_PLOT_GET_OGL_PLOT";

// A point of the plane (rim-centred or absolute, as the caller says).
struct P2 {
  double x = 0.0, y = 0.0;
};

// A vertex with its height and unit normal.
struct Vertex {
  double x = 0.0, y = 0.0, z = 0.0;
  Vec3f normal{0.0f, 0.0f, 1.0f};
};

// The tessellation of one call: grid, element buffer, strip and the boundary steps.
class Surface {
 public:
  Surface(ReflDrawing& dr, int& status) : dr_(dr), refl_(dr.refl), status_(status) {}
  ~Surface() {
    if (scratch_held_) numlib::storage_free_short_real_vector();
  }

  // The surface; lines_after more lines are to follow it in the plot file.
  int run(long long lines_after) {
    if (start() != 0) return 1;
    long long lines = 0;
    if (plot::stream().file_unit >= 0) {
      if (count_lines(lines) != 0) return 1;
      if (!plot::plot_file_lines_fit(lines + lines_after)) return 0;  // the writer refuses the plot
    }
    if (walk() != 0) return 1;
    return end_step();
  }

  // One boundary triangle (rim-centred corners) in a call of its own.
  int triangle(const std::array<bool, 3>& f, const std::array<std::array<double, 2>, 3>& v) {
    if (start() != 0) return 1;
    if (corners(f[0], f[1], f[2], {v[0][0], v[0][1]}, {v[1][0], v[1][1]}, {v[2][0], v[2][1]}) != 0)
      return fail(" ");
    return end_step();
  }

 private:
  int start() {
    plot::PlotStream& s = plot::stream();
    refl_plot_ogl_grid(dr_, grid_, status_);
    if (status_ != 0) return 1;
    nx_ = grid_.nx;
    ny_ = grid_.ny;
    flags_previous_.assign(static_cast<std::size_t>(nx_) + 3, 0);
    flags_current_.assign(static_cast<std::size_t>(nx_) + 3, 0);

    dr_.same_rim = false;
    double rho0 = 0, d1 = 0, d2 = 0;
    int pst = scatterers::rim_calc(dr_.rim, 0.0, 0, false, rho0, d1, d2);
    dr_.same_rim = true;
    if (pst == 0) {
      dr_.same_surface = false;
      scatterers::reflector_zval(refl_, grid_.centre[0] + rho0, grid_.centre[1], false, pst);
      dr_.same_surface = true;
    }
    s.colour = 0;
    if (pst != 0) return fail(" ");

    // A strip of a whole row (columns 0 ... nx + 1) needs 2 nx + 4 vertices;
    // the elements are emptied at n_alloc vertices.
    n_alloc_ = grid_.n_alloc;
    int sst = 0;
    numlib::storage_alloc_short_real_vector_i(std::max(n_alloc_, 2 * nx_ + 4), sst);
    if (sst != 0) return fail(" Insufficient temporary memory");
    scratch_held_ = true;
    positions_ = numlib::svt1.data();
    normals_ = numlib::svt2.data();
    kinds_.assign(static_cast<std::size_t>(n_alloc_), 0);
    return 0;
  }

  int fail(const char* text) {
    if (text != nullptr) dr_.mess = text;
    refl_plot_fail(dr_, plot::stream().obj_plot_no, kTag, status_);
    return 1;
  }
  int end_step() { return empty_triquad_buffer() != 0 ? fail(" ") : 0; }

  // ---- surface values ----
  int surface(double x, double y, Vertex& v) {
    std::array<double, 6> d{};
    const int zst = scatterers::reflector_calc(refl_, x, y, 1, dr_.same_surface, d);
    dr_.same_surface = true;
    if (zst != 0) return 1;
    const double w = 1.0 / std::sqrt(1.0 + d[1] * d[1] + d[2] * d[2]);
    v = {x, y, d[0],
         {static_cast<float>(-d[1] * w), static_cast<float>(-d[2] * w), static_cast<float>(w)}};
    return 0;
  }
  Vertex absolute(const P2& rim_centred) const {
    return {rim_centred.x + grid_.centre[0], rim_centred.y + grid_.centre[1], 0.0, {}};
  }
  int surface_at(const P2& rim_centred, Vertex& v) {
    const Vertex a = absolute(rim_centred);
    return surface(a.x, a.y, v);
  }

  // ---- inside test ----
  int inside(double x, double y, bool& in) {
    const double x_rim = x - grid_.centre[0];
    const double y_rim = y - grid_.centre[1];
    const double d2 = x_rim * x_rim + y_rim * y_rim;
    in = false;
    if (d2 > grid_.rho_max_sq || d2 < grid_.radius_hole_sq) return 0;
    if (d2 < grid_.rho_min * grid_.rho_min) {
      in = true;
      return 0;
    }
    double rho = 0, d1 = 0, dd = 0;
    const int rst =
        scatterers::rim_calc(dr_.rim, std::atan2(y_rim, x_rim), 0, dr_.same_rim, rho, d1, dd);
    dr_.same_rim = true;
    if (rst != 0) return 1;
    in = d2 <= rho * rho + grid_.eps;
    return 0;
  }

  // ---- element buffer ----
  int add(const Vertex* v, int n) {
    if (counting_) {
      counted_ += n;
      return 0;
    }
    if (vertices_ + n > n_alloc_ && empty_triquad_buffer() != 0) return 1;
    kinds_[static_cast<std::size_t>(elements_++)] = n;
    for (int k = 0; k < n; ++k) {
      positions_[vertices_] = {static_cast<float>(v[k].x), static_cast<float>(v[k].y),
                               static_cast<float>(v[k].z)};
      normals_[vertices_] = v[k].normal;
      ++vertices_;
    }
    return 0;
  }
  int add_triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    const Vertex v[3] = {a, b, c};
    return add(v, 3);
  }
  int add_quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const Vertex v[4] = {a, b, c, d};
    return add(v, 4);
  }
  int empty_triquad_buffer() {
    int st = 0;
    if (elements_ >= 1) {
      if (ogl_trace != nullptr) {
        ogl_trace->buffer_vertices.push_back(vertices_);
        ogl_trace->buffer_elements.push_back(elements_);
        ogl_trace->buffer_kinds.emplace_back(kinds_.begin(), kinds_.begin() + elements_);
      }
      plot::plot_3d_triquad(elements_, positions_, normals_, kinds_.data(), st);
    }
    elements_ = 0;
    vertices_ = 0;
    return st;
  }

  // ---- quad strip ----
  void add_rung(double x, double y0, double y1) {
    positions_[strip_vertices_++] = {static_cast<float>(x), static_cast<float>(y0), 0.0f};
    positions_[strip_vertices_++] = {static_cast<float>(x), static_cast<float>(y1), 0.0f};
  }
  int flush_strip() {
    strip_open_ = false;
    if (counting_) return 0;
    for (int k = 0; k < strip_vertices_; ++k) {
      Vertex v;
      if (surface(positions_[k][0], positions_[k][1], v) != 0) return 1;
      positions_[k][2] = static_cast<float>(v.z);
      normals_[k] = v.normal;
    }
    if (ogl_trace != nullptr) ogl_trace->strip_vertices.push_back(strip_vertices_);
    int st = 0;
    plot::plot_3d_compressed_quadstrip(strip_vertices_, positions_, normals_, st);
    strip_vertices_ = 0;
    return st;
  }

  // ---- cell walk ----
  // Counting, the same walk adds up the vertex lines the drawing writes
  // instead: a strip's rungs and every triangle and quadrilateral of the
  // cells cut by the rim or the hole, nothing drawn and no break polled.
  int walk() {
    const plot::PlotStream& s = plot::stream();
    // Flags of column c (-1 ... nx + 1) of a row.
    auto at = [](std::vector<char>& row, int c) -> char& { return row[static_cast<std::size_t>(c + 1)]; };
    std::fill(flags_previous_.begin(), flags_previous_.end(), 0);
    std::fill(flags_current_.begin(), flags_current_.end(), 0);
    for (int j = 0; j <= ny_ + 1; ++j) {
      const double y1 = grid_.y_lo + j * grid_.dy, y0 = y1 - grid_.dy;
      if (!counting_) {
        int pst = 0;
        plot::break_plot(pst);
        if (s.break_flag) return 0;
      }
      at(flags_previous_, -1) = 0;
      at(flags_current_, -1) = 0;
      for (int i = 0; i <= nx_ + 1; ++i) {
        const double x1 = grid_.x_lo + i * grid_.dx, x0 = x1 - grid_.dx;
        bool in = false;
        if (inside(x1, y1, in) != 0) return fail(" ");
        at(flags_current_, i) = in;
        const bool ll = at(flags_previous_, i - 1), lr = at(flags_previous_, i);
        const bool ul = at(flags_current_, i - 1), ur = in;
        if (ll && lr && ul && ur) {
          if (counting_) {
            counted_ += strip_open_ ? 2 : 4;  // a rung, the first cell two
            strip_open_ = true;
            continue;
          }
          if (!strip_open_) {
            if (empty_triquad_buffer() != 0) return fail(" ");
            strip_open_ = true;
            strip_vertices_ = 0;
            add_rung(x0, y0, y1);
          }
          add_rung(x1, y0, y1);
          continue;
        }
        if (strip_open_ && flush_strip() != 0) return fail(" ");
        // A failure inside a boundary cell ends the call with its report: the
        // upper-left and the lower-right triangle of the cell.
        if (half_cell({ll, ul, ur}, {P2{x0, y0}, P2{x0, y1}, P2{x1, y1}}, {1, 2, 0}) != 0 ||
            half_cell({ll, lr, ur}, {P2{x0, y0}, P2{x1, y0}, P2{x1, y1}}, {1, 0, 2}) != 0)
          return fail(" ");
      }
      // On very fine grids column nx + 1 can lie inside the rim: a row's strip
      // ends with the row.
      if (strip_open_ && flush_strip() != 0) return fail(" ");
      flags_previous_.swap(flags_current_);
    }
    return 0;
  }

  // The vertex lines the drawing writes: the walk counting. 1 after the report.
  int count_lines(long long& lines) {
    counting_ = true;
    counted_ = 0;
    const int rc = walk();
    counting_ = false;
    lines = counted_;
    return rc;
  }

  // One triangle of a cell (absolute corners, the lower-left first): whole when
  // its corners are all inside, else its inside part, with the corners handed
  // to the boundary search in the order cut.
  int half_cell(const std::array<bool, 3>& in, const std::array<P2, 3>& v,
                const std::array<int, 3>& cut) {
    if (!in[0] && !in[1] && !in[2]) return 0;
    if (in[0] && in[1] && in[2]) {
      if (counting_) {
        counted_ += 3;
        return 0;
      }
      Vertex a, b, c;
      if (surface(v[0].x, v[0].y, a) != 0 || surface(v[1].x, v[1].y, b) != 0 ||
          surface(v[2].x, v[2].y, c) != 0)
        return 1;
      return add_triangle(a, b, c);
    }
    const double cx = grid_.centre[0], cy = grid_.centre[1];
    auto rim_centred = [&](int k) { return P2{v[k].x - cx, v[k].y - cy}; };
    return corners(in[cut[0]], in[cut[1]], in[cut[2]], rim_centred(cut[0]), rim_centred(cut[1]),
                   rim_centred(cut[2]));
  }

  // ---- boundary triangle ----
  // Where the boundary (rim, or hole edge) crosses Q -> X, rim-centred; code
  // -3 (Q = X), -1 (at Q or none near X), -2 (at X or beyond), 1 (between).
  int corners_cut(const P2& q, const P2& x, P2& crossing, int& code) {
    const double ex = x.x - q.x, ey = x.y - q.y;
    const double eps = grid_.eps;
    if (ex * ex + ey * ey < eps) {
      code = -3;
      crossing = q;
      return 0;
    }
    const double length = std::sqrt(ex * ex + ey * ey);
    const double dx = ex / length, dy = ey / length;
    double t_lo = 0.0, t_hi = length;
    int count = 1;
    bool start_inside = false;
    if (ogl_rim_hit(dr_.rim, dr_.same_rim, q.x, q.y, grid_.rho_max_sq, dx, dy, t_lo, t_hi, count,
                    start_inside) != 0)
      return 1;
    double t = start_inside ? t_hi : t_lo;
    if (grid_.ex_hole && count == 0) {
      double t1 = 0, t2 = 0;
      int hits = 0;
      bool in_hole = false;
      scatterers::circle_hit(q.x, q.y, dx, dy, grid_.radius_hole_sq, t1, t2, hits, in_hole);
      if (hits >= 1 && t1 < length) {
        count = 1;
        t = in_hole ? t2 : t1;
      }
    }
    crossing = {q.x + t * dx, q.y + t * dy};
    if (count == 0) code = t_lo <= eps ? -1 : -2;
    else if (t < eps) code = -1;
    else if (t <= length - eps) code = 1;
    else code = -2;
    return 0;
  }

  int corners(bool f1, bool f2, bool f3, const P2& v1, const P2& v2, const P2& v3) {
    P2 q, a, b;
    bool q_in = false;
    if (f1 == f2) {
      q = v3; a = v1; b = v2; q_in = f3;
    } else if (f1 == f3) {
      q = v2; a = v3; b = v1; q_in = f2;
    } else {
      q = v1; a = v2; b = v3; q_in = f1;
    }
    auto nothing = [this]() {
      if (ogl_trace != nullptr && !counting_) ogl_trace->corner_steps.push_back(0);
      return 0;
    };
    P2 c1, c2;
    int code1 = 0, code2 = 0;
    bool edge_walk = false;
    if (corners_cut(q, a, c1, code1) != 0) return 1;
    if (code1 < 0) {
      if (q_in && code1 == -1) return nothing();
      c1 = a;
      if (!q_in) edge_walk = true;
    }
    if (corners_cut(q, b, c2, code2) != 0) return 1;
    if (code2 == -1) {
      if (q_in || code1 != -2) return nothing();
      c2 = b;
      q_in = true;
      edge_walk = true;
    } else if (code2 == -2) {
      if (q_in) {
        c2 = b;
      } else {
        if (code1 == -2) return nothing();
        q = c1;
        c1 = a;
        c2 = b;
        q_in = true;
        edge_walk = true;
      }
    } else if (!q_in && code1 == -2) {
      q = c2;
      c2 = b;
      q_in = true;
    }

    Vertex vc1, vc2;
    if (surface_at(c1, vc1) != 0 || surface_at(c2, vc2) != 0) return 1;
    const double gap = std::sqrt((vc2.x - vc1.x) * (vc2.x - vc1.x) + (vc2.y - vc1.y) * (vc2.y - vc1.y) +
                                 (vc2.z - vc1.z) * (vc2.z - vc1.z));
    if (gap <= grid_.eps) return nothing();
    const double accuracy = plot::stream().accuracy;
    const double steps = accuracy > 0.0 ? std::floor(gap / accuracy) : 1.0;
    const int m = static_cast<int>(std::clamp(steps, 1.0, 1000.0));
    if (ogl_trace != nullptr && !counting_) ogl_trace->corner_steps.push_back(m);

    Vertex va, vb, vq;
    if (!q_in && (surface_at(a, va) != 0 || surface_at(b, vb) != 0)) return 1;
    if (q_in && surface_at(q, vq) != 0) return 1;
    Vertex c_prev = vc1, p_prev = va;
    for (int k = 1; k <= m; ++k) {
      const double f = static_cast<double>(k) / m;
      const P2 p{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
      P2 ck = p;
      if (!edge_walk) {
        int code = 0;
        if (corners_cut(q, p, ck, code) != 0) return 1;
        if (code != 1) {
          if (corners_cut(q, {2.0 * p.x - q.x, 2.0 * p.y - q.y}, ck, code) != 0) return 1;
          if (code != 1) continue;
        }
      }
      Vertex vck;
      if (surface_at(ck, vck) != 0) return 1;
      if (q_in) {
        if (add_triangle(vq, c_prev, vck) != 0) return 1;
      } else {
        Vertex vp;
        if (surface_at(p, vp) != 0) return 1;
        vp.z = va.z + f * (vb.z - va.z);  // on the straight edge A-B
        if (add_quad(c_prev, vck, vp, p_prev) != 0) return 1;
        p_prev = vp;
      }
      c_prev = vck;
    }
    return 0;
  }

  ReflDrawing& dr_;
  int refl_;
  int& status_;
  OglGrid grid_;
  // Inside flags of the last row of grid points and of the current one.
  std::vector<char> flags_previous_, flags_current_;
  int nx_ = 0, ny_ = 0, n_alloc_ = 0;
  bool scratch_held_ = false;
  Vec3f* positions_ = nullptr;
  Vec3f* normals_ = nullptr;
  std::vector<int> kinds_;
  int vertices_ = 0, elements_ = 0;
  bool strip_open_ = false;
  int strip_vertices_ = 0;
  bool counting_ = false;  // the walk counts lines (counted_) instead of drawing
  long long counted_ = 0;
};

}  // namespace

void refl_plot_ogl_grid(ReflDrawing& dr, OglGrid& g, int& status) {
  const plot::PlotStream& s = plot::stream();
  status = 0;
  auto fail = [&](const std::string& text) {
    dr.mess = text;
    refl_plot_fail(dr, s.obj_plot_no, kTag, status);
  };
  if (scatterers::get_centre(dr.rim, g.centre) != 0) return fail(" Rim center not found");
  int hst = 0;
  const double r_h = scatterers::reflector_centre_hole_radius(dr.refl, hst);
  if (hst != 0) return fail(" Reflector centre hole not found");
  g.ex_hole = r_h > 0.0;
  g.radius_hole_sq = g.ex_hole ? r_h * r_h : 0.0;
  scatterers::RimLimits lim;
  bool recomputed = false;
  if (scatterers::rim_limits(dr.rim, lim, recomputed) != 0)
    return fail(" Rim limits not found");
  const double o = lim.x_max - lim.x_min, u = lim.y_max - lim.y_min;
  g.eps = 1e-12 * std::max(o, u);
  g.rho_min = lim.r_min;
  const double rho_max = lim.r_max * (1.0 + g.eps);
  g.rho_max_sq = rho_max * rho_max;
  double x_lo = lim.x_min + 1e-8 * o, x_hi = lim.x_max - 1e-8 * o;
  double y_lo = lim.y_min + 1e-8 * u, y_hi = lim.y_max - 1e-8 * u;
  const double wx = x_hi - x_lo, wy = y_hi - y_lo;
  int n_x = 12, n_y = 12;
  if (g.ex_hole) {
    const double w = lim.r_min - r_h;
    double c_x = o, c_y = u;
    if (w < o) {
      c_x = w / 2.0;
      n_x = std::max(12, static_cast<int>(std::floor(wx / c_x)));
    }
    if (w < u) {
      c_y = w / 2.0;
      n_y = std::max(12, static_cast<int>(std::floor(wy / c_y)));
    }
    const double shrink = 0.99f;
    if (r_h <= c_x) n_x = std::max(12, static_cast<int>(std::ceil(wx / (shrink * r_h))));
    if (r_h <= c_y) n_y = std::max(12, static_cast<int>(std::ceil(wy / (shrink * r_h))));
  }
  const double margin = 0.001f;
  const double v_x = wx / n_x * margin, v_y = wy / n_y * margin;
  x_lo += v_x;
  x_hi -= v_x;
  y_lo += v_y;
  y_hi -= v_y;
  const int r = s.view_resolution_index;
  const ReflectorPlotRecord& d = *dr.data;
  g.nx = d.x_lines >= 1 ? r * (d.x_lines + 1) * std::max(3, n_x / (d.x_lines + 1)) : r * n_x;
  g.ny = d.y_lines >= 1 ? r * (d.y_lines + 1) * std::max(3, n_y / (d.y_lines + 1)) : r * n_y;
  // The surface is drawn cell by cell: a grid finer than any drawing needs
  // (many lines both ways) is refused before a cell is drawn.
  if (static_cast<double>(g.nx) * g.ny > kMaxSurfaceCells)
    return fail(" x_lines and y_lines ask for more than " +
                std::to_string(static_cast<long long>(kMaxSurfaceCells)) +
                " surface cells, the largest count allowed");
  g.x_lo = x_lo;
  g.y_lo = y_lo;
  g.dx = (x_hi - x_lo) / g.nx;
  g.dy = (y_hi - y_lo) / g.ny;
  g.n_alloc = std::max(2 * g.nx + 2, 500);
}

void refl_plot_get_ogl_plot(ReflDrawing& dr, int& status, long long lines_after) {
  status = 0;
  Surface surface(dr, status);
  surface.run(lines_after);
}

void refl_plot_ogl_triangle(ReflDrawing& dr, const std::array<bool, 3>& inside,
                            const std::array<std::array<double, 2>, 3>& corners, int& status) {
  status = 0;
  Surface surface(dr, status);
  surface.triangle(inside, corners);
}

}  // namespace vexil::objplot
