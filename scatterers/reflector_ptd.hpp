// scatterers/reflector_ptd.hpp — PTD points of the reflector's edges (the rim's
// edges, then the centre-hole circle as the last edge) lifted onto the surface,
// with the local edge geometry and weights; and the length of every edge.
// Main thread only.
#pragma once
#include <vector>

#include "core/vectors.hpp"
#include "numlib/int_points.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

int reflector_ptd_points(int obj_no, int slot, int edge, PtdPoint& points);
// Edge geometry at point k (1-based) of a rule: the lifted point, the unit tangent
// T, the unit normal N, N x T and the length L of the unnormalised tangent.
int reflector_curve(int obj_no, bool same_object, const numlib::PointTable& rule, int k,
                    core::Vec3& point, core::Vec3& tangent, core::Vec3& normal, core::Vec3& cross,
                    double& length);
int reflector_edge_lengths(int slot, std::vector<double>& lengths);
// Rim and edge on it of a reflector edge (hole edge: rim -1, edge 0); -1 for no such edge.
int reflector_which_edge_on_which_rim(int slot, int edge, int& rim, int& rim_edge);

}  // namespace vexil::scatterers
