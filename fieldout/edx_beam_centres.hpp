// fieldout/edx_beam_centres.hpp — beam-pointing variables of cut and grid
// objects in an EDX file: a cut writes one vector (0, 0); a grid writes the
// beam offsets of its beam grid file in the given units of its axes.
// Main thread only.
#pragma once
#include <string>

#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// 0, or 1 after a FATAL from "CUT_EDI_BEAM_CENTRES_PUT".
int cut_edi_beam_centres_put(const FieldStorageRecord& r, int d, const std::string& proposed, std::string& var_name);
// n_beams: the beams of the beam grid file. 0, or 1 after a FATAL from
// "GRID_EDI_BEAM_CENTRES_PUT".
int grid_edi_beam_centres_put(const FieldStorageRecord& r, int d, const std::string& proposed, int& n_beams,
                              std::string& var_name);

}  // namespace vexil::fieldout
