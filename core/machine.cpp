// core/machine.cpp — POSIX services of the kernel.
#include "core/machine.hpp"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <omp.h>

#include "core/cps.hpp"
#include "core/output_names.hpp"
#include "core/signal_handling.hpp"

extern char** environ;

#ifndef VEXIL_DATA_DIR
#define VEXIL_DATA_DIR "/usr/local/share/vexil9"
#endif

namespace vexil::core {
namespace {
std::vector<std::string> arguments;  // the command line as given to main

// Runs the line by "/bin/sh -c" and waits for its end; the shell's wait
// status, or -1 when it could not be started or waited for. The shell starts
// as system(3) starts it: the interrupt and the quit at their default action,
// the caller's signal mask. Unlike system(3) the program keeps its own
// handlers meanwhile; a signal that would end the run ends it once the shell
// has ended (SignalsAfterCommand), so an interrupt is neither lost nor leaves
// the command running on without the program.
int run_shell(std::string line) {
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return -1;
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char sh[] = "sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, line.data(), nullptr};
  const SignalsAfterCommand after;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return -1;
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0)
    if (errno != EINTR) return -1;
  return wait_status;
}
}

void kal_set_args(int argc, char** argv) {
  arguments.assign(argv, argv + (argc > 0 ? argc : 0));
}

int kal_nargs() { return arguments.empty() ? 1 : static_cast<int>(arguments.size()); }

void kal_getarg(int n, std::string& arg) {
  arg.clear();
  if (n < 0 || n >= static_cast<int>(arguments.size())) return;
  arg = trim(arguments[static_cast<std::size_t>(n)]);
}

void kal_getchar(char& c) {
  const int ch = std::getchar();
  c = ch == EOF ? '\n' : static_cast<char>(ch);
}

void kal_getenv(const std::string& name, std::string& value) {
  const char* v = std::getenv(trim_right(name).c_str());
  value = v ? v : "";
}

void kal_get_username(std::string& name, int& status) {
  status = 0;
  name.clear();
  if (const char* login = ::getlogin(); login && *login) {
    name = login;
    return;
  }
  if (const char* user = std::getenv("USER"); user && *user) {
    name = user;
    return;
  }
  if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) name = pw->pw_name;
}

void kal_get_pid(int& pid) { pid = static_cast<int>(::getpid()); }

void kal_sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void kal_wait(int seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

int kal_findfile(const std::string& file, const std::string& env_var, std::string& path) {
  path.clear();
  const char* list = std::getenv(trim_right(env_var).c_str());
  const std::string name = trim(file);
  if (!list || !*list || name.empty()) return 0;
  const std::string folders(list);
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = trim(std::string_view(folders).substr(start, end - start));
    if (!folder.empty()) {
      const std::string candidate = folder.back() == '/' ? folder + name : folder + "/" + name;
      struct stat st{};
      if (::stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        path = candidate;
        return static_cast<int>(path.size());
      }
    }
    start = end + 1;
  }
  return 0;
}

void kal_system_command(const std::string& command, int& status) {
  // An empty or blank command, or one that is only a comment, runs nothing
  // and succeeds, as the shell would with it alone; in the brackets below it
  // would be a syntax error.
  const std::size_t first = command.find_first_not_of(" \t\n\r\f\v");
  const bool comment_alone = first != std::string::npos && command[first] == '#' &&
                             command.find('\n', first) == std::string::npos;
  if (first == std::string::npos || comment_alone) {
    status = 0;
    return;
  }
  // The whole command, a pipeline too, reads /dev/null, never the program's
  // input; the line end keeps the bracket out of a trailing comment.
  const std::string line = "(" + command + "\n) </dev/null";
  std::fflush(nullptr);  // our buffered output first
  const int rc = run_shell(line);
  status = (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0) ? 1 : 0;
}

void kal_chdir(const std::string& folder, int& status) {
  std::string name = trim(folder);
  if (name.empty()) {
    status = 1;
    return;
  }
  if (name.front() == '"') {
    name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    name = trim(name);
  }
  if (!name.empty()) output_names_before_folder_change();
  status = (!name.empty() && ::chdir(name.c_str()) == 0) ? 0 : 1;
}

void kal_rename_file(const std::string& old_name, const std::string& new_name, int& status) {
  status = std::rename(trim_right(old_name).c_str(), trim_right(new_name).c_str()) == 0 ? 0 : errno;
}

void write_screen_na_machdep(const std::string& text, int n) {
  const std::size_t m = std::min(text.size(), static_cast<std::size_t>(n > 0 ? n : 0));
  std::fwrite(text.data(), 1, m, stdout);
  std::fflush(stdout);
}

long long get_file_modification_time(const std::string& name) {
  struct stat st{};
  if (::stat(trim_right(name).c_str(), &st) != 0) return 0;
#ifdef __APPLE__
  return static_cast<long long>(st.st_mtimespec.tv_sec) * 1000000000LL + st.st_mtimespec.tv_nsec;
#else
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
#endif
}

void get_platform_string(std::string& text) {
#if defined(__APPLE__)
  text = "(Mac OS X Intel 64-bit)";
#elif defined(__linux__) && defined(__x86_64__)
  text = "(Linux x86 64-bit)";
#elif defined(__linux__) && defined(__aarch64__)
  text = "(Linux ARM 64-bit)";
#elif defined(__linux__)
  text = "(Linux)";
#else
  text = "(Unix)";
#endif
}

void kal_exit_with_error() {
  std::fflush(nullptr);
  std::exit(1);
}

void kal_parallel_init(int& status) {
  status = 0;
  // The team a region without a num_threads clause would get, read without
  // starting one: a run starts only the threads its loops size for
  // themselves (core/loop_policy.hpp), so a small run on a busy machine does
  // not wake every core's thread.
  const int count = std::max(1, omp_get_max_threads());
  n_threads = count;
  n_threads_total = count;
  this_cpu = 0;
  n_cpu = 1;
  const char* env = std::getenv("OMP_NUM_THREADS");
  if (count >= 2 && (!env || trim(env).empty())) {
    ::setenv("OMP_NUM_THREADS", std::to_string(count).c_str(), 1);  // unset or blank
  }
}

void cmd_idl_fixed_names(std::string& cmd_file, std::string& idl_file) {
  const std::string dir = VEXIL_DATA_DIR;
  cmd_file = dir + "/vexil.cmd";
  idl_file = dir + "/vexil.idl";
}

}  // namespace vexil::core
