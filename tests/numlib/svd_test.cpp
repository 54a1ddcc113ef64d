// Singular values against the eigenvalues of A^H A worked out in the test, and
// the argument and copy rules of the four entries.
#include "numlib/svd.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

using namespace vexil::numlib;
using cd = std::complex<double>;

namespace {

// Column-major 3 x 2 matrix.
const std::vector<cd> kA = {{1, 2}, {0, -1}, {3, 0.5}, {-2, 1}, {1, 1}, {0.5, -3}};

// Singular values of a 3 x 2 matrix: square roots of the eigenvalues of the
// 2 x 2 Hermitian matrix A^H A, in closed form.
void expected_3x2(const std::vector<cd>& a, double& s1, double& s2) {
  cd g[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      g[i][j] = 0;
      for (int k = 0; k < 3; ++k) g[i][j] += std::conj(a[i * 3 + k]) * a[j * 3 + k];
    }
  const double p = g[0][0].real(), q = g[1][1].real();
  const double root = std::sqrt((p - q) * (p - q) / 4.0 + std::norm(g[0][1]));
  s1 = std::sqrt((p + q) / 2.0 + root);
  s2 = std::sqrt((p + q) / 2.0 - root);
}

}  // namespace

TEST(Zsvd, ThreeByTwoMatchesEigenvaluesOfAHA) {
  const std::vector<cd> a = kA;
  double e1, e2;
  expected_3x2(a, e1, e2);
  std::vector<double> s = {-1, -1, -7};
  int st = -1;
  zsvd(3, 2, {a.data(), 1, 3}, 3, s, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(s[0], e1, 1e-13 * e1);
  EXPECT_NEAR(s[1], e2, 1e-13 * e1);
  EXPECT_GE(s[0], s[1]);
  EXPECT_EQ(s[2], -7.0);  // beyond min(m, n): untouched
  EXPECT_EQ(a, kA);       // the caller's matrix is unchanged
  std::vector<double> s64 = {-1, -1};
  zsvd_mklint(3, 2, {a.data(), 1, 3}, 3, s64, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(s64[0], s[0]);
  EXPECT_EQ(s64[1], s[1]);
}

TEST(Zsvd, StridedSectionOfALargerArray) {
  // A 5 x 4 array whose rows 2..4 of columns 2..3 hold the matrix; rows and
  // columns of the section are also stored transposed (row stride 4).
  std::vector<cd> big(20, cd(99, 99));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) big[(j + 1) * 5 + (i + 1)] = kA[j * 3 + i];
  std::vector<cd> tr(20, cd(-5, 5));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) tr[i * 4 + j] = kA[j * 3 + i];
  double e1, e2;
  expected_3x2(kA, e1, e2);
  std::vector<double> s(2), t(2);
  int st = -1;
  zsvd(3, 2, {big.data() + 6, 1, 5}, 3, s, st);
  ASSERT_EQ(st, 0);
  zsvd(3, 2, {tr.data(), 4, 1}, 3, t, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(s[0], e1, 1e-13 * e1);
  EXPECT_NEAR(s[1], e2, 1e-13 * e1);
  EXPECT_EQ(t, s);
}

TEST(Zsvd, SquareMatrixInvariants) {
  // 3 x 3: sum of squares = Frobenius norm^2, product = |det A|.
  const std::vector<cd> a = {{2, 1}, {0, 1}, {1, -1}, {1, 0}, {3, 2}, {0, -2}, {-1, 1}, {2, 0}, {1, 1}};
  std::vector<double> s(3);
  int st = -1;
  zsvd(3, 3, {a.data(), 1, 3}, 3, s, st);
  ASSERT_EQ(st, 0);
  double fro = 0;
  for (const cd& v : a) fro += std::norm(v);
  auto A = [&](int i, int j) { return a[j * 3 + i]; };
  const cd det = A(0, 0) * (A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1)) -
                 A(0, 1) * (A(1, 0) * A(2, 2) - A(1, 2) * A(2, 0)) +
                 A(0, 2) * (A(1, 0) * A(2, 1) - A(1, 1) * A(2, 0));
  EXPECT_NEAR(s[0] * s[0] + s[1] * s[1] + s[2] * s[2], fro, 1e-12 * fro);
  EXPECT_NEAR(s[0] * s[1] * s[2], std::abs(det), 1e-12 * std::abs(det));
}

TEST(Csvd, SinglePrecisionAgreesWithDouble) {
  std::vector<std::complex<float>> a(kA.size());
  for (std::size_t i = 0; i < kA.size(); ++i) a[i] = std::complex<float>(kA[i]);
  double e1, e2;
  expected_3x2(kA, e1, e2);
  std::vector<float> s(2), s64(2);
  int st = -1;
  csvd(3, 2, {a.data(), 1, 3}, 3, s, st);
  ASSERT_EQ(st, 0);
  // Single precision: a few units of 6e-8 relative.
  EXPECT_NEAR(s[0], e1, 1e-6 * e1);
  EXPECT_NEAR(s[1], e2, 1e-6 * e1);
  csvd_mklint(3, 2, {a.data(), 1, 3}, 3, s64, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(s64, s);
}

TEST(Zsvd, BadArgumentsGiveStatusOneAndLeaveS) {
  const std::vector<cd> a = kA;
  struct Case {
    const char* what;
    std::int64_t m, n, lda;
    std::size_t ns;
  };
  const Case cases[] = {
      {"lda < m", 3, 2, 2, 2},
      {"negative m", -1, 2, 3, 2},
      {"s too short", 3, 2, 3, 1},
      {"m beyond 32 bits", std::int64_t{1} << 40, 2, std::int64_t{1} << 40, 2},
      {"lda beyond 32 bits", 3, 2, std::int64_t{1} << 33, 2},
  };
  for (const Case& c : cases) {
    std::vector<double> s(c.ns, -3.0);
    int st = -1;
    zsvd_mklint(c.m, c.n, {a.data(), 1, 3}, c.lda, s, st);
    EXPECT_EQ(st, 1) << c.what;
    for (double v : s) EXPECT_EQ(v, -3.0) << c.what;
  }
  std::vector<double> s(2, -3.0);
  int st = -1;
  zsvd(3, 2, {a.data(), 1, 3}, 2, s, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(s[0], -3.0);
}
