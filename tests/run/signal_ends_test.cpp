// End-to-end runs of vexil9 ended by a signal while get_currents works: a
// CPU-time limit, the user and timer signals and a power failure each end the
// run with a line that names them, exit status 1 and none of the run's files
// left; and a signal while standard output is a full pipe that nobody reads
// still ends the run, with its files removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A focus-fed paraboloid of 2 m at 50 GHz and a plate 5 m in front of it
// whose currents the dish's give: the plate's get_currents works for many
// seconds of CPU time while the dish's currents file and the other temporary
// files of the run stand.
const std::string kModel = dish_and_plate_model("50 GHz");

constexpr const char* kCommands = "files read all m.kob\n"
                                  "command object po_main get_currents (source: sequence(ref(feed)))\n"
                                  "command object po_plate get_currents (source: sequence(ref(po_main)))\n"
                                  "quit\n";

// The end of a socket pair that the next child takes as its standard output.
int output_socket = -1;
void output_to_socket() {
  if (::dup2(output_socket, STDOUT_FILENO) < 0) ::_exit(125);
}

class SignalEnds : public RunFolderTest {
 protected:
  SignalEnds() : RunFolderTest("signal_ends") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    folder_.write("m.kob", kModel);
    folder_.write("run.cmf", kCommands);
  }
  static constexpr const char* kPlateTask = "po_plate get_currents";
  void clear_leftovers() const {
    for (const std::string& name : run_files_left(folder_.path())) fs::remove(folder_.path() / name);
  }
  // The signal sent while the plate's currents are computed ends the run
  // with text, exit status 1 and none of the run's files left.
  void ends_the_run(int sig, const std::string& text) const {
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2);
    ASSERT_TRUE(child.wait_for_output(kPlateTask, 120)) << child.out();
    ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});
    child.send_signal(sig);
    const RunResult r = child.finish(120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, text)) << r.out;
    EXPECT_FALSE(contains(r.out, "Total time was")) << r.out;
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    clear_leftovers();
  }
};

// Each sent while the plate's currents are computed.
TEST_F(SignalEnds, UserTimerAndPowerSignalsEndTheRunAndRemoveItsFiles) {
  const struct {
    int sig;
    const char* line;
  } rows[] = {{SIGUSR1, "User signal 1 received"},     {SIGUSR2, "User signal 2 received"},
              {SIGALRM, "Alarm clock signal received"}, {SIGVTALRM, "Virtual timer expired"},
              {SIGPROF, "Profiling timer expired"},     {SIGPWR, "Power failure signal received"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    ends_the_run(row.sig, std::string(" \n ") + row.line + "\n VEXIL aborting\n");
  }
}

// The address checker of the sanitized build handles SIGBUS from before the
// start and reports it itself (with its own exit status): a signal handled
// from the start is left to whoever handles it, so there SIGBUS does not end
// the run through the handler.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckerTakesBusErrors = true;
#else
constexpr bool kCheckerTakesBusErrors = false;
#endif

// Every other signal whose default action ends the process, each sent from
// outside while the plate's currents are computed: a bus error, a bad system
// call and a trap end the run as faults with an error code of their own; a
// stack fault, a signal of possible input or output and the real-time signals
// as a termination request does, with a line that names them.
TEST_F(SignalEnds, FaultAndOutsideSignalsEndTheRunAndRemoveItsFiles) {
  const std::string contact = " Please report this error to the vexil9 maintainers.\n";
  const std::string crash = " \n A severe internal error has occured in VEXIL. Error code ";
  const struct {
    int sig;
    std::string text;
  } rows[] = {{SIGBUS, crash + "4\n" + contact + " \n"},
              {SIGSYS, crash + "5\n" + contact + " \n"},
              {SIGTRAP, crash + "6\n" + contact + " \n"},
              {SIGSTKFLT, " \n Stack fault signal received\n VEXIL aborting\n"},
              {SIGIO, " \n I/O possible signal received\n VEXIL aborting\n"},
              {SIGRTMIN, " \n Real-time signal 0 received\n VEXIL aborting\n"},
              {SIGRTMIN + 1, " \n Real-time signal 1 received\n VEXIL aborting\n"},
              {SIGRTMAX, " \n Real-time signal " + std::to_string(SIGRTMAX - SIGRTMIN) + " received\n VEXIL aborting\n"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    if (row.sig == SIGBUS && kCheckerTakesBusErrors) {
      std::printf("SIGBUS not sent: the address checker of this build reports it itself\n");
      continue;
    }
    ends_the_run(row.sig, row.text);
  }
}

// A soft CPU-time limit of one second, as a batch queue sets it, and a hard
// one far beyond.
void limit_cpu_time() {
  const rlimit limit{1, 600};
  if (::setrlimit(RLIMIT_CPU, &limit) != 0) ::_exit(125);
}

TEST_F(SignalEnds, ACpuTimeLimitEndsTheRunAndRemovesItsFiles) {
  Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2, limit_cpu_time);
  const RunResult r = child.finish(300);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, kPlateTask)) << r.out;  // the limit came while it worked
  EXPECT_TRUE(contains(r.out, " \n CPU time limit reached\n VEXIL aborting\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "Total time was")) << r.out;
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
}

// A SIGKILL 2 s after the signal, as `timeout -k 2`, a container's stop or a
// batch queue after its grace give (never before the signal's first line, so
// that a slow machine does not cut the run short before its handler has
// worked): the run's files went before the first line, and a CPU-time limit,
// which has no pause, has ended the run with all its lines before the kill.
TEST_F(SignalEnds, AKillSoonAfterTheSignalFindsTheFilesRemoved) {
  const struct {
    int sig;
    const char* first;  // the signal's first line
    bool ends_before_the_kill;
  } rows[] = {{SIGTERM, "Termination request received from the operating system\n", false},
              {SIGXCPU, "CPU time limit reached\n", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2);
    ASSERT_TRUE(child.wait_for_output(kPlateTask, 120)) << child.out();
    ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});
    const auto sent = std::chrono::steady_clock::now();
    child.send_signal(row.sig);
    ASSERT_TRUE(child.wait_for_output(row.first, 120)) << child.out();
    std::this_thread::sleep_until(std::max(sent + std::chrono::seconds(2), std::chrono::steady_clock::now()));
    child.send_signal(SIGKILL);
    const RunResult r = child.finish(120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    // A termination request is killed in its pause of 4 s.
    if (row.ends_before_the_kill) {
      EXPECT_EQ(r.signal, 0) << "killed before its end";
      EXPECT_EQ(r.exit_status, 1) << r.out;
      EXPECT_TRUE(contains(r.out, std::string(" \n ") + row.first + " VEXIL aborting\n")) << r.out;
    }
    clear_leftovers();
  }
}

// Standard output a pipe that the test reads until the plate's currents are computed,
// then fills and never reads again: the signal ends the run, exit status 1,
// and none of its files is left. A run that hangs is killed after a generous
// while.
TEST_F(SignalEnds, ASignalWhileTheOutputIsFullEndsTheRun) {
  for (int sig : {SIGINT, SIGSEGV}) {
    SCOPED_TRACE(sig);
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2);
    ASSERT_TRUE(child.wait_for_output(kPlateTask, 120)) << child.out();
    ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});
    // The run's next line blocks, and so would the handler's.
    child.fill_output();
    child.send_signal(sig);
    const RunResult r = child.finish(120);
    EXPECT_FALSE(r.timed_out) << "the run hung on its full output";
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    clear_leftovers();
  }
}

// Standard output a Unix socket (a socket pair, as a service manager or a
// wrapper gives) that the test reads until the plate's currents are computed,
// then fills and never reads again: an interrupt ends the run after the
// handler's bounded wait for its lines, exit status 1, and none of its files
// is left. A run that hangs is killed after a generous while.
TEST_F(SignalEnds, AnInterruptWhileTheOutputIsAFullSocketEndsTheRun) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const int ours = pair[0];
  output_socket = pair[1];
  Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2, output_to_socket);
  std::string out;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!contains(out, kPlateTask) && std::chrono::steady_clock::now() < give_up) {
    pollfd p{ours, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(ours, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_TRUE(contains(out, kPlateTask)) << out;
  ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});
  // Filled through the run's own end, which the test holds too: the run's
  // next line blocks, and a send of the handler that waits would too.
  const std::string block(4096, 'x');
  while (::send(output_socket, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  ::close(output_socket);
  output_socket = -1;
  child.send_signal(SIGINT);
  const RunResult r = child.finish(60);
  ::close(ours);
  EXPECT_FALSE(r.timed_out) << "the run hung on its full output";
  EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexil::runtest
