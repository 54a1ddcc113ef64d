// Cost of one "get_field" of a tapered feed on a spherical cut of 361 x 361
// points, everything a command does per point together: the partitions, the
// feed-field loop, the frame transform, the polarisation conversion and the
// text output of the cut file. Field points per second on one thread and on
// all threads.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fieldout/field_commands.hpp"

#include "feed_model.hpp"

namespace {

constexpr int kPoints = 361 * 361;


struct Model {
  int feed = 0, cut = 0;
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
    r.file = (std::filesystem::temp_directory_path() / ("vexil_bench_get_field_" + std::to_string(getpid()) + ".cut"))
                 .string();
    r.cut = bench_model::make("cut", "spherical_cut",
                 "coor_sys: ref(cs), theta_range: sequence(0, 180, 361), phi_range: sequence(0, 359, 361), "
                 "file_name: \"" + r.file + "\"");
    return r;
  }();
  return m;
}

void BM_GetField(benchmark::State& state) {
  const Model& m = model();
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  for (auto _ : state) {
    if (vexil::fieldout::get_field(m.cut, m.feed, {1.0, 0.0}, false) != 0) state.SkipWithError("get_field failed");
  }
  std::filesystem::remove(m.file);
  state.counters["threads"] = threads;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(kPoints) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetField)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
