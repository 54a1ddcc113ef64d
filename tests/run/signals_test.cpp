// End-to-end runs of vexil9 ended by signals: the handler's texts and exit status 1.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run/fake_front_end.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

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

// A socket bound to a free port of the loopback address (its number in port),
// listening when asked; -1 when the system refuses one.
int loopback_socket(bool listening, int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (listening && ::listen(s, 1) != 0) ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    return -1;
  }
  port = ntohs(a.sin_port);
  return s;
}

// In front-end mode the handler is there while the kernel waits for the front
// end's first message: a termination request ends the run with its texts and
// exit status 1, not by the signal.
TEST_F(Signals, TerminationRequestBeforeTheFrontEndsFirstMessage) {
  FakeFrontEnd fe;
  Child child(vexil9_exe(), {"background", "127.0.0.1:" + std::to_string(fe.port())}, folder_.path());
  ASSERT_TRUE(fe.accept());
  child.send_signal(SIGTERM);  // connected; no message sent
  const RunResult r = child.finish(30);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  EXPECT_TRUE(contains(r.out, " \n Termination request received from the operating system\n VEXIL aborting\n"))
      << r.out;
}

// An interrupt between two commands of the front end lets the run go on and
// ends nothing: the next command is answered, and the clean "quit" after it
// ends the run with exit status 0 and a complete log.
TEST_F(Signals, AFrontEndRunInterruptedBetweenCommandsQuitsWithStatusZero) {
  const fs::path data = fs::path(VEXIL_SOURCE_DIR) / "data";
  for (const char* name : {"vexil.cmd", "vexil.idl"})
    fs::copy_file(data / name, folder_.path() / name, fs::copy_options::overwrite_existing);
  FakeFrontEnd fe;
  Child child(vexil9_exe(), {"background", "127.0.0.1:" + std::to_string(fe.port())}, folder_.path());
  ASSERT_TRUE(fe.accept());
  std::string ok = "ok";
  ok.resize(132, ' ');
  fe.message(folder_.path().string());
  EXPECT_EQ(fe.text_answer(), ok);
  fe.message("prompt");
  EXPECT_EQ(fe.text_answer(), ok);
  child.send_signal(SIGINT);
  EXPECT_TRUE(child.wait_for_output(" (Breaking again will terminate process)\n", 30)) << child.out();
  fe.message("prompt");
  EXPECT_EQ(fe.text_answer(), ok);
  fe.message("quit");
  EXPECT_EQ(fe.text_answer(), ok);
  const RunResult r = child.finish(60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_TRUE(contains(folder_.read("vexil.log"), "Program stopped at")) << folder_.read("vexil.log");
}

// A start that fails after the handler is there (no front end listens) is
// the run's own end: no word of a run-time library that ended it.
TEST_F(Signals, AFailedStartIsTheRunsOwnEnd) {
  // Bound but not listening: the connection is refused.
  int port = 0;
  const int listener = loopback_socket(false, port);
  ASSERT_GE(listener, 0);
  const RunResult r = run_vexil({"background", "127.0.0.1:" + std::to_string(port)}, folder_.path(), "", 30);
  ::close(listener);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(contains(r.err, "Failed to connect")) << r.err;
  EXPECT_FALSE(contains(r.out + r.err, "run-time library")) << r.out << r.err;
}

}  // namespace
}  // namespace vexil::runtest
