// plot/plot_solids.hpp — the elliptic cone, the conical frustum, the
// rectangular horn and the DXF stack of rectangles, each with a dispatcher by
// output mode (DXF, then ogl, else xyz) and writers for the three outputs.
// Lengths in metres in the current plot frame; the axis is its z axis.
//
// Main thread only (plot-stream state).
#pragma once
#include <string>
#include <vector>

#include "plot/plot_stream.hpp"

namespace vexil::plot {

// Polar radius of the ellipse of semi-axes a (x) and b (y) at angle theta.
double ellipse_radius(double a, double b, double theta);

void elliptic_cone_3d_plot(const std::string& label, const std::string& title, double a, double b,
                           double r_m, double r_b, double l_f, double l_b, double z_a, int n,
                           int& status);
void elliptic_cone_xyz_plot(double a, double b, double r_m, double r_b, double l_f, double l_b,
                            double z_a, int n, int& status);
// Shaded band between ellipse 1 (a1, b1) in z1 and ellipse 2 (a2, b2) in z2,
// or a fan from the axis when one ellipse has a semi-axis of 0 or less.
void elliptic_cone_ogl_plot(const std::string& label, const std::string& title, double a1,
                            double b1, double a2, double b2, double z1, double z2, int n);
void elliptic_cone_dxf_plot(const std::string& label, const std::string& title, double a, double b,
                            double r_m, double r_b, double l_f, double l_b, double z_a, int n);

// end_circles: 0 none, 1 the circle r2, 2 the circle r1, 3 both.
void conical_frustrum_3d_plot(double r1, double r2, double z1, double h, int n, int& status,
                              int end_circles = 0);
void conical_frustrum_xyz_plot(double r1, double r2, double z1, double h, int n, int& status,
                               int end_circles = 0);
void conical_frustrum_ogl_plot(double r1, double r2, double z1, double h, int n);
void conical_frustrum_dxf_plot(double r1, double r2, double z1, double h, int n);

void rectangular_horn_3d_plot(const std::string& label, const std::string& title, double a,
                              double b, double z_a, bool waveguide, double a_w, double b_w,
                              double z_w, int& status);
void rectangular_horn_plot(double a, double b, double z_a, bool waveguide, double a_w, double b_w,
                           double z_w);
// m rectangles of c corners (corners[k * c + j]) as one DXF mesh. Below the
// minimum (m < 1 or c < 3): nothing, status 0.
void box_dxf_plot(const std::string& label, const std::string& title, int m, int c,
                  const std::vector<Vec3>& corners, int& status);

}  // namespace vexil::plot
