// Tests of the signal handler: its texts, the deletion of the run's temporary
// files, exit status 1, and the front-end interrupt that lets the run go on.
// Each case runs in a forked child whose standard output goes to a file.
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/signal_handling.hpp"
#include "system_open.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/temp_files.hpp"

namespace {
// When set: an interrupt (or the signal interrupt_signal) comes right after
// the next exclusive create, from this thread (1) or from another one (2).
std::atomic<int> interrupt_after_create{0};
std::atomic<int> interrupt_signal{SIGINT};  // the signal it sends

// The signal that an exit function registered before the handler's own
// raises, on the exiting thread or on a new one.
std::atomic<int> late_signal{0};
std::atomic<bool> late_from_another_thread{false};
void raise_late_signal() {
  if (late_from_another_thread) std::thread([] { ::raise(late_signal); }).join();
  else ::raise(late_signal);
}

// The interrupt above, after a create.
void interrupt_after(int fd, int /*dirfd*/, const char* /*path*/, int flags) {
  if (fd >= 0 && (flags & O_EXCL) != 0) {
    const int how = interrupt_after_create.exchange(0);
    if (how == 1) ::raise(interrupt_signal);
    if (how == 2) {
      std::thread([] { ::kill(::getpid(), interrupt_signal); }).detach();
      ::usleep(50000);  // the interrupt comes meanwhile
    }
  }
}
}  // namespace

// The system's open and openat, with the interrupt above.
VEXIL_TEST_OPEN_THEN(interrupt_after)

namespace vexil::core {
namespace {

namespace fs = std::filesystem;

// The address checker of the sanitized build handles SIGBUS from before the
// start (it reports the fault itself), and a signal handled from the start is
// left to whoever handles it: there the handler's SIGBUS cases do not apply.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckerTakesBusErrors = true;
#else
constexpr bool kCheckerTakesBusErrors = false;
#endif

bool contains_text(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Forks a child whose standard output is the pipe's writing end: 0 in the
// child (the handler's program name set), the child's id in the parent.
pid_t fork_writing_to(int out[2]) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    signal_set_program_name("VEXIL");
  }
  return pid;
}

// Ends the child with exit status 77 after 30 s: a wait that never ends.
void start_watchdog() {
  std::thread([] {
    ::sleep(30);
    ::_exit(77);
  }).detach();
}

struct ChildResult {
  int exit_status = -1;
  int signal = 0;
  std::string out;
};

class SignalHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vexil_sig_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  ChildResult run_child(const std::function<void()>& body) {
    const std::string out_file = (dir_ / "stdout.txt").string();
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::close(fd);
      if (::chdir(dir_.c_str()) != 0) ::_exit(99);
      signal_set_program_name("VEXIL");
      body();
      ::_exit(42);  // the handler should have ended the process
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildResult r;
    if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    std::ifstream in(out_file);
    r.out = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
  }
  fs::path dir_;
};

TEST_F(SignalHandler, TextsAndExitStatusPerSignal) {
  const std::string contact = " Please report this error to the vexil9 maintainers.\n";
  struct Case {
    int sig;
    std::string text;
  } cases[] = {
      {SIGINT, " \n \n CTRL+C detected!\n VEXIL aborted by user\n"},
      {SIGSEGV, " \n A severe internal error has occured in VEXIL. Error code 1\n" + contact + " \n"},
      {SIGABRT, " \n A severe internal error has occured in VEXIL. Error code 2\n" + contact + " \n"},
      {SIGILL, " \n A severe internal error has occured in VEXIL. Error code 3\n" + contact + " \n"},
      {SIGFPE, " \n A floating point exception has occured in VEXIL.\n" + contact + " \n"},
      {SIGHUP, ""},
      {SIGQUIT, ""},
      {SIGPIPE, ""},
      {SIGXCPU, " \n CPU time limit reached\n VEXIL aborting\n"},
      {SIGUSR1, " \n User signal 1 received\n VEXIL aborting\n"},
      {SIGUSR2, " \n User signal 2 received\n VEXIL aborting\n"},
      {SIGALRM, " \n Alarm clock signal received\n VEXIL aborting\n"},
      {SIGVTALRM, " \n Virtual timer expired\n VEXIL aborting\n"},
      {SIGPROF, " \n Profiling timer expired\n VEXIL aborting\n"},
      {SIGPWR, " \n Power failure signal received\n VEXIL aborting\n"},
      {SIGBUS, " \n A severe internal error has occured in VEXIL. Error code 4\n" + contact + " \n"},
      {SIGSYS, " \n A severe internal error has occured in VEXIL. Error code 5\n" + contact + " \n"},
      {SIGTRAP, " \n A severe internal error has occured in VEXIL. Error code 6\n" + contact + " \n"},
      {SIGSTKFLT, " \n Stack fault signal received\n VEXIL aborting\n"},
      {SIGIO, " \n I/O possible signal received\n VEXIL aborting\n"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Every real-time signal but SIGRTMIN+3, the run's hold of its main thread.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    if (sig != SIGRTMIN + 3)
      all.push_back({sig, " \n Real-time signal " + std::to_string(sig - SIGRTMIN) + " received\n VEXIL aborting\n"});
  for (const Case& c : all) {
    if (c.sig == SIGBUS && kCheckerTakesBusErrors) continue;
    const ChildResult r = run_child([&] {
      set_signals(true, false);
      ::raise(c.sig);
    });
    EXPECT_EQ(r.signal, 0) << c.sig;
    EXPECT_EQ(r.exit_status, 1) << c.sig;
    EXPECT_EQ(r.out, c.text) << c.sig;
  }
}

TEST_F(SignalHandler, DeletesOnlyTheRunsTemporaryFiles) {
  std::ofstream(dir_ / "tmp_0000") << "a file of the user";
  const ChildResult r = run_child([] {
    std::string name;
    get_t_file_name(name, false);  // tmp_0001: tmp_0000 is taken
    std::ofstream(name) << "scratch";
    signal_sync_temp_files();
    set_signals(true, false);
    ::raise(SIGINT);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "tmp_0000"));
  EXPECT_FALSE(fs::exists(dir_ / "tmp_0001"));
}

// After a change of the working folder every signal that ends the run
// deletes the run's files where they were made, and never the user's files
// of the same bare names in the new folder.
TEST_F(SignalHandler, AfterAFolderChangeOnlyTheRunsFilesGo) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(sig);
    fs::create_directories(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "tmp_0000") << "the user's";
    std::ofstream(dir_ / "sub" / "tmp_0001.partial") << "the user's";
    const ChildResult r = run_child([sig] {
      std::string name;
      get_t_file_name(name, false);  // tmp_0000 here
      std::ofstream("tmp_0000.partial") << "half a file";
      signal_note_partial_file("tmp_0000.partial");
      if (::chdir("sub") != 0) ::_exit(97);
      signal_sync_temp_files();
      set_signals(true, false);
      ::raise(sig);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "tmp_0000"));
    EXPECT_FALSE(fs::exists(dir_ / "tmp_0000.partial"));
    EXPECT_TRUE(fs::exists(dir_ / "sub" / "tmp_0000"));
    EXPECT_TRUE(fs::exists(dir_ / "sub" / "tmp_0001.partial"));
    fs::remove_all(dir_ / "sub");
  }
}

// A noted file replaced by another under its name is not the run's any more.
TEST_F(SignalHandler, AFileReplacedUnderANotedNameStays) {
  const ChildResult r = run_child([] {
    std::ofstream("x.edx.tmp1_1") << "the run's";
    signal_note_partial_file("x.edx.tmp1_1");
    std::ofstream("other") << "the user's";
    if (std::rename("other", "x.edx.tmp1_1") != 0) ::_exit(97);
    set_signals(true, false);
    ::raise(SIGINT);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "x.edx.tmp1_1"));
}

// A run started to outlive its terminal keeps ignoring the hang-up.
TEST_F(SignalHandler, AnIgnoredHangUpStaysIgnored) {
  const ChildResult r = run_child([] {
    ::signal(SIGHUP, SIG_IGN);
    set_signals(true, false);
    ::raise(SIGHUP);
    const char text[] = "still running\n";
    if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
  });
  EXPECT_EQ(r.exit_status, 42);
  EXPECT_EQ(r.out, "still running\n");
}

// A user or timer signal that was ignored from the start, or that a library or
// a profiler handles (its timer), stays so: the run goes on. Also after an
// interrupt of the front end, which gives the handler's own signals their
// default action back.
void profiler_tick(int) {
  const char text[] = "tick\n";
  if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
}

TEST_F(SignalHandler, SignalsTakenBeforeTheRunStaySo) {
  for (const bool front_end : {false, true}) {
    for (const int sig : {SIGUSR1, SIGALRM, SIGPROF, SIGXCPU, SIGBUS, SIGSYS, SIGTRAP, SIGRTMIN + 1, SIGRTMAX}) {
      SCOPED_TRACE(std::to_string(sig) + (front_end ? " front end" : ""));
      const ChildResult r = run_child([&] {
        for (const int ignored : {SIGUSR1, SIGXCPU, SIGSYS, SIGRTMIN + 1}) ::signal(ignored, SIG_IGN);
        for (const int ticking : {SIGALRM, SIGTRAP}) ::signal(ticking, profiler_tick);
        // As a profiler's timer, the address checker's bus error or a library's real-time signal.
        struct sigaction tick {};
        tick.sa_flags = SA_SIGINFO;
        tick.sa_sigaction = [](int s, siginfo_t*, void*) { profiler_tick(s); };
        for (const int ticking : {SIGPROF, SIGBUS, SIGRTMAX}) sigaction(ticking, &tick, nullptr);
        set_signals(!front_end, false);
        if (front_end) ::raise(SIGINT);
        ::raise(sig);
        const char text[] = "still running\n";
        if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
      });
      EXPECT_EQ(r.exit_status, 42);
      const bool ticks = sig == SIGALRM || sig == SIGPROF || sig == SIGTRAP || sig == SIGBUS || sig == SIGRTMAX;
      const std::string tick = ticks ? "tick\n" : "";
      EXPECT_TRUE(r.out.size() >= tick.size() + 14 &&
                  r.out.compare(r.out.size() - tick.size() - 14, std::string::npos, tick + "still running\n") == 0)
          << r.out;
    }
  }
}

// While a thread holds the handler's signals a signal from outside waits and
// ends the run when the hold ends; a fault (a bus error, a bad system call, a
// trap), which the thread's own work may raise and which the system would
// deliver as a fault held back by ending the process without a word, waits
// only where the faults are held too.
TEST_F(SignalHandler, HeldSignalsHoldTheFaultsOnlyWhenAsked) {
  const struct {
    int sig;
    bool with_faults;
  } rows[] = {{SIGTERM, false}, {SIGIO, false},  {SIGSTKFLT, false}, {SIGRTMIN, false},
              {SIGRTMAX, false}, {SIGBUS, false}, {SIGSYS, false},    {SIGTRAP, false},
              {SIGSEGV, false}, {SIGBUS, true},  {SIGSYS, true},     {SIGTRAP, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.sig) + (row.with_faults ? " with faults" : ""));
    if (row.sig == SIGBUS && kCheckerTakesBusErrors) continue;
    const bool fault = row.sig == SIGBUS || row.sig == SIGSYS || row.sig == SIGTRAP || row.sig == SIGSEGV;
    const ChildResult r = run_child([&row] {
      set_signals(true, false);
      {
        const HeldSignals held(row.with_faults);
        ::raise(row.sig);
        const char text[] = "held\n";
        if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
      }
      ::_exit(97);  // the signal held back ends the run when the hold ends
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(contains_text(r.out, "held\n"), !fault || row.with_faults) << r.out;
    EXPECT_TRUE(contains_text(r.out, fault ? "severe internal error" : " aborting\n")) << r.out;
  }
}

// The hold of the main thread (SIGRTMIN+3) from anyone else ends nothing.
TEST_F(SignalHandler, TheHoldSignalFromOutsideEndsNothing) {
  const ChildResult r = run_child([] {
    set_signals(true, false);
    ::kill(::getpid(), SIGRTMIN + 3);
    const char text[] = "still running\n";
    if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 42);
  EXPECT_EQ(r.out, "still running\n");
}

TEST_F(SignalHandler, NotedNamesAreDeletedEvenWithoutSync) {
  std::ofstream(dir_ / "tmp_0042") << "scratch";
  const ChildResult r = run_child([] {
    signal_note_partial_file("tmp_0042");
    set_signals(true, false);
    ::raise(SIGTERM);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, " \n Termination request received from the operating system\n VEXIL aborting\n");
  EXPECT_FALSE(fs::exists(dir_ / "tmp_0042"));
}

TEST_F(SignalHandler, AMovedFileGoesBackUnderItsName) {
  std::ofstream(dir_ / "stored.edx") << "the stored field";
  const ChildResult r = run_child([] {
    std::string name;
    get_t_file_name(name, false);
    if (temp_file_move_in("stored.edx", name) != 0) ::_exit(98);
    set_signals(true, false);
    ::raise(SIGINT);
  });
  EXPECT_EQ(r.exit_status, 1);
  std::ifstream in(dir_ / "stored.edx");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "the stored field");
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u);
}

// Files written under names of their own until they take their final name
// go too: a noted partial file, and the temporary file of a file rewritten
// beside its target in another folder; a partial file no longer noted (put
// in place) stays, even after the working folder changed.
TEST_F(SignalHandler, NotedPartialFilesAndRewritesInProgressAreDeleted) {
  fs::create_directories(dir_ / "out");
  std::ofstream(dir_ / "out" / "plot.dxf") << "the old plot";
  const ChildResult r = run_child([] {
    std::ofstream("tmp_0003.partial") << "half a currents file";
    signal_note_partial_file("tmp_0003.partial");
    std::ofstream("kept.partial") << "put in place";
    signal_note_partial_file("kept.partial");
    signal_forget_partial_file("kept.partial");
    FileReplace plot;
    int unit = 0;
    if (plot.open("out/plot.dxf", false, unit) != 0) ::_exit(97);
    kal_write_line(unit, "half a plot");
    if (::chdir("out") != 0) ::_exit(96);
    set_signals(true, false);
    ::raise(SIGINT);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "tmp_0003.partial"));
  EXPECT_TRUE(fs::exists(dir_ / "kept.partial"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"plot.dxf"});
  std::ifstream in(dir_ / "out" / "plot.dxf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "the old plot");
}

// An interrupt right after a file of the run was made, from this thread or
// another, still finds it recorded: the file is made and recorded in one step.
// So does a fault sent from outside (kill -SEGV) that this thread takes.
TEST_F(SignalHandler, AnInterruptRightAfterTheCreateLeavesNoFile) {
  fs::create_directories(dir_ / "sub");
  struct Row {
    const char* what;
    int how;
    bool beside;  // a temporary file beside a target in another folder
    int sig;
  } rows[] = {{"temporary name, this thread", 1, false, SIGINT},
              {"temporary name, another thread", 2, false, SIGINT},
              {"beside a target, this thread", 1, true, SIGINT},
              {"beside a target, another thread", 2, true, SIGINT},
              {"temporary name, a fault sent to this thread", 1, false, SIGSEGV},
              {"beside a target, a fault sent to this thread", 1, true, SIGSEGV}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ChildResult r = run_child([&row] {
      set_signals(true, false);
      interrupt_signal = row.sig;
      interrupt_after_create = row.how;
      if (row.beside) {
        int error = 0;
        make_temp_beside("sub/field.cut", error);
      } else {
        std::string name;
        get_t_file_name(name, false);
      }
      for (;;) ::pause();  // the handler ends the process
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
  }
}

// A second signal while the first is handled (here on another thread, in the
// pause of a termination request) ends nothing of its own: exit status 1.
TEST_F(SignalHandler, ASecondSignalWaitsForTheEndTheFirstMakes) {
  const ChildResult r = run_child([] {
    set_signals(true, false);
    std::thread([] {
      ::kill(::getpid(), SIGTERM);
      ::usleep(20000);
      ::kill(::getpid(), SIGHUP);
      for (;;) ::pause();
    }).detach();
    for (;;) ::pause();
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, " \n Termination request received from the operating system\n VEXIL aborting\n");
}

// A second signal on the main thread while the first one's end is under way
// on a worker (the pause of a termination request) waits there: the main
// thread does nothing more, and the worker's end gives exit status 1.
TEST_F(SignalHandler, ASecondSignalStopsTheMainThreadUntilTheEnd) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = fork_writing_to(out);
  if (pid == 0) {
    set_signals(true, false);
    std::thread([] {
      ::raise(SIGTERM);  // handled on this thread
      for (;;) ::pause();
    }).detach();
    // pause returns only when a handler returned to this thread.
    for (;;) {
      ::pause();
      const char text[] = "the main thread went on\n";
      if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
    }
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  bool hang_up_sent = false;
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The worker is in its pause: the hang-up can only reach the main thread.
    if (!hang_up_sent && text.find("Termination request received") != std::string::npos) {
      ::kill(pid, SIGHUP);
      hang_up_sent = true;
    }
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(hang_up_sent);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, " \n Termination request received from the operating system\n VEXIL aborting\n");
}

// Once an exit has cleaned up the run's files (after the normal end, or after
// a run-time library gave up) no other end comes: a signal then, on the
// exiting thread or on another one, ends the process at once with exit
// status 1 instead of waiting for ever.
TEST_F(SignalHandler, ASignalAfterTheExitCleanedUpEndsAtOnce) {
  struct Row {
    const char* what;
    bool normal_end;
    bool another_thread;
    int sig;
  } rows[] = {{"normal end, interrupt on the exiting thread", true, false, SIGINT},
              {"normal end, termination request on another thread", true, true, SIGTERM},
              {"normal end, hang-up on another thread", true, true, SIGHUP},
              {"a library's exit, interrupt on another thread", false, true, SIGINT}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ChildResult r = run_child([&row] {
      start_watchdog();  // ends a wait for an end that never comes
      late_signal = row.sig;
      late_from_another_thread = row.another_thread;
      std::atexit(raise_late_signal);  // runs after the handler's own exit function
      set_signals(true, false);
      std::string name;
      get_t_file_name(name, false);
      if (row.normal_end) {
        get_t_file_name(name, true);
        signal_forget_temp_files();
      }
      std::exit(row.normal_end ? 0 : 3);
    });
    EXPECT_NE(r.exit_status, 77) << "the signal waited for an end that never comes";
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1);
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
  }
}

// An interrupt of the front end lets the run go on; from then on every signal
// the handler took takes its default action: a second interrupt, a
// termination request and a real-time signal each end the process by itself.
TEST_F(SignalHandler, FrontEndInterruptReturnsAndTheSecondTakesTheDefault) {
  struct Row {
    const char* what;
    int second;
  } rows[] = {{"interrupt", SIGINT}, {"termination request", SIGTERM}, {"real-time signal", SIGRTMIN}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ChildResult r = run_child([&row] {
      set_signals(false, false);
      ::raise(SIGINT);
      const char text[] = "still running\n";
      if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
      ::raise(row.second);
    });
    EXPECT_EQ(r.signal, row.second) << "exit status " << r.exit_status;
    EXPECT_EQ(r.out,
              " Background process for VEXIL\n Please use the preprocessor to exit\n"
              " (Breaking again will terminate process)\nstill running\n");
  }
}

// While a shell command is waited for, a signal from outside that ends the
// run ends it when the wait is over, with its own texts and the run's files
// removed; the first of two counts. A fault and an abort end it at once, and
// the interrupt of a front-end run lets the run go on at once, as always.
TEST_F(SignalHandler, ASignalWhileACommandRunsEndsTheRunWhenTheCommandHasEnded) {
  const std::string interrupt = " \n \n CTRL+C detected!\n VEXIL aborted by user\n";
  const std::string crash =
      " \n A severe internal error has occured in VEXIL. Error code 1\n"
      " Please report this error to the vexil9 maintainers.\n \n";
  const std::string background =
      " Background process for VEXIL\n Please use the preprocessor to exit\n"
      " (Breaking again will terminate process)\n";
  struct Row {
    const char* what;
    bool console;
    std::vector<int> signals;  // raised in this order while the command runs
    int exit_status;
    std::string out;
    bool file_left;
  } rows[] = {
      {"interrupt", true, {SIGINT}, 1, "command ended\n" + interrupt, false},
      {"interrupt from another thread", true, {-SIGINT}, 1, "command ended\n" + interrupt, false},
      {"hang-up", true, {SIGHUP}, 1, "command ended\n", false},
      {"user signal", true, {SIGUSR1}, 1, "command ended\n \n User signal 1 received\n VEXIL aborting\n", false},
      {"interrupt, then a hang-up", true, {SIGINT, SIGHUP}, 1, "command ended\n" + interrupt, false},
      {"fault", true, {SIGSEGV}, 1, crash, false},
      {"front-end interrupt", false, {SIGINT}, 42, background + "command ended\nrun goes on\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(dir_ / "tmp_0000");
    const ChildResult r = run_child([&row] {
      std::string name;
      get_t_file_name(name, false);
      std::ofstream(name) << "scratch";
      signal_sync_temp_files();
      set_signals(row.console, false);
      {
        const SignalsAfterCommand during;
        for (int sig : row.signals) {
          if (sig < 0) std::thread([sig] { ::raise(-sig); }).join();
          else ::raise(sig);
        }
        const char text[] = "command ended\n";
        if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
      }
      const char text[] = "run goes on\n";
      if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, row.exit_status);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(fs::exists(dir_ / "tmp_0000"), row.file_left);
  }
}

// A signal handled on another thread ends the run there: the main thread does
// nothing more of the run from then on, so it never meets a file of the run
// that the end removed (and reports no error of it).
TEST_F(SignalHandler, TheMainThreadStopsWhenAnotherThreadEndsTheRun) {
  const ChildResult r = run_child([] {
    set_signals(true, false);
    std::string name;
    get_t_file_name(name, false);
    std::ofstream(name) << "scratch";
    signal_sync_temp_files();
    std::thread([] { ::raise(SIGTERM); }).detach();
    for (;;) {
      if (::access(name.c_str(), F_OK) != 0) {
        const char text[] = "the main thread met its file gone\n";
        if (::write(1, text, sizeof text - 1) < 0) ::_exit(98);
        ::_exit(97);
      }
    }
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, " \n Termination request received from the operating system\n VEXIL aborting\n");
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
}

// An interrupt of the front end that let the run go on is no end under way:
// the exit after it ends the run as if no signal had come, with the run's
// own exit status (0 after the normal end) and its files removed, also when
// the interrupt was handled on another thread.
TEST_F(SignalHandler, AnExitAfterAFrontEndInterruptIsTheRunsOwn) {
  struct Row {
    const char* what;
    bool normal_end;
    bool another_thread;
    int status;
  } rows[] = {{"normal end", true, false, 0},
              {"a library's exit", false, false, 3},
              {"a library's exit, the interrupt on another thread", false, true, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ChildResult r = run_child([&row] {
      start_watchdog();
      set_signals(false, false);
      std::string name;
      get_t_file_name(name, false);
      std::ofstream(name) << "scratch";
      signal_sync_temp_files();
      if (row.another_thread) std::thread([] { ::raise(SIGINT); }).join();
      else ::raise(SIGINT);
      if (row.normal_end) {
        get_t_file_name(name, true);
        signal_forget_temp_files();
      }
      std::exit(row.status);
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, row.status) << r.out;
    EXPECT_TRUE(contains_text(r.out, " (Breaking again will terminate process)\n")) << r.out;
    EXPECT_EQ(contains_text(r.out, "run-time library"), !row.normal_end) << r.out;
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
  }
}

// A signal while standard output is a pipe that is full and never read: the
// run's files go, and the run ends with exit status 1 instead of hanging in
// the handler's first line; an interrupt of the front end returns, and the
// output the run shares keeps blocking. The child is ended after a generous
// while when it hangs.
TEST_F(SignalHandler, AFullOutputNobodyReadsHoldsNoEndBack) {
  struct Row {
    int sig;
    bool front_end;
  } rows[] = {{SIGINT, false}, {SIGSEGV, false}, {SIGXCPU, false}, {SIGINT, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.sig) + (row.front_end ? " front end" : ""));
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = fork_writing_to(out);
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(99);
      set_signals(!row.front_end, false);
      std::string name;
      get_t_file_name(name, false);
      std::ofstream(name) << "scratch";
      signal_sync_temp_files();
      // Filled through a description of its own: the one of standard output keeps blocking.
      const int fill = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK);
      if (fill < 0) ::_exit(97);
      const std::string block(4096, 'x');
      while (::write(fill, block.data(), block.size()) > 0) {
      }
      if (::write(fill, "x", 1) > 0) ::_exit(96);
      ::close(fill);
      ::raise(row.sig);
      if ((::fcntl(1, F_GETFL) & O_NONBLOCK) != 0) ::_exit(95);
      ::_exit(row.front_end ? 42 : 94);
    }
    ::close(out[1]);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 6000 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++i) ::usleep(10000);
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    EXPECT_NE(done, 0) << "hung in the handler";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), row.front_end ? 42 : 1);
    bool left = false;
    for (const auto& e : fs::directory_iterator(dir_)) left = left || e.path().filename().string().rfind("tmp_", 0) == 0;
    EXPECT_EQ(left, row.front_end);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  }
}

TEST_F(SignalHandler, NoReportInstallsNothing) {
  const ChildResult r = run_child([] {
    set_signals(true, true);
    ::raise(SIGTERM);
  });
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace vexil::core
