// numlib/spline1d.cpp — de Boor's B-spline routines with 1-based index helpers.
#include "numlib/spline1d.hpp"

#include <algorithm>
#include <cstdio>

namespace vexil::numlib {
namespace {

// Survives between calls so that bsplvb with index 2 can raise the order from where the previous
// call stopped; a call with another index resets it to 1.
int J = 1;    // order reached by the last bsplvb
// Only a hint: interv widens its bracket from here in either direction, so an old value costs
// extra steps but does not change the result.
int ILO = 1;  // start of the next interv search
std::vector<double> deltal, deltar;  // distances to the knots, sized to the order

void ensure_order(int k) {
  // One more than the order, because entries count from 1. Growing with resize keeps the distances
  // of the lower orders, which a continuing bsplvb call still reads.
  const std::size_t need = static_cast<std::size_t>(std::max(k, 1)) + 1;
  if (deltal.size() < need) {
    deltal.resize(need);
    deltar.resize(need);
  }
}

}  // namespace

void bsplvb(const double* t, int jhigh, int index, double x, int left, double* biatx) {
  // 1-based views: t(i) = t[i - 1], biatx(i) = biatx[i - 1], deltar(j) = deltar[j].
  if (index != 2) {
    J = 1;
    biatx[0] = 1.0;
    if (J >= jhigh) return;
  }
  // The loop body runs at least once, so a call with index 2 climbs to J + 1 even when jhigh is
  // not above the saved order.
  ensure_order(std::max(jhigh, J + 1));
  do {
    const int jp1 = J + 1;
    deltar[J] = t[left + J - 1] - x;
    deltal[J] = x - t[left + 1 - J - 1];
    double saved = 0.0;
    for (int i = 1; i <= J; ++i) {
      // The divisor equals t(left + i) - t(left + i - J), positive as long as t(left) < t(left +
      // 1). With unit knot spacing and x a quarter into the interval, order 2 has deltar 0.75 and
      // deltal 0.25 and yields the values 0.75 and 0.25.
      const double term = biatx[i - 1] / (deltar[i] + deltal[jp1 - i]);
      biatx[i - 1] = saved + deltar[i] * term;
      saved = deltal[jp1 - i] * term;
    }
    biatx[jp1 - 1] = saved;
    J = jp1;
  } while (J < jhigh);
}

void banfac(double* w, int nroww, int nrow, int nbandl, int nbandu, int& iflag) {
  auto W = [&](int i, int j) -> double& { return w[static_cast<std::size_t>(j - 1) * nroww + (i - 1)]; };
  iflag = 1;
  const int middle = nbandu + 1;
  const int nrowm1 = nrow - 1;
  if (nrowm1 < 0) {
    iflag = 2;
    return;
  }
  if (nrowm1 > 0) {
    if (nbandl <= 0) {
      // Without a lower band the matrix is already upper triangular, so there is nothing to
      // eliminate and only a zero on the diagonal matters.
      for (int i = 1; i <= nrowm1; ++i) {
        if (W(middle, i) == 0.0) {
          iflag = 2;
          return;
        }
      }
    } else {
      // With no upper band (lower triangular) only the columns are divided.
      for (int i = 1; i <= nrowm1; ++i) {
        const double pivot = W(middle, i);
        if (pivot == 0.0) {
          iflag = 2;
          return;
        }
        const int jmax = std::min(nbandl, nrow - i);
        for (int j = 1; j <= jmax; ++j) W(middle + j, i) /= pivot;
        const int kmax = std::min(nbandu, nrow - i);
        for (int k = 1; k <= kmax; ++k) {
          const int ipk = i + k;
          const int midmk = middle - k;
          const double factor = W(midmk, ipk);
          // Element a(i + j, i + k) sits in column i + k at row middle - k + j. The multipliers
          // stay where the eliminated entries were, and banslv reads them there.
          for (int j = 1; j <= jmax; ++j) W(midmk + j, ipk) -= W(middle + j, i) * factor;
        }
      }
    }
  }
  if (W(middle, nrow) == 0.0) iflag = 2;
}

void banslv(const double* w, int nroww, int nrow, int nbandl, int nbandu, double* b) {
  auto W = [&](int i, int j) { return w[static_cast<std::size_t>(j - 1) * nroww + (i - 1)]; };
  auto B = [&](int i) -> double& { return b[i - 1]; };
  const int middle = nbandu + 1;
  if (nrow != 1) {
    if (nbandl != 0) {
      for (int i = 1; i <= nrow - 1; ++i) {
        const int jmax = std::min(nbandl, nrow - i);
        // Forward substitution; the lower factor has an implied unit diagonal, so nothing is
        // divided here.
        for (int j = 1; j <= jmax; ++j) B(i + j) -= B(i) * W(middle + j, i);
      }
    }
    if (nbandu <= 0) {
      for (int i = 1; i <= nrow; ++i) B(i) /= W(1, i);
      return;
    }
    for (int i = nrow; i > 1; --i) {
      B(i) /= W(middle, i);
      const int jmax = std::min(nbandu, i - 1);
      for (int j = 1; j <= jmax; ++j) B(i - j) -= B(i) * W(middle - j, i);
    }
  }
  B(1) /= W(middle, 1);
}

void splint(const double* tau, const double* gtau, const double* t, int n, int k, double* q,
            double* bcoef, int& iflag) {
  auto T = [&](int i) { return t[i - 1]; };
  const int km1 = k - 1;
  const int kpkm2 = 2 * km1;
  const long long lenq = static_cast<long long>(n) * (k + km1);
  // The loop below writes just k entries per row, while banfac reads the whole band, so the rest
  // must be zero.
  std::fill(q, q + std::max(lenq, 0LL), 0.0);
  int left = k;
  bool singular = false;
  std::vector<double> biatx(static_cast<std::size_t>(std::max(k, 1)));  // never beyond bcoef(n)
  for (int i = 1; i <= n && !singular; ++i) {
    const double taui = tau[i - 1];
    const int ilp1mx = std::min(i + k, n + 1);
    // Row i needs its diagonal B-spline among the k nonzero ones, so left runs from i to i + k - 1
    // at most. It never moves back, so a tau that falls below t(left) ends as singular.
    left = std::max(left, i);
    if (taui < T(left)) {
      singular = true;
      break;
    }
    while (taui >= T(left + 1)) {
      if (left + 1 < ilp1mx) {
        ++left;
      } else {
        // Equality is let through so that a last point lying exactly on t(n + 1) is evaluated from
        // the interval to its left.
        if (taui > T(left + 1)) singular = true;
        break;
      }
    }
    if (singular) break;
    bsplvb(t, k, 1, taui, left, biatx.data());
    // Each following B-spline is one column right and one band row up, a step of 2k - 2. For k = 4
    // and i = left = 4, jj starts at 1 and visits 7, 13, 19 and 25, the last being the diagonal of
    // column 4.
    long long jj = i - left + 1 + static_cast<long long>(left - k) * (k + km1);
    for (int j = 1; j <= k; ++j) {
      jj += kpkm2;
      q[jj - 1] = biatx[j - 1];
    }
  }
  if (!singular) {
    banfac(q, k + km1, n, km1, km1, iflag);
    if (iflag == 1) {
      for (int i = 0; i < n; ++i) bcoef[i] = gtau[i];
      banslv(q, k + km1, n, km1, km1, bcoef);
      return;
    }
  }
  iflag = 2;
  std::printf(" LINEAR SYSTEM IN SPLINT NOT INVERTIBLE, IER =%5d\n", 32);
  std::fflush(stdout);
}

void bsplpp(const double* t, const double* bcoef, int n, int k, double* scrtch, double* brk,
            double* coef, int& l) {
  auto T = [&](int i) { return t[i - 1]; };
  auto S = [&](int i, int j) -> double& { return scrtch[static_cast<std::size_t>(j - 1) * k + (i - 1)]; };
  auto C = [&](int i, int j) -> double& { return coef[static_cast<std::size_t>(j - 1) * k + (i - 1)]; };
  std::vector<double> biatx(static_cast<std::size_t>(std::max(k, 1)));
  int lsofar = 0;
  brk[0] = T(k);
  for (int left = k; left <= n; ++left) {
    // A repeated knot encloses no interval, so it yields no piece; l therefore counts only the
    // intervals of nonzero length.
    if (T(left + 1) == T(left)) continue;
    ++lsofar;
    brk[lsofar] = T(left + 1);
    if (k <= 1) {
      C(1, lsofar) = bcoef[left - 1];
      continue;
    }
    for (int i = 1; i <= k; ++i) S(i, 1) = bcoef[left - k + i - 1];
    for (int jp1 = 2; jp1 <= k; ++jp1) {
      const int j = jp1 - 1;
      const int kmj = k - j;
      for (int i = 1; i <= kmj; ++i) {
        const double diff = T(left + i) - T(left + i - kmj);
        // Column j + 1 receives the B-spline coefficients of the j-th derivative, differenced from
        // those of the derivative before it.
        if (diff > 0.0) S(i, jp1) = (S(i + 1, j) - S(i, j)) / diff * kmj;
      }
    }
    bsplvb(t, 1, 1, T(left), left, biatx.data());
    C(k, lsofar) = S(1, k);
    for (int jp1 = 2; jp1 <= k; ++jp1) {
      // Raises the values by one order per pass, relying on the state left by the previous call;
      // no other bsplvb call may come between. C(m, piece) becomes the plain (m - 1)-th derivative
      // at the left break, not divided by a factorial.
      bsplvb(t, jp1, 2, T(left), left, biatx.data());
      const int kmj = k + 1 - jp1;
      double sum = 0.0;
      for (int i = 1; i <= jp1; ++i) sum = biatx[i - 1] * S(i, kmj) + sum;
      C(kmj, lsofar) = sum;
    }
  }
  l = lsofar;
}

double ppvalu(const double* brk, const double* coef, int l, int k, double x, int jderiv) {
  double value = 0.0;
  int fmmjdr = k - jderiv;
  if (fmmjdr <= 0) return value;
  int i = 1, mflag = 0;
  // Searching brk(1..l) without the closing break makes x beyond the end use the last piece and x
  // before the start use the first.
  interv(brk, l, x, i, mflag);
  const double h = x - brk[i - 1];
  // Nested Taylor sum whose divisions build up the factorials: for k = 3 and jderiv = 0 it gives
  // c1 + h (c2 + h c3 / 2).
  for (int m = k; fmmjdr > 0; --m, --fmmjdr)
    value = (value / fmmjdr) * h + coef[static_cast<std::size_t>(i - 1) * k + (m - 1)];
  return value;
}

void interv(const double* xt, int lxt, double x, int& left, int& mflag) {
  auto X = [&](int i) { return xt[i - 1]; };
  int ihi = ILO + 1;
  int istep = 1;
  if (ihi >= lxt) {
    if (x >= X(lxt)) {
      mflag = 1;
      left = lxt;
      return;
    }
    if (lxt <= 1) {
      mflag = -1;
      left = 1;
      return;
    }
    ILO = lxt - 1;
    ihi = lxt;
  }
  if (x >= X(ihi)) {
    // Increase ihi until x is captured.
    for (;;) {
      // Doubling steps reach a distant x quickly: from ILO = 3 with x in interval 9 of a long
      // table, the brackets run 4-5, 5-7, 7-11, and halving finishes.
      ILO = ihi;
      ihi = ILO + istep;
      if (ihi >= lxt) {
        if (x >= X(lxt)) {
          mflag = 1;
          left = lxt;
          return;
        }
        ihi = lxt;
        break;
      }
      if (x < X(ihi)) break;
      istep *= 2;
    }
  } else if (x >= X(ILO)) {
    mflag = 0;
    left = ILO;
    return;
  } else {
    // Decrease ILO until x is captured.
    for (;;) {
      ihi = ILO;
      ILO = ihi - istep;
      if (ILO <= 1) {
        ILO = 1;
        if (x < X(1)) {
          mflag = -1;
          left = 1;
          return;
        }
        break;
      }
      if (x >= X(ILO)) break;
      istep *= 2;
    }
  }
  // Now xt(ILO) <= x < xt(ihi): narrow the bracket.
  for (;;) {
    const int middle = (ILO + ihi) / 2;
    if (middle == ILO) break;
    if (x < X(middle))
      ihi = middle;
    else
      ILO = middle;
  }
  mflag = 0;
  left = ILO;
}

int bsplvb_saved_order() { return J; }
int interv_saved_start() { return ILO; }

}  // namespace vexil::numlib
