// tests/core/lsi_capture.hpp — captures the terminal, log and result streams of
// the message system, and a settable clock for tests.
#pragma once
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"

namespace vexil::test {

inline std::string read_all(std::FILE* f) {
  std::fflush(f);
  long end = std::ftell(f);
  std::string s(static_cast<std::size_t>(end), '\0');
  std::rewind(f);
  std::size_t got = std::fread(s.data(), 1, s.size(), f);
  s.resize(got);
  std::fseek(f, 0, SEEK_END);
  return s;
}

inline std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Message text with its wrapped lines joined: its words with one blank between
// them, so that a message is found whatever the line width.
inline std::string joined_words(const std::string& text) {
  std::string r;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) r += c;
    else if (!r.empty() && r.back() != ' ') r += ' ';
  }
  return r;
}

// Resets the message system and routes its three streams into temporary files.
struct LsiCapture {
  std::FILE* term = std::tmpfile();
  std::FILE* log = std::tmpfile();
  std::FILE* result = std::tmpfile();
  explicit LsiCapture(bool log_open = true, bool result_open = true) {
    core::lsi_reset_state();
    core::lsi_set_terminal_stream(term);
    if (log_open) core::lsi_set_log_stream(log);
    if (result_open) core::lsi_set_result_stream(result);
  }
  ~LsiCapture() {
    core::lsi_reset_state();
    std::fclose(term);
    std::fclose(log);
    std::fclose(result);
  }
  std::string term_text() { return read_all(term); }
  std::string log_text() { return read_all(log); }
  std::string result_text() { return read_all(result); }
  std::vector<std::string> term_lines() { return split_lines(term_text()); }
  std::vector<std::string> log_lines() { return split_lines(log_text()); }
  std::vector<std::string> result_lines() { return split_lines(result_text()); }
};

// A clock whose local time and steady time move only when told.
class FakeClock : public core::ClockSource {
 public:
  FakeClock(int year, int month, int day, int hour, int minute, int second) {
    set(year, month, day, hour, minute, second);
  }
  void set(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    epoch_ = static_cast<double>(timegm(&tm));
    core::set_clock_source(this);
  }
  void advance(double seconds) {
    epoch_ += seconds;
    mono_ += seconds;
  }
  // Moves the local time only (a daylight-saving or manual clock change).
  void shift_wall(double seconds) { epoch_ += seconds; }
  core::LocalTime local_now() override {
    std::time_t t = static_cast<std::time_t>(epoch_);
    std::tm tm{};
    gmtime_r(&t, &tm);
    core::LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.millisecond = static_cast<int>((epoch_ - static_cast<double>(t)) * 1000.0 + 0.5);
    return lt;
  }
  double monotonic_now() override { return mono_; }
  ~FakeClock() override { core::set_clock_source(nullptr); }

 private:
  double epoch_ = 0;
  double mono_ = 1000.0;
};

}  // namespace vexil::test
