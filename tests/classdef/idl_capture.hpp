// tests/classdef/idl_capture.hpp — captures the terminal lines of the message
// system while a class-definition file is parsed; member lines of test files.
#pragma once
#include <string>

namespace vexil::classdef::testing {

class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  std::string text();  // everything written to the terminal so far

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  void* stream_ = nullptr;
};

// Parses a class-definition text and gives the status and the terminal output.
int parse_capturing(const std::string& text, std::string& output);

// A line with a name field of 32 columns, the marker column and the rest.
inline std::string member_line(const std::string& name, const std::string& rest) {
  std::string s = name;
  s.resize(32, ' ');
  return s + rest;
}

}  // namespace vexil::classdef::testing
