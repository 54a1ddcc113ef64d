#include "run/surfaces_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "run/run_support.hpp"

namespace vexil::runtest {

namespace fs = std::filesystem;

std::string exe_under_test() {
  const char* other = std::getenv("VEXIL9_UNDER_TEST");
  return other != nullptr ? other : "";
}

namespace {

bool passed_over(const std::string& name, const std::vector<std::string>& skip) {
  return name == "run.cmf" || name == "model.kob" || name == "vexil.cmd" || name == "vexil.idl" ||
         name.rfind("old", 0) == 0 || std::find(skip.begin(), skip.end(), name) != skip.end();
}

// A line holding "***" that is not a "*** Name" frame line of a report.
bool asterisk_line(const std::string& text, std::string& line) {
  static const std::regex frame(R"(^\s*\*\*\* [A-Z])");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line = text.substr(start, end - start);
    if (contains(line, "***") && !std::regex_search(line, frame)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string bad_number_file(const fs::path& folder, Asterisks asterisks, const std::vector<std::string>& skip) {
  static const std::regex non_finite(R"((^|[^A-Za-z])(nan|inf|infinity)([^A-Za-z]|$))", std::regex::icase);
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || passed_over(name, skip)) continue;
    std::string text = read_file(entry.path());
    if (text.size() > (1u << 20)) text.resize(1u << 20);
    std::smatch m;
    if (std::regex_search(text, m, non_finite)) return name + " holds \"" + m.str(0) + "\"";
    std::string line;
    if (asterisks == Asterisks::kRefused && asterisk_line(text, line)) return name + " holds \"" + line + "\"";
  }
  return "";
}

}  // namespace vexil::runtest
