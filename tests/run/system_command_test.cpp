// The shell command SYSTEM end to end: an empty one (SYSTEM, SY or S alone,
// blanks, a comment) runs nothing and the run goes on with the model in
// memory, at the prompt, in a command file and over the channel; one that
// fails ends the run with its reason on the screen, in the result file and
// the log, and over the channel after an answer that holds the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/answer_sink.hpp"
#include "run/fake_front_end.hpp"
#include "run/front_end_session.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class SystemCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    // In the run's folder: a front end names it as the definition files' folder.
    for (const char* name : {"vexil.cmd", "vexil.idl"})
      fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / name, folder_.path() / name);
  }
  // A session of its own against fe, in the test's folder.
  std::unique_ptr<Child> start_session(FakeFrontEnd& fe) { return start_front_end_session(fe, folder_.path()); }
  RunFolder folder_{"system_command"};
};

// Each empty command, typed at the prompt and given in a command file, between
// the making of an object and the listing: the run goes on, the listing
// shows the object, exit status 0, and no shell complains.
TEST_F(SystemCommand, AnEmptyCommandRunsNothingAndTheRunGoesOn) {
  const char* const empty[] = {"s", "sy", "system", "SYSTEM   ", "system # a note"};
  for (const char* command : empty) {
    SCOPED_TRACE(command);
    const std::string lines =
        std::string("command object cs create coor_sys\n") + command + "\nbrowse objects\nquit\n";
    folder_.write("run.cmf", lines);
    const RunResult runs[] = {run_vexil({}, folder_.path(), lines, 30),
                              run_vexil({"-nif", "run.cmf"}, folder_.path(), "", 30)};
    for (const RunResult& r : runs) {
      ASSERT_FALSE(r.timed_out) << r.out;
      EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
      EXPECT_TRUE(contains(r.out, " 1    cs ")) << r.out;
      EXPECT_TRUE(contains(r.out, " End of list.\n")) << r.out;
      EXPECT_FALSE(contains(r.out, "Could not execute system command")) << r.out;
      EXPECT_FALSE(contains(r.err, "Syntax error")) << r.err;
      EXPECT_FALSE(contains(folder_.read("vexil.out"), "Could not execute system command"));
    }
  }
}

// A command that fails in a command file: the reason on the screen and in
// the result file, as before, and in the log, which ends as every log does.
TEST_F(SystemCommand, AFailedCommandIsLoggedWhereTheRunEnds) {
  folder_.write("run.cmf", "system exit 3\nsystem touch marker\nquit\n");
  const RunResult r = run_vexil({"-nif", "run.cmf"}, folder_.path(), "", 30);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " Could not execute system command: exit 3\n")) << r.out;
  EXPECT_TRUE(contains(folder_.read("vexil.out"), " Could not execute system command: exit 3\n"));
  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "Could not execute system command: exit 3")) << log;
  EXPECT_TRUE(contains(log, "Program stopped at")) << log;
  EXPECT_FALSE(folder_.exists("marker"));
}

// Over the channel an empty command is answered "ok", and the next command
// is carried out.
TEST_F(SystemCommand, OverTheChannelAnEmptyCommandIsAnsweredOk) {
  FakeFrontEnd fe;
  auto child = start_session(fe);
  ASSERT_TRUE(child);
  for (const char* command : {"system", "sy", "s", "system   "}) {
    fe.message(command);
    EXPECT_EQ(fe.text_answer(), record("ok")) << command;
  }
  fe.message("browse objects");
  bool ok = false;
  const std::vector<char> objects = fe.answer(ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::string(objects.begin(), objects.begin() + 132), record("objects"));
  fe.message("quit");
  EXPECT_EQ(fe.text_answer(), record("ok"));
  const RunResult r = child->finish(30);
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

// Over the channel a failed command is answered with a FATAL that names it
// before the run ends: then nothing more comes, exit status 1, and the line
// stands in the log and the result file.
TEST_F(SystemCommand, OverTheChannelAFailedCommandIsAnsweredBeforeTheRunEnds) {
  FakeFrontEnd fe;
  auto child = start_session(fe);
  ASSERT_TRUE(child);
  fe.message("system false");
  bool ok = false;
  const std::vector<char> failed = fe.answer(ok);
  ASSERT_TRUE(ok) << "no answer to the failed command";
  const core::DecodedAnswer answer = core::decode_message_answer(failed);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.header, "fatal");
  EXPECT_EQ(answer.lines, std::vector<std::string>{"FATAL: Could not execute system command: false"});
  fe.answer(ok);
  EXPECT_FALSE(ok);
  const RunResult r = child->finish(30);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.err;
  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "FATAL: Could not execute system command: false")) << log;
  EXPECT_TRUE(contains(log, "Program stopped at")) << log;
  EXPECT_TRUE(contains(folder_.read("vexil.out"), " Could not execute system command: false\n"));
}

}  // namespace
}  // namespace vexil::runtest
