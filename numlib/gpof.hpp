// numlib/gpof.hpp — fit of a sum of complex exponentials to equally spaced
// complex samples by the generalized pencil-of-function (matrix pencil) method,
// through the system LAPACK. No state: every call owns its work storage; safe
// on any thread as far as LAPACK is.
#pragma once
#include <complex>
#include <cstdint>
#include <vector>

namespace vexil::numlib {

// Finds s(1..m) and r(1..m) with y(k) ~ sum r(i) exp(s(i) (k - 1) dt) from the
// samples y(1..n). n <= 300, 0 <= m <= 40 and m < n/3 - 1, else status 1 with
// r and s untouched; a LAPACK failure also gives 1. On success y(1..n - n/3 + 1)
// hold the least-squares solution (y(1..m) = r) and its residual components.
void gpof(std::int64_t n, std::vector<std::complex<double>>& y, double dt, std::int64_t m,
          std::vector<std::complex<double>>& r, std::vector<std::complex<double>>& s,
          int& status);
// Eigenvalue-selection predicate of the Schur step: always false (no sorting).
int select(const std::complex<double>* w);

}  // namespace vexil::numlib
