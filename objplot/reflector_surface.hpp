// objplot/reflector_surface.hpp — the shaded surface of a reflector (ogl mode
// and the front end): a regular grid over the rim's box, runs of full cells
// as quad strips, and the cells cut by the rim or the centre hole split into
// triangles whose inside parts follow the boundary, each vertex with the unit
// surface normal. Points are in the reflector's coordinate system; the
// reflector plot has made it the current plot frame and set the rim and
// reflector of the drawing.
//
// Main thread only: the plot stream, the scratch vectors of the pool and the
// test hooks below.
#pragma once
#include <array>
#include <vector>

#include "objplot/reflector_plot.hpp"

namespace vexil::objplot {

// Draws the shaded surface of the reflector; status 0, or 1 after the report.
// With a plot file open its lines are counted first: when they and
// lines_after more (what the caller draws next) do not fit, nothing is drawn
// and the plot stream's plot_file_too_long and break_flag are set (status 0).
void refl_plot_get_ogl_plot(ReflDrawing& drawing, int& status, long long lines_after = 0);

// The inside part of one triangle (corners relative to the rim centre, their
// inside flags not all equal), drawn as a boundary cell of the tessellation is.
void refl_plot_ogl_triangle(ReflDrawing& drawing, const std::array<bool, 3>& inside,
                            const std::array<std::array<double, 2>, 3>& corners, int& status);

// The grid of the tessellation: nx by ny cells of dx by dy from (x_lo, y_lo).
struct OglGrid {
  int nx = 0, ny = 0;
  double x_lo = 0.0, y_lo = 0.0, dx = 0.0, dy = 0.0;
  double rho_min = 0.0;   // smallest distance of the rim from its centre
  double eps = 0.0;       // length tolerance, 1e-12 of the rim's larger extent
  int n_alloc = 0;        // vertices of one emptying of the element buffer
  std::array<double, 2> centre{0.0, 0.0};  // rim centre in the rim plane
  bool ex_hole = false;        // the reflector has a centre hole
  double radius_hole_sq = 0.0; // squared hole radius, 0 without hole
  double rho_max_sq = 0.0;     // squared radius of a circle about the centre holding the rim
};
// The grid of the reflector of the drawing as the surface lays it, with the
// rim quantities the inside test reads. Status 0, or 1 after the report.
void refl_plot_ogl_grid(ReflDrawing& drawing, OglGrid& grid, int& status);

// What the tessellation sent, when a record is given (tests): the vertex and
// element count of every emptying of the element buffer with its kinds, the
// vertex count of every strip and the step count of every boundary triangle
// that drew (0 for one that drew nothing).
struct OglTrace {
  std::vector<int> buffer_vertices, buffer_elements, strip_vertices, corner_steps;
  std::vector<std::vector<int>> buffer_kinds;
};
inline OglTrace* ogl_trace = nullptr;

// The crossing search of the boundary cells calls the rim through this
// (replaceable by tests to make it fail).
using RimHitFunction = int (*)(int obj_no, bool same_object, double x0, double y0, double r2,
                               double dx, double dy, double& t_lo, double& t_hi, int& count,
                               bool& inside);
extern RimHitFunction ogl_rim_hit;

}  // namespace vexil::objplot
