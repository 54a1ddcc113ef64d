// End-to-end runs of vexil9 that get a signal while a shell command (SYSTEM)
// runs: the run ends once the command has ended, with the signal's texts,
// exit status 1 and none of its files left; over the front end's channel an
// interrupt lets the run go on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/fake_front_end.hpp"
#include "run/front_end_session.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The currents of the paraboloid stand in a temporary file of the run when the
// shell command runs: the end must remove it.
constexpr const char* kGetCurrents = "command object po_main get_currents (source: sequence(ref(feed)))\n";

// A shell command that sends the signal to the program running it ($PPID is
// the program for the shell it starts), goes on for a while and then notes
// the program's state ("State:" of /proc): a program that ended meanwhile is a
// zombie ("Z") until the test reaps it, one that waits for the command is not.
std::string signalling_command(const char* signal_name, int seconds = 1) {
  return std::string("system kill -") + signal_name + " $PPID; sleep " + std::to_string(seconds) +
         "; grep '^State:' /proc/$PPID/status > after.txt\n";
}

class ShellCommandSignals : public RunFolderTest {
 protected:
  ShellCommandSignals() : RunFolderTest("shell_signals") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
    folder_.write("po.kob", kob);
  }
  // What every such end shows: exit status 1, the command ran to its end
  // before the run ended, nothing after it ran, and no file of the run is left.
  void expect_ended_after_the_command(const RunResult& r) {
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    const std::string state = folder_.read("after.txt");
    EXPECT_TRUE(contains(state, "State:") && !contains(state, "Z")) << state;
    EXPECT_FALSE(contains(r.out, "Total time was")) << r.out;
    EXPECT_FALSE(contains(r.out, "Could not execute system command")) << r.out;
    EXPECT_FALSE(folder_.exists("never.txt"));
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
  }
};

// In a command file, each signal that ends a run ends it when the command has
// ended, with its own text.
TEST_F(ShellCommandSignals, ASignalDuringTheCommandEndsACommandFileRunAfterIt) {
  struct Row {
    const char* name;
    std::string text;  // "" the signal ends the run without a word
    int seconds;       // of the command after the signal
  } rows[] = {
      {"INT", " \n \n CTRL+C detected!\n VEXIL aborted by user\n", 1},
      // Longer than the pause between the request's two lines.
      {"TERM", " \n Termination request received from the operating system\n VEXIL aborting\n", 5},
      {"HUP", "", 1},
      {"QUIT", "", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char* name : {"after.txt", "never.txt"}) fs::remove(folder_.path() / name);
    folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + signalling_command(row.name, row.seconds) +
                                 "system echo > never.txt\nquit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
    expect_ended_after_the_command(r);
    if (!row.text.empty()) {
      EXPECT_TRUE(contains(r.out, row.text)) << r.out;
    }
  }
}

// The same command typed at the prompt.
TEST_F(ShellCommandSignals, AnInterruptDuringTheCommandEndsARunAtThePromptAfterIt) {
  const RunResult r = run_vexil({}, folder_.path(),
                                std::string("files read all po.kob\n") + kGetCurrents + signalling_command("INT") +
                                    "system echo > never.txt\nquit\n",
                                120);
  expect_ended_after_the_command(r);
  EXPECT_TRUE(contains(r.out, " \n \n CTRL+C detected!\n VEXIL aborted by user\n")) << r.out;
}

void own_process_group() {
  if (::setpgid(0, 0) != 0) ::_exit(125);
}

// Ctrl+C at a terminal reaches the whole process group: the command ends by
// it at once, and so does the run, by the interrupt rather than by the failed
// command. The run is the leader of a group of its own here, so that the
// interrupt the command sends to its group reaches nothing else.
TEST_F(ShellCommandSignals, AnInterruptOfTheWholeGroupEndsTheCommandAndTheRun) {
  folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents +
                               "system kill -INT 0; sleep 30; echo > after.txt\n"
                               "system echo > never.txt\nquit\n");
  Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 0, own_process_group);
  const RunResult r = child.finish(25);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " \n \n CTRL+C detected!\n VEXIL aborted by user\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "Could not execute system command")) << r.out;
  EXPECT_FALSE(folder_.exists("after.txt"));
  EXPECT_FALSE(folder_.exists("never.txt"));
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
}

// Over the channel an interrupt during the command is the front end's break
// as anywhere else: its three lines come at once, the command runs to its
// end and is answered, and the run goes on to a clean quit.
TEST_F(ShellCommandSignals, AnInterruptDuringTheCommandOfAFrontEndRunLetsTheRunGoOn) {
  const fs::path data = fs::path(VEXIL_SOURCE_DIR) / "data";
  for (const char* name : {"vexil.cmd", "vexil.idl"})
    fs::copy_file(data / name, folder_.path() / name, fs::copy_options::overwrite_existing);
  FakeFrontEnd fe;
  const std::unique_ptr<Child> started = start_front_end_session(fe, folder_.path());
  ASSERT_NE(started, nullptr);
  Child& child = *started;
  const std::string ok = record("ok");
  std::string command = signalling_command("INT");
  command.pop_back();
  fe.message(command);
  EXPECT_EQ(fe.text_answer(), ok);
  EXPECT_TRUE(contains(folder_.read("after.txt"), "State:")) << folder_.read("after.txt");
  EXPECT_TRUE(child.wait_for_output(
                  " Background process for VEXIL\n Please use the preprocessor to exit\n"
                  " (Breaking again will terminate process)\n",
                  30))
      << child.out();
  fe.message("quit");
  EXPECT_EQ(fe.text_answer(), ok);
  const RunResult r = child.finish(60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace vexil::runtest
