// The routines called from the parallel loops give the serial results when
// many threads call them at once.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <complex>
#include <vector>

#include "fieldlib/fft.hpp"
#include "fieldlib/gauss_legendre.hpp"
#include "numlib/bessel.hpp"
#include "numlib/fresnel.hpp"
#include "numlib/quadrature.hpp"

namespace {

// Everything one loop iteration computes from its index.
struct Sample {
  std::array<double, 3> j{};
  std::complex<double> g, t;
  double step = 0, sign = 0;
  std::vector<double> x, w, xf, wf;
  std::vector<std::complex<double>> spectrum;
};

Sample compute(int i) {
  Sample s;
  const double x = -12.0 + 0.0137 * i;
  vexil::numlib::besm(x, i % 23, s.j);
  s.g = vexil::numlib::mfres(x);
  s.t = vexil::numlib::fk(x);
  s.step = vexil::numlib::fstep(x);
  s.sign = vexil::numlib::fsign(x);
  const int n = 1 + i % 40;
  s.x.resize(n), s.w.resize(n), s.xf.resize(n), s.wf.resize(n);
  vexil::numlib::grule(n, s.x.data(), s.w.data());
  vexil::fieldlib::grule(n, s.xf.data(), s.wf.data());
  const int len = 1 + i % 30;
  s.spectrum.resize(len);
  for (int k = 0; k < len; ++k) s.spectrum[k] = {std::cos(0.3 * k * i), std::sin(0.1 * k + i)};
  std::vector<std::complex<double>> work(len);
  vexil::fieldlib::fourt(s.spectrum.data(), &len, 1, -1, 1, work.data());
  return s;
}

bool same(const Sample& a, const Sample& b) {
  return a.j == b.j && a.g == b.g && a.t == b.t && a.step == b.step && a.sign == b.sign && a.x == b.x &&
         a.w == b.w && a.xf == b.xf && a.wf == b.wf && a.spectrum == b.spectrum;
}

}  // namespace

TEST(Reentrancy, ParallelLoopMatchesSerialRun) {
  constexpr int kCount = 4000;
  std::vector<Sample> serial(kCount), parallel(kCount);
  for (int i = 0; i < kCount; ++i) serial[i] = compute(i);
  omp_set_num_threads(8);
#pragma omp parallel for schedule(dynamic, 7)
  for (int i = 0; i < kCount; ++i) parallel[i] = compute(i);
  int mismatches = 0;
  for (int i = 0; i < kCount; ++i)
    if (!same(serial[i], parallel[i])) ++mismatches;
  EXPECT_EQ(mismatches, 0);
}
