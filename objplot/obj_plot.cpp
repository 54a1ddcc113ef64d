// objplot/obj_plot.cpp — plot-object base class: records, create, delete, set,
// and the dispatch to the plot-class modules.
#include "objplot/obj_plot.hpp"

#include <cmath>
#include <string>

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/om_error.hpp"
#include "objplot/coor_sys_plot.hpp"
#include "objplot/gtd_plot.hpp"
#include "objplot/output_points_plot.hpp"
#include "objplot/plate_plot.hpp"
#include "objplot/ray_plot.hpp"
#include "objplot/reflector_plot.hpp"
// source plots
#include "objplot/feed_plot.hpp"
#include "objplot/plane_wave_plot.hpp"
#include "objplot/source_plot.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source_interface.hpp"

namespace vexil::objplot {
namespace {

// Keeps one record per plot object in a slot table and hands the class-specific part of create,
// delete, set and draw to the module of the object's plot class. Text messages enter through
// obj_plot_message, which picks the handler by its word, while the draw and box entries are called
// with a record slot. The object manager holds the slot for each object number, so message
// handlers go from number to slot to record. Create must come first: it builds the attribute tree
// that set fills, and drawing and limits then read the plot status that set stores.
core::RecordStore<PlotObjectRecord> records;

// The plot classes this system builds, as the dispatch table knows them.
enum class PlotClass {
  // Result for a name that matches no plot class; create, delete, set and draw each report it as
  // an error.
  none,
  coor_sys_plot,
  reflector_plot,
  ray_element_plot,
  rays_from_point_sources,
  rays_from_plane_waves,
  rays_from_coordinate_systems,
  plate_plot,
  // source plots
  feed_plot,
  plot_feed_as_conical_horn,
  plane_wave_plot,
  // field points of the output objects; rays of the GTD objects
  output_points_plot,
  gtd_plot,
};
// Compares the trimmed name exactly, case included. A new plot class needs an entry in the enum, a
// line here and a case in each of the four dispatch switches.
PlotClass plot_class_of(const std::string& cls) {
  const std::string c = core::trim(cls);
  if (c == "coor_sys_plot") return PlotClass::coor_sys_plot;
  if (c == "reflector_plot") return PlotClass::reflector_plot;
  if (c == "ray_element_plot") return PlotClass::ray_element_plot;
  if (c == "rays_from_point_sources") return PlotClass::rays_from_point_sources;
  if (c == "rays_from_plane_waves") return PlotClass::rays_from_plane_waves;
  if (c == "rays_from_coordinate_systems") return PlotClass::rays_from_coordinate_systems;
  if (c == "plate_plot") return PlotClass::plate_plot;
  // source plots
  if (c == "feed_plot") return PlotClass::feed_plot;
  if (c == "plot_feed_as_conical_horn") return PlotClass::plot_feed_as_conical_horn;
  if (c == "plane_wave_plot") return PlotClass::plane_wave_plot;
  // Field points of the output objects; rays of the GTD objects.
  if (c == "output_points_plot") return PlotClass::output_points_plot;
  if (c == "gtd_plot") return PlotClass::gtd_plot;
  return PlotClass::none;
}

// Numbers of the members of the scatterer box, kept between calls.
std::vector<int> box_members;

// Hands back the result of plot_fatal, so a routine can report an error and return its failure
// status in one statement.
int fail(int obj_no, const char* tag, const std::string& text) {
  return plot::plot_fatal(obj_no, tag, text);
}

// A failed create or delete of a source plot class gets a line of the source
// plots under tag as well.
void source_plot_failed(const char* tag, const char* text, int obj_no, int& status) {
  // Does nothing on success. On failure the caller still adds its own line, so a failed source
  // plot is reported under both the source-plot tag and the general one.
  if (status != 0) status = fail(obj_no, tag, text);
}

using basic::registry_class;
using basic::registry_name;

}  // namespace

PlotObjectRecord* obj_plot_record(int slot) { return records.get(slot); }

// The number kept in the record must equal obj_no, so a slot that now holds another object's
// record is refused. After a null result slot may still be non-zero, so callers test the returned
// pointer and not the slot.
PlotObjectRecord* obj_plot_record_of(int obj_no, int& slot) {
  slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) return nullptr;
  PlotObjectRecord* r = records.get(slot);
  return r != nullptr && r->obj_no == obj_no ? r : nullptr;
}

int obj_plot_max_pointers() { return records.max_pointers(); }
int set_pointer() { return records.set_pointer(); }
// The result goes both into status and to the caller.
int del_pointer(int slot, int& status) { return status = records.del_pointer(slot); }
void obj_plot_reset_records() { records.clear(); }

int obj_plot_message(int obj_no, const std::string& message) {
  const std::string word = core::trim_right(basic::default_message(message));
  // At create time the object has no registry entry yet, so its name and class come from the
  // object manager's pending message; the other words look both up by object number.
  const bool create = word == "create";
  const std::string name = create ? objman::om_message_name() : registry_name(obj_no);
  const std::string cls = create ? core::trim(objman::om_message_class()) : registry_class(obj_no);
  int status = 1;
  bool known = true;
  if (create) {
    int n = 0;
    status = obj_plot_create(n, name, cls);
    // Passes the new object number back through the object manager, since this routine receives
    // obj_no by value and returns only a status.
    if (status == 0) objman::om_message_created(n);
  } else if (word == "delete") {
    status = obj_plot_del(obj_no, name, cls);
  } else if (word == "set") {
    status = obj_plot_set(obj_no, name, cls);
  } else if (word == "default") {
    status = obj_plot_default(obj_no, name, cls, message);
  } else {
    known = false;
  }
  // A handler that failed has already reported its own reason, except default, which can return 1
  // silently. This adds the general line and flags an internal error for unknown words and
  // failures alike.
  if (!known || status != 0) {
    core::internal_error = true;
    return fail(obj_no, "OBJ_PLOT_MESSAGE", "invalid message");
  }
  return 0;
}

int obj_plot_create(int& obj_no, const std::string& name, const std::string& cls) {
  const char* kTag = "OBJ_PLOT_CREATE";
  obj_no = 0;
  // The slot is reserved before om_new because the registry entry stores it; obj_plot_record_of
  // later reads it back from there.
  const int slot = records.set_pointer();
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    // No registry entry exists at this point, so only the slot has to be given back, and the error
    // is reported for object 0.
    records.del_pointer(slot);
    return fail(0, kTag, "Object not created");
  }
  PlotObjectRecord& r = *records.get(slot);
  // From here on obj_plot_record_of accepts the record, so this has to stand before the class
  // module is called.
  r.obj_no = obj_no;
  // A create that cannot finish leaves neither the registry entry nor the record.
  auto undo = [&](const std::string& text) {
    // The order matters: the error is reported while the object is still registered, the
    // attributes go before the record that holds them, and obj_no is cleared last because om_del
    // needs it.
    fail(obj_no, kTag, text);
    objio::object_delete(r.attributes);
    records.del_pointer(slot);
    objman::om_del(obj_no);
    obj_no = 0;
    return 1;
  };
  if (objio::object_structure_build(cls, objio::kTreeObject, r.attributes) != 0)
    return undo("Object not initialised");
  if (objman::get_object_class_path(obj_no, r.class_path) != 0)
    return undo("Unable to set class path");
  r.plot_status = true;
  r.member_count = 0;
  // The flag and the name list state the same thing and have to change together: all_objects is
  // true when the list is the single "all".
  r.all_objects = true;
  r.member_names = {"all"};
  int status = 0;
  switch (plot_class_of(cls)) {
    case PlotClass::coor_sys_plot:
      coor_plot_create(obj_no, cls, slot, status);
      break;
    case PlotClass::reflector_plot:
      refl_plot_create(obj_no, cls, slot, status);
      break;
    case PlotClass::ray_element_plot:
    case PlotClass::rays_from_point_sources:
    case PlotClass::rays_from_plane_waves:
    case PlotClass::rays_from_coordinate_systems:
      ray_plot_create(obj_no, cls, slot, status);
      break;
    case PlotClass::plate_plot:
      para_plot_create(obj_no, cls, slot, status);
      break;
    // source plots
    case PlotClass::feed_plot:
    case PlotClass::plot_feed_as_conical_horn:
      feed_plot_create(obj_no, cls, slot, status);
      source_plot_failed("SOURCE_PLOT_CREATE", "Object not created", obj_no, status);
      break;
    case PlotClass::plane_wave_plot:
      plane_wave_plot_create(obj_no, cls, slot, status);
      source_plot_failed("SOURCE_PLOT_CREATE", "Object not created", obj_no, status);
      break;
    case PlotClass::output_points_plot:
      output_plot_create(obj_no, cls, slot, status);
      break;
    case PlotClass::gtd_plot:
      gtd_plot_create(obj_no, cls, slot, status);
      break;
    case PlotClass::none:
      return undo("Class name not found");
  }
  // The undo does not call the delete routine of the plot class, so it covers only the attributes,
  // the record and the registry entry.
  if (status != 0) return undo("Object not created");
  return 0;
}

// Takes the object down in the reverse direction of create: class part, attributes, record,
// registry entry. The first failing step ends the routine and the later ones are not run.
int obj_plot_del(int obj_no, const std::string& name, const std::string& cls) {
  const char* kTag = "OBJ_PLOT_DEL";
  int slot = 0;
  PlotObjectRecord* r = obj_plot_record_of(obj_no, slot);
  if (r == nullptr) return fail(obj_no, kTag, "Object pointer not found");
  int status = 0;
  // The class module runs first, while the record and its attributes still exist.
  switch (plot_class_of(cls)) {
    case PlotClass::coor_sys_plot:
      coor_plot_del(obj_no, cls, slot, status);
      break;
    case PlotClass::reflector_plot:
      refl_plot_del(obj_no, cls, slot, status);
      break;
    case PlotClass::ray_element_plot:
    case PlotClass::rays_from_point_sources:
    case PlotClass::rays_from_plane_waves:
    case PlotClass::rays_from_coordinate_systems:
      ray_plot_del(obj_no, cls, slot, status);
      break;
    case PlotClass::plate_plot:
      para_plot_del(obj_no, cls, slot, status);
      break;
    // source plots
    case PlotClass::feed_plot:
    case PlotClass::plot_feed_as_conical_horn:
      feed_plot_del(obj_no, cls, slot, status);
      source_plot_failed("SOURCE_PLOT_DEL", "Object not deleted", obj_no, status);
      break;
    case PlotClass::plane_wave_plot:
      plane_wave_plot_del(obj_no, cls, slot, status);
      source_plot_failed("SOURCE_PLOT_DEL", "Object not deleted", obj_no, status);
      break;
    case PlotClass::output_points_plot:
      output_plot_del(obj_no, cls, slot, status);
      break;
    case PlotClass::gtd_plot:
      gtd_plot_del(obj_no, cls, slot, status);
      break;
    case PlotClass::none:
      return fail(obj_no, kTag, "Class name not found");
  }
  if (status != 0) return fail(obj_no, kTag, "Object not deleted");
  if (objio::object_delete(r->attributes) != 0) return fail(obj_no, kTag, "Object not deleted");
  // r must not be used after del_pointer. If freeing the slot fails, the registry entry is kept,
  // because om_del is then not reached.
  if (records.del_pointer(slot) != 0 || objman::om_del(obj_no) != 0)
    return fail(obj_no, kTag, "Object not deleted");
  // The registry entry is gone by now; name and cls still work because obj_plot_message fetched
  // them before the delete.
  core::mess_log(name, cls, "Object deleted");
  return 0;
}

int obj_plot_set(int obj_no, const std::string& name, const std::string& cls) {
  const char* kTag = "OBJ_PLOT_SET";
  auto set_fail = [&](const std::string& text) {
    // Besides reporting, each failure marks the object as not complete; scatterer_plot_limits
    // shows the same completeness state being used to skip members.
    fail(obj_no, kTag, text);
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  int slot = 0;
  PlotObjectRecord* r = obj_plot_record_of(obj_no, slot);
  if (r == nullptr) return set_fail("Object pointer not found");
  if (objio::object_input(name, r->attributes) != 0) return set_fail("Object data does not exist");
  // The automatic load plot keeps its plot status whatever the input says.
  if (core::trim(name) != "load_plot" && objio::is_defined(r->attributes, "plot_status")) {
    // get_gen_att returns a number and a text; the plot status is a word, so only the text is
    // used.
    double unused = 0;
    std::string value;
    if (objio::get_gen_att(r->attributes, "plot_status", unused, value) != 0)
      return set_fail("Object not set");
    core::write_log("");
    core::write_log(" Plot status is : " + core::trim(value));
    // Case does not matter, so "On" and "OFF" are accepted. Any other word fails before
    // plot_status is touched, which keeps its previous value.
    const std::string word = core::to_lower(core::trim(value));
    if (word != "on" && word != "off") return set_fail("Wrong plot status definition");
    r->plot_status = word == "on";
  }
  int status = 0;
  // Reached only with an accepted or absent plot status. If the class module fails below, a plot
  // status stored above is not rolled back.
  switch (plot_class_of(cls)) {
    case PlotClass::coor_sys_plot:
      coor_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::reflector_plot:
      refl_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::ray_element_plot:
    case PlotClass::rays_from_point_sources:
    case PlotClass::rays_from_plane_waves:
    case PlotClass::rays_from_coordinate_systems:
      ray_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::plate_plot:
      para_plot_set(obj_no, name, cls, status);
      break;
    // source plots
    case PlotClass::feed_plot:
    case PlotClass::plot_feed_as_conical_horn:
      feed_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::plane_wave_plot:
      plane_wave_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::output_points_plot:
      output_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::gtd_plot:
      gtd_plot_set(obj_no, name, cls, status);
      break;
    case PlotClass::none:
      return set_fail("Incorrect class");
  }
  if (status != 0) return set_fail("Object not set");
  return 0;
}

int obj_plot_default(int obj_no, const std::string& name, const std::string& cls,
                     const std::string& message) {
  int slot = 0;
  PlotObjectRecord* r = obj_plot_record_of(obj_no, slot);
  // Returns without a message of its own; obj_plot_message reports the failure.
  if (r == nullptr) return 1;
  return objio::object_default_message(name, cls, message, r->attributes);
}

namespace {
// Steps of the plot accuracy across the whole plot, at most (the automatic
// accuracy takes about 100).
constexpr double kMaxStepsAcross = 1e4;

// The curves step by the plot accuracy; finer than kMaxStepsAcross steps over
// the plot size it would ask for more segments than any drawing needs (and,
// with a tiny accuracy, for billions), so it is raised to that, with a warning.
void limit_plot_accuracy(int obj_no) {
  plot::PlotStream& s = plot::stream();
  // For a plot 10 m across the finest step is 10 / 1e4 = 0.001 m; an accuracy of 1e-6 m would ask
  // for ten million steps across and is raised to 0.001 m.
  const double finest = s.plot_size / kMaxStepsAcross;
  // An accuracy of 0 is not set: the primitives then take their finest fixed counts.
  if (!(std::isfinite(finest) && finest > 0.0) || !(s.accuracy > 0.0) || s.accuracy >= finest) return;
  // Changes the shared plot stream, so the raised value also holds for plot objects drawn later.
  // They then meet accuracy >= finest and give no second warning unless the plot size or the
  // accuracy changes.
  s.accuracy = finest;
  objman::error_mess = " Plot accuracy finer than the plot size / " +
                       std::to_string(static_cast<long long>(kMaxStepsAcross)) + "; " +
                       core::trim(core::fmt_g(finest, 14, 6)) + " meter is used";
  objman::om_error(obj_no, "OBJ_PLOT_GET_3D_PLOT", "WARNING", objman::error_mess);
}
}  // namespace

int obj_plot_get_3d_plot(const std::string& cls, int slot, int& status) {
  const PlotObjectRecord* r = records.get(slot);
  // Only the slot is passed in, so the number used in messages is the one the plot stream holds
  // for the current object.
  const int obj_no = plot::stream().obj_plot_no;
  if (r == nullptr) {
    status = 1;
    return fail(obj_no, "OBJ_PLOT_GET_3D_PLOT", "Invalid class name");
  }
  // An object switched off counts as success. status is not cleared here, so it keeps the value
  // the caller passed in.
  if (!r->plot_status) return 0;
  limit_plot_accuracy(obj_no);
  switch (plot_class_of(cls)) {
    case PlotClass::coor_sys_plot:
      coor_plot_get_3d_plot(slot, status);
      break;
    case PlotClass::reflector_plot:
      refl_plot_get_3d_plot(cls, slot, status);
      break;
    // source plots
    case PlotClass::feed_plot:
    case PlotClass::plot_feed_as_conical_horn:
      source_plot_get_3d_plot(SourcePlotKind::feed, cls, slot, status);
      break;
    case PlotClass::plane_wave_plot:
      source_plot_get_3d_plot(SourcePlotKind::plane_wave, cls, slot, status);
      break;
    case PlotClass::gtd_plot:
      source_plot_get_3d_plot(SourcePlotKind::gtd, cls, slot, status);
      break;
    case PlotClass::rays_from_point_sources:
      ray_plot_get_3d_plot(slot, status);
      break;
    case PlotClass::rays_from_plane_waves:
      ray_plane_plot_get_3d_plot(slot, status);
      break;
    case PlotClass::rays_from_coordinate_systems:
      ray_coor_plot_get_3d_plot(slot, status);
      break;
    case PlotClass::plate_plot:
      para_plot_get_3d_plot(slot, status);
      break;
    case PlotClass::output_points_plot:
      output_plot_get_3d_plot(slot, status);
      break;
    // Objects of this class can be created and set but have no drawing of their own, so a draw
    // request is refused like an unknown class.
    case PlotClass::ray_element_plot:
    case PlotClass::none:
      status = 1;
      return fail(obj_no, "OBJ_PLOT_GET_3D_PLOT", "Invalid class name");
  }
  if (status != 0) {
    // Whatever non-zero value the class module gave, the caller sees 1.
    status = 1;
    return fail(obj_no, "OBJ_PLOT_GET_3D_PLOT", " Error in plot");
  }
  return 0;
}

// A free slot, a plot that is off, and a class without a branch below all return 0 with found
// false, so callers must test found before reading box.
int obj_plot_limits(const std::string& cls, int slot, bool& found, PlotBox& box, int& status) {
  status = 0;
  found = false;
  const PlotObjectRecord* r = records.get(slot);
  if (r == nullptr || !r->plot_status) return 0;
  const std::string c = core::trim(cls);
  if (c == "coor_sys_plot") {
    coor_plot_limits(slot, found, box, status);
  } else if (c == "reflector_plot" || c == "reflector_with_holes_plot" || c == "plate_plot") {
    // Only members of this class, or derived from it, are gathered when the plot object covers all
    // objects.
    if (scatterer_plot_limits(slot, c == "plate_plot" ? "plate" : "reflector", found, box,
                              status) != 0)
      fail(plot::stream().obj_plot_no, "OBJ_PLOT_LIMITS", " Error in getting plot limits");
  } else if (c == "feed_plot") {
    // Source plots: the box of every feed that gives one. No feed kind has an
    // extent of its own today, so this finds none; a kind that gets one
    // widens the plot limits through its feed definition.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    // The six values come in the order of PlotBox, a minimum and a maximum for each axis in turn;
    // box is left untouched when nothing is found.
    sources::source_plot_limits(found, x0, x1, y0, y1, z0, z1);
    if (found) box = {x0, x1, y0, y1, z0, z1};
  }
  return status;
}

int scatterer_plot_limits(int slot, const std::string& related_class, bool& found, PlotBox& box,
                          int& status) {
  const char* kTag = "SCATTERER_PLOT_LIMITS";
  status = 0;
  found = false;
  PlotObjectRecord* r = records.get(slot);
  if (r == nullptr) return status = fail(0, kTag, "Plotter object does not exist");
  auto box_fail = [&](const char* text) { return status = fail(r->obj_no, kTag, text); };
  int n = r->member_count;
  if (r->all_objects) {
    // The list is asked for again on every call, so members created or deleted since the last one
    // are taken into account.
    if (objman::om_get_mem_derived(related_class, box_members, n) != 0)
      return box_fail("not able to get lens object indices");
    r->member_count = n;
  }
  for (int k = 0; k < n; ++k) {
    int member = 0;
    if (r->all_objects) {
      member = box_members[static_cast<std::size_t>(k)];
      std::string unused;
      // Used only as a test that the member still exists; the name itself is dropped.
      if (objman::om_get_name(member, unused) != 0) return box_fail("Plotter object does not exist");
    } else if (k >= static_cast<int>(r->member_names.size()) ||
               objman::om_get_no(r->member_names[static_cast<std::size_t>(k)], member) != 0) {
      return box_fail("Plotter object does not exist");
    }
    // Starts false, and the result of the query is not checked: a member not confirmed as complete
    // is skipped without an error.
    bool complete = false;
    objman::om_is_complete_recursive(member, complete);
    if (!complete) continue;
    // A member without a box is left out; its failure does not fail the
    // command, but a FATAL issued before it still does.
    const bool fatal_before = core::kal_lsi_fatal_issued();
    std::array<double, 6> local{};
    bool valid = false;
    if (scatterers::scatterer_limits(member, local, &valid) != 0) {
      if (!fatal_before) core::kal_lsi_fatal_remove();
      continue;
    }
    if (!valid) continue;
    int coor_sys = 0;
    core::Frame frame;
    if (scatterers::scatterer_coor_sys(member, coor_sys, &frame) != 0)
      return box_fail("Coordinate system not found");
    // The bits of corner choose minimum or maximum for x, y and z: corner 5 (binary 101) takes
    // local[1], local[2] and local[5], so x max, y min, z max. All eight are needed because in a
    // rotated frame any of them can be the outermost; a square of half side 1 turned by 45 degrees
    // about z reaches about 1.414 along x.
    for (int corner = 0; corner < 8; ++corner) {
      const core::Vec3 p{local[corner & 1], local[2 + ((corner >> 1) & 1)],
                         local[4 + ((corner >> 2) & 1)]};
      core::Vec3 g{};
      core::vtrans_p_d(frame, core::kPointToBase, p, g);
      for (int i = 0; i < 3; ++i) {
        if (!found) {
          box[2 * i] = box[2 * i + 1] = g[i];
        } else {
          box[2 * i] = std::min(box[2 * i], g[i]);
          box[2 * i + 1] = std::max(box[2 * i + 1], g[i]);
        }
      }
      // Set only after all three axes are stored. Setting it inside the axis loop would make y and
      // z of the first corner compare against unset box values.
      found = true;
    }
  }
  return status;
}

// False can mean a named member list or a missing record; status tells the two apart.
bool obj_plot_all_ref(int obj_no, int& status) {
  int slot = 0;
  const PlotObjectRecord* r = obj_plot_record_of(obj_no, slot);
  if (r == nullptr) {
    status = fail(obj_no, "OBJ_PLOT_ALL_REF", "Object pointer not found");
    return false;
  }
  status = 0;
  return r->all_objects;
}

}  // namespace vexil::objplot
