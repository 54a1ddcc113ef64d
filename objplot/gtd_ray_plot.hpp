// objplot/gtd_ray_plot.hpp — the rays of a single_reflector_gtd object drawn
// as 3-D line segments toward the points of a field record: for every beam of
// its feed, every feed ray and every field point the direct ray, the GO ray
// through its reflection point and the rays diffracted at the selected edges,
// each clipped to a range of path length from the source. The rays are those
// the GTD field follows (same shadow test, reflection and diffraction points).
//
// Main thread only (plot stream, the reflector searches' one-object state).
#pragma once

#include "fieldlib/field_record.hpp"

namespace vexil::objplot {

// Draws the rays of GTD object obj_no to the points of `field` (positions for
// a near field, directions for a far field) between path lengths path_start
// and |path_end|; a negative end draws direct rays to the full end length,
// also past their field points. colour_shifts >= 1 advances the plot colour
// by one per ray (15 back to 1). A zero call counter of `field` becomes 1.
// 0, or 1 after a FATAL "SINGLE_REFL_GTD_PLOT"; a user break ends with 0.
int single_refl_gtd_plot(int obj_no, fieldlib::field_type& field, double path_start,
                         double path_end, int colour_shifts, int& status);

}  // namespace vexil::objplot
