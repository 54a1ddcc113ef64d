// numlib/gpof.cpp — the matrix-pencil fit: SVD of the Hankel data matrix, the
// reduced pencil from the leading right singular vectors, its eigenvalues by the
// Schur form, and the amplitudes by least squares.
#include "numlib/gpof.hpp"

#include <new>

#include "numlib/lapack_interface.hpp"

namespace vexil::numlib {

// zgees_ takes a selection callback even with sorting switched off, as in gpof; returning 0
// selects no eigenvalue.
int select(const std::complex<double>*) { return 0; }

// The samples form a Hankel matrix whose row space, for a sum of exponentials, picks up the
// factors z(i) = exp(s(i) dt) when its columns move on by one. The eigenvalues of the reduced
// pencil give z(i), their logarithms give s(i), and a linear fit gives r(i).
void gpof(std::int64_t n64, std::vector<std::complex<double>>& y, double dt, std::int64_t m64,
          std::vector<std::complex<double>>& r, std::vector<std::complex<double>>& s,
          int& status) {
  using cd = std::complex<double>;
  // Preset to failure so that each early return below reports it.
  status = 1;
  if (n64 > 300 || m64 < 0 || m64 > 40) return;
  int n = 0, m = 0;
  if (!lapack_int(n64, n) || !lapack_int(m64, m) || n < 1) return;
  if (static_cast<std::int64_t>(y.size()) < n) return;
  const int l = n / 3;
  // With n = 30, l is 10 and H has 21 rows, so m may be 8 at most. The bound keeps m below the l -
  // 1 columns that the shifted products use.
  if (!(m < l - 1)) return;
  const int ne = n % 2 == 0 ? n : n + 1;
  const int half = ne / 2;
  const int rows = n - l + 1;
  std::vector<cd> h, vh, work, b;
  std::vector<double> sv, rwork;
  try {
    h.assign(static_cast<std::size_t>(ne) * half, cd());
    vh.assign(static_cast<std::size_t>(half) * half, cd());
    work.assign(static_cast<std::size_t>(ne) * ne, cd());
    b.assign(static_cast<std::size_t>(ne), cd());
    sv.assign(static_cast<std::size_t>(half), 0.0);
    rwork.assign(static_cast<std::size_t>(5) * ne, 0.0);
  } catch (const std::bad_alloc&) {
    return;
  }
  auto H = [&](int i, int j) -> cd& { return h[static_cast<std::size_t>(j - 1) * ne + (i - 1)]; };
  auto V = [&](int i, int j) -> cd& { return vh[static_cast<std::size_t>(j - 1) * half + (i - 1)]; };
  for (int j = 1; j <= l; ++j)
    for (int i = 1; i <= rows; ++i) H(i, j) = y[i + j - 2];  // Hankel data matrix
  const int lwork = ne * ne, one = 1;
  int info = 0;
  cd placeholder[1];
  // No left vectors are asked for, hence the placeholder. Rows of vh come out by falling singular
  // value, so the first m rows span the dominant part; h is destroyed and reused later.
  zgesvd_("N", "A", &rows, &l, h.data(), &ne, sv.data(), placeholder, &one, vh.data(), &half,
          work.data(), &lwork, rwork.data(), &info, 1, 1);
  if (info != 0) return;
  if (m == 0) {
    status = 0;
    return;
  }
  // Pencil of the first m right singular vectors, without their last and first component.
  std::vector<cd> q(static_cast<std::size_t>(m) * m), p(q.size()), g(q.size()), t(q.size()), z(q.size());
  auto at = [m](std::vector<cd>& a, int i, int j) -> cd& { return a[static_cast<std::size_t>(j - 1) * m + (i - 1)]; };
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      // Both sums run over l - 1 components; sp takes the first factor one column further on, and
      // that shift carries the factors z(i).
      cd sq = 0, sp = 0;
      for (int k = 1; k <= l - 1; ++k) {
        sq += V(j, k) * std::conj(V(i, k));
        sp += V(j, k + 1) * std::conj(V(i, k));
      }
      at(q, j, i) = sq;
      at(p, j, i) = sp;
    }
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      // g = Q^H Q; with its inverse, t = g^-1 Q^H acts as the inverse of Q, and z = t P has the
      // wanted eigenvalues.
      cd sum = 0;
      for (int k = 1; k <= m; ++k) sum += std::conj(at(q, k, i)) * at(q, k, j);
      at(g, i, j) = sum;
    }
  std::vector<int> ipiv(static_cast<std::size_t>(m));
  zgetrf_(&m, &m, g.data(), &m, ipiv.data(), &info);
  if (info != 0) return;
  zgetri_(&m, g.data(), &m, ipiv.data(), work.data(), &lwork, &info);
  if (info != 0) return;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      cd sum = 0;
      for (int k = 1; k <= m; ++k) sum += at(g, i, k) * std::conj(at(q, j, k));
      at(t, i, j) = sum;
    }
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      cd sum = 0;
      for (int k = 1; k <= m; ++k) sum += at(t, i, k) * at(p, k, j);
      at(z, i, j) = sum;
    }
  std::vector<cd> w(static_cast<std::size_t>(m));
  std::vector<double> rw(static_cast<std::size_t>(m));
  std::vector<int> bwork(static_cast<std::size_t>(m));
  int sdim = 0;
  zgees_("N", "N", select, &m, z.data(), &m, &sdim, w.data(), placeholder, &one, work.data(),
         &lwork, rw.data(), bwork.data(), &info, 1, 1);
  if (info != 0) return;
  if (static_cast<int>(s.size()) < m) s.resize(static_cast<std::size_t>(m));
  // The logarithm is the principal one, so its imaginary part stays within pi. For w = i and dt =
  // 0.5 it is i pi/2, giving s = i pi.
  for (int i = 0; i < m; ++i) s[i] = std::log(w[i]) / dt;
  // Exponential matrix E(k, i) = z(i)^(k - 1) in the storage of H.
  for (int i = 1; i <= m; ++i) {
    cd power = 1.0;
    for (int k = 1; k <= rows; ++k) {
      H(k, i) = power;
      power *= w[i - 1];
    }
  }
  for (int k = 0; k < rows; ++k) b[k] = y[k];
  zgels_("N", &rows, &m, &one, h.data(), &ne, b.data(), &ne, work.data(), &lwork, &info, 1);
  if (info != 0) return;
  // zgels_ leaves r in the first m entries of b and residual components after them; y is
  // overwritten only once the fit has succeeded.
  for (int k = 0; k < rows; ++k) y[k] = b[k];
  if (static_cast<int>(r.size()) < m) r.resize(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) r[i] = b[i];
  status = 0;
}

}  // namespace vexil::numlib
