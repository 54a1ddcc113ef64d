// tests/classdef/idl_capture_support.cpp — message capture for the tests.
#include <cstdio>
#include <cstdlib>

#include "classdef/idl_statements.hpp"
#include "classdef/idl_capture.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"

namespace vexil::classdef::testing {

MessageCapture::MessageCapture() {
  core::lsi_reset_state();
  core::lsi_command_window_width = 1000;  // one message, one line
  // The memory stream brings buffer_ and size_ up to date on a flush or close, so text() flushes
  // before it reads them.
  std::FILE* f = open_memstream(&buffer_, &size_);
  stream_ = f;
  core::lsi_set_terminal_stream(f);
}

MessageCapture::~MessageCapture() {
  // The terminal leaves the stream before it is closed, and the buffer is freed after fclose,
  // which still writes to it.
  core::lsi_set_terminal_stream(stdout);
  std::fclose(static_cast<std::FILE*>(stream_));
  std::free(buffer_);
  core::lsi_reset_state();
}

std::string MessageCapture::text() {
  std::fflush(static_cast<std::FILE*>(stream_));
  return std::string(buffer_, size_);
}

int parse_capturing(const std::string& text, std::string& output) {
  MessageCapture capture;
  const int status = idl_parse_string(text);
  // Copied out here because the capture's buffer dies on return.
  output = capture.text();
  return status;
}

}  // namespace vexil::classdef::testing
