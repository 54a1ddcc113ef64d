// Cost of the feed-field loop: a simple tapered feed over 10^5 far-field
// directions, on one thread and on all threads (points per second), the
// speed-up of all threads over one measured in the same run, and a small
// record (2000 points), which takes one thread whatever the run allows.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <string>

#include "fieldlib/field_record.hpp"
#include "objman/obj_table.hpp"
#include "sources/source_interface.hpp"

#include "feed_model.hpp"

namespace {

constexpr int kPoints = 100000;

using Model = bench_model::FeedModel;

const Model& model() {
  static const Model m = bench_model::make_feed_model(
      "feed", "simple_tapered_pattern", "taper_angle: 20, taper: sequence(-10, -12), polarisation: rhc");
  return m;
}

// n directions (10^5 by default) over the front hemisphere.
vexil::fieldlib::field_type directions(int n = kPoints) {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, n);
  r.n_points = n;
  r.near_far_flag = 2;
  r.e_h = 3;
  for (int i = 0; i < n; ++i) {
    const double t = 1.5 * (i % 317) / 317.0, p = 6.283185307179586 * (i / 317) / 316.0;
    r.points[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  return r;
}

double run_once(const Model& m, vexil::fieldlib::field_type& r) {
  const auto t0 = std::chrono::steady_clock::now();
  vexil::sources::field(m.feed, m.freq, 1, 1, {1.0, 0.0}, r);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FeedField(benchmark::State& state) {
  const Model& m = model();
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  const int points = static_cast<int>(state.range(1));
  omp_set_num_threads(threads);
  auto r = directions(points);
  for (auto _ : state) {
    run_once(m, r);
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  state.counters["threads"] = threads;
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
// Arguments: threads (0: all), points.
BENCHMARK(BM_FeedField)
    ->Args({1, kPoints})
    ->Args({0, kPoints})
    ->Args({1, 2000})
    ->Args({0, 2000})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Speed-up of all threads over one thread, both timed in every iteration.
void BM_FeedFieldSpeedUp(benchmark::State& state) {
  const Model& m = model();
  auto r = directions();
  double one = 0.0, all = 0.0;
  for (auto _ : state) {
    omp_set_num_threads(1);
    one += run_once(m, r);
    omp_set_num_threads(omp_get_num_procs());
    all += run_once(m, r);
  }
  state.counters["speed_up"] = all > 0.0 ? one / all : 0.0;
  state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_FeedFieldSpeedUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
