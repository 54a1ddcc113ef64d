// PO grid points per second of a reflector, as the PO currents computation asks
// for them: the set-up call, then every partition of 10000 points, filled with
// points on the surface and area-weighted normals in global axes. The polar
// ring grid of an elliptical rim and the Cartesian grid of a rectangular rim,
// both with a centre hole, in a shifted coordinate system. The grid is filled
// on the main thread (rim and surface evaluations go through the registry), so
// there is no thread count to vary.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "classdef/idl_query.hpp"
#include "basic/coor_sys.hpp"
#include "bench/class_registry.hpp"
#include "basic/surface.hpp"
#include "core/messages.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/om_error.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace {

// Creates and sets one object from its object-file text "name class (attributes)".
int make(const std::string& name, const std::string& cls, const std::string& attributes) {
  int n = 0;
  if (vexil::objman::om_message(n, name, cls, "create", 'O') != 0) return 0;
  if (vexil::objio::oql_subset_parser("", name + " " + cls + " (" + attributes + ")", "string") != 0)
    return 0;
  int k = n;
  return vexil::objman::om_message(k, name, cls, "set", 'O') == 0 ? n : 0;
}

struct Model {
  int polar = 0, cartesian = 0;
};

const Model& model() {
  static const Model m = [] {
    Model r;
    // The class modules this program uses.
    if (!vexil::bench::set_up_class_registry({{"coor_sys", &vexil::basic::coor_sys_message},
                                              {"scatterer", &vexil::scatterers::scatterer_message},
                                              {"surface", &vexil::basic::surface_message},
                                              {"rim", &vexil::scatterers::rim_message}}))
      return r;
    vexil::objio::objio_input_flag_set(true);
    make("cs", "coor_sys", "origin: struct(x: 1 m, y: 0 m, z: 2 m), x_axis: struct(x: 0, y: 1, z: 0)");
    make("dish", "paraboloid", "focal_length: 3 m");
    make("ring", "elliptical_rim", "centre: struct(x: 0.5 m, y: 0 m), half_axis: struct(x: 2 m, y: 1.5 m)");
    make("box", "rectangular_rim", "side_lengths: struct(x: 3 m, y: 2 m), rotation: 10");
    r.polar = make("p", "reflector",
                   "coor_sys: ref(cs), surface: ref(dish), rim: ref(ring), centre_hole_radius: 0.2 m");
    r.cartesian = make("c", "reflector",
                       "coor_sys: ref(cs), surface: ref(dish), rim: ref(box), centre_hole_radius: 0.2 m");
    return r;
  }();
  return m;
}

void run_grid(benchmark::State& state, int obj_no, int po1, int po2) {
  if (obj_no == 0) {
    state.SkipWithError("reflector model not built");
    return;
  }
  vexil::scatterers::PoGridData grid;
  grid.allocate(10000);
  std::int64_t points = 0;
  double sum = 0.0;
  for (auto _ : state) {
    vexil::scatterers::po_grid(obj_no, 1, po1, po2, 0, grid, "face", true);
    for (std::int64_t p = 1; p <= grid.n_partitions; ++p) {
      vexil::scatterers::po_grid(obj_no, 1, po1, po2, p, grid, "face", true);
      sum += grid.nz[0];
    }
    points += grid.n_points;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(points);
  state.counters["points"] = static_cast<double>(grid.n_points);
}

void BM_PolarGrid(benchmark::State& state) {
  run_grid(state, model().polar, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
void BM_CartesianGrid(benchmark::State& state) {
  run_grid(state, model().cartesian, static_cast<int>(state.range(0)),
           static_cast<int>(state.range(1)));
}

BENCHMARK(BM_PolarGrid)->Args({20, 60})->Args({100, 300})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartesianGrid)->Args({40, 30})->Args({300, 200})->Unit(benchmark::kMillisecond);

}  // namespace
