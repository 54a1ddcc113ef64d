// core/object_reports.cpp — object reports of the lower folders through the
// routine the registry installs; a plain report block until then.
#include "core/object_reports.hpp"

#include <cctype>
#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"

namespace vexil::core {
namespace {

ObjectReportHooks hooks;
std::vector<std::string> pending;  // extra lines while no registry is installed

// The report block of an object-less report: blank heading, the text, the lines.
void plain_report(const std::string& tag, const std::string& level, const std::string& text) {
  std::string word = trim(level).substr(0, 19);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string> extra;
  extra.swap(pending);
  kal_lsi_block(tag, word, " ", "start");
  kal_lsi_block(" ", " ", text, extra.empty() ? "flush" : "append");
  for (size_t i = 0; i < extra.size(); ++i)
    kal_lsi_block(" ", " ", extra[i], i + 1 == extra.size() ? "flush" : "append");
  internal_error = false;
}

}  // namespace

void object_report_hooks_set(const ObjectReportHooks& h) { hooks = h; }

void object_report(int obj_no, const std::string& tag, const std::string& level,
                   const std::string& text) {
  if (hooks.report != nullptr) {
    hooks.report(obj_no, tag, level, text);
    return;
  }
  plain_report(tag, level, text);
}

void object_report_line_add(const std::string& line) {
  if (hooks.line_add != nullptr) {
    hooks.line_add(line);
    return;
  }
  pending.push_back(line);
}

}  // namespace vexil::core
