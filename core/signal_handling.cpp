// core/signal_handling.cpp — signal handler of the kernel.
#include "core/signal_handling.hpp"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"

namespace vexil::core {
namespace {

const int kSignals[] = {SIGINT, SIGSEGV, SIGTERM, SIGABRT, SIGILL, SIGFPE};

// Everything the handler reads is prepared here as plain characters.
char program_name[81] = "VEXIL";
char contact_line[201] = "Please report this error to the vexil9 maintainers.";
constexpr int kMaxTempNames = 10000;  // "tmp_0000" .. "tmp_9999"
// Two lists: a refresh fills the one the handler does not read, then switches.
char temp_names[2][kMaxTempNames][9];
std::atomic<int> temp_count[2] = {0, 0};
std::atomic<int> active_list{0};
// Moved files to put back: temporary name and original path.
constexpr int kMaxRestores = 64;
char restore_names[kMaxRestores][9];
char restore_targets[kMaxRestores][1024];
std::atomic<int> restore_count{0};
// Partial files: a slot holds a path while its flag is set.
constexpr int kMaxPartials = 64;
char partial_paths[kMaxPartials][1024];
std::atomic<bool> partial_used[kMaxPartials];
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

void signal_note_temp_file(const std::string& name) {
  const int list = active_list.load(std::memory_order_relaxed);
  const int n = temp_count[list].load(std::memory_order_relaxed);
  if (n >= kMaxTempNames) return;
  copy_text(temp_names[list][n], sizeof temp_names[list][n], name);
  temp_count[list].store(n + 1, std::memory_order_release);
}

void signal_forget_temp_files() {
  temp_count[active_list.load(std::memory_order_relaxed)].store(0, std::memory_order_release);
  restore_count.store(0, std::memory_order_release);
}

void signal_note_restore(const std::string& name, const std::string& original) {
  const int n = restore_count.load(std::memory_order_relaxed);
  if (n >= kMaxRestores || original.size() >= sizeof restore_targets[n] || name.size() >= sizeof restore_names[n])
    return;  // the end of a normal run still puts it back
  copy_text(restore_names[n], sizeof restore_names[n], name);
  copy_text(restore_targets[n], sizeof restore_targets[n], original);
  restore_count.store(n + 1, std::memory_order_release);
}

namespace {
std::string absolute_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

void unlink_partial_files() {
  for (int i = 0; i < kMaxPartials; ++i)
    if (partial_used[i].load(std::memory_order_acquire)) ::unlink(partial_paths[i]);
}
}  // namespace

void signal_note_partial_file(const std::string& path) {
  const std::string full = absolute_path(path);
  if (full.size() >= sizeof partial_paths[0]) return;
  for (int i = 0; i < kMaxPartials; ++i) {
    if (partial_used[i].load(std::memory_order_relaxed)) continue;
    copy_text(partial_paths[i], sizeof partial_paths[i], full);
    partial_used[i].store(true, std::memory_order_release);
    return;
  }
}

void signal_forget_partial_file(const std::string& path) {
  const std::string full = absolute_path(path);
  for (int i = 0; i < kMaxPartials; ++i) {
    if (partial_used[i].load(std::memory_order_relaxed) && full == partial_paths[i]) {
      partial_used[i].store(false, std::memory_order_release);
      return;
    }
  }
}

void signal_sync_temp_files() {
  // Temporary files live in the working folder: look only at its tmp_NNNN entries.
  const int list = 1 - active_list.load(std::memory_order_relaxed);
  int n = 0;
  if (DIR* dir = ::opendir(".")) {
    while (const dirent* e = ::readdir(dir)) {
      const char* name = e->d_name;
      if (strlen(name) != 8 || strncmp(name, "tmp_", 4) != 0) continue;
      bool digits = true;
      for (int i = 4; i < 8; ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
      if (!digits || n >= kMaxTempNames || !is_t_file_name(name)) continue;
      memcpy(temp_names[list][n], name, 9);
      ++n;
    }
    ::closedir(dir);
  }
  temp_count[list].store(n, std::memory_order_release);
  active_list.store(list, std::memory_order_release);
}

int signal_temp_file_count() {
  return temp_count[active_list.load(std::memory_order_acquire)].load(std::memory_order_acquire);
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
  const int list = active_list.load(std::memory_order_acquire);
  const int n = temp_count[list].load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) ::unlink(temp_names[list][i]);
  unlink_partial_files();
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
  for (int s : kSignals) sigaction(s, &action, nullptr);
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
      case SIGFPE:
        line();
        line("A floating point exception has occured in ", program_name, ".");
        line(contact_line);
        line();
        break;
      default: break;
    }
  }
  // Moved files first: a hard link never replaces a newer file of the name.
  const int nr = restore_count.load(std::memory_order_acquire);
  for (int i = 0; i < nr; ++i) {
    if (::link(restore_names[i], restore_targets[i]) == 0) ::unlink(restore_names[i]);
    else if (errno != EEXIST && ::access(restore_targets[i], F_OK) != 0) ::rename(restore_names[i], restore_targets[i]);
  }
  const int list = active_list.load(std::memory_order_acquire);
  const int n = temp_count[list].load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) ::unlink(temp_names[list][i]);
  unlink_partial_files();
  if (keep_window_open) {
    line("Press enter to continue");
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
  }
  ::_exit(1);
}

}  // namespace vexil::core
