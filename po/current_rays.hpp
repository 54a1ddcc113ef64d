// po/current_rays.hpp — the stored currents of a po object as rays: one ray
// per stored point (PO points of the faces, then PTD points of the edges),
// starting at that point, whose field is that of the point alone: an electric
// and magnetic dipole for a PO point, the equivalent edge currents of its
// elements for a PTD point. The points come from the stored-point interface
// (po/scratch_file_manager.hpp).
//
// Main thread only (the source interface holds the thread count at one).
#pragma once
#include <complex>
#include <vector>

#include "core/vectors.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po {

// count += the object's stored-point count for the frequency and beam.
int current_get_no_rays(int obj_no, int slot, int freq_index, int beam_index, int& count);
// The object's rays follow the running index count: a wanted ray among them
// sets count := wanted and vector := its start point; else count grows by the
// object's rays. form is 2 (point source).
int current_ray_info(int obj_no, int slot, int freq_index, int beam_index, int wanted, int& count, int& form,
                     core::Vec3& vector);
// Fills rays[r - first] for the object's rays r among first .. first + n - 1
// (the object's rays follow the running index count, which grows by the rays
// walked). rays[].field_kind 1 or 3: point is a position; else a direction.
// A near-field point on a stored point is refused (status 1, the geometry of
// the ray set, no field).
int current_ray_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index,
                      std::complex<double> factor, int first, int n, int& count, const core::Vec3& point,
                      std::vector<sources::RayRecord>& rays);

}  // namespace vexil::po
