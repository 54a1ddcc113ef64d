// Cost of the PO currents of one reflector face of about 10^5 grid points under
// a tapered feed at the focus: incident field, currents and the writing of the
// currents file, on one thread and on all threads (PO points per second).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "objman/obj_table.hpp"
#include "po/po_object.hpp"
#include "po_model.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace {

namespace fs = std::filesystem;

struct Model {
  int po = 0, feed = 0;
  std::int64_t points = 0;
  fs::path file;
};

const Model& model() {
  static const Model m = [] {
    Model r;
    const bench_po::Dish dish = bench_po::make_dish();
    if (dish.po == 0) return r;
    const int refl = dish.reflector;
    r.feed = dish.feed;
    r.po = dish.po;
    int slot = 0;
    vexil::objman::om_get_pointer(r.po, slot);
    vexil::po::CurrentRecord* c = vexil::po::current_record_at(slot);
    if (c == nullptr) return r;
    r.file = fs::temp_directory_path() / "vexil_bench_po_currents.cur";
    c->currents_file = r.file.string();
    c->po_data->po_counts = {310, 500};
    vexil::scatterers::PoGridData grid;
    grid.allocate(10000);
    vexil::scatterers::po_grid(refl, 1, 310, 500, 0, grid);
    r.points = grid.n_points;
    return r;
  }();
  return m;
}

void BM_PoCurrents(benchmark::State& state) {
  const Model& m = model();
  if (m.po == 0 || m.points == 0) {
    state.SkipWithError("model not built");
    return;
  }
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  const std::vector<int> sources{m.feed};
  for (auto _ : state) {
    if (vexil::po::current_get_currents(m.po, 1, sources, false) != 0) {
      state.SkipWithError("currents failed");
      break;
    }
  }
  state.counters["threads"] = threads;
  state.counters["PO points"] = static_cast<double>(m.points);
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(m.points) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoCurrents)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
