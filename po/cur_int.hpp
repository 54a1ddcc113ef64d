// po/cur_int.hpp — the radiation integral of one partition of stored surface
// currents: adds (for medium 2 subtracts) factor x the field the samples
// radiate at every point of a field record, near-field points or far-field
// directions. The loop body is chosen once per call from near / far, the
// medium index, the currents present, the components wanted and the face kind
// "wide_gap"; the loop over field points is parallel, each iteration writes
// only its own point and sums the samples in a fixed order, so the result is
// the same for any number of threads.
//
// Several blocks of one face go to one call of cur_int_blocks: one parallel
// region in which each thread takes its field points once and walks all the
// blocks over them in their order, so a thread held up elsewhere stops the
// others once per call, not once per block; each point still adds its blocks
// one after the other as separate calls would, bit for bit.
//
// Call from the main thread only (it opens its own parallel region, with no
// more threads than the sample-point pairs fill, core/loop_policy.hpp); the
// loop allocates nothing, takes no lock and reports nothing: a near-field
// point that coincides with a sample is recorded in `errors` and the sample
// is left out of that point. Workers count their finished points; the time
// estimate comes from the team's main thread only (core/loop_progress.hpp).
#pragma once
#include <array>
#include <complex>

#include "core/loop_errors.hpp"
#include "core/loop_progress.hpp"
#include "fieldlib/field_record.hpp"
#include "po/cur_int_call.hpp"
#include "po/current_set.hpp"
#include "po/ptd_radiation_loops.hpp"

namespace vexil::po {

// Adds the field the samples of one face block radiate at wave number k to
// the field points of record (points in, E and / or H as its e_h out). The
// block carries J, M or both; media: the face coefficients (permittivity and
// permeability of medium 1, then of medium 2). The OpenMP schedule is left as
// it was found.
void cur_int(const FaceBlock& block, FaceKind face_kind, const std::array<std::complex<double>, 4>& media,
             double k, std::complex<double> factor, fieldlib::field_type& record,
             core::LoopErrors* errors = nullptr, const LoopTiming& timing = {});
// The same for blocks[0 .. n_blocks - 1] of one face, radiated in that order
// in one parallel region (blocks without samples or currents add nothing).
// The progress counts point-block pairs.
void cur_int_blocks(const FaceBlock* const* blocks, int n_blocks, FaceKind face_kind,
                    const std::array<std::complex<double>, 4>& media, double k, std::complex<double> factor,
                    fieldlib::field_type& record, core::LoopErrors* errors = nullptr,
                    const LoopTiming& timing = {});
// True when cur_int runs the wide loop bodies (AVX2 and FMA, unless the
// setting VEXIL_GENERIC_LOOPS is set to anything but 0); read at every call.
bool cur_int_wide_body();

}  // namespace vexil::po
