// numlib/lapack_interface.hpp — declarations of the system LAPACK routines the
// numerical library calls (32-bit integers, trailing lengths of character
// arguments). Callers check every argument first: the library's own argument
// error handler ends the program. Safe on any thread as far as LAPACK is.
#pragma once
#include <climits>
#include <complex>
#include <cstddef>
#include <cstdint>

extern "C" {
void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n,
             std::complex<double>* a, const int* lda, double* s, std::complex<double>* u,
             const int* ldu, std::complex<double>* vt, const int* ldvt,
             std::complex<double>* work, const int* lwork, double* rwork, int* info, std::size_t,
             std::size_t);
void cgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n,
             std::complex<float>* a, const int* lda, float* s, std::complex<float>* u,
             const int* ldu, std::complex<float>* vt, const int* ldvt, std::complex<float>* work,
             const int* lwork, float* rwork, int* info, std::size_t, std::size_t);
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv,
             int* info);
void zgetri_(const int* n, std::complex<double>* a, const int* lda, const int* ipiv,
             std::complex<double>* work, const int* lwork, int* info);
// select(w) is a Fortran LOGICAL function of one complex eigenvalue.
typedef int (*zgees_select_t)(const std::complex<double>*);
void zgees_(const char* jobvs, const char* sort, zgees_select_t select, const int* n,
            std::complex<double>* a, const int* lda, int* sdim, std::complex<double>* w,
            std::complex<double>* vs, const int* ldvs, std::complex<double>* work,
            const int* lwork, double* rwork, int* bwork, int* info, std::size_t, std::size_t);
void zgels_(const char* trans, const int* m, const int* n, const int* nrhs,
            std::complex<double>* a, const int* lda, std::complex<double>* b, const int* ldb,
            std::complex<double>* work, const int* lwork, int* info, std::size_t);
}

namespace vexil::numlib {

// Narrows a 64-bit integer to the library's 32-bit kind; false when it does not fit.
inline bool lapack_int(std::int64_t v, int& out) {
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace vexil::numlib
