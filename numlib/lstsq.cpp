// numlib/lstsq.cpp — the damped Gauss-Newton iteration with Broyden updates, and
// the packed Cholesky routines.
#include "numlib/lstsq.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <string>

#include "core/fortran_format.hpp"
#include "core/messages.hpp"

namespace vexil::numlib {
namespace {

// Scaled by max(|x|, 0.1) where it is used, so a parameter at 0 is still moved, by 1e-7.
constexpr double REL = 1e-6;  // relative difference step

std::string mess;  // message buffer of the module

// Work arrays, created on the first call and grown (never shrunk).
struct Work {
  bool created = false;
  std::vector<double> jac;     // m x n, column-major
  std::vector<double> normal;  // J^T J, packed upper
  std::vector<double> damped;  // its damped copy
  std::vector<double> grad, step, diag, xt;  // n
  std::vector<double> ft, fprev;             // m
};
Work work;

// Makes the shared arrays large enough for m residuals and n parameters; false when memory runs
// out. Each dimension keeps its largest size so far: a call with m = 10, n = 2 and then one with m
// = 3, n = 5 leaves room for 10 x 5.
bool prepare_work(int m, int n) {
  const std::size_t packed = static_cast<std::size_t>(n) * (n + 1) / 2;
  const bool small = !work.created || work.xt.size() < static_cast<std::size_t>(n) ||
                     work.ft.size() < static_cast<std::size_t>(m) || work.normal.size() < packed;
  if (!small) return true;
  const std::size_t nn = std::max(work.xt.size(), static_cast<std::size_t>(n));
  const std::size_t mm = std::max(work.ft.size(), static_cast<std::size_t>(m));
  const std::size_t pp = nn * (nn + 1) / 2;
  try {
    // Everything is built in a local object and moved in last, so a failed allocation leaves the
    // earlier arrays and their sizes intact.
    Work w;
    w.created = true;
    w.jac.assign(nn * mm, 0.0);
    w.normal.assign(pp, 0.0);
    w.damped.assign(pp, 0.0);
    w.grad.assign(nn, 0.0);
    w.step.assign(nn, 0.0);
    w.diag.assign(nn, 0.0);
    w.xt.assign(nn, 0.0);
    w.ft.assign(mm, 0.0);
    w.fprev.assign(mm, 0.0);
    work = std::move(w);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

double sum_of_squares(int m, const double* f) {
  double s = 0.0;
  for (int i = 0; i < m; ++i) s += f[i] * f[i];
  return s;
}

}  // namespace

double ddot(int n, const double* dx, int incx, const double* dy, int incy) {
  double dtemp = 0.0;
  if (n <= 0) return dtemp;
  // A negative stride walks backwards from the far end: n = 3 and incx = -1 start at index 2.
  int ix = incx < 0 ? (-n + 1) * incx : 0;
  int iy = incy < 0 ? (-n + 1) * incy : 0;
  for (int i = 0; i < n; ++i, ix += incx, iy += incy) dtemp += dx[ix] * dy[iy];
  return dtemp;
}

void daxpy(int n, double da, const double* dx, int incx, double* dy, int incy) {
  if (n <= 0 || da == 0.0) return;
  int ix = incx < 0 ? (-n + 1) * incx : 0;
  int iy = incy < 0 ? (-n + 1) * incy : 0;
  for (int i = 0; i < n; ++i, ix += incx, iy += incy) dy[iy] += da * dx[ix];
}

// Builds the upper factor R with R^T R = A in place, column by column; jj and kk are the offsets
// of columns j and k. Packed [4, 2, 5] becomes [2, 1, 2].
void dppfa(double* ap, int n, int& info) {
  // 1-based packed positions: ap(p) = ap[p - 1].
  int jj = 0;
  for (int j = 1; j <= n; ++j) {
    // Set before the column is worked on, so the early return below already reports the failing
    // order.
    info = j;
    double s = 0.0;
    int kj = jj, kk = 0;
    for (int k = 1; k <= j - 1; ++k) {
      ++kj;
      double t = ap[kj - 1] - ddot(k - 1, ap + kk, 1, ap + jj, 1);
      kk += k;
      t /= ap[kk - 1];
      ap[kj - 1] = t;
      s += t * t;
    }
    jj += j;
    s = ap[jj - 1] - s;
    if (s <= 0.0) return;
    ap[jj - 1] = std::sqrt(s);
  }
  info = 0;
}

// Forward substitution with R^T, then back substitution with R. kk leaves the first loop at the
// last diagonal entry, where the second starts. With the factor [2, 1, 2], b = (8, 12) becomes (4,
// 4) and then (1, 2).
void dppsl(const double* ap, int n, double* b) {
  int kk = 0;
  for (int k = 1; k <= n; ++k) {
    const double t = ddot(k - 1, ap + kk, 1, b, 1);
    kk += k;
    b[k - 1] = (b[k - 1] - t) / ap[kk - 1];
  }
  for (int kb = 1; kb <= n; ++kb) {
    const int k = n + 1 - kb;
    b[k - 1] /= ap[kk - 1];
    kk -= k;
    const double t = -b[k - 1];
    daxpy(k - 1, t, ap + kk, 1, b, 1);
  }
}

// A three-state loop: rebuild the Jacobian by differences, form the normal equations, try a damped
// step. Rejected steps raise lambda and retry; accepted ones move x and fvec together. status is
// assigned only on failure, so a caller that tests it must set it beforehand.
void least_square_opt(const ResidualRoutine& residuals, int m, int n, double tolx, double tolf,
                      int maxit, double lambda0, std::vector<double>& x, std::vector<double>& fvec,
                      int& code, int& status) {
  if (m < 1 || n < 1) {
    mess = "Number of values must be larger than zero";
    core::kal_lsi_send("LEAST_SQUARE_OPT", "FATAL", mess);
    status = 1;
    return;
  }
  if (!prepare_work(m, n)) {
    mess = "Optimisation data cannot be allocated";
    core::kal_lsi_send("LEAST_SQUARE_OPT", "FATAL", mess);
    status = 1;
    return;
  }
  if (static_cast<int>(x.size()) < n) x.resize(static_cast<std::size_t>(n), 0.0);
  if (static_cast<int>(fvec.size()) < m) fvec.resize(static_cast<std::size_t>(m), 0.0);
  // These pointers hold for the whole run because nothing below resizes the work arrays; a nested
  // call could replace or overwrite them.
  double* J = work.jac.data();
  auto Jat = [&](int i, int j) -> double& { return J[static_cast<std::size_t>(j) * m + i]; };  // 0-based
  double* N = work.normal.data();
  double* A = work.damped.data();
  double* G = work.grad.data();
  double* delta = work.step.data();
  double* D = work.diag.data();
  double* xt = work.xt.data();
  double* ft = work.ft.data();
  double* fprev = work.fprev.data();
  auto packed = [](int i, int j) { return static_cast<std::size_t>(j) * (j + 1) / 2 + i; };  // 0-based, i <= j

  const int stall_threshold = std::max(maxit / 10, 10);
  const double tol7 = std::max(1000.0 * tolf, 0.001);
  double lambda = lambda0;
  // code carries the trace request in and the result out, so it is read before it is cleared.
  const int trace = code;
  code = 0;
  int trials = 0, attempts = 0, updates = 0;
  double c = 0.0;
  bool stall = false, stop = false;
  // The huge start value makes the first gradient look like a strong decrease, so the first
  // accepted step halves lambda on that account.
  double g = 1e20, g_prev = 0.0;
  double B = 0.0, B1 = 1e20, B2 = 1e20, B3 = 0.0;

  for (int j = 0; j < n; ++j) xt[j] = x[j];
  residuals(n, m, xt, ft, stop);
  if (stop) {
    code = 6;
    return;
  }
  double S = sum_of_squares(m, ft);
  B = S;
  for (int i = 0; i < m; ++i) fvec[i] = ft[i];

  enum class Next { jacobian, jacobian_point, trial };
  Next next = Next::jacobian;
  for (;;) {
    if (next == Next::jacobian) {
      updates = 0;
      for (int j = 0; j < n; ++j) {
        const double h = std::max(std::abs(x[j]), 0.1) * REL;
        const double keep = x[j];
        x[j] = keep + h;
        // ft serves as scratch here; the base residuals stay in fvec. These evaluations do not
        // count as trials.
        residuals(n, m, x.data(), ft, stop);
        x[j] = keep;  // the parameter is put back also when the routine asks to stop
        if (stop) {
          code = 6;
          return;
        }
        for (int i = 0; i < m; ++i) Jat(i, j) = (ft[i] - fvec[i]) / h;
      }
      next = Next::jacobian_point;
    }
    if (next == Next::jacobian_point) {
      double gg = 0.0;
      for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i) sum += Jat(i, j) * fvec[i];
        G[j] = sum;
        gg += sum * sum;
      }
      g_prev = g;
      g = std::sqrt(gg);
      for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) {
          double sum = 0.0;
          for (int k = 0; k < m; ++k) sum += Jat(k, i) * Jat(k, j);
          N[packed(i, j)] = sum;
        }
      // The limit is tested only when the normal equations are rebuilt; a run of rejected trials
      // is ended by the growth of lambda instead.
      if (maxit <= trials) {
        code = 5;
        return;
      }
      for (int j = 0; j < n; ++j) D[j] = N[packed(j, j)];
      attempts = 0;
      next = Next::trial;
    }
    // Trial step.
    const std::size_t np = static_cast<std::size_t>(n) * (n + 1) / 2;
    for (std::size_t k = 0; k < np; ++k) A[k] = N[k];
    for (int j = 0; j < n; ++j) {
      // Damping scales with the undamped diagonal. If D is 0 the matrix stays singular, so after a
      // failed factorisation c = 1 adds lambda itself: 0.01 fails, then 0.04 is added.
      A[packed(j, j)] += lambda * (c + D[j]);
      delta[j] = G[j];
    }
    // Once set, stall holds for the rest of the run.
    if (trials > stall_threshold && !stall) stall = lambda > 20.0;
    int info = 0;
    dppfa(A, n, info);
    bool accepted = false;
    double St = 0.0;
    if (info != 0) {
      // Updated derivatives may be to blame for the failure, so they are recomputed before any
      // extra damping is tried.
      if (updates > 0) {
        next = Next::jacobian;
        continue;
      }
      c = 1.0;
    } else {
      dppsl(A, n, delta);
      c = 0.0;
      // delta solves for +J^T f, so the move is -delta; the rank-one update below relies on this
      // sign.
      for (int j = 0; j < n; ++j) xt[j] = x[j] - delta[j];
      residuals(n, m, xt, ft, stop);
      if (stop) {
        code = 6;
        return;
      }
      ++trials;
      St = sum_of_squares(m, ft);
      // After the shift B3 is the best sum three trials ago, against which the stall test measures
      // progress.
      B3 = B2;
      B2 = B1;
      B1 = B;
      B = std::min(B, St);
      if (trace == 1) {
        mess = "IT:" + core::fmt_i(trials, 3) + " AM=" + core::fmt_e(lambda, 18, 10) +
               " XSQ=" + core::fmt_e(St, 18, 10) + " XSQ1=" + core::fmt_e(S, 18, 10);
        while (!mess.empty() && mess.back() == ' ') mess.pop_back();
        core::write_log(mess);
      }
      // An equal sum is accepted; a NaN sum compares false and is rejected.
      accepted = St <= S;
    }
    if (!accepted) {
      ++attempts;
      lambda *= 4.0;
      if (updates > 0) {
        if (stall && std::abs(B - B3) < tol7 * B3) {
          code = 7;
          return;
        }
        // Tested before the final lambda limit, so that code 4 is reached only with a fresh
        // Jacobian. Dividing by 256 undoes four quadruplings: 0.1 grows to 25.6 and returns to
        // 0.1.
        if (attempts >= 4 || lambda > 100.0) {
          lambda /= 256.0;
          next = Next::jacobian;
          continue;
        }
      }
      if (lambda > 100.0) {
        code = 4;
        return;
      }
      next = Next::trial;
      continue;
    }
    // Accepted trial.
    if (attempts == 0) lambda /= 2.0;
    // The gradient ratio changes lambda by at most a factor of 2 either way.
    if (g_prev > 0.0) {
      const double r = g / g_prev;
      if (g < g_prev) lambda *= std::max(0.5, r);
      if (g > g_prev) lambda *= std::min(2.0, r);
    }
    for (int j = 0; j < n; ++j) x[j] = xt[j];
    for (int i = 0; i < m; ++i) {
      // The old residuals are kept because the rank-one update needs their change over the step.
      fprev[i] = fvec[i];
      fvec[i] = ft[i];
    }
    // Strong damping shortens steps by itself, so a small step or change counts as convergence
    // only at moderate lambda.
    if (lambda <= 5.0) {
      bool small_step = true;
      for (int j = 0; j < n; ++j)
        if (std::abs(delta[j]) > tolx * std::max(std::abs(x[j]), 0.1)) small_step = false;
      if (small_step) {
        code = 1;
        return;
      }
      const double change = std::abs(St - S);
      if (St <= 0.0 || change <= tolf * S || change <= S * DBL_MIN) {
        code = 2;
        return;
      }
      if (change < 1e-14 * std::max(St, 0.1)) {
        code = 3;
        return;
      }
    }
    S = St;
    // At most n updates follow one difference Jacobian, and a step that needed retries forces a
    // new one.
    if (updates >= n || attempts > 0) {
      next = Next::jacobian;
      continue;
    }
    ++updates;
    double q = 0.0;
    for (int j = 0; j < n; ++j) q += delta[j] * delta[j];
    if (q <= 0.0) {
      next = Next::jacobian;
      continue;
    }
    // Broyden's rank-one update for the move -delta.
    for (int i = 0; i < m; ++i) {
      double jd = 0.0;
      for (int j = 0; j < n; ++j) jd += Jat(i, j) * delta[j];
      // Makes the new Jacobian reproduce the observed change along the step. With one parameter, J
      // = 2, delta = 0.5 and f going from 1 to 0.2: u = 0.8 and J becomes 1.6, which is -0.8 /
      // -0.5.
      const double u = (fvec[i] - fprev[i] + jd) / q;
      for (int j = 0; j < n; ++j) Jat(i, j) -= delta[j] * u;
    }
    next = Next::jacobian_point;
  }
}

// Reports capacities, not the last problem's sizes; all are 0 before the first successful
// allocation.
void least_square_opt_work_sizes(int& n, int& m, int& packed) {
  n = static_cast<int>(work.xt.size());
  m = static_cast<int>(work.ft.size());
  packed = static_cast<int>(work.normal.size());
}

}  // namespace vexil::numlib
