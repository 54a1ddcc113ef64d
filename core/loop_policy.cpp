// core/loop_policy.cpp — the check that a team's threads can start.
#include "core/loop_policy.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

namespace vexil::core {

namespace {

// Threads the OpenMP run time holds for the next team: the run time keeps the
// threads of the last team of more than one (a team of one leaves them; a
// smaller team ends the ones it leaves out).
int held_threads = 0;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A stack size as the OpenMP run time reads one: a whole number with blanks
// around it, in kilobytes or followed by one unit letter (B, K, M or G, in
// either case). Nothing for a text it does not take: it ignores such a value
// with a message of its own.
std::optional<std::size_t> stack_size_of(const char* text) {
  if (text == nullptr) return std::nullopt;
  while (is_blank(*text)) ++text;
  if (*text == '\0') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text) return std::nullopt;
  while (is_blank(*end)) ++end;
  int shift = 10;
  if (*end != '\0') {
    switch (*end) {
      case 'b': case 'B': shift = 0; break;
      case 'k': case 'K': break;
      case 'm': case 'M': shift = 20; break;
      case 'g': case 'G': shift = 30; break;
      default: return std::nullopt;
    }
    ++end;
    while (is_blank(*end)) ++end;
    if (*end != '\0') return std::nullopt;
  }
  if (((value << shift) >> shift) != value) return std::nullopt;  // more bytes than a size holds
  return static_cast<std::size_t>(value << shift);
}

// The stack the run time gives its threads, from the environment the program
// was started with (the run time reads it once, as it starts).
std::size_t run_time_stack_size() {
  static const std::size_t size = omp_thread_stack_size(std::getenv("OMP_STACKSIZE"), std::getenv("GOMP_STACKSIZE"));
  return size;
}

bool address_space_limited() {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

void* wait_for_release(void* go) {
  static_cast<std::atomic<bool>*>(go)->wait(false);
  return nullptr;
}

// Whether n more threads with the run time's stack, all at once, start now.
// They take no signal (the handlers belong to the run's own threads) and end
// at once; the run time's threads then take the stacks they leave. A size the
// system refuses (below its least stack) leaves the default stack, as it does
// for the run time.
bool threads_start(int n) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  const std::size_t stack_size = run_time_stack_size();
  const pthread_attr_t* stack = stack_size > 0 && pthread_attr_setstacksize(&attr, stack_size) == 0 ? &attr : nullptr;
  std::atomic<bool> go{false};
  std::vector<pthread_t> started;
  started.reserve(static_cast<std::size_t>(n));
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  for (int i = 0; i < n; ++i) {
    pthread_t t{};
    if (pthread_create(&t, stack, wait_for_release, &go) != 0) break;
    started.push_back(t);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  go.store(true);
  go.notify_all();
  for (pthread_t t : started) pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  return static_cast<int>(started.size()) == n;
}

}  // namespace

std::size_t omp_thread_stack_size(const char* omp_stacksize, const char* gomp_stacksize) {
  std::optional<std::size_t> size = stack_size_of(omp_stacksize);
  if (!size) size = stack_size_of(gomp_stacksize);
  return size.value_or(0);
}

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
