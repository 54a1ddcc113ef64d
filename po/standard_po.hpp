// po/standard_po.hpp — the level-4 PO class `po_single_face_scatterer`: the
// attributes "frequency" and "scatterer" with their echo lines, and the
// completeness of the object. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "scatterers/scatterer_geometry.hpp"

namespace vexil::po {

int standard_po_create(int slot);
int standard_po_del();
// old_generation is accepted and not used. reason: the text of a failure.
int standard_po_set(int slot, bool old_generation, std::string& reason);

// Fits the face list, the PTD edges and their point counts to the scatterer.
int standard_po_get_cur_init(int slot);
// One partition (0: the partitioning only) of a face's PO grid of the object's
// scatterer; 1 without a scatterer (nothing reported).
int generic_po_grid(int slot, int face, int first_count, int second_count, std::int64_t partition,
                    scatterers::PoGridData& grid, const std::string& kind = "face");
// Partitions p_first .. p_last of the face grid side by side into points and
// normals on one team, through the object's scatterer (scatterers::po_grid_range):
// 0 done, 1 failed after its report, -1 not done (nothing reported; the caller
// takes the partitions one by one through generic_po_grid).
int generic_po_grid_range(int slot, std::int64_t p_first, std::int64_t p_last, const scatterers::PoGridData& grid,
                          core::Vec3* points, core::Vec3* normals);

}  // namespace vexil::po
