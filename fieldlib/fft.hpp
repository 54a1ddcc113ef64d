// fieldlib/fft.hpp — in-place multi-dimensional mixed-radix FFT for any positive
// lengths. Re-entrant; no allocation (only the caller's work array is used).
// data holds complex values as (re, im) pairs, nn[0] x nn[1] x ... x nn[ndim-1]
// values with the first index fastest. X(j) = sum_i x(i) exp(s 2 pi i ij / n),
// s = -1 for isign < 0, else +1; not normalised. iform > 0: complex input;
// iform <= 0: real input (imaginary parts zero), full complex spectrum returned.
// work: 2 n reals for the largest transformed length n that is not a power of two.
//
// Thread contract: no state: safe from any thread, each call on its own data
// and work array.
#pragma once
#include <complex>

namespace vexil::fieldlib {

// Transforms every dimension.
void fourt(double* data, const int* nn, int ndim, int isign, int iform, double* work);
// Transforms the last dimension only (the others carried along); the data are
// always treated as complex, so iform does not matter here.
void fourth(double* data, const int* nn, int ndim, int isign, int iform, double* work);
// fourt in single precision.
void fourt_single(float* data, const int* nn, int ndim, int isign, int iform, float* work);

// The radices of the passes a length n that is not a power of two is
// transformed in, in their order: fours, one two, then odd factors from the
// smallest, the last factor whole once it is prime. pass(p) is called for each.
template <class Pass>
void fft_radix_passes(int n, Pass&& pass) {
  int rest = n;
  auto take = [&](int p) {
    pass(p);
    rest /= p;
  };
  while (rest % 4 == 0) take(4);
  if (rest % 2 == 0) take(2);
  for (int d = 3; rest > 1;) {
    if (static_cast<long long>(d) * d > rest) {
      take(rest);
      break;
    }
    if (rest % d == 0) take(d);
    else d += 2;
  }
}

// Conveniences on complex arrays (same layout).
inline void fourt(std::complex<double>* data, const int* nn, int ndim, int isign, int iform,
                  std::complex<double>* work) {
  fourt(reinterpret_cast<double*>(data), nn, ndim, isign, iform, reinterpret_cast<double*>(work));
}
inline void fourth(std::complex<double>* data, const int* nn, int ndim, int isign, int iform,
                   std::complex<double>* work) {
  fourth(reinterpret_cast<double*>(data), nn, ndim, isign, iform, reinterpret_cast<double*>(work));
}

}  // namespace vexil::fieldlib
