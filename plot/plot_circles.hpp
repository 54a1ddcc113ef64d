// plot/plot_circles.hpp — circles, circular arcs, ellipses and regular polygons
// as polylines through the vertex primitives, and the DXF form of a circle.
// Centres, normals and axis vectors are in drawing coordinates.
//
// Main thread only (plot-stream state).
#pragma once
#include <string>

#include "plot/plot_stream.hpp"

namespace vexil::plot {

// In-plane basis of a circle of radius r about normal n (u from z x n, or
// (r, 0, 0) when |z x n| is not above threshold; v = n x u scaled to r).
void circle_basis(const Vec3& normal, double r, double threshold, Vec3& u, Vec3& v);
// Segments of a curve of the given length: given count when >= 3, else from
// the plot accuracy, 12 to 360.
int circle_segments(double length, int given);
// Points per quarter turn of the ellipse tessellation (10, 20, 30 or 60).
int ellipse_points_per_quarter();

// Closed circle of n + 1 vertices (DXF: the DXF circle). r <= 0: nothing, status 0.
void plane_circle_3d_plot(const std::string& name, const Vec3& centre, const Vec3& normal,
                          double r, int segments, int& status);
// One closed DXF polyline of n + 1 vertices; n < 4: nothing.
void dxf_plane_circle_plot(const std::string& name, const Vec3& centre, const Vec3& normal,
                           double r, int segments);
// centre + cos t a + sin t b, 4c + 2 vertex calls, exact-mirror quarters.
void plane_ellipse_plot(DefPlot& def, const Vec3& centre, const Vec3& a, const Vec3& b);
void ellipse_3d_plot(const Vec3& centre, const Vec3& a, const Vec3& b);
// Circle through the ellipse tessellation (DXF mode: the DXF circle).
void plane_circle_plot_3d(const std::string& name, const Vec3& centre, const Vec3& normal,
                          double r, int segments);
void plane_circle_plot(DefPlot& def, const Vec3& centre, const Vec3& normal, double r);
// Regular polygon of n sides; n < 1: nothing.
void plane_multigonal_plot(DefPlot& def, const Vec3& centre, const Vec3& normal, double r, int n);
// Arc centre + cos(phi) v + sin(phi) u from phi1 to phi2.
void plane_circle_arc_3d_plot(const std::string& name, const Vec3& centre, const Vec3& a,
                              const Vec3& b, double r, double phi1, double phi2, int segments,
                              int& status);

}  // namespace vexil::plot
