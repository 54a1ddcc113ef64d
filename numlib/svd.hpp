// numlib/svd.hpp — singular values of a general complex matrix (double and
// single precision) through the system LAPACK. The caller's matrix is copied
// and never changed. No state: safe on any thread (as far as LAPACK is).
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil::numlib {

// A complex matrix read through its own strides: entry (i, j) (1-based) is
// data[(i - 1) * row_stride + (j - 1) * col_stride].
template <class T>
struct ComplexMatrixView {
  const std::complex<T>* data = nullptr;
  std::ptrdiff_t row_stride = 1;
  std::ptrdiff_t col_stride = 1;
  const std::complex<T>& operator()(std::int64_t i, std::int64_t j) const {
    return data[(i - 1) * row_stride + (j - 1) * col_stride];
  }
};

// Singular values of the m x n matrix a (lda rows are copied) into s(1..min(m, n)),
// largest first. status 0; 1 for bad sizes (lda < max(1, m), s too short, a value
// beyond the library's integers), a failed allocation or a decomposition that
// did not converge (s then not trusted).
void zsvd(int m, int n, const ComplexMatrixView<double>& a, int lda, std::vector<double>& s,
          int& status);
void zsvd_mklint(std::int64_t m, std::int64_t n, const ComplexMatrixView<double>& a,
                 std::int64_t lda, std::vector<double>& s, int& status);
void csvd(int m, int n, const ComplexMatrixView<float>& a, int lda, std::vector<float>& s,
          int& status);
void csvd_mklint(std::int64_t m, std::int64_t n, const ComplexMatrixView<float>& a,
                 std::int64_t lda, std::vector<float>& s, int& status);

}  // namespace vexil::numlib
