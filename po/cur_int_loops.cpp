// po/cur_int_loops.cpp — the radiation integral: the samples, the team, the
// progress and the schedule of one call (one parallel region for all its blocks), and the choice of the loop bodies
// (po/cur_int_bodies.hpp): the wide build on a processor with AVX2 and FMA
// unless the setting VEXIL_GENERIC_LOOPS asks for the generic one.
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/loop_policy.hpp"
#include "core/loop_progress.hpp"
#include "po/cur_int.hpp"
#include "po/cur_int_call.hpp"

namespace vexil::po {

void cur_int_poll(core::LoopProgress& progress) { progress.poll_from_team(); }

bool cur_int_wide_body() {
  const char* generic = std::getenv("VEXIL_GENERIC_LOOPS");
  if (generic != nullptr && *generic != 0 && std::string(generic) != "0") return false;
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

namespace {

// The phase scratch of the calls, kept from call to call (main thread only,
// as the calls): every thread writes its part before it reads it, so a call
// only grows it, and the many calls of the convergence trials neither zero
// nor fault fresh memory.
std::vector<double> phase_scratch;

// The blocks from..to - 1, which all carry the same currents, in one region.
void radiate_run(const FaceBlock* const* blocks, int from, int to, bool electric, bool magnetic, bool gap,
                 const std::array<std::complex<double>, 4>& media, double k, std::complex<double> factor,
                 fieldlib::field_type& record, core::LoopErrors* errors, const LoopTiming& timing) {
  const int n = record.n_points;
  CurIntCall call;
  call.near = record.near_far_flag == 1;
  call.aux = call.near && !record.aux.empty() ? record.n_aux : 0;
  call.code = record.e_h;
  call.medium = record.medium_index;
  call.electric = electric;
  call.magnetic = magnetic;
  call.gap = gap;
  call.record = &record;
  call.factor = factor;
  call.k = k;
  call.media = media;
  call.errors = errors;
  // The samples of every block read in place; all the memory of the call
  // (the views, the zero normals of a wide-gap block stored without them, the
  // phase scratch of every thread) is allocated here, before the region.
  std::vector<CurIntSamples> samples(static_cast<std::size_t>(to - from));
  int largest = 0;
  std::int64_t pairs = 0;
  bool zero_normals = false;
  for (int b = from; b < to; ++b) {
    largest = std::max(largest, blocks[b]->size());
    pairs += static_cast<std::int64_t>(n) * blocks[b]->size();
    zero_normals = zero_normals || (gap && !blocks[b]->normals());
  }
  std::vector<double> no_normals(zero_normals ? static_cast<std::size_t>(largest) : 0, 0.0);
  for (int b = from; b < to; ++b) {
    const FaceBlock& block = *blocks[b];
    CurIntSamples& s = samples[static_cast<std::size_t>(b - from)];
    s.m = block.size();
    s.x = block.x.data();
    s.y = block.y.data();
    s.z = block.z.data();
    // A wide-gap block stored without normals has no taper.
    s.nx = block.normals() ? block.nx.data() : no_normals.data();
    s.ny = block.normals() ? block.ny.data() : no_normals.data();
    s.nz = block.normals() ? block.nz.data() : no_normals.data();
    for (int c = 0; c < 3; ++c) {
      s.jr[c] = electric ? block.jr[c].data() : nullptr;
      s.ji[c] = electric ? block.ji[c].data() : nullptr;
      s.mr[c] = magnetic ? block.mr[c].data() : nullptr;
      s.mi[c] = magnetic ? block.mi[c].data() : nullptr;
    }
  }
  call.samples = samples.data();
  call.n_blocks = to - from;
  // No more threads than the sample-point pairs fill.
  call.team = core::loop_team_size(pairs, core::kPairsPerThread);
  call.stride = static_cast<std::size_t>(largest);
  const std::size_t scratch = static_cast<std::size_t>(call.team) * 3 * call.stride;
  if (phase_scratch.size() < scratch) phase_scratch.resize(scratch);
  call.scratch = phase_scratch.data();
  core::LoopProgress progress(static_cast<std::int64_t>(n) * call.n_blocks, timing.clock, timing.sink);
  const LoopWatch watch(timing, progress);
  call.progress = &progress;
  // The far-field wide-gap body goes point by point to the next free thread.
  call.dynamic = !call.near && call.gap && electric && magnetic;
  if (cur_int_wide_body()) {
    cur_int_wide::run(call);
  } else {
    cur_int_generic::run(call);
  }
  // Points handed out one at a time: the main thread may have missed its last chance.
  if (call.dynamic) progress.finish();
}

bool radiates(const FaceBlock& block) { return block.size() > 0 && (block.electric() || block.magnetic()); }

}  // namespace

void cur_int_blocks(const FaceBlock* const* blocks, int n_blocks, FaceKind face_kind,
                    const std::array<std::complex<double>, 4>& media, double k, std::complex<double> factor,
                    fieldlib::field_type& record, core::LoopErrors* errors, const LoopTiming& timing) {
  if (record.n_points <= 0) return;
  const bool gap = face_kind == FaceKind::wide_gap;
  // Runs of blocks that carry the same currents share a region; blocks
  // without samples or currents are passed over.
  int b = 0;
  while (b < n_blocks) {
    if (!radiates(*blocks[b])) {
      ++b;
      continue;
    }
    const bool electric = blocks[b]->electric(), magnetic = blocks[b]->magnetic();
    int end = b + 1;
    while (end < n_blocks && (!radiates(*blocks[end]) ||
                              (blocks[end]->electric() == electric && blocks[end]->magnetic() == magnetic))) {
      ++end;
    }
    // Passed-over blocks inside the run are left out of it.
    std::vector<const FaceBlock*> run;
    run.reserve(static_cast<std::size_t>(end - b));
    for (int i = b; i < end; ++i) {
      if (radiates(*blocks[i])) run.push_back(blocks[i]);
    }
    radiate_run(run.data(), 0, static_cast<int>(run.size()), electric, magnetic, gap, media, k, factor, record,
                errors, timing);
    b = end;
  }
}

void cur_int(const FaceBlock& block, FaceKind face_kind, const std::array<std::complex<double>, 4>& media,
             double k, std::complex<double> factor, fieldlib::field_type& record, core::LoopErrors* errors,
             const LoopTiming& timing) {
  const FaceBlock* one = &block;
  cur_int_blocks(&one, 1, face_kind, media, k, factor, record, errors, timing);
}

}  // namespace vexil::po
