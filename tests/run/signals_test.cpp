// End-to-end runs of vexil9 ended by signals: the handler's texts and exit status 1.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

class Signals : public RunFolderTest {
 protected:
  Signals() : RunFolderTest("signals") {}
};

// The kernel waits for a command on a pipe when the signal arrives.
TEST_F(Signals, InterruptEndsTheConsoleRun) {
  Child child(vexil9_exe(), {}, folder_.path());
  ASSERT_TRUE(child.wait_for_output(" VEXIL>", 30)) << child.out();
  child.send_signal(SIGINT);
  const RunResult r = child.finish(30);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " \n \n CTRL+C detected!\n VEXIL aborted by user\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "Total time was"));
}

TEST_F(Signals, TerminationRequestPausesThenAborts) {
  folder_.write("run.cmf", "prompt\n");
  Child child(vexil9_exe(), {"-nif", "run.cmf"}, folder_.path());
  ASSERT_TRUE(child.wait_for_output(" VEXIL>", 30)) << child.out();
  const auto start = std::chrono::steady_clock::now();
  child.send_signal(SIGTERM);
  ASSERT_TRUE(child.wait_for_output("Termination request received from the operating system\n", 10));
  const RunResult r = child.finish(30);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " \n Termination request received from the operating system\n VEXIL aborting\n"))
      << r.out;
  EXPECT_GE(seconds, 3.9);
  // The log file was not closed with a stop stamp.
  EXPECT_FALSE(contains(folder_.read("vexil.log"), "Program stopped"));
}

TEST_F(Signals, KeepWindowOpenWaitsForEnter) {
  folder_.write("run.cmf", "prompt\n");
  Child child(vexil9_exe(), {"-nif", "keep_window_open", "run.cmf"}, folder_.path());
  ASSERT_TRUE(child.wait_for_output(" VEXIL>", 30)) << child.out();
  child.send_signal(SIGINT);
  ASSERT_TRUE(child.wait_for_output(" Press enter to continue", 10)) << child.out();
  child.write_input("\n");
  const RunResult r = child.finish(30);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(contains(r.out, "CTRL+C detected!"));
}

}  // namespace
}  // namespace vexil::runtest
