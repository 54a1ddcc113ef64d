// Quadrature rules and integration point sets.
#include "numlib/quadrature.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "numlib/int_points.hpp"

using namespace vexil::numlib;

namespace {

// Integral over [-1, 1] of x^k.
double monomial(int k) { return k % 2 ? 0.0 : 2.0 / (k + 1); }

}  // namespace

// Each row holds an order with its nodes in ascending order and the matching weights on [-1, 1].
// In each row the weights sum to 2, the length of that interval.
TEST(GaussLegendre, SmallOrdersAgainstExactValues) {
  const struct { int n; std::vector<double> x, w; } rows[] = {
      {1, {0.0}, {2.0}},
      {2, {-0.5773502691896257, 0.5773502691896257}, {1.0, 1.0}},
      {3, {-0.7745966692414833, 0.0, 0.7745966692414833}, {5.0 / 9, 8.0 / 9, 5.0 / 9}},
      {4, {-0.8611363115940526, -0.33998104358485626, 0.33998104358485626, 0.8611363115940526},
       {0.3478548451374539, 0.6521451548625461, 0.6521451548625461, 0.3478548451374539}},
      // n = 10, 40-digit references (upper half)
      {10, {-0.97390652851717172008, -0.86506336668898451073, -0.67940956829902440623, -0.4333953941292471908, -0.14887433898163121088,
            0.14887433898163121088, 0.4333953941292471908, 0.67940956829902440623, 0.86506336668898451073, 0.97390652851717172008},
       {0.066671344308688137594, 0.14945134915058059315, 0.219086362515982044, 0.26926671930999635509, 0.29552422471475287017,
        0.29552422471475287017, 0.26926671930999635509, 0.219086362515982044, 0.14945134915058059315, 0.066671344308688137594}},
  };
  for (const auto& r : rows) {
    std::vector<double> x(r.n), w(r.n), xc(r.n), wc(r.n);
    grule(r.n, x.data(), w.data());
    ASSERT_EQ(gauss_legendre_distrib_unit(r.n, xc.data(), wc.data()), 0);
    for (int i = 0; i < r.n; ++i) {
      EXPECT_NEAR(x[i], r.x[i], 1e-15) << r.n << " " << i;
      EXPECT_NEAR(w[i], r.w[i], 1e-15) << r.n << " " << i;
      // Compared for equality, not closeness: the status-returning entry point has to deliver the
      // very same bits as grule, so a separate computation that differs in the last place fails
      // here.
      EXPECT_EQ(xc[i], x[i]);
      EXPECT_EQ(wc[i], w[i]);
    }
  }
}

TEST(GaussLegendre, ExactToDegreeTwoNMinusOneUpToFiveHundred) {
  // Odd and even orders are mixed because an odd rule has a middle node that is its own mirror
  // image, for example index 2 of 5, and that node must be exactly zero.
  for (int n : {2, 5, 16, 33, 64, 100, 257, 500}) {
    std::vector<double> x(n), w(n);
    grule(n, x.data(), w.data());
    for (int i = 0; i < n; ++i) {
      // Exact mirror symmetry is demanded, which independent rounding of the two halves would not
      // guarantee. Code that replaces grule has to keep nodes and weights symmetric to the last
      // bit.
      EXPECT_EQ(x[n - 1 - i], -x[i]);
      EXPECT_EQ(w[n - 1 - i], w[i]);
      if (i > 0) {
        EXPECT_LT(x[i - 1], x[i]);
      }
    }
    if (n % 2) {
      EXPECT_EQ(x[n / 2], 0.0);
    }
    // Legendre polynomials P_0..P_(2n-1) integrate to 2, 0, 0, ...: a test of every degree.
    std::vector<long double> sum(2 * n, 0.0L);
    // The sums are kept in long double so that adding up to 500 terms contributes little to the
    // 2e-14 tolerance where that type is wider than double.
    for (int i = 0; i < n; ++i) {
      long double p0 = 1.0L, p1 = x[i];
      sum[0] += w[i];
      sum[1] += w[i] * p1;
      for (int k = 2; k < 2 * n; ++k) {
        // Three-term recurrence k P_k = (2k-1) x P_(k-1) - (k-1) P_(k-2), with p0 and p1 holding
        // degrees k-2 and k-1. For k = 2 it gives (3 x^2 - 1) / 2. One pass per node thus serves
        // all degrees without storing the polynomials.
        const long double p = ((2 * k - 1) * x[i] * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p;
        sum[k] += w[i] * p;
      }
    }
    for (int deg = 0; deg < 2 * n; ++deg)
      EXPECT_NEAR(static_cast<double>(sum[deg]), deg == 0 ? 2.0 : 0.0, 2e-14) << "n=" << n << " degree " << deg;
    // And plain monomials of the highest even degree.
    long double s = 0.0L;
    // Degree 2n-2 is the last even one the rule integrates exactly; 2n-1 is odd and vanishes by
    // symmetry alone. For n = 2 the sum is 2 (1/3) = 2/3, which is monomial(2).
    for (int i = 0; i < n; ++i) s += w[i] * std::pow(static_cast<long double>(x[i]), 2 * n - 2);
    // The relative error grows with the degree (node errors times 2n - 2).
    EXPECT_NEAR(static_cast<double>(s), monomial(2 * n - 2), 4e-15 * n * monomial(2 * n - 2));
  }
}

// Large rules share their roots out over the team: the same bits on one
// thread and on several, and still a rule (weights summing to 2, symmetric).
TEST(GaussLegendre, LargeRulesHaveTheSameBitsOnEveryTeam) {
  // The thread setting outlives this test, so it is saved here and put back at the end. The checks
  // in between are EXPECT, which do not return early, so a failed comparison still reaches the
  // restore.
  const int saved = omp_get_max_threads();
  for (int n : {481, 1280, 2001}) {
    std::vector<double> x1(n), w1(n), xt(n), wt(n);
    omp_set_num_threads(1);
    grule(n, x1.data(), w1.data());
    // Requests at least four threads even on a machine with fewer processors, so that the second
    // run is not set up as another single-threaded one.
    omp_set_num_threads(std::max(4, omp_get_num_procs()));
    grule(n, xt.data(), wt.data());
    EXPECT_EQ(xt, x1) << n;
    EXPECT_EQ(wt, w1) << n;
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i) {
      sum += wt[i];
      EXPECT_EQ(xt[n - 1 - i], -xt[i]) << n << " " << i;
    }
    EXPECT_NEAR(static_cast<double>(sum), 2.0, 1e-13) << n;
  }
  omp_set_num_threads(saved);
}

TEST(GaussLegendre, CacheKeepsLastOrder) {
  std::vector<double> x(8), w(8);
  ASSERT_EQ(gauss_legendre_distrib_unit(7, x.data(), w.data()), 0);
  // The count is read after the first call for order 7, because whether that call computes depends
  // on what earlier tests left in the cache. From here on only differences matter: repeating 7
  // adds nothing, and 8 adds one.
  const long computed = gauss_legendre_compute_count();
  ASSERT_EQ(gauss_legendre_distrib_unit(7, x.data(), w.data()), 0);
  EXPECT_EQ(gauss_legendre_compute_count(), computed);
  // A refused order returns 1 and must leave the cache alone: order 7 is still held, and the next
  // request for it costs no computation.
  EXPECT_EQ(gauss_legendre_distrib_unit(0, x.data(), w.data()), 1);
  EXPECT_EQ(gauss_legendre_cached_order(), 7);
  ASSERT_EQ(gauss_legendre_distrib_unit(7, x.data(), w.data()), 0);
  EXPECT_EQ(gauss_legendre_compute_count(), computed);
  ASSERT_EQ(gauss_legendre_distrib_unit(8, x.data(), w.data()), 0);
  EXPECT_EQ(gauss_legendre_compute_count(), computed + 1);
}

// The nodes include both end points, unlike the Gauss rules above. The three-point row is
// Simpson's rule, 1/3, 4/3, 1/3.
TEST(ClenshawCurtis, WeightsAgainstExactValues) {
  const struct { int n; std::vector<double> w; } rows[] = {
      {2, {1.0, 1.0}},
      {3, {1.0 / 3, 4.0 / 3, 1.0 / 3}},
      {5, {1.0 / 15, 8.0 / 15, 12.0 / 15, 8.0 / 15, 1.0 / 15}},
      {9, {0.015873015873015873016, 0.14621864921601815501, 0.27936507936507936508, 0.3617178587204897815,
           0.39365079365079365079, 0.3617178587204897815, 0.27936507936507936508, 0.14621864921601815501,
           0.015873015873015873016}},
  };
  for (const auto& r : rows) {
    std::vector<double> x(r.n), w(r.n);
    ccrule(r.n, x.data(), w.data());
    EXPECT_EQ(x.front(), -1.0);
    EXPECT_EQ(x.back(), 1.0);
    for (int i = 0; i < r.n; ++i) EXPECT_NEAR(w[i], r.w[i], 1e-15) << r.n << " " << i;
  }
  // n points integrate polynomials up to degree n - 1, for lengths 2N of every kind.
  for (int n : {4, 6, 7, 12, 17, 20, 33, 50}) {
    std::vector<double> x(n), w(n);
    ccrule(n, x.data(), w.data());
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      // For k = 0 std::pow gives 1 even at a zero node, so this pass checks that the weights sum
      // to 2.
      for (int i = 0; i < n; ++i) s += w[i] * std::pow(x[i], k);
      EXPECT_NEAR(s, monomial(k), 1e-13) << "n=" << n << " k=" << k;
    }
  }
}

TEST(Quadrature, TanhSinhIntervalsAndLinspace) {
  for (int n : {1, 2, 7, 40}) {
    std::vector<double> x(n), w(n);
    tanhsinh_rule(n, x.data(), w.data());
    // Only the weight sum and the symmetry are checked for this rule, not polynomial exactness.
    // With odd n the middle node is compared with its own negative, which forces it to zero within
    // the tolerance.
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 2.0, 1e-14);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[n - 1 - i], -x[i], 1e-16);
  }
  double x1, w1;
  tanhsinh_rule(1, &x1, &w1);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(w1, 2.0);

  double x[2], w[2];
  // The unit rule is mapped by x = (1 + t) / 2, so t = -0.57735 becomes 0.21132, and the weights 1
  // are scaled by the half length 0.5.
  grule_interval(2, 0.0, 1.0, x, w);
  EXPECT_NEAR(x[0], 0.21132486540518713, 1e-16);
  EXPECT_NEAR(x[1], 0.7886751345948129, 1e-16);
  EXPECT_NEAR(w[0], 0.5, 1e-16);
  EXPECT_NEAR(w[1], 0.5, 1e-16);
  ccrule_interval(2, 3.0, 1.0, x, w);  // reversed interval: descending nodes, negative weights
  EXPECT_EQ(x[0], 3.0);
  EXPECT_EQ(x[1], 1.0);
  // The half length is signed: (1 - 3) / 2 = -1 times the unit weight 1.
  EXPECT_EQ(w[0], -1.0);

  double v[5];
  ASSERT_EQ(linspace(0.0, 1.0, 5, v, 5), 0);
  EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  ASSERT_EQ(linspace(2.0, 2.0, 3, v, 5), 0);
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{2, 2, 2}));
  ASSERT_EQ(linspace(0.1, 0.7, 3, v, 5), 0);
  // The end point must be hit exactly, not merely approached by adding up steps.
  EXPECT_EQ(v[2], 0.7);
  // The last argument is the room in v. A single point is refused with 1, and four points for
  // three places with 2.
  EXPECT_EQ(linspace(0.0, 1.0, 1, v, 5), 1);
  EXPECT_EQ(linspace(0.0, 1.0, 4, v, 3), 2);
}

TEST(IntPoints, DistribOnIntervalAndAllocation) {
  PointTable p;
  WeightArray w;
  p.allocate(6, 4);
  // Every entry gets a value that names its row and column, for example 201 at row 2, column 1, so
  // any stray write shows up below.
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 6; ++r) p(r, c) = 100.0 * r + c;
  ASSERT_EQ(gauss_legendre_distrib(3, 1.0, 5.0, p, w), 0);
  EXPECT_EQ(p.cols, 4);  // reused
  // Weights are scaled to the interval, so they sum to its length, 5 - 1 = 4.
  EXPECT_NEAR(w(1) + w(2) + w(3), 4.0, 1e-14);
  EXPECT_NEAR(p(1, 2), 3.0, 1e-15);
  EXPECT_EQ(p(2, 1), 201.0);  // rows 2-6 untouched
  EXPECT_EQ(p(6, 3), 603.0);
  EXPECT_EQ(gauss_legendre_distrib(0, 1.0, 5.0, p, w), 1);

  PointTable five;
  // Ten columns would hold three points, but five rows are too few for the six a point needs, so
  // the table is replaced by one of 6 x 3.
  five.allocate(5, 10);
  int_points_array_allocation(3, five, w);
  EXPECT_EQ(five.rows, 6);
  EXPECT_EQ(five.cols, 3);
}

// Columns are points. Rows 1-2 hold the position; on the unit circle at (1, 0), rows 3-4 give the
// tangent (0, 1) and rows 5-6 the second derivative (-1, 0), which is zero on a line.
TEST(IntPoints, LineCircleAndPolarCurve) {
  PointTable p;
  WeightArray w;
  const double a[2] = {0.0, 0.0}, b[2] = {2.0, 0.0};
  ASSERT_EQ(int_points_line(3, 1, a, b, p, w), 0);
  const double g = 0.7745966692414833;
  const double xs[3] = {1 - g, 1.0, 1 + g}, ws[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(p(1, i), xs[i - 1], 1e-15);
    EXPECT_EQ(p(2, i), 0.0);
    EXPECT_EQ(p(3, i), 1.0);
    EXPECT_EQ(p(4, i), 0.0);
    EXPECT_EQ(p(5, i), 0.0);
    EXPECT_EQ(p(6, i), 0.0);
    EXPECT_NEAR(w(i), ws[i - 1], 1e-15);
  }
  const double q1[2] = {1.0, 1.0}, q2[2] = {4.0, 5.0};
  ASSERT_EQ(int_points_line(1, 0, q1, q2, p, w), 0);
  EXPECT_EQ(p(1, 1), 2.5);
  EXPECT_EQ(p(2, 1), 3.0);
  // The single Gauss weight 2 times the half length 2.5 gives the whole length of the 3-4-5
  // segment.
  EXPECT_NEAR(w(1), 5.0, 1e-15);
  // Coinciding end points leave no direction for a tangent and are refused with 1.
  EXPECT_EQ(int_points_line(3, 1, q1, q1, p, w), 1);
  EXPECT_EQ(int_points_line(0, 1, a, b, p, w), 1);

  const double c0[2] = {0.0, 0.0};
  ASSERT_EQ(int_points_circle(4, 2, c0, 1.0, p, w), 0);
  const double cx[4] = {1, 0, -1, 0}, cy[4] = {0, 1, 0, -1};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(p(1, i), cx[i - 1], 1e-15);
    EXPECT_NEAR(p(2, i), cy[i - 1], 1e-15);
    EXPECT_NEAR(w(i), std::numbers::pi / 2, 1e-15);
  }
  EXPECT_NEAR(p(3, 1), 0.0, 1e-15);
  EXPECT_NEAR(p(4, 1), 1.0, 1e-15);
  EXPECT_NEAR(p(5, 1), -1.0, 1e-15);
  EXPECT_NEAR(p(6, 1), 0.0, 1e-15);
  EXPECT_EQ(int_points_circle(0, 2, c0, 1.0, p, w), 1);

  // A constant radius reproduces the circle at the same angles.
  const double centre[2] = {0.5, -1.0};
  PointTable circle, polar;
  WeightArray cw;
  ASSERT_EQ(int_points_circle(6, 2, centre, 2.0, circle, cw), 0);
  polar.allocate(6, 6);
  // The polar table is input and output at once: angle and radius go in through rows 1 and 2, rows
  // 3 and 4 are zero for a constant radius, and the call overwrites them with the point layout
  // compared below.
  for (int i = 1; i <= 6; ++i) {
    polar(1, i) = (i - 1) * 2.0 * std::numbers::pi / 6;
    polar(2, i) = 2.0;
    polar(3, i) = 0.0;
    polar(4, i) = 0.0;
  }
  ASSERT_EQ(int_points_curve_rp(6, 2, centre, polar), 0);
  for (int i = 1; i <= 6; ++i)
    for (int r = 1; r <= 6; ++r) EXPECT_NEAR(polar(r, i), circle(r, i), 1e-14) << r << " " << i;
  PointTable small;
  // Two columns cannot hold three points; like the unallocated table after it, this is reported as
  // 1.
  small.allocate(6, 2);
  EXPECT_EQ(int_points_curve_rp(3, 0, centre, small), 1);
  PointTable none;
  EXPECT_EQ(int_points_curve_rp(1, 0, centre, none), 1);
}
