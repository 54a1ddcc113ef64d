// scatterers/reflector_gtd.hpp — the edge-diffraction points of a reflector:
// the points of one edge (the rim, a straight side of a rectangular rim, or the
// centre-hole circle) where a ray from the source is diffracted towards the
// field point (incident and diffracted rays make equal angles with the edge),
// with the geometry of the edge and of the two faces of the wedge there; and
// the most points one search can give.
//
// Main thread only: the reflector of the last call with same_object false and
// the context of the diffraction functions are module state.
#pragma once
#include <vector>

#include "core/vectors.hpp"

namespace vexil::scatterers {

// Diffraction points of one edge; columns 0 .. n_points - 1 are valid. The
// arrays grow to the points found and never shrink.
struct DiffData {
  double end_measure = 0.0;  // rim section without a point: 10 x the smaller end value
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

// Edges as reflector_no_edges counts them: the rim edges, then the hole. Source
// kind 1 a point, else a direction; field kind 2 a direction, else a point. A
// failing root search on a smooth rim is a WARNING and leaves no points.
int reflector_gtd_points(int obj_no, int slot, bool same_object, int edge, int source_kind,
                         int field_kind, const core::Vec3& source, const core::Vec3& field,
                         DiffData& diff);
// 4 for a rectangular or triangular rim, 8 otherwise.
int reflector_n_rays_gtd(int obj_no, int slot, int& count);
// The diffraction functions of the current search (zero at a diffraction
// point): on the rim at polar angle phi, on the straight edge at s in [-1, 1],
// on the hole circle at phi.
double diff_fnct(double phi);
double diff_fnct_poly(double s);
double diff_fnct_hole(double phi);
void reflector_gtd_reset();  // forgets the kept reflector (tests)

}  // namespace vexil::scatterers
