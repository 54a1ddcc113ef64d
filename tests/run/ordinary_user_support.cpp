// A run of vexil9 as an ordinary user.
#include "run/ordinary_user_support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vexil::runtest {

namespace fs = std::filesystem;

RunResult run_vexil_as_ordinary_user(const std::vector<std::string>& args, const fs::path& cwd,
                                     double timeout) {
  RunResult r;
  fs::permissions(cwd, fs::perms::all);
  // The child's streams go to files outside cwd, opened before it drops its rights.
  char out_name[] = "/tmp/vexil_ordinary_out_XXXXXX";
  char err_name[] = "/tmp/vexil_ordinary_err_XXXXXX";
  const int out = ::mkstemp(out_name), err = ::mkstemp(err_name);
  if (out < 0 || err < 0) return r;
  const std::string exe = vexil9_exe();
  std::vector<std::string> argv_text{exe};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(97);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
      ::_exit(96);
    ::execv(exe.c_str(), argv.data());
    ::_exit(95);
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(out);
  ::close(err);
  r.out = read_file(out_name);
  r.err = read_file(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace vexil::runtest
