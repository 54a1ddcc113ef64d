// E edit descriptor output: field-file numbers (E18.10) of magnitudes 1e-20 ..
// 1e20, and a few other widths, through append_e into one growing string.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/fortran_format.hpp"

namespace {

// Gives the same numbers on every call, so the benchmarks below can be compared with each other.
std::vector<double> sample_values() {
  std::vector<double> v;
  v.reserve(10000);
  for (int i = 0; i < 10000; ++i) {
    // The exponent runs from -20 to 20 and the sine gives both signs: i = 50 has 50 % 41 = 9,
    // hence sin(35) * 1e-11, about -4.3e-12.
    const double m = std::sin(i * 0.7) * std::pow(10.0, (i % 41) - 20);
    // Every 97th value, 104 in all, is an exact zero.
    v.push_back(i % 97 == 0 ? 0.0 : m);
  }
  return v;
}

void BM_AppendE(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int d = static_cast<int>(state.range(1));
  const std::vector<double> vals = sample_values();
  std::string out;
  // One byte per value beyond the field width; the capacity outlasts clear(), so iterations reuse
  // the memory.
  out.reserve(vals.size() * static_cast<std::size_t>(w + 1));
  for (auto _ : state) {
    out.clear();
    for (double x : vals) vexil::core::append_e(out, x, w, d);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vals.size()));
}
BENCHMARK(BM_AppendE)->Args({18, 10})->Args({14, 6})->Args({23, 15});

// The general path alone, for comparison with the one append_e takes.
void BM_AppendEReference(benchmark::State& state) {
  // Set up as in BM_AppendE, so that the two differ only in the function called.
  const int w = static_cast<int>(state.range(0));
  const int d = static_cast<int>(state.range(1));
  const std::vector<double> vals = sample_values();
  std::string out;
  out.reserve(vals.size() * static_cast<std::size_t>(w + 1));
  for (auto _ : state) {
    out.clear();
    for (double x : vals) vexil::core::append_e_reference(out, x, w, d);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vals.size()));
}
BENCHMARK(BM_AppendEReference)->Args({18, 10})->Args({14, 6})->Args({23, 15});

// Takes each result as a return value instead of appending to a shared string, for E18.10 only.
void BM_FmtE(benchmark::State& state) {
  const std::vector<double> vals = sample_values();
  for (auto _ : state)
    for (double x : vals) benchmark::DoNotOptimize(vexil::core::fmt_e(x, 18, 10));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vals.size()));
}
BENCHMARK(BM_FmtE);

}  // namespace
