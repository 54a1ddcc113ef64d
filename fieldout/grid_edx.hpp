// fieldout/grid_edx.hpp — the grid kind for the EDX field exchange (scan ranges,
// beam pointing and domain order of a spherical grid in an edi_data record)
// and the conversion of one partition's Cartesian field into the object's
// polarisation basis. Main thread only.
//
// Beam pointing of a grid in edi_data: beam_pointing holds the directions as
// N_BEAMS rows x 2 columns (x, y; internal units), column after column;
// int_list the same directions in whole grid steps (n1 = N_BEAMS, n2 = 2).
#pragma once
#include <array>

#include "fieldlib/edi_data.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// Fills the scan, component, polarisation, beam-pointing and domain fields;
// a blank FIELD_TAG gets the grid type's tag. 0, or 1 after "Can't save the
// type of field storage in EDX format" (grid types 4, 5, 6 in EDX format).
int grid_edi_classes(const FieldStorageRecord& record, fieldlib::edi_data& edi);
void local_domain_sequence(std::array<int, 6>& domains, int d1, int d2, int d3, int d4, int d5, int d6);
// E and/or H of the record (the object's frame) into the object's basis; always 0.
int grid_polarisation_conv(int slot, fieldlib::field_type& record);

}  // namespace vexil::fieldout
