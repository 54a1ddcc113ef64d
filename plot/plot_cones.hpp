// plot/plot_cones.hpp — a horn of revolution about the z axis of the plot
// frame (aperture ring, middle ring, back ring): DXF polygon mesh, shaded
// sections and wire outline; the front-end section; the same horn with
// regular polygons; and the DXF polygon mesh writer the solids share.
// Lengths in metres in the current plot frame.
//
// Main thread only (plot-stream state and the scratch-array pool).
#pragma once
#include <string>
#include <vector>

#include "plot/plot_stream.hpp"

namespace vexil::plot {

// The horn in the current mode. status: 0. eps (when has_eps) colours the
// shaded sections.
void cone_3d_plot(const std::string& label, const std::string& title, double r_a, double r_m,
                  double r_b, double l_f, double l_b, double z_a, int n_lines, int n_seg,
                  int& status, bool has_eps = false, double eps = 1.0);
// The lines cone_3d_plot writes to a plot file in the current mode (xyz, ogl
// or DXF) with these arguments, a label that is not blank when labelled.
long long cone_3d_plot_file_lines(bool labelled, double r_a, double r_m, double r_b, double l_f,
                                  double l_b, int n_lines, int n_seg);
void cone_xyz_plot(double r_a, double r_m, double r_b, double l_f, double l_b, double z_a,
                   int n_lines, int& status);
// One shaded section from radius r1 in plane z1 to r2 in plane z2.
void cone_ogl_plot(double r1, double r2, double z1, double z2, int n_seg, bool has_eps = false,
                   double eps = 1.0);
void cone_dxf_plot(const std::string& label, const std::string& title, double r_a, double r_m,
                   double r_b, double l_f, double l_b, double z_a, int n_lines);
// Front-end section with its rings and generatrix lines as line strips.
void cone_gui_plot(double r1, double r2, double z1, double z2, int n_lines, int n_seg);
void multigonal_cone_plot(const std::string& label, const std::string& title, double r_a,
                          double r_m, double r_b, double l_f, double l_b, double z_a, int n_sides,
                          int& status);
void multigonal_cone_xyz_plot(double r_a, double r_m, double r_b, double l_f, double l_b,
                              double z_a, int n_sides, int& status);

// DXF polygon mesh of rows x columns vertices (drawing coordinates, row by
// row) on the given layer with the given colour number; the comment is cut
// to 25 characters.
void dxf_mesh_plot(const std::string& layer, const std::string& comment, int colour_number,
                   int rows, int columns, const std::vector<Vec3>& vertices);

}  // namespace vexil::plot
