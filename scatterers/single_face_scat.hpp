// scatterers/single_face_scat.hpp — the single-face level of the scatterer
// class: creates, sets and deletes the kind levels, and chooses between the
// reflector and the plate for every operation (by the level-3 class name, or
// for the edge lengths by the level-3 kind code). Takes the record slot; its
// failures are reported with the record's object number.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

int single_face_scat_create(int obj_no, int slot);
int single_face_scat_del(int obj_no, int slot);
int single_face_scat_set(int obj_no, int slot);
int single_face_scat_message(int obj_no, const std::string& name, const std::string& cls,
                             const std::string& message);

inline int single_face_scat_no_faces() { return 1; }
inline int single_face_scat_no_gaps() { return 0; }
int single_face_scat_no_edges(int slot, int& status);
int single_face_scat_po_grid(int slot, int face, int first_count, int second_count,
                             std::int64_t partition, PoGridData& grid);
// Partitions p_first .. p_last side by side on one team where the scatterer's
// kind makes its grid so (reflector_po_grid_range): 0 done, 1 failed after the
// reports of single_face_scat_po_grid, -1 nothing done and nothing reported.
int single_face_scat_po_grid_range(int slot, std::int64_t p_first, std::int64_t p_last, const PoGridData& grid,
                                   core::Vec3* points, core::Vec3* normals);
int single_face_scat_ptd_points(int obj_no, int slot, int edge, PtdPoint& points);
int single_face_scat_strip_lengths(int obj_no, int slot, int edge, const core::Vec3& point,
                                   const core::Vec3& edge_direction, double strip_angle,
                                   bool same_object, double& length_a, double& length_b,
                                   int& strip_flag);
int single_face_scat_edge_lengths(int obj_no, int slot, std::vector<double>& lengths);
int single_face_scat_limits(int slot);
// Local unit normal at a local point.
int single_face_scat_normal(int slot, bool same_object, int face, const core::Vec3& point,
                            core::Vec3& normal);
int single_face_scat_po_grid_limit(int slot, double wavelength, int face, std::array<int, 2>& start,
                                   std::array<int, 2>& limit);
int single_face_scat_ptd_grid_limit(int slot, double wavelength, int edge, int& limit);
bool single_face_scat_analysis_meth(int slot, int method, int& status);
// Crossing of a ray (local inputs by pnt_dir) with the face; local hit point.
int single_face_scat_shadow_point(int slot, bool same_object, int face, int pnt_dir,
                                  const core::Vec3& first, const core::Vec3& second, core::Vec3& hit,
                                  bool& hit_flag, bool start_offset = false);

}  // namespace vexil::scatterers
