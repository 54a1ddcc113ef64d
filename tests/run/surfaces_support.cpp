/*
 * Runs one case of a test family in its own folder and gathers what went wrong instead of stopping
 * at the first fault. A model and a command file are written there, the program runs on them, and
 * its exit status, output and written files are judged. Complaints collect in findings_, which
 * TearDown turns into a single failure. The file scan sees the folder as it stands, so it belongs
 * after the run.
 */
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
  // rfind from position 0 matches only a prefix: "old.cut" is passed over, "threshold.cut" is
  // read.
  return name == "run.cmf" || name == "model.kob" || name == "vexil.cmd" || name == "vexil.idl" ||
         name.rfind("old", 0) == 0 || std::find(skip.begin(), skip.end(), name) != skip.end();
}

// A line holding "***" that is not a "*** Name" frame line of a report.
bool asterisk_line(const std::string& text, std::string& line) {
  static const std::regex frame(R"(^\s*\*\*\* [A-Z])");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then passes the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    line = text.substr(start, end - start);
    if (contains(line, "***") && !std::regex_search(line, frame)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string bad_number_file(const fs::path& folder, Asterisks asterisks, const std::vector<std::string>& skip) {
  // A letter on either side rules a match out, so "info" passes while "-inf" and "1nan" are
  // caught.
  static const std::regex non_finite(R"((^|[^A-Za-z])(nan|inf|infinity)([^A-Za-z]|$))", std::regex::icase);
  // Subfolders are not entered, and the order of entries is unspecified, so which bad file is
  // named first may vary.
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

void SurfaceFindings::TearDown() {
  std::string all;
  for (const std::string& f : findings_) all += f + "\n";
  EXPECT_TRUE(findings_.empty()) << findings_.size() << " findings:\n" << all;
}

std::unique_ptr<RunFolder> SurfaceFindings::model_folder(const std::string& tag, const std::string& model,
                                                         const std::string& model_file) {
  auto f = std::make_unique<RunFolder>(tag);
  f->provide_definition_files();
  f->write(model_file, model);
  return f;
}

RunResult SurfaceFindings::run_commands(const RunFolder& f, const std::string& commands, double timeout,
                                        const std::string& model_file) {
  // The commands must end in a newline, or "quit" joins the last one.
  f.write("run.cmf", "files read all " + model_file + "\n" + commands + "quit\n");
  return run_vexil({"run.cmf"}, f.path(), "", timeout, exe_under_test());
}

void SurfaceFindings::expect_end(const std::string& what, const RunResult& r, bool refused,
                                 const std::string& message) {
  const std::string f = finding(r);
  // Keeps the last 1500 characters; the size test stops the unsigned subtraction from wrapping on
  // shorter output.
  if (!f.empty()) return note(what, f + "\n" + r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0));
  if (refused && r.exit_status != 1) return note(what, "exit status " + std::to_string(r.exit_status) + ", not 1");
  if (!refused && r.exit_status != 0)
    return note(what, "exit status " + std::to_string(r.exit_status) + "\n" + r.out.substr(0, 3000));
  if (!message.empty() && !contains(r.out + r.err, message))
    note(what, "no \"" + message + "\" in\n" + r.out.substr(0, 3000));
}

void SurfaceFindings::expect_clean_files(const std::string& what, const RunFolder& f, Asterisks asterisks) {
  const std::string bad = bad_number_file(f.path(), asterisks);
  if (!bad.empty()) note(what, bad);
}

}  // namespace vexil::runtest
