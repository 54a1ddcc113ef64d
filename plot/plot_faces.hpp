// plot/plot_faces.hpp — filled triangles and quadrilaterals (faces): single
// faces with and without vertex normals, face lists, faces with colours per
// vertex, the DXF 3DFACE writer and the two mode dispatchers. Points are in
// drawing coordinates; array arguments are transformed in place into the plot
// frame. Colours come from the current colour code by the solid table.
//
// Main thread only (plot-stream state).
#pragma once
#include <string>

#include "plot/plot_stream.hpp"

namespace vexil::plot {

// Single faces: file vertex lines (pens 33, 32, ...) and one front-end record.
// A failed append gives the low-memory report only; the caller goes on.
void ogl_triangle_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3);
void ogl_3dface_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);
// positions and normals: 3 vertices each (transformed in place); record 43.
void ogl_triangle_normal_plot(Vec3f* positions, Vec3f* normals);
// Four corners, then their four normals; record 44.
void ogl_3dface_normals_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                             const Vec3& n1, const Vec3& n2, const Vec3& n3, const Vec3& n4);
// n faces of the corner arrays c1..c4 (each n points, transformed in place).
// has_flag: flag replaces the colour's flag.
void ogl_3dfaces_plot(int n, Vec3* c1, Vec3* c2, Vec3* c3, Vec3* c4, int& status,
                      bool has_flag = false, int flag = 0);
void plot_3d_quadrangles(int n, Vec3* c1, Vec3* c2, Vec3* c3, Vec3* c4, int& status);
// n faces of 4 positions each with 4 vertex colours (r, g, b) each.
void ogl_3d_color_faces_plot(int n, Vec3f* positions, const float* colours, int& status,
                             bool has_flag = false, int flag = 0);
// One 3DFACE entity; edges false: all four edges invisible.
void dxf_3dface_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, bool edges,
                     int colour_number, const std::string& layer, const std::string& comment);
// By the output mode: shaded face, closed outline, or 3DFACE.
void plot_3d_quadrangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                        const std::string& name, const std::string& comment);
void plot_3d_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const std::string& name,
                      const std::string& comment);

}  // namespace vexil::plot
