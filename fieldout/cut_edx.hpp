// fieldout/cut_edx.hpp — the cut kind for the EDX field exchange (scan ranges,
// beam pointing and domain order of a spherical cut in an edi_data record),
// and the conversion of one partition's Cartesian field into the object's
// polarisation basis, cut by cut with each cut's own angle. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "fieldlib/edi_data.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// Fills the scan, beam-pointing and domain fields; a given tag replaces
// FIELD_TAG, "SpherCut" fills only a blank one. FAR_FIELD and N_BEAMS come set.
int cut_edi_classes(const FieldStorageRecord& record, fieldlib::edi_data& edi,
                    const std::optional<std::string>& tag = std::nullopt);
// E and/or H of partition `partition` (in the object's frame) into the object's
// polarisation basis; the cut angles are those of the module's cut_io.
int cut_polarisation_conv(int slot, fieldlib::field_type& record, int partition);

}  // namespace vexil::fieldout
