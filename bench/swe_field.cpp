// Cost of spherical-wave expansions: swe_coef_field of a set with N = 40 and
// M = 1 over 10^4 points, near and far, on one thread and on all threads
// (points per second), and swe_qcoef for a sphere grid of 82 x 4 samples
// (time per expansion).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <vector>

#include "core/messages.hpp"
#include "sources/swe_field.hpp"
#include "sources/swe_qcoef.hpp"

namespace {

using C = std::complex<double>;
using vexil::sources::SweCoef;
using vexil::sources::SweFault;
using vexil::sources::SweWork;

constexpr int kPoints = 10000;

// A set with every coefficient of N = 40, M = 1 filled.
const SweCoef& set_n40() {
  static const SweCoef s = [] {
    SweCoef c;
    c.nmax = c.nmax_stored = 40;
    c.mmax = 1;
    c.nq = vexil::sources::nqtotl(40, 1);
    c.skip_m.assign(2, false);
    for (int i = 0; i < c.nq; ++i) c.q.emplace_back(std::cos(0.37 * i), std::sin(0.91 * i) / (1 + i % 7));
    return c;
  }();
  return s;
}

void BM_SweCoefField(benchmark::State& state) {
  const SweCoef& coef = set_n40();
  const int near_far = static_cast<int>(state.range(0));
  const int threads = state.range(1) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(1));
  std::vector<double> kr(kPoints), theta(kPoints), phi(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    kr[i] = 45.0 + 0.01 * i;  // near: every mode of the set takes part
    theta[i] = 3.14159 * (i % 101) / 100.0;
    phi[i] = 6.28318 * (i / 101) / 99.0;
  }
  std::vector<SweWork> work(threads);
  SweFault fault;
  for (SweWork& w : work) vexil::sources::swe_work_reserve(w, coef.nmax, coef.mmax, fault);
  std::vector<C> out(6 * static_cast<std::size_t>(kPoints));
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int i = 0; i < kPoints; ++i) {
      SweFault f;
      C* p = out.data() + 6 * static_cast<std::size_t>(i);
      vexil::sources::swe_coef_field(coef, kr[i], theta[i], phi[i], near_far, 3, p, p + 3,
                                     work[omp_get_thread_num()], f);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = threads;
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(kPoints) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
// Args: near/far code (1 near, 2 far), threads (0: all).
BENCHMARK(BM_SweCoefField)->Args({1, 1})->Args({1, 0})->Args({2, 1})->Args({2, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweQcoef(benchmark::State& state) {
  constexpr int kTheta = 82, kPhi = 4;
  std::vector<C> et0(kTheta * kPhi), ep0(kTheta * kPhi);
  for (int k = 0; k < kPhi; ++k)
    for (int j = 0; j < kTheta; ++j) {
      const double t = j * 3.141592653589793 / (kTheta - 1), p = 6.283185307179586 * k / kPhi;
      const double taper = std::exp(-4.0 * t * t);
      et0[j + kTheta * k] = taper * std::cos(p);
      ep0[j + kTheta * k] = -taper * std::cos(t) * std::sin(p);
    }
  std::vector<C> et, ep;
  SweCoef coef;
  // The progress lines go nowhere; no result file is open.
  std::FILE* null = std::fopen("/dev/null", "w");
  vexil::core::lsi_set_terminal_stream(null);
  for (auto _ : state) {
    et = et0;
    ep = ep0;
    coef.nmax = 0;
    coef.mmax = -1;
    vexil::sources::swe_qcoef(0, et, ep, kTheta, kPhi, false, 0.0, "off", coef);
    benchmark::DoNotOptimize(coef.q.data());
  }
  vexil::core::lsi_set_terminal_stream(stdout);
  if (null != nullptr) std::fclose(null);
}
BENCHMARK(BM_SweQcoef)->Unit(benchmark::kMicrosecond);

}  // namespace
