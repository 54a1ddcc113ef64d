// Cost of the PO currents of one reflector face of about 10^5 grid points under
// a tapered feed at the focus: incident field, currents and the writing of the
// currents file, on one thread and on all threads (PO points per second).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "basic/coor_sys.hpp"
#include "basic/surface.hpp"
#include "basic/wavelength.hpp"
#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "po/current.hpp"
#include "po/po_object.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/current_kind.hpp"
#include "sources/source.hpp"

namespace {

namespace fs = std::filesystem;

int make(const std::string& name, const std::string& cls, const std::string& attributes) {
  int n = 0;
  vexil::objman::om_message(n, name, cls, "create", 'O');
  vexil::objio::oql_subset_parser("", name + " " + cls + " (" + attributes + ")", "string");
  vexil::objman::om_message(n, name, cls, "set", 'O');
  return n;
}

struct Model {
  int po = 0, feed = 0;
  std::int64_t points = 0;
  fs::path file;
};

const Model& model() {
  static const Model m = [] {
    Model r;
    // The kernel's own class definitions, beside this folder.
    std::ifstream in(fs::path(__FILE__).parent_path().parent_path() / "data" / "vexil.idl");
    std::stringstream idl;
    idl << in.rdbuf();
    if (vexil::classdef::idl_parse_string(idl.str()) != 0) return r;
    vexil::core::lsi_set_result_stream(nullptr);
    vexil::objio::objio_input_flag_set(true);
    vexil::objman::om_register_class_module("coor_sys", &vexil::basic::coor_sys_message);
    vexil::objman::om_register_class_module("scatterer", &vexil::scatterers::scatterer_message);
    vexil::objman::om_register_class_module("surface", &vexil::basic::surface_message);
    vexil::objman::om_register_class_module("rim", &vexil::scatterers::rim_message);
    vexil::objman::om_register_class_module("source", &vexil::sources::source_message);
    vexil::sources::source_install_current_kind(vexil::po::current_kind_routines());
    vexil::objman::om_register_class_module("wavelength", &vexil::basic::wavelength_message);
    make("freq", "frequency", "frequency_list: sequence(10 GHz)");
    make("global", "coor_sys", "");
    make("feed_cs", "coor_sys",
         "origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0)");
    make("dish", "paraboloid", "focal_length: 1 m");
    make("ring", "elliptical_rim", "half_axis: struct(x: 1 m, y: 1 m)");
    const int refl = make("main", "reflector", "coor_sys: ref(global), surface: ref(dish), rim: ref(ring)");
    r.feed = make("feed", "simple_tapered_pattern",
                  "frequency: ref(freq), coor_sys: ref(feed_cs), taper_angle: 53.13, taper: sequence(-12, -12)");
    r.po = make("po_main", "po_single_face_scatterer", "frequency: ref(freq), scatterer: ref(main), method: po");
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
