// The FFT against a direct DFT evaluated in long double.
#include "fieldlib/fft.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using namespace vexil::fieldlib;
using cplx = std::complex<double>;
using lcplx = std::complex<long double>;

namespace {

// Direct multi-dimensional DFT (all dims, or only the last one).
std::vector<cplx> direct(const std::vector<cplx>& x, const std::vector<int>& nn, int isign, bool last_only) {
  // One dimension is transformed at a time, with the first index varying fastest. The stride is
  // the product of the earlier lengths: for {2, 4} the first pass has stride 1 and span 2, the
  // second stride 2 and span 8.
  const int ndim = static_cast<int>(nn.size());
  std::vector<lcplx> a(x.begin(), x.end());
  const long double s = isign < 0 ? -1.0L : 1.0L;
  std::size_t stride = 1;
  for (int k = 0; k < ndim; ++k) {
    const int n = nn[k];
    const std::size_t span = stride * n;
    // A skipped dimension still advances the stride below, otherwise the last one would be summed
    // over the wrong elements.
    if (!last_only || k == ndim - 1) {
      // The n twiddle factors exp(s 2 pi i k / n), each from its own long-double
      // sine and cosine; term (i, j) takes factor (i j) mod n.
      std::vector<lcplx> w(n);
      for (int m = 0; m < n; ++m) {
        const long double ang = s * 2.0L * std::numbers::pi_v<long double> * m / n;
        w[m] = lcplx(std::cos(ang), std::sin(ang));
      }
      std::vector<lcplx> b(a.size());
      // Here o picks a block of span elements and q a line inside it. For {2, 4} in the second
      // pass there is one block, and the line q = 1 reads elements 1, 3, 5 and 7.
      for (std::size_t o = 0; o < a.size() / span; ++o)
        for (std::size_t q = 0; q < stride; ++q)
          for (int j = 0; j < n; ++j) {
            lcplx sum = 0;
            // The product i j is formed in long long before it is reduced, so it cannot overflow
            // an int. For n = 1009 the largest product, 1008 * 1008 = 1016064, reduces to factor
            // 1.
            for (int i = 0; i < n; ++i)
              sum += a[o * span + q + i * stride] * w[(static_cast<long long>(i) * j) % n];
            b[o * span + q + j * stride] = sum;
          }
      // The results are gathered in b because each output needs the whole unmodified line; the
      // next dimension then works on the transformed values.
      a = b;
    }
    stride = span;
  }
  // Rounding to double happens here, after the last dimension, so the reference carries little
  // error of its own.
  return {a.begin(), a.end()};
}

std::vector<cplx> sample_data(std::size_t n, bool real, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cplx> v(n);
  // The fixed seed makes a failing case repeatable. With real set, the imaginary parts are exactly
  // zero, as the tests with iform 0 need.
  for (auto& z : v) z = cplx(u(gen), real ? 0.0 : u(gen));
  return v;
}

// The error is taken relative to the largest reference value, not element by element. A
// coefficient that nearly cancels would otherwise show a huge relative error. The floor 1e-300
// avoids 0/0 for a reference of zeros.
double max_rel_error(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  double err = 0.0, scale = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    err = std::max(err, std::abs(a[i] - b[i]));
    scale = std::max(scale, std::abs(b[i]));
  }
  return err / std::max(scale, 1e-300);
}

}  // namespace

TEST(Fft, OneDimensionAgainstDirectSumForLengthsOneToSixtyFour) {
  for (int n = 1; n <= 64; ++n)
    for (int iform : {1, 0})
      for (int isign : {-1, 1}) {
        auto x = sample_data(n, iform == 0, 100 + n);
        // The reference must be computed before the call, since fourt overwrites x with its
        // result.
        const auto ref = direct(x, {n}, isign, false);
        std::vector<cplx> work(n);
        fourt(x.data(), &n, 1, isign, iform, work.data());
        EXPECT_LT(max_rel_error(x, ref), 1e-13) << "n=" << n << " iform=" << iform << " isign=" << isign;
      }
}

TEST(Fft, LargerAndPrimeLengths) {
  // The set mixes primes (97, 1009), powers of two (128, 1024), a power of three (243) and
  // products of several small primes such as 210 = 2 * 3 * 5 * 7.
  for (int n : {97, 100, 128, 210, 243, 360, 1000, 1009, 1024}) {
    for (int iform : {1, 0}) {
      auto x = sample_data(n, iform == 0, n);
      const auto ref = direct(x, {n}, -1, false);
      std::vector<cplx> work(n);
      fourt(x.data(), &n, 1, -1, iform, work.data());
      EXPECT_LT(max_rel_error(x, ref), 1e-12) << "n=" << n << " iform=" << iform;
    }
  }
}

TEST(Fft, MultiDimensionalRealAndComplex) {
  // Length 1 occurs both as the first and as a middle dimension, and the first lengths are both
  // even and odd.
  const std::vector<std::vector<int>> shapes = {{2, 4}, {3, 5}, {4, 6}, {5, 2, 3}, {6, 7, 4}, {8, 1, 9},
                                                {3, 4, 2, 5}, {1, 6}, {7, 3, 5, 2}};
  for (const auto& nn : shapes) {
    std::size_t total = 1;
    // The work array needs room for the longest dimension, not for the whole data: {6, 7, 4} has
    // 168 elements but a work length of 7.
    int longest = 1;
    for (int n : nn) total *= n, longest = std::max(longest, n);
    for (int iform : {1, 0})
      for (int isign : {-1, 1}) {
        auto x = sample_data(total, iform == 0, static_cast<unsigned>(total * 7 + iform));
        const auto ref = direct(x, nn, isign, false);
        std::vector<cplx> work(longest);
        fourt(x.data(), nn.data(), static_cast<int>(nn.size()), isign, iform, work.data());
        EXPECT_LT(max_rel_error(x, ref), 1e-13) << "ndim=" << nn.size() << " first=" << nn[0] << " iform=" << iform;
      }
  }
}

TEST(Fft, LastDimensionOnlyAndSinglePrecision) {
  const std::vector<int> nn = {2, 4};
  auto x = sample_data(8, false, 5);
  // Both transforms work in place, so each one gets its own copy of the input.
  auto y = x;
  const auto ref_last = direct(x, nn, -1, true);
  const auto ref_all = direct(x, nn, -1, false);
  std::vector<cplx> work(4);
  fourth(x.data(), nn.data(), 2, -1, 1, work.data());
  EXPECT_LT(max_rel_error(x, ref_last), 1e-14);
  fourt(y.data(), nn.data(), 2, -1, 1, work.data());
  EXPECT_LT(max_rel_error(y, ref_all), 1e-14);
  // The result over the last dimension must differ clearly from the full transform; without this
  // check, equal references would hide a mix-up of the two functions.
  EXPECT_GT(max_rel_error(x, ref_all), 1e-3);

  for (int n : {12, 16, 97}) {
    auto z = sample_data(n, false, n);
    // Single precision data is stored as pairs of real and imaginary part, hence 2 n floats for n
    // points.
    std::vector<float> f(2 * n), fw(2 * n);
    for (int i = 0; i < n; ++i) f[2 * i] = static_cast<float>(z[i].real()), f[2 * i + 1] = static_cast<float>(z[i].imag());
    std::vector<cplx> zin(n);
    // The reference starts from the values already rounded to float. Otherwise the rounding of the
    // input would count as an error of the transform.
    for (int i = 0; i < n; ++i) zin[i] = cplx(f[2 * i], f[2 * i + 1]);
    const auto ref = direct(zin, {n}, 1, false);
    fourt_single(f.data(), &n, 1, 1, 1, fw.data());
    std::vector<cplx> out(n);
    for (int i = 0; i < n; ++i) out[i] = cplx(f[2 * i], f[2 * i + 1]);
    EXPECT_LT(max_rel_error(out, ref), 2e-6) << n;
  }
}

TEST(Fft, ImpulseConstantRoundTripAndDegenerateShapes) {
  for (int n : {1, 6, 8, 15}) {
    std::vector<cplx> x(n, 0.0), work(n);
    x[0] = 1.0;
    // With an impulse at index 0, each output sum holds one non-zero term with factor 1, so the
    // whole spectrum is 1.
    fourt(x.data(), &n, 1, -1, 1, work.data());
    for (const auto& v : x) EXPECT_NEAR(std::abs(v - cplx(1.0, 0.0)), 0.0, 1e-14);
    std::vector<cplx> c(n, 1.0);
    fourt(c.data(), &n, 1, 1, 0, work.data());
    // For constant input, element 0 adds n ones, while in the other elements the roots of unity
    // cancel.
    EXPECT_NEAR(c[0].real(), n, 1e-13);
    for (int i = 1; i < n; ++i) EXPECT_LT(std::abs(c[i]), 1e-13);
  }
  const std::vector<int> nn = {6, 5, 4};
  auto x = sample_data(120, false, 9);
  const auto orig = x;
  std::vector<cplx> work(6);
  fourt(x.data(), nn.data(), 3, -1, 1, work.data());
  fourt(x.data(), nn.data(), 3, 1, 1, work.data());
  // Neither direction scales its result, so the round trip returns the data times 6 * 5 * 4 = 120.
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_LT(std::abs(x[i] / 120.0 - orig[i]), 1e-14);

  // Zero lengths or no dimensions leave the data alone; power-of-two lengths never touch work.
  auto d = sample_data(4, false, 3);
  const auto d0 = d;
  const int zero_len[2] = {4, 0};
  fourt(d.data(), zero_len, 2, 1, 1, nullptr);
  fourt(d.data(), zero_len, 0, 1, 1, nullptr);
  EXPECT_EQ(d, d0);
  const int four = 4;
  // No values are checked here: the calls pass by returning although there is no work array.
  fourt(d.data(), &four, 1, 1, 0, static_cast<cplx*>(nullptr));
  fourt(d.data(), &four, 1, 1, 1, static_cast<cplx*>(nullptr));
}
