// numlib/svd.cpp — singular values by ZGESVD / CGESVD on a working copy, with a
// workspace query first.
#include "numlib/svd.hpp"

#include <algorithm>
#include <new>

#include "numlib/lapack_interface.hpp"

namespace vexil::numlib {
namespace {

// The two overloads let the template choose the LAPACK routine by element type. The trailing 1, 1
// are the hidden Fortran lengths of the one-character arguments jobu and jobvt.
void gesvd(const char* jobu, const char* jobvt, const int* m, const int* n,
           std::complex<double>* a, const int* lda, double* s, std::complex<double>* u,
           const int* ldu, std::complex<double>* vt, const int* ldvt, std::complex<double>* work,
           const int* lwork, double* rwork, int* info) {
  zgesvd_(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, rwork, info, 1, 1);
}

void gesvd(const char* jobu, const char* jobvt, const int* m, const int* n,
           std::complex<float>* a, const int* lda, float* s, std::complex<float>* u,
           const int* ldu, std::complex<float>* vt, const int* ldvt, std::complex<float>* work,
           const int* lwork, float* rwork, int* info) {
  cgesvd_(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, rwork, info, 1, 1);
}

template <class T>
void singular_values(std::int64_t m64, std::int64_t n64, const ComplexMatrixView<T>& a,
                     std::int64_t lda64, std::vector<T>& s, int& status) {
  status = 0;
  int m = 0, n = 0, lda = 0;
  // Sizes are narrowed before any use, and lda must be at least 1 even when m is 0, as LAPACK
  // demands.
  if (!lapack_int(m64, m) || !lapack_int(n64, n) || !lapack_int(lda64, lda) || m < 0 || n < 0 ||
      lda < std::max(1, m)) {
    status = 1;
    return;
  }
  const int mn = std::min(m, n);
  if (static_cast<int>(s.size()) < mn || (mn > 0 && a.data == nullptr)) {
    status = 1;
    return;
  }
  // With both jobs "N" the singular vectors are not referenced, so a single element with leading
  // dimension 1 stands in for U and VT. The real workspace of 5 min(m, n) is the size LAPACK asks
  // for.
  std::vector<std::complex<T>> copy, work(1), placeholder(1);
  std::vector<T> rwork(static_cast<std::size_t>(std::max(0, 5 * mn)));
  try {
    copy.resize(static_cast<std::size_t>(lda) * static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    status = 1;
    return;
  }
  // The routine overwrites its matrix, hence the copy, packed by columns: with lda = 4, entry (1,
  // 2) goes to copy[4]. All lda rows are read, so the view must cover rows m + 1 to lda as well.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= lda; ++i) copy[static_cast<std::size_t>(j - 1) * lda + (i - 1)] = a(i, j);
  // The singular values go to a scratch array first, so s is only written on success.
  std::vector<T> values(static_cast<std::size_t>(std::max(mn, 1)));
  const int one = 1;
  // A workspace length of -1 makes the first call a pure query: it decomposes nothing and leaves
  // the best length in the real part of work[0].
  int lwork = -1, info = 0;
  gesvd("N", "N", &m, &n, copy.data(), &lda, values.data(), placeholder.data(), &one,
        placeholder.data(), &one, work.data(), &lwork, rwork.data(), &info);
  if (info != 0) {
    status = 1;
    return;
  }
  lwork = std::max(1, static_cast<int>(work[0].real()));
  try {
    work.assign(static_cast<std::size_t>(lwork), std::complex<T>());
  } catch (const std::bad_alloc&) {
    status = 1;
    return;
  }
  gesvd("N", "N", &m, &n, copy.data(), &lda, values.data(), placeholder.data(), &one,
        placeholder.data(), &one, work.data(), &lwork, rwork.data(), &info);
  if (info != 0) {
    status = 1;  // the bidiagonal iteration did not converge
    return;
  }
  // Only the first min(m, n) entries are replaced; a longer s keeps its remaining values.
  std::copy(values.begin(), values.begin() + mn, s.begin());
}

}  // namespace

// The int entry points widen their sizes and share one path with the 64-bit ones, so both apply
// the same checks.
void zsvd(int m, int n, const ComplexMatrixView<double>& a, int lda, std::vector<double>& s,
          int& status) {
  singular_values<double>(m, n, a, lda, s, status);
}

void zsvd_mklint(std::int64_t m, std::int64_t n, const ComplexMatrixView<double>& a,
                 std::int64_t lda, std::vector<double>& s, int& status) {
  singular_values<double>(m, n, a, lda, s, status);
}

void csvd(int m, int n, const ComplexMatrixView<float>& a, int lda, std::vector<float>& s,
          int& status) {
  singular_values<float>(m, n, a, lda, s, status);
}

void csvd_mklint(std::int64_t m, std::int64_t n, const ComplexMatrixView<float>& a,
                 std::int64_t lda, std::vector<float>& s, int& status) {
  singular_values<float>(m, n, a, lda, s, status);
}

}  // namespace vexil::numlib
