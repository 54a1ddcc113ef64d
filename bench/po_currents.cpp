// Cost of the PO currents of one reflector face under a tapered feed at the
// focus: incident field, currents and the writing of the currents file, on one
// thread and on all threads (PO points per second). Two face grids: about
// 1.5e5 points, and about 7.7e5 points (the size of a 1700-wavelength offset
// reflector's face at 300 GHz), where the work must spread over the team.
// Arguments: threads (0: all), grid (0 the small face, 1 the large one).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "objman/obj_table.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "po_model.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace {

namespace fs = std::filesystem;

// PO grid counts (rings, points on the outer ring) of the two faces.
constexpr std::array<std::array<int, 2>, 2> kCounts{{{310, 500}, {700, 1650}}};

struct Model {
  int po = 0, feed = 0, refl = 0;
  fs::path file;
};

const Model& model() {
  static const Model m = [] {
    Model r;
    const bench_po::Dish dish = bench_po::make_dish();
    if (dish.po == 0) return r;
    r.refl = dish.reflector;
    r.feed = dish.feed;
    r.po = dish.po;
    int slot = 0;
    vexil::objman::om_get_pointer(r.po, slot);
    vexil::po::CurrentRecord* c = vexil::po::current_record_at(slot);
    if (c == nullptr) return r;
    r.file = fs::temp_directory_path() / "vexil_bench_po_currents.cur";
    c->currents_file = r.file.string();
    return r;
  }();
  return m;
}

// Sets the face grid of case g; its number of points (0 when not available).
std::int64_t use_grid(const Model& m, int g) {
  int slot = 0;
  vexil::objman::om_get_pointer(m.po, slot);
  vexil::po::CurrentRecord* c = vexil::po::current_record_at(slot);
  if (c == nullptr) return 0;
  const auto counts = kCounts[static_cast<std::size_t>(g)];
  c->po_data->po_counts = {counts[0], counts[1]};
  vexil::scatterers::PoGridData grid;
  grid.allocate(10000);
  const int rc = vexil::scatterers::po_grid(m.refl, 1, counts[0], counts[1], 0, grid);
  return rc == 0 ? grid.n_points : 0;
}

void BM_PoCurrents(benchmark::State& state) {
  const Model& m = model();
  const std::int64_t points = m.po == 0 ? 0 : use_grid(m, static_cast<int>(state.range(1)));
  if (points == 0) {
    state.SkipWithError("model not built");
    return;
  }
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  const std::vector<int> sources{m.feed};
  for (auto _ : state) {
    // Each iteration is a first run: the file and the set of the one before
    // are gone (replacing a file costs the file system its old blocks, some
    // 35 ms for the large face, and freeing a set some 10 ms, on any team).
    state.PauseTiming();
    std::error_code ec;
    fs::remove(m.file, ec);
    vexil::po::current_set_forget();
    state.ResumeTiming();
    if (vexil::po::current_get_currents(m.po, 1, sources, false) != 0) {
      state.SkipWithError("currents failed");
      break;
    }
  }
  state.counters["threads"] = threads;
  state.counters["PO points"] = static_cast<double>(points);
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(points) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoCurrents)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
