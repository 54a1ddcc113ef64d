// fieldlib/fft.cpp — in-place multi-dimensional FFT for any lengths: radix-2 in
// place for powers of two, otherwise a mixed-radix self-sorting (Stockham)
// transform that ping-pongs between the data line and the caller's work array.
// Real input: the first dimension's rows are packed as half-length complex
// sequences, later dimensions (up to the third) are transformed over half of the
// first index only, and the rest follows from conjugate symmetry.
#include "fieldlib/fft.hpp"

#include <cmath>
#include <cstddef>

#include "core/constants.hpp"

namespace vexil::fieldlib {
namespace {

using std::size_t;

// A strided view of complex values stored as (re, im) pairs.
template <class T>
struct Line {
  T* p;
  size_t stride;  // in complex values
  T& re(size_t e) const { return p[2 * e * stride]; }
  T& im(size_t e) const { return p[2 * e * stride + 1]; }
};

bool is_power_of_two(int n) { return (n & (n - 1)) == 0; }

// In-place radix-2 transform of n = 2^k values (bit reversal, then butterflies
// with twiddles from the stable recurrence w += w (-2 sin^2(theta/2) + i sin theta)).
template <class T>
void radix2(Line<T> x, int n, int s) {
  for (int i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(x.re(i), x.re(j));
      std::swap(x.im(i), x.im(j));
    }
    int bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  for (int len = 2; len <= n; len <<= 1) {
    const double theta = s * core::kTwoPi / len;
    const double sh = std::sin(0.5 * theta);
    const double wpr = -2.0 * sh * sh, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    const int half = len / 2;
    for (int m = 0; m < half; ++m) {
      for (int i = m; i < n; i += len) {
        const int j = i + half;
        const double tr = wr * x.re(j) - wi * x.im(j);
        const double ti = wr * x.im(j) + wi * x.re(j);
        const double ar = x.re(i), ai = x.im(i);
        x.re(j) = static_cast<T>(ar - tr);
        x.im(j) = static_cast<T>(ai - ti);
        x.re(i) = static_cast<T>(ar + tr);
        x.im(i) = static_cast<T>(ai + ti);
      }
      const double t = wr;
      wr += wr * wpr - wi * wpi;
      wi += wi * wpr + t * wpi;
    }
  }
}

// One self-sorting pass of radix p over l sub-transforms of length N = p m each.
template <class T>
void stockham_pass(Line<T> in, Line<T> out, int l, int p, int m, int s) {
  constexpr int kTable = 64;
  double tr[kTable], ti[kTable];  // p-th roots of unity for small p
  const bool table = p <= kTable;
  if (table)
    for (int q = 0; q < p; ++q) {
      tr[q] = std::cos(core::kTwoPi * q / p);
      ti[q] = s * std::sin(core::kTwoPi * q / p);
    }
  const int N = p * m;
  double twr[kTable], twi[kTable];  // twiddles w_N^(t1 k2) of the current t1
  for (int t1 = 0; t1 < m; ++t1) {
    if (table)
      for (int k2 = 0; k2 < p; ++k2) {
        const double ang = core::kTwoPi * static_cast<double>((static_cast<long long>(t1) * k2) % N) / N;
        twr[k2] = std::cos(ang);
        twi[k2] = s * std::sin(ang);
      }
    for (int j = 0; j < l; ++j) {
      for (int k2 = 0; k2 < p; ++k2) {
        double ar = 0.0, ai = 0.0;
        if (table) {
          int q = 0;  // t2 k2 mod p
          for (int t2 = 0; t2 < p; ++t2) {
            const size_t e = static_cast<size_t>(t1 + m * t2) * l + j;
            const double xr = in.re(e), xi = in.im(e);
            ar += xr * tr[q] - xi * ti[q];
            ai += xr * ti[q] + xi * tr[q];
            q += k2;
            if (q >= p) q -= p;
          }
        } else {
          // Powers of w_p^k2 by multiplication, renewed exactly every 32 steps.
          const double sr = std::cos(core::kTwoPi * k2 / p), si = s * std::sin(core::kTwoPi * k2 / p);
          double cr = 1.0, ci = 0.0;
          for (int t2 = 0; t2 < p; ++t2) {
            if (t2 % 32 == 0) {
              const double ang = core::kTwoPi * static_cast<double>((static_cast<long long>(t2) * k2) % p) / p;
              cr = std::cos(ang);
              ci = s * std::sin(ang);
            }
            const size_t e = static_cast<size_t>(t1 + m * t2) * l + j;
            const double xr = in.re(e), xi = in.im(e);
            ar += xr * cr - xi * ci;
            ai += xr * ci + xi * cr;
            const double t = cr;
            cr = cr * sr - ci * si;
            ci = t * si + ci * sr;
          }
        }
        double wr, wi;
        if (table) {
          wr = twr[k2];
          wi = twi[k2];
        } else {
          const double ang = core::kTwoPi * static_cast<double>((static_cast<long long>(t1) * k2) % N) / N;
          wr = std::cos(ang);
          wi = s * std::sin(ang);
        }
        const size_t o = static_cast<size_t>(t1) * l * p + j + static_cast<size_t>(l) * k2;
        out.re(o) = static_cast<T>(ar * wr - ai * wi);
        out.im(o) = static_cast<T>(ar * wi + ai * wr);
      }
    }
  }
}

// Transform of n values of a strided line (n not a power of two), work: n complex values.
template <class T>
void mixed_radix(Line<T> x, int n, int s, T* work) {
  Line<T> w{work, 1};
  Line<T> src = x, dst = w;
  bool in_work = false;
  int l = 1, rest = n;
  fft_radix_passes(n, [&](int p) {
    stockham_pass(src, dst, l, p, rest / p, s);
    l *= p;
    rest /= p;
    std::swap(src, dst);
    in_work = !in_work;
  });
  if (in_work)
    for (int e = 0; e < n; ++e) {
      x.re(e) = w.re(e);
      x.im(e) = w.im(e);
    }
}

template <class T>
void transform_line(Line<T> x, int n, int s, T* work) {
  if (n <= 1) return;
  if (is_power_of_two(n)) radix2(x, n, s);
  else mixed_radix(x, n, s, work);
}

// Spectrum of one contiguous row of n (even) real values held in the real parts.
template <class T>
void real_row(T* row, int n, int s, T* work) {
  const int h = n / 2;
  Line<T> x{row, 1};
  for (int k = 0; k < h; ++k) {
    const T a = x.re(2 * k), b = x.re(2 * k + 1);
    x.re(k) = a;
    x.im(k) = b;
  }
  transform_line(x, h, s, work);
  // X(j) = E(j) + W^j O(j), X(h - j) = conj(E(j) - W^j O(j)), W = exp(s 2 pi i / n).
  {
    const double zr = x.re(0), zi = x.im(0);
    x.re(0) = static_cast<T>(zr + zi);
    x.im(0) = 0;
    x.re(h) = static_cast<T>(zr - zi);
    x.im(h) = 0;
  }
  for (int j = 1; 2 * j <= h; ++j) {
    const int k = h - j;
    const double ar = x.re(j), ai = x.im(j), br = x.re(k), bi = x.im(k);
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);  // E = (Z_j + conj Z_k) / 2
    const double or_ = 0.5 * (ai + bi), oi = -0.5 * (ar - br);  // O = (Z_j - conj Z_k) / 2i
    const double wr = std::cos(core::kTwoPi * j / n), wi = s * std::sin(core::kTwoPi * j / n);
    const double pr = wr * or_ - wi * oi, pi = wr * oi + wi * or_;
    x.re(j) = static_cast<T>(er + pr);
    x.im(j) = static_cast<T>(ei + pi);
    if (k != j) {
      x.re(k) = static_cast<T>(er - pr);
      x.im(k) = static_cast<T>(-(ei - pi));
    }
  }
  for (int j = 1; j < h; ++j) {
    x.re(n - j) = x.re(j);
    x.im(n - j) = -x.im(j);
  }
}

template <class T>
void fourier(T* data, const int* nn, int ndim, int isign, int iform, T* work, bool last_only) {
  if (ndim < 1) return;
  size_t ntot = 1;
  for (int k = 0; k < ndim; ++k) {
    if (nn[k] < 1) return;
    ntot *= static_cast<size_t>(nn[k]);
  }
  const int s = isign < 0 ? -1 : 1;
  const bool real = iform <= 0 && !last_only;
  const int n0 = nn[0];
  const int last_half = ndim < 3 ? ndim : 3;  // dimensions done over half of index 1
  size_t stride = 1;
  for (int k = 0; k < ndim; ++k) {
    const int n = nn[k];
    const size_t span = stride * n;
    if (!(last_only && k != ndim - 1) && n > 1) {
      const size_t outer = ntot / span;
      if (real && k == 0 && n % 2 == 0) {
        for (size_t o = 0; o < outer; ++o) real_row(data + 2 * o * n, n, s, work);
      } else {
        const bool half = real && k > 0 && k < last_half;
        for (size_t o = 0; o < outer; ++o)
          for (size_t q = 0; q < stride; ++q) {
            if (half && static_cast<int>(q % n0) > n0 / 2) continue;
            transform_line(Line<T>{data + 2 * (o * span + q), stride}, n, s, work);
          }
      }
    }
    stride = span;
    if (real && k == last_half - 1 && k > 0 && n0 > 2) {
      // X(j1, j2, j3, r) = conj X(-j1, -j2, -j3, r) for the untransformed half of j1.
      const int n1 = ndim > 1 ? nn[1] : 1, n2 = ndim > 2 ? nn[2] : 1;
      const size_t block = static_cast<size_t>(n0) * n1 * n2;
      for (size_t r = 0; r < ntot / block; ++r)
        for (int j2 = 0; j2 < n2; ++j2)
          for (int j1 = 0; j1 < n1; ++j1)
            for (int j0 = n0 / 2 + 1; j0 < n0; ++j0) {
              const size_t dst = r * block + (static_cast<size_t>(j2) * n1 + j1) * n0 + j0;
              const size_t src = r * block +
                                 (static_cast<size_t>((n2 - j2) % n2) * n1 + (n1 - j1) % n1) * n0 +
                                 (n0 - j0);
              data[2 * dst] = data[2 * src];
              data[2 * dst + 1] = -data[2 * src + 1];
            }
    }
  }
}

}  // namespace

void fourt(double* data, const int* nn, int ndim, int isign, int iform, double* work) {
  fourier(data, nn, ndim, isign, iform, work, false);
}

void fourth(double* data, const int* nn, int ndim, int isign, int iform, double* work) {
  fourier(data, nn, ndim, isign, iform, work, true);
}

void fourt_single(float* data, const int* nn, int ndim, int isign, int iform, float* work) {
  fourier(data, nn, ndim, isign, iform, work, false);
}

}  // namespace vexil::fieldlib
