// fieldout/spherical_grid.hpp — the spherical grid: its attribute input (ranges,
// truncation, grid type, the beam grid file), its summary parameters and the
// directions of one partition of its points.
//
// Calling order of the partitions: 0 (set-up) once for an object, then 1..n in
// any order before another grid's set-up. Main thread only.
#pragma once
#include <string>

#include "fieldout/field_storage.hpp"
#include "fieldout/grid.hpp"

namespace vexil::fieldout {

int spherical_grid_set(int slot);
// File type 7 ("Grid:Spherical") and the "Frequency", "Beams" and axis parameters.
void spherical_grid_meta_data(int slot, int& file_type, int source, std::string& meta_data);
// Partition 0: steps and frame; k >= 1: directions of partition k of beam `beam`
// into the caller's record.
int spherical_grid_partition(FieldStorageRecord& record, GridRecord& grid, int partition, int beam,
                             fieldlib::field_type& points);

}  // namespace vexil::fieldout
