// objplot/ray_plot_data.hpp — one geometrical-optics ray traced through every
// scatterer of the model and drawn: reflected at each face it meets until its
// path length is used up, the part inside the path-length window drawn as
// straight pieces in the current plot, and the field it carries reflected
// with it.
//
// Main thread only: the current plot colour is process-wide state.
#pragma once
#include "core/vectors.hpp"
#include "objplot/obj_plot.hpp"

namespace vexil::objplot {

// Traces and draws one ray from start along the unit direction over the path
// end of the record, drawing from path_start on. field is the field vector
// the ray carries (global axes): each reflection replaces it by the reflected
// field. The colour is set from
// colour_shift (< 0: -c, 0: 0, > 0: 1, then one up per reflection, 15 back
// to 1). On return end_point is the end of the last segment and direction its
// direction. A window start at or beyond the path end draws nothing of the
// ray; it is still traced. The segments are followed in a loop, so the number
// of reflections is bounded by the path length only. 0, or 1 after the reports.
int ray_path_plot(const RayPlotRecord& record, double path_start, const core::Vec3& start,
                  core::Vec3& direction, core::CVec3& field, int colour_shift, int freq_obj, int freq_index,
                  core::Vec3& end_point);

}  // namespace vexil::objplot
