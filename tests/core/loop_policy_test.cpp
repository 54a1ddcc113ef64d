// The try of a parallel loop's team under a limit of the address space: a
// team whose stacks do not fit is a lack of memory (std::bad_alloc) before the
// OpenMP run time would end the program; a team that fits, or any team
// without a limit, starts. The try gives its threads the stack the run time
// gives its own (OMP_STACKSIZE, GOMP_STACKSIZE), read as the run time reads it.
#include "core/loop_policy.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <string>

namespace vexil::core {
namespace {

// The address space the process holds now, in bytes (/proc/self/statm).
std::size_t address_space_now() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The child's end: a region of two threads runs on both.
[[noreturn]] void exit_after_a_team_of_two() {
  int threads = 0;
#pragma omp parallel num_threads(2)
  {
#pragma omp single
    threads = omp_get_num_threads();
  }
  std::_Exit(threads == 2 ? 0 : 1);
}

// In a child: under a limit a few stacks above what the process holds, a team
// of 64 threads is refused with std::bad_alloc, a team of one and a team of
// two are not, and a region on the team of two runs after its try. Exit 0
// when all of that held.
[[noreturn]] void teams_under_a_limit() {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = address_space_now() + (64UL << 20);
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  bool refused = false;
  try {
    team_must_start(64);
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  if (!refused) {
    std::fputs("a team of 64 was not refused\n", stderr);
    std::_Exit(1);
  }
  try {
    team_must_start(1);
    team_must_start(2);
  } catch (const std::bad_alloc&) {
    std::fputs("a team of one or two was refused\n", stderr);
    std::_Exit(1);
  }
  exit_after_a_team_of_two();
}

// The values of OMP_STACKSIZE and GOMP_STACKSIZE (nullptr: not set) and the
// stack in bytes the run time's threads get from them (0: the default stack).
struct StackCase {
  const char* omp;
  const char* gomp;
  std::size_t bytes;
};
constexpr std::size_t K = 1024, M = K * K, G = K * M;
constexpr StackCase kStackCases[] = {
    {nullptr, nullptr, 0},
    {"256M", nullptr, 256 * M},
    {"256m", nullptr, 256 * M},
    {"256", nullptr, 256 * K},  // kilobytes without a unit
    {"256k", nullptr, 256 * K},
    {"256K", nullptr, 256 * K},
    {"1G", nullptr, G},
    {"1g", nullptr, G},
    {"65536B", nullptr, 65536},
    {"65536b", nullptr, 65536},
    {" 512 K ", nullptr, 512 * K},  // blanks around the number and the unit
    {"\t2M", nullptr, 2 * M},
    {"+5M", nullptr, 5 * M},
    {"1000001", nullptr, 1000001 * K},
    // Texts the run time does not take: the default stack.
    {"", nullptr, 0},
    {"  ", nullptr, 0},
    {"12x", nullptr, 0},
    {"M", nullptr, 0},
    {"-1", nullptr, 0},
    {"1MB", nullptr, 0},
    {"1.5M", nullptr, 0},
    {"0x10M", nullptr, 0},
    {"1T", nullptr, 0},
    {"17179869184G", nullptr, 0},           // more bytes than a size holds
    {"18446744073709551616", nullptr, 0},   // more than a whole number holds
    // GOMP_STACKSIZE, in kilobytes, counts when OMP_STACKSIZE does not.
    {nullptr, "1024", M},
    {nullptr, "2M", 2 * M},
    {nullptr, "2X", 0},
    {"1M", "2M", M},
    {"bad", "2M", 2 * M},
    {"", "2M", 2 * M},
    {"0", "2M", 0},  // taken: a stack of no bytes, which leaves the default
};

std::string stack_case_name(const StackCase& c) {
  const auto shown = [](const char* v) { return v == nullptr ? std::string("unset") : '"' + std::string(v) + '"'; };
  return "OMP_STACKSIZE " + shown(c.omp) + ", GOMP_STACKSIZE " + shown(c.gomp);
}

TEST(LoopPolicy, TheRunTimesThreadStackIsReadFromItsVariablesAsTheRunTimeReadsThem) {
  for (const StackCase& c : kStackCases) {
    EXPECT_EQ(omp_thread_stack_size(c.omp, c.gomp), c.bytes) << stack_case_name(c);
  }
}

// Sets (or, for nullptr, clears) an environment variable and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The stack of the calling thread, in bytes.
std::size_t own_stack() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

void* report_own_stack(void* size) {
  *static_cast<std::size_t*>(size) = own_stack();
  return nullptr;
}

// The stack the system gives a thread started with a stack of `bytes`, or
// with the default stack for 0 or a size it refuses.
std::size_t stack_of_a_thread_asking(std::size_t bytes) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  const bool sized = bytes > 0 && pthread_attr_setstacksize(&attr, bytes) == 0;
  std::size_t size = 0;
  pthread_t t{};
  if (pthread_create(&t, sized ? &attr : nullptr, report_own_stack, &size) == 0) pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  return size;
}

// In a child started with the case's variables: the run time's second thread
// of a region has the stack a thread asking for the size read gets.
[[noreturn]] void run_time_stack_is_the_one_read() {
  std::size_t run_time = 0;
#pragma omp parallel num_threads(2)
  {
    if (omp_get_thread_num() == 1) run_time = own_stack();
  }
  const std::size_t read =
      stack_of_a_thread_asking(omp_thread_stack_size(std::getenv("OMP_STACKSIZE"), std::getenv("GOMP_STACKSIZE")));
  if (run_time == 0 || run_time != read) {
    std::fprintf(stderr, "the run time's thread has a stack of %zu bytes, the one read %zu\n", run_time, read);
    std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(LoopPolicy, TheRunTimesThreadsGetTheStackReadFromItsVariables) {
  // The run time reads the variables as the program starts: each case runs in
  // a new start of the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const StackCase& c : kStackCases) {
    SCOPED_TRACE(stack_case_name(c));
    const ScopedVariable omp("OMP_STACKSIZE", c.omp), gomp("GOMP_STACKSIZE", c.gomp);
    EXPECT_EXIT(run_time_stack_is_the_one_read(), ::testing::ExitedWithCode(0), "");
  }
}

// In a child started with a stack of 64 MB for the run time's threads, under
// a limit that holds one stack of 64 MB (and seven of the default stack) but
// not seven: a team of eight is refused, a team of two starts and its region
// runs.
[[noreturn]] void teams_with_the_run_times_stack() {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = address_space_now() + (96UL << 20);
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  try {
    team_must_start(8);
    std::fputs("a team of 8 threads of 64 MB was not refused\n", stderr);
    std::_Exit(1);
  } catch (const std::bad_alloc&) {
  }
  try {
    team_must_start(2);
  } catch (const std::bad_alloc&) {
    std::fputs("a team of 2 was refused\n", stderr);
    std::_Exit(1);
  }
  exit_after_a_team_of_two();
}

// In a child: under a limit that holds the stacks of one team of eight with
// room for half as many again, but not two such teams, a team of eight is
// tried, runs a region, and is tried and runs again: the second try counts
// the threads the run time holds from the first region and starts none.
[[noreturn]] void one_team_twice_under_a_limit() {
  const std::size_t stack = stack_of_a_thread_asking(0);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = address_space_now() + 7 * stack * 3 / 2;
  if (stack == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  for (int round = 1; round <= 2; ++round) {
    try {
      team_must_start(8);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "the team of 8 was refused in round %d\n", round);
      std::_Exit(1);
    }
    int threads = 0;
#pragma omp parallel num_threads(8)
    {
#pragma omp single
      threads = omp_get_num_threads();
    }
    if (threads != 8) std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(LoopPolicy, ATeamWhoseStacksDoNotFitTheAddressSpaceIsALackOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, whose shadow memory does not fit a limited address space";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    const ScopedVariable omp("OMP_STACKSIZE", nullptr), gomp("GOMP_STACKSIZE", nullptr);
    EXPECT_EXIT(teams_under_a_limit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(one_team_twice_under_a_limit(), ::testing::ExitedWithCode(0), "");
  }
  // The stack of 64 MB the run time gives, from either variable; with both
  // set, OMP_STACKSIZE's: a try with GOMP_STACKSIZE's small stack would let a
  // team start that the run time cannot make.
  const struct {
    const char* omp;
    const char* gomp;
  } big_stacks[] = {{"64M", nullptr}, {nullptr, "64M"}, {"64M", "1M"}};
  for (const auto& c : big_stacks) {
    SCOPED_TRACE(stack_case_name({c.omp, c.gomp, 0}));
    const ScopedVariable omp("OMP_STACKSIZE", c.omp), gomp("GOMP_STACKSIZE", c.gomp);
    EXPECT_EXIT(teams_with_the_run_times_stack(), ::testing::ExitedWithCode(0), "");
  }
  // Without a limit nothing is tried: no team is refused.
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &own), 0);
  if (own.rlim_cur == RLIM_INFINITY) {
    EXPECT_NO_THROW(team_must_start(1000000));
  }
}

}  // namespace
}  // namespace vexil::core
