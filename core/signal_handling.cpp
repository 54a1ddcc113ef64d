// core/signal_handling.cpp — signal handler of the kernel.
#include "core/signal_handling.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/own_files.hpp"
#include "core/tasks.hpp"

namespace vexil::core {
namespace {

// How the handler takes a signal at the start of the run.
enum class Taken {
  always,          // whatever its action was
  unless_ignored,  // not when ignored from the start (a run started to outlive its terminal)
  when_default,    // only when nothing took it before: one ignored from the start stays
                   // ignored, one that a debugger, a profiler or a checker handles stays with it
};
struct HandledSignal {
  int number;
  Taken taken;
  bool fault;  // a thread's own work may raise it: held back only where asked for (with_faults)
};
// The handler's signals, every one whose default action ends the process but
// SIGKILL and SIGSTOP, which no process can catch. A hang-up, a quit and a
// write to a closed output end the run as an interrupt does, without a text of
// their own. A bus error, a bad system call and a trap are faults as a
// segmentation fault is, each with an error code of its own. A CPU-time limit
// (a batch queue's soft limit), the user signals and the timers, which nothing
// of the run sets, a power failure, a stack fault, a signal of possible input
// or output and the real-time signals (below, the hold of the main thread
// aside) end it as a termination request does, with a line that names them and
// without the pause. SIGXFSZ is the main program's, which ignores it.
constexpr HandledSignal kFixedSignals[] = {
    {SIGINT, Taken::always, false},          {SIGSEGV, Taken::always, true},
    {SIGTERM, Taken::always, false},         {SIGABRT, Taken::always, false},
    {SIGILL, Taken::always, true},           {SIGFPE, Taken::always, true},
    {SIGHUP, Taken::unless_ignored, false},  {SIGQUIT, Taken::always, false},
    {SIGPIPE, Taken::always, false},         {SIGBUS, Taken::when_default, true},
    {SIGSYS, Taken::when_default, true},     {SIGTRAP, Taken::when_default, true},
    {SIGXCPU, Taken::when_default, false},   {SIGUSR1, Taken::when_default, false},
    {SIGUSR2, Taken::when_default, false},   {SIGALRM, Taken::when_default, false},
    {SIGVTALRM, Taken::when_default, false}, {SIGPROF, Taken::when_default, false},
    {SIGPWR, Taken::when_default, false},    {SIGSTKFLT, Taken::when_default, false},
    {SIGIO, Taken::when_default, false}};

// The real-time signal by which a handler on another thread holds the main
// thread until the end. The two signals below SIGRTMIN are the C library's
// own and are never offered to a program.
int hold_signal_number() { return SIGRTMIN + 3; }

// Calls f for every signal of the handler: the ones above, then the real-time
// signals but the hold of the main thread.
template <class F>
void for_each_handled(F f) {
  for (const HandledSignal& s : kFixedSignals) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    if (s != hold_signal_number()) f(HandledSignal{s, Taken::when_default, false});
}

// The signals the handler was installed for (one kept ignored, or kept with a
// handler of a library or profiler set before the run's, is not), by number.
bool installed[_NSIG] = {};

// Everything the handler reads is prepared here as plain characters.
char program_name[81] = "VEXIL";
char contact_line[201] = "Please report this error to the vexil9 maintainers.";

std::atomic<bool> first_call{true};
std::atomic<bool> normal_end{false};
std::atomic<bool> run_goes_on{false};  // the first signal let the run go on
std::atomic<bool> exit_after_going_on{false};  // an exit took the end after that
// The process leaves after its files were cleaned up and no end of a signal
// is under way: a signal from now on ends it at once.
std::atomic<bool> files_cleaned_up{false};
std::atomic<pid_t> handler_thread{0};
pid_t installed_pid = 0;
// The signal by which a handler on another thread holds the main thread until
// the end (0 while none is installed): the main thread then makes no more of
// the run, such as a message on a file the end has removed.
int hold_signal = 0;
std::atomic<bool> holding_main_thread{false};  // the hold is sent
std::atomic<bool> main_thread_held{false};     // the main thread waits for the end
// The signal that came while a shell command was waited for: -1 while none
// is, 0 while one is and nothing came, else the first signal's number.
std::atomic<int> after_command{-1};

// The handler's signals (with the faults that a thread's own work raises, or
// without) and the hold of the main thread.
sigset_t handled_signals(bool with_faults) {
  sigset_t set;
  sigemptyset(&set);
  for_each_handled([&](const HandledSignal& s) {
    if (with_faults || !s.fault) sigaddset(&set, s.number);
  });
  if (hold_signal != 0) sigaddset(&set, hold_signal);
  return set;
}

// The signals that come from outside, which wait while the handler works.
sigset_t outside_signals() { return handled_signals(false); }

void copy_text(char* target, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(target, text.data(), n);
  target[n] = '\0';
  while (n > 0 && target[n - 1] == ' ') target[--n] = '\0';
}

// Standard output as the handler writes to it. A reader that does not read (a
// pager at a full screen, a front end or a pipe that reads late) holds the
// handler back for a bounded while over all its lines, then the rest of its
// text is dropped: the run still ends. A pipe or a terminal is written through
// a description of its own that does not block (the one the run shares with
// others keeps its mode), a socket by sends that do not block, anything else
// after a wait until it takes data.
constexpr int kOutputWaitSeconds = 5;
struct HandlerOutput {
  int fd = STDOUT_FILENO;
  bool own = false;      // fd is the handler's own description
  bool socket = false;
  bool given_up = false;
  struct timespec deadline {};
};
HandlerOutput output;

// Prepares standard output for the handler's lines; async-signal-safe.
void open_output() {
  output = HandlerOutput{};
  clock_gettime(CLOCK_MONOTONIC, &output.deadline);
  output.deadline.tv_sec += kOutputWaitSeconds;
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0) return;
  struct termios terminal {};
  output.socket = S_ISSOCK(st.st_mode);
  if (!S_ISFIFO(st.st_mode) && !(S_ISCHR(st.st_mode) && tcgetattr(STDOUT_FILENO, &terminal) == 0)) return;
  const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  output.fd = fd;
  output.own = true;
}

void close_output() {
  if (output.own) ::close(output.fd);
  output = HandlerOutput{};
}

// Waits until standard output takes data, at most until the deadline; false
// when it does not.
bool output_ready() {
  for (;;) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left_ms = (output.deadline.tv_sec - now.tv_sec) * 1000LL +
                              (output.deadline.tv_nsec - now.tv_nsec) / 1000000LL;
    if (left_ms <= 0) return false;
    struct pollfd p {output.fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left_ms));
    if (r > 0) return (p.revents & POLLOUT) != 0;
    if (r == 0 || errno != EINTR) return false;
  }
}

void put(const char* text, size_t left) {
  while (left > 0 && !output.given_up) {
    // A description that blocks is written only when it takes data.
    if (!output.own && !output.socket && !output_ready()) break;
    const ssize_t n = output.socket ? ::send(output.fd, text, left, MSG_DONTWAIT | MSG_NOSIGNAL)
                                    : ::write(output.fd, text, left);
    if (n > 0) {
      text += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!output_ready()) break;
    } else {
      return;  // a closed or failed output: this text is lost, the next is tried
    }
  }
  if (left > 0) output.given_up = true;
}

// One line with one leading blank: the parts one after another, in one write.
void line(const char* a = "", const char* b = "", const char* c = "") {
  char text[512];
  size_t n = 0;
  text[n++] = ' ';
  for (const char* part : {a, b, c})
    for (; *part != '\0' && n < sizeof text - 1; ++part) text[n++] = *part;
  text[n++] = '\n';
  put(text, n);
}

void pause_seconds(int seconds) {
  struct timespec t {seconds, 0};
  while (nanosleep(&t, &t) != 0) {
  }
}

// The line of a signal that ends the run as a termination request does,
// without its pause; nullptr for the others (a real-time signal's is made
// apart).
const char* request_text(int signal_number) {
  switch (signal_number) {
    case SIGXCPU: return "CPU time limit reached";
    case SIGUSR1: return "User signal 1 received";
    case SIGUSR2: return "User signal 2 received";
    case SIGALRM: return "Alarm clock signal received";
    case SIGVTALRM: return "Virtual timer expired";
    case SIGPROF: return "Profiling timer expired";
    case SIGPWR: return "Power failure signal received";
    case SIGSTKFLT: return "Stack fault signal received";
    case SIGIO: return "I/O possible signal received";
    default: return nullptr;
  }
}

// The number n of the real-time signal SIGRTMIN+n in digits; async-signal-safe.
void real_time_number(int signal_number, char (&digits)[12]) {
  unsigned n = static_cast<unsigned>(signal_number - SIGRTMIN);
  char reversed[12];
  int k = 0;
  do {
    reversed[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 11);
  for (int i = 0; i < k; ++i) digits[i] = reversed[k - 1 - i];
  digits[k] = '\0';
}

void crash_lines(const char* code) {
  line();
  line("A severe internal error has occured in ", program_name, code);
  line(contact_line);
  line();
}

}  // namespace

HeldSignals::HeldSignals(bool with_faults) {
  const sigset_t set = handled_signals(with_faults);
  pthread_sigmask(SIG_BLOCK, &set, &old_);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

void signal_set_program_name(const std::string& name) {
  copy_text(program_name, sizeof program_name, name);
}

void signal_set_contact_line(const std::string& text) {
  copy_text(contact_line, sizeof contact_line, text);
}


void signal_forget_temp_files() {
  normal_end.store(true);
  own_files_forget_temporaries();
}

namespace {

pid_t this_thread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

bool is_fault(int signal_number) {
  for (const HandledSignal& s : kFixedSignals)
    if (s.number == signal_number) return s.fault;
  return false;
}

// True when the signal waits for the end of the shell command being run: the
// first one is recorded, a later one changes nothing. A fault must not return
// to the instruction that raised it, an abort does not come back, and an
// interrupt of a front-end run is no end.
bool waits_for_the_command(int signal_number) {
  int state = after_command.load();
  if (state < 0 || is_fault(signal_number) || signal_number == SIGABRT) return false;
  if (signal_number == SIGINT && !enable_ctrl_c) return false;
  if (state == 0 && after_command.compare_exchange_strong(state, signal_number)) return true;
  return state > 0;
}

// Another way out is at work already: on its own thread (a fault in its own
// work) the process ends at once, on any other this thread waits for its end.
// After the files were cleaned up at the end no other end comes: the process
// ends at once. Returns only when the first call let the run go on (an
// interrupt of a run of the front end).
void wait_for_the_end() {
  while (!run_goes_on.load()) {
    if (handler_thread.load() == this_thread() || files_cleaned_up.load()) ::_exit(1);
    if (this_thread() == ::getpid()) main_thread_held.store(true);
    struct timespec t {0, 10000000};
    nanosleep(&t, nullptr);
  }
}

// An exit or an allocation that failed takes the end of the run: true when it
// is this one's to make, false when another end is under way (waited for, or
// the process ends meanwhile). An interrupt that let the run go on made no
// end: the first of these after it takes the end as if no signal had come.
bool exit_takes_the_end() {
  if (first_call.exchange(false)) return true;
  wait_for_the_end();
  return !exit_after_going_on.exchange(true);
}

// An allocation that failed where no caller checks it ends the run with a
// FATAL and exit status 1 instead of an abort: the memory the run asked for is
// not there, which is no internal fault.
[[noreturn]] void on_terminate() {
  bool out_of_memory = false;
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    } catch (...) {
    }
  }
  if (!out_of_memory) std::abort();
  if (!exit_takes_the_end()) std::abort();
  handler_thread.store(this_thread());
  kal_lsi_send("MAIN", "FATAL", "Not enough memory for the command: the run ends");
  std::fflush(stdout);
  own_files_remove_all();
  ::_exit(1);
}

// An exit before the run's end: a run-time library that gives up (the OpenMP
// run time when it cannot start its threads) ends the program through exit.
// The run's files go, and the log says that the run ended, unless the run
// said why itself (a STOP or FATAL).
void on_exit_before_the_end() {
  if (::getpid() != installed_pid) return;
  // No signal on this thread between taking the first call and marking
  // what comes after it; one that came meanwhile is handled after the mark.
  const HeldSignals held(false);
  // A signal being handled on another thread ends the run: that end is waited for.
  if (!exit_takes_the_end()) return;
  if (normal_end.load()) {
    files_cleaned_up.store(true);
    return;
  }
  handler_thread.store(this_thread());
  if (!kal_lsi_fatal_issued())
    kal_lsi_send("MAIN", "FATAL",
                 "The run was ended by a run-time library before its end; the reason is on standard error");
  own_files_remove_all();
  files_cleaned_up.store(true);
}

// The main thread waits here for the end that a handler on another thread
// makes; the signal from anyone else does nothing.
void hold_until_the_end(int) {
  if (holding_main_thread.load()) wait_for_the_end();
}

}  // namespace

void set_signals(bool enable_interrupt, bool no_report) {
  dont_report_errors = no_report;
  if (no_report) return;
  std::set_terminate(on_terminate);
  enable_ctrl_c = enable_interrupt;
  if (installed_pid == 0) std::atexit(on_exit_before_the_end);
  installed_pid = ::getpid();
  // Set here rather than in the handler: setenv is not safe inside a handler.
  ::setenv("KMP_DUPLICATE_LIB_OK", "TRUE", 0);
  struct sigaction hold {};
  hold.sa_handler = hold_until_the_end;
  sigemptyset(&hold.sa_mask);
  const int held_by = hold_signal_number();
  if (hold_signal == 0 && sigaction(held_by, &hold, nullptr) == 0) hold_signal = held_by;
  struct sigaction action {};
  action.sa_handler = kal_signal_handler;
  // The other signals from outside wait while the handler works on its thread.
  action.sa_mask = outside_signals();
  action.sa_flags = 0;
  for_each_handled([&](const HandledSignal& s) {
    struct sigaction inherited {};
    installed[s.number] = false;
    if (sigaction(s.number, nullptr, &inherited) != 0) return;
    const bool ours = (inherited.sa_flags & SA_SIGINFO) == 0 && inherited.sa_handler == kal_signal_handler;
    const bool is_default = (inherited.sa_flags & SA_SIGINFO) == 0 && inherited.sa_handler == SIG_DFL;
    if (s.taken == Taken::unless_ignored && (inherited.sa_flags & SA_SIGINFO) == 0 &&
        inherited.sa_handler == SIG_IGN)
      return;
    if (s.taken == Taken::when_default && !ours && !is_default) return;
    installed[s.number] = sigaction(s.number, &action, nullptr) == 0;
  });
}

SignalsAfterCommand::SignalsAfterCommand() { after_command.store(0); }

SignalsAfterCommand::~SignalsAfterCommand() {
  // Raised on this thread, the recorded signal is handled here and now, with
  // the other signals from outside held back as for any signal.
  const int recorded = after_command.exchange(-1);
  if (recorded > 0) ::raise(recorded);
}

void kal_signal_handler(int signal_number) {
  if (waits_for_the_command(signal_number)) return;
  // Later signals, on other threads, wait for the end the first one makes.
  if (!first_call.exchange(false)) return wait_for_the_end();
  handler_thread.store(this_thread());
  if (dont_report_errors) return;
  const int saved_errno = errno;
  time_screen_output_off_external();

  if (signal_number == SIGINT && !enable_ctrl_c) {
    // The run goes on; from now on every signal the handler took takes its
    // default action.
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    for (int s = 1; s < _NSIG; ++s)
      if (installed[s]) sigaction(s, &deflt, nullptr);
    run_goes_on.store(true);
    open_output();
    line("Background process for ", program_name);
    line("Please use the preprocessor to exit");
    line("(Breaking again will terminate process)");
    close_output();
    errno = saved_errno;
    return;
  }
  // The run ends: a line written to a closed output must not end it before
  // its files are cleaned up.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // The main thread stops where it is, or right after a change to the run's
  // files that it is making (it holds the signal meanwhile, and the removal
  // below waits for that change).
  const pid_t main_thread = ::getpid();
  holding_main_thread.store(true);
  if (hold_signal != 0 && this_thread() != main_thread &&
      ::syscall(SYS_tgkill, main_thread, main_thread, hold_signal) == 0) {
    // Waited for a bounded while: a main thread that holds the signal back
    // for a long while does not delay the end (a change of a file it makes
    // meanwhile is waited for by the removal).
    for (int wait = 0; wait < 1000 && !main_thread_held.load(); ++wait) {
      struct timespec t {0, 1000000};
      nanosleep(&t, nullptr);
    }
  }
  // The files go before any text: an output nobody reads, the pause of a
  // termination request or whatever comes meanwhile leaves none of them.
  own_files_remove_all();
  open_output();
  if (this_cpu == 0) {
    switch (signal_number) {
      case SIGINT:
        line();
        line();
        line("CTRL+C detected!");
        line(program_name, " aborted by user");
        break;
      case SIGTERM:
        line();
        line("Termination request received from the operating system");
        pause_seconds(4);
        line(program_name, " aborting");
        break;
      case SIGSEGV: crash_lines(". Error code 1"); break;
      case SIGABRT: crash_lines(". Error code 2"); break;
      case SIGILL: crash_lines(". Error code 3"); break;
      case SIGBUS: crash_lines(". Error code 4"); break;
      case SIGSYS: crash_lines(". Error code 5"); break;
      case SIGTRAP: crash_lines(". Error code 6"); break;
      case SIGFPE:
        line();
        line("A floating point exception has occured in ", program_name, ".");
        line(contact_line);
        line();
        break;
      default:
        if (const char* text = request_text(signal_number)) {
          line();
          line(text);
          line(program_name, " aborting");
        } else if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) {
          char number[12];
          real_time_number(signal_number, number);
          line();
          line("Real-time signal ", number, " received");
          line(program_name, " aborting");
        }
        break;
    }
  }
  if (keep_window_open) {
    line("Press enter to continue");
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
  }
  ::_exit(1);
}

}  // namespace vexil::core
