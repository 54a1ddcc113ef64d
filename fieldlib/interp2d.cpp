// fieldlib/interp2d.cpp — Catmull-Rom interpolation on a regular grid, with a
// parabola through the three edge samples near the borders (and outside).
#include "fieldlib/interp2d.hpp"

#include <cmath>

namespace vexil::fieldlib {
namespace {

using cplx = std::complex<double>;

enum class Kind { constant, linear, quadratic, cubic };

struct Stencil {
  // The samples used run from first to first + count - 1. Apart from the constant case, t is
  // measured from the second of them.
  int first = 1;  // first sample (1-based)
  int count = 1;
  Kind kind = Kind::constant;
  double t = 0.0;  // distance from the centre sample, in index units
};

// x counts from 0 at the first sample, and n must be at least 1.
Stencil stencil(double x, int n) {
  Stencil s;
  if (n == 1) return s;
  if (n == 2) return {1, 2, Kind::linear, x - 1.0};
  // Truncated x + 1; far-away or undefined points only need to select an edge stencil.
  int l = 0;
  if (x == x) {
    const double xl = x + 1.0;
    // Clamped before the cast, because converting a double outside the int range is undefined. NaN
    // keeps l = 0 and passes on through t.
    l = xl >= n ? n : (xl <= -1.0 ? 0 : static_cast<int>(xl));
  }
  // The cubic needs one sample before and two after. With n = 10 and x = 3.4, l is 4, samples 3 to
  // 6 are used and t = 0.4.
  if (l >= 2 && l <= n - 2) return {l - 1, 4, Kind::cubic, x - (l - 1)};
  // With n = 10, x = 0.3 gives centre 2 and t = -0.7, x = 8.5 gives centre 9 and t = 0.5. Three
  // samples always end up here with centre 2.
  const int c = l < 2 ? 2 : n - 1;
  return {c - 1, 3, Kind::quadratic, x - (c - 1)};
}

template <class V>
V interp1(const Stencil& s, const V* p) {
  const double t = s.t;
  switch (s.kind) {
    case Kind::constant:
      return p[0];
    case Kind::linear:
      return p[1] + t * (p[1] - p[0]);
    case Kind::quadratic:
      // Passes through all three samples. Its slope at t = 0 is (p[2] - p[0]) / 2, the same as the
      // cubic's, so the two join smoothly.
      return (2.0 * p[1] + t * (p[2] - p[0]) + t * t * (p[0] - 2.0 * p[1] + p[2])) / 2.0;
    case Kind::cubic:
      return (2.0 * p[1] + t * (p[2] - p[0]) + t * t * (2.0 * p[0] - 5.0 * p[1] + 4.0 * p[2] - p[3]) +
              t * t * t * (3.0 * p[1] - 3.0 * p[2] + p[3] - p[0])) /
             2.0;
  }
  return p[0];
}

// Trailing blanks are ignored but case counts: "off  " matches, "OFF" does not and leaves
// extrapolation on.
bool extrapolation_off(const std::string& option) {
  std::string o = option;
  while (!o.empty() && o.back() == ' ') o.pop_back();
  return o == "off";
}

bool outside(double x, double y, int nx, int ny) {
  // The margin keeps points on the border inside despite rounding. NaN fails every comparison and
  // so is not outside.
  return x < -1e-10 || x - (nx - 1) > 1e-10 || y < -1e-10 || y - (ny - 1) > 1e-10;
}

// amplitude: interpolate the sample moduli instead of the complex values.
void interpolate(const ComplexTable3& t, int nx, int ny, double x, double y, bool amplitude, cplx result[3]) {
  const Stencil sx = stencil(x, nx), sy = stencil(y, ny);
  for (int k = 1; k <= 3; ++k) {
    cplx rows[4];
    for (int a = 0; a < sx.count; ++a) {
      cplx col[4];
      for (int b = 0; b < sy.count; ++b) {
        const cplx v = t(k, sx.first + a, sy.first + b, nx);
        col[b] = amplitude ? cplx(std::sqrt(v.real() * v.real() + v.imag() * v.imag()), 0.0) : v;
      }
      // Interpolates along y for each x sample first, then along x across those results.
      rows[a] = interp1(sy, col);
    }
    result[k - 1] = interp1(sx, rows);
    if (amplitude) result[k - 1] = cplx(result[k - 1].real(), 0.0);
  }
}

}  // namespace

int cubic_2df_complex(const std::string& option, const ComplexTable3& t, int nx, int ny, double x,
                      double y, cplx result[3]) {
  if (extrapolation_off(option) && outside(x, y, nx, ny)) {
    for (int k = 0; k < 3; ++k) result[k] = 0.0;
    // Zeros for an outside point also return 0; only cubic_2d_complex3 tells the two cases apart.
    return 0;
  }
  interpolate(t, nx, ny, x, y, false, result);
  return 0;
}

int cubic_2df_amp(const std::string& option, const ComplexTable3& t, int nx, int ny, double x,
                  double y, cplx result[3]) {
  if (extrapolation_off(option) && outside(x, y, nx, ny)) {
    for (int k = 0; k < 3; ++k) result[k] = 0.0;
    return 0;
  }
  interpolate(t, nx, ny, x, y, true, result);
  return 0;
}

void cubic_2d_complex3(const std::string& option, const ComplexTable3& t, int nx, int ny, double x,
                       double y, cplx result[3], int* status) {
  if (extrapolation_off(option)) {
    if (outside(x, y, nx, ny)) {
      for (int k = 0; k < 3; ++k) result[k] = 0.0;
      if (status) *status = -1;
      return;
    }
    // Written only when extrapolation is off; otherwise the caller's status stays untouched.
    if (status) *status = 0;
  }
  interpolate(t, nx, ny, x, y, false, result);
}

}  // namespace vexil::fieldlib
