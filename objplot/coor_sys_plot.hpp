// objplot/coor_sys_plot.hpp — the plot class "coor_sys_plot": coordinate
// systems drawn as three coloured axes from their origins (x red, y green,
// z blue; DXF colours 1, 3, 5) with arrow heads and the system's name.
// Called by the plot-object base class with the plot object's number or slot.
//
// Main thread only.
#pragma once
#include <string>

#include "core/vectors.hpp"
#include "objplot/obj_plot.hpp"

namespace vexil::objplot {

using core::Vec3;

void coor_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void coor_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void coor_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// Extent of the origins of the members (global coordinates).
void coor_plot_limits(int slot, bool& valid, PlotBox& box, int& status);
void coor_plot_get_3d_plot(int slot, int& status);
// One system outside DXF mode: axes of length, arrow heads of length head.
void coor_plot_get_xyz_plot(const std::string& name, double length, double head, const Vec3& o,
                            const Vec3& x, const Vec3& y, const Vec3& z, int& status);
// The outline of one arrow head at tip along axis a, half width 0.2 head along b and c.
void arrow_xyz_plot(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& tip, double head,
                    int& status);
// The three DXF lines of one system.
void coor_plot_get_dxf_plot(const std::string& name, double length, const Vec3& o, const Vec3& x,
                            const Vec3& y, const Vec3& z);

}  // namespace vexil::objplot
