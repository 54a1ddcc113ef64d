// scatterers/parallelogram_shadow.hpp — the crossing of a ray with the
// parallelogram face, the corner and side vectors of a plate, and the points
// of the face on a circular or radial cut and on a rectangular grid. All in
// the scatterer's own coordinate system.
//
// Main thread only: the side vectors and side normals of the last object are
// kept for calls with the same-object flag.
#pragma once
#include <array>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::scatterers {

// The ray by pnt_dir: 1 from point first through point second, 2 from point
// first along direction second, 3 from point second against direction first.
// hit_flag: the ray meets the inside of the face strictly ahead of its start
// (and, for pnt_dir 1, strictly before the second point); the crossing is
// written to hit whenever it lies ahead, also on an edge or outside. With
// start_offset the start moves 2 x tolerance along the direction first.
int parallelogram_shadow_point(int slot, bool same_object, int pnt_dir, const core::Vec3& first,
                               const core::Vec3& second, core::Vec3& hit, bool& hit_flag,
                               bool start_offset = false);
// P0, a and b of the plate object (no class check).
int parallelogram_info(int obj_no, core::Vec3& p0, core::Vec3& a, core::Vec3& b);
// Sample points of the face in its frame (x along a, y across it towards b,
// origin P0): flags -1 on the face and 0 off it, points and normals (zero off
// the face). Cut type 2: a circle of radius fixed around centre, the angle from
// start to end; another type: a ray from centre at the angle fixed, the radius
// from start to end. The lists are replaced by n_points entries.
int parallelogram_surface_cut(int slot, const std::array<double, 2>& centre, int cut_type,
                              double start, double end, double fixed, int n_points,
                              std::vector<int>& flags, std::vector<core::Vec3>& points,
                              std::vector<core::Vec3>& normals);
// nx x ny values from (x start, y start) to (x end, y end); rows first_row to
// last_row (1-based, rows are y values), column by column within a row.
int parallelogram_surface_grid(int slot, double x_start, double x_end, double y_start,
                               double y_end, int nx, int ny, int first_row, int last_row,
                               std::vector<int>& flags, std::vector<core::Vec3>& points,
                               std::vector<core::Vec3>& normals);

void parallelogram_shadow_reset();  // forgets the kept side vectors (tests)

}  // namespace vexil::scatterers
