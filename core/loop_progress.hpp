// core/loop_progress.hpp — progress and time estimate of one parallel loop.
//
// Every thread of the loop adds the points it finished to a relaxed atomic
// counter of its own (add), one cache line a thread, so that counting costs no
// traffic between the threads; the counts are summed when the clock is read.
// Nothing else is shared. Only the thread that entered the loop
// (OpenMP thread 0 of the team, the main thread) reads the clock and turns the
// count into an estimate (poll / poll_from_team): elapsed × total / finished
// points, first made once at least 1 % of the points or 0.5 s are done (and
// at least four points per thread of the team, so that the points still
// running elsewhere do not inflate it), then renewed at most every 0.5 s. The estimate goes to the timer tree through the
// sink (by default block_set_estimated_time then time_estimator_write, whose
// own rules decide when a line is shown). Workers never read the clock, never
// reach the timer tree and never write module state.
//
// Thread contract: add() from any thread; poll(), poll_from_team() and every
// query from the thread that made the object (poll_from_team() returns at once
// on the other threads of the team).
#pragma once
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace vexil::core {

using LoopClock = double (*)();                   // seconds, any origin
using LoopEstimateSink = void (*)(double estimate);  // total time of the loop, seconds

double loop_wall_clock();                     // the wall clock (omp_get_wtime)
void loop_estimate_to_timer_tree(double estimate);  // the default sink

class LoopProgress {
 public:
  static constexpr double kFirstAfter = 0.5;      // seconds before the first estimate ...
  static constexpr double kFirstFraction = 0.01;  // ... or this share of the points
  static constexpr double kRenewAfter = 0.5;      // seconds between two estimates
  static constexpr double kCheckEvery = 0.05;     // about this much work between clock reads
  static constexpr int kPointsPerThread = 4;      // finished per thread before the first estimate

  explicit LoopProgress(std::int64_t total, LoopClock clock = &loop_wall_clock,
                        LoopEstimateSink sink = &loop_estimate_to_timer_tree)
      : total_(total), clock_(clock), sink_(sink), t0_(clock()),
        n_slots_(std::max(1, omp_get_max_threads())), slots_(std::make_unique<Slot[]>(n_slots_)) {}
  LoopProgress(const LoopProgress&) = delete;
  LoopProgress& operator=(const LoopProgress&) = delete;

  // Any thread: `n` more points are finished.
  void add(std::int64_t n = 1) noexcept {
    slots_[slot_of(omp_get_thread_num())].count.fetch_add(n, std::memory_order_relaxed);
  }

  // Thread 0 of the team only; a no-op on the others.
  void poll_from_team() {
    if (omp_get_thread_num() == 0) poll(omp_get_num_threads());
  }

  // The making thread: reads the clock when enough work was done since the
  // last read, and hands on an estimate when the rules above allow one.
  void poll(int team = 1) {
    // Inside a team, the own count times the team stands for the whole count
    // until a check is due: the other threads' counters are read only then.
    if (team > 1) {
      const std::int64_t own = slots_[slot_of(omp_get_thread_num())].count.load(std::memory_order_relaxed);
      if (own * team < next_check_) return;
    }
    const std::int64_t d = finished();
    if (d < next_check_ || d <= 0 || total_ <= 0) return;
    const double t = clock_();
    const double elapsed = t - t0_;
    // The next clock read after about kCheckEvery seconds of work at the rate so far.
    std::int64_t step = 1;
    if (elapsed > 0.0) {
      const double s = static_cast<double>(d) / elapsed * kCheckEvery;
      step = s >= 1.0 ? static_cast<std::int64_t>(std::min(s, 1e15)) : 1;
    }
    // Never step over the first 1 %, nor more than 1 % at a time.
    const auto one_percent = std::max<std::int64_t>(1, static_cast<std::int64_t>(kFirstFraction * static_cast<double>(total_)));
    next_check_ = d + std::min(step, one_percent);
    if (made_ == 0 && d < one_percent) next_check_ = std::min(next_check_, one_percent);
    if (elapsed < kFirstAfter && static_cast<double>(d) < kFirstFraction * static_cast<double>(total_)) return;
    // Points still running on the other threads count in the elapsed time but
    // not yet in the finished ones: wait for a few per thread.
    if (made_ == 0 && d < total_ && d < kPointsPerThread * team) return;
    if (made_ > 0 && t - last_made_ < kRenewAfter) return;
    const double estimate = elapsed * static_cast<double>(total_) / static_cast<double>(d);
    if (made_ == 0) first_ = estimate;
    last_ = estimate;
    last_made_ = t;
    ++made_;
    if (sink_ != nullptr) sink_(estimate);
  }

  std::int64_t total() const { return total_; }
  std::int64_t finished() const {
    std::int64_t d = 0;
    for (int i = 0; i < n_slots_; ++i) d += slots_[i].count.load(std::memory_order_relaxed);
    return d;
  }
  int estimates_made() const { return made_; }
  double first_estimate() const { return first_; }   // 0 when none was made
  double last_estimate() const { return last_; }
  double elapsed() const { return clock_() - t0_; }

 private:
  std::int64_t total_;
  LoopClock clock_;
  LoopEstimateSink sink_;
  double t0_;
  int slot_of(int thread) const { return thread < n_slots_ ? thread : thread % n_slots_; }
  struct alignas(64) Slot {
    std::atomic<std::int64_t> count{0};
  };
  int n_slots_;
  std::unique_ptr<Slot[]> slots_;  // one counter per thread of the team
  // Below: the making thread's own state.
  alignas(64) std::int64_t next_check_ = 1;
  int made_ = 0;
  double first_ = 0.0, last_ = 0.0, last_made_ = 0.0;
};

}  // namespace vexil::core
