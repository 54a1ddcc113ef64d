// Cost of one "get_field" on a spherical cut, everything a command does per
// point together: the partitions, the source's field loop, the frame
// transform, the polarisation conversion and the text output of the cut file.
// Two sources: a tapered feed on 361 x 361 points, and the stored PO currents
// of a reflector (about 10^5 samples) on 100 x 100 directions, where each
// iteration times a get_field of one direction that loads the currents from
// the file (the load phase) beside the get_field of the cut that reuses them
// (the radiation). Field points per second on one thread and on all threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "feed_model.hpp"
#include "objman/obj_table.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "po_model.hpp"

namespace {

constexpr int kPoints = 361 * 361;
constexpr int kPoDirections = 100 * 100;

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

// A focus-fed paraboloid of 1 m radius at 10 GHz with PO currents on a 310 x 500
// grid (computed once), and a cut of 100 x 100 directions around the axis.
struct PoModel {
  int po = 0, cut = 0, one = 0;
  std::string file, one_file, currents;
};

const PoModel& po_model() {
  static const PoModel m = [] {
    PoModel r;
    const bench_po::Dish dish = bench_po::make_dish();
    if (dish.po == 0) return r;
    const int feed = dish.feed;
    r.po = dish.po;
    int slot = 0;
    vexil::objman::om_get_pointer(r.po, slot);
    vexil::po::CurrentRecord* c = vexil::po::current_record_at(slot);
    if (c == nullptr) return r;
    r.currents = bench_model::temp_file("vexil_bench_get_field_po", ".cur");
    c->currents_file = r.currents;
    c->po_data->po_counts = {310, 500};
    if (vexil::po::current_get_currents(r.po, 1, {feed}, false) != 0) {
      r.po = 0;
      return r;
    }
    r.file = bench_model::temp_file("vexil_bench_get_field_po", ".cut");
    r.cut = bench_po::make("po_cut", "spherical_cut",
                 "coor_sys: ref(global), theta_range: struct(start: -5, end: 5, np: 100), "
                 "phi_range: struct(start: 0, end: 178.2, np: 100), file_name: \"" + r.file + "\"");
    r.one_file = bench_model::temp_file("vexil_bench_get_field_po1", ".cut");
    r.one = bench_po::make("po_one", "spherical_cut",
                 "coor_sys: ref(global), theta_range: struct(start: 0, end: 0, np: 1), "
                 "phi_range: struct(start: 0, end: 0, np: 1), file_name: \"" + r.one_file + "\"");
    return r;
  }();
  return m;
}

void BM_GetFieldPo(benchmark::State& state) {
  const PoModel& m = po_model();
  if (m.po == 0) {
    state.SkipWithError("model not built");
    return;
  }
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  using clock = std::chrono::steady_clock;
  double load = 0.0, radiation = 0.0;
  for (auto _ : state) {
    // One direction with the currents loaded anew from the file (the load
    // phase), then the whole cut reusing them (the radiation).
    vexil::po::current_set_forget();
    vexil::po::new_currents = true;
    const auto t0 = clock::now();
    if (vexil::fieldout::get_field(m.one, m.po, {1.0, 0.0}, false) != 0) state.SkipWithError("get_field failed");
    const auto t1 = clock::now();
    if (vexil::fieldout::get_field(m.cut, m.po, {1.0, 0.0}, false) != 0) state.SkipWithError("get_field failed");
    const auto t2 = clock::now();
    load += std::chrono::duration<double>(t1 - t0).count();
    radiation += std::chrono::duration<double>(t2 - t1).count();
  }
  std::filesystem::remove(m.file);
  std::filesystem::remove(m.one_file);
  state.counters["threads"] = threads;
  state.counters["load s"] = load / static_cast<double>(state.iterations());
  state.counters["get_field s"] = radiation / static_cast<double>(state.iterations());
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(kPoDirections) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetFieldPo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
