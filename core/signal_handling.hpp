// core/signal_handling.hpp — the handler that explains an interrupt, a
// termination request or a crash on the terminal, puts files moved to
// temporary names back, deletes the run's temporary files and ends the process
// with exit status 1. The handler itself only writes, links, renames and
// unlinks prepared names in folders held open and exits, so it is safe on any
// thread.
#pragma once
#include <signal.h>

#include <string>

#include "core/own_files.hpp"

namespace vexil::core {

// Installs the handler for every signal whose default action ends the
// process (all but SIGKILL and SIGSTOP, which cannot be caught, and SIGXFSZ,
// which the main program ignores): SIGINT, SIGSEGV, SIGTERM, SIGABRT, SIGILL,
// SIGFPE, SIGHUP (unless ignored from the start), SIGQUIT and SIGPIPE (a closed
// standard output) always; SIGBUS, SIGSYS and SIGTRAP (faults, error codes 4,
// 5 and 6), SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,
// SIGSTKFLT, SIGIO and the real-time signals from SIGRTMIN to SIGRTMAX (but
// SIGRTMIN+3, the run's hold of its main thread) only when their action at the
// start is the default: one ignored or handled by someone else from the start
// (a debugger, a profiler, the address checker) stays so. enable_interrupt: an
// interrupt ends the run (console run); no_report: nothing is installed.
void set_signals(bool enable_interrupt, bool no_report);
// The handler; acts on its first call only. While it works the other handled
// signals wait (or, on another thread, end nothing), so that every way out ends
// with exit status 1. A signal that ends the run deletes the files before any
// text, and waits for a standard output that nobody reads a bounded while
// only. An exit before the run's end (a run-time library that gives up)
// deletes the files and says so in the log. Once an exit has cleaned up the
// files (also the exit after the normal end), a signal ends the process at
// once with exit status 1. An interrupt that let the run go on (front-end
// mode) is no end: an exit after it ends the run as if it had not come.
void kal_signal_handler(int signal_number);

// Texts of the handler, prepared on the main thread before any signal.
void signal_set_program_name(const std::string& name);
void signal_set_contact_line(const std::string& text);
// The normal end of the run: the records of temporary files end (deleted
// before); an exit from now on is the run's own.
void signal_forget_temp_files();

// Holds back, on the calling thread while it lives, every signal the handler
// takes and the hold of the main thread (with_faults: the faults too, which a
// fault sent from outside would otherwise deliver halfway): a thread that
// makes, renames or removes a file of the run and changes its record is not
// ended between the two.
class HeldSignals {
 public:
  explicit HeldSignals(bool with_faults = true);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

// While it lives (around the wait for a shell command, which the keyboard's
// interrupt reaches too), a signal from outside that would end the run is
// recorded instead, and the end of the holder ends the run with it, as the
// handler would have at once: the command's end is waited for, and the run
// does not go on without it. Only the first such signal counts. A fault and an
// abort are handled at once, and so is an interrupt that lets the run go on
// (front-end mode), whose lines come as it arrives.
class SignalsAfterCommand {
 public:
  SignalsAfterCommand();
  ~SignalsAfterCommand();
  SignalsAfterCommand(const SignalsAfterCommand&) = delete;
  SignalsAfterCommand& operator=(const SignalsAfterCommand&) = delete;
};

}  // namespace vexil::core
