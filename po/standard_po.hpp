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

}  // namespace vexil::po
