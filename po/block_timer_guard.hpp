// po/block_timer_guard.hpp — a timed block of the task timer that is closed on
// every way out of the scope that opened it, so that the timer tree stays
// balanced after a failure. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "core/tasks.hpp"

namespace vexil::po {

class BlockTimerGuard {
 public:
  BlockTimerGuard(int first, int current, int last, const std::string& text) {
    int status = 0;
    core::block_timer_start_short(first, current, last, status, text);
  }
  BlockTimerGuard(std::int64_t first, std::int64_t current, std::int64_t last, const std::string& text) {
    int status = 0;
    core::block_timer_start_long(first, current, last, status, text);
  }
  ~BlockTimerGuard() {
    int status = 0;
    core::block_timer_end(status);
  }
  BlockTimerGuard(const BlockTimerGuard&) = delete;
  BlockTimerGuard& operator=(const BlockTimerGuard&) = delete;
};

}  // namespace vexil::po
