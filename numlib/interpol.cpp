// numlib/interpol.cpp — table interpolation and cubic splines.
#include "numlib/interpol.hpp"

#include <cmath>
#include <new>

#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/object_reports.hpp"

namespace vexil::numlib {
namespace {

// intervals_ok leaves its reason here and setup_failure reports it when given no text, so nothing
// may write to it between the two.
std::string mess;     // message and listing line buffer of the unit
int iostat_err = 0;   // status of the last listing line

// Parabola through three samples centred on the middle one, at offset s from it.
template <class T>
T parabola(const T& y0, const T& y1, const T& y2, double s) {
  return 0.5 * ((s * s - s) * y0 + (2.0 - 2.0 * s * s) * y1 + (s + s * s) * y2);
}

// p counts from 0, so p = 2 returns y[2]. Inside, four neighbouring samples give a cubic through
// y[i] and y[i + 1]; at either end, where one neighbour is absent, a parabola takes over. At least
// 3 samples are needed.
template <class T>
T regular_cubic(const std::vector<T>& y, int n, double p) {
  const int i = static_cast<int>(p);  // truncation toward zero
  // The cubic reads y[i - 1] to y[i + 2]. With n = 6 it serves i = 1 to 3; p = 2.5 weighs y[1] to
  // y[4] by -0.0625, 0.5625, 0.5625, -0.0625.
  if (i >= 1 && i <= n - 3) {
    const double t = p - i;
    const double t2 = t * t, t3 = t2 * t;
    return 0.5 * ((-t + 2.0 * t2 - t3) * y[i - 1] + (2.0 - 5.0 * t2 + 3.0 * t3) * y[i] +
                  (t + 4.0 * t2 - 3.0 * t3) * y[i + 1] + (t3 - t2) * y[i + 2]);
  }
  if (i < 1) return parabola(y[0], y[1], y[2], p - 1.0);
  return parabola(y[n - 3], y[n - 2], y[n - 1], p - (n - 2));
}

// Value of the Lagrange parabola through samples k-1, k, k+1 (1-based) at a.
double lagrange_value(const std::vector<double>& x, const std::vector<double>& y, int k, double a) {
  double w[3];
  lagrange_2nd_interpol(x, a, k, w);
  return w[0] * y[k - 2] + w[1] * y[k - 1] + w[2] * y[k];
}

// Stencil of one axis of the 2-D table: first node (1-based), 3 or 4 nodes, local t.
struct Stencil {
  int first = 1;
  int count = 3;
  double t = 0.0;
};

Stencil select_nodes(double x, double x0, double dx, int nx) {
  Stencil s;
  // 1-based cell number. For x0 = 0, dx = 1, nx = 6, x = 2.5 gives i = 3 and nodes 2 to 5 with t =
  // 0.5; x = 0.3 gives nodes 1 to 3 with t = -0.7, counted from the middle node.
  const int i = static_cast<int>((x - x0) / dx + 1.0);
  if (i >= 2 && i <= nx - 2) {
    s.first = i - 1;
    s.count = 4;
    s.t = (x - x0 - (i - 1) * dx) / dx;
  } else {
    const int c = i < 2 ? 2 : nx - 1;
    s.first = c - 1;
    s.count = 3;
    s.t = (x - x0 - (c - 1) * dx) / dx;
  }
  return s;
}

// One-axis operator: value, first and second derivative of the stencil values p.
template <class T>
void axis_operator(const Stencil& s, const T* p, double h, T& v, T& v1, T& v2) {
  const double t = s.t;
  if (s.count == 3) {
    const T second = p[0] - 2.0 * p[1] + p[2];
    v = p[1] + 0.5 * t * (p[2] - p[0]) + 0.5 * t * t * second;
    v1 = (0.5 * (p[2] - p[0]) + t * second) / h;
    v2 = second / (h * h);
  } else {
    const T a = 2.0 * p[0] - 5.0 * p[1] + 4.0 * p[2] - p[3];
    const T b = -p[0] + 3.0 * p[1] - 3.0 * p[2] + p[3];
    v = 0.5 * (2.0 * p[1] + t * (p[2] - p[0]) + t * t * a + t * t * t * b);
    v1 = 0.5 * ((p[2] - p[0]) + 2.0 * t * a + 3.0 * t * t * b) / h;
    // Not the derivative of v1: it blends the second differences at the two inner nodes linearly,
    // p[0] - 2 p[1] + p[2] at t = 0 and p[1] - 2 p[2] + p[3] at t = 1, so neighbouring cells agree
    // at their shared node.
    v2 = ((p[0] - 2.0 * p[1] + p[2]) + t * b) / (h * h);
  }
}

void report(const std::string& tag) { core::object_report(0, tag, "FATAL", mess); }

// Reports text (or the text already in mess) as the setup routine's failure.
void setup_failure(const std::string& tag, const char* text, int& status) {
  if (text != nullptr) mess = text;
  report(tag);
  status = 1;
}

// Listing of the samples 1..n of a setup routine.
void list_samples(int n, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<double>& d) {
  core::write_log("");
  core::write_log("          Index                    function");
  core::write_log("             I         point            value           Derivate");
  for (int k = 1; k <= n; ++k) {
    mess = core::fmt_i(k, 14) + core::fmt_g(x[k - 1], 18, 6) + core::fmt_g(y[k - 1], 18, 6) +
           core::fmt_g(d[k - 1], 18, 6);
    iostat_err = 0;
    core::write_log(mess);
  }
}

bool listing_on(const std::string& option) {
  std::string o = option;
  while (!o.empty() && o.back() == ' ') o.pop_back();
  return o == "on";
}

// Checks x(2..n) against their predecessors; the first bad interval decides.
bool intervals_ok(int n, const std::vector<double>& x) {
  for (int k = 2; k <= n; ++k) {
    const double h = x[k - 1] - x[k - 2];
    if (h < 0.0) {
      mess = "sampling points out of order";
      return false;
    }
    if (h == 0.0) {
      mess = "Identical sampling points";
      return false;
    }
  }
  return true;
}

// Cubic Hermite value and derivatives on [x(i), x(i+1)] (1-based i).
void hermite(const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<double>& d, int i, double a, int order, double& f, double& f1,
             double& f2) {
  const double h = x[i] - x[i - 1];
  const double t = (a - x[i - 1]) / h;
  const double s = 1.0 - t;
  const double dd = y[i] - y[i - 1];
  // aa and bb measure how far the end slopes depart from the chord; both vanish on a straight
  // line. For y from 0 to 1 over h = 1 with zero slopes, the middle gives f = 0.5, f1 = 1.5, f2 =
  // 0.
  const double aa = dd - h * d[i];
  const double bb = dd - h * d[i - 1];
  const double ff = aa * t - bb * s;
  f = t * y[i] + s * y[i - 1] + s * t * ff;
  // Derivatives above the requested order stay unwritten, so a caller that reads them must set
  // them beforehand.
  if (order == 0) return;
  f1 = t * d[i] + s * d[i - 1] + (3.0 / h) * s * t * (aa + bb);
  if (order == 1) return;
  f2 = (2.0 / (h * h)) * ((s - t) * (aa + bb) - ff);
}

}  // namespace

double cubic_interpol(const std::vector<double>& y, int n, double p) { return regular_cubic(y, n, p); }

std::complex<double> complex_cubic_interpol(const std::vector<std::complex<double>>& y, int n,
                                            double p) {
  return regular_cubic(y, n, p);
}

double cubic_irreg_interpol(double a, const std::vector<double>& y, const std::vector<double>& x,
                            int n) {
  // The margin of 0.1 is in the units of x whatever the spacing; within it the end parabola
  // extrapolates, and beyond it the result is 0.
  if (a < x[0] - 0.1 || a > x[n - 1] + 0.1) return 0.0;
  if (a <= x[1]) return lagrange_value(x, y, 2, a);
  if (a >= x[n - 2]) return lagrange_value(x, y, n - 1, a);
  int i = 3;
  while (i < n - 1 && a > x[i - 1]) ++i;
  const double p1 = lagrange_value(x, y, i - 1, a);
  const double p2 = lagrange_value(x, y, i, a);
  // w is 1 at the left node and 0 at the right one, so each node is met by the parabola centred on
  // it. For nodes 0, 1, 2, 3, 4 and a = 1.25, i is 3 and w is 0.75.
  const double w = (a - x[i - 1]) / (x[i - 2] - x[i - 1]);
  return w * p1 + (1.0 - w) * p2;
}

void lagrange_2nd_interpol(const std::vector<double>& x, double a, int k, double w[3]) {
  const double x1 = x[k - 2], x2 = x[k - 1], x3 = x[k];
  // Each weight is 1 at its own node and 0 at the other two, so the nodes must differ. k names the
  // middle node, 1-based, and needs a neighbour on both sides.
  w[0] = (a - x2) * (a - x3) / ((x1 - x2) * (x1 - x3));
  w[1] = (a - x1) * (a - x3) / ((x2 - x1) * (x2 - x3));
  w[2] = (a - x1) * (a - x2) / ((x3 - x1) * (x3 - x2));
}

void cubic_2d_interpol(double x, double y, const std::vector<double>& t, int order, double x0,
                       double y0, double dx, double dy, int nx, int ny, double out[6]) {
  const Stencil sx = select_nodes(x, x0, dx, nx);
  const Stencil sy = select_nodes(y, y0, dy, ny);
  double col[4], col_y[4], col_yy[4], p[4];
  for (int a = 0; a < sx.count; ++a) {
    const int i = sx.first + a;
    // x runs fastest in the table. The first pass works along y for each x node, giving value and
    // y derivatives; later passes along x combine those.
    for (int b = 0; b < sy.count; ++b) p[b] = t[static_cast<std::size_t>(sy.first + b - 1) * nx + (i - 1)];
    axis_operator(sy, p, dy, col[a], col_y[a], col_yy[a]);
  }
  double v, v1, v2;
  axis_operator(sx, col, dx, v, v1, v2);
  out[0] = v;
  if (order < 1) return;
  out[1] = v1;
  // out holds the value, then the x, y, xx, xy and yy derivatives. The first x pass yields xx
  // along with x, so order 1 already writes it.
  out[3] = v2;
  double w, w1, w2;
  axis_operator(sx, col_y, dx, w, w1, w2);
  out[2] = w;
  if (order < 2) return;
  out[4] = w1;
  double u, u1, u2;
  axis_operator(sx, col_yy, dx, u, u1, u2);
  out[5] = u;
}

void cubic_2d_complex_interpol(double x, double y, const std::vector<std::complex<double>>& c,
                               double x0, double y0, double dx, double dy, int nx, int ny,
                               std::complex<double> out[3]) {
  const Stencil sx = select_nodes(x, x0, dx, nx);
  const Stencil sy = select_nodes(y, y0, dy, ny);
  for (int k = 0; k < 3; ++k) {
    std::complex<double> col[4], p[4], d1, d2;
    for (int a = 0; a < sx.count; ++a) {
      const std::size_t i = static_cast<std::size_t>(sx.first + a - 1);
      for (int b = 0; b < sy.count; ++b) {
        const std::size_t j = static_cast<std::size_t>(sy.first + b - 1);
        // Three components lie interleaved at each node; one pair of stencils serves them all.
        p[b] = c[k + 3 * (i + static_cast<std::size_t>(nx) * j)];
      }
      axis_operator(sy, p, dy, col[a], d1, d2);
    }
    axis_operator(sx, col, dx, out[k], d1, d2);
  }
}

// The unknowns are the slopes d at the samples. Inner rows make the second derivative continuous;
// the two end rows use the third, which reaches one slope further, so the system is not purely
// tridiagonal and rows 1 and n get separate steps.
void piecewise_spline_init(int n, const std::vector<double>& x, const std::vector<double>& y,
                           std::vector<double>& d, const std::string& listing, int& status) {
  status = 0;
  std::vector<double> lower, diag, upper;  // three band entries per equation
  try {
    lower.assign(static_cast<std::size_t>(std::max(n, 0)) + 2, 0.0);
    diag.assign(lower.size(), 0.0);
    upper.assign(lower.size(), 0.0);
    if (static_cast<int>(d.size()) < n) d.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    setup_failure("PIECEWISE_SPLINE_INIT", "Could not allocate enough memory for sampling data", status);
    return;
  }
  if (n < 4) {
    setup_failure("PIECEWISE_SPLINE_INIT", "Less than 4 sampling points", status);
    return;
  }
  if (!intervals_ok(n, x)) {
    setup_failure("PIECEWISE_SPLINE_INIT", nullptr, status);
    return;
  }
  // Index k below is 1-based: r(k) = 1/(x(k+1) - x(k)), dy(k) = y(k+1) - y(k).
  auto r = [&](int k) { return 1.0 / (x[k] - x[k - 1]); };
  auto dy = [&](int k) { return y[k] - y[k - 1]; };
  auto L = [&](int k) -> double& { return lower[k]; };
  auto M = [&](int k) -> double& { return diag[k]; };
  auto U = [&](int k) -> double& { return upper[k]; };
  auto D = [&](int k) -> double& { return d[k - 1]; };
  // Row 1 (third derivative continuous at x(2)): coefficients of d(1), d(2), d(3).
  const double r1 = r(1), r2 = r(2);
  M(1) = r1 * r1;
  U(1) = r1 * r1 - r2 * r2;
  L(1) = -r2 * r2;  // coefficient of d(3)
  D(1) = 2.0 * (r1 * r1 * r1 * dy(1) - r2 * r2 * r2 * dy(2));
  for (int k = 2; k <= n - 1; ++k) {
    const double ra = r(k - 1), rb = r(k);
    L(k) = ra;
    M(k) = 2.0 * (ra + rb);
    U(k) = rb;
    D(k) = 3.0 * (ra * ra * dy(k - 1) + rb * rb * dy(k));
  }
  // Row n (third derivative continuous at x(n-1)): coefficients of d(n-2), d(n-1), d(n).
  const double ra = r(n - 2), rb = r(n - 1);
  double cn2 = ra * ra, cn1 = ra * ra - rb * rb, cn = -rb * rb;
  D(n) = 2.0 * (ra * ra * ra * dy(n - 2) - rb * rb * rb * dy(n - 1));
  // Row 2 is cleared of d(1) with row 1.
  {
    // Row 1 also holds d(3), so U(2) changes as well. For spacing 1, row 1 is 1, 0, -1 and row 2
    // turns from 1, 4, 1 into 0, 4, 2.
    const double f = L(2) / M(1);
    M(2) -= f * U(1);
    U(2) -= f * L(1);
    D(2) -= f * D(1);
  }
  for (int k = 3; k <= n - 1; ++k) {
    const double f = L(k) / M(k - 1);
    M(k) -= f * U(k - 1);
    D(k) -= f * D(k - 1);
  }
  {
    double f = cn2 / M(n - 2);
    cn1 -= f * U(n - 2);
    D(n) -= f * D(n - 2);
    f = cn1 / M(n - 1);
    cn -= f * U(n - 1);
    D(n) -= f * D(n - 1);
  }
  D(n) /= cn;
  for (int k = n - 1; k >= 2; --k) D(k) = (D(k) - U(k) * D(k + 1)) / M(k);
  // Solved last, because row 1 needs both d(2) and d(3).
  D(1) = (D(1) - U(1) * D(2) - L(1) * D(3)) / M(1);
  if (listing_on(listing)) list_samples(n, x, y, d);
}

void periodic_spline_init(int n, std::vector<double>& x, std::vector<double>& y,
                          std::vector<double>& d, double p, const std::string& listing,
                          int& status) {
  status = 0;
  std::vector<double> lower, diag, upper, fill;
  try {
    const std::size_t size = static_cast<std::size_t>(std::max(n, 0)) + 3;
    lower.assign(size, 0.0);
    diag.assign(size, 0.0);
    upper.assign(size, 0.0);
    fill.assign(size, 0.0);
    // Room for the closing sample and the one after it.
    const std::size_t need = static_cast<std::size_t>(std::max(n, 0)) + 2;
    if (x.size() < need) x.resize(need);
    if (y.size() < need) y.resize(need);
    if (d.size() < need) d.resize(need);
  } catch (const std::bad_alloc&) {
    setup_failure("PERIODIC_SPLINE_INIT", "Could not allocate enough memory for sampling data", status);
    return;
  }
  if (p <= 0.0) {
    setup_failure("PERIODIC_SPLINE_INIT", "The sampling period must be positive", status);
    return;
  }
  if (n < 1) {
    setup_failure("PERIODIC_SPLINE_INIT", "Less than 4 sampling points", status);
    return;
  }
  int nn = n;
  // An exact comparison decides whether the caller supplied the closing sample. Samples 0, 1, 2, 3
  // with p = 4 get x = 4 appended and nn = 5; three distinct samples are therefore enough.
  if (x[n - 1] != x[0] + p) {
    x[n] = x[0] + p;
    y[n] = y[0];
    nn = n + 1;
  }
  if (nn < 4) {
    setup_failure("PERIODIC_SPLINE_INIT", "Less than 4 sampling points", status);
    return;
  }
  if (!intervals_ok(nn, x)) {
    setup_failure("PERIODIC_SPLINE_INIT", nullptr, status);
    return;
  }
  // 1-based k; interval nn is the first one again.
  auto r = [&](int k) { return k == nn ? 1.0 / (x[1] - x[0]) : 1.0 / (x[k] - x[k - 1]); };
  auto dy = [&](int k) { return k == nn ? y[1] - y[nn - 1] : y[k] - y[k - 1]; };
  auto D = [&](int k) -> double& { return d[k - 1]; };
  // The unknowns are d(2) to d(nn), with d(nn) standing for d(1) too. That wraps the system round:
  // row 2 and row nn are coupled.
  for (int k = 2; k <= nn; ++k) {
    const double ra = r(k - 1), rb = r(k);
    lower[k] = ra;
    diag[k] = 2.0 * (ra + rb);
    upper[k] = rb;
    D(k) = 3.0 * (ra * ra * dy(k - 1) + rb * rb * dy(k));
  }
  fill[2] = lower[2];  // row 2 couples d(1) = d(nn)
  for (int k = 2; k <= nn - 2; ++k) {
    // The matrix is symmetric, so fill[k] serves both as the entry of row k in column nn and as
    // that of row nn in column k; one array is enough for the elimination.
    const double factor = lower[k + 1] / diag[k];
    diag[k + 1] -= factor * upper[k];
    D(k + 1) -= factor * D(k);
    // Once the coupling has decayed this far, its effect on row nn is dropped, and the later fill
    // entries are zero.
    if (std::abs(fill[k]) < 1e-200) {
      fill[k + 1] = 0.0;
      continue;
    }
    fill[k + 1] = -fill[k] * factor;
    diag[nn] -= fill[k] * fill[k] / diag[k];
    D(nn) -= D(k) * fill[k] / diag[k];
  }
  {
    const double coupling = upper[nn - 1] + fill[nn - 1];
    const double factor = coupling / diag[nn - 1];
    diag[nn] -= factor * coupling;
    D(nn) -= factor * D(nn - 1);
  }
  D(nn) /= diag[nn];
  // Row nn - 1 couples d(nn) through its upper coefficient and its fill-in.
  D(nn - 1) = (D(nn - 1) - (upper[nn - 1] + fill[nn - 1]) * D(nn)) / diag[nn - 1];
  for (int k = nn - 2; k >= 2; --k) D(k) = (D(k) - upper[k] * D(k + 1) - fill[k] * D(nn)) / diag[k];
  D(1) = D(nn);
  // One sample beyond the period repeats the second one; with an appended closing sample this is
  // index n + 1, the reason for n + 2 entries.
  x[nn] = x[1] + p;
  y[nn] = y[1];
  d[nn] = d[1];
  if (listing_on(listing)) list_samples(nn + 1, x, y, d);
}

void spline_calc(int n, const std::vector<double>& x, const std::vector<double>& y,
                 const std::vector<double>& d, double a, int order, double& f, double& f1,
                 double& f2, int& status) {
  // Outside the samples nothing is evaluated: status is 1 and f, f1, f2 keep their values.
  if (n < 2 || a > x[n - 1] || a < x[0] || x[n - 1] <= x[0]) {
    status = 1;
    core::object_report(0, "SPLINE_CALC", "FATAL", "Point outside the range of the sampling points");
    return;
  }
  status = 0;
  // First guess as if the samples were evenly spaced; the two loops then walk to the interval that
  // holds a. For samples 0 to 4 and a = 2.5 the guess is 2 and the walk ends at 3.
  int i = static_cast<int>(std::abs(a - x[0]) * (n - 2) / (x[n - 1] - x[0]) + 1.0);
  if (i > n - 1) i = n - 1;
  while (i < n - 1 && x[i] < a) ++i;
  while (i > 1 && a < x[i - 1]) --i;
  hermite(x, y, d, i, a, order, f, f1, f2);
}

void periodic_spline_calc(int n, const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& d, double p, double a, int order, double& f,
                          double& f1, double& f2, int& status) {
  status = 0;
  // Whole periods bring a into the sampled range: with samples 0 to 4 and p = 4, 9.5 becomes 1.5.
  // n must count the closing sample so that the range spans a full period.
  double b = a;
  while (b > x[n - 1]) b -= p;
  while (b < x[0]) b += p;
  int i = static_cast<int>((n - 2) / p * std::abs(b - x[0]) + 1.0);
  if (i > n - 1) i = n - 1;
  while (x[i] < b && i < n - 1) ++i;
  while (b < x[i - 1] && i > 1) --i;
  hermite(x, y, d, i, b, order, f, f1, f2);
}

int interpol_listing_status() { return iostat_err; }

}  // namespace vexil::numlib
