// bench/po_model.hpp — the PO model the PO benchmarks share: the kernel's own
// class definitions with the class modules registered as at start-up, and a
// focus-fed paraboloid (focal length 1 m, rim radius 1 m, 10 GHz, a tapered
// feed at the focus with -12 dB at the rim) with a PO object of method po.
#pragma once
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
#include "fieldout/field_storage.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "po/current.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "sources/current_kind.hpp"
#include "sources/source.hpp"

namespace bench_po {

using bench_model::make;

struct Dish {
  int reflector = 0, feed = 0, po = 0;  // 0: the model could not be built
};

// The classes of data/vexil.idl (found beside this folder), the modules and the dish.
inline Dish make_dish() {
  Dish d;
  std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "vexil.idl");
  std::stringstream idl;
  idl << in.rdbuf();
  if (vexil::classdef::idl_parse_string(idl.str()) != 0) return d;
  vexil::core::lsi_set_result_stream(nullptr);
  vexil::objio::objio_input_flag_set(true);
  vexil::objio::objio_install_object_io_hooks();
  vexil::objman::om_register_class_module("coor_sys", &vexil::basic::coor_sys_message);
  vexil::objman::om_register_class_module("scatterer", &vexil::scatterers::scatterer_message);
  vexil::objman::om_register_class_module("surface", &vexil::basic::surface_message);
  vexil::objman::om_register_class_module("rim", &vexil::scatterers::rim_message);
  vexil::objman::om_register_class_module("source", &vexil::sources::source_message);
  vexil::sources::source_install_current_kind(vexil::po::current_kind_routines());
  vexil::objman::om_register_class_module("wavelength", &vexil::basic::wavelength_message);
  vexil::objman::om_register_class_module("field_storage", &vexil::fieldout::field_storage_message);
  make("freq", "frequency", "frequency_list: sequence(10 GHz)");
  make("global", "coor_sys", "");
  make("feed_cs", "coor_sys",
       "origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0)");
  make("dish", "paraboloid", "focal_length: 1 m");
  make("ring", "elliptical_rim", "half_axis: struct(x: 1 m, y: 1 m)");
  d.reflector = make("main", "reflector", "coor_sys: ref(global), surface: ref(dish), rim: ref(ring)");
  d.feed = make("feed", "simple_tapered_pattern",
                "frequency: ref(freq), coor_sys: ref(feed_cs), taper_angle: 53.13, taper: sequence(-12, -12)");
  d.po = make("po_main", "po_single_face_scatterer", "frequency: ref(freq), scatterer: ref(main), method: po");
  return d;
}

}  // namespace bench_po
