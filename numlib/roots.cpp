// numlib/roots.cpp — quadratic roots (series for the small root when 4ac/b^2 is
// small, avoiding cancellation), cubic roots in closed form, polynomial roots by
// a Sturm sequence, and Brent's bracketed root finder.
#include "numlib/roots.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexil::numlib {

// Returns 0 with real roots, 1 when there are none (x1 and x2 then hold the common real part) and
// -1 when a and b are both 0.
int eqn_2nd_deg(double a, double b, double c, double& x1, double& x2) {
  // b * b is tested rather than b because it is the divisor of g: a tiny b whose square underflows
  // to 0 must take the branch without a linear term.
  if (a != 0.0 && b * b != 0.0) {
    const double g = 4.0 * a * c / (b * b);
    const double d = -b / (2.0 * a);
    if (1.0 - g < 0.0) {
      x1 = x2 = d;
      return 1;
    }
    if (std::fabs(g) > 0.01) {
      const double h = std::sqrt(1.0 - g);
      x1 = (1.0 + h) * d;
      x2 = (1.0 - h) * d;
    } else {
      // g s approximates 1 - sqrt(1 - g)
      const double s = ((0.0390625 * g + 0.0625) * g + 0.125) * g + 0.5;
      x1 = (2.0 - g * s) * d;
      x2 = g * s * d;
    }
    return 0;
  }
  if (a != 0.0) {
    const double r = -c / a;
    if (r >= 0.0) {
      x1 = std::sqrt(r);
      x2 = -x1;
      return 0;
    }
    x1 = x2 = 0.0;
    return 1;
  }
  if (b != 0.0) {
    // The single root of the linear equation is returned twice.
    x1 = x2 = -c / b;
    return 0;
  }
  x1 = x2 = 0.0;
  return -1;
}

namespace {

// x^2 + b x + c with the third root r already found: the three in ascending
// order (status 3) or r and the complex pair (status 1).
void cubic_quadratic_part(double r, double b, double c, double roots[3], int& status) {
  const double d2 = b * b - 4.0 * c;
  if (d2 < 0.0) {
    // The pair is stored as its real part and its positive imaginary part, not as two roots.
    roots[0] = r;
    roots[1] = -b / 2.0;
    roots[2] = std::sqrt(-d2) / 2.0;
    status = 1;
    return;
  }
  // The root takes the sign of b, so the two terms add without cancellation, and the other root
  // follows from the product c. For x^2 - 5x + 6, q = 3 and second = 6 / 3 = 2. q is 0 only when b
  // and c are both 0.
  const double q = -(b + (b >= 0.0 ? 1.0 : -1.0) * std::sqrt(d2)) / 2.0;
  const double second = q != 0.0 ? c / q : 0.0;
  roots[0] = r;
  roots[1] = q;
  roots[2] = second;
  std::sort(roots, roots + 3);
  status = 3;
}

int sign_of(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// Sturm sequence of a polynomial: P0 = p, P1 = p', P(k+1) = (q(k) x + r(k)) P(k) - P(k-1).
struct Sturm {
  int n = 0;
  std::vector<double> p;   // descending coefficients of P0
  std::vector<double> dp;  // descending coefficients of P1
  // Used for k = 1 to n - 1; entries 0 and n stay 0.
  std::vector<double> q, r;
  std::vector<double> lead;  // leading coefficient of each member

  double eval(double x) const {
    double v = 0.0;
    for (double c : p) v = v * x + c;
    return v;
  }
  double eval_derivative(double x) const {
    double v = 0.0;
    for (double c : dp) v = v * x + c;
    return v;
  }
  // Rounding bound of the evaluation of P0 at x.
  double bound(double x) const {
    double v = 0.0;
    for (double c : p) v = v * std::abs(x) + std::abs(c);
    return v;
  }
  // Sign changes of the sequence at x (zeros skipped).
  int changes(double x) const {
    double prev = eval(x), cur = eval_derivative(x);
    int last = sign_of(prev), v = 0;
    auto take = [&](double value) {
      const int s = sign_of(value);
      if (s == 0) return;
      if (last != 0 && s != last) ++v;
      last = s;
    };
    take(cur);
    for (int k = 1; k < n; ++k) {
      const double next = (q[k] * x + r[k]) * cur - prev;
      prev = cur;
      cur = next;
      take(cur);
    }
    return v;
  }
  // Far out, the leading term fixes the sign, and member k has degree n - k, so odd degrees flip
  // at minus infinity. For x^2 - 1 the leads are 1, 2, 1: two changes at minus infinity, none at
  // plus infinity, hence two real roots.
  int changes_at_infinity(bool positive) const {
    int last = 0, v = 0;
    for (int k = 0; k <= n; ++k) {
      int s = sign_of(lead[k]);
      if (!positive && ((n - k) % 2 == 1)) s = -s;
      if (s == 0) continue;
      if (last != 0 && s != last) ++v;
      last = s;
    }
    return v;
  }
};

// Builds the sequence; false when a member's leading coefficient is exactly 0.
bool build_sturm(const std::vector<double>& a, int n, Sturm& s) {
  s.n = n;
  s.p.assign(static_cast<std::size_t>(n) + 1, 0.0);
  // a is ascending, while the sequence is kept descending for Horner's scheme.
  for (int i = 0; i <= n; ++i) s.p[i] = a[n - i];
  s.dp.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) s.dp[i] = s.p[i] * (n - i);
  s.q.assign(static_cast<std::size_t>(n) + 1, 0.0);
  s.r.assign(static_cast<std::size_t>(n) + 1, 0.0);
  s.lead.assign(static_cast<std::size_t>(n) + 1, 0.0);
  s.lead[0] = s.p[0];
  s.lead[1] = s.dp[0];
  std::vector<double> prev = s.p, cur = s.dp;
  for (int k = 1; k < n; ++k) {
    const int d = n - k;  // degree of cur
    const double b1 = d >= 1 ? cur[1] : 0.0;
    // qk and rk are chosen to cancel the two highest powers of (qk x + rk) cur - prev, so next has
    // d coefficients and its degree is one below that of cur.
    const double qk = prev[0] / cur[0];
    const double rk = (prev[1] - qk * b1) / cur[0];
    std::vector<double> next(static_cast<std::size_t>(d), 0.0);
    for (int i = 0; i < d; ++i) {
      const double bi2 = i + 2 <= d ? cur[i + 2] : 0.0;
      next[i] = qk * bi2 + rk * cur[i + 1] - prev[i + 2];
    }
    s.q[k] = qk;
    s.r[k] = rk;
    s.lead[k + 1] = next[0];
    // The next step would divide by this coefficient, and the counts at infinity rely on each
    // degree falling by exactly one. A repeated root ends up here: x^3 gives P1 = 3 x^2 and a P2
    // of zeros.
    if (next[0] == 0.0) return false;
    prev = std::move(cur);
    cur = std::move(next);
  }
  return true;
}

// Newton steps kept inside the bracket (lo, hi] that holds one root.
double refine_root(const Sturm& s, double lo, double hi) {
  const double plo = s.eval(lo);
  if (plo == 0.0) return lo;
  const double phi = s.eval(hi);
  if (phi == 0.0) return hi;
  // Starts from the end with the smaller value; x and far then enclose the root throughout, with
  // far the older point.
  double x = std::abs(plo) < std::abs(phi) ? lo : hi;
  double far = x == lo ? hi : lo;
  double px = x == lo ? plo : phi;
  bool bisect_next = false;
  for (int iter = 0;; ++iter) {
    if (px == 0.0) break;
    const double mid = 0.5 * (x + far);
    double xn = mid;
    const double dpx = s.eval_derivative(x);
    // After 200 rounds only halving remains, so slow Newton steps cannot keep the loop going.
    if (!bisect_next && iter < 200 && dpx != 0.0) {
      xn = x - px / dpx;
      // A Newton step must land between the point and the bracket's midpoint.
      if (!((xn - x) * (mid - x) > 0.0 && std::abs(xn - x) <= std::abs(mid - x))) xn = mid;
    }
    bisect_next = false;
    // The loop ends once no number strictly between the two ends is produced, the limit of the
    // precision. The negated test also stops on a NaN.
    if (!(xn > std::min(x, far) && xn < std::max(x, far))) break;
    const double pn = s.eval(xn);
    if (sign_of(pn) != sign_of(px)) {
      // The step crossed the root and landed on a larger value, so the slope is a poor guide here
      // and the next step halves the bracket.
      if (std::abs(pn) > std::abs(px)) bisect_next = true;
      far = x;
    }
    x = xn;
    px = pn;
  }
  return x;
}

}  // namespace

void eqn_3rd_deg(const double coef[4], double roots[3], int& status) {
  const double c1 = coef[0], c2 = coef[1], c3 = coef[2], c4 = coef[3];
  // With a lower degree, the missing roots are reported as 1e70, which sorting places last among
  // real roots.
  if (c4 == 0.0) {
    if (c3 == 0.0) {
      roots[0] = c2 != 0.0 ? -c1 / c2 : 1e70;
      roots[1] = roots[2] = 1e70;
      status = 3;
      return;
    }
    cubic_quadratic_part(1e70, c2 / c3, c1 / c3, roots, status);
    return;
  }
  // A zero constant term means a root at 0. It is split off here because the deflation below
  // divides by the root found.
  if (c1 == 0.0) {
    cubic_quadratic_part(0.0, c3 / c4, c2 / c4, roots, status);
    return;
  }
  const double a0 = c1 / c4;
  const double m = c3 / (3.0 * c4);
  const double l = c2 / (3.0 * c4);
  // Substituting x = y - m gives y^3 + 3 u y + q = 0; a negative disc means three distinct real
  // roots.
  const double u = l - m * m;
  const double q = a0 - (2.0 * u + l) * m;
  const double disc = 4.0 * u * u * u + q * q;
  double r;
  if (disc < 0.0) {
    const double s = -2.0 * std::sqrt(-u);
    const double e = q / (u * s);
    const double theta = std::atan2(std::sqrt(1.0 - e), std::sqrt(1.0 + e));
    // 2 theta is the arc cosine of e. The angle is picked so that s cos(angle) and -m have the
    // same sign, which avoids cancellation. For x^3 - 6x^2 + 11x - 6: m = -2, e = 0, the angle is
    // 150 degrees and r = 1 + 2 = 3.
    const double angle = m >= 0.0 ? 2.0 * theta / 3.0 : 2.0 * theta / 3.0 + 2.0 * std::numbers::pi / 3.0;
    r = s * std::cos(angle) - m;
  } else {
    const double d = std::sqrt(disc);
    // |q| makes both terms non-negative. The sum is 0 only when q and u are both 0, which is the
    // triple root -m.
    const double target = (std::abs(q) + d) / 2.0;
    double t = std::cbrt(target);
    if (t <= 0.0) {
      roots[0] = roots[1] = roots[2] = -m;
      status = 3;
      return;
    }
    // One Newton step on t^3 = target polishes the cube root.
    t -= (t * t * t - target) / (3.0 * t * t);
    const double h = std::abs(u) + t * t;
    const double w = 1.0 / ((u / t) * (u / t) + h);
    double imag, f;
    if (u >= 0.0) {
      imag = h / t;
      // f is t - u / t with the sign of q. For positive u that difference would cancel, so it is
      // formed as q divided by a sum of positive terms; for negative u, imag is the difference and
      // gets the same treatment.
      f = q * w;
    } else {
      imag = d * w;
      f = (q >= 0.0 ? 1.0 : -1.0) * h / t;
    }
    // With opposite signs f + m would cancel, but f / 2 - m does not. So the complex pair is
    // computed first and the real root follows from the product of all three, -a0.
    if (m * f < 0.0) {
      roots[1] = f / 2.0 - m;
      roots[2] = std::abs(imag) * std::sqrt(3.0) / 2.0;
      roots[0] = -a0 / (roots[1] * roots[1] + roots[2] * roots[2]);
      status = 1;
      return;
    }
    r = -(f + m);
  }
  const double c = -a0 / r;
  double b = (c - 3.0 * l) / r;
  // Matching coefficients of (x - r)(x^2 + b x + c) gives two formulas for b, and the size of r^3
  // against a0 selects one. For x^3 - 1, r = 1, c = 1 and b = 1, leaving the pair -0.5 and 0.866.
  if (std::abs(r * r * r) <= std::abs(a0)) b = r + 3.0 * m;
  cubic_quadratic_part(r, b, c, roots, status);
}

void eqn_nth_deg(std::vector<double>& coef, double xmin, double xmax, int& below, int& count,
                 int& above, int& n, std::vector<double>& roots, std::vector<double>& errors,
                 int& status) {
  if (static_cast<long long>(coef.size()) != static_cast<long long>(n) + 1) {
    status = 1;
    return;
  }
  if (static_cast<long long>(roots.size()) < n) {
    status = 2;
    return;
  }
  if (n < 0 || n > 49) {
    status = 3;
    return;
  }
  if (xmax < xmin) {
    status = 4;
    return;
  }
  status = 0;
  if (static_cast<int>(errors.size()) < n) errors.resize(static_cast<std::size_t>(n));
  double scale = 0.0;
  for (double c : coef) scale = std::max(scale, std::abs(c));
  if (scale == 0.0) {
    // The zero polynomial: nothing to divide by and no root to report.
    n = 0;
    below = count = above = 0;
    return;
  }
  // Scaling makes the 1e-10 limit below relative to the largest coefficient. Both coef and n
  // change for the caller: 1e-12 x^3 + x^2 - 1 comes back with n = 2.
  for (double& c : coef) c /= scale;
  while (n > 0 && std::abs(coef[n]) < 1e-10) --n;
  // The closed form also copes with a double root, for which the Sturm sequence cannot be built.
  // Roots keep the order of eqn_2nd_deg, so they need not ascend, and errors is not written.
  if (n == 2) {
    double x1 = 0.0, x2 = 0.0;
    count = below = above = 0;
    if (eqn_2nd_deg(coef[2], coef[1], coef[0], x1, x2) != 0) return;
    for (double x : {x1, x2}) {
      if (xmin < x && x < xmax)
        roots[count++] = x;
      else if (x <= xmin)
        ++below;
      else
        ++above;
    }
    return;
  }
  const std::vector<double> work(coef.begin(), coef.begin() + n + 1);
  eqn_nth_deg_harwell(work, xmin, xmax, below, count, above, n, roots, errors);
}

void eqn_nth_deg_harwell(const std::vector<double>& a, double xmin, double xmax, int& below,
                         int& count, int& above, int n, std::vector<double>& roots,
                         std::vector<double>& errors) {
  below = above = 0;
  if (n <= 0) {
    count = 0;
    return;
  }
  if (n == 1) {
    roots[0] = -a[0] / a[1];
    errors[0] = 1e-16;
    count = 1;
    return;
  }
  double lo = std::min(xmin, xmax), hi = std::max(xmin, xmax);
  // Equal limits ask for all real roots. No root exceeds twice the largest |a[n-k] / a[n]|^(1/k)
  // in size; for x^3 - 8 that is 2 * 2 = 4.
  if (xmin == xmax) {
    double largest = 0.0;
    for (int k = 1; k <= n; ++k) {
      if (a[n - k] == 0.0) continue;
      largest = std::max(largest, std::log(std::abs(a[n - k] / a[n])) / k);
    }
    const double radius = 2.0 * std::exp(largest);
    lo = -radius;
    hi = radius;
  }
  Sturm s;
  if (!build_sturm(a, n, s)) {
    // A count of -1 tells the caller that no sequence could be built.
    count = -1;
    return;
  }
  const int v_lo = s.changes(lo), v_hi = s.changes(hi);
  count = std::abs(v_lo - v_hi);
  below = std::abs(s.changes_at_infinity(false) - v_lo);
  above = std::abs(s.changes_at_infinity(true) - v_hi);
  if (count == 0) return;
  // Bounds of each root: left (roots at or below it: cl) and right (cr).
  std::vector<double> left(count + 1, lo), right(count + 1, hi);
  std::vector<int> cl(count + 1, 0), cr(count + 1, count);
  for (int k = 1; k <= count; ++k) {
    while (!(cl[k] == k - 1 && cr[k] == k)) {
      const double mid = 0.5 * (left[k] + right[k]);
      if (!(mid > left[k] && mid < right[k])) break;  // cannot be halved any more
      // c roots lie in (lo, mid], so this one count tightens the brackets of all roots, not just
      // of root k. With roots 1, 2, 3 on (0, 4], mid = 2 gives c = 2: roots 1 and 2 get right = 2,
      // root 3 gets left = 2.
      const int c = v_lo - s.changes(mid);
      for (int j = 1; j <= count; ++j) {
        if (j <= c && mid < right[j]) {
          right[j] = mid;
          cr[j] = c;
        } else if (j > c && mid > left[j]) {
          left[j] = mid;
          cl[j] = c;
        }
      }
    }
    const double root = refine_root(s, left[k], right[k]);
    roots[k - 1] = root;
    const double slope = std::abs(s.eval_derivative(root));
    // The rounding error of the polynomial value divided by the slope is the shift it causes in
    // the root; a flat slope gives a huge error instead of a division by 0.
    errors[k - 1] = 1e-16 * s.bound(root) / (slope > 0.0 ? slope : 1e-300);
  }
}

double zero(double a, double b, const std::function<double(double)>& f, double tol,
            int max_evaluations, int& evaluations, int& status, std::string& message,
            std::optional<double> eps) {
  // Both failure returns give back this value, so callers must look at status before using the
  // result.
  const double start = a;
  const double ep = eps ? *eps : 1.0e-6;
  status = 0;
  double fa = f(a);
  double fb = f(b);
  if (fa * fb > 0.0) {
    message = "Function values in start points have the same sign";
    status = 1;
    return start;
  }
  int count = 2;
  double c = 0.0, fc = 0.0, d = 0.0, e = 0.0;
  bool new_contrapoint = true;
  for (;;) {
    if (new_contrapoint) {
      // c is the end whose function value has the sign opposite to that of b, so the root lies
      // between b and c. d is the latest step and e the one before it.
      c = a;
      fc = fa;
      d = e = b - a;
      new_contrapoint = false;
    }
    // Exchanges the ends so that b is the better estimate; b is what gets returned.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2.0 * ep * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0.0) {
      evaluations = count;
      return b;
    }
    if (count >= max_evaluations) {
      status = 2;
      message = "The iterration has not converged";
      return start;
    }
    bool bisect = true;
    // Interpolation is tried only while the step before last was large enough and the last one
    // reduced the function value.
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      // With two distinct points this is the secant step, with three inverse quadratic
      // interpolation. For x^2 - 2 on [1, 2], b = 1 and a = c = 2 give p = 0.5, q = 1.5 and a step
      // of 1/3.
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        const double qq = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
        q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      // The step is taken only if it stays within about three quarters of the way to c and is
      // under half the step before last; otherwise the interval is halved.
      if (2.0 * p < 3.0 * xm * q - std::fabs(tol1 * q) && p < std::fabs(e * q / 2.0)) {
        e = d;
        d = p / q;
        bisect = false;
      }
    }
    if (bisect) d = e = xm;
    a = b;
    fa = fb;
    // A step is at least tol1 long, so b keeps moving and can cross the root, which closes the
    // bracket.
    if (std::fabs(d) > tol1) b += d;
    else b += (xm >= 0.0 ? tol1 : -tol1);
    fb = f(b);
    ++count;
    // f(b) now has the sign of f(c), so the root lies between b and the previous point a, which
    // becomes the new c.
    if (fb * (fc >= 0.0 ? 1.0 : -1.0) > 0.0) new_contrapoint = true;
  }
}

}  // namespace vexil::numlib
