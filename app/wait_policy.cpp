// app/wait_policy.cpp — the passive wait of the program's OpenMP threads.
//
// Without a setting the OpenMP run time lets a thread that waits (at the end
// of a region, and for the next one) spin some 300 000 rounds, milliseconds,
// before it sleeps. When other processes hold cores, a team thread that lost
// its core keeps the region from ending while its partners spin on theirs,
// and each of the many short regions of a run (the convergence trials of
// get_currents) costs a scheduler slice: beside two busy processes the whole
// get_currents command took ten times as long as with passive waiting, and
// three times as long as on one thread (bench/shared_machine).
//
// The run time reads its settings once, while the libraries are initialised,
// before main; a setenv in main comes too late. The executable's
// pre-initialisation functions run before every library's initialiser, but
// also before the C library has set up the environment that getenv and setenv
// use, so a setting made there is lost. So, there, when the environment the
// program was started with holds neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT,
// the program starts itself again (execve: the same process, its arguments
// argv[0] included, its open files, signal mask and ignored signals) with
// OMP_WAIT_POLICY=passive and a mark that the setting is the program's own.
// Nothing has run yet that the new start could repeat. When the new start is
// not possible (no /proc), the run goes on with the run time's own default.
#include "app/wait_policy.hpp"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexil::app {

namespace {

constexpr char kWaitPolicy[] = "OMP_WAIT_POLICY";
constexpr char kSpinCount[] = "GOMP_SPINCOUNT";
constexpr char kPassiveEntry[] = "OMP_WAIT_POLICY=passive";
// Set beside the passive wait the program added; never set by a user.
constexpr char kAddedMark[] = "VEXIL_ADDED_WAIT_POLICY";
constexpr char kAddedEntry[] = "VEXIL_ADDED_WAIT_POLICY=1";

// True when envp holds a variable of that name (with any value, empty too).
bool has_variable(char** envp, const char* name) {
  const std::size_t n = std::strlen(name);
  for (char** e = envp; *e != nullptr; ++e) {
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return true;
  }
  return false;
}

// Runs from the executable's pre-initialisation array, before every library.
void start_waiting_passively(int /*argc*/, char** argv, char** envp) {
  if (argv == nullptr || argv[0] == nullptr || envp == nullptr) return;
  if (has_variable(envp, kWaitPolicy) || has_variable(envp, kSpinCount) || has_variable(envp, kAddedMark)) return;
  // Started through the dynamic loader by hand (ld.so vexil9 ...), the running
  // file is the loader, which would take the first argument for the program.
  if (::getauxval(AT_BASE) == 0) return;
  std::vector<char*> env;
  for (char** e = envp; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(kPassiveEntry));
  env.push_back(const_cast<char*>(kAddedEntry));
  env.push_back(nullptr);
  ::execve("/proc/self/exe", argv, env.data());
  // No /proc: the path the program was started by (relative to the working
  // folder, which nothing has changed yet).
  const char* path = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (path != nullptr) ::execve(path, argv, env.data());
}

__attribute__((section(".preinit_array"), used)) void (*const kStartWaitingPassively)(int, char**, char**) =
    start_waiting_passively;

}  // namespace

void wait_policy_take_back() {
  if (std::getenv(kAddedMark) == nullptr) return;
  ::unsetenv(kAddedMark);
  ::unsetenv(kWaitPolicy);
}

}  // namespace vexil::app
