// numlib/bessel.cpp — J and Y of orders 0 and 1 from the classical polynomial
// approximations (absolute error below 1e-7), higher orders by recurrence.
#include "numlib/bessel.hpp"

#include <cmath>

namespace vexil::numlib {
namespace {

constexpr double kTiny = 1.0e-10;
// Single-precision 1.0e-4: below it orders 2 and up are taken as 0.
constexpr double kCutOff = static_cast<double>(1.0e-4f);
constexpr double kTwoOverPi = 0.6366198;

// Sum of c[0] + c[1] p + ... + c[6] p^6, lowest power first.
double poly6(const double (&c)[7], double p) {
  double sum = c[0];
  double pk = 1.0;
  for (int k = 1; k < 7; ++k) {
    pk *= p;
    sum += c[k] * pk;
  }
  return sum;
}

constexpr double kJ0Small[7] = {1.0, -2.2499997, 1.2656208, -0.3163866, 0.0444479, -0.0039444, 0.0002100};
constexpr double kJ1Small[7] = {0.5, -0.56249985, 0.21093573, -0.03954289, 0.00443319, -0.00031761, 0.00001109};
constexpr double kY0Small[7] = {0.36746691, 0.60559366, -0.74350384, 0.25300117, -0.04261214, 0.00427916, -0.00024846};
constexpr double kY1Small[7] = {-0.6366198, 0.2212091, 2.1682709, -1.3164827, 0.3123951, -0.0400976, 0.0027873};
constexpr double kF0[7] = {0.79788456, -0.00000077, -0.00552740, -0.00009512, 0.00137237, -0.00072805, 0.00014476};
constexpr double kTh0[7] = {-0.78539816, -0.04166397, -0.00003954, 0.00262573, -0.00054125, -0.00029333, 0.00013558};
constexpr double kF1[7] = {0.79788456, 0.00000156, 0.01659667, 0.00017105, -0.00249511, 0.00113653, -0.00020033};
constexpr double kTh1[7] = {-2.35619449, 0.12499612, 0.00005650, -0.00637879, 0.00074348, 0.00079824, -0.00029166};

// J0 and J1 (with_y: also Y0 and Y1). tiny_branch: J0 = 1, J1 = x/2 for |x| <= 1e-10.
void orders01(double x, bool tiny_branch, bool with_y, double& j0, double& j1, double& y0, double& y1) {
  const double a = std::fabs(x);
  if (tiny_branch && a <= kTiny) {
    j0 = 1.0;
    j1 = 0.5 * x;
    return;
  }
  if (a <= 3.0) {
    const double r = x * x / 9.0;
    j0 = poly6(kJ0Small, r);
    j1 = x * poly6(kJ1Small, r);
    if (with_y) {
      const double lg = std::log(0.5 * x);
      y0 = kTwoOverPi * lg * j0 + poly6(kY0Small, r);
      y1 = (kTwoOverPi * x * lg * j1 + poly6(kY1Small, r)) / x;
    }
    return;
  }
  const double t = 3.0 / a;
  const double ra = 1.0 / std::sqrt(a);
  const double f0 = poly6(kF0, t);
  const double th0 = a + poly6(kTh0, t);
  const double f1 = poly6(kF1, t);
  const double th1 = a + poly6(kTh1, t);
  const double sgn = a / x;
  j0 = f0 * std::cos(th0) * ra;
  j1 = sgn * f1 * std::cos(th1) * ra;
  if (with_y) {
    y0 = f0 * std::sin(th0) * ra;
    y1 = sgn * f1 * std::sin(th1) * ra;
  }
}

// Upward recurrence C(k+1) = 2k C(k) / x - C(k-1) from C0, C1 to the window around n.
void upward(double x, int n, double c0, double c1, std::array<double, 3>& out) {
  double cmm = c0, cm = c0, c = c1;  // C(k-2), C(k-1), C(k) with k = 1
  for (int k = 1; k <= n; ++k) {
    const double cp = (2.0 * static_cast<double>(k) * c) / x - cm;
    cmm = cm;
    cm = c;
    c = cp;
  }
  out = {cmm, cm, c};
}

// J(n-1), J(n), J(n+1) at a > 0 by downward recurrence from a high start order,
// normalised with J0 + 2 (J2 + J4 + ...) = 1 (stable where the order exceeds a).
void downward(double a, int n, std::array<double, 3>& out) {
  constexpr double kBig = 1.0e10;
  constexpr double kBigInv = 1.0e-10;
  const int top = n + 1;
  const int m = 2 * ((top + static_cast<int>(std::sqrt(160.0 * top)) + 10) / 2);
  const double tox = 2.0 / a;
  double jp = 0.0;  // J(k+1)
  double j = 1.0;   // J(k), unnormalised, k = m
  double even_sum = 0.0;
  out = {0.0, 0.0, 0.0};
  for (int k = m; k >= 1; --k) {
    const double jm = static_cast<double>(k) * tox * j - jp;  // J(k-1)
    jp = j;
    j = jm;
    if (std::fabs(j) > kBig) {
      j *= kBigInv;
      jp *= kBigInv;
      even_sum *= kBigInv;
      for (double& v : out) v *= kBigInv;
    }
    const int order = k - 1;
    if (order >= n - 1 && order <= n + 1) out[order - (n - 1)] = j;
    if (order > 0 && order % 2 == 0) even_sum += j;
  }
  const double norm = j + 2.0 * even_sum;
  for (double& v : out) v /= norm;
}

}  // namespace

void besm(double x, int n, std::array<double, 3>& jn) {
  double j0, j1, y0, y1;
  orders01(x, true, false, j0, j1, y0, y1);
  if (n <= 0) {
    jn = {-j1, j0, j1};
    return;
  }
  const double a = std::fabs(x);
  if (a <= kCutOff) {
    if (n == 1) jn = {j0, j1, 0.0};
    else if (n == 2) jn = {j1, 0.0, 0.0};
    else jn = {0.0, 0.0, 0.0};
    return;
  }
  if (static_cast<double>(n) < a) {
    upward(x, n, j0, j1, jn);
    return;
  }
  // The upward recurrence loses all accuracy once the order exceeds the argument.
  downward(a, n, jn);
  if (x < 0.0) {
    // J(k)(-x) = (-1)^k J(k)(x)
    for (int i = 0; i < 3; ++i)
      if ((n - 1 + i) % 2 != 0) jn[i] = -jn[i];
  }
}

void neum(double x, int n, std::array<double, 3>& yn) {
  double j0, j1, y0 = 0.0, y1 = 0.0;
  orders01(x, false, true, j0, j1, y0, y1);
  if (n <= 0) {
    yn = {-y1, y0, y1};
    return;
  }
  upward(x, n, y0, y1, yn);
}

void b01(double x, double& j0, double& j1) {
  double y0, y1;
  orders01(x, true, false, j0, j1, y0, y1);
}

void by01(double x, double& j0, double& j1, double& y0, double& y1) {
  orders01(x, false, true, j0, j1, y0, y1);
}

}  // namespace vexil::numlib
