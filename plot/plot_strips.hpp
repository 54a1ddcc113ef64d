// plot/plot_strips.hpp — shaded meshes given as whole vertex arrays with a
// normal per vertex: the quad strip with a mesh header, the triangle-and-quad
// list, the triangle list, the quad strip as rung records and the two forms
// with current vectors. Positions, normals (and currents) are single
// precision and transformed in place into the plot frame.
//
// Main thread only (plot-stream state).
#pragma once
#include <complex>

#include "plot/plot_stream.hpp"

namespace vexil::plot {

using CVec3f = core::CVec3f;

// n vertices in rung order; record 47 with positions and normals.
void plot_3d_compressed_quadstrip(int n, Vec3f* positions, Vec3f* normals, int& status);
// n elements of kinds 3 (triangle) or anything else (quadrilateral, 4 vertices);
// runs of like elements go out as records 48 and 49.
void plot_3d_triquad(int n, Vec3f* positions, Vec3f* normals, const int* kinds, int& status);
// n triangles (3n vertices); record 48.
void plot_3d_triangles(int n, Vec3f* positions, Vec3f* normals, int& status);
// n vertices taken in pairs; 56-byte rung records 35/36 staged in 10000 bytes.
void plot_3d_quadstrip(int n, Vec3f* positions, Vec3f* normals, int& status, bool has_flag = false,
                       int flag = 0);
// The same with current vectors; 104-byte rung records 60/61.
void plot_3d_quadstrip_currents_e_normals(int n, Vec3f* positions, Vec3f* normals,
                                          CVec3f* currents, int& status, bool has_flag = false,
                                          int flag = 0);
// One element of two points with currents, record word given by the caller.
void plot_3d_currents_e_normals(int word, Vec3f* positions, Vec3f* normals, CVec3f* currents,
                                int& status, bool has_flag = false, int flag = 0);

}  // namespace vexil::plot
