// numlib/roots.cpp — quadratic roots (series for the small root when 4ac/b^2 is
// small, avoiding cancellation) and Brent's bracketed root finder.
#include "numlib/roots.hpp"

#include <cmath>

namespace vexil::numlib {

int eqn_2nd_deg(double a, double b, double c, double& x1, double& x2) {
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
    x1 = x2 = -c / b;
    return 0;
  }
  x1 = x2 = 0.0;
  return -1;
}

double zero(double a, double b, const std::function<double(double)>& f, double tol,
            int max_evaluations, int& evaluations, int& status, std::string& message,
            std::optional<double> eps) {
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
      c = a;
      fc = fa;
      d = e = b - a;
      new_contrapoint = false;
    }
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
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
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
      if (2.0 * p < 3.0 * xm * q - std::fabs(tol1 * q) && p < std::fabs(e * q / 2.0)) {
        e = d;
        d = p / q;
        bisect = false;
      }
    }
    if (bisect) d = e = xm;
    a = b;
    fa = fb;
    if (std::fabs(d) > tol1) b += d;
    else b += (xm >= 0.0 ? tol1 : -tol1);
    fb = f(b);
    ++count;
    if (fb * (fc >= 0.0 ? 1.0 : -1.0) > 0.0) new_contrapoint = true;
  }
}

}  // namespace vexil::numlib
