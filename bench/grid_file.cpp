// Cost of one "get_field" of a tapered feed on a uv grid of 1001 x 1001
// points written as a text grid file: the grid partitions, the feed-field
// loop, the frame transform, the polarisation conversion and the grid file
// text (the fast E18.10 formatter). Grid points per second on one thread and
// on all threads.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fieldout/field_commands.hpp"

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
    bench_model::make("freq", "frequency", "frequency_list: sequence(10 GHz)");
    bench_model::make("cs", "coor_sys", "");
    r.feed = bench_model::make("feed", "simple_tapered_pattern",
                  "frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20, taper: sequence(-10, -12)");
    r.file = (std::filesystem::temp_directory_path() / ("vexil_bench_grid_file_" + std::to_string(getpid()) + ".grd"))
                 .string();
    r.grid = bench_model::make("grid", "spherical_grid",
                  "coor_sys: ref(cs), x_range: sequence(-0.7, 0.7, 1001), y_range: sequence(-0.7, 0.7, 1001), "
                  "file_name: \"" + r.file + "\"");
    return r;
  }();
  return m;
}

void BM_GridFile(benchmark::State& state) {
  const Model& m = model();
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  for (auto _ : state) {
    if (vexil::fieldout::get_field(m.grid, m.feed, {1.0, 0.0}, false) != 0) state.SkipWithError("get_field failed");
  }
  std::filesystem::remove(m.file);
  state.counters["threads"] = threads;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(kPoints) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
