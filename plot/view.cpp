// plot/view.cpp — the view class: records, create, delete, set, the update
// through the display list, the automatic plot objects of a view and the
// answers about automatic plot classes.
#include "plot/view.hpp"

#include <algorithm>
#include <cmath>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/units_constants.hpp"
#include "classdef/idl_query.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/result_reports.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_setters.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "plot/plot_settings.hpp"

namespace vexil::plot {
namespace {

core::RecordStore<ViewRecord> records;
// Must follow the number of live views, because view_an_object_is_being_deleted does nothing while
// it is zero.
int n_views = 0;
int current_view_dimension = 3;  // of the view last updated or set to "2d"/"3d"


// The row number indexes auto_flags, while the last column is a 1-based position in show and in
// the show_hide attribute. The two differ: reflector is row 3 but its switch is show[0]. Row order
// also decides which ancestor wins in auto_row_for.
const std::array<AutoViewClass, kAutoViewClasses> kTable = {{
    {"coor_sys", "coor_sys_plot", "Coordinate systems", 2},
    {"source", "feed_plot", "Feeds", 3},
    {"plane_wave", "plane_wave_plot", "Plane waves", 6},
    {"reflector", "reflector_plot", "Reflectors", 1},
    {"parallelogram", "plate_plot", "Plates", 5},
    {"field_storage", "output_points_plot", "Output points (cuts, grids)", 4},
}};

// Arguments of the two questions, built on first use.
struct Arguments {
  // Also tells view_reset_records whether there is a tree to delete.
  bool built = false;
  objio::object_structure tree;
};
Arguments is_auto_args, display_name_args;

int fail(int obj_no, const char* tag, const std::string& text, bool internal = false) {
  return plot_fatal(obj_no, tag, text, internal);
}

using basic::registry_class;
using basic::registry_name;

// Trims and lowers the name before comparing, so " Feed_Plot " finds row 1; a class outside the
// table gives -1.
int row_of_plot_class(const std::string& cls) {
  const std::string c = core::to_lower(core::trim(cls));
  for (int i = 0; i < kAutoViewClasses; ++i)
    if (c == kTable[static_cast<std::size_t>(i)].plot_class) return i;
  return -1;
}

bool class_defined(const std::string& cls) {
  bool found = false;
  std::string found_name;
  classdef::idl_find_class(cls, found, found_name);
  return found;
}

// The query takes the ancestor first, the reverse of this helper's own argument order.
bool derives_from(const std::string& cls, const std::string& ancestor) {
  bool flag = false;
  classdef::idl_obj_inherit(ancestor, core::trim(cls), flag);
  return flag;
}

// The names of a tree's sequence attribute "objects" (empty when it has none).
std::vector<std::string> object_names(const objio::object_structure& tree) {
  std::vector<std::string> names;
  if (objio::find_attribute_index(tree, "objects") < 0) return names;
  std::vector<double> values;
  int n = 0;
  // A failed read gives the same empty list as a missing attribute, so callers cannot tell the two
  // apart.
  if (objio::get_seq_att(tree, "objects", values, names, n) != 0) return {};
  names.resize(static_cast<std::size_t>(std::max(0, n)));
  for (std::string& s : names) s = core::trim(s);
  return names;
}

int put_names(const std::string& target, objio::object_structure& tree,
              const std::vector<std::string>& names) {
  int status = 0;
  // The sequence setter takes numbers and texts side by side; the zeros just match the length of
  // the names.
  const std::vector<double> values(names.size(), 0.0);
  objio::put_seq_att(target, tree, "objects", values, names, static_cast<int>(names.size()),
                     status);
  return status;
}

// Hands a changed tree back and runs the object's set over it as it stands.
int set_over_tree(int obj_no, objio::object_structure* tree) {
  objio::object_set_data(tree);
  // With the flag off, the set works on the tree handed over above. It is switched on again before
  // the status is returned, so that a failed set does not leave it off.
  objio::objio_input_flag_set(false);
  int k = obj_no;
  const int st = objman::om_message(k, registry_name(obj_no), registry_class(obj_no), "set", 'O');
  objio::objio_input_flag_set(true);
  return st;
}

// The 132-character answer of a question.
void answer(const std::string& text) {
  const std::string a = core::fixed_text(text, 132);
  core::answer_write(a.data(), a.size());
  core::chan_waiting_data = true;
}

// The "class_name" argument of a question, lower case; false after a report.
bool question_argument(int obj_no, const char* command, Arguments& args, std::string& value) {
  const char* kTag = "VIEW_IS_AUTO_CLASS";
  // fail returns 1, so comparing it with 0 reports the error and yields false in one expression;
  // the refusals below use the same form.
  if (!core::lsi_background) return fail(obj_no, kTag, "This function is an internal function") == 0;
  if (view_record_of(obj_no) == nullptr) return fail(obj_no, kTag, "Illegal class name", true) == 0;
  // The tree is built once per question and kept; later calls just fill it with new input. The
  // flag goes up after a successful build, so a failed build is tried again next time.
  if (!args.built) {
    if (objio::object_structure_build(command, objio::kTreeArguments, args.tree) != 0)
      return fail(obj_no, kTag, "Illegal class name", true) == 0;
    args.built = true;
  }
  if (objio::object_input(registry_name(obj_no), args.tree) != 0)
    return fail(obj_no, kTag, "Illegal class name", true) == 0;
  core::task_set_command(command);
  core::task_increment();
  double unused = 0;
  std::string text;
  if (!objio::is_defined(args.tree, "class_name") ||
      objio::get_gen_att(args.tree, "class_name", unused, text) != 0)
    return fail(obj_no, kTag, "Argument class_name missing") == 0;
  value = core::to_lower(core::trim(text));
  return true;
}

}  // namespace

const std::array<AutoViewClass, kAutoViewClasses>& auto_plot_classes() { return kTable; }

ViewRecord* view_record_of(int obj_no) {
  int slot = 0;
  return basic::object_record(records, obj_no, slot);
}

// An object without a view record gives 0, which no view holds: creation sets 1 and view_set
// clamps to at least 1.
int view_resolution_index_of(int obj_no) {
  const ViewRecord* r = view_record_of(obj_no);
  return r != nullptr ? r->resolution_index : 0;
}

int set_pointer() {
  ++n_views;
  return records.set_pointer();
}

// Statuses 1 and 2 mean that no slot was freed, so the view count stays as it was.
int del_pointer(int slot, int& status) {
  status = records.del_pointer(slot);
  if (status == 1) {
    fail(0, "DEL_POINTER", "Pointer does not exist");
  } else if (status == 2) {
    fail(0, "DEL_POINTER", "Pointer not in use");
  } else {
    --n_views;
  }
  return status;
}

int view_count() { return n_views; }
int view_current_dimension() { return current_view_dimension; }

void view_reset_records() {
  // The stream may still point at the plot definition inside a view record, so it goes back to its
  // own before the records are cleared.
  use_default_def_plot();
  records.clear();
  n_views = 0;
  current_view_dimension = 3;
  for (Arguments* a : {&is_auto_args, &display_name_args}) {
    if (a->built) objio::object_delete(a->tree);
    *a = Arguments{};
  }
}

int view_message(int obj_no, const std::string& message) {
  const char* kTag = "VIEW_MESSAGE";
  const std::string word = core::trim_right(basic::default_message(message));
  const bool create = word == "create";
  // On create there is no object to ask yet, so the class comes from the message being handled;
  // for the other messages the registry knows it.
  const std::string cls = create ? core::trim(objman::om_message_class()) : registry_class(obj_no);
  std::string root;
  // The test is on the top-level ancestor, so classes derived from view are accepted too.
  if (objman::get_level_name(cls, 1, root) != 0 || core::trim(root) != "view")
    return fail(obj_no, kTag, "Illegal class name", true);
  int status = 0;
  if (create) {
    int n = 0;
    status = view_create(objman::om_message_name(), cls, n);
    if (status == 0) objman::om_message_created(n);
  } else if (word == "update_view") {
    status = view_update(obj_no, false);
  } else if (word == "draw_view") {
    status = view_update(obj_no, true);
  } else if (word == "is_auto_class") {
    status = view_is_auto_class(obj_no);
  } else if (word == "auto_class_display_name") {
    status = view_auto_class_display_name(obj_no);
  } else if (word == "delete") {
    status = view_del(obj_no);
  } else if (word == "set") {
    status = view_set(obj_no);
  } else if (word == "default") {
    // Gets the message as it came in, not the word derived from it.
    status = view_default(obj_no, message);
  } else {
    // An unknown message is reported but counts as handled: the result is 0.
    core::illegal_message(registry_name(obj_no), cls, message);
    return 0;
  }
  // Adds a general report behind the specific one of the routine that failed.
  if (status != 0) return fail(obj_no, kTag, "Not able to execute message.");
  return 0;
}

int view_default(int obj_no, const std::string& message) {
  return basic::record_default(records, obj_no, message);
}

int view_create(const std::string& name, const std::string& cls, int& obj_no) {
  const char* kTag = "VIEW_CREATE";
  // Counted before the record exists; the failure branch below takes it back.
  ++n_views;
  ViewRecord* r = basic::create_record(records, name, cls, obj_no);
  if (r == nullptr) {
    // With no text in the registry's error buffer the report reads "View - object not created".
    const std::string reason = core::trim(objman::error_mess).empty()
                                   ? std::string("View")
                                   : core::trim(objman::error_mess);
    // A positive number means the object reached the registry although its creation failed. The
    // slot is read from there first, then the attributes, the slot and the registry entry are
    // given up in that order.
    if (obj_no > 0) {
      int slot = 0;
      objman::om_get_pointer(obj_no, slot);
      ViewRecord* half = records.get(slot);
      if (half != nullptr) objio::object_delete(half->attributes);
      // Calls the store directly rather than del_pointer above, which would lower n_views a second
      // time.
      records.del_pointer(slot);
      objman::om_del(obj_no);
    }
    --n_views;
    obj_no = 0;
    return fail(0, kTag, reason + " - object not created");
  }
  r->complete = false;
  r->members.clear();
  r->resolution_index = 1;
  r->dimension = 3;
  r->auto_flags.fill(false);
  // Indexed by show_hide position, not by table row: the one false is position 4, so output point
  // plots start hidden.
  r->show = {true, true, true, false, true, true};
  r->display_list.reset();
  r->def_plot = DefPlot{};
  r->def_plot.coor_sys = " ";
  // Zero lets the first update treat the objects already present as new when it looks for
  // automatic plots to create.
  r->last_update_time = 0;
  objman::om_set_complete(obj_no, true);
  core::mess_log(name, cls, "Object created");
  return 0;
}

int view_del(int obj_no) {
  const char* kTag = "VIEW_DEL";
  int slot = 0;
  ViewRecord* r = basic::object_record(records, obj_no, slot);
  if (r == nullptr) return fail(obj_no, kTag, "Illegal class name - object not deleted");
  // Walks a copy, so the loop stays valid if deleting a plot object changes the view's own member
  // list.
  for (int m : std::vector<int>(r->members)) {
    if (!objman::om_object_exists(m)) continue;
    int k = m;
    // A member that cannot be deleted must not leave the run marked fatal, but a fatal state from
    // before this call has to survive. Hence it is noted first and removed only when it is new.
    const bool fatal_before = core::kal_lsi_fatal_issued();
    if (objman::om_message(k, registry_name(m), registry_class(m), "delete", 'O') != 0 &&
        !fatal_before)
      core::kal_lsi_fatal_remove();
  }
  r->members.clear();
  display_list_delete_tree(r->display_list);
  // The record is about to go; without this the stream would keep a pointer into it.
  if (stream().p_def_plot == &r->def_plot) use_default_def_plot();
  objman::om_mess_log(obj_no, "Object deleted");
  int st = 0;
  // The steps run left to right and stop at the first failure, so the registry entry is the last
  // to go.
  if (objio::object_delete(r->attributes) != 0 || del_pointer(slot, st) != 0 ||
      objman::om_del(obj_no) != 0)
    return fail(obj_no, kTag, "Unable to delete object pointer - object not deleted", true);
  return 0;
}

int view_set(int obj_no) {
  const char* kTag = "VIEW_SET";
  int slot = 0;
  ViewRecord* r = basic::object_record(records, obj_no, slot);
  // Every refusal goes through here, so that the record and the registry agree that the view is
  // incomplete. It also serves the case where there is no record.
  auto set_fail = [&](const std::string& text, bool internal) {
    fail(obj_no, kTag, text, internal);
    if (r != nullptr) r->complete = false;
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  if (r == nullptr) return set_fail("Illegal class name", true);
  std::string reason;
  if (!basic::set_input(obj_no, r->attributes, reason)) return set_fail("Illegal class name", true);
  objio::object_structure& tree = r->attributes;
  double value = 0;
  std::string text;
  // Each attribute is applied just when it is defined; those left out keep the value the record
  // already has.
  if (objio::is_defined(tree, "objects")) {
    // Rebuilt from the start, so the list follows the order of the attribute; a refusal part way
    // leaves a shortened list in a view marked incomplete.
    r->members.clear();
    std::vector<double> values;
    std::vector<std::string> names;
    int n = 0;
    if (objio::get_seq_att(tree, "objects", values, names, n) != 0)
      return set_fail("Illegal class name", true);
    core::write_log("");
    core::write_log(" Number of objects : " + core::fmt_count(n, 6));
    if (n <= 0) return set_fail("No objects specified", false);
    core::write_log("");
    core::write_log(" Definition of objects   :");
    core::write_log("  No.  Name");
    for (int i = 0; i < n; ++i) {
      const std::string nm = core::trim(names[static_cast<std::size_t>(i)]);
      int k = 0;
      // Only a name that yields no number at all is refused. Whether the number stands for an
      // existing object is checked at update time by visible_members.
      if (objman::om_get_no_create(nm, k) != 0 && k == 0)
        return set_fail("Not able to allocate memory", true);
      r->members.push_back(k);
      core::write_log(core::fmt_count(i + 1, 5) + "  " + nm);
    }
    core::write_log("");
  }
  if (objio::is_defined(tree, "show_hide")) {
    std::vector<double> values;
    std::vector<std::string> words;
    int n = 0;
    if (objio::get_seq_att(tree, "show_hide", values, words, n) != 0)
      return set_fail("Illegal struct specification", true);
    // The words are matched by position, so a shorter or longer list would leave switches without
    // a meaning and is refused.
    if (n != kAutoViewClasses) return set_fail("Illegal struct specification", true);
    for (int i = 0; i < n; ++i) {
      const std::string w = core::to_lower(core::trim(words[static_cast<std::size_t>(i)]));
      if (w == "show") r->show[static_cast<std::size_t>(i)] = true;
      else if (w == "hide") r->show[static_cast<std::size_t>(i)] = false;
      else return set_fail("Illegal show_hide word " + core::trim(words[static_cast<std::size_t>(i)]) +
                           " (show or hide)", false);
    }
  }
  if (objio::is_defined(tree, "resolution_index")) {
    if (objio::get_gen_att(tree, "resolution_index", value, text) != 0)
      return set_fail("Illegal class name", true);
    // The accuracy is divided by the index: below 1 it counts as 1.
    const long rounded = std::lround(value);
    // Rounded before it is clamped: 2.6 gives 3, while 0.4 and -5 both give 1, which keeps the
    // division in size_scene away from zero.
    const int index = static_cast<int>(std::clamp<long>(rounded, 1, 1000000));
    // The drawing accuracy depends on the index, so the stored drawing no longer fits once it
    // changes.
    if (index != r->resolution_index && r->display_list) display_list_delete_tree(r->display_list);
    r->resolution_index = index;
  }
  if (objio::is_defined(tree, "dimension")) {
    if (objio::get_gen_att(tree, "dimension", value, text) != 0)
      return set_fail("Illegal class name", true);
    const std::string w = core::to_lower(core::trim(text));
    if (w == "3d") r->dimension = 3;
    else if (w == "2d") r->dimension = current_view_dimension = 2;
    else return set_fail("Invalid dimension specification", false);
  }
  if (objio::is_defined(tree, "coor_sys")) {
    if (objio::get_gen_att(tree, "coor_sys", value, text) != 0)
      return set_fail("Illegal class name", true);
    int k = 0;
    // A blank name leaves k at 0, the global system; otherwise only a name without a number is
    // refused.
    if (!core::trim(text).empty() && objman::om_get_no_create(core::trim(text), k) != 0 && k == 0)
      return set_fail("Illegal class name", true);
    // Everything in the list was drawn in the old system, so a change of system drops it.
    if (k != r->def_plot.coor_sys_no) display_list_delete_tree(r->display_list);
    r->def_plot.coor_sys_no = k;
    r->def_plot.coor_sys = core::trim(text).empty() ? std::string(" ") : core::trim(text);
  }
  r->complete = true;
  objman::om_set_complete(obj_no, true);
  return 0;
}

int view_create_object(int view_no, const std::string& name, const std::string& plot_class,
                       const std::string& attribute) {
  const char* kTag = "VIEW_CREATE_OBJECT";
  const std::string cls = core::to_lower(core::trim(plot_class));
  const std::string nm = core::trim(name);
  int existing = 0;
  // A name already in the registry ends the call with success, and the existing object is not
  // added to this view.
  if (objman::om_get_no(nm, existing) == 0) return 0;
  int k = 0;
  if (objman::om_message(k, nm, cls, "create", 'O') != 0 || objman::om_get_no(nm, k) != 0)
    return fail(view_no, kTag, "Unable to create " + nm);
  objio::object_structure* tree = nullptr;
  if (objio::object_get_data(k, tree) != 0 || tree == nullptr)
    return fail(view_no, kTag, "Unable to create " + nm);
  if (!core::trim(attribute).empty()) {
    int status = 0;
    // The attribute named by the caller becomes a sequence of the single word "all".
    objio::put_seq_att(nm, *tree, core::trim(attribute), {0.0}, {"all"}, 1, status);
  }
  // The plot object is set before the view's list names it, so the view does not take in an object
  // whose settings were refused.
  if (set_over_tree(k, tree) != 0) return fail(view_no, kTag, "Unable to create " + nm);
  objio::object_structure* view_tree = nullptr;
  if (objio::object_get_data(view_no, view_tree) != 0 || view_tree == nullptr)
    return fail(view_no, kTag, "Could not allocate memory");
  std::vector<std::string> names = object_names(*view_tree);
  names.push_back(nm);
  if (put_names(registry_name(view_no), *view_tree, names) != 0)
    return fail(view_no, kTag, "Could not allocate memory");
  // Running the view's set over the longer list is what brings the new object into the record's
  // members; this function does not touch them itself.
  return set_over_tree(view_no, view_tree);
}

namespace {

constexpr const char* kUpdateTag = "VIEW_UPDATE";

// What ended an update early: reported once the update is over.
struct UpdateStop {
  // Null means the update ran to its end; view_update reports just when there is a text.
  const char* text = nullptr;
  bool internal = false;
};

// A plot object of the view to draw. Drawing groups: 0 other plot objects,
// 1 automatic classes naming their members, 2 automatic classes over all
// objects of their kind.
struct Member {
  int obj_no, slot;
  std::string cls;
  int group;
};

// The view's settings into the stream; the display list is dropped when the
// view's coordinate system changed since the last update or all is to be
// drawn. Returns the view's coordinate system.
int begin_update(ViewRecord& r, bool draw_all, PlotStream& s) {
  // size_scene divides by this index, so it must be in the stream before the scene is sized.
  s.view_resolution_index = r.resolution_index;
  current_view_dimension = r.dimension;
  const int cs = r.def_plot.coor_sys_no;
  if (cs > 0 && objman::om_object_exists(cs)) {
    int own = 0, refs = 0;
    // The later of the system's own change and that of its references counts, so a change further
    // down the chain of systems also drops the list.
    if (objman::om_get_updtime_r(cs, own, refs) == 0 && std::max(own, refs) > r.last_update_time)
      display_list_delete_tree(r.display_list);
  }
  if (draw_all) display_list_delete_tree(r.display_list);
  core::task_set_command(draw_all ? "draw_view" : "update_view");
  return cs;
}

// The table row whose automatic plot class object n of class ocls asks for:
// its own related class unless that row is done, else the first row not done
// whose related class it derives from; -1 for none.
int auto_row_for(const std::string& ocls, const ViewRecord& r) {
  // An exact match settles the matter even when its row is done: the answer is then -1 and no
  // ancestor is tried, so such an object does not lead to a second, more general plot.
  for (int i = 0; i < kAutoViewClasses; ++i)
    if (ocls == kTable[static_cast<std::size_t>(i)].related_class)
      return r.auto_flags[static_cast<std::size_t>(i)] ? -1 : i;
  // When a class derives from several related classes, the first open row in table order wins.
  for (int i = 0; i < kAutoViewClasses; ++i)
    if (!r.auto_flags[static_cast<std::size_t>(i)] &&
        derives_from(ocls, kTable[static_cast<std::size_t>(i)].related_class))
      return i;
  return -1;
}

// Creates the automatic plot objects for the kinds of objects created since
// the last update. Returns the view's record afterwards (null when it is gone).
ViewRecord* create_auto_plot_objects(int obj_no, ViewRecord* r) {
  // Automatic plots already among the members close their rows, so the view does not get a second
  // one of the same class.
  for (int m : r->members) {
    std::string mcls;
    if (objman::om_get_class(m, mcls) != 0) continue;
    const int row = row_of_plot_class(mcls);
    if (row >= 0) r->auto_flags[static_cast<std::size_t>(row)] = true;
  }
  bool created_any = false;
  const int last = r->last_update_time;
  const std::string view_name = registry_name(obj_no);
  // The upper end is read again on each pass, because the plot objects created in the loop can
  // raise it.
  for (int n = 1; n <= objman::om_max_obj_index(); ++n) {
    if (!objman::om_object_exists(n)) continue;
    int born = 0;
    // An object born at the very time of the last update still counts as new, since it may have
    // been made after that update ran.
    if (objman::om_get_creation_time(n, born) != 0 || born < last) continue;
    const int row = auto_row_for(registry_class(n), *r);
    if (row < 0) continue;
    const AutoViewClass& a = kTable[static_cast<std::size_t>(row)];
    // A plot class the class file does not define yet has nothing to create.
    if (!class_defined(a.plot_class)) continue;
    const std::string base = core::trim(view_name) + "_" + a.plot_class;
    std::string name = base;
    int taken = 0;
    // Tries names until one is free: for a view v and feeds these are v_feed_plot, v_feed_plot_1,
    // v_feed_plot_2 and so on.
    for (int i = 1; objman::om_get_no(name, taken) == 0; ++i) name = base + "_" + std::to_string(i);
    // The status is not used: the row is closed below either way, so a failed creation is not
    // repeated for the next object of that kind.
    view_create_object(obj_no, name, a.plot_class, " ");
    // Creating the object runs the view's own set, so the record is looked up afresh instead of
    // trusting the old pointer.
    r = view_record_of(obj_no);
    if (r == nullptr) return nullptr;
    r->auto_flags[static_cast<std::size_t>(row)] = true;
    created_any = true;
  }
  if (created_any) {
    // One two-word record for the whole update, however many objects were created.
    ChannelRecord rec;
    rec.put_i(kRecordAutoObjects);
    rec.put_i(0);
    chan_append(rec);
  }
  return r;
}

// The members to draw, in member order, with their drawing groups; hidden
// automatic classes are left out. False when a member is no object.
bool visible_members(const ViewRecord& r, const PlotObjectHooks& hooks, std::vector<Member>& visible) {
  for (int m : r.members) {
    std::string mcls;
    // One member that is no object ends the whole collection, not just its own entry.
    int slot = 0;
    if (!objman::om_object_exists(m) || objman::om_get_class(m, mcls) != 0 ||
        objman::om_get_pointer(m, slot) != 0)
      return false;
    mcls = core::trim(mcls);
    const int row = row_of_plot_class(mcls);
    int g = 0;
    if (row >= 0) {
      // The position counts from 1, the switches from 0. A hidden class is left out here and so
      // adds neither to the scene's size nor to the drawing.
      const int pos = kTable[static_cast<std::size_t>(row)].show_hide_position;
      if (!r.show[static_cast<std::size_t>(pos - 1)]) continue;
      int st = 0;
      // Group 2 needs a hook that answers yes without an error; a missing or failing hook puts the
      // automatic plot in group 1.
      g = hooks.all_ref != nullptr && hooks.all_ref(m, st) && st == 0 ? 2 : 1;
    }
    visible.push_back({m, slot, mcls, g});
  }
  return true;
}

// The scene's size from the limits of the visible members (a member whose
// limits fail adds nothing and leaves no error) and the drawing accuracy.
void size_scene(const std::vector<Member>& visible, const PlotObjectHooks& hooks, PlotStream& s) {
  bool any = false;
  std::array<double, 6> scene{};
  for (const Member& x : visible) {
    s.obj_plot_no = x.obj_no;
    bool found = false;
    std::array<double, 6> box{};
    int st = 0;
    const bool fatal_before = core::kal_lsi_fatal_issued();
    // Switched off around this one call, because a member without usable limits is no error of the
    // view.
    core::lsi_disable_view_errors = true;
    const int rc = hooks.limits != nullptr ? hooks.limits(x.cls, x.slot, found, box, st) : 1;
    core::lsi_disable_view_errors = false;
    if (rc != 0 || st != 0) {
      // Clears only a fatal state raised by this member; an earlier one stays.
      if (!fatal_before) core::kal_lsi_fatal_remove();
      continue;
    }
    if (found) widen_box(scene, any, box);
  }
  double d2 = 0.0;
  // The box holds a lower and an upper value per axis, so this sums the squared edges: 3 by 4 by 0
  // gives 25 and a plot size of 5.
  if (any)
    for (int k = 0; k < 6; k += 2) d2 += (scene[k + 1] - scene[k]) * (scene[k + 1] - scene[k]);
  // Caps the size at 1e6, the root of 1e12, so that one far-off member cannot coarsen the accuracy
  // without bound.
  d2 = std::min(d2, 1e12);
  // An empty scene or a single point counts as size 1, which keeps the accuracy above zero.
  s.plot_size = any && d2 > 0.0 ? std::sqrt(d2) : 1.0;
  // One per cent of the size, made a round number, then divided by the index: size 5 at index 2
  // gives half of nice_number(0.05).
  s.accuracy = basic::nice_number(s.plot_size * 0.01) / s.view_resolution_index;
}

// Draws the visible members group by group in the view's coordinate system
// cs; a failed drawing is a view error.
void draw_members(int obj_no, ViewRecord& r, int cs, const std::vector<Member>& visible,
                  const PlotObjectHooks& hooks, PlotStream& s) {
  // A missing system is raised as a view error, but the drawing goes on: the loop below then uses
  // system 0, the global one.
  if (cs > 0 && !objman::om_object_exists(cs)) {
    display_list_note_fatal_state();
    fail(obj_no, kUpdateTag, "View coordinate system does not exist. Change view settings.");
    display_list_raise_error();
  }
  // Three passes, so that the groups are drawn in order while members of one group keep the order
  // of the view's list.
  for (int g = 0; g < 3; ++g) {
    for (const Member& x : visible) {
      if (x.group != g) continue;
      // Sets the frame in the record the stream points to, which the plot transforms read. A
      // member is skipped when the frame cannot be found.
      if (basic::coor_global(cs > 0 && objman::om_object_exists(cs) ? cs : 0, r.def_plot.plot_frame) != 0)
        continue;
      s.obj_plot_no = x.obj_no;
      // Noted before the hook runs, so that the state on entry is known if an error has to be
      // raised after it.
      display_list_note_fatal_state();
      int st = 0;
      const int rc = hooks.get_3d_plot != nullptr ? hooks.get_3d_plot(x.cls, x.slot, st) : 1;
      if (rc != 0 || st != 0) display_list_raise_error();
    }
  }
}

// The phases of an update while it is in progress: the automatic plot
// objects, the visible members, the scene's size and the drawing.
UpdateStop run_update(int obj_no, bool draw_all, bool fatal_at_start) {
  ViewRecord* r = view_record_of(obj_no);
  if (r == nullptr) return {"Illegal class name", true};
  PlotStream& s = stream();
  const int cs = begin_update(*r, draw_all, s);
  // If the clock has not moved since the last update, the search through the registry is skipped.
  if (objman::om_vexil_time() > r->last_update_time) {
    r = create_auto_plot_objects(obj_no, r);
    if (r == nullptr) return {"Illegal class name", true};
  }
  // Taken after the automatic objects are made, so their creation does not lie later than the time
  // stored.
  r->last_update_time = objman::om_vexil_time();

  std::vector<bool>& drawn = already_drawn_in_this_view();
  // Indexed by object number, hence the extra entry, and sized after the automatic objects have
  // had their chance to raise the highest number.
  drawn.assign(static_cast<std::size_t>(objman::om_max_obj_index()) + 1, false);
  // Set after the creation step, because r may have been looked up again there; from here the
  // current plot frame is the view's.
  s.p_def_plot = &r->def_plot;
  const PlotObjectHooks& hooks = d3_plot_plot_objects();
  std::vector<Member> visible;
  // Leaves before the display list is opened, so there is nothing to finalize on this path.
  if (!visible_members(*r, hooks, visible)) {
    drawn.clear();
    return {"Invalid object no.", false};
  }

  display_list_initialize(r->display_list);
  size_scene(visible, hooks, s);
  draw_members(obj_no, *r, cs, visible, hooks, s);
  // A break is marked in the view rather than returned as a stop, so the list is still finalized
  // below. The fatal state from its report is removed unless one was there at the start.
  if (s.break_flag) {
    fail(obj_no, kUpdateTag, "View update breaked by user");
    display_list_set_errors_in_view();
    if (!fatal_at_start) core::kal_lsi_fatal_remove();
  }
  // Cleared so that the next update does not begin as broken.
  s.break_flag = false;
  int st = 0;
  display_list_finalize(r->display_list, st);
  drawn.clear();
  return {};
}

}  // namespace

int view_update(int obj_no, bool draw_all) {
  if (!core::lsi_background) return fail(obj_no, kUpdateTag, "This function is an internal function");
  PlotStream& s = stream();
  // A view draws for the front end alone: with file_unit negative the plot-file writers do
  // nothing, whatever an earlier plot command left in the stream.
  s.xyz = false;
  s.ogl = true;
  s.dxf = false;
  s.file_unit = -1;
  core::task_increment();
  const bool fatal_at_start = core::kal_lsi_fatal_issued();
  UpdateStop stop;
  {
    // The inner block ends this guard before the report below is made.
    ViewUpdateInProgress in_progress;
    stop = run_update(obj_no, draw_all, fatal_at_start);
  }
  // An update that stopped early reports as an ordinary message, not as a view error.
  if (stop.text != nullptr) return fail(obj_no, kUpdateTag, stop.text, stop.internal);
  return 0;
}

// A refused question writes no answer: there is just the report and the result 1.
int view_is_auto_class(int obj_no) {
  std::string cls;
  if (!question_argument(obj_no, "is_auto_class", is_auto_args, cls)) return 1;
  answer(row_of_plot_class(cls) >= 0 ? "yes" : "no");
  return 0;
}

int view_auto_class_display_name(int obj_no) {
  std::string cls;
  if (!question_argument(obj_no, "auto_class_display_name", display_name_args, cls)) return 1;
  // Any class outside the table, known to the program or not, is answered with "n/a".
  const int row = row_of_plot_class(cls);
  answer(row >= 0 ? kTable[static_cast<std::size_t>(row)].display_name : "n/a");
  return 0;
}

// Needs no view object and works in both modes; result is filled as well as the answer or the
// screen line.
void view_is_auto_class_global(const std::string& class_name, std::string& result) {
  const std::string c = core::to_lower(core::trim(class_name));
  result = !c.empty() && row_of_plot_class(c) >= 0 ? "yes" : "no";
  if (core::lsi_background)
    answer(result);
  else
    core::write_screen(result);
}

void view_an_object_is_being_deleted(int obj_no) {
  if (n_views <= 0) return;
  // The plots are collected before the first delete, because deleting them would change the
  // reference list while it is being walked.
  std::vector<int> plots;
  int number = 0, end = 0;
  std::string cls;
  char kind = ' ';
  bool mark = false;
  for (bool first = true;; first = false) {
    objman::om_get_references(obj_no, "FROM", first, number, cls, kind, end, &mark);
    if (end != 0) break;
    if (kind != 'O' || mark) continue;
    // The list holds the required class; the referrer's own class decides.
    if (!derives_from(registry_class(number), "obj_plot")) continue;
    // An object can refer to the same target through several attributes, so repeats are dropped.
    if (std::find(plots.begin(), plots.end(), number) == plots.end()) plots.push_back(number);
  }
  if (plots.empty()) return;
  for (int slot = 1; slot <= records.max_pointers(); ++slot) {
    ViewRecord* r = records.get(slot);
    if (r == nullptr) continue;
    const int view_no = r->obj_no;
    for (int p : plots) {
      // The delete and the set of the previous round can change or remove the record, so it is
      // looked up again for each plot.
      r = records.get(slot);
      if (r == nullptr || std::find(r->members.begin(), r->members.end(), p) == r->members.end())
        continue;
      const std::string pname = registry_name(p);
      // A plot shown in two views is gone by the time the second view is reached; the test keeps
      // it from being deleted twice, while its name is still taken out of the list.
      if (objman::om_object_exists(p)) {
        int k = p;
        objman::om_message(k, pname, registry_class(p), "delete", 'O');
      }
      objio::object_structure* tree = nullptr;
      if (objio::object_get_data(view_no, tree) != 0 || tree == nullptr) continue;
      std::vector<std::string> names = object_names(*tree);
      names.erase(std::remove(names.begin(), names.end(), core::trim(pname)), names.end());
      put_names(registry_name(view_no), *tree, names);
      // The set rebuilds the members from the shortened list, so the attribute and the record do
      // not drift apart.
      set_over_tree(view_no, tree);
    }
  }
}

}  // namespace vexil::plot
