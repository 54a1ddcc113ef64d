// numlib/quadrature.cpp — Gauss-Legendre (asymptotic guess plus one corrected
// Newton step), Clenshaw-Curtis (by the cosine transform of the moments),
// tanh-sinh and equal-step rules.
#include "numlib/quadrature.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/constants.hpp"
#include "core/loop_policy.hpp"

namespace vexil::numlib {

void grule(int n, double* x, double* w) {
  if (n < 1) return;
  if (n == 1) {
    x[0] = 0.0;
    w[0] = 2.0;
    return;
  }
  const double dn = static_cast<double>(n);
  const int m = (n + 1) / 2;
  const double e1 = dn * (dn + 1.0);
  // Each root is found on its own (its guess, the recurrence of n steps and
  // the corrected Newton step): the roots of a large rule are shared out over
  // the team, each written by one thread, so the rule has the same bits.
  const int team = core::loop_team_size(static_cast<std::int64_t>(m) * n, core::kGaussStepsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int i = 1; i <= m; ++i) {
    const double t = static_cast<double>(4 * i - 1) * std::numbers::pi / (4.0 * dn + 2.0);
    const double x0 = (1.0 - (1.0 - 1.0 / dn) / (8.0 * dn * dn)) * std::cos(t);
    double pkm1 = 1.0, pk = x0;
    for (int k = 2; k <= n; ++k) {
      const double t1 = x0 * pk;
      const double pkp1 = t1 - pkm1 - (t1 - pkm1) / static_cast<double>(k) + t1;
      pkm1 = pk;
      pk = pkp1;
    }
    const double den = 1.0 - x0 * x0;
    const double d1 = dn * (pkm1 - x0 * pk);
    const double dpn = d1 / den;
    const double d2pn = (2.0 * x0 * dpn - e1 * pk) / den;
    const double d3pn = (4.0 * x0 * d2pn + (2.0 - e1) * dpn) / den;
    const double d4pn = (6.0 * x0 * d3pn + (6.0 - e1) * d2pn) / den;
    const double u = pk / dpn;
    const double v = d2pn / dpn;
    double h = -u * (1.0 + 0.5 * u * (v + u * (v * v - u * d3pn / (3.0 * dpn))));
    const double p = pk + h * (dpn + 0.5 * h * (d2pn + h / 3.0 * (d3pn + 0.25 * h * d4pn)));
    const double dp = dpn + h * (d2pn + 0.5 * h * (d3pn + h * d4pn / 3.0));
    h -= p / dp;
    const double r = x0 + h;
    x[i - 1] = -r;
    x[n - i] = r;
    const double fx =
        d1 - h * e1 * (pk + 0.5 * h * (dpn + h / 3.0 * (d2pn + 0.25 * h * (d3pn + 0.2 * h * d4pn))));
    w[i - 1] = w[n - i] = 2.0 * (1.0 - r * r) / (fx * fx);
  }
  if (n % 2 == 1) x[m - 1] = 0.0;
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += w[i];
  w[0] = w[0] + 1.0 - 0.5 * s;
  w[n - 1] = w[0];
}

void ccrule(int n, double* x, double* w) {
  if (n < 2) return;
  const int nn = n - 1;
  const int len = 2 * nn;
  for (int j = 1; j <= n; ++j) x[j - 1] = std::cos(static_cast<double>(n - j) * std::numbers::pi / nn);
  // Moments v(k) = 2/(1-k^2) of the even k <= N, mirrored into k = N+1..2N-1;
  // V(l) = sum over k of v(k) e^(+i pi k l/N). The sequence is real and even,
  // so V is real: the cosine sum, summed directly (numlib sits below the FFT
  // of the field library, and n is small).
  std::vector<double> v(len, 0.0);
  for (int k = 0; k <= nn; k += 2) v[k] = 2.0 / (1.0 - static_cast<double>(k) * k);
  for (int j = 1; j <= nn - 1; ++j) v[nn + j] = v[nn - j];
  auto transform = [&](int l) {
    double sum = 0.0;
    for (int k = 0; k < len; ++k) {
      if (v[k] == 0.0) continue;
      const int phase = static_cast<int>((static_cast<long long>(k) * l) % len);  // exact reduction
      sum += v[k] * std::cos(std::numbers::pi * phase / nn);
    }
    return sum;
  };
  w[0] = transform(0) / len;
  w[n - 1] = transform(nn) / len;
  for (int j = 2; j <= n - 1; ++j) w[j - 1] = transform(j - 1) / nn;
}

void tanhsinh_rule(int n, double* x, double* w) {
  if (n < 1) return;
  const double h = 3.6 / (n + 1);
  double s = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(2 * i - n - 1) * h / 2.0;
    const double u = core::kHalfPi * std::sinh(t);
    const double cu = std::cosh(u);
    x[i - 1] = std::tanh(u);
    w[i - 1] = core::kHalfPi * h * std::cosh(t) / (cu * cu);
    s += w[i - 1];
  }
  for (int i = 0; i < n; ++i) w[i] = 2.0 * w[i] / s;
}

void transform_rule(int n, double a, double b, double* x, double* w) {
  const double half = (b - a) / 2.0;
  const double mid = (b + a) / 2.0;
  for (int i = 0; i < n; ++i) {
    x[i] = x[i] * half + mid;
    w[i] = w[i] * half;
  }
}

void grule_interval(int n, double a, double b, double* x, double* w) {
  grule(n, x, w);
  transform_rule(n, a, b, x, w);
}

void ccrule_interval(int n, double a, double b, double* x, double* w) {
  if (n < 2) return;
  ccrule(n, x, w);
  transform_rule(n, a, b, x, w);
}

int linspace(double a, double b, int n, double* x, int capacity) {
  if (n < 2) return 1;
  if (capacity < n) return 2;
  if (!(a == b)) {
    for (int i = 1; i <= n - 1; ++i) x[i - 1] = static_cast<double>(i - 1) * (b - a) / (n - 1) + a;
    x[n - 1] = b;
  } else {
    for (int i = 0; i < n; ++i) x[i] = a;
  }
  return 0;
}

int gauss_legendre_distrib(int n, double a, double b, PointTable& points, WeightArray& weights) {
  int_points_array_allocation(n, points, weights);
  if (n < 1) return 1;
  std::vector<double> xs(n), ws(n);
  if (gauss_legendre_distrib_unit(n, xs.data(), ws.data()) != 0) return 1;
  const double half = (b - a) / 2.0;
  const double mid = (b + a) / 2.0;
  for (int i = 1; i <= n; ++i) {
    points(1, i) = mid + half * xs[i - 1];
    weights(i) = half * ws[i - 1];
  }
  return 0;
}

}  // namespace vexil::numlib
