// The try of a parallel loop's team under a limit of the address space: a
// team whose stacks do not fit is a lack of memory (std::bad_alloc) before the
// OpenMP run time would end the program; a team that fits, or any team
// without a limit, starts.
#include "core/loop_policy.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <fstream>
#include <new>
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
  int threads = 0;
#pragma omp parallel num_threads(2)
  {
#pragma omp single
    threads = omp_get_num_threads();
  }
  std::_Exit(threads == 2 ? 0 : 1);
}

TEST(LoopPolicy, ATeamWhoseStacksDoNotFitTheAddressSpaceIsALackOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, whose shadow memory does not fit a limited address space";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(teams_under_a_limit(), ::testing::ExitedWithCode(0), "");
  // Without a limit nothing is tried: no team is refused.
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &own), 0);
  if (own.rlim_cur == RLIM_INFINITY) EXPECT_NO_THROW(team_must_start(1000000));
}

}  // namespace
}  // namespace vexil::core
