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
// program was started with holds neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT
// (an empty value, as when a user clears one, the run time ignores, so it
// counts as unset here too), the program starts itself again (execve: the
// same process, its arguments argv[0] included, its open files, signal mask
// and ignored signals) with OMP_WAIT_POLICY=passive and a mark that the
// setting is the program's own. Nothing has run yet that the new start could
// repeat.
//
// The new start goes by the path the program was started with (AT_EXECFN),
// so that the kernel names the process as before (its comm, which pgrep,
// ps -C, killall, top and core-file names use; a start by /proc/self/exe
// would name it "exe"), and only when that path is the running file (same
// device and inode as /proc/self/exe). When the path names another file (a
// tool such as valgrind runs the program, and /proc/self/exe is the tool; or
// the file was replaced since the start), the running image is not known to
// be the program's, and there is no new start. When the path is gone (a
// start through a descriptor closed by the start), /proc/self/exe starts the
// same file again. When the running file cannot be told (no /proc), there
// is no new start either: the run goes on with the run time's own default.
#include "app/wait_policy.hpp"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexil::app {

namespace {

constexpr char kWaitPolicy[] = "OMP_WAIT_POLICY";
constexpr char kSpinCount[] = "GOMP_SPINCOUNT";
constexpr char kEmptyWaitEntry[] = "OMP_WAIT_POLICY=";
constexpr char kPassiveEntry[] = "OMP_WAIT_POLICY=passive";
// Set beside the passive wait the program added; never set by a user. Its
// value says what the user had: no OMP_WAIT_POLICY, or an empty one that the
// passive entry took the place of.
constexpr char kAddedMark[] = "VEXIL_ADDED_WAIT_POLICY";
constexpr char kAddedEntry[] = "VEXIL_ADDED_WAIT_POLICY=1";
constexpr char kAddedOverEmptyEntry[] = "VEXIL_ADDED_WAIT_POLICY=empty";
constexpr char kOverEmptyValue[] = "empty";

// The value envp gives the variable of that name (empty too); nullptr when none.
const char* value_of(char** envp, const char* name) {
  const std::size_t n = std::strlen(name);
  for (char** e = envp; *e != nullptr; ++e) {
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  }
  return nullptr;
}

// True when envp gives the variable a value that is not empty.
bool given(char** envp, const char* name) {
  const char* value = value_of(envp, name);
  return value != nullptr && *value != '\0';
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Runs from the executable's pre-initialisation array, before every library.
void start_waiting_passively(int /*argc*/, char** argv, char** envp) {
  if (argv == nullptr || argv[0] == nullptr || envp == nullptr) return;
  if (value_of(envp, kAddedMark) != nullptr || given(envp, kWaitPolicy) || given(envp, kSpinCount)) return;
  // Started through the dynamic loader by hand (ld.so vexil9 ...), the running
  // file is the loader, which would take the first argument for the program.
  if (::getauxval(AT_BASE) == 0) return;
  struct stat running {};
  if (::stat("/proc/self/exe", &running) != 0) return;
  // The path is relative to the working folder, which nothing has changed yet.
  const char* path = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  struct stat named {};
  const bool path_found = path != nullptr && ::stat(path, &named) == 0;
  if (path_found && !same_file(named, running)) return;

  // The passive entry takes the place of an empty OMP_WAIT_POLICY, which the
  // run time would find first.
  std::vector<char*> env;
  bool over_empty = false;
  for (char** e = envp; *e != nullptr; ++e) {
    if (!over_empty && std::strcmp(*e, kEmptyWaitEntry) == 0) {
      env.push_back(const_cast<char*>(kPassiveEntry));
      over_empty = true;
    } else {
      env.push_back(*e);
    }
  }
  if (!over_empty) env.push_back(const_cast<char*>(kPassiveEntry));
  env.push_back(const_cast<char*>(over_empty ? kAddedOverEmptyEntry : kAddedEntry));
  env.push_back(nullptr);
  if (path_found) ::execve(path, argv, env.data());
  ::execve("/proc/self/exe", argv, env.data());
}

__attribute__((section(".preinit_array"), used)) void (*const kStartWaitingPassively)(int, char**, char**) =
    start_waiting_passively;

}  // namespace

void wait_policy_take_back() {
  const char* mark = std::getenv(kAddedMark);
  if (mark == nullptr) return;
  const bool over_empty = std::strcmp(mark, kOverEmptyValue) == 0;
  ::unsetenv(kAddedMark);
  if (over_empty) {
    ::setenv(kWaitPolicy, "", 1);  // the user's empty value again
  } else {
    ::unsetenv(kWaitPolicy);
  }
}

}  // namespace vexil::app
