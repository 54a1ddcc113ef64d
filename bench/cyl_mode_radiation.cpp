// Timings of the waveguide mode radiation per direction: TE11 + TM11 of a plain
// aperture (closed forms) and of a flared horn (two complex Romberg integrals per
// mode), over 10^4 directions on 1 thread and on all threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <vector>

#include "sources/cyl_waveguide_radiation.hpp"

namespace {

using namespace vexil::sources;

void radiate_points(const CylWaveguide& wg, double l_ax, int threads, std::vector<std::complex<double>>& out) {
  const int points = static_cast<int>(out.size());
#pragma omp parallel for schedule(static) num_threads(threads)
  for (int i = 0; i < points; ++i) {
    const double theta = 3.14159 * i / points, phi = 0.001 * i;
    std::complex<double> sum = 0.0;
    for (int te = 0; te <= 1; ++te) {
      CylModeContext ctx;
      ctx.m = 1;
      ctx.n = 1;
      ctx.cos_theta = std::cos(theta);
      ctx.sin_theta = std::sin(theta);
      CylModeFault fault;
      double xi;
      std::complex<double> a, b;
      const int status = te ? tecyl(ctx, phi, wg, l_ax, xi, a, b, fault)
                            : tmcyl(ctx, phi, wg, l_ax, xi, a, b, fault);
      if (status == 0) sum += a + b;
    }
    out[i] = sum;
  }
}

void BM_mode_radiation(benchmark::State& state) {
  const bool flared = state.range(0) != 0;
  const int threads = state.range(1) != 0 ? omp_get_max_threads() : 1;
  const double a = 0.03, k = 300.0;  // ka = 9
  const CylWaveguide wg{a, k * a, flared ? k * 0.2 : 0.0};
  std::vector<std::complex<double>> out(10000);
  for (auto _ : state) {
    radiate_points(wg, flared ? 0.2 : -1.0, threads, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(out.size()));
  state.counters["threads"] = threads;
}
BENCHMARK(BM_mode_radiation)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->UseRealTime();

}  // namespace
