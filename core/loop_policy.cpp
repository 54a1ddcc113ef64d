// core/loop_policy.cpp — the check that a team's threads can start.
#include "core/loop_policy.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <vector>

namespace vexil::core {

namespace {

// Threads the OpenMP run time holds for the next team: the run time keeps the
// threads of the last team of more than one (a team of one leaves them; a
// smaller team ends the ones it leaves out).
int held_threads = 0;

bool address_space_limited() {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

void* wait_for_release(void* go) {
  static_cast<std::atomic<bool>*>(go)->wait(false);
  return nullptr;
}

// Whether n more threads with the default stack, all at once, start now. They
// take no signal (the handlers belong to the run's own threads) and end at
// once; the run time's threads then take the stacks they leave.
bool threads_start(int n) {
  std::atomic<bool> go{false};
  std::vector<pthread_t> started;
  started.reserve(static_cast<std::size_t>(n));
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  for (int i = 0; i < n; ++i) {
    pthread_t t{};
    if (pthread_create(&t, nullptr, wait_for_release, &go) != 0) break;
    started.push_back(t);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  go.store(true);
  go.notify_all();
  for (pthread_t t : started) pthread_join(t, nullptr);
  return static_cast<int>(started.size()) == n;
}

}  // namespace

void team_must_start(int team) {
  if (team <= 1 || omp_in_parallel() || !address_space_limited() || ::syscall(SYS_gettid) != ::getpid()) return;
  const int more = team - 1 - held_threads;
  if (more > 0 && !threads_start(more)) {
    // A failed try leaves the run time's threads as they were.
    throw std::bad_alloc();
  }
  held_threads = team - 1;
}

}  // namespace vexil::core
