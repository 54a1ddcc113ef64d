// plot/plot_lines.hpp — the plot frame (drawing coordinates to plot
// coordinates), the point and line primitives, the DXF polyline and line
// writers, the pen selectors and the batch writers for arrays of points.
// Points are in drawing coordinates unless a routine says otherwise; arrays
// handed to the strip and batch writers are transformed in place, so they hold
// plot coordinates afterwards. Status arguments get 0, or 1 after a failure.
//
// Main thread only (plot-stream state).
#pragma once
#include <string>

#include "plot/plot_stream.hpp"

namespace vexil::plot {

// ---- frame ----------------------------------------------------------------------
// Makes the coordinate system obj_no (0: global) the drawing system.
void coor_3d_plot(int obj_no, int& status);
// The same for a system given by its global origin and axes.
void coor_3d_plot_sys(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int& status);
void plot_3d_coor2(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int& status);
void get_coor_3d_plot_sys(Vec3& o, Vec3& x, Vec3& y, Vec3& z);
void set_coor_3d_plot_sys(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z);

// ---- vertices, lines, labels ------------------------------------------------------
// One vertex: file line, DXF polyline vertex, front-end vertex record.
void point_3d_plot(const Vec3& p, int pen, const std::string& name, const std::string& comment,
                   int& status);
// One vertex with the given colour code through the given plot definition; no status.
void d3_plot(DefPlot& def, const Vec3& p, int pen, int colour, const std::string& name,
             const std::string& comment);
// One vertex to the plot file (not in DXF mode) and the front end.
void point_xyz_plot(const Vec3& p, int pen, int& status, const std::string& label = "");
void line_3d_plot(const Vec3& p1, const Vec3& p2, const std::string& name,
                  const std::string& comment, int& status);
void symbol_3d_plot(const Vec3& p, int& status);
// The object's name as a label at p; obj_no < 1: an unlabelled start vertex.
void d3_plot_object_name(const Vec3& p, int obj_no, const std::string& comment = "",
                         const std::string& prefix = "");
// DXF polyline entities; the point is in plot coordinates. state "START",
// "CONTINUE" or "END".
void dxf_polyline_plot(const Vec3& q, const std::string& state, int colour_number,
                       const std::string& layer, const std::string& comment);
// One DXF LINE entity (drawing coordinates).
void line_dxf_plot(const Vec3& p1, const Vec3& p2, int colour_number, const std::string& layer,
                   const std::string& comment);
// One line through n points (transformed in place). n < 1: nothing, status untouched.
void plot_3d_linestrip(int n, Vec3f* points, int& status);
void set_ipen_xyz_lines();
void set_ipen_ogl_lines();
// DXF polyline state of a pen ("START", "CONTINUE", "END").
std::string dxf_state_of_pen(int pen);

// ---- batch writers (arrays transformed in place) ----------------------------------
void points_3d_plot(int n, Vec3* points, const int* pens, int& status);
void lines_3d_plot(int n, Vec3f* points, int& status);
void lines_3d_ogl_plot(int n, Vec3f* points, int& status);
void plot_2d_lines_normals(int n, Vec3f* points, const Vec3f* normals, int& status);
void points_3d_color_plot(int n, Vec3f* points, const int* pens, const float* colours,
                          int& status);

}  // namespace vexil::plot
