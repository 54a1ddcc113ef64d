// po/standard_po.hpp — the level-4 PO class `po_single_face_scatterer`: the
// attributes "frequency" and "scatterer" with their echo lines, and the
// completeness of the object. Main thread only.
#pragma once
#include <string>

namespace vexil::po {

int standard_po_create(int slot);
int standard_po_del();
// old_generation is accepted and not used. reason: the text of a failure.
int standard_po_set(int slot, bool old_generation, std::string& reason);

}  // namespace vexil::po
