// objplot/plate_plot.hpp — the plot class "plate_plot" and the drawing of a
// plate: its settings (rim, normal, interior lines along each side), the
// choice of plates, and the parallelogram drawing itself in the plate's own
// coordinate system: in DXF one 3DFACE (edges visible with the rim) and the
// normal as a LINE in colour 6; otherwise the name label, the rim outline, the
// normal in colour 13, in ogl mode the filled face, and the interior lines.
// The plate is read through parallelogram_info and the scatterer queries.
//
// Main thread only (plot-stream state).
#pragma once
#include <string>

#include "core/vectors.hpp"

namespace vexil::objplot {

void para_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void para_plot_del(int obj_no, const std::string& cls, int slot, int& status);
// rim_plot, el_prop_plot, normal_plot, s1_lines, s2_lines, objects.
void para_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// Draws every plate of the plot object (triangular plates are passed over).
void para_plot_get_3d_plot(int slot, int& status);
// One parallelogram with the settings of the record and the geometry given
// (drawing coordinates): outside DXF mode, and the DXF entities on the layer.
void para_plot_get_xyz_plot(int slot, int plate_obj, const core::Vec3& normal,
                            const core::Vec3& p0, const core::Vec3& s1, const core::Vec3& s2,
                            int& status);
void para_plot_get_dxf_plot(int slot, const std::string& layer, const core::Vec3& normal,
                            const core::Vec3& p0, const core::Vec3& s1, const core::Vec3& s2);

// The plate service: class checks (a created object, level 3 "plate", level 4
// "parallelogram"), then parallelogram_plot. 0, or 1 after the reports.
int plate_plot(int obj_no, bool rim, bool el_prop, bool normal, int s1_lines, int s2_lines);
// The plate's coordinate system as the plot frame, then its drawing in the mode.
int parallelogram_plot(int obj_no, bool rim, bool el_prop, bool normal, int s1_lines,
                       int s2_lines);
// The xyz, ogl and front-end primitives of one parallelogram.
int parallelogram_plot_get_xyz_plot(int obj_no, bool rim, bool normal, int s1_lines,
                                    int s2_lines, const core::Vec3& n, const core::Vec3& p0,
                                    const core::Vec3& a, const core::Vec3& b);

}  // namespace vexil::objplot
