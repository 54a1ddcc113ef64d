// core/loop_progress.hpp — progress and time estimate of one parallel loop.
//
// Every thread of the loop adds the units of work it finished (points, or
// sample-point pairs) to a relaxed atomic counter of its own (add), one cache
// line a thread, so that counting costs no traffic between the threads; the
// counts are summed when the clock is read. Nothing else is shared. Only the
// thread that entered the loop (OpenMP thread 0 of the team, the main thread)
// reads the clock and turns the count into an estimate (poll /
// poll_from_team).
//
// The rate of the loop is measured from a base: the first clock read at which
// every thread of the team that has work finished something. Before that the
// team is still starting (a thread of a busy machine may start long after the
// first), and a rate over the threads already running would take the others
// for idle (all but a quarter of the threads must run: a few very late ones
// count as slow); the first points also carry the start-up of the loop. The
// estimate is the elapsed time plus the work left at the rate since the base.
// It is first made once, since the base, 1 % of the work or 0.5 s are done
// and every thread that started finished at least four of its items (so that
// the items still running elsewhere do not bias it), then renewed at most
// every 0.5 s. A loop that is one part of a larger piece of work (set_part)
// estimates the whole: the time spent before the loop plus the work left in
// the loop and after it.
//
// The estimate goes to the timer tree through the sink (by default
// block_set_estimated_time then time_estimator_write, whose own rules decide
// when a line is shown). Workers never read the clock, never reach the timer
// tree and never write module state.
//
// Thread contract: add() from any thread; poll(), poll_from_team(), the
// setters and every query from the thread that made the object
// (poll_from_team() returns at once on the other threads of the team); the
// setters before the loop starts.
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
  static constexpr int kPointsPerThread = 4;      // items finished per thread before the first estimate

  explicit LoopProgress(std::int64_t total, LoopClock clock = &loop_wall_clock,
                        LoopEstimateSink sink = &loop_estimate_to_timer_tree)
      : total_(total), clock_(clock), sink_(sink), t0_(clock()),
        n_slots_(std::max(1, omp_get_max_threads())), slots_(std::make_unique<Slot[]>(n_slots_)),
        items_(std::max<std::int64_t>(1, total)) {}
  LoopProgress(const LoopProgress&) = delete;
  LoopProgress& operator=(const LoopProgress&) = delete;

  // The work is `items` items (by default one a unit) of at least `smallest`
  // units each: no more threads than items have work, and a thread has
  // finished kPointsPerThread items once it counted that many times `smallest`.
  void set_items(std::int64_t items, std::int64_t smallest) {
    items_ = std::max<std::int64_t>(1, items);
    smallest_ = std::max<std::int64_t>(1, smallest);
  }
  // The loop is one part of a larger piece of work: `before` seconds went on
  // it before the loop, `later` units of the same kind follow the loop.
  void set_part(double before, std::int64_t later) {
    before_ = before;
    later_ = std::max<std::int64_t>(0, later);
  }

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
    // The threads that have work: the team, but no more than the items.
    const int working = static_cast<int>(std::min<std::int64_t>({team, n_slots_, items_}));
    const std::int64_t own = slots_[slot_of(omp_get_thread_num())].count.load(std::memory_order_relaxed);
    // Through its share of the work, this thread may not come back: a check
    // is then due, and the rules that wait for the other threads are waived.
    const bool share_done = made_ == 0 && own * working >= total_;
    if (team > 1 && own * team < next_check_ && !share_done) return;
    const std::int64_t d = finished();
    if ((d < next_check_ && !share_done) || d <= 0 || total_ <= 0) return;
    const double t = clock_();
    const double elapsed = t - t0_;
    // The next clock read after about kCheckEvery seconds of work at the rate so far.
    std::int64_t step = 1;
    if (elapsed > 0.0) {
      const double s = static_cast<double>(d) / elapsed * kCheckEvery;
      step = s >= 1.0 ? static_cast<std::int64_t>(std::min(s, 1e15)) : 1;
    }
    // Never step over the first 1 % after the base, nor more than 1 % at a time.
    const auto one_percent = std::max<std::int64_t>(1, static_cast<std::int64_t>(kFirstFraction * static_cast<double>(total_)));
    next_check_ = d + std::min(step, one_percent);
    const bool last_chance = d >= total_ || share_done;
    if (!based_) {
      // The team is still starting: the base waits until all but a quarter
      // of the threads with work run (the few late ones count as slow); on a
      // last chance the rate is taken from the start.
      bool all_started = threads_with(1) >= working - working / 4 && d < total_;
      if (!all_started && !last_chance) return;
      all_started = all_started || !last_chance;
      based_ = true;
      base_t_ = all_started ? t : t0_;
      base_d_ = all_started ? d : 0;
    }
    if (made_ == 0 && d - base_d_ < one_percent) next_check_ = std::min(next_check_, base_d_ + one_percent);
    if (d < total_) {
      if (t - base_t_ < kFirstAfter && d - base_d_ < one_percent) return;
      // Every thread that started has finished a few items.
      if (made_ == 0 && !last_chance && threads_with(kPointsPerThread * smallest_) < threads_with(1)) return;
    }
    if (made_ > 0 && t - last_made_ < kRenewAfter) return;
    // Seconds a unit at the rate since the base (from the start when nothing
    // was done since the base).
    const double per_unit = d > base_d_ && t > base_t_ ? (t - base_t_) / static_cast<double>(d - base_d_)
                                                        : elapsed / static_cast<double>(d);
    const double estimate = before_ + elapsed + static_cast<double>(total_ - d + later_) * per_unit;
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
  double start() const { return t0_; }  // the clock when the object was made

 private:
  std::int64_t total_;
  LoopClock clock_;
  LoopEstimateSink sink_;
  double t0_;
  int slot_of(int thread) const { return thread < n_slots_ ? thread : thread % n_slots_; }
  // Counters that reached `units`.
  int threads_with(std::int64_t units) const {
    int k = 0;
    for (int i = 0; i < n_slots_; ++i) k += slots_[i].count.load(std::memory_order_relaxed) >= units ? 1 : 0;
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
  bool based_ = false;                 // the base of the rate is set
  double base_t_ = 0.0;                // clock at the base
  std::int64_t base_d_ = 0;            // units finished at the base
  std::int64_t items_ = 1, smallest_ = 1;  // set_items (by default one item a unit)
  double before_ = 0.0;                // set_part
  std::int64_t later_ = 0;
};

}  // namespace vexil::core
