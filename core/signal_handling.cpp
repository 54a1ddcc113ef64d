// core/signal_handling.cpp — signal handler of the kernel.
#include "core/signal_handling.hpp"

#include <sys/stat.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>

#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"

namespace vexil::core {
namespace {

// The handler's signals: a hang-up, a quit and a write to a closed output end
// the run as an interrupt does, without a text of their own.
const int kSignals[] = {SIGINT, SIGSEGV, SIGTERM, SIGABRT, SIGILL, SIGFPE, SIGHUP, SIGQUIT, SIGPIPE};

// Everything the handler reads is prepared here as plain characters.
char program_name[81] = "VEXIL";
char contact_line[201] = "Please report this error to the vexil9 maintainers.";

// The run's own files the handler deletes: full path and identity, taken when
// the file is noted (just after the run made it), so that a file someone else
// put under the name, or a file of the same name in another working folder,
// is never deleted. A slot is free, being written, or holds a file of a kind.
constexpr int kMaxOwnFiles = 1024;
constexpr std::size_t kPathSize = 4096;
enum SlotState : int { kFree = 0, kWriting = 1, kTempFile = 2, kPartialFile = 3 };
struct OwnFile {
  char path[kPathSize];
  dev_t dev;
  ino_t ino;
};
OwnFile own_files[kMaxOwnFiles];
std::atomic<int> own_state[kMaxOwnFiles];
// Moved files to put back: the temporary file (path and identity) and the original path.
constexpr int kMaxRestores = 64;
OwnFile restore_files[kMaxRestores];
char restore_targets[kMaxRestores][kPathSize];
std::atomic<int> restore_count{0};
std::mutex note_mutex;  // notes come from the main thread and the workers' writers
std::atomic<bool> first_call{true};

void copy_text(char* target, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(target, text.data(), n);
  target[n] = '\0';
  while (n > 0 && target[n - 1] == ' ') target[--n] = '\0';
}

void put(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// True when path still names the file of that identity (links are not followed).
bool still_ours(const char* path, dev_t dev, ino_t ino) {
  struct stat st {};
  return ::lstat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// Puts moved files back, then deletes the run's own files; async-signal-safe.
void remove_own_files() {
  // Moved files first: a hard link never replaces a newer file of the name.
  const int nr = restore_count.load(std::memory_order_acquire);
  for (int i = 0; i < nr; ++i) {
    const OwnFile& f = restore_files[i];
    if (!still_ours(f.path, f.dev, f.ino)) continue;
    if (::link(f.path, restore_targets[i]) == 0) ::unlink(f.path);
    else if (errno != EEXIST && ::access(restore_targets[i], F_OK) != 0) ::rename(f.path, restore_targets[i]);
  }
  for (int i = 0; i < kMaxOwnFiles; ++i) {
    const int state = own_state[i].load(std::memory_order_acquire);
    if (state != kTempFile && state != kPartialFile) continue;
    const OwnFile& f = own_files[i];
    if (still_ours(f.path, f.dev, f.ino)) ::unlink(f.path);
  }
}

// One line with one leading blank: the parts one after another.
void line(const char* a = "", const char* b = "", const char* c = "") {
  put(" ");
  put(a);
  put(b);
  put(c);
  put("\n");
}

void pause_seconds(int seconds) {
  struct timespec t {seconds, 0};
  while (nanosleep(&t, &t) != 0) {
  }
}

void crash_lines(const char* code) {
  line();
  line("A severe internal error has occured in ", program_name, code);
  line(contact_line);
  line();
}

}  // namespace

void signal_set_program_name(const std::string& name) {
  copy_text(program_name, sizeof program_name, name);
}

void signal_set_contact_line(const std::string& text) {
  copy_text(contact_line, sizeof contact_line, text);
}

namespace {

std::string absolute_path(const std::string& path) {
  const std::string p = trim_right(path);
  if (!p.empty() && p.front() == '/') return p;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return p;
  return std::string(cwd) + "/" + p;
}

// Under note_mutex: frees the slots whose file is gone or no longer the one noted.
void sweep_stale_slots() {
  for (int i = 0; i < kMaxOwnFiles; ++i) {
    const int state = own_state[i].load(std::memory_order_relaxed);
    if (state == kFree) continue;
    const OwnFile& f = own_files[i];
    if (!still_ours(f.path, f.dev, f.ino)) own_state[i].store(kFree, std::memory_order_release);
  }
}

// Notes the file that stands under path now (its identity renewed when the
// path is noted already); nothing when there is no such file.
void note_own_file(const std::string& path, SlotState kind) {
  const std::string full = absolute_path(path);
  struct stat st {};
  if (full.size() >= kPathSize || ::lstat(full.c_str(), &st) != 0) return;
  std::lock_guard<std::mutex> lock(note_mutex);
  int slot = -1;
  for (int i = 0; i < kMaxOwnFiles && slot < 0; ++i)
    if (own_state[i].load(std::memory_order_relaxed) != kFree && full == own_files[i].path) slot = i;
  for (int pass = 0; pass < 2 && slot < 0; ++pass) {
    if (pass == 1) sweep_stale_slots();
    for (int i = 0; i < kMaxOwnFiles && slot < 0; ++i)
      if (own_state[i].load(std::memory_order_relaxed) == kFree) slot = i;
  }
  if (slot < 0) return;  // the end of a normal run still deletes a temporary file
  own_state[slot].store(kWriting, std::memory_order_release);
  copy_text(own_files[slot].path, kPathSize, full);
  own_files[slot].dev = st.st_dev;
  own_files[slot].ino = st.st_ino;
  own_state[slot].store(kind, std::memory_order_release);
}

void forget_own_files(const std::string* path, SlotState kind) {
  const std::string full = path != nullptr ? absolute_path(*path) : std::string();
  std::lock_guard<std::mutex> lock(note_mutex);
  for (int i = 0; i < kMaxOwnFiles; ++i) {
    const int state = own_state[i].load(std::memory_order_relaxed);
    if (state == kFree || (path == nullptr && state != kind) || (path != nullptr && full != own_files[i].path))
      continue;
    own_state[i].store(kFree, std::memory_order_release);
  }
}

}  // namespace

void signal_note_temp_file(const std::string& name) { note_own_file(name, kTempFile); }

void signal_forget_temp_files() {
  forget_own_files(nullptr, kTempFile);
  restore_count.store(0, std::memory_order_release);
}

void signal_note_restore(const std::string& name, const std::string& original) {
  const std::string path = absolute_path(name), target = absolute_path(original);
  struct stat st {};
  if (path.size() >= kPathSize || target.size() >= kPathSize || ::lstat(path.c_str(), &st) != 0) return;
  std::lock_guard<std::mutex> lock(note_mutex);
  const int n = restore_count.load(std::memory_order_relaxed);
  if (n >= kMaxRestores) return;  // the end of a normal run still puts it back
  copy_text(restore_files[n].path, kPathSize, path);
  restore_files[n].dev = st.st_dev;
  restore_files[n].ino = st.st_ino;
  copy_text(restore_targets[n], kPathSize, target);
  restore_count.store(n + 1, std::memory_order_release);
}

void signal_note_partial_file(const std::string& path) { note_own_file(path, kPartialFile); }

void signal_forget_partial_file(const std::string& path) { forget_own_files(&path, kPartialFile); }

void signal_sync_temp_files() {
  std::lock_guard<std::mutex> lock(note_mutex);
  sweep_stale_slots();
}

int signal_temp_file_count() {
  int n = 0;
  for (int i = 0; i < kMaxOwnFiles; ++i)
    if (own_state[i].load(std::memory_order_acquire) == kTempFile) ++n;
  return n;
}

namespace {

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
  if (!out_of_memory || !first_call.exchange(false)) std::abort();
  kal_lsi_send("MAIN", "FATAL", "Not enough memory for the command: the run ends");
  std::fflush(stdout);
  remove_own_files();
  ::_exit(1);
}

}  // namespace

void set_signals(bool enable_interrupt, bool no_report) {
  dont_report_errors = no_report;
  if (no_report) return;
  std::set_terminate(on_terminate);
  enable_ctrl_c = enable_interrupt;
  // Set here rather than in the handler: setenv is not safe inside a handler.
  ::setenv("KMP_DUPLICATE_LIB_OK", "TRUE", 0);
  struct sigaction action {};
  action.sa_handler = kal_signal_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int s : kSignals) {
    // A run started to outlive its terminal (nohup) keeps ignoring the hang-up.
    struct sigaction inherited {};
    if (s == SIGHUP && sigaction(s, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void kal_signal_handler(int signal_number) {
  if (!first_call.exchange(false)) return;
  // From now on every signal takes its default action.
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  for (int s : kSignals) sigaction(s, &deflt, nullptr);
  if (dont_report_errors) return;
  time_screen_output_off_external();

  if (signal_number == SIGINT && !enable_ctrl_c) {
    line("Background process for ", program_name);
    line("Please use the preprocessor to exit");
    line("(Breaking again will terminate process)");
    return;
  }
  // The run ends: a line written to a closed output must not end it before
  // its files are cleaned up.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  bool cleaned = false;
  if (this_cpu == 0) {
    switch (signal_number) {
      case SIGINT:
        line();
        line();
        line("CTRL+C detected!");
        line(program_name, " aborted by user");
        break;
      case SIGTERM:
        // The files go before the texts and the pause: a second signal in
        // the pause takes the default action and would leave them.
        remove_own_files();
        cleaned = true;
        line();
        line("Termination request received from the operating system");
        pause_seconds(4);
        line(program_name, " aborting");
        break;
      case SIGSEGV: crash_lines(". Error code 1"); break;
      case SIGABRT: crash_lines(". Error code 2"); break;
      case SIGILL: crash_lines(". Error code 3"); break;
      case SIGFPE:
        line();
        line("A floating point exception has occured in ", program_name, ".");
        line(contact_line);
        line();
        break;
      default: break;
    }
  }
  if (!cleaned) remove_own_files();
  if (keep_window_open) {
    line("Press enter to continue");
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
  }
  ::_exit(1);
}

}  // namespace vexil::core
