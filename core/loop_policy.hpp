// core/loop_policy.hpp — how the parallel loops share the machine: the team
// size a region of a given amount of work gets, and a guard that restores the
// OpenMP run-time schedule a loop changed.
//
// A region takes no more threads than its work fills: one thread per
// `work_per_thread` units (sample-point pairs, feed points, PO points), so the
// many small regions of a run (convergence trials, small grids) run on one or a
// few threads and do not keep a shared machine busy for nothing. The loops'
// results do not depend on the team size.
//
// Thread contract: loop_team_size() is safe anywhere; a ScheduleGuard belongs
// to the thread that made it (the main thread, outside parallel regions).
#pragma once
#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace vexil::core {

// Threads for `work` units at `work_per_thread` units each: at least 1, at most
// the threads OpenMP would give the region.
inline int loop_team_size(std::int64_t work, std::int64_t work_per_thread) {
  const int max_threads = std::max(1, omp_get_max_threads());
  if (work_per_thread <= 0 || work <= work_per_thread) return 1;
  const std::int64_t want = (work + work_per_thread - 1) / work_per_thread;
  return static_cast<int>(std::min<std::int64_t>(want, max_threads));
}

// Saves the run-time schedule on construction and puts it back on every way out.
class ScheduleGuard {
 public:
  ScheduleGuard() { omp_get_schedule(&kind_, &chunk_); }
  ScheduleGuard(omp_sched_t kind, int chunk) : ScheduleGuard() { omp_set_schedule(kind, chunk); }
  ~ScheduleGuard() { omp_set_schedule(kind_, chunk_); }
  ScheduleGuard(const ScheduleGuard&) = delete;
  ScheduleGuard& operator=(const ScheduleGuard&) = delete;

 private:
  omp_sched_t kind_{};
  int chunk_ = 0;
};

}  // namespace vexil::core
