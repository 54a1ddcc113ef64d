// End-to-end runs of vexil9 with input a hostile user would give: long chains
// and rings of references, writes that fail half way, result files that name
// the command file, broken command-definition files. Each case must end with a
// clear message and the right exit status, lose no file and not crash.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "time_scale.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A run folder with the definition files; a missing vexil9 fails the test.
class HostileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(vexil9_exe().empty()) << "vexil9 not built";
    folder_.provide_definition_files();
  }
  // Runs the command file run.cmf (commands + quit); seconds: wall time used.
  RunResult run_commands(const std::string& commands, double& seconds, double timeout = 60) {
    folder_.write("run.cmf", commands + "quit\n");
    const auto start = std::chrono::steady_clock::now();
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", timeout);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  RunFolder folder_{"hostile"};
};

std::string coor_sys_chain(int n, bool ring) {
  std::string kob;
  for (int i = 0; i < n; ++i) {
    const int next = i + 1 < n ? i + 1 : (ring ? 0 : -1);
    kob += "c" + std::to_string(i) + " coor_sys (";
    if (next >= 0) kob += "base: ref(c" + std::to_string(next) + ")";
    kob += ")\n";
  }
  return kob;
}

// 20 000 coordinate systems in a chain read; in a ring they are refused. The
// bound is generous for the sanitizer build; a walk per object took minutes and
// the recursive ring search ran out of stack.
TEST_F(HostileRun, LongChainReadsAndLongRingIsRefusedWithoutCrash) {
  struct Case {
    bool ring;
    int exit_status;
    const char* message;  // in standard output ("" none)
  };
  for (const Case& c : {Case{false, 0, ""},
                        Case{true, 1, "Illegal ring of references: Object is incomplete!"}}) {
    SCOPED_TRACE(c.ring ? "ring" : "chain");
    folder_.write("chain.kob", coor_sys_chain(20000, c.ring));
    double seconds = 0;
    const RunResult r = run_commands("files read all chain.kob\n", seconds, 120 * vexil_test::kTimeScale);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out.substr(0, 2000);
    if (*c.message != '\0') EXPECT_TRUE(contains(r.out, c.message));
    else EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
    EXPECT_LT(seconds, 60.0 * vexil_test::kTimeScale);
  }
}

// v1 = v2 + 1, ..., v1000 = 1: every variable gets its value with one
// re-evaluation, so the file reads at once (it took more than 30 s). The bound leaves room for the sanitizer build.
TEST_F(HostileRun, ThousandChainedVariablesReadQuickly) {
  std::string kob;
  for (int i = 1; i < 1000; ++i)
    kob += "v" + std::to_string(i) + " real_variable (value: \"ref(v" + std::to_string(i + 1) +
           ")+1\")\n";
  kob += "v1000 real_variable (value: 1)\n";
  folder_.write("vars.kob", kob);
  double seconds = 0;
  const RunResult r = run_commands("files read all vars.kob\n", seconds);
  EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 2000);
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
  EXPECT_LT(seconds, 5.0);
}


// A write that fails half way keeps the old file and ends the run with exit 1
// and a message naming the file: a full device behind a link (the link stays),
// and the file-size limit with its signal at the default (the run used to die
// without a word, or cut the file in the middle of an object).
TEST_F(HostileRun, FailedObjectFileWriteKeepsTheOldFileAndFails) {
  std::string kob;
  for (int i = 0; i < 300; ++i)
    kob += "c" + std::to_string(i) + " coor_sys (origin: struct(x: " + std::to_string(i) +
           " m, y: 0 m, z: 0 m))\n";
  folder_.write("model.kob", kob);
  folder_.write("run.cmf", "files read all model.kob\nfiles write all out.kob\nquit\n");
  {
    SCOPED_TRACE("full device");
    fs::create_symlink("/dev/full", folder_.path() / "out.kob");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "Failed to write file out.kob: No space left on device")) << r.out;
    EXPECT_TRUE(fs::is_symlink(folder_.path() / "out.kob"));
    fs::remove(folder_.path() / "out.kob");
  }
  {
    SCOPED_TRACE("file-size limit");
    const std::string old_model = "a coor_sys ()\n";
    folder_.write("out.kob", old_model);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 8192;  // the child inherits it; this process writes nothing meanwhile
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "Failed to write file out.kob: File too large")) << r.out;
    EXPECT_EQ(folder_.read("out.kob"), old_model);
    for (const auto& e : fs::directory_iterator(folder_.path()))
      EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
  }
}

// A result or log file that is the command-input file (by name or by inode) is
// refused before anything is written; the command file stays as it was.
TEST_F(HostileRun, OutputFileThatIsTheCommandFileIsRefused) {
  const std::string commands = "quit\n";
  folder_.write("run.cmf", commands);
  fs::create_hard_link(folder_.path() / "run.cmf", folder_.path() / "same.cmf");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"run.cmf", "run.cmf"}, "Result file run.cmf is the command-input file run.cmf"},
      {{"run.cmf", "same.cmf"}, "Result file same.cmf is the command-input file run.cmf"},
      {{"run.cmf", "x.out", "./run.cmf"}, "Log file ./run.cmf is the command-input file run.cmf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = run_vexil(c.args, folder_.path(), "", 30);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_EQ(folder_.read("run.cmf"), commands);
    EXPECT_FALSE(folder_.exists("x.out"));
  }
}

// A command-definition file that is empty, binary or lacks QUIT is refused at
// start-up (the run used to loop on the QUIT it entered at the end of input).
TEST_F(HostileRun, DefinitionFileWithoutQuitIsRefusedAtStartUp) {
  const RunFolder bin("hostile_bin");
  bin.provide_private_vexil9("class    coor_sys ",
                             fs::path(VEXIL_TEST_DATA) / "basic" / "data" / "basic_classes.idl");
  folder_.write("run.cmf", "quit\n");
  for (const std::string& table :
       {std::string(), std::string("\x00\x01\xff\xfe binary\n", 13), std::string("FILES READ ALL\n")}) {
    SCOPED_TRACE(table);
    bin.write("vexil.cmd", table);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 10, bin.file("vexil9"));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out.substr(0, 500);
    EXPECT_TRUE(contains(r.out, "Command definition file lacks QUIT:")) << r.out.substr(0, 500);
    EXPECT_LT(r.out.size(), 1000u);
  }
}

// Commands typed on standard input: the run goes on after a refused command.
RunResult run_typed(const RunFolder& folder, const std::string& lines) {
  return run_vexil({}, folder.path(), lines + "quit\n", 60);
}

// A value that is not finite is refused like 1/0 and the object keeps its old
// value (10^400 was stored as infinity and written back).
TEST_F(HostileRun, NonFiniteValuesAreRefusedAndTheOldValueStays) {
  folder_.write("m.kob", "focal real_variable (value: 2)\n");
  for (const char* value : {"\"10^400\"", "\"exp(1000)\"", "\"2**10000\"", "1e400", "\"1/0\""}) {
    SCOPED_TRACE(value);
    const RunResult r = run_typed(folder_, std::string("files read all m.kob\n") +
                                               "command object focal set (value: " + value +
                                               ")\nfiles write all out.kob\n");
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Expression error: ")) << r.out;
    EXPECT_TRUE(contains(folder_.read("out.kob"), "value            : 2.0\n"))
        << folder_.read("out.kob");
  }
}

// An operand right after or before a variable ("ref(v)3" read as 3 and written
// back as "v3") is refused when read; in a file the read fails.
TEST_F(HostileRun, AdjacentOperandsAreRefusedAtTheFirstReading) {
  // A variable name longer than any object name was taken and written back cut.
  const std::string long_name = "ref(" + std::string(200, 'v') + ")";
  for (const std::string expression :
       {"ref(v)3", "ref(v)ref(v)", "2ref(v)", "ref(v)(2)", "ref(v).5", long_name.c_str()}) {
    SCOPED_TRACE(expression);
    folder_.write("m.kob", std::string("v real_variable (value: 3)\n") +
                               "a real_variable (value: \"" + expression + "\")\n");
    double seconds = 0;
    const RunResult r = run_commands("files read all m.kob\n", seconds);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "Attribute must be a legal real expression without unit!"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "The kob-file has not been read!")) << r.out;
  }
  // Operators and function brackets between them are fine.
  folder_.write("m.kob",
                "v real_variable (value: 3)\n"
                "a real_variable (value: \"sin(ref(v))+ref(v)*2-(ref(v))\")\n");
  double seconds = 0;
  const RunResult r = run_commands("files read all m.kob\n", seconds);
  EXPECT_EQ(r.exit_status, 0) << r.out;
}

// Expressions nested far too deep, quoted or not, end the read with an error
// that names the attribute and the object; 300 levels still read. Each form
// ended the run with a segmentation fault and no message.
TEST_F(HostileRun, DeeplyNestedExpressionsAreRefusedWithoutCrash) {
  auto repeat = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* form;
    std::string value;
  };
  const Case cases[] = {
      {"brackets", "\"" + repeat("(", 50000) + "1" + repeat(")", 50000) + "\""},
      {"signs", "\"" + repeat("-", 100000) + "26\""},
      {"abs", "\"" + repeat("abs(", 50000) + "1" + repeat(")", 50000) + "\""},
      {"signs unquoted", repeat("-", 100000) + "26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    folder_.write("m.kob", "a real_variable (value: " + c.value + ")\n");
    double seconds = 0;
    const RunResult r = run_commands("files read all m.kob\n", seconds);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out.substr(0, 2000);
    EXPECT_TRUE(contains(r.out, " ERROR: Expression error: nested too deeply in attribute value in object a"))
        << r.out.substr(0, 2000);
    EXPECT_EQ(finding(r), "");
  }
  folder_.write("m.kob", "a real_variable (value: \"" + repeat("abs(", 300) + "-2" + repeat(")", 300) +
                             "*" + repeat("-", 300) + "1\")\n");
  double seconds = 0;
  const RunResult r = run_commands("files read all m.kob\n", seconds);
  EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 2000);
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
}

// Comments holding the line-break marker, and a long expression (it was cut at
// 600 characters and refused), are written back as read and read again.
TEST_F(HostileRun, MarkerCommentsAndLongExpressionsReadBack) {
  std::string sum = "(1";
  for (int i = 0; i < 700; ++i) sum += "+1";
  sum += ")*2";  // cut at 600 characters it was refused as "Unbalanced brackets"
  const std::string kob =
      "// a%&%b\n"
      "// x%&&%y%&\n"
      "/* c%&%d */\n"
      "n real_variable (value: \"" + sum + "\")\n";
  folder_.write("m.kob", kob);
  double seconds = 0;
  RunResult r = run_commands("files read all m.kob\nfiles write all out.kob\n", seconds);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string first = folder_.read("out.kob");
  for (const char* line : {"// a%&%b\n", "// x%&&%y%&\n", "/* c%&%d */"})
    EXPECT_TRUE(contains(first, line)) << first;
  EXPECT_TRUE(contains(first, sum)) << first;
  r = run_commands("files read all out.kob\nfiles write all again.kob\n", seconds);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(folder_.read("again.kob"), first);
}

// The nesting bound holds exactly in an object file: the deepest brackets, signs
// and functions read, one level more ends the read with the nesting error.
TEST_F(HostileRun, NestingBoundHoldsExactlyInObjectFiles) {
  auto repeat = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  struct Form {
    const char* name;
    const char* open;
    const char* inner;
    const char* close;
    int deepest;
  };
  const Form forms[] = {
      {"brackets", "(", "1", ")", 1999},
      {"signs", "-", "26", "", 1998},
      {"functions", "abs(", "1", ")", 999},
  };
  for (const Form& f : forms) {
    for (int levels : {f.deepest, f.deepest + 1}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(levels));
      folder_.write("m.kob", "a real_variable (value: \"" + repeat(f.open, levels) + f.inner +
                                 repeat(f.close, levels) + "\")\n");
      double seconds = 0;
      const RunResult r = run_commands("files read all m.kob\n", seconds);
      const bool refused = levels > f.deepest;
      EXPECT_EQ(r.exit_status, refused ? 1 : 0) << r.out.substr(0, 2000);
      EXPECT_EQ(contains(r.out, " ERROR: Expression error: nested too deeply in attribute value in object a"),
                refused)
          << r.out.substr(0, 2000);
    }
  }
}

// A theta start of a million terms, and a chain of 30 000 variables each using
// the one before, read (and the expression is written back whole). Both took
// time growing with the square of their length: minutes, here cut off at 60 s
// (release build; a second or two now).
TEST_F(HostileRun, LongExpressionsAndLongVariableChainsRead) {
  std::string start = "26";
  for (int i = 0; i < 1000000; ++i) start += "+0";
  std::string chain = "v0 real_variable (value: 1)\n";
  for (int i = 1; i < 30000; ++i)
    chain += "v" + std::to_string(i) + " real_variable (value: \"ref(v" + std::to_string(i - 1) +
             ")+1\")\n";
  struct Case {
    const char* name;
    std::string kob;
    std::string written;  // in the file written back
  };
  const Case cases[] = {
      {"expression",
       "cut spherical_cut (theta_range: struct(start: \"" + start + "\", end: 10, np: 5))\n",
       "\"" + start + "\""},
      {"chain", chain, "v29999 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("m.kob", c.kob);
    double seconds = 0;
    const RunResult r = run_commands("files read all m.kob\nfiles write all out.kob\n", seconds,
                                     60 * vexil_test::kTimeScale);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 2000);
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
    EXPECT_TRUE(contains(folder_.read("out.kob"), c.written));
  }
}

}  // namespace
}  // namespace vexil::runtest
