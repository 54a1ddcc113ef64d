// Cost of one "get_field" of a tapered feed on a spherical cut of 361 x 361
// points, everything a command does per point together: the partitions, the
// feed-field loop, the frame transform, the polarisation conversion and the
// text output of the cut file. Field points per second on one thread and on
// all threads.
#include <benchmark/benchmark.h>

#include <string>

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
    r.feed = bench_model::make_feed();
    r.file = bench_model::temp_file("vexil_bench_get_field", ".cut");
    r.cut = bench_model::make("cut", "spherical_cut",
                 "coor_sys: ref(cs), theta_range: sequence(0, 180, 361), phi_range: sequence(0, 359, 361), "
                 "file_name: \"" + r.file + "\"");
    return r;
  }();
  return m;
}

void BM_GetField(benchmark::State& state) {
  const Model& m = model();
  bench_model::run_get_field(state, m.cut, m.feed, m.file, kPoints);
}
BENCHMARK(BM_GetField)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
