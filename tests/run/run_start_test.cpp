// End-to-end: the start of a run. A start that cannot run leaves the last
// run's result and log files as they were; a command file through a pipe is
// read whole; a second run refuses the result and log files that a running
// one writes; closed standard streams never let the screen into the run's files.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/lsi_capture.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const char* const kUsage = " Usage: vexil9 [v9p-filename [out-filename [log-filename]]]\n";

class RunStart : public RunFolderTest {
 protected:
  RunStart() : RunFolderTest("run_start") {}

  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(folder_.path())) n.insert(e.path().filename());
    return n;
  }
  // A shell script that starts vexil9 with the given redirections after its arguments.
  std::string wrapper(const std::string& redirections) const {
    folder_.write("wrap.sh", "#!/bin/sh\nexec \"" + vexil9_exe() + "\" \"$@\" " + redirections + "\n");
    fs::permissions(folder_.file("wrap.sh"), fs::perms::owner_all);
    return folder_.file("wrap.sh");
  }
};

// A path of n bytes in folders (that need not exist) of 100-byte names, ending in ext.
std::string path_of_length(std::size_t n, const std::string& ext) {
  std::string path;
  while (n - path.size() > 100 + 1 + 100) path += std::string(100, 'd') + "/";
  path += std::string(n - path.size() - ext.size(), 'f') + ext;
  return path;
}

TEST_F(RunStart, AStartThatCannotRunLeavesTheLastResultsAlone) {
  const std::string last_out = "last results\n" + std::string(20000, 'r') + "\n";
  const std::string last_log = "last log\n" + std::string(3000, 'l') + "\n";
  // Longer than a path may be (4096 bytes with its end).
  const std::string long_out = path_of_length(4096, ".out"), long_log = path_of_length(5000, ".log");
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::vector<const char*> shown;
    std::string said = {};  // a message in the screen's words, "" none
  };
  const Case cases[] = {
      {{"comparsion.cmf"}, 1, {" ERROR: File comparsion.cmf not found!\n", kUsage}},
      {{"-nif", "p.v9p"}, 1, {" ERROR: File missing.cmf not found!\n", kUsage}},
      {{"run.cmf", "no_folder/x.out"}, 1, {"Could not open output file!"},
       "ERROR: Could not open output file! (check protection attributes) The result file "
       "no_folder/x.out cannot be opened: No such file or directory"},
      {{"run.cmf", "vexil.out", "no_folder/x.log"}, 1, {"Could not open log file!"},
       "ERROR: Could not open log file! (check protection attributes) The log file "
       "no_folder/x.log cannot be opened: No such file or directory"},
      {{"run.cmf", long_out}, 1, {"Could not open output file!"},
       "ERROR: Could not open output file! (check protection attributes) The result file " + long_out +
           " cannot be opened: File name too long"},
      {{"run.cmf", "vexil.out", long_log}, 1, {"Could not open log file!"},
       "ERROR: Could not open log file! (check protection attributes) The log file " + long_log +
           " cannot be opened: File name too long"},
      {{"--help"}, 0, {kUsage}},
      {{"-h"}, 0, {kUsage}},
      {{"run.cmf", "out.txt", "--help"}, 0, {kUsage}},
  };
  folder_.write("run.cmf", "system echo the-run-ran\nquit\n");
  folder_.write("p.v9p", "[CMF file]\nmissing.cmf\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back().substr(0, 40));
    folder_.write("vexil.out", last_out);
    folder_.write("vexil.log", last_log);
    const std::set<std::string> before = names();
    const RunResult r = run_vexil(c.args, folder_.path(), "", 30);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out;
    for (const char* text : c.shown) EXPECT_TRUE(contains(r.out, text)) << r.out;
    if (!c.said.empty()) {
      EXPECT_TRUE(contains(vexil::test::joined_words(r.out), c.said)) << r.out;
    }
    if (c.exit_status == 0) {
      EXPECT_EQ(r.out, kUsage);
    }
    EXPECT_FALSE(contains(r.out, "the-run-ran")) << r.out;
    EXPECT_EQ(folder_.read("vexil.out"), last_out);
    EXPECT_EQ(folder_.read("vexil.log"), last_log);
    EXPECT_EQ(names(), before);  // no file made, not even a summary
  }
}

TEST_F(RunStart, ACommandFileThroughAPipeIsReadWhole) {
  const std::string commands = "// through a pipe\nsystem echo from-the-pipe\nquit\n";
  folder_.write("job.cmf", "system echo from-the-job\nquit\n");
  folder_.write("model.kob", "cs coor_sys ()\n");
  folder_.write("p.v9p", "[KOB file]\nmodel.kob\n[CMF file]\n/dev/stdin\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string redirections;  // of a wrapper script, "" none
    const char* shown;
    const char* logged;
  };
  const Case cases[] = {
      {"cat run.cmf | vexil9 /dev/stdin", {"-nif", "/dev/stdin"}, commands, "", "\nfrom-the-pipe\n",
       "VEXIL>system echo from-the-pipe"},
      // As the shell's <(cat run.cmf) gives it: a pipe on another descriptor.
      {"vexil9 /dev/fd/3", {"-nif", "/dev/fd/3"}, commands, "3<&0 </dev/null", "\nfrom-the-pipe\n",
       "VEXIL>system echo from-the-pipe"},
      {"a project file through the pipe", {"-nif", "/dev/stdin"}, "[CMF file]\njob.cmf\n", "",
       "\nfrom-the-job\n", "VEXIL>system echo from-the-job"},
      // The project's command file is loaded by the object manager and then run.
      {"a project's command file through the pipe", {"-nif", "p.v9p"},
       "COMMAND OBJECT cs get_coor_sys ()\nQUIT\n", "", "----- END OF TASKS -----",
       "VEXIL>COMMAND OBJECT cs get_coor_sys ()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string exe = c.redirections.empty() ? "" : wrapper(c.redirections);
    const RunResult r = run_vexil(c.args, folder_.path(), c.input, 30, exe);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, c.shown)) << r.out;
    EXPECT_TRUE(contains(folder_.read("vexil.log"), c.logged)) << folder_.read("vexil.log");
  }
}

// A command file through a pipe far larger than a pipe's buffer or a read's
// chunk (about 145 KB, as a generated job) is read whole and run to its last line.
TEST_F(RunStart, ALargeCommandFileThroughAPipeRunsToItsEnd) {
  std::string commands;
  for (int i = 0; commands.size() < 145000; ++i)
    commands += "// generated line " + std::to_string(i) + " of a long job, doing nothing but taking room\n";
  commands += "system echo the-last-line-ran\nquit\n";
  ASSERT_GT(commands.size(), std::size_t{145000});
  const RunResult r = run_vexil({"-nif", "/dev/stdin"}, folder_.path(), commands, 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(finding(r), "");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "\nthe-last-line-ran\n")) << r.out;
}

// A run begins its result and log files anew: after the example's run a run
// that only quits leaves a result file of its own few lines, none of the
// example's.
TEST_F(RunStart, ARunEmptiesTheResultAndLogFilesOfTheRunBefore) {
  const fs::path examples = fs::path(VEXIL_SOURCE_DIR) / "examples";
  for (const char* name : {"example.cmf", "example.kob"})
    fs::copy_file(examples / name, folder_.path() / name);
  const RunResult example = run_vexil({"-nif", "example.cmf"}, folder_.path(), "", 300);
  ASSERT_EQ(finding(example), "");
  ASSERT_EQ(example.exit_status, 0) << example.out;
  const std::string example_out = folder_.read("vexil.out");
  ASSERT_GT(example_out.size(), 10000u);
  ASSERT_TRUE(contains(example_out, "----- END OF TASKS -----"));
  ASSERT_TRUE(contains(folder_.read("vexil.log"), "example.kob"));

  folder_.write("quit.cmf", "QUIT\n");
  const RunResult quit = run_vexil({"-nif", "quit.cmf"}, folder_.path(), "", 60);
  ASSERT_EQ(finding(quit), "");
  ASSERT_EQ(quit.exit_status, 0) << quit.out;
  const std::string out = folder_.read("vexil.out"), log = folder_.read("vexil.log");
  EXPECT_LT(out.size(), 1000u) << out;
  for (const std::string& text : {out, log}) {
    EXPECT_FALSE(contains(text, "END OF TASKS")) << text;
    EXPECT_FALSE(contains(text, "example")) << text;
    // One run's banner and one end.
    EXPECT_EQ(text.find("Total time was"), text.rfind("Total time was")) << text;
  }
  EXPECT_TRUE(contains(out, "V E X I L 9")) << out;
  EXPECT_TRUE(contains(log, "Program stopped at")) << log;
}

// The summary of a command file that comes through a pipe is made in the
// working folder under the pipe's last name (one character: the name a run
// without a name gets), never beside /dev/stdin among the devices; an endless source as the command file is refused once it has
// given more than any command file holds, not read until memory runs out.
TEST_F(RunStart, ACommandFileThroughAPipeHasItsSummaryHereAndAnEndlessOneIsRefused) {
  const std::string commands = "system echo from-the-pipe\nquit\n";
  auto in_dev = [] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("/dev"))
      if (e.path().filename().string().rfind("stdin_", 0) == 0) names.insert(e.path().string());
    return names;
  };
  auto summaries = [this](const std::string& prefix) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) ++n;
    }
    return n;
  };
  const std::set<std::string> dev_before = in_dev();
  struct Case {
    const char* name;
    const char* redirections;
    const char* summary_prefix;
  };
  const Case cases[] = {{"/dev/stdin", "", "stdin_"}, {"/dev/fd/3", "3<&0 </dev/null", "output_files_"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string exe = *c.redirections == 0 ? "" : wrapper(c.redirections);
    const RunResult r = run_vexil({c.name}, folder_.path(), commands, 30, exe);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    EXPECT_EQ(summaries(c.summary_prefix), 1);
    const std::string summary_text = [&] {
      for (const auto& e : fs::directory_iterator(folder_.path()))
        if (e.path().filename().string().rfind(c.summary_prefix, 0) == 0) return folder_.read(e.path().filename().string());
      return std::string();
    }();
    EXPECT_TRUE(contains(summary_text, "</OutputFiles>")) << summary_text;
  }
  EXPECT_EQ(in_dev(), dev_before);

  fs::remove(folder_.file("vexil.out"));
  fs::remove(folder_.file("vexil.log"));
  const RunResult r = run_vexil({"/dev/zero"}, folder_.path(), "", 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  EXPECT_TRUE(contains(r.out, " ERROR: The command file /dev/zero cannot be read: File too large\n")) << r.out;
  EXPECT_FALSE(fs::exists(folder_.file("vexil.out")));
  EXPECT_FALSE(fs::exists(folder_.file("vexil.log")));
}

TEST_F(RunStart, ASecondRunRefusesTheFilesARunningOneWrites) {
  folder_.write("run.cmf", "system echo second-ran\nquit\n");
  fs::create_directory(folder_.path() / "sub");
  {
    // The first run reads the terminal and holds vexil.out and vexil.log.
    Child first(vexil9_exe(), {}, folder_.path());
    ASSERT_TRUE(first.wait_for_output(" VEXIL>", 60)) << first.out();
    const std::string out = folder_.read("vexil.out"), log = folder_.read("vexil.log");
    ASSERT_TRUE(contains(out, "V E X I L 9"));
    fs::create_hard_link(folder_.path() / "vexil.log", folder_.path() / "linked.log");
    struct Case {
      std::vector<std::string> args;
      std::string message;
      const char* not_made;
    };
    const Case cases[] = {
        {{"-nif", "run.cmf"}, "Log file vexil.log is in use by another run", nullptr},
        {{"-nif", "run.cmf", "other.out"}, "Log file vexil.log is in use by another run", "other.out"},
        {{"-nif", "run.cmf", "vexil.out", "other.log"}, "Result file vexil.out is in use by another run",
         "other.log"},
        {{"-nif", "run.cmf", "vexil.log", "other.log"}, "Result file vexil.log is in use by another run",
         "other.log"},
        {{"-nif", "run.cmf", "other.out", "sub/../vexil.out"},
         "Log file sub/../vexil.out is in use by another run", "other.out"},
        {{"-nif", "run.cmf", "other.out", "linked.log"}, "Log file linked.log is in use by another run",
         "other.out"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      const RunResult r = run_vexil(c.args, folder_.path(), "", 30);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_status, 1) << r.out;
      EXPECT_TRUE(contains(r.out, " ERROR: " + c.message + "\n")) << r.out;
      EXPECT_FALSE(contains(r.out, "second-ran")) << r.out;
      if (c.not_made != nullptr) {
        EXPECT_FALSE(folder_.exists(c.not_made));
      }
      EXPECT_EQ(folder_.read("vexil.out"), out);
      EXPECT_EQ(folder_.read("vexil.log"), log);
    }
    // Other names are free meanwhile.
    const RunResult other = run_vexil({"-nif", "run.cmf", "other.out", "other.log"}, folder_.path());
    EXPECT_EQ(other.exit_status, 0) << other.out;
    EXPECT_TRUE(contains(other.out, "\nsecond-ran\n")) << other.out;
    first.write_input("system echo first-ran\nquit\n");
    const RunResult done = first.finish(60);
    EXPECT_EQ(done.exit_status, 0) << done.out;
    const std::string first_log = folder_.read("vexil.log");
    EXPECT_TRUE(contains(first_log, "system echo first-ran")) << first_log;
    EXPECT_TRUE(contains(first_log, "Program stopped at ")) << first_log;
    EXPECT_FALSE(contains(first_log, "second-ran")) << first_log;
  }
  // The lock ends with the run, also when it is killed.
  RunResult after = run_vexil({"-nif", "run.cmf"}, folder_.path());
  EXPECT_EQ(after.exit_status, 0) << after.out;
  {
    Child killed(vexil9_exe(), {}, folder_.path());
    ASSERT_TRUE(killed.wait_for_output(" VEXIL>", 60)) << killed.out();
    killed.send_signal(SIGKILL);
    EXPECT_EQ(killed.finish(60).signal, SIGKILL);
  }
  after = run_vexil({"-nif", "run.cmf"}, folder_.path());
  EXPECT_EQ(after.exit_status, 0) << after.out;
  EXPECT_TRUE(contains(after.out, "\nsecond-ran\n")) << after.out;
}

TEST_F(RunStart, ClosedStandardStreamsStayOutOfTheRunsFiles) {
  // "cat" reads standard input: from a closed one it would read the file
  // that took its descriptor.
  folder_.write("run.cmf",
                "system echo to-err 1>&2\nsystem echo to-out\nsystem cat; echo cat-status=$?\nquit\n");
  for (const char* closed : {">&-", "2>&-", "<&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closed);
    const RunResult r = run_vexil({"-nif", "run.cmf"}, folder_.path(), "", 30, wrapper(closed));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    if (!contains(closed, ">&-")) {
      EXPECT_TRUE(contains(r.out, "\ncat-status=0\n")) << r.out << r.err;
    }
    for (const char* name : {"vexil.log", "vexil.out"}) {
      const std::string text = folder_.read(name);
      ASSERT_FALSE(text.empty()) << name;
      EXPECT_FALSE(contains(text, "Cmf file:")) << name << "\n" << text;
      // Only the log's echoes of the commands name the lines they write.
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (contains(line, "to-")) {
          EXPECT_TRUE(contains(line, "VEXIL>system echo")) << name << ": " << line;
        }
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
