// Scratch-array pool: growth rule, borrowing protocol and failures.
#include "numlib/temporary_storage.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <climits>

#include "core/messages.hpp"
#include "core/run_state.hpp"

using namespace vexil::numlib;

TEST(TemporaryStorage, GrowsToAtLeast1024AndReuses) {
  int st = -1;
  storage_alloc_real_i(1, st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(real_locked);
  EXPECT_EQ(n_alloc_r, 1024);
  EXPECT_EQ(rt6.size(), 1024u);
  rt1[0] = 3.5;
  const double* before = rt1.data();
  storage_free_real();
  EXPECT_FALSE(real_locked);
  storage_alloc_real_li(1024, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rt1.data(), before);  // nothing allocated
  EXPECT_EQ(rt1[0], 3.5);         // contents kept
  storage_free_real();
  storage_alloc_real_i(1025, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(n_alloc_r, 1025);
  EXPECT_EQ(rt3.size(), 1025u);
  storage_free_real();
  storage_free_real();  // a second free changes nothing
  EXPECT_FALSE(real_locked);
  storage_deallocate_real();
  EXPECT_EQ(n_alloc_r, 0);
  EXPECT_FALSE(rt1.allocated());
  storage_deallocate_real();  // on an empty group: only the lock
  EXPECT_EQ(n_alloc_r, 0);
}

TEST(TemporaryStorage, EmptyRequestHoldsWithoutAllocating) {
  int st = -1;
  storage_alloc_integer(0, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(integer_locked);
  EXPECT_EQ(n_alloc_i, 0);
  EXPECT_FALSE(it1.allocated());
  storage_free_integer();
}

TEST(TemporaryStorage, SecondBorrowingIsRefusedAsInternalError) {
  int st = -1;
  storage_alloc_complex_vector(10, st);
  ASSERT_EQ(st, 0);
  cvt1[9][2] = {1.0, 2.0};
  vexil::core::internal_error = false;
  storage_alloc_complex_vector(5, st);
  EXPECT_EQ(st, 1);
  EXPECT_TRUE(vexil::core::kal_lsi_fatal_issued());
  vexil::core::kal_lsi_fatal_remove();
  vexil::core::internal_error = false;
  EXPECT_TRUE(complex_vector_locked);  // still the first borrower's
  EXPECT_EQ(cvt1[9][2], std::complex<double>(1.0, 2.0));
  storage_free_complex_vector();
  storage_alloc_complex_vector(5, st);
  EXPECT_EQ(st, 0);
  storage_free_complex_vector();
}

// The address sanitizer aborts on a failed allocation and reserves more
// address space than any limit set here, so this case runs in the plain build.
#if !defined(__SANITIZE_ADDRESS__)
TEST(TemporaryStorage, ExhaustedMemoryEmptiesTheGroup) {
  int st = -1;
  storage_alloc_complex_i(2000, st);
  ASSERT_EQ(st, 0);
  storage_free_complex();
  // Three arrays of INT_MAX complex values (about 100 GB) cannot be had: an
  // address-space limit of 16 GB makes that so also where memory is overcommitted.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlimit low = old;
  low.rlim_cur = rlim_t{16} << 30;
  if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < low.rlim_cur) low.rlim_cur = old.rlim_cur;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
  storage_alloc_complex_i(INT_MAX, st);
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(n_alloc_c, 0);
  EXPECT_FALSE(complex_locked);
  EXPECT_FALSE(ct1.allocated());
  EXPECT_FALSE(ct3.allocated());
  vexil::core::kal_lsi_fatal_remove();
  storage_alloc_complex_i(10, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n_alloc_c, 1024);
  storage_free_complex();
}
#endif
