// tests/objio/terminal_capture.hpp — captures what the message system writes to
// the terminal while it lives (the message state is reset before and after).
#pragma once
#include <cstdio>
#include <string>

#include "core/messages.hpp"

namespace vexil::objio::test {

class Terminal {
 public:
  Terminal() : f_(std::tmpfile()) {
    core::lsi_reset_state();
    core::lsi_command_window_width = 1000;
    core::lsi_set_terminal_stream(f_);
  }
  ~Terminal() {
    core::lsi_set_terminal_stream(stdout);
    std::fclose(f_);
    core::lsi_reset_state();
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  // Everything written so far.
  std::string text() {
    std::fflush(f_);
    std::rewind(f_);
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) out.append(buf, n);
    return out;
  }
  // The first report since the last call (later FATALs of a chain are traced only).
  std::string take() {
    std::string all = text();
    std::string out = all.substr(seen_);
    seen_ = all.size();
    core::kal_lsi_fatal_remove();
    return out;
  }

 private:
  std::FILE* f_;
  std::size_t seen_ = 0;
};

}  // namespace vexil::objio::test
