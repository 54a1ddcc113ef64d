// sources/gtd_field.hpp — the field of a single_reflector_gtd object: for every
// ray of its feed and every field point the direct ray (when the reflector
// does not block it), the GO ray reflected at the reflection point and the
// rays diffracted at the points of the selected edges. Field mode adds the
// total into a field record; ray mode fills one ray record per ray.
//
// Main thread only (the reflector searches keep one-object state).
#pragma once
#include <complex>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"
#include "sources/source_interface.hpp"

namespace vexil::sources {

int gtd_field_and_ray(int obj_no, int slot, int freq_obj, int freq_index, int beam_index,
                      std::complex<double> factor, bool ray_mode, fieldlib::field_type& record, int first,
                      int n_wanted, int& count, const core::Vec3& point, std::vector<RayRecord>& rays);

}  // namespace vexil::sources
