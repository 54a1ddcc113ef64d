// core/loop_progress.hpp — progress and time estimate of one parallel loop.
//
// Every thread of the loop adds the points it finished to a relaxed atomic
// counter of its own (add), one cache line a thread, so that counting costs no
// traffic between the threads; the counts are summed when the clock is read.
// Nothing else is shared. Only the thread that entered the loop
// (OpenMP thread 0 of the team, the main thread) reads the clock and turns the
// count into an estimate (poll / poll_from_team).
//
// The threads of a team may start unevenly (on a busy machine one may start
// long after the others), and a rate over the threads already running would
// take the others for idle. The rate is therefore measured from a base: the
// first clock read at which every thread of the team that has points
// finished one. The estimate is the elapsed time plus the points left at the
// rate since the base. It is first made once, since the base, 1 % of the
// points or 0.5 s are done, every thread with points finished at least
// kPointsPerThread of its own and the team as many per thread since the base
// (so that the points still running elsewhere do not bias the rate), then
// renewed at most every 0.5 s.
//
// An estimate is never lost to a team that starts late. The plain rule
// (elapsed × total / finished points, once 1 % of the points or 0.5 s are
// done and four points per thread of the team in total) stands in when the
// main thread may be at its last poll before the first estimate: it finished
// its own share of an even split, or fewer points are left than threads have
// points. Once the plain rule would estimate, the main thread checks at every
// poll, so that it does not miss that last poll. Where the points are handed
// out as threads finish (a dynamic schedule), the main thread cannot know its
// last poll: a thread that starts late may get no points at all, and the main
// thread may take its last run long before the end. Such a loop calls
// finish() after its region: when all points are done and no estimate was
// made, the loop's elapsed time is handed on as its one estimate.
//
// The estimate goes to the timer tree through the
// sink (by default block_set_estimated_time then time_estimator_write, whose
// own rules decide when a line is shown). Workers never read the clock, never
// reach the timer tree and never write module state.
//
// Thread contract: add() from any thread; poll(), poll_from_team(), finish()
// and every query from the thread that made the object (poll_from_team() returns at once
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
    // The threads that have points: the team, but no more than the points.
    const int working = static_cast<int>(std::min<std::int64_t>({team, n_slots_, std::max<std::int64_t>(1, total_)}));
    const std::int64_t own = slots_[slot_of(omp_get_thread_num())].count.load(std::memory_order_relaxed);
    // Through its share of an even split this thread may not poll again.
    const bool share_done = made_ == 0 && own * working >= total_;
    // Inside a team, the own count times the team stands for the whole count
    // until a check is due: the other threads' counters are read only then.
    // While an estimate is owed (see below), every poll is a check.
    if (team > 1 && own * team < next_check_ && !share_done && !owed_) return;
    std::int64_t d = finished();
    if ((d < next_check_ && !share_done && !owed_) || d <= 0 || total_ <= 0) return;
    double t = clock_();
    // The count and the clock are read one after the other: when many points
    // finished in between (this thread was held up there), the pair would
    // not match, and both are read again (a few times at most).
    for (int again = 0; again < 4; ++again) {
      const std::int64_t d2 = finished();
      if (d2 - d <= std::max<std::int64_t>(1, (d - base_d_) / 32)) break;
      d = d2;
      t = clock_();
    }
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
    if (made_ > 0 && t - last_made_ < kRenewAfter) return;
    double estimate = 0.0;
    // A lone thread has no team to wait for: its base is the start.
    if (made_ == 0 && !based_ && (working == 1 || (d < total_ && threads_with(working, 1) == working))) {
      based_ = true;
      base_t_ = working == 1 ? t0_ : t;
      base_d_ = working == 1 ? 0 : d;
    }
    const std::int64_t after_base = d - base_d_;
    const std::int64_t needed = std::max<std::int64_t>(one_percent, kPointsPerThread * static_cast<std::int64_t>(working));
    if (made_ == 0 && based_ && after_base < needed) next_check_ = std::min(next_check_, base_d_ + needed);
    const bool rate_ready = based_ && d < total_ && after_base >= kPointsPerThread * static_cast<std::int64_t>(working) &&
                            (t - base_t_ >= kFirstAfter || after_base >= one_percent) &&
                            (made_ > 0 || threads_with(working, kPointsPerThread) == working);
    if (rate_ready) {
      const double per_point = (t - base_t_) / static_cast<double>(after_base);
      estimate = elapsed + static_cast<double>(total_ - d) * per_point;
    } else {
      // The plain rule: at the main thread's last poll before a rate since the
      // base is ready, on renewals of an estimate made so, and once all points
      // are done.
      if (elapsed < kFirstAfter && static_cast<double>(d) < kFirstFraction * static_cast<double>(total_)) return;
      if (made_ == 0 && d < total_ && d < kPointsPerThread * team) return;
      // The plain rule would estimate now: check at every poll from here on.
      const bool last_chance = share_done || d + working > total_;
      owed_ = true;
      if (made_ == 0 && !last_chance) return;
      estimate = elapsed * static_cast<double>(total_) / static_cast<double>(d);
    }
    make(t, estimate);
  }

  // The making thread, after the loop's region: the one estimate of a loop
  // that ended without one (see above). A loop that stopped short (an error)
  // gets none.
  void finish() {
    if (made_ > 0 || total_ <= 0 || finished() < total_) return;
    const double t = clock_();
    make(t, t - t0_);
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
  void make(double t, double estimate) {
    if (made_ == 0) first_ = estimate;
    owed_ = false;
    last_ = estimate;
    last_made_ = t;
    ++made_;
    if (sink_ != nullptr) sink_(estimate);
  }
  int slot_of(int thread) const { return thread < n_slots_ ? thread : thread % n_slots_; }
  // Of the first `threads` counters, those that reached `points`.
  int threads_with(int threads, std::int64_t points) const {
    int k = 0;
    for (int i = 0; i < threads; ++i) k += slots_[i].count.load(std::memory_order_relaxed) >= points ? 1 : 0;
    return k;
  }
  struct alignas(64) Slot {
    std::atomic<std::int64_t> count{0};
  };
  int n_slots_;
  std::unique_ptr<Slot[]> slots_;  // one counter per thread of the team
  // Below: the making thread's own state.
  alignas(64) std::int64_t next_check_ = 1;
  int made_ = 0;
  double first_ = 0.0, last_ = 0.0, last_made_ = 0.0;
  bool based_ = false;      // the base of the rate is set
  double base_t_ = 0.0;     // clock at the base
  std::int64_t base_d_ = 0;  // points finished at the base
  bool owed_ = false;       // the plain rule would have made the first estimate
};

}  // namespace vexil::core
