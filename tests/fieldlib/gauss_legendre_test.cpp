// Gauss-Legendre rule of the field library and the share of edge points.
#include "fieldlib/gauss_legendre.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "core/messages.hpp"

using namespace vexil::fieldlib;

TEST(FieldGrule, NodesWeightsAndZeroOrder) {
  double x[3] = {7, 7, 7}, w[3] = {7, 7, 7};
  // Order 0 must write nothing, which the value 7 in both arrays makes visible.
  grule(0, x, w);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(w[0], 7.0);
  grule(1, x, w);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(w[0], 2.0);
  grule(2, x, w);
  // The nodes come in ascending order, so the negative one is first.
  EXPECT_NEAR(x[0], -1.0 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(x[1], 1.0 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(w[0], 1.0, 1e-15);
  EXPECT_NEAR(w[1], 1.0, 1e-15);
  grule(3, x, w);
  // The three-point rule has nodes 0 and +-sqrt(0.6) with weights 8/9 and 5/9. The middle node is
  // compared exactly: it must be zero, not a small remainder.
  EXPECT_NEAR(x[0], -std::sqrt(0.6), 1e-15);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_NEAR(w[1], 8.0 / 9.0, 1e-15);
  for (int n : {50, 300}) {
    std::vector<double> xs(n), ws(n);
    grule(n, xs.data(), ws.data());
    // The weights add up to the length of the interval from -1 to 1.
    EXPECT_NEAR(std::accumulate(ws.begin(), ws.end(), 0.0), 2.0, 1e-14);
    // x^(2n-1) and x^(2n-2) - exact to double precision
    double odd = 0.0, even = 0.0;
    // A rule of n points is exact up to degree 2n - 1. The odd power integrates to 0 and the even
    // one to 2 / (2n - 1), which is 2/99 for n = 50.
    for (int i = 0; i < n; ++i) odd += ws[i] * std::pow(xs[i], 2 * n - 1), even += ws[i] * std::pow(xs[i], 2 * n - 2);
    EXPECT_NEAR(odd, 0.0, 1e-15);
    EXPECT_NEAR(even, 2.0 / (2 * n - 1), 4e-15 * n * 2.0 / (2 * n - 1));
  }
}

TEST(DistributePoints, SharesInProportionToLength) {
  // In the last row the proportional shares are about 13.8, 6.9, 6.9 and 3.4; the last is raised
  // to 4 and the counts still add up to 31.
  const struct { int total; std::vector<double> lengths; std::vector<int> counts; } rows[] = {
      {20, {3.0, 1.0}, {15, 5}},
      {8, {1.0, 1.0, 1.0}, {4, 4, 4}},          // too few: raised to 4 per edge
      {10, {1.0, 1.0, 1.0}, {4, 4, 4}},         // raised to 12
      {13, {1.0, 1.0, 1.0}, {5, 4, 4}},         // one left over: first of the equal spacings
      {20, {10.0, 0.1, 0.1}, {12, 4, 4}},       // raise to 4 leaves too many: taken from the long edge
      {31, {2.0, 1.0, 1.0, 0.5}, {13, 7, 7, 4}},
  };
  for (const auto& r : rows) {
    std::vector<int> counts(r.lengths.size(), -1);
    ASSERT_EQ(distribute_points(0, r.total, static_cast<int>(r.lengths.size()), r.lengths.data(), counts.data()), 0);
    EXPECT_EQ(counts, r.counts) << "total " << r.total;
    const int sum = std::accumulate(counts.begin(), counts.end(), 0);
    // The total is kept unless it is below four points per edge: 8 points on three edges become
    // 12.
    EXPECT_EQ(sum, std::max(r.total, 4 * static_cast<int>(r.lengths.size())));
  }
}

TEST(DistributePoints, ZeroOrInvalidTotalLengthFails) {
  // A NaN length makes the total NaN, and comparisons such as total <= 0 are false for it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> bad = {{0.0, 0.0}, {1.0, nan}, {0.0}};
  for (const auto& lengths : bad) {
    // The value -7 shows that a failing call leaves the counts alone.
    std::vector<int> counts(lengths.size(), -7);
    EXPECT_EQ(distribute_points(0, 40, static_cast<int>(lengths.size()), lengths.data(), counts.data()), 1);
    for (int c : counts) EXPECT_EQ(c, -7);
  }
  int c = -7;
  // With no edges the lengths pointer is null and must not be read.
  EXPECT_EQ(distribute_points(0, 40, 0, nullptr, &c), 1);
  EXPECT_TRUE(vexil::core::kal_lsi_fatal_issued());
  // The failures above leave the fatal flag set; it is cleared so that later tests in the same
  // process do not see it.
  vexil::core::kal_lsi_fatal_remove();
}
