// core/warnings_summary.cpp — summary of warnings and view-update error record.
#include "core/warnings_summary.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"

namespace vexil::core {
namespace {
int n_summary = 0;
std::string summary;          // "$" + line per remembered line
std::string plotting_errors;  // "$" + line per collected line
bool blank_collected = true;

}  // namespace

void fill_summary_of_warnings(const std::string& routine, const std::string& text) {
  const std::string tag = trim_blanks_tabs(routine);
  if (!tag.empty()) ++n_summary;
  if (n_summary > 5) return;
  if (!tag.empty()) {
    summary += "$WARNING NO. " + std::to_string(n_summary);
    summary += "$Issued by routine: " + tag;
  }
  const std::string t = trim_blanks_tabs(text);
  if (t.empty() && tag.empty())
    summary += "$ $";
  else
    summary += "$" + t;
}

void write_summary_of_warnings() {
  if (summary.empty()) return;
  if (kal_lsi_block_open()) kal_lsi_block(" ", " ", " ", "flush");
  const std::string n = std::to_string(n_summary);
  kal_lsi_block("SUMMARY OF WARNINGS", "INFORMATION",
                n + (n_summary == 1 ? " WARNING ENCOUNTERED." : " WARNINGS ENCOUNTERED."),
                "start");
  if (kal_lsi_fatal_encountered()) {
    kal_lsi_block(" ", " ", " ", "flush");
  } else {
    if (n_summary > 5) kal_lsi_block(" ", " ", "THE FIRST 5 WARNINGS WERE:", "append");
    std::string cur;
    auto emit = [&](const std::string& piece) {
      if (piece.find("WARNING NO.") != std::string::npos) kal_lsi_block(" ", " ", " ", "append");
      kal_lsi_block(" ", " ", piece, "append");
    };
    for (char c : summary) {
      if (c == '$' || c == '\t') {
        if (!cur.empty()) emit(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) emit(cur);
    if (n_summary > 5) {
      kal_lsi_block(" ", " ", " ", "append");
      if (n_summary == 6)
        kal_lsi_block(" ", " ", "THERE WAS AN ADDITIONAL WARNING.", "append");
      else
        kal_lsi_block(" ", " ",
                      "THERE WERE " + std::to_string(n_summary - 5) + " ADDITIONAL WARNINGS.",
                      "append");
    }
    kal_lsi_block(" ", " ", " ", "flush");
  }
  summary.clear();
}

int summary_warning_count() { return n_summary; }
const std::string& summary_of_warnings_text() { return summary; }

void lsi_fill_plotting_errors(const std::string& text) {
  const std::string t = trim_right(text);
  if (t.empty()) {
    if (!blank_collected) plotting_errors += "$ ";
    blank_collected = true;
    return;
  }
  if (t == "error" || t == "ERROR:") return;
  plotting_errors += "$" + trim_blanks_tabs(t);
  blank_collected = false;
}

int lsi_send_plotting_errors() {
  int status = 0;
  if (!plotting_errors.empty()) {
    std::string text =
        trim_right(plotting_errors.substr(0, std::min<std::size_t>(2988, plotting_errors.size())));
    std::int32_t head[3] = {999, 0, static_cast<std::int32_t>(text.size())};
    std::vector<char> record(sizeof head + text.size());
    std::memcpy(record.data(), head, sizeof head);
    std::memcpy(record.data() + sizeof head, text.data(), text.size());
    status = answer_write(record.data(), record.size());
    chan_waiting_data = true;
    plotting_errors.clear();
  }
  lsi_disable_view_errors = false;
  return status;
}

void lsi_clear_plotting_errors() { plotting_errors.clear(); }
const std::string& lsi_plotting_errors_text() { return plotting_errors; }

void warnings_summary_reset() {
  n_summary = 0;
  summary.clear();
  plotting_errors.clear();
  blank_collected = true;
}

}  // namespace vexil::core
