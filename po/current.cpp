// po/current.cpp — the current class module: records per source slot, the
// dispatch of messages and commands, the computation entry and the
// re-initialisation check.
#include "po/current.hpp"

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/command_sources.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "po/current_field.hpp"
#include "po/current_rays.hpp"
#include "po/po_convergence.hpp"
#include "po/po_object.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::po {

// Raised outside the code here and only cleared in current_reset_records, so a reset also drops a
// pending notice of new currents.
bool new_currents = false;

// Constructor and destructor are defined here because the header only forward-declares
// PoClassData, and the unique_ptr member needs the complete type from po_object.hpp to destroy it.
CurrentRecord::CurrentRecord() = default;
CurrentRecord::~CurrentRecord() = default;

namespace {

// Records by source slot; a slot without a current object holds nullptr.
std::vector<std::unique_ptr<CurrentRecord>> records;

// Attribute tree and source list of "get_composite_currents", built on first use.
struct CompositeCommand {
  // Set only after the tree was built successfully, so a failed build is tried again on the next
  // command, and a reset knows whether there is a tree to delete.
  bool built = false;
  objio::object_structure tree;
  std::vector<int> sources;
};
CompositeCommand composite;

// Attribute tree of "get_currents", built on first use.
struct CurrentsCommand {
  bool built = false;
  objio::object_structure tree;
};
CurrentsCommand command;

// Reports an error for the object; with internal set it first raises the global internal-error
// flag, which nothing here lowers again.
void fatal(int obj_no, const char* tag, const std::string& text, bool internal = false) {
  if (internal) core::internal_error = true;
  basic::report_fatal(obj_no, tag, text);
}

// Level name of a class, blanks removed; empty when the look-up fails.
std::string class_level(const std::string& cls, int level) {
  std::string name;
  if (objman::get_level_name(cls, level, name) != 0) return std::string();
  return core::trim(name);
}

// A failed look-up gives an empty string, so callers that compare the result with a fixed class
// name reject the object without a separate error path.
std::string object_level(int obj_no, int level) {
  std::string name;
  if (objman::get_object_level_name(obj_no, level, name) != 0) return std::string();
  return core::trim(name);
}

// Level-3 class of the object's class path; empty when the path is shorter.
std::string third_level(int obj_no) {
  // Needs at least three entries: a path ending in current, po at its second and third places
  // gives "po", while one that stops at current gives an empty string.
  std::vector<std::string> path;
  if (objman::get_object_class_path(obj_no, path) != 0 || path.size() < 3) return std::string();
  return core::trim(path[2]);
}

// The re-initialisation check, reported under tag; 0 or 1.
int init_check(int obj_no, const char* tag) {
  // Compares logical times in two steps, the cheap one first. With init_time 5 and clock 8, update
  // times 3 (own) and 5 (references) leave the data as it is, whereas a reference updated at 6
  // starts a new initialisation. A new record starts at -2, so it is behind any clock value and
  // update time from zero up.
  int slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) {
    fatal(obj_no, tag, "Not able to get object pointer.");
    return 1;
  }
  CurrentRecord* record = current_record_at(slot);
  if (record == nullptr) {
    fatal(obj_no, tag, "Not able to get object pointer.");
    return 1;
  }
  const int now = objman::om_vexil_time();
  // Initialised at the current clock value or later: the update times need not be asked for.
  if (record->init_time >= now) return 0;
  int own = 0, refs = 0;
  if (objman::om_get_updtime_r(obj_no, own, refs) != 0) {
    fatal(obj_no, tag, "Unable to get last UPDTIME.", true);
    return 1;
  }
  // The later of the two times decides, so a change in a referenced object counts as much as one
  // in the object itself.
  if (record->init_time >= std::max(own, refs)) return 0;
  objman::om_mess_log(obj_no, "Initialization");
  if (record->po_data && po_get_cur_init(slot) != 0) {
    fatal(obj_no, tag, "Not able to initialize PO-data.");
    return 1;
  }
  // Stamped only after success, so a failed initialisation is repeated at the next check. The
  // clock is read afresh, which covers any steps it took during the initialisation.
  record->init_time = objman::om_vexil_time();
  return 0;
}


}  // namespace

CurrentRecord* current_record_at(int slot) {
  // Slots outside the table and empty slots both give nullptr, so callers need only one test.
  if (slot < 0 || slot >= static_cast<int>(records.size())) return nullptr;
  return records[static_cast<std::size_t>(slot)].get();
}

CurrentRecord* current_record_of(int obj_no, int& slot) {
  slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) return nullptr;
  CurrentRecord* record = current_record_at(slot);
  // The slot must also hold a record made for this very object number; otherwise the result is
  // nullptr, although slot keeps the value that was looked up.
  return record != nullptr && record->obj_no == obj_no ? record : nullptr;
}

void current_reset_records() {
  records.clear();
  new_currents = false;
  // The trees are released before their holders are overwritten with fresh ones, and only if they
  // were built; the cleared built flags make the next command build them again.
  if (composite.built) objio::object_delete(composite.tree);
  composite = CompositeCommand{};
  if (command.built) objio::object_delete(command.tree);
  command = CurrentsCommand{};
  current_field_reset();
}

int current_message(int obj_no, const std::string& name, const std::string& cls,
                    const std::string& message) {
  // The trimmed word serves only to recognise the two commands of this module; po_message receives
  // the message as it came.
  const std::string word = core::trim(message);
  int status = 0;
  if (word == "get_currents") {
    status = get_currents(obj_no, name, cls);
  } else if (word == "get_composite_currents") {
    status = get_composite_currents(obj_no, name, cls);
  } else if (class_level(cls, 3) != "po") {
    fatal(obj_no, "CURRENT_MESSAGE", "Illegal class name");
    return 1;
  } else {
    status = po_message(obj_no, name, cls, message);
  }
  if (status != 0) {
    fatal(obj_no, "CURRENT_MESSAGE", "Error returned from subroutine");  // trace-only after the first
    return 1;
  }
  return 0;
}

int current_create(int obj_no, int slot) {
  if (third_level(obj_no) != "po") {
    fatal(obj_no, "CURRENT_CREATE", "Illegal class name");
    return 1;
  }
  if (slot < 0) {
    fatal(obj_no, "CURRENT_CREATE", "Not able to allocate class data");
    return 1;
  }
  // The table only grows: slot 4 in a table of two entries makes it five long, with slots 2 and 3
  // empty. Records are held by pointer, so their addresses survive the resize.
  if (slot >= static_cast<int>(records.size())) records.resize(static_cast<std::size_t>(slot) + 1);
  auto record = std::make_unique<CurrentRecord>();
  record->obj_no = obj_no;
  // The record goes into the table before po_create, which is given only the slot number. If that
  // call fails, the slot is emptied again, so no half-made record stays behind.
  records[static_cast<std::size_t>(slot)] = std::move(record);
  if (po_create(slot) != 0) {
    records[static_cast<std::size_t>(slot)].reset();
    fatal(obj_no, "CURRENT_CREATE", "Error returned from subroutine");
    return 1;
  }
  return 0;
}

int current_del(int obj_no, int slot) {
  CurrentRecord* record = current_record_at(slot);
  if (third_level(obj_no) != "po") {
    fatal(obj_no, "CURRENT_DEL", "Illegal class name");
    return 1;
  }
  if (record == nullptr) {
    fatal(obj_no, "CURRENT_DEL", "Not able to deallocate class data");
    return 1;
  }
  // The po part goes first, while the record is still in the table; if it fails, the record is
  // kept.
  if (po_del(slot) != 0) {
    fatal(obj_no, "CURRENT_DEL", "Error returned from subroutine");
    return 1;
  }
  // Only the entry is emptied, not erased, so the slot numbers of the other objects stay valid.
  records[static_cast<std::size_t>(slot)].reset();
  return 0;
}

int current_set(int obj_no, int slot) {
  const std::string level3 = third_level(obj_no);
  if (level3.empty()) return 0;  // the class path ends at `current`: nothing to read
  if (level3 != "po") {
    fatal(obj_no, "CURRENT_SET", "Illegal class name");
    return 1;
  }
  if (po_set(slot) != 0) {
    fatal(obj_no, "CURRENT_SET", "Error returned from subroutine");
    return 1;
  }
  return 0;
}

int get_currents(int obj_no, const std::string& name, const std::string& cls) {
  const char* tag = "GET_CURRENTS";
  // Reports the cause, then lowers the trace-only flag so that the closing message about the
  // command is not held back as a follow-up error. Returns 1, so callers can return its result
  // directly.
  auto fail = [&](const std::string& text, bool internal) {
    fatal(obj_no, tag, text, internal);
    core::error_trace_only = false;
    fatal(obj_no, tag, "The 'get_currents' command failed due to errors.");
    return 1;
  };
  int slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0 || current_record_at(slot) == nullptr) {
    return fail("Not able to get object pointer.", true);
  }
  core::task_set_command("Get currents");
  core::task_increment();
  core::mess_log(name, cls, "Get_currents message received");
  if (!command.built) {
    if (objio::object_structure_build("get_currents", objio::kTreeArguments, command.tree) != 0) {
      return fail("Function data does not exist", true);
    }
    command.built = true;
  }
  // The tree is kept between commands and takes in the input of the present one here.
  if (objio::object_input(name, command.tree) != 0) return fail("Function data does not exist", true);
  if (!objio::is_defined(command.tree, "source")) {
    return fail("No source has been specified in the get_currents command.", false);
  }
  std::vector<int> source_list;
  std::string unknown;
  switch (objio::command_source_list(command.tree, true, source_list, unknown)) {
    case objio::SourceList::ok:
      break;
    case objio::SourceList::unreadable:
      return fail("Function data does not exist", true);
    case objio::SourceList::unknown:
      return fail("The source specified in the get_currents command does not exist.", false);
  }
  CurrentRecord& record = *current_record_at(slot);
  std::vector<int> scatterers_found, scatterer_list, storage_list;
  int m = 0;
  if (objman::om_get_mem_derived("scatterer", scatterers_found, m) != 0 || m == 0) {
    return fail("Illegal data.", true);
  }
  // A lone scatterer must be the one the currents flow on, and it gives no test points. With
  // several, all others become test points: found 7, 9 and 12 with own scatterer 9 leaves 7 and
  // 12.
  if (m == 1) {
    if (scatterers_found[0] != record.scatterer) return fail("Illegal data.", true);
  } else {
    for (int i = 0; i < m; ++i) {
      if (scatterers_found[static_cast<std::size_t>(i)] != record.scatterer) {
        scatterer_list.push_back(scatterers_found[static_cast<std::size_t>(i)]);
      }
    }
  }
  int n_storage = 0;
  // A failed look-up counts as no field storage, since scatterers alone can supply the test
  // points; the list is then cut to the count.
  if (objman::om_get_mem_derived("field_storage", storage_list, n_storage) != 0) n_storage = 0;
  storage_list.resize(static_cast<std::size_t>(std::max(n_storage, 0)));
  // Convergence is judged at test points, so at least one of the two lists must have an entry.
  if (scatterer_list.empty() && storage_list.empty()) {
    return fail("Test points, i.e. Field Storage or Scatterer objects, must be defined.", false);
  }
  // Comes after the input checks, so a faulty command does not set off an initialisation.
  if (init_check(obj_no, "CURRENT_INIT") != 0) {
    return fail("Not able to initialize CURRENT-class data.", true);
  }
  if (third_level(obj_no) != "po") return fail("Illegal class name", true);
  if (get_cur_auto_conv(obj_no, source_list, scatterer_list, storage_list, -80.0, 5, true) != 0) {
    return fail("Unable to calculate currents due to error in subroutine", false);
  }
  return 0;
}

int get_composite_currents(int obj_no, const std::string& name, const std::string& cls) {
  const char* tag = "GET_COMPOSITE_CURRENTS";
  auto fail = [&](const std::string& text, bool internal) {
    fatal(obj_no, tag, text, internal);
    core::error_trace_only = false;
    fatal(obj_no, tag, "The 'get_composite_currents' command failed due to errors.");
    return 1;
  };
  core::task_set_command("Get composite currents");
  core::task_increment();
  core::mess_log(name, cls, "Get_composite_currents message received");
  if (!composite.built) {
    if (objio::object_structure_build("get_composite_currents", objio::kTreeArguments,
                                      composite.tree) != 0) {
      return fail("Function data does not exist", false);
    }
    composite.built = true;
  }
  if (objio::object_input(name, composite.tree) != 0) return fail("Function data does not exist", true);
  if (!objio::is_defined(composite.tree, "source")) {
    return fail("Invalid attribute in get_composite_currents function", false);
  }
  std::string unknown;
  if (objio::command_source_list(composite.tree, false, composite.sources, unknown) != objio::SourceList::ok) {
    return fail("Source does not exist", false);
  }
  const int n = static_cast<int>(composite.sources.size());
  // No slot is looked up in this function; this check and current_get_currents each reject an
  // object without a record.
  if (init_check(obj_no, "CURRENT_INIT") != 0) {
    return fail("Not able to initialize CURRENT-class data.", true);
  }
  if (current_get_currents(obj_no, n, composite.sources) != 0) {
    return fail("Unable to calculate currents due to error in subroutine", false);
  }
  return 0;
}

int current_get_currents(int obj_no, int n_sources, const std::vector<int>& sources, bool quiet) {
  const char* tag = "CURRENT_GET_CURRENTS";
  int slot = 0;
  // The class is tested before the slot is used, because a slot number of another class could by
  // chance match an entry in this table.
  if (object_level(obj_no, 2) != "current" || objman::om_get_pointer(obj_no, slot) != 0 ||
      current_record_at(slot) == nullptr) {
    fatal(obj_no, tag, "Illegal class.", true);
    return 1;
  }
  // Needed for callers that come here directly. After a command that has just run the check, it
  // returns at one of the time comparisons unless something changed in between.
  if (init_check(obj_no, "CURRENT_INIT") != 0) {
    fatal(obj_no, tag, "Not able to initialize current data");
    return 1;
  }
  if (object_level(obj_no, 3) != "po") {
    fatal(obj_no, tag, "Illegal class.", true);
    return 1;
  }
  if (po_get_currents(slot, n_sources, sources, quiet) != 0) {
    fatal(obj_no, tag, "Error returned from subroutine", true);
    return 1;
  }
  return 0;
}

int current_init(int obj_no) { return init_check(obj_no, "CURRENT_INIT"); }

int current_scatterers(int obj_no, std::vector<int>& list) {
  int slot = 0;
  // Goes through the owner test of current_record_of; on failure the caller's list is left
  // untouched, as it is cleared only afterwards.
  CurrentRecord* record = current_record_of(obj_no, slot);
  if (record == nullptr) {
    fatal(obj_no, "CURRENT_SCATTERERS", "Object number does not exist");
    return 1;
  }
  list.clear();
  if (scatterers::scatterer_expand_object_numbers(record->scatterer, list) != 0) {
    fatal(obj_no, "CURRENT_SCATTERERS", "Error in scatterers");
    return 1;
  }
  return 0;
}

sources::CurrentKindRoutines current_kind_routines() {
  // Plain function pointers, through which the source class reaches this module without naming its
  // functions.
  sources::CurrentKindRoutines r;
  r.create = &current_create;
  r.del = &current_del;
  r.set = &current_set;
  r.message = &current_message;
  r.field = &current_field;
  r.get_no_rays = &current_get_no_rays;
  r.ray_info = &current_ray_info;
  r.ray_field = &current_ray_field;
  return r;
}

}  // namespace vexil::po
