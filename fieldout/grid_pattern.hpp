// fieldout/grid_pattern.hpp — the grid pattern operation: the grid file stored
// for one grid object (the pattern) is read set by set, interpolated at the
// points of every beam of another grid object of the same class (the target),
// turned into the target's coordinate system and polarisation, multiplied by a
// factor and written as the target's grid file, alone ("get") or combined with
// what that file held ("add", "subtract", "replace"; any other word combines
// like "add").
//
// The target file is written beside itself and renamed over the old one only
// when complete: a failure leaves the old file as it was and closes every file
// the operation opened. Main thread only, not re-entrant (field_data and the
// reader's state are module-wide).
#pragma once
#include <complex>
#include <string>

namespace vexil::fieldout {

// method: "cubic_complex" interpolates the complex values,
// "cubic_amplitude_phase" the magnitudes with the phase of the complex
// interpolation, any other word the magnitudes alone. Status 0, or 1 after
// the FATAL reports.
int grid_get_pattern(int target_obj, const std::string& class_name, int target_slot, int pattern_obj,
                     std::complex<double> factor, const std::string& process, const std::string& method);

}  // namespace vexil::fieldout
