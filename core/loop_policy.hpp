// core/loop_policy.hpp — how the parallel loops share the machine: the team
// size a region of a given amount of work gets, and a guard that restores the
// OpenMP run-time schedule a loop changed.
//
// A region whose work fills no more than two threads at `work_per_thread`
// units each (sample-point pairs, feed points, PO points) runs on one thread,
// so the many small regions of a run (convergence trials, small grids) do not
// keep a shared machine busy for nothing; a larger one takes the whole team
// (see loop_team_size). The loops' results do not depend on the team size.
//
// Work per thread (measured on a 15-thread machine, release build; a region
// must keep each thread busy for well over the 20-50 us that starting and
// ending a team costs, also when the machine is shared):
// - feed points: one point of a tapered feed costs about 0.2 us on one
//   thread. Measured on the shared machine (load about three times its 15
//   cores), far directions, median of five: 4000 points take 0.86 ms on one
//   thread, 1.3 ms on two, 2.5 ms on four; 8000 points 2.2 ms on one, 2.1 ms
//   on two; 16000 points 4.5 ms on one, 2.4 ms on two; eight or fifteen
//   threads lose up to tens of milliseconds to threads that are not running.
//   On that measure one thread per 5000 points (about 1 ms of work each);
//   but the convergence trials of get_currents (feeds of 10^4 to 4 x 10^4
//   points, some forty one after the other) then ran on two to eight
//   threads and made the whole command no faster past four. So one thread
//   per 1250 points (about 0.25 ms each): bench/get_currents_command (the
//   example at 300 GHz) gains on fifteen threads, and the small run on a
//   busy machine stays at 1.2 times one thread (bench/busy_machine).
// - sample-point pairs and PO points: the PO loops' constants (set by those
//   loops' own measurements).
//
// Schedules: a loop whose body costs the same at every point splits its
// points evenly; one whose cost varies from point to point hands them out as
// they finish: the wide-gap far body of the current radiation one at a time,
// the feed points in runs (see kFeedPointSchedule). The loops that take the run-time schedule (schedule(runtime)) name it
// here and set it through a ScheduleGuard, which puts the old one back on
// every way out; the radiation of stored currents gives each thread its
// contiguous share of the field points itself (po/cur_int_bodies.hpp).
//
// Waiting: the threads of a team that have no work sleep at once (the
// passive wait the program sets at start-up unless the user chose a wait,
// app/wait_policy.cpp), so a team thread that another process holds from its
// core costs a region the time of that thread's work, not the spinning of
// all the others until the scheduler gives it back.
//
// Thread contract: loop_team_size() is safe anywhere (on the main thread it
// may throw std::bad_alloc, see team_must_start); a ScheduleGuard belongs to
// the thread that made it (the main thread, outside parallel regions).
#pragma once
#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vexil::core {

// Units of work that keep one thread of a region busy (see above).
inline constexpr std::int64_t kFeedPointsPerThread = 1250;   // feed-field points

// A schedule of the run-time kind: what omp_set_schedule takes.
struct LoopSchedule {
  omp_sched_t kind;
  int chunk;  // 0: the kind's default
};
// The loops' schedules, by loop.
// The feed field hands out 64 points at a time: the fields of neighbouring
// points share cache lines, and one point at a time had the threads writing
// the same lines (on 15 threads 10^5 far points took 8.3 ms against 28 ms on
// one; in runs of 64, 2.3 ms against 19 ms, bench/feed_field).
inline constexpr LoopSchedule kFeedPointSchedule{omp_sched_dynamic, 64};

// Sample-point pairs of the radiation integral of stored currents per thread.
// Measured (bench/po_radiation, far field, one thread): about 7e7 pairs/s on
// this machine under load, so 1e5 pairs are some 1.5 ms of work, far above
// the 10-50 us a parallel region costs to open on a busy machine.
inline constexpr std::int64_t kPairsPerThread = 100000;
// Element-point pairs of the PTD radiation per thread: a pair costs some
// twenty PO pairs (Fresnel function, angles), bench/ptd_radiation.
inline constexpr std::int64_t kPtdPairsPerThread = 5000;
// PO points of the current loop (J = 2 n x H, with the incident power) per
// thread: some 25 ns a point with its progress count (bench/po_currents, one
// thread), so 10 000 points are a quarter of a millisecond of work; a pass
// of get_currents (about 10 000 points per thread) then runs on the whole team.
inline constexpr std::int64_t kPoPointsPerThread = 10000;
// PO points a thread copies into new current blocks or encodes for the
// currents file: each point fills about 100 bytes of fresh memory (its page
// faults dominate), tens of ns a point, so one block of 10 000 points (about
// 0.5 ms) keeps a thread busy.
inline constexpr std::int64_t kPoBlockPointsPerThread = 10000;

// PO grid points a thread makes (the reflector's polar grid: rim curve,
// sin/cos, surface slopes): some 50 ns a point on one thread, so 2500 points
// (about 0.1 ms) a thread; a partition of 10 000 points takes four.
inline constexpr std::int64_t kPoGridPointsPerThread = 2500;

// Recurrence steps of a Gauss-Legendre rule (one per root and order, a few
// multiplications each, about 1 ns) per thread: a rule of 500 points (125 000
// steps) stays on one thread; the radial rules of the convergence's larger
// trials (560 to 1280 points at 300 GHz in bench/get_currents_command, some
// 13 ms on one thread in all) go to the team.
inline constexpr std::int64_t kGaussStepsPerThread = 60000;

// Under a limit of the address space (RLIMIT_AS) the threads of a team of
// `team` may not all get their stacks, and the OpenMP run time then ends the
// program with a message of its own. A team larger than the one the run time
// holds is tried first on threads of the program's own, with the stack the
// run time gives its threads (omp_thread_stack_size), that start and end at
// once: when the system gives not all of them, std::bad_alloc is thrown, as
// for any allocation that fails, and the command ends with the memory error.
// Nothing is tried without such a limit, off the main thread, or inside a
// parallel region (a nested region starts no threads). The team is taken as
// started: the caller runs its region on it next.
void team_must_start(int team);

// The stack in bytes the OpenMP run time gives each thread it starts, from the
// values of OMP_STACKSIZE and GOMP_STACKSIZE (nullptr: not set), read as the
// run time reads them: a whole number with blanks around it, in kilobytes or
// followed by one unit letter (B, K, M or G, in either case). OMP_STACKSIZE
// goes first; a value the run time does not take it ignores (with a message
// of its own), and the next one counts. 0 when none counts: the system's
// default stack. (A size below the system's least stack also leaves the
// default, when the stack is set.)
std::size_t omp_thread_stack_size(const char* omp_stacksize, const char* gomp_stacksize);

// Threads for `work` units at `work_per_thread` units each: one thread for work
// that fills no more than two, else the whole team OpenMP would give the
// region. Never a team in between: the OpenMP run time ends the threads a
// smaller team leaves out and starts them again for the next larger one, and
// the convergence trials of get_currents, sized thread by thread, started some
// 600 threads a run (the whole command 2.8 times faster on fifteen threads
// than on one; with one thread or the whole team, 33 threads and 3.0 times,
// bench/get_currents_command). Work for two threads stays on one, so that a
// small run on a busy machine still wakes no team (bench/busy_machine: 1.1
// times one thread). A loop over blocks leaves the threads past its last
// block without work; they only pass the region's end.
inline int loop_team_size(std::int64_t work, std::int64_t work_per_thread) {
  const int max_threads = std::max(1, omp_get_max_threads());
  if (work_per_thread <= 0 || work <= 2 * work_per_thread) return 1;
  team_must_start(max_threads);
  return max_threads;
}

// Sets the team size of the regions that follow (omp_set_num_threads, at
// least 1) and puts the old one back on every way out. Main thread, outside
// parallel regions.
class TeamSizeGuard {
 public:
  explicit TeamSizeGuard(int threads) : old_(omp_get_max_threads()) { omp_set_num_threads(std::max(1, threads)); }
  ~TeamSizeGuard() { omp_set_num_threads(old_); }
  TeamSizeGuard(const TeamSizeGuard&) = delete;
  TeamSizeGuard& operator=(const TeamSizeGuard&) = delete;

 private:
  int old_ = 1;
};

// Saves the run-time schedule on construction and puts it back on every way out.
class ScheduleGuard {
 public:
  ScheduleGuard() { omp_get_schedule(&kind_, &chunk_); }
  ScheduleGuard(omp_sched_t kind, int chunk) : ScheduleGuard() { omp_set_schedule(kind, chunk); }
  explicit ScheduleGuard(LoopSchedule schedule) : ScheduleGuard(schedule.kind, schedule.chunk) {}
  ~ScheduleGuard() { omp_set_schedule(kind_, chunk_); }
  ScheduleGuard(const ScheduleGuard&) = delete;
  ScheduleGuard& operator=(const ScheduleGuard&) = delete;

 private:
  omp_sched_t kind_{};
  int chunk_ = 0;
};

}  // namespace vexil::core
