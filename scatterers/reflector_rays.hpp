// scatterers/reflector_rays.hpp — the reflector's ray searches: the crossing
// of a ray with the surface (scatterers/reflector_shadow.hpp), the geometrical-
// optics reflection point with the surface curvatures there
// (scatterers/reflector_go.hpp), the edge-
// diffraction points of one edge, and the most diffraction points one edge
// search can give. All in the reflector's own frame; the scatterer level
// (scatterer_rays.hpp) carries inputs and answers between frames.
//
// Main thread only.
#pragma once
#include <vector>

#include "core/vectors.hpp"
#include "scatterers/reflector_go.hpp"
#include "scatterers/reflector_shadow.hpp"

namespace vexil::scatterers {

// Diffraction points of one edge, filled by the edge search; columns
// 0 .. n_points - 1 are valid. The arrays grow to the points found and never shrink.
struct DiffData {
  double end_measure = 0.0;
  int capacity = 0;
  int n_points = 0;
  std::vector<core::Vec3> points;
  std::vector<core::Vec3> face1_dir1, face1_dir2;  // principal directions at the point
  std::vector<core::Vec3> face2_dir1, face2_dir2;  // the same surface seen from its other side
  std::vector<core::Vec3> edge_tangent, edge_normal;
  std::vector<double> face1_curv1, face1_curv2, face2_curv1, face2_curv2;
  std::vector<double> edge_curvature;
  void allocate(int n);  // n columns in every array, capacity n
};

int reflector_gtd_points(int obj_no, int slot, bool same_object, int edge, int source_kind,
                         int field_kind, const core::Vec3& source, const core::Vec3& field,
                         DiffData& diff);
// 4 for a rectangular or triangular rim, 8 otherwise.
int reflector_n_rays_gtd(int obj_no, int slot, int unused, int& count);

}  // namespace vexil::scatterers
