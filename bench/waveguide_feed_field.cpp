// Cost of the feed-field loop for a flared circular waveguide horn (two
// aperture integrals per mode and direction): 10^4 far-field directions over
// the front hemisphere, circular polarisation (two modes), on one thread and on
// all threads (points per second), and 10^5 directions on all threads: the
// loop gives each thread at least 5000 points, so 10^4 points take two. The
// pattern is normalised by the first loop; the iterations time the evaluation
// only.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>

#include "fieldlib/field_record.hpp"
#include "sources/source_interface.hpp"

#include "feed_model.hpp"

namespace {

constexpr int kPoints = 10000;

using Model = bench_model::FeedModel;

const Model& model() {
  static const Model m = bench_model::make_feed_model(
      "horn", "fundamental_mode_circular_waveguide", "aperture_radius: 4 cm, flare_length: 12 cm, polarisation: rhc");
  return m;
}

vexil::fieldlib::field_type directions(int n) {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, n);
  r.n_points = n;
  r.near_far_flag = 2;
  r.e_h = 3;
  for (int i = 0; i < n; ++i) {
    const double t = 1.5 * (i % 100) / 100.0, p = 6.283185307179586 * (i / 100) / (n / 100);
    r.points[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  return r;
}

void BM_WaveguideFeedField(benchmark::State& state) {
  const Model& m = model();
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  const int points = static_cast<int>(state.range(1));
  auto r = directions(points);
  if (vexil::sources::field(m.feed, m.freq, 1, 1, {1.0, 0.0}, r) != 0) state.SkipWithError("feed_field failed");
  for (auto _ : state) {
    vexil::sources::field(m.feed, m.freq, 1, 1, {1.0, 0.0}, r);
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  state.counters["threads"] = threads;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(points) * state.iterations(), benchmark::Counter::kIsRate);
}
// Arguments: threads (0: all), points.
BENCHMARK(BM_WaveguideFeedField)
    ->Args({1, kPoints})
    ->Args({0, kPoints})
    ->Args({0, 10 * kPoints})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
