// Cost of the radiation integral of stored surface currents: one partition of
// 10^4 samples radiated to 10^4 far-field directions and to 10^4 near-field
// points, on one thread and on all threads, by the generic loop bodies and by
// the wide ones (AVX2 and FMA) side by side (sample-point pairs per second);
// and a face of ten such partitions on a cut and on a grid, one parallel
// region per partition beside one for the whole face.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "po/cur_int.hpp"

namespace {

constexpr int kSamples = 10000;
constexpr int kPoints = 10000;

const vexil::po::FaceBlock& samples() {
  static const vexil::po::FaceBlock cur = [] {
    vexil::po::FaceBlock c;
    c.resize(kSamples, false, true, false);  // electric currents, as a PO face stores them
    c.last = kSamples;
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int q = 0; q < kSamples; ++q) {
      c.x[q] = u(gen);
      c.y[q] = u(gen);
      c.z[q] = 0.1 * u(gen);
      for (int k = 0; k < 3; ++k) {
        c.jr[k][q] = u(gen);
        c.ji[k][q] = u(gen);
      }
    }
    return c;
  }();
  return cur;
}

vexil::fieldlib::field_type points(int near_far) {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, kPoints);
  r.n_points = kPoints;
  r.near_far_flag = near_far;
  r.e_h = 3;
  for (int i = 0; i < kPoints; ++i) {
    const double t = 1.5 * i / kPoints, p = 0.37 * i;
    const double s = near_far == 1 ? 20.0 : 1.0;
    r.points[i] = {s * std::sin(t) * std::cos(p), s * std::sin(t) * std::sin(p), s * std::cos(t)};
  }
  return r;
}

void BM_Radiation(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  const int near_far = static_cast<int>(state.range(1));
  const bool wide = state.range(2) == 1;
  if (wide) {
    unsetenv("VEXIL_GENERIC_LOOPS");
  } else {
    setenv("VEXIL_GENERIC_LOOPS", "1", 1);
  }
  if (wide && !vexil::po::cur_int_wide_body()) {
    state.SkipWithError("no AVX2 and FMA on this processor");
    return;
  }
  omp_set_num_threads(threads);
  auto r = points(near_far);
  const std::array<std::complex<double>, 4> media{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  for (auto _ : state) {
    vexil::po::cur_int(samples(), vexil::po::FaceKind::face, media, 6.283185307179586, {1.0, 0.0}, r);
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  unsetenv("VEXIL_GENERIC_LOOPS");
  state.counters["threads"] = threads;
  state.counters["wide"] = wide ? 1 : 0;
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(kSamples) * kPoints * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
// Arguments: threads (0 all), near (1) or far (2), generic (0) or wide (1) body.
BENCHMARK(BM_Radiation)
    ->Args({1, 2, 0})->Args({1, 2, 1})->Args({0, 2, 0})->Args({0, 2, 1})
    ->Args({1, 1, 0})->Args({1, 1, 1})->Args({0, 1, 0})->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A face of ten partitions of 10^4 samples radiated to a cut of 3 x 721
// directions and to a grid of 101 x 101, on all threads: one call per block
// (one parallel region each, as the partitions used to go) beside one call
// for all ten blocks (one region, each thread walking every block over its
// own directions), alternately in one run. Time per sample-direction pair.
constexpr int kBlocks = 10;

const std::vector<vexil::po::FaceBlock>& face_blocks() {
  static const std::vector<vexil::po::FaceBlock> blocks = [] {
    std::vector<vexil::po::FaceBlock> r(kBlocks, samples());
    for (int b = 0; b < kBlocks; ++b) {
      // Each block shifted a little, so that no two are alike.
      for (double& x : r[static_cast<std::size_t>(b)].x) x += 0.01 * b;
      r[static_cast<std::size_t>(b)].first = 1 + static_cast<std::int64_t>(b) * kSamples;
      r[static_cast<std::size_t>(b)].last = static_cast<std::int64_t>(b + 1) * kSamples;
    }
    return r;
  }();
  return blocks;
}

vexil::fieldlib::field_type directions(int n) {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, n);
  r.n_points = n;
  r.near_far_flag = 2;
  r.e_h = 3;
  for (int i = 0; i < n; ++i) {
    const double t = 1.5 * i / n, p = 0.37 * i;
    r.points[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  return r;
}

void BM_FaceBlocks(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const bool together = state.range(1) == 1;
  omp_set_num_threads(omp_get_num_procs());
  const auto& blocks = face_blocks();
  std::vector<const vexil::po::FaceBlock*> list;
  for (const auto& b : blocks) list.push_back(&b);
  auto r = directions(points);
  const std::array<std::complex<double>, 4> media{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  double seconds = 0.0;
  for (auto _ : state) {
    const double t0 = omp_get_wtime();
    if (together) {
      vexil::po::cur_int_blocks(list.data(), kBlocks, vexil::po::FaceKind::face, media, 6.283185307179586,
                                {1.0, 0.0}, r);
    } else {
      for (const auto* b : list) {
        vexil::po::cur_int(*b, vexil::po::FaceKind::face, media, 6.283185307179586, {1.0, 0.0}, r);
      }
    }
    seconds += omp_get_wtime() - t0;
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  const double pairs = static_cast<double>(kSamples) * kBlocks * points * static_cast<double>(state.iterations());
  state.counters["threads"] = omp_get_num_procs();
  state.counters["one region"] = together ? 1 : 0;
  state.counters["ns/pair"] = seconds * 1e9 / pairs;
}
// Arguments: field directions (a cut 3 x 721, a grid 101 x 101), one region
// per block (0) or for all blocks (1); each pair twice, interleaved.
BENCHMARK(BM_FaceBlocks)
    ->Args({2163, 0})->Args({2163, 1})->Args({10201, 0})->Args({10201, 1})
    ->Args({2163, 0})->Args({2163, 1})->Args({10201, 0})->Args({10201, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
