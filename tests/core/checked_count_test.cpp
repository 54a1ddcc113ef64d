// The checked conversions of a number from the input to a count or an index.
#include "core/checked_count.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace vexil::core {
namespace {

// Each row calls one converter through a pointer and checks both the verdict and the output.
// Rounding comes before the range test: 2147483647.9 truncates to INT_MAX and fits, while
// 2147483647.5 rounds to 2147483648 and is refused.
TEST(CheckedCount, ConvertsOnlyWhatFitsTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double x;
    bool (*convert)(double, int&, int, int);
    // Both ends are inclusive: with 1 to 1000, 1000.4 rounds to 1000 and fits, 1000.6 rounds to
    // 1001 and does not.
    int lo, hi;
    bool fits;
    // Expected output afterwards; 7 in a refused row means the converter left it untouched.
    int value;
  } rows[] = {
      {2.9, checked_trunc, INT_MIN, INT_MAX, true, 2},
      {-2.9, checked_trunc, INT_MIN, INT_MAX, true, -2},
      {2.5, checked_round, INT_MIN, INT_MAX, true, 3},
      {-2.5, checked_round, INT_MIN, INT_MAX, true, -3},
      {2.1, checked_ceil, INT_MIN, INT_MAX, true, 3},
      {-2.1, checked_floor, INT_MIN, INT_MAX, true, -3},
      // The ends of the int range fit; one past them does not.
      {2147483647.0, checked_trunc, INT_MIN, INT_MAX, true, INT_MAX},
      {2147483647.9, checked_trunc, INT_MIN, INT_MAX, true, INT_MAX},
      {2147483648.0, checked_trunc, INT_MIN, INT_MAX, false, 7},
      {2147483647.5, checked_round, INT_MIN, INT_MAX, false, 7},
      {2147483646.5, checked_ceil, INT_MIN, INT_MAX, true, INT_MAX},
      {-2147483648.0, checked_trunc, INT_MIN, INT_MAX, true, INT_MIN},
      {-2147483648.5, checked_floor, INT_MIN, INT_MAX, false, 7},
      {1e30, checked_round, INT_MIN, INT_MAX, false, 7},
      {-1e300, checked_trunc, INT_MIN, INT_MAX, false, 7},
      {inf, checked_ceil, INT_MIN, INT_MAX, false, 7},
      {-inf, checked_floor, INT_MIN, INT_MAX, false, 7},
      {nan, checked_trunc, INT_MIN, INT_MAX, false, 7},
      // A narrower range of the caller's own.
      {0.0, checked_round, 1, 1000, false, 7},
      {1000.4, checked_round, 1, 1000, true, 1000},
      {1000.6, checked_round, 1, 1000, false, 7},
  };
  for (const Row& r : rows) {
    // No fitting row yields 7, so a missing write and a write on refusal both show up.
    int value = 7;
    EXPECT_EQ(r.convert(r.x, value, r.lo, r.hi), r.fits) << r.x;
    EXPECT_EQ(value, r.value) << r.x;
  }
}

TEST(CheckedCount, ProductsAndSumsThatOverflowAreRefused) {
  int v = 7;
  // 46340 squared is 2147395600, just below INT_MAX, so the plain int product in the next check
  // cannot overflow either.
  EXPECT_TRUE(checked_product(46340, 46340, v));
  EXPECT_EQ(v, 46340 * 46340);
  v = 7;
  EXPECT_FALSE(checked_product(1400969190, 16, v));  // would wrap to a negative count
  // 2668512640 is above INT_MAX; its low 32 bits read as a signed int give -1626454656.
  EXPECT_FALSE(checked_product(266851264, 10, v));
  // The product is -2^32, whose low 32 bits are all zero, so a wrapped result would look like a
  // harmless 0.
  EXPECT_FALSE(checked_product(-65536, 65536, v));  // below the int range
  EXPECT_EQ(v, 7);
  // 1001000 fits an int but exceeds the caller's bound of 1000000.
  EXPECT_FALSE(checked_product(1000, 1001, v, 1000000));
  EXPECT_TRUE(checked_sum(INT_MAX - 1, 1, v));
  EXPECT_EQ(v, INT_MAX);
  // The sum above stored INT_MAX, so the marker is set again before the refusals.
  v = 7;
  EXPECT_FALSE(checked_sum(INT_MAX, 1, v));
  EXPECT_FALSE(checked_sum(999, 2, v, 1000));
  EXPECT_EQ(v, 7);
}

// A product or sum equal to the bound fits ("at most hi"); one more does not.
TEST(CheckedCount, ProductsAndSumsAtTheirBoundFit) {
  struct Row {
    // A function pointer carries no default arguments, so every row must state its bound.
    bool (*combine)(int, int, int&, int);
    int a, b, hi;
    bool fits;
    int value;
  } rows[] = {
      {checked_product, 1000, 1000, 1000000, true, 1000000},
      {checked_product, 1000, 1000, 999999, false, 7},
      {checked_product, INT_MAX, 1, INT_MAX, true, INT_MAX},
      {checked_product, -1, -INT_MAX, INT_MAX, true, INT_MAX},
      {checked_product, 46341, 46341, INT_MAX, false, 7},
      {checked_product, 65536, -32768, INT_MAX, true, INT_MIN},
      {checked_sum, 999, 1, 1000, true, 1000},
      {checked_sum, 1000, 1, 1000, false, 7},
      {checked_sum, INT_MAX - 5, 5, INT_MAX, true, INT_MAX},
      {checked_sum, INT_MIN, 0, INT_MAX, true, INT_MIN},
      {checked_sum, INT_MIN, -1, INT_MAX, false, 7},
  };
  for (const Row& r : rows) {
    // Set afresh for each row, so a result stored by an earlier row cannot pass for this one's.
    int value = 7;
    EXPECT_EQ(r.combine(r.a, r.b, value, r.hi), r.fits) << r.a << " " << r.b << " " << r.hi;
    EXPECT_EQ(value, r.value) << r.a << " " << r.b << " " << r.hi;
  }
}

}  // namespace
}  // namespace vexil::core
