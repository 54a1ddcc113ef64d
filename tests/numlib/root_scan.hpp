// tests/numlib/root_scan.hpp — an independent root finder for the tests of the
// waveguide mode libraries: the i-th positive root of f found by a scan in
// steps of 1e-3 from 1e-3, then bisected to the last bits.
#pragma once

namespace vexil::test {

template <typename F>
double nth_root(F f, int i) {
  double x = 1e-3, fx = f(x);
  int found = 0;
  for (;;) {
    const double xn = x + 1e-3, fn = f(xn);
    if (fx * fn <= 0 && ++found == i) {
      double l = x, r = xn, fl = fx;
      for (int k = 0; k < 200 && r - l > 1e-15 * r; ++k) {
        const double t = 0.5 * (l + r), ft = f(t);
        if (fl * ft > 0) {
          l = t;
          fl = ft;
        } else {
          r = t;
        }
      }
      return 0.5 * (l + r);
    }
    x = xn;
    fx = fn;
  }
}

}  // namespace vexil::test
