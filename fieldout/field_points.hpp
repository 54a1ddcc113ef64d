// fieldout/field_points.hpp — the field points of any field output object for
// other subsystems, without a field command: partition by partition in global
// coordinates (the GTD ray plot), and a small sample as test points (the PO
// automatic convergence). Main thread only; a direction request must not
// interleave with a running field computation (both use field_data).
#pragma once
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::fieldout {

// partition 0: the number of partitions into partition and the caller's points
// sized for one partition; k >= 1: the global field points of partition k in record.
int field_storage_directions(int obj_no, int& partition, fieldlib::field_type& record);
// The kind's test points (cut or grid) in global coordinates and the near/far code.
int field_storage_test_points(int obj_no, std::vector<core::Vec3>& points, int& near_far_flag);
int test_points(int obj_no, std::vector<core::Vec3>& points, int& near_far_flag);

}  // namespace vexil::fieldout
