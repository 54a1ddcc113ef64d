// Cost of one "get_field" of a tapered feed on a uv grid of 1001 x 1001
// points written as a text grid file: the grid partitions, the feed-field
// loop, the frame transform, the polarisation conversion and the grid file
// text (the fast E18.10 formatter). Grid points per second on one thread and
// on all threads.
#include <benchmark/benchmark.h>

#include <string>

#include "feed_model.hpp"

namespace {

constexpr int kPoints = 1001 * 1001;

struct Model {
  int feed = 0, grid = 0;
  std::string file;
};

const Model& model() {
  static const Model m = [] {
    Model r;
    if (!bench_model::set_up()) return r;
    r.feed = bench_model::make_feed();
    r.file = bench_model::temp_file("vexil_bench_grid_file", ".grd");
    r.grid = bench_model::make("grid", "spherical_grid",
                  "coor_sys: ref(cs), x_range: sequence(-0.7, 0.7, 1001), y_range: sequence(-0.7, 0.7, 1001), "
                  "file_name: \"" + r.file + "\"");
    return r;
  }();
  return m;
}

void BM_GridFile(benchmark::State& state) {
  const Model& m = model();
  bench_model::run_get_field(state, m.grid, m.feed, m.file, kPoints);
}
BENCHMARK(BM_GridFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
