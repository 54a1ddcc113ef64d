// app/main_modules.cpp — start-up joining of the layers: the registry's report
// routine for the lower folders, and the class modules' message routines. A
// new class module adds its line here, in the order of the routing list:
//   coor_sys, scatterer, surface, rim, source, wavelength, plot_settings and
//   d3_plot (both d3_plot_message), obj_plot, view, field_storage, real_variable.
// Part of the program's own top (it may include every folder); built into a
// library of its own so that the test programs reach it as well.
#include "app/main_modules.hpp"

#include "basic/coor_sys.hpp"
#include "basic/real_variable.hpp"
#include "basic/surface.hpp"
#include "basic/wavelength.hpp"
#include "fieldout/field_storage.hpp"
#include "classdef/idl_query.hpp"
#include "core/navigator_registry.hpp"
#include "core/output_file_summary.hpp"
#include "objio/common_messages.hpp"
#include "objio/frontend_records_in.hpp"
#include "objman/class_modules.hpp"
#include "objman/file_access.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "sources/source.hpp"
#include "sources/current_kind.hpp"
#include "sources/old_generation.hpp"
#include "objman/object_files.hpp"
#include "po/current.hpp"
#include "po/po_convergence.hpp"
#include "fieldout/field_points.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/auto_plot_objects.hpp"
#include "plot/plot_settings.hpp"
#include "plot/view.hpp"
#include "objman/object_manager.hpp"

namespace vexil::app {

namespace {

// The navigator's view of the registry and the class definitions.
core::NavigatorRegistry navigator_queries() {
  core::NavigatorRegistry r;
  r.max_obj_index = &objman::om_max_obj_index;
  r.get_status = &objman::om_get_status;
  r.get_name = &objman::om_get_name;
  r.get_class = &objman::om_get_class;
  r.is_complete = &objman::om_is_complete;
  r.find_class = [](const std::string& cls) {
    bool found = false;
    std::string found_name;
    classdef::idl_find_class(cls, found, found_name);
    return found;
  };
  r.goto_parent = [](std::string& parent) {
    if (classdef::idl_goto_parent() != 0) return false;
    classdef::idl_name_get(parent);
    return true;
  };
  r.all_functions = &classdef::idl_all_functions;
  r.max_fnci_index = &objman::om_max_fnci_index;
  r.get_fnci_class = &objman::om_get_fnci_class;
  r.get_fnci_name = &objman::om_get_fnci_name;
  r.fnci_is_active = &objman::om_fnci_is_active;
  r.files_used = [](int& count, std::string& items) {
    int width = 0;
    count = 0;
    objman::om_show_all_files_used(true, true, &count, &width, &items);
  };
  return r;
}

}  // namespace

void install_modules() {
  core::navigator_registry_set(navigator_queries());
  // Output-file summary entries name their object.
  core::set_output_file_summary_name_lookup(&objman::om_get_name_ext);
  // Reports of the folders below the registry name their object.
  objman::om_install_report_hooks();
  // The registry reads, writes and answers the common messages through the
  // object-file layer; front-end data records reach its object input.
  objio::objio_install_object_io_hooks();
  objio::objio_install_chan_input();
  objman::om_register_class_module("coor_sys", &basic::coor_sys_message);
  objman::om_register_class_module("scatterer", &scatterers::scatterer_message);
  objman::om_register_class_module("surface", &basic::surface_message);
  objman::om_register_class_module("rim", &scatterers::rim_message);
  objman::om_register_class_module("source", &sources::source_message);
  sources::source_install_current_kind(po::current_kind_routines());  // the source class routes to it
  // The PO automatic convergence takes test points from the field output objects.
  po::po_install_field_storage_test_points(&fieldout::field_storage_test_points);
  objman::om_register_class_module("wavelength", &basic::wavelength_message);
  objman::om_register_class_module("plot_settings", &plot::d3_plot_message);
  objman::om_register_class_module("d3_plot", &plot::d3_plot_message);
  objman::om_register_class_module("obj_plot", &objplot::obj_plot_message);
  // The plot-file writer draws and measures the plot objects through the base class.
  plot::d3_plot_install_plot_objects(
      {&objplot::obj_plot_get_3d_plot, &objplot::obj_plot_limits, &objplot::obj_plot_all_ref});
  objman::om_register_class_module("view", &plot::view_message);
  // The object manager's automatic plot objects and the views' part in deletes.
  objman::om_install_plot_framework(
      {&plot::d3_plot_create_plot_objects, &plot::view_an_object_is_being_deleted});
  objman::om_register_class_module("field_storage", &fieldout::field_storage_message);
  objman::om_register_class_module("real_variable", &basic::real_variable_message);
  // Users of an incomplete real variable become incomplete after new data.
  objman::om_register_set_followup(&basic::real_variable_depending_incomplete);
  // Objects read under an old PO class name are remembered for the PO set.
  objman::om_install_old_class_list(
      [](int mode, int obj_no, const std::string& cls, const std::string& action) {
        sources::vexil8_patch_2(mode, obj_no, cls, action);
      });
}

}  // namespace vexil::app
