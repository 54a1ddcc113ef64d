// Cost of the PTD radiation loop: 2000 equivalent-edge-current elements of one
// straight edge (200 points, 10 incidences each, with strip terms) radiated to
// 10^4 far-field directions, on one thread and on all threads (PTD pairs, i.e.
// elements x field points, per second), and the speed-up of all threads over one.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <vector>

#include "fieldlib/field_record.hpp"
#include "po/ptd_radiation_loops.hpp"

namespace {

constexpr int kEdgePoints = 200, kPerPoint = 10, kField = 10000;
constexpr double kTwoPi = 6.283185307179586;

struct Model {
  vexil::scatterers::PtdPoint edge;
  vexil::po::PtdElementBuffer elements;
};

// The edge and its elements are built on the first call and kept, so both benchmarks radiate the
// same data; the reference is mutable, so a change made through it would carry over to later runs.
Model& model() {
  static Model m = [] {
    Model r;
    r.edge.allocate(kEdgePoints);
    r.edge.n = kEdgePoints;
    for (int i = 0; i < kEdgePoints; ++i) {
      // Points sit at the middle of 200 equal cells along z from -10 to 10: i = 0 gives -9.95, i =
      // 199 gives 9.95. The weight below is the cell length, 0.1, so the weights add up to 20.
      r.edge.position[i] = {0.0, 0.0, -10.0 + 20.0 * (i + 0.5) / kEdgePoints};
      r.edge.face_direction[i] = {1.0, 0.0, 0.0};
      r.edge.face_normal[i] = {0.0, 1.0, 0.0};
      r.edge.tangent[i] = {0.0, 0.0, 1.0};
      r.edge.wedge[i] = 2.0;
      r.edge.weight[i] = 20.0 / kEdgePoints;
    }
    r.elements.allocate(kEdgePoints * kPerPoint);
    r.elements.count = kEdgePoints * kPerPoint;
    for (int i = 0; i < kEdgePoints; ++i) {
      for (int s = 0; s < kPerPoint; ++s) {
        const int j = i * kPerPoint + s;
        // Elements of one point are contiguous (i = 3, s = 4 is j = 34), and the point number
        // passed is one-based, hence i + 1.
        r.elements.set(j, i + 1, 0.5 + 0.2 * s, 0.3 + 0.5 * s, {std::cos(0.3 * j), std::sin(0.3 * j)},
                       {0.2, -0.1 * s}, {0.5 + 0.1 * s, 0.8});
      }
    }
    return r;
  }();
  return m;
}

vexil::fieldlib::field_type directions() {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, kField);
  r.n_points = kField;
  r.near_far_flag = 2;
  r.e_h = 3;
  for (int i = 0; i < kField; ++i) {
    // A 100 x 100 grid: i % 100 steps t and the integer division i / 100 steps p, so i = 250 gives
    // t = 1.55 and p = 0.126. t stays within 0.05 to 3.02, which keeps directions off the z axis,
    // along which the edge runs.
    const double t = 0.05 + 3.0 * (i % 100) / 100.0, p = kTwoPi * (i / 100) / 100.0;
    r.points[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  for (auto& v : r.e) v = {};
  for (auto& v : r.h) v = {};
  return r;
}

double run_once(vexil::fieldlib::field_type& r) {
  // Fetched before the clock starts, so building the model is not in the returned time.
  Model& m = model();
  vexil::core::LoopErrors errors;
  const auto t0 = std::chrono::steady_clock::now();
  vexil::po::ptd_int(r, {1.0, 0.0}, "edge", m.edge, m.elements, kTwoPi, errors);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PtdRadiation(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  auto r = directions();
  for (auto _ : state) {
    run_once(r);
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  state.counters["threads"] = threads;
  // One iteration counts 2 x 10^7 pairs; kIsRate divides the total by the elapsed time, which is
  // wall time through UseRealTime.
  state.counters["pairs/s"] = benchmark::Counter(
      static_cast<double>(kField) * kEdgePoints * kPerPoint * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PtdRadiation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Speed-up of all threads over one thread, both timed in every iteration.
void BM_PtdRadiationSpeedUp(benchmark::State& state) {
  auto r = directions();
  double one = 0.0, all = 0.0;
  for (auto _ : state) {
    omp_set_num_threads(1);
    one += run_once(r);
    omp_set_num_threads(omp_get_num_procs());
    all += run_once(r);
  }
  // Ratio of the summed times, not a mean of ratios per iteration: 4 s against 1 s gives 4.
  state.counters["speed_up"] = all > 0.0 ? one / all : 0.0;
  state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_PtdRadiationSpeedUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
