// po/cur_int_loops.cpp — the radiation integral: the samples, the team, the
// progress and the schedule of one call, and the choice of the loop bodies
// (po/cur_int_bodies.hpp): the wide build on a processor with AVX2 and FMA
// unless the setting VEXIL_GENERIC_LOOPS asks for the generic one.
#include <omp.h>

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

void cur_int(const FaceBlock& block, FaceKind face_kind, const std::array<std::complex<double>, 4>& media,
             double k, std::complex<double> factor, fieldlib::field_type& record, core::LoopErrors* errors,
             const LoopTiming& timing) {
  const int n = record.n_points;
  const bool electric = block.electric();
  const bool magnetic = block.magnetic();
  if (n <= 0 || block.size() <= 0 || (!electric && !magnetic)) return;
  CurIntCall call;
  call.near = record.near_far_flag == 1;
  call.aux = call.near && !record.aux.empty() ? record.n_aux : 0;
  call.code = record.e_h;
  call.medium = record.medium_index;
  call.electric = electric;
  call.magnetic = magnetic;
  call.gap = face_kind == FaceKind::wide_gap;
  call.record = &record;
  call.factor = factor;
  call.k = k;
  call.media = media;
  call.errors = errors;
  CurIntSamples samples;
  samples.m = block.size();
  samples.x = block.x.data();
  samples.y = block.y.data();
  samples.z = block.z.data();
  // A wide-gap block stored without normals has no taper.
  std::vector<double> no_normals;
  if (call.gap && !block.normals()) no_normals.assign(static_cast<std::size_t>(samples.m), 0.0);
  samples.nx = block.normals() ? block.nx.data() : no_normals.data();
  samples.ny = block.normals() ? block.ny.data() : no_normals.data();
  samples.nz = block.normals() ? block.nz.data() : no_normals.data();
  for (int c = 0; c < 3; ++c) {
    samples.jr[c] = electric ? block.jr[c].data() : nullptr;
    samples.ji[c] = electric ? block.ji[c].data() : nullptr;
    samples.mr[c] = magnetic ? block.mr[c].data() : nullptr;
    samples.mi[c] = magnetic ? block.mi[c].data() : nullptr;
  }
  call.samples = &samples;
  // No more threads than the sample-point pairs fill; the phase scratch of
  // every thread allocated here, before the region.
  call.team = core::loop_team_size(static_cast<std::int64_t>(n) * samples.m, core::kPairsPerThread);
  call.stride = static_cast<std::size_t>(samples.m);
  std::vector<double> scratch(static_cast<std::size_t>(call.team) * 3 * call.stride);
  call.scratch = scratch.data();
  core::LoopProgress progress(n, timing.clock, timing.sink);
  const LoopWatch watch(timing, progress);
  call.progress = &progress;
  // The far-field wide-gap body goes point by point to the next free thread;
  // the caller's schedule comes back on the way out.
  const bool dynamic = !call.near && call.gap && electric && magnetic;
  const core::ScheduleGuard schedule(dynamic ? omp_sched_dynamic : omp_sched_static, dynamic ? 1 : 0);
  if (cur_int_wide_body()) {
    cur_int_wide::run(call);
  } else {
    cur_int_generic::run(call);
  }
}

}  // namespace vexil::po
