// fieldout/cut_pattern.hpp — the cut pattern operation: a cut file stored for
// one cut object (the pattern) is read cut by cut, interpolated at the points
// of another cut object of the same class (the target), converted into the
// target's polarisation, multiplied by a factor and written as the target's
// cut file, alone ("get") or combined with the cuts that file held ("add",
// "subtract", "replace"; any other word combines like "add").
//
// The target file is written beside itself and renamed over the old one only
// when complete: a failure leaves the old file as it was and closes every file
// the operation opened. Main thread only, not re-entrant (field_data and the
// reader's state are module-wide).
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::fieldout {

// Status 0, or 1 after the FATAL reports.
int cut_get_pattern(int target_obj, const std::string& class_name, int target_slot, int pattern_obj,
                    std::complex<double> factor, const std::string& process);

// Interpolation of 3-component samples (n of them) at the 0-based fractional
// index x: the end quadratics near the ends, the Catmull-Rom cubic inside,
// linear for two samples. "off": 0 outside the samples. n < 1: 0 and status 1
// with "No sampling points" in message.
void cubice_array(const std::string& extrapolation, const std::vector<core::CVec3>& samples, int n, double x,
                  core::CVec3& result, int& status, std::string& message);
// The header line of a text cut: 2E18.10, I5 (I12 from 10000 points), E18.10, 3I5.
std::string safe_write(double start, double increment, int count, double constant, int polarisation, int cut_type,
                       int components);

}  // namespace vexil::fieldout
