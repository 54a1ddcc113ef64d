// core/loop_progress.cpp — the default clock and estimate sink of LoopProgress.
#include "core/loop_progress.hpp"

#include "core/tasks.hpp"

namespace vexil::core {

double loop_wall_clock() { return omp_get_wtime(); }

void loop_estimate_to_timer_tree(double estimate) {
  int status = 0;
  block_set_estimated_time(estimate, status);
  // Without an open timed block there is nothing to estimate for.
  if (status == 0) time_estimator_write(status);
}

}  // namespace vexil::core
