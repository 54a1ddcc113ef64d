// plot/plot_circles.cpp — circle, arc, ellipse and polygon primitives.
#include "plot/plot_circles.hpp"

#include <cmath>

#include "core/constants.hpp"
#include "plot/plot_lines.hpp"

namespace vexil::plot {
namespace {

const std::string kBlank80(80, ' ');
const std::string kBlank132(132, ' ');

// A zero vector stays zero instead of being divided by its length. (3, 0, 4) with len 10 becomes
// (6, 0, 8).
Vec3 scaled(const Vec3& v, double len) {
  const double m = core::vecmod(v);
  return m > 0.0 ? Vec3{v[0] * len / m, v[1] * len / m, v[2] * len / m} : Vec3{0, 0, 0};
}

Vec3 on_circle(const Vec3& c, const Vec3& u, const Vec3& v, double cs, double sn) {
  return {c[0] + cs * u[0] + sn * v[0], c[1] + cs * u[1] + sn * v[1], c[2] + cs * u[2] + sn * v[2]};
}

}  // namespace

// The threshold is compared with |z x n| unscaled, which for a unit normal is the sine of its tilt
// from z. Normal (1, 0, 0) gives u = (0, r, 0) and v = (0, 0, r). Below the threshold u stays (r,
// 0, 0) even if the normal is slightly tilted, so the circle's plane is then off by that tilt at
// most.
void circle_basis(const Vec3& normal, double r, double threshold, Vec3& u, Vec3& v) {
  const Vec3 z{0, 0, 1};
  u = core::cross(z, normal);
  if (core::vecmod(u) > threshold)
    u = scaled(u, r);
  else
    u = {r, 0, 0};
  v = scaled(core::cross(normal, u), r);
}

int circle_segments(double length, int given) {
  if (given >= 3) return given;
  const double acc = stream().accuracy;
  // A plot accuracy of 0 (not yet set) gives the finest count instead of a division by zero.
  const double steps = acc > 0.0 ? std::fabs(length / acc) : 360.0;
  // Written as a negation so that a NaN also ends at 12. Both limits are applied before the cast,
  // which then truncates: length 103 at accuracy 4 gives 25.
  if (!(steps > 12.0)) return 12;
  if (steps > 360.0) return 360;
  return static_cast<int>(steps);
}

// The result must divide 60, because plane_ellipse_plot steps through its table by 60 / c. Index 1
// asks for 8 and gets 10, 2 gets 20, 3 asks for 24 and gets 30, and from 4 on it is 60.
int ellipse_points_per_quarter() {
  // The index is at least 1: an index below 1 would give no points per quarter.
  const int index = std::max(1, stream().view_resolution_index);
  const int c = std::min(8 * index, 60);
  for (int d : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60})
    if (d >= c) return d;
  return 60;
}

void plane_circle_3d_plot(const std::string& name, const Vec3& centre, const Vec3& normal,
                          double r, int segments, int& status) {
  status = 0;
  if (r <= 0.0) return;
  const int n = circle_segments(2.0 * core::kPi * r, segments);
  if (stream().dxf) {
    dxf_plane_circle_plot(name, centre, normal, r, n);
    return;
  }
  Vec3 u, v;
  // This threshold is much coarser than the 1e-7 of the DXF form, so for a nearly vertical normal
  // the two may start at different points of the circle.
  circle_basis(normal, r, static_cast<double>(0.01f), u, v);
  const PlotStream& s = stream();
  point_3d_plot(on_circle(centre, u, v, 1, 0), s.ipen3, name, kBlank80, status);
  const double dt = 2.0 * core::kPi / n;
  double t = 0.0;
  for (int k = 1; k < n; ++k) {
    t += dt;
    point_3d_plot(on_circle(centre, u, v, std::cos(t), std::sin(t)), s.ipen2, kBlank80, kBlank80,
                  status);
  }
  // Closes with the exact start point rather than with t, whose rounding errors have added up over
  // the loop.
  point_3d_plot(on_circle(centre, u, v, 1, 0), s.ipen1, kBlank80, kBlank80, status);
}

void dxf_plane_circle_plot(const std::string& name, const Vec3& centre, const Vec3& normal,
                           double r, int n) {
  if (n < 4) return;
  const int colour = dxf_colour_of(stream().colour);
  Vec3 u, v;
  circle_basis(normal, r, static_cast<double>(1e-7f), u, v);
  const double d = 2.0 * core::kPi / n;
  dxf_polyline_plot(to_plot_point(on_circle(centre, u, v, 1, 0)), "START", colour, name, kBlank80);
  for (int k = 1; k < n; ++k)
    dxf_polyline_plot(to_plot_point(on_circle(centre, u, v, std::cos(k * d), std::sin(k * d))),
                      "CONTINUE", colour, kBlank80, kBlank80);
  dxf_polyline_plot(to_plot_point(on_circle(centre, u, v, 1, 0)), "END", colour, kBlank80, kBlank80);
}

// The table holds the sines of 0 to 90 degrees, and the cosine of entry m is entry 60 - m. With c
// = 10 the step k is 6 entries, or 9 degrees, and 42 vertices are sent.
void plane_ellipse_plot(DefPlot& def, const Vec3& centre, const Vec3& a, const Vec3& b) {
  const PlotStream& s = stream();
  const int c = ellipse_points_per_quarter();
  const int k = 60 / c;
  // Sines of the exact multiples of 1.5 degrees: every quarter mirrors the first.
  double sines[61];
  for (int m = 0; m <= 60; ++m) sines[m] = std::sin(m * 1.5 * core::kPi / 180.0);
  Vec3 p = on_circle(centre, a, b, sines[60], sines[0]);
  d3_plot(def, p, s.ipen3, s.colour, kBlank132, kBlank132);
  for (int q = 0; q < 4; ++q) {
    for (int j = 1; j <= c; ++j) {
      const int m = j * k;
      double cs = 0, sn = 0;
      // Each case turns the first-quarter angle by q times 90 degrees. In the second, cos(90 + x)
      // = -sin x and sin(90 + x) = cos x. The last point, q = 3 and m = 60, is the start point
      // again without rounding error.
      switch (q) {
        case 0: cs = sines[60 - m]; sn = sines[m]; break;
        case 1: cs = -sines[m]; sn = sines[60 - m]; break;
        case 2: cs = -sines[60 - m]; sn = -sines[m]; break;
        default: cs = sines[m]; sn = -sines[60 - m]; break;
      }
      p = on_circle(centre, a, b, cs, sn);
      d3_plot(def, p, s.ipen2, s.colour, kBlank132, kBlank132);
    }
  }
  d3_plot(def, p, s.ipen1, s.colour, kBlank132, kBlank132);
}

void ellipse_3d_plot(const Vec3& centre, const Vec3& a, const Vec3& b) {
  plane_ellipse_plot(current_def_plot(), centre, a, b);
}

// The segment count matters in DXF mode only, where it is passed on as given: below 4 nothing is
// drawn.
void plane_circle_plot_3d(const std::string& name, const Vec3& centre, const Vec3& normal,
                          double r, int segments) {
  if (stream().dxf) {
    dxf_plane_circle_plot(name, centre, normal, r, segments);
    return;
  }
  Vec3 u, v;
  circle_basis(normal, r, static_cast<double>(1e-7f), u, v);
  plane_ellipse_plot(current_def_plot(), centre, u, v);
}

void plane_circle_plot(DefPlot& def, const Vec3& centre, const Vec3& normal, double r) {
  Vec3 u, v;
  circle_basis(normal, r, static_cast<double>(1e-7f), u, v);
  plane_ellipse_plot(def, centre, u, v);
}

// The normal must have length 1: v gets the length r |n|, and any other length would stretch the
// polygon along v.
void plane_multigonal_plot(DefPlot& def, const Vec3& centre, const Vec3& normal, double r, int n) {
  if (n < 1) return;
  const PlotStream& s = stream();
  Vec3 u = core::cross(Vec3{0, 0, 1}, normal);
  u = core::vecmod(u) > static_cast<double>(0.01f) ? scaled(u, r) : Vec3{r, 0, 0};
  const Vec3 v = core::cross(normal, u);  // not rescaled
  const double d = 2.0 * core::kPi / n;
  Vec3 p{};
  // Vertex n repeats vertex 0 to close the polygon, and the last call repeats it with the end pen:
  // 6 sides take 8 calls.
  for (int k = 0; k <= n; ++k) {
    p = on_circle(centre, u, v, std::cos(k * d), std::sin(k * d));
    d3_plot(def, p, k == 0 ? s.ipen3 : s.ipen2, s.colour, kBlank80, kBlank80);
  }
  d3_plot(def, p, s.ipen1, s.colour, kBlank80, kBlank80);
}

// Angle 0 lies along b and 90 degrees along b x a: for a = (1, 0, 0) and b = (0, 1, 0) the arc
// runs from +y towards -z. Radius 10 over a quarter turn at accuracy 1 has length 15.7, hence 15
// segments of 6 degrees. With phi2 below phi1 the arc is drawn backwards.
void plane_circle_arc_3d_plot(const std::string& name, const Vec3& centre, const Vec3& a,
                              const Vec3& b, double r, double phi1, double phi2, int segments,
                              int& status) {
  const PlotStream& s = stream();
  const Vec3 u = scaled(core::cross(b, a), r);
  const Vec3 v = scaled(b, r);
  const int n = circle_segments(r * (phi2 - phi1), segments);
  const double d = (phi2 - phi1) / n;
  double phi = phi1;
  Vec3 p{};
  for (int k = 0; k <= n; ++k) {
    p = on_circle(centre, v, u, std::cos(phi), std::sin(phi));
    if (k == 0)
      point_3d_plot(p, s.ipen3, name, kBlank80, status);
    else
      point_3d_plot(p, s.ipen2, kBlank80, kBlank80, status);
    phi += d;
  }
  point_3d_plot(p, s.ipen1, kBlank80, kBlank80, status);
}

}  // namespace vexil::plot
