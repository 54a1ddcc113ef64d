// po/loop_timing.hpp — the clock and the estimate sink the progress of a PO
// loop uses (core/loop_progress.hpp): the wall clock and the timer tree, or
// what a test injects. Plain values; safe anywhere.
#pragma once
#include "core/loop_progress.hpp"

namespace vexil::po {

struct LoopTiming {
  core::LoopClock clock = &core::loop_wall_clock;
  core::LoopEstimateSink sink = &core::loop_estimate_to_timer_tree;
  // When set, points at the loop's progress while the loop runs (a test's
  // clock reads the finished points from it), nullptr before and after.
  const core::LoopProgress** watch = nullptr;
};

// Shows a loop's progress to timing.watch for the guard's lifetime.
class LoopWatch {
 public:
  LoopWatch(const LoopTiming& timing, const core::LoopProgress& progress) : watch_(timing.watch) {
    if (watch_ != nullptr) *watch_ = &progress;
  }
  ~LoopWatch() {
    if (watch_ != nullptr) *watch_ = nullptr;
  }
  LoopWatch(const LoopWatch&) = delete;
  LoopWatch& operator=(const LoopWatch&) = delete;

 private:
  const core::LoopProgress** watch_;
};

}  // namespace vexil::po
