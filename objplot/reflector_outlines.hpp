// objplot/reflector_outlines.hpp — the lines of a reflector plot: the rim
// outline (adaptive steps along a curved rim, or edge by edge along a rim of
// straight edges), the centre-hole outline, the DXF facet mesh of the surface,
// and the line buffer through which polylines reach the line-strip primitive.
// Points are in the reflector's coordinate system (x, y in the rim plane, z on
// the surface); the reflector plot has made it the current plot frame and set
// the rim and reflector of the drawing.
//
// Main thread only: the plot stream and the scratch vectors of the pool.
#pragma once
#include "core/vectors.hpp"
#include "objplot/reflector_plot.hpp"

namespace vexil::objplot {

// The outline of the curved rim of the drawing (front end: line strips).
void rim_refl_plot(ReflDrawing& drawing, int& status);
// The outline of the straight-edged rim of the drawing, from its last corner round.
void polygonal_rim_refl_plot(ReflDrawing& drawing, int& status);
// The closed outline of the centre hole; nothing without a hole.
void reflector_hole_plot(ReflDrawing& drawing, int& status);
// DXF mode: quadrilateral 3DFACEs between the hole circle (or the centre) and the rim.
void refl_plot_get_dxf_plot(ReflDrawing& drawing, int& status);

// Line buffer in the short-vector scratch arrays (taken by the caller for 1000
// vertices, vertices_in_buffer of the drawing set to 0): a start pen hands the
// buffered polyline to the line strip and starts a new one at p; a full buffer
// goes out and the polyline goes on from its last vertex. Status of the line strip.
void add_point(ReflDrawing& drawing, const core::Vec3& p, int pen, int& status);
// Two or more buffered vertices go to the line strip; the buffer is then empty.
void flush_points(ReflDrawing& drawing, int& status);
// Vertices the line buffer holds before it goes out.
inline constexpr int kLineBufferVertices = 1000;

}  // namespace vexil::objplot
