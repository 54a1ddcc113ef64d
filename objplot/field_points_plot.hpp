// objplot/field_points_plot.hpp — the field points of the field output objects
// drawn in the current 3-D plot: every cut of a cut object as one polyline,
// a grid as its lines along x and then along y (elliptical truncation
// skipping the points outside), far-field directions scaled to the drawing
// radius, in the object's own coordinate system. Long drawings poll for a
// user break; a break ends them with status 0 and the plot as drawn.
//
// Main thread only (plot-stream state, field output records).
#pragma once

namespace vexil::objplot {

// Draws the cuts of cut object obj_no; 0, or 1 after a FATAL "CUT_GET_3D_PLOT".
int cut_get_3d_plot(double radius, int obj_no, int& status);
// Draws the grid of grid object obj_no; 0, or 1 after a FATAL "GRID_GET_3D_PLOT".
int grid_get_3d_plot(double radius, int obj_no, int& status);
// Dispatch on the object's kind (cut or grid); 0, or 1 after a FATAL "FIELD_GET_3D_PLOT".
int field_get_3d_plot(double radius, int obj_no, int& status);

}  // namespace vexil::objplot
