// End-to-end runs with the command- and class-definition files as other
// editors write them (CR LF line ends, a byte-order mark), and with a command
// table whose QUIT does not end the run. Each run must end by itself with the
// right exit status and a log of its own size: the runs that turned for ever
// wrote megabytes of log a second, so each one here is killed after a generous
// time and its files are held to a size limit.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "time_scale.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const std::string kByteOrderMark = "\xEF\xBB\xBF";
// A normal run's log is a few kilobytes; a run that loops fills this at once.
constexpr std::uintmax_t kLogBound = 256 * 1024;

// The text with CR LF line ends and/or a leading byte-order mark.
std::string as_written(const std::string& text, bool mark, bool cr_lf) {
  std::string out = mark ? kByteOrderMark : std::string();
  for (char c : text) {
    if (c == '\n' && cr_lf) out += '\r';
    out += c;
  }
  return out;
}

class DefinitionFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vexil9_built()); }

  // Runs in the folder with the file-size limit of the child (it inherits it)
  // at 8 MB, killed after 60 s: a run that loops fails instead of hanging the
  // suite or filling the disk.
  RunResult run_bounded(const std::vector<std::string>& args, const std::string& input) {
    rlimit saved{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 8u << 20;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < small.rlim_cur) small.rlim_cur = saved.rlim_max;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);  // this process writes nothing meanwhile
    RunResult r = run_vexil(args, folder_.path(), input, 60 * vexil_test::kTimeScale);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    return r;
  }

  // The run ended by itself and its log is of a normal size and complete.
  void expect_run_ended(const RunResult& r) {
    EXPECT_FALSE(r.timed_out) << "log bytes: " << log_size();
    EXPECT_EQ(r.signal, 0);
    EXPECT_LT(log_size(), kLogBound);
    EXPECT_TRUE(contains(folder_.read("vexil.log"), "Program stopped at ")) << r.out.substr(0, 3000);
  }

  std::uintmax_t log_size() const {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(folder_.path() / "vexil.log", ec);
    return ec ? 0 : n;
  }

  RunFolder folder_{"definition_files"};
  const std::string cmd_ = read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.cmd");
  const std::string idl_ = read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.idl");
};

// The shipped definition files, rewritten as other editors save them, in the
// working folder: a run reads an object file and writes it back, which takes
// the command table (nested words, QUIT) and the class definitions. A vexil.cmd
// with CR LF line ends made every last word of a line end in CR: no command
// was taken and the final QUIT was echoed without end; a byte-order mark in
// vexil.idl made its first line a member line, and the start stopped.
TEST_F(DefinitionFiles, FilesOfOtherEditorsAreRead) {
  ASSERT_FALSE(cmd_.empty());
  ASSERT_FALSE(idl_.empty());
  struct Form {
    bool mark, cr_lf;
  };
  struct Case {
    const char* what;
    Form cmd, idl;
  } cases[] = {
      {"vexil.cmd with CR LF", {false, true}, {false, false}},
      {"vexil.cmd with a byte-order mark and CR LF", {true, true}, {false, false}},
      {"vexil.cmd with a byte-order mark", {true, false}, {false, false}},
      {"vexil.idl with CR LF", {false, false}, {false, true}},
      {"vexil.idl with a byte-order mark", {false, false}, {true, false}},
      {"vexil.idl with a byte-order mark and CR LF", {false, false}, {true, true}},
      {"both with a byte-order mark and CR LF", {true, true}, {true, true}},
  };
  folder_.write("model.kob", "v real_variable (value: 2.5)\n");
  folder_.write("run.cmf", "files read all model.kob\nfiles write all copy.kob\nquit\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder_.path() / "copy.kob");
    fs::remove(folder_.path() / "vexil.log");
    folder_.write("vexil.cmd", as_written(cmd_, c.cmd.mark, c.cmd.cr_lf));
    folder_.write("vexil.idl", as_written(idl_, c.idl.mark, c.idl.cr_lf));
    const RunResult r = run_bounded({"run.cmf"}, "");
    expect_run_ended(r);
    EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 3000);
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 3000);
    EXPECT_FALSE(contains(r.out, "FATAL")) << r.out.substr(0, 3000);
    const std::string copy = folder_.read("copy.kob");
    EXPECT_TRUE(contains(copy, "real_variable")) << copy;
    EXPECT_TRUE(contains(copy, "2.5")) << copy;
  }
}

// A command table in which QUIT selects another word (QUIT_NOW comes first on
// its level): the QUIT that stands for the end of the input is not taken, and
// nothing is left to read. The run ends with an ERROR, from a command-input
// file and from standard input alike; it handed out QUIT again for ever.
TEST_F(DefinitionFiles, QuitNotTakenAtTheEndOfTheInputEndsTheRunWithAnError) {
  const std::string error =
      "ERROR: End of the command input: QUIT was not taken as a command, the run ends";
  folder_.write("vexil.cmd", "QUIT_NOW\n" + cmd_);
  folder_.write("vexil.idl", idl_);
  folder_.write("model.kob", "v real_variable (value: 2.5)\n");
  struct Case {
    const char* what;
    const char* cmf;    // the command-input file (nullptr: none, commands from standard input)
    const char* input;  // standard input
  } cases[] = {
      {"command file ending with quit", "files read all model.kob\nquit\n", ""},
      {"command file without quit", "files read all model.kob\n", ""},
      {"standard input ending with quit", nullptr, "files read all model.kob\nquit\n"},
      {"standard input without quit", nullptr, "files read all model.kob\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder_.path() / "vexil.log");
    std::vector<std::string> args;
    if (c.cmf != nullptr) {
      folder_.write("run.cmf", c.cmf);
      args.push_back("run.cmf");
    }
    const RunResult r = run_bounded(args, c.input);
    expect_run_ended(r);
    EXPECT_EQ(r.exit_status, 1) << r.out.substr(0, 3000);
    const size_t at = r.out.find(error);
    EXPECT_NE(at, std::string::npos) << r.out.substr(0, 3000);
    if (at != std::string::npos) {
      EXPECT_EQ(r.out.find(error, at + 1), std::string::npos);
    }
    EXPECT_TRUE(contains(folder_.read("vexil.log"), error));
    EXPECT_TRUE(contains(r.out, "Total time was "));
  }
}

}  // namespace
}  // namespace vexil::runtest
