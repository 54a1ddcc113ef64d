// plot/plot_solids.cpp — frustum, elliptic-cone, rectangular-horn and box primitives.
#include "plot/plot_solids.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "objman/om_error.hpp"
#include "plot/plot_circles.hpp"
#include "plot/plot_cones.hpp"
#include "plot/plot_faces.hpp"
#include "plot/plot_lines.hpp"

namespace vexil::plot {
namespace {

// Draws elliptic cones, conical frustums, rectangular horns and boxes into the plot stream. The
// entry routines read the stream's mode flags, with DXF tested first, then shaded output, and the
// line plot as the remaining case. The DXF writers gather rings or rectangles row by row into one
// vertex list and hand it over as a single mesh. Shaded output sends facets first and then lays
// the line drawing over them, between a switch to the overlay pens and a switch back. The line
// writers take their pens from the stream while they draw, so the pens must be set before they are
// called.
const std::string kBlank132(132, ' ');

bool blank(const std::string& s) { return core::trim(s).empty(); }

// A shaded band between two rims or a fan from an apex, n steps from angle 0.
// radius1/radius2 give the polar radius of each rim (negative: the rim is the apex).
template <class R1, class R2>
void shaded_section(double z1, double z2, int n, R1 radius1, R2 radius2) {
  auto point = [](double r, double phi, double z) {
    return Vec3{r * std::cos(phi), r * std::sin(phi), z};
  };
  // A negative radius marks an apex, and it is tested at angle 0 only, so a radius function must
  // keep the same sign at every angle.
  const bool apex1 = radius1(0.0) < 0.0, apex2 = radius2(0.0) < 0.0;
  if (n < 3 || (apex1 && apex2)) return;
  Vec3 prev1 = point(std::max(0.0, radius1(0.0)), 0.0, z1);
  Vec3 prev2 = point(std::max(0.0, radius2(0.0)), 0.0, z2);
  for (int i = 1; i <= n; ++i) {
    // The last step goes back to angle 0 instead of 2 pi, so the closing facet ends on exactly the
    // coordinates the first one started from. With n = 4 the angles are 0, 90, 180, 270 and 0
    // degrees.
    const double phi = 2.0 * core::kPi * (i == n ? 0 : i) / n;
    // An apex keeps its first point for the whole loop; the clamp to 0 above has placed it on the
    // axis.
    const Vec3 new1 = apex1 ? prev1 : point(radius1(phi), phi, z1);
    const Vec3 new2 = apex2 ? prev2 : point(radius2(phi), phi, z2);
    if (apex1)
      ogl_triangle_plot(prev2, new2, {0, 0, z1});
    else if (apex2)
      ogl_triangle_plot(prev1, new1, {0, 0, z2});
    else
      ogl_3dface_plot(prev1, new1, new2, prev2);
    prev1 = new1;
    prev2 = new2;
  }
}

// The rectangle corners 1 (a, b), 2 (a, -b), 3 (-a, -b), 4 (-a, b) in plane z.
std::vector<Vec3> rectangle(double a, double b, double z) {
  // a and b are half side lengths. Neighbouring indices share an edge, which the wall facets and
  // the outlines of the horn rely on.
  return {{a, b, z}, {a, -b, z}, {-a, -b, z}, {-a, b, z}};
}

}  // namespace

// The root equals sqrt(a² sin² + b² cos²). For a = 3 and b = 2, angle 0 gives 6 / sqrt(9 - 5) = 3
// and a right angle gives 6 / 3 = 2. Both semi-axes must be above 0, otherwise the quotient can
// become 0 / 0, so the callers test this first.
double ellipse_radius(double a, double b, double theta) {
  const double c = std::cos(theta);
  return a * b / std::sqrt(a * a - (a * a - b * b) * c * c);
}

void elliptic_cone_3d_plot(const std::string& label, const std::string& title, double a, double b,
                           double r_m, double r_b, double l_f, double l_b, double z_a, int n,
                           int& status) {
  const PlotStream& s = stream();
  status = 0;
  // Both lengths run down the z axis: z_a = 5, l_f = 2 and l_b = 1 put the middle plane at 3 and
  // the back plane at 2.
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  if (s.dxf) {
    elliptic_cone_dxf_plot(label, title, a, b, r_m, r_b, l_f, l_b, z_a, n);
    return;
  }
  if (s.ogl) {
    // Passing r_m for both semi-axes makes the second rim a circle. The doubled step count puts a
    // facet edge under each of the n generator lines drawn afterwards.
    elliptic_cone_ogl_plot(label, title, a, b, r_m, r_m, z_a, z_m, 2 * n);
    cone_ogl_plot(r_m, r_b, z_m, z_b, 2 * n);
    set_ipen_ogl_lines();
    elliptic_cone_xyz_plot(a, b, r_m, r_b, l_f, l_b, z_a, n, status);
    set_ipen_xyz_lines();
    return;
  }
  if (!blank(label)) point_3d_plot({0, 0, 0}, s.ipen3, label, title, status);
  elliptic_cone_xyz_plot(a, b, r_m, r_b, l_f, l_b, z_a, n, status);
}

void elliptic_cone_xyz_plot(double a, double b, double r_m, double r_b, double l_f, double l_b,
                            double z_a, int n, int& status) {
  status = 0;
  const PlotStream& s = stream();
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  // When either semi-axis is 0 or less, the front end shrinks to a point on the axis: no ellipse
  // is drawn and the generators start at radius 0.
  const bool ellipse = std::min(a, b) > 0.0;
  DefPlot& def = current_def_plot();
  if (ellipse) plane_ellipse_plot(def, {0, 0, z_a}, {a, 0, 0}, {0, b, 0});
  for (const auto& [r, z] : {std::pair{r_m, z_m}, std::pair{r_b, z_b}})
    if (r > 0.0) plane_ellipse_plot(def, {0, 0, z}, {r, 0, 0}, {0, r, 0});
  for (int i = 0; i < n; ++i) {
    const double phi = 2.0 * core::kPi * i / n;
    // The minus sign runs the generators round the other way. The radius still fits, because
    // ellipse_radius depends only on the squared cosine and is the same at phi and -phi.
    const Vec3 d{std::cos(phi), -std::sin(phi), 0.0};
    const double rho = ellipse ? ellipse_radius(a, b, phi) : 0.0;
    d3_plot(def, {rho * d[0], rho * d[1], z_a}, s.ipen3, s.colour, kBlank132, kBlank132);
    d3_plot(def, {r_m * d[0], r_m * d[1], z_m}, s.ipen2, s.colour, kBlank132, kBlank132);
    d3_plot(def, {r_b * d[0], r_b * d[1], z_b}, s.ipen1, s.colour, kBlank132, kBlank132);
  }
}

void elliptic_cone_ogl_plot(const std::string& /*label*/, const std::string& /*title*/, double a1,
                            double b1, double a2, double b2, double z1, double z2, int n) {
  // An ellipse with a semi-axis of 0 or less has no polar radius everywhere:
  // it is drawn as the apex of a fan.
  auto rim = [](double a, double b) {
    // The choice between radius and -1 depends on a and b alone, not on phi, as shaded_section
    // requires.
    return [a, b](double phi) { return std::min(a, b) > 0.0 ? ellipse_radius(a, b, phi) : -1.0; };
  };
  shaded_section(z1, z2, n, rim(a1, b1), rim(a2, b2));
}

void elliptic_cone_dxf_plot(const std::string& label, const std::string& title, double a, double b,
                            double r_m, double r_b, double l_f, double l_b, double z_a, int n) {
  if (n <= 2) return;
  const double z_m = z_a - l_f, z_b = z_a - l_f - l_b;
  std::vector<Vec3> vertices;
  int rows = 0;
  auto ring = [&](auto radius, double z) {
    // Each ring holds n + 1 vertices, the last one repeating the first through j % n, so the mesh
    // closes without a gap.
    for (int j = 0; j <= n; ++j) {
      const double phi = 2.0 * core::kPi * (j % n) / n;
      const double r = radius(phi);
      vertices.push_back({r * std::cos(phi), r * std::sin(phi), z});
    }
    ++rows;
  };
  if (std::min(a, b) > 0.0) ring([&](double phi) { return ellipse_radius(a, b, phi); }, z_a);
  // With r_m = 0 and a non-zero l_f the ring is kept with all its vertices on the axis, which
  // closes the front part to a point. If l_f is 0 as well, it would only add a collapsed row in
  // the front plane.
  if (r_m > 0.0 || l_f != 0.0) ring([&](double) { return r_m; }, z_m);
  if (r_b > 0.0) ring([&](double) { return r_b; }, z_b);
  if (rows == 0) return;
  PlotStream& s = stream();
  // The layer must be stored before the mesh call reads it; a blank label leaves the previous
  // layer name in use.
  remember_layer(s.layers.elliptic_cone, label);
  dxf_mesh_plot(s.layers.elliptic_cone, title, 0, rows, n + 1, vertices);
}

void conical_frustrum_3d_plot(double r1, double r2, double z1, double h, int n, int& status,
                              int end_circles) {
  const PlotStream& s = stream();
  if (s.dxf) {
    conical_frustrum_dxf_plot(r1, r2, z1, h, n);
  } else if (s.ogl) {
    conical_frustrum_ogl_plot(r1, r2, z1, h, n);
    set_ipen_ogl_lines();
    conical_frustrum_xyz_plot(r1, r2, z1, h, n, status, end_circles);
    set_ipen_xyz_lines();
  } else {
    conical_frustrum_xyz_plot(r1, r2, z1, h, n, status);
  }
  if (status != 0) {
    // plot_fatal reports the message, raises the internal-error flag and returns 1, which becomes
    // the caller's status.
    status = plot_fatal(0, "CONICAL_FRUSTRUM_3D_PLOT", "no plot of conical frustrum", true);
  }
}

void conical_frustrum_xyz_plot(double r1, double r2, double z1, double h, int n, int& status,
                               int end_circles) {
  status = 0;
  const double z2 = z1 + h;
  std::vector<std::pair<double, double>> circles;
  switch (end_circles) {
    case 0: break;
    case 1: circles = {{r2, z2}}; break;
    case 2: circles = {{r1, z1}}; break;
    case 3: circles = {{r1, z1}, {r2, z2}}; break;
    // Any other selector ends the routine before anything is drawn.
    default: status = 1; return;
  }
  for (const auto& [r, z] : circles) {
    // Results of single circles and points stay in local variables; status reflects the selector
    // only.
    int st = 0;
    if (r > 0.0) plane_circle_3d_plot(" ", {0, 0, z}, {0, 0, 1}, r, n, st);
  }
  // One generator is drawn for every five circle steps, rounded down: n = 36 gives 7 lines, and n
  // below 5 gives none.
  const int m = n / 5;
  const PlotStream& s = stream();
  for (int i = 0; i < m; ++i) {
    const double phi = 2.0 * core::kPi * i / m;
    int st = 0;
    point_xyz_plot({r1 * std::cos(phi), r1 * std::sin(phi), z1}, s.ipen3, st);
    point_xyz_plot({r2 * std::cos(phi), r2 * std::sin(phi), z2}, s.ipen2, st);
  }
}

void conical_frustrum_ogl_plot(double r1, double r2, double z1, double h, int n) {
  // A radius of 0 or less becomes the apex mark, so a full cone is drawn as a fan; if both ends
  // are apexes, shaded_section draws nothing.
  auto rim = [](double r) { return [r](double) { return r > 0.0 ? r : -1.0; }; };
  shaded_section(z1, z1 + h, n, rim(r1), rim(r2));
}

void conical_frustrum_dxf_plot(double r1, double r2, double z1, double h, int n) {
  if (n < 3) return;
  std::vector<Vec3> vertices;
  int rows = 0;
  auto ring = [&](double r, double z) {
    for (int j = 0; j <= n; ++j) {
      const double phi = 2.0 * core::kPi * (j % n) / n;
      vertices.push_back({r * std::cos(phi), r * std::sin(phi), z});
    }
    ++rows;
  };
  if (r1 > 0.0) ring(r1, z1);
  if (r2 > 0.0 || h != 0.0) ring(r2, z1 + h);
  if (rows == 0) return;
  // There is no label parameter here, so the layer name is fixed and the colour comes from the
  // stream's current code.
  dxf_mesh_plot("no_name", "conical_frustrum", dxf_colour_of(stream().colour), rows, n + 1,
                vertices);
}

void rectangular_horn_3d_plot(const std::string& label, const std::string& title, double a,
                              double b, double z_a, bool waveguide, double a_w, double b_w,
                              double z_w, int& status) {
  const PlotStream& s = stream();
  // The waveguide stub reaches half the horn length beyond z_w: z_a = 4 and z_w = 1 give z_e =
  // -0.5.
  const double z_e = z_w - (z_a - z_w) / 2.0;
  const std::vector<Vec3> p = rectangle(a, b, z_a), w = rectangle(a_w, b_w, z_w),
                          e = rectangle(a_w, b_w, z_e);
  if (s.dxf) {
    std::vector<Vec3> corners = p;
    if (waveguide) {
      corners.insert(corners.end(), w.begin(), w.end());
      corners.insert(corners.end(), e.begin(), e.end());
    }
    status = 0;
    box_dxf_plot(label, title, waveguide ? 3 : 1, 4, corners, status);
    if (status != 0) {
      objman::om_error(0, "RECTANGULAR_FEED_3D_PLOT", "FATAL", "No box plot");
      status = 1;
    }
    return;
  }
  if (s.ogl) {
    // The modulo joins corner 3 back to corner 0, which gives the fourth wall.
    for (int k = 0; k < 4; ++k) ogl_3dface_plot(p[k], p[(k + 1) % 4], w[(k + 1) % 4], w[k]);
    if (waveguide)
      for (int k = 0; k < 4; ++k) ogl_3dface_plot(w[k], w[(k + 1) % 4], e[(k + 1) % 4], e[k]);
    set_ipen_ogl_lines();
  } else {
    d3_plot(current_def_plot(), {0, 0, 0}, s.ipen3, s.colour, label, title);
  }
  rectangular_horn_plot(a, b, z_a, waveguide, a_w, b_w, z_w);
  // The same routine draws the stub, with the waveguide opening as its front rectangle and z_e as
  // its rear plane.
  if (waveguide) rectangular_horn_plot(a_w, b_w, z_w, waveguide, a_w, b_w, z_e);
  if (s.ogl) set_ipen_xyz_lines();
  status = 0;
}

void rectangular_horn_plot(double a, double b, double z_a, bool waveguide, double a_w, double b_w,
                           double z_w) {
  const PlotStream& s = stream();
  const std::vector<Vec3> p = rectangle(a, b, z_a), w = rectangle(a_w, b_w, z_w);
  DefPlot& def = current_def_plot();
  // One polyline: start pen, continue pens, end pen.
  auto polyline = [&](std::initializer_list<const Vec3*> points) {
    std::size_t k = 0;
    for (const Vec3* q : points) {
      const int pen = k == 0 ? s.ipen3 : (k + 1 == points.size() ? s.ipen1 : s.ipen2);
      d3_plot(def, *q, pen, s.colour, kBlank132, kBlank132);
      ++k;
    }
  };
  polyline({&p[0], &p[3], &p[2], &p[1], &p[0]});
  if (!waveguide) return;
  // With the closed front outline done, these four strokes draw the remaining eight edges once
  // each: four along the walls and four around the rear rectangle.
  polyline({&p[0], &w[0], &w[3], &p[3]});
  polyline({&w[3], &w[2], &p[2]});
  polyline({&w[2], &w[1], &p[1]});
  polyline({&w[1], &w[0]});
}

void box_dxf_plot(const std::string& label, const std::string& title, int m, int c,
                  const std::vector<Vec3>& corners, int& status) {
  status = 0;
  // m and c are checked before the product is formed, so a negative count cannot turn into a huge
  // unsigned size. A corner list that is too short also draws nothing.
  if (m < 1 || c < 3 || corners.size() < static_cast<std::size_t>(m) * c) return;
  std::vector<Vec3> vertices;
  for (int k = 0; k < m; ++k) {
    for (int j = 0; j < c; ++j) vertices.push_back(corners[k * c + j]);
    // Repeating the first corner closes each rectangle, hence c + 1 columns: m = 3 and c = 4 give
    // 15 vertices.
    vertices.push_back(corners[k * c]);
  }
  PlotStream& s = stream();
  remember_layer(s.layers.box, label);
  dxf_mesh_plot(s.layers.box, title, 0, m, c + 1, vertices);
}

}  // namespace vexil::plot
