// Cost of the closeness test that a get_currents lit by stored currents runs
// before each radiation of a face to a partition of its points: a face of
// 300 x 300 samples in blocks of 10^4 and a partition of 1000 points, apart
// from the face (no sample within reach) and along its edge (the test finds
// one close at once), beside the near-field radiation of the same face to the
// same points on all threads (time per call; the closeness runs on one).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "po/cur_int.hpp"
#include "po/sample_closeness.hpp"

namespace {

constexpr int kRows = 300, kPo2 = 300, kPerBlock = 10000, kPoints = 1000;

const std::vector<vexil::po::FaceBlock>& face() {
  static const std::vector<vexil::po::FaceBlock> blocks = [] {
    std::vector<vexil::po::FaceBlock> r;
    const int total = kRows * kPo2;
    for (int first = 1; first <= total; first += kPerBlock) {
      vexil::po::FaceBlock b;
      const int n = std::min(kPerBlock, total - first + 1);
      b.resize(n, false, true, false);
      b.first = first;
      b.last = first + n - 1;
      for (int q = 0; q < n; ++q) {
        const int k = first + q - 1;
        b.x[q] = 0.3 * (k / kPo2 + 0.5) / kRows;
        b.y[q] = 0.3 * (k % kPo2 + 0.5) / kPo2 - 0.15;
        b.z[q] = 0.0;
        b.jr[0][q] = 1.0;
      }
      r.push_back(std::move(b));
    }
    return r;
  }();
  return blocks;
}

// A row of points along the face's first row of samples (x = 0.0005 m, half
// a spacing from its edge x = 0), at height z0 above it: a face touching it
// along the edge when z0 is small.
vexil::fieldlib::field_type partition(double z0) {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, kPoints);
  r.n_points = kPoints;
  r.near_far_flag = 1;
  r.e_h = 1;
  for (int i = 0; i < kPoints; ++i) r.points[i] = {0.15 / kRows, 0.3 * (i + 0.5) / kPoints - 0.15, z0 + 1e-4 * (i % 10)};
  return r;
}

std::vector<const vexil::po::FaceBlock*> pointers() {
  std::vector<const vexil::po::FaceBlock*> p;
  for (const auto& b : face()) p.push_back(&b);
  return p;
}

void BM_Closeness(benchmark::State& state) {
  const auto r = partition(state.range(0) == 1 ? 1e-5 : 0.5);
  const auto p = pointers();
  bool close = false;
  for (auto _ : state) {
    close = vexil::po::samples_near_points(p.data(), static_cast<int>(p.size()), kPo2, r.points, r.n_points);
    benchmark::DoNotOptimize(close);
  }
  state.counters["close"] = close ? 1 : 0;
}
// Argument: the points half a metre from the face (0) or along its edge (1).
BENCHMARK(BM_Closeness)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RadiationOfTheFace(benchmark::State& state) {
  omp_set_num_threads(omp_get_num_procs());
  auto r = partition(0.5);
  const auto p = pointers();
  const std::array<std::complex<double>, 4> media{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  for (auto _ : state) {
    vexil::po::cur_int_blocks(p.data(), static_cast<int>(p.size()), vexil::po::FaceKind::face, media,
                              2 * M_PI / 0.03, {1.0, 0.0}, r);
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_RadiationOfTheFace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
