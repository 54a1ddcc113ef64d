// core/messages.cpp — message and log system.
#include "core/messages.hpp"

#include <cstdio>

namespace vexil::core {
namespace {
bool fatal_flag = false;
bool fatal_encountered = false;
std::string queued_lines;
}  // namespace

int get_lsi_class(const std::string& w) {
  std::string t = w;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) return 1;
  if (t == "INFORMATION" || t == "INFO" || t == "info" || t == "information") return 2;
  if (t == "WARNING" || t == "warning") return 3;
  if (t == "STOP" || t == "stop") return 5;
  if (t == "MESSAGE" || t == "message") return 6;
  if (t == "PROGRESS" || t == "progress") return 7;
  if (t == "PROGRESS2" || t == "progress2") return 8;
  return 4;
}

int lsi_get_level(int code) {
  static const int levels[] = {-2, -2, 0, 2, 3, 999, 1, 2, 2};
  return (code >= 1 && code <= 8) ? levels[code] : -2;
}

void kal_lsi_send(const std::string&, const std::string& class_word, const std::string& text, int) {
  int code = get_lsi_class(class_word);
  if (code == 4 || code == 5) fatal_flag = fatal_encountered = true;
  static const char* words[] = {"", "", "INFO", "WARNING", "ERROR", "FATAL", "MESSAGE", "", ""};
  if (code == 1 || code >= 7)
    std::printf("%s\n", text.c_str());
  else
    std::printf("%s: %s\n", words[code], text.c_str());
  queued_lines.clear();
}

void kal_lsi_block(const std::string& routine, const std::string& class_word,
                   const std::string& text, const std::string&) {
  kal_lsi_send(routine, class_word, text);
}

void kal_lsi_error_line_add(const std::string& text) { queued_lines += "$" + text; }
void kal_lsi_error_lines_clear() { queued_lines.clear(); }
bool kal_lsi_fatal_issued() { return fatal_flag; }
bool kal_lsi_fatal_encountered() { return fatal_encountered; }
void kal_lsi_fatal_remove() { fatal_flag = false; error_trace_only = false; }
void write_screen(const std::string& text) { std::printf("%s\n", text.c_str()); }
void write_log(const std::string&) {}
void write_lsi(const std::string&) {}
void write_cps_split(const std::string& line, int, const std::string&) { write_screen(line); }
void mess_log(const std::string&, const std::string&, const std::string&) {}
int kal_lsi_open_files() { return 0; }
void kal_lsi_close_files() {}
void kal_lsi_init() {}

}  // namespace vexil::core
