// plot/plot_cones.cpp — cone and horn primitives.
#include "plot/plot_cones.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "numlib/temporary_storage.hpp"
#include "plot/plot_circles.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_strips.hpp"

namespace vexil::plot {
namespace {

const std::string kBlank132(132, ' ');

bool blank(const std::string& s) { return core::trim(s).empty(); }

// Returns the scratch vector group on every exit of its scope.
class ScratchVectors {
 public:
  // The group is freed only if this allocation succeeded, so users must test held() before they
  // touch the arrays.
  explicit ScratchVectors(int n) {
    int status = 0;
    numlib::storage_alloc_short_real_vector_i(n, status);
    held_ = status == 0;
  }
  ~ScratchVectors() {
    if (held_) numlib::storage_free_short_real_vector();
  }
  ScratchVectors(const ScratchVectors&) = delete;
  ScratchVectors& operator=(const ScratchVectors&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// Strip of a section: vertex 2i on radius r2 in z2, vertex 2i+1 on r1 in z1,
// the rung normals perpendicular to the generatrix.
void build_section(double r1, double r2, double z1, double z2, int n, Vec3f* pos, Vec3f* nor) {
  // Both arrays need 2n + 2 entries. The last rung is computed at angle 0, not 2 pi, so it equals
  // the first exactly and the strip closes without a gap.
  for (int i = 0; i <= n; ++i) {
    const double phi = 2.0 * core::kPi * (i == n ? 0 : i) / n;
    const double c = std::cos(phi), s = std::sin(phi);
    pos[2 * i] = {static_cast<float>(r2 * c), static_cast<float>(r2 * s), static_cast<float>(z2)};
    pos[2 * i + 1] = {static_cast<float>(r1 * c), static_cast<float>(r1 * s), static_cast<float>(z1)};
    const float dx = pos[2 * i + 1][0] - pos[2 * i][0];
    const float dy = pos[2 * i + 1][1] - pos[2 * i][1];
    const float dz = pos[2 * i + 1][2] - pos[2 * i][2];
    const float cf = static_cast<float>(c), sf = static_cast<float>(s);
    // At angle 0 this is (dz, 0, -dx), perpendicular to the rung (dx, 0, dz). It points outwards
    // when z1 is above z2 and inwards when it is below, so the order of the planes decides the lit
    // side. A section with equal radii and equal planes keeps a zero normal.
    Vec3f nv{cf * dz, sf * dz, -(cf * dx + sf * dy)};
    const float len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
    if (len > 0.0f) nv = {nv[0] / len, nv[1] / len, nv[2] / len};
    nor[2 * i] = nv;
    nor[2 * i + 1] = nv;
  }
}

// A point of the generatrix direction d_i = (cos, -sin, 0) at radius r in plane z.
Vec3 line_point(double r, double phi, double z) { return {r * std::cos(phi), -r * std::sin(phi), z}; }

// The generatrix lines of the outlines, with the pens as they are set.
void generatrix_lines(double r_a, double r_m, double r_b, double z_a, double z_m, double z_b,
                      int n) {
  // The lines run round in the opposite sense to the rings, but n equal steps reach the same n
  // directions: of 6 lines, number 5 at -300 degrees meets the polygon corner at 60. The pens are
  // read here, so they must be set before the call.
  const PlotStream& s = stream();
  for (int i = 0; i < n; ++i) {
    const double phi = 2.0 * core::kPi * i / n;
    d3_plot(current_def_plot(), line_point(r_a, phi, z_a), s.ipen3, s.colour, kBlank132, kBlank132);
    d3_plot(current_def_plot(), line_point(r_m, phi, z_m), s.ipen2, s.colour, kBlank132, kBlank132);
    d3_plot(current_def_plot(), line_point(r_b, phi, z_b), s.ipen1, s.colour, kBlank132, kBlank132);
  }
}

// Appends n + 1 points, the last an exact copy of the first, so a mesh row closes; callers
// therefore declare n + 1 columns.
void ring_points(std::vector<Vec3>& out, double r, double z, int n) {
  for (int j = 0; j <= n; ++j) {
    const double phi = 2.0 * core::kPi * (j % n) / n;
    out.push_back({r * std::cos(phi), r * std::sin(phi), z});
  }
}

void labelled_origin(const std::string& label, const std::string& title) {
  int status = 0;
  point_3d_plot({0, 0, 0}, stream().ipen3, label, title, status);
}

}  // namespace

void dxf_mesh_plot(const std::string& layer, const std::string& comment, int colour_number,
                   int rows, int columns, const std::vector<Vec3>& vertices) {
  // The vertices must come row by row and number rows times columns, since the header announces
  // these counts. The header takes 16 lines, a vertex 14 and the end 2; cone_3d_plot_file_lines
  // counts on these figures and has to change with them.
  const std::string lay = trimmed_layer(layer);
  const std::string col = dxf_int(colour_number);
  dxf_comment(comment);
  for (const std::string& l :
       {std::string("  0"), std::string("POLYLINE"), std::string("  8"), lay, std::string(" 39"),
        dxf_real(stream().thickness), std::string(" 62"), col, std::string(" 66"),
        std::string("  1"), std::string(" 70"), std::string(" 16"), std::string(" 71"),
        dxf_int(rows), std::string(" 72"), dxf_int(columns)})
    dxf_line(l);
  for (const Vec3& p : vertices) {
    // Vertices arrive in drawing coordinates and are written in the local coordinates of the plot
    // frame.
    Vec3 q;
    core::vtrans_p_d(plot_frame(), core::kPointToLocal, p, q);
    for (const std::string& l :
         {std::string("  0"), std::string("VERTEX"), std::string("  8"), lay, std::string(" 62"),
          col, std::string(" 10"), dxf_real(q[0]), std::string(" 20"), dxf_real(q[1]),
          std::string(" 30"), dxf_real(q[2]), std::string(" 70"), std::string(" 64")})
      dxf_line(l);
  }
  dxf_line("  0");
  dxf_line("SEQEND");
}

void cone_3d_plot(const std::string& label, const std::string& title, double r_a, double r_m,
                  double r_b, double l_f, double l_b, double z_a, int n_lines, int n_seg,
                  int& status, bool has_eps, double eps) {
  const PlotStream& s = stream();
  status = 0;
  if (s.dxf) {
    cone_dxf_plot(label, title, r_a, r_m, r_b, l_f, l_b, z_a, n_lines);
    return;
  }
  // The planes go downwards from z_a: z_a = 0, l_f = 3 and l_b = 2 put them at 0, -3 and -5.
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  if (s.ogl) {
    // In this mode the labelled origin is left out for the front end. The outlines below are drawn
    // on top of the shaded sections.
    if (!core::lsi_background && !blank(label)) labelled_origin(label, title);
    cone_ogl_plot(r_a, r_m, z_a, z_m, n_seg, has_eps, eps);
    if (l_b > 0.0) cone_ogl_plot(r_m, r_b, z_m, z_b, n_seg, has_eps, eps);
  } else if (!blank(label)) {
    labelled_origin(label, title);
  }
  cone_xyz_plot(r_a, r_m, r_b, l_f, l_b, z_a, n_lines, status);
}

// Repeats the conditions of cone_3d_plot and the routines it calls, so a change in what they write
// must be made here too.
long long cone_3d_plot_file_lines(bool labelled, double r_a, double r_m, double r_b, double l_f,
                                  double l_b, int n_lines, int n_seg) {
  const PlotStream& s = stream();
  if (s.dxf) {
    if (n_lines < 3) return 0;
    // The same row tests as in cone_dxf_plot. Three rows with 12 lines give 20 + 3 * 13 * 14 =
    // 566.
    const long long rows = (r_a > 0.0 ? 1 : 0) + (r_m > 0.0 || l_f != 0.0 ? 1 : 0) + (r_b > 0.0 ? 1 : 0);
    if (rows == 0) return 0;
    // The comment (2 lines), the polyline header (16) and its end (2), 14 lines a mesh vertex.
    return 20 + rows * (n_lines + 1LL) * 14;
  }
  // Three positive radii at resolution index 1 give 3 * 42 = 126 lines, and 8 generatrices add 24:
  // 150 without label and shading.
  long long lines = 0;
  if (labelled && (!s.ogl || !core::lsi_background)) lines += 2;  // the labelled origin
  if (s.ogl && n_seg >= 3) lines += (2LL * n_seg + 2) * (l_b > 0.0 ? 2 : 1);  // the shaded sections
  // An outline circle of each radius: its first and last point and the points of four quarters.
  for (const double r : {r_a, r_m, r_b})
    if (r > 0.0) lines += 2 + 4LL * ellipse_points_per_quarter();
  // One vertex line a generatrix point, three points a generatrix.
  if (n_lines > 0) lines += 3LL * n_lines;
  return lines;
}

void cone_xyz_plot(double r_a, double r_m, double r_b, double l_f, double l_b, double z_a,
                   int n_lines, int& status) {
  status = 0;
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  // A radius of 0 is a tip or a missing end and gets no circle.
  for (const auto& [r, z] : {std::pair{r_a, z_a}, std::pair{r_m, z_m}, std::pair{r_b, z_b}})
    if (r > 0.0) plane_ellipse_plot(current_def_plot(), {0, 0, z}, {r, 0, 0}, {0, r, 0});
  if (n_lines > 0) {
    if (stream().ogl) set_ipen_ogl_lines();
    generatrix_lines(r_a, r_m, r_b, z_a, z_m, z_b, n_lines);
  }
  // Done on every path, so the caller is left with these pens whether or not lines were drawn.
  set_ipen_xyz_lines();
}

// One shaded section. If the scratch vectors are not available it is left out silently, and the
// stream colour stays as it was.
void cone_ogl_plot(double r1, double r2, double z1, double z2, int n, bool has_eps, double eps) {
  if (n < 3) return;
  {
    ScratchVectors scratch(2 * n + 2);
    if (!scratch.held()) return;
    build_section(r1, r2, z1, z2, n, numlib::svt1.data(), numlib::svt2.data());
    PlotStream& s = stream();
    if (has_eps) {
      // The eps colour has to be in the stream before the strip is sent; resetting it to 0
      // afterwards keeps it off whatever is drawn next.
      s.colour = -200;
      eps_to_rgb(eps, s.rgb_colour);
    } else {
      s.colour = 0;
    }
    int status = 0;
    plot_3d_compressed_quadstrip(2 * n + 2, numlib::svt1.data(), numlib::svt2.data(), status);
  }
  stream().colour = 0;
}

void cone_dxf_plot(const std::string& label, const std::string& title, double r_a, double r_m,
                   double r_b, double l_f, double l_b, double z_a, int n_lines) {
  // n_lines serves as the number of mesh facets round the axis here, and fewer than 3 enclose
  // nothing.
  if (n_lines < 3) return;
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  std::vector<Vec3> vertices;
  int rows = 0;
  if (r_a > 0.0) {
    ring_points(vertices, r_a, z_a, n_lines);
    ++rows;
  }
  // With l_f not 0 the middle row is kept even at radius 0, as a row of coincident points, so a
  // pointed cone still has two rows to span its surface. With both 0 it would add nothing.
  if (r_m > 0.0 || l_f != 0.0) {
    ring_points(vertices, r_m, z_m, n_lines);
    ++rows;
  }
  if (r_b > 0.0) {
    ring_points(vertices, r_b, z_b, n_lines);
    ++rows;
  }
  if (rows == 0) return;
  PlotStream& s = stream();
  remember_layer(s.layers.cone, label);
  s.color_dxf = dxf_colour_of(s.colour);
  dxf_mesh_plot(s.layers.cone, title, s.color_dxf, rows, n_lines + 1, vertices);
}

void cone_gui_plot(double r1, double r2, double z1, double z2, int n_lines, int n_seg) {
  if (n_seg < 3) return;
  {
    // Sized for the larger of the two counts; the strip and its copy need 2 n_seg + 2 entries
    // each.
    ScratchVectors scratch(2 * std::max(n_seg, n_lines) + 2);
    if (!scratch.held()) return;
    stream().colour = 0;
    Vec3f* pos = numlib::svt1.data();
    Vec3f* nor = numlib::svt2.data();
    Vec3f* copy = numlib::svt3.data();
    build_section(r1, r2, z1, z2, n_seg, pos, nor);
    std::copy(pos, pos + 2 * n_seg + 2, copy);
    int status = 0;
    plot_3d_compressed_quadstrip(2 * n_seg + 2, pos, nor, status);
    // The rings, from the copy (the strip has transformed its arrays).
    for (const auto& [r, offset] : {std::pair{r2, 0}, std::pair{r1, 1}}) {
      if (r <= 1e-8) continue;
      // The normals are no longer needed once the strip is sent, so their array serves as the
      // point buffer. Even entries of the copy form the ring of r2, odd ones that of r1.
      for (int i = 0; i <= n_seg; ++i) nor[i] = copy[2 * i + offset];
      plot_3d_linestrip(n_seg + 1, nor, status);
    }
    set_ipen_ogl_lines();
    // A failed strip or ring does not stop the lines, but the first failed line ends the loop.
    status = 0;
    for (int k = 0; k < n_lines && status == 0; ++k) {
      const double psi = 2.0 * core::kPi * k / n_lines;
      const double c = std::cos(psi), s = std::sin(psi);
      // Both points are set anew in each round, as the array cannot be relied on after a line
      // strip was sent from it.
      nor[0] = {static_cast<float>(r2 * c), static_cast<float>(r2 * s), static_cast<float>(z2)};
      nor[1] = {static_cast<float>(r1 * c), static_cast<float>(r1 * s), static_cast<float>(z1)};
      plot_3d_linestrip(2, nor, status);
    }
    set_ipen_xyz_lines();
  }
  stream().colour = 0;
}

void multigonal_cone_plot(const std::string& label, const std::string& title, double r_a,
                          double r_m, double r_b, double l_f, double l_b, double z_a, int n_sides,
                          int& status) {
  const PlotStream& s = stream();
  status = 0;
  if (s.dxf) {
    cone_dxf_plot(label, title, r_a, r_m, r_b, l_f, l_b, z_a, n_sides);
    return;
  }
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  if (s.ogl) {
    // Using n_sides as the segment count gives flat facets whose edges fall on the polygon corners
    // and lines drawn next. Unlike in cone_3d_plot, the second section does not depend on l_b, and
    // the label is not plotted in this mode.
    cone_ogl_plot(r_a, r_m, z_a, z_m, n_sides);
    cone_ogl_plot(r_m, r_b, z_m, z_b, n_sides);
    set_ipen_ogl_lines();
    multigonal_cone_xyz_plot(r_a, r_m, r_b, l_f, l_b, z_a, n_sides, status);
    set_ipen_xyz_lines();
    return;
  }
  if (!blank(label)) labelled_origin(label, title);
  multigonal_cone_xyz_plot(r_a, r_m, r_b, l_f, l_b, z_a, n_sides, status);
}

void multigonal_cone_xyz_plot(double r_a, double r_m, double r_b, double l_f, double l_b,
                              double z_a, int n_sides, int& status) {
  status = 0;
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  // Fewer than 1 side: no polygons and no lines.
  if (n_sides < 1) return;
  // The normal has length 1, as plane_multigonal_plot needs for equal sides.
  for (const auto& [r, z] : {std::pair{r_a, z_a}, std::pair{r_m, z_m}, std::pair{r_b, z_b}})
    if (r > 0.0) plane_multigonal_plot(current_def_plot(), {0, 0, z}, {0, 0, 1}, r, n_sides);
  generatrix_lines(r_a, r_m, r_b, z_a, z_m, z_b, n_sides);
}

}  // namespace vexil::plot
