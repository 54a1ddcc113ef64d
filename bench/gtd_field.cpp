// Cost of the single-reflector GTD field of a focus-fed paraboloid of 20
// wavelengths with a centre hole (direct, GO and edge rays) on a far-field cut
// of 721 directions: field points per second (the GTD runs on one thread).
// Run from the build folder (the class definitions are found beside the sources).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "feed_model.hpp"
#include "basic/coor_sys.hpp"
#include "basic/surface.hpp"
#include "basic/wavelength.hpp"
#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "fieldlib/field_record.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"

namespace {

namespace fs = std::filesystem;

using bench_model::make;

struct Model {
  int gtd = 0, freq = 0;
};

const Model& model() {
  static const Model m = [] {
    Model r;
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
    vexil::objman::om_register_class_module("wavelength", &vexil::basic::wavelength_message);
    r.freq = make("freq", "frequency", "frequency_list: sequence(10 GHz)");
    make("global", "coor_sys", "");
    make("feed_cs", "coor_sys",
         "origin: struct(x: 0 m, y: 0 m, z: 0.3 m), x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0)");
    make("dish", "paraboloid", "focal_length: 0.3 m");
    make("ring", "elliptical_rim", "half_axis: struct(x: 0.3 m, y: 0.3 m)");
    make("main", "reflector", "coor_sys: ref(global), surface: ref(dish), rim: ref(ring), centre_hole_radius: 3 cm");
    make("feed", "simple_tapered_pattern",
         "frequency: ref(freq), coor_sys: ref(feed_cs), taper_angle: 53.13, taper: sequence(-12, -12)");
    r.gtd = make("rays", "single_reflector_gtd",
                 "frequency: ref(freq), source: ref(feed), reflector: ref(main), go: on, gtd: on, direct: on");
    return r;
  }();
  return m;
}

void BM_GtdField(benchmark::State& state) {
  const Model& m = model();
  if (m.gtd == 0) {
    state.SkipWithError("model not built");
    return;
  }
  constexpr int n = 721;
  vexil::fieldlib::field_type record;
  vexil::fieldlib::field_type_allocate(record, n);
  record.n_points = n;
  record.near_far_flag = 2;
  record.e_h = 3;
  for (int i = 0; i < n; ++i) {
    const double t = (-180.0 + 0.5 * i) * 0.017453292519943295;
    record.points[i] = {std::sin(t), 0.0, std::cos(t)};
  }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) record.e[i] = record.h[i] = vexil::core::CVec3{};
    if (vexil::sources::field(m.gtd, m.freq, 1, 1, {1, 0}, record) != 0) {
      state.SkipWithError("field failed");
      break;
    }
  }
  state.counters["field points"] = n;
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GtdField)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
