// Timings of the numerical routines on the hot paths: the Fresnel function of
// the PTD loop, the Gauss-Legendre rules, the Bessel window and the FFT.
#include <benchmark/benchmark.h>

#include <array>
#include <complex>
#include <vector>

#include "fieldlib/fft.hpp"
#include "fieldlib/gauss_legendre.hpp"
#include "numlib/bessel.hpp"
#include "numlib/fresnel.hpp"
#include "numlib/quadrature.hpp"

namespace {

void BM_mfres(benchmark::State& state) {
  // Arguments over both tables and both signs.
  std::vector<double> xs;
  for (int i = 0; i < 1024; ++i) xs.push_back(-6.0 + 12.0 * i / 1023.0);
  for (auto _ : state)
    for (double x : xs) benchmark::DoNotOptimize(vexil::numlib::mfres(x));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(xs.size()));
}
BENCHMARK(BM_mfres);

void BM_grule(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n), w(n);
  for (auto _ : state) {
    vexil::numlib::grule(n, x.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_grule)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);

void BM_fieldlib_grule(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n), w(n);
  for (auto _ : state) {
    vexil::fieldlib::grule(n, x.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_fieldlib_grule)->Arg(16)->Arg(256);

void BM_besm(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::array<double, 3> j;
  double x = 0.1;
  for (auto _ : state) {
    vexil::numlib::besm(x, n, j);
    benchmark::DoNotOptimize(j);
    x = x < 20.0 ? x + 0.37 : 0.1;
  }
}
BENCHMARK(BM_besm)->Arg(1)->Arg(5)->Arg(20);

void BM_fourt(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::complex<double>> data(n, 1.0), work(n);
  for (auto _ : state) {
    vexil::fieldlib::fourt(data.data(), &n, 1, -1, 1, work.data());
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_fourt)->Arg(256)->Arg(360)->Arg(1024)->Arg(1000)->Arg(97);

}  // namespace
