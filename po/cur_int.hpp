// po/cur_int.hpp — the radiation integral of one partition of stored surface
// currents: adds (for medium 2 subtracts) factor x the field the samples
// radiate at every point of a field record, near-field points or far-field
// directions. The loop body is chosen once per call from near / far, the
// medium index, the currents present, the components wanted and the face kind
// "wide_gap"; the loop over field points is parallel, each iteration writes
// only its own point and sums the samples in a fixed order, so the result is
// the same for any number of threads.
//
// Call from the main thread only (it opens its own parallel regions); the
// loop allocates nothing, takes no lock and reports nothing: a near-field
// point that coincides with a sample is recorded in `errors` and the sample
// is left out of that point.
#pragma once
#include <array>
#include <complex>
#include <string>

#include "core/loop_errors.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::po {

// Distance k |r - r'| below which a near-field point counts as on a sample.
inline constexpr double kCoincident = 1e-9;

// cur: positions in points, normals in aux, J in h, M in e; its e_h tells the
// currents present (2 electric, 1 magnetic, 3 both). media: face_coef
// (permittivity and permeability of medium 1, then of medium 2).
void cur_int(const std::string& element, const std::string& face_kind, fieldlib::field_type& record,
             std::complex<double> factor, const fieldlib::field_type& cur, double k,
             const std::array<std::complex<double>, 4>& media, core::LoopErrors* errors = nullptr);

}  // namespace vexil::po
