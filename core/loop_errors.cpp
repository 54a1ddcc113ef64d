// core/loop_errors.cpp — the main-thread side of the parallel-loop error collector.
#include "core/loop_errors.hpp"

#include "core/messages.hpp"

namespace vexil::core {

int LoopErrors::report() {
  if (!failed()) return 0;
  kal_lsi_send(routine_, class_word_, text_);
  return status();
}

}  // namespace vexil::core
