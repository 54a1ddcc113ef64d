// scatterers/scatterer.cpp — the scatterer class module: record store, message
// routine, create, set, delete and the small queries.
#include "scatterers/scatterer.hpp"

#include <algorithm>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/result_reports.hpp"
#include "core/run_state.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/plate.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/single_face_scat.hpp"

namespace vexil::scatterers {

SingleFaceRecord::SingleFaceRecord() = default;
SingleFaceRecord::~SingleFaceRecord() = default;

namespace {

core::RecordStore<ScattererRecord> records;  // slots grow by 20, freed slots are reused
int scatterer_global_upd_time = 0;           // latest update time seen (deletes included)
bool advanced_mesh_flag = false;

ScattererRecord* lookup(int obj_no, int& slot) {
  return basic::object_record(records, obj_no, slot);
}

// Record of a scatterer object (root class "scatterer"), or nullptr after the
// internal FATAL text of tag.
ScattererRecord* checked_root(int obj_no, const char* tag, const char* text, int& slot) {
  // The root name is tested as well as the record; after nullptr the report has been made and the
  // caller only sets its status.
  ScattererRecord* record = lookup(obj_no, slot);
  if (record != nullptr && level_of(record->class_path, 1) == "scatterer") return record;
  scat_fail(obj_no, tag, text, true);
  return nullptr;
}

// scatterer_create fills the codes with 0, so this holds only once the first code has been set to
// 1 for the object.
bool single_face_kind(const ScattererRecord& record) {
  return !record.kind_codes.empty() && record.kind_codes[0] == 1;
}

// Undoes a create after its kind failed; false when a step of the undo failed.
bool undo_create(int obj_no, int slot, ScattererRecord& record) {
  record.class_path.clear();
  record.kind_codes.clear();
  // Each step runs even if an earlier one failed, and the results are collected. The attributes go
  // first because the record must not be used once its slot is released.
  int failed = objio::object_delete(record.attributes);
  failed |= records.del_pointer(slot);
  failed |= objman::om_del(obj_no);
  return failed == 0;
}

}  // namespace

// ---- message routine -----------------------------------------------------------

int scatterer_message(int obj_no, const std::string& message) {
  const char* tag = "SCATTERER_MESSAGE";
  std::string name, cls;
  // Name and class come from the message being routed, because for a create there is no object yet
  // whose entry could supply them.
  message_object(obj_no, name, cls);
  std::string root;
  if (objman::get_level_name(cls, 1, root) != 0 || core::to_lower(core::trim(root)) != "scatterer")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  const std::string received = core::trim_right(message);
  // The mapped word only selects the branch; the default and single-face routines get the received
  // text.
  const std::string word = core::trim_right(basic::default_message(received));
  int status = 0;
  if (word == "create") {
    int n = 0;
    status = scatterer_create(name, cls, n);
    // The new number is handed back to the routing only after a successful create.
    if (status == 0) objman::om_message_created(n);
  } else if (word == "delete") {
    status = scatterer_del(obj_no, name, cls);
  } else if (word == "set") {
    status = scatterer_set(obj_no, name, cls);
  } else if (word == "default") {
    status = scatterer_default(obj_no, name, cls, received);
  } else {
    int level = 0;
    objman::get_class_level(cls, level);
    std::string second;
    // An object of the root class alone has no deeper routine to pass the message to, so the
    // message is refused as illegal.
    if (level <= 1) {
      core::illegal_message(name, cls, received);
      status = 1;
    } else if (objman::get_level_name(cls, 2, second) != 0 ||
               core::to_lower(core::trim(second)) != "single_face_scatterer") {
      return scat_fail(obj_no, tag, "Illegal class name", true);
    } else {
      status = single_face_scat_message(obj_no, name, cls, received);
    }
  }
  // The routine that failed may have reported already; this adds one more FATAL that names the
  // message as not executed.
  return status == 0 ? 0 : scat_fail(obj_no, tag, "Not able to execute message.");
}

int scatterer_create(const std::string& name, const std::string& cls, int& obj_no) {
  const char* tag = "SCATTERER_CREATE";
  // obj_no is captured by reference, so the report carries its value at the time of the call: 0
  // after a failed om_new, the new number later on.
  auto fail = [&](const std::string& text, bool internal) {
    return scat_fail(obj_no, tag, text + " - object not created", internal);
  };
  obj_no = 0;
  // The slot is reserved before the registry entry, because om_new records it as the object's
  // pointer; if om_new fails, the slot is given back.
  const int slot = records.set_pointer();
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    records.del_pointer(slot);
    obj_no = 0;
    return fail("", true);
  }
  ScattererRecord& record = *records.get(slot);
  if (objio::object_structure_build(cls, objio::kTreeObject, record.attributes) != 0)
    return fail("", true);
  std::vector<std::string> path;
  if (class_path_of(obj_no, path) != 0) return fail("", true);
  record.obj_no = obj_no;
  record.n_levels = static_cast<int>(path.size());
  // One code for each level below the root: a path of three names gives two codes. The test for
  // short paths keeps the unsigned subtraction from wrapping around.
  record.kind_codes.assign(path.size() < 2 ? 0 : path.size() - 1, 0);
  // The path is moved from here, so its size has to be read in the lines above.
  record.class_path = std::move(path);
  record.hole = false;
  record.coor_sys = 0;
  record.n_faces_prop = 0;
  record.limits_valid = false;
  record.tolerance = 1e-12;
  // A new object has no values read in yet; scatterer_set is what raises this flag.
  record.complete = false;
  if (record.n_levels >= 2) {
    if (record.class_path[1] != "single_face_scatterer") return fail("Illegal class name", true);
    if (single_face_scat_create(obj_no, slot) != 0) {
      // Kept aside because obj_no is reset to 0 before the report, which still has to name the
      // object.
      const int number = obj_no;
      if (!undo_create(number, slot, record)) return fail("", true);
      obj_no = 0;
      return scat_fail(number, tag, "Could not create object - object not created");
    }
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int scatterer_del(int obj_no, const std::string& name, const std::string& cls) {
  auto fail = [obj_no](const char* text, bool internal) {
    return scat_fail(obj_no, "SCATTERER_DEL", std::string(text) + " - object not deleted", internal);
  };
  int slot = 0;
  ScattererRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return fail("Illegal class name", true);
  record->faces_prop.clear();
  if (record->n_levels >= 2) {
    if (!single_face_kind(*record)) return fail("Illegal class name", true);
    // The kind's part is deleted while the class path, codes and slot are still in place. If it
    // fails, the object stays registered and its root record is kept, apart from the face
    // properties cleared above.
    if (single_face_scat_del(obj_no, slot) != 0) return fail("Not able to delete object.", false);
  }
  record->class_path.clear();
  record->kind_codes.clear();
  // All three removals are attempted and their results combined, so one failure does not keep the
  // others from running.
  int failed = objio::object_delete(record->attributes);
  failed |= records.del_pointer(slot);
  failed |= objman::om_del(obj_no);
  if (failed != 0) return fail("Unable to delete object pointer", true);
  // Views and display lists must notice the removal.
  scatterer_global_upd_time = objman::om_vexil_time();
  core::mess_log(name, cls, "Object deleted");
  return 0;
}

int scatterer_set(int obj_no, const std::string& name, const std::string& cls) {
  const char* tag = "SCATTERER_SET";
  int slot = 0;
  ScattererRecord* record = lookup(obj_no, slot);
  // Every failing exit after the look-up goes through here, so that the record and the registry
  // table both show the object as incomplete.
  auto incomplete = [&](const char* text, bool internal) {
    if (record != nullptr) record->complete = false;
    objman::om_set_complete(obj_no, false);
    return scat_fail(obj_no, tag, text, internal);
  };
  if (record == nullptr || objio::object_input(name, record->attributes) != 0)
    return incomplete("Illegal class name", true);
  core::mess_log(name, cls, "New values in object");
  // Raised before the kind's routine runs, not after it, so that a change that routine makes to
  // the flag survives.
  record->complete = true;
  if (record->n_levels >= 2) {
    if (!single_face_kind(*record)) return incomplete("Illegal class name", true);
    if (single_face_scat_set(obj_no, slot) != 0)
      return incomplete("Not able to update object with new data.", false);
  }
  // Limits worked out from the old values no longer apply.
  record->limits_valid = false;
  // The flag is read back from the record instead of passing true, so the registry agrees with
  // what the kind's routine left there.
  objman::om_set_complete(obj_no, record->complete);
  return 0;
}

int scatterer_default(int obj_no, const std::string& name, const std::string& cls,
                      const std::string& message) {
  int slot = 0;
  ScattererRecord* record = lookup(obj_no, slot);
  // Returns without a report of its own; scatterer_message turns the status into a FATAL.
  if (record == nullptr) return 1;
  return objio::object_default_message(name, cls, message, record->attributes);
}

// ---- small queries -----------------------------------------------------------------

int no_faces(int obj_no, int& status) {
  int slot = 0;
  const ScattererRecord* record = checked_root(obj_no, "NO_FACES", "Illegal class name", slot);
  status = record == nullptr ? 1 : 0;
  // An object of the root class alone has 0 faces and status 0, so a return of 0 is an error only
  // when status says so.
  if (record == nullptr || record->n_levels < 2) return 0;
  if (!single_face_kind(*record)) {
    status = scat_fail(obj_no, "NO_FACES", "Illegal class name", true);
    return 0;
  }
  return single_face_scat_no_faces();
}

int no_edges(int obj_no, int& status) {
  int slot = 0;
  const ScattererRecord* record = checked_root(obj_no, "NO_EDGES", "Illegal class name", slot);
  status = record == nullptr ? 1 : 0;
  if (record == nullptr || record->n_levels < 2) return 0;
  if (!single_face_kind(*record)) {
    status = scat_fail(obj_no, "NO_EDGES", "Illegal class name", true);
    return 0;
  }
  const int n = single_face_scat_no_edges(slot, status);
  if (status != 0) {
    // The status from the single-face routine is replaced by the 1 that scat_fail returns, so
    // callers see only 0 or 1.
    status = scat_fail(obj_no, "NO_EDGES", "Not able to get the number of edges on the scatterer.");
    return 0;
  }
  return n;
}

int no_bodies(int obj_no, int& status) {
  int slot = 0;
  const ScattererRecord* record = checked_root(obj_no, "NO_BODIES", "Illegal class name", slot);
  status = record == nullptr ? 1 : 0;
  // Unlike no_faces and no_edges, another kind is no error here: it gives 0 bodies and status 0.
  return record != nullptr && single_face_kind(*record) ? 1 : 0;
}

int get_n_faces_prop(int obj_no, int& count) {
  int slot = 0;
  const ScattererRecord* record = lookup(obj_no, slot);
  if (record == nullptr)
    return scat_fail(obj_no, "GET_N_FACES_PROP", "Unable to get object pointer index");
  if (level_of(record->class_path, 1) != "scatterer")
    return scat_fail(obj_no, "GET_N_FACES_PROP", "Illegal class name");
  // Written only on success; after a failure the caller's count is unchanged.
  count = record->n_faces_prop;
  return 0;
}

int get_faces_prop(int obj_no, int /*face*/, int& count, std::vector<FaceProperty>& /*list*/) {
  int slot = 0;
  const ScattererRecord* record = lookup(obj_no, slot);
  if (record == nullptr || level_of(record->class_path, 1) != "scatterer")
    return scat_fail(obj_no, "GET_FACES_PROP", "Illegal class name");
  count = 0;
  return 0;
}

int scatterer_coor_sys(int obj_no, int& coor_sys, core::Frame* global, int slot,
                       bool skip_kind_check) {
  const char* tag = "SCATTERER_COOR_SYS";
  // A positive slot from the caller saves the registry look-up and is taken as belonging to obj_no
  // without a check.
  if (slot <= 0 && objman::om_get_pointer(obj_no, slot) != 0)
    return scat_fail(obj_no, tag, "Invalid object no.", true);
  const ScattererRecord* record = records.get(slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Invalid object no.", true);
  if (!skip_kind_check && level_of(record->class_path, 2) != "single_face_scatterer")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  // Set before the global frame is worked out, so the number is already in place even if
  // basic::coor_global fails.
  coor_sys = record->coor_sys;
  if (global != nullptr && basic::coor_global(coor_sys, *global) != 0)
    return scat_fail(obj_no, tag, "Invalid coordinate system", true);
  return 0;
}

int scatterer_expand_object_numbers(int obj_no, std::vector<int>& list) {
  const char* tag = "SCATTERER_EXPAND_OBJECT_NUMBERS";
  int slot = 0;
  const ScattererRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Invalid object no.");
  if (!single_face_kind(*record)) return scat_fail(obj_no, tag, "Illegal class name", true);
  // A single-face scatterer stands for itself alone, and whatever the list held before is
  // replaced.
  list.assign(1, obj_no);
  return 0;
}

int scatterer_obj_numbers(const std::vector<std::string>& names, std::vector<int>& list,
                          int& count) {
  auto fail = [](const std::string& text) {
    core::kal_lsi_send("SCATTERER_OBJ_NUMBERS", "FATAL", text);
    return 1;
  };
  // On entry count says how many leading entries to keep, and new numbers go after them. With {7,
  // 8, 9}, count = 2 and one name for object 12, the result is {7, 8, 12} and count = 3.
  list.resize(static_cast<std::size_t>(std::max(count, 0)));
  // One "all" among the names overrides the rest, which are then not even looked up. The match is
  // exact and in lower case.
  const bool all = std::any_of(names.begin(), names.end(),
                               [](const std::string& n) { return core::trim(n) == "all"; });
  if (all) {
    std::vector<int> found;
    int n = 0;
    objman::om_get_mem_derived("scatterer", found, n);
    if (n == 0) return fail("No Scatterer objects are found");
    list.insert(list.end(), found.begin(), found.begin() + n);
  } else {
    for (const std::string& name : names) {
      int n = 0, slot = 0;
      if (objman::om_get_no(name, n) != 0)
        return fail("Scatterer name: " + core::trim(name) + " does not exist");
      // The slot is not used further; the call only makes sure that the object has a pointer. A
      // name given twice is entered twice.
      if (objman::om_get_pointer(n, slot) != 0) return fail("Invalid object no.");
      list.push_back(n);
    }
  }
  // Updated last, so after a failure count still gives the number of entries present before the
  // call, although the list may have grown.
  count = static_cast<int>(list.size());
  return 0;
}

bool scatterer_hole(int obj_no, int& status) {
  int slot = 0;
  const ScattererRecord* record = lookup(obj_no, slot);
  // An object of the root class alone is refused here, where no_faces would accept it.
  if (record == nullptr || level_of(record->class_path, 1) != "scatterer" || record->n_levels < 2) {
    status = scat_fail(obj_no, "SCATTERER_HOLE", "Illegal object as input to routine");
    return false;
  }
  status = 0;
  return record->hole;
}

int number_of_scatterers() {
  int n = 0;
  // Slots are numbered from 1, and freed ones below the maximum are passed over.
  for (int slot = 1; slot <= records.max_pointers(); ++slot) n += records.used(slot) ? 1 : 0;
  return n;
}

int scatterer_upd_time(int& status) {
  int latest = scatterer_global_upd_time;
  for (int slot = 1; slot <= records.max_pointers(); ++slot) {
    const ScattererRecord* record = records.get(slot);
    if (record == nullptr) continue;
    int own = 0, refs = 0;
    status = objman::om_get_updtime_r(record->obj_no, own, refs);
    if (status != 0) return 0;
    // Takes in the times of referenced objects too, so a change in one of them counts as a change
    // of the scatterer.
    latest = std::max({latest, own, refs});
  }
  status = 0;
  // Starting from the stored value and writing the maximum back keeps the time from falling, even
  // when the object that set it has been deleted. After a failure the stored value is left
  // unchanged.
  scatterer_global_upd_time = latest;
  return latest;
}

int scatterer_upd_time_ext(int& status) { return scatterer_upd_time(status); }

// ---- module state --------------------------------------------------------------------

void set_advanced_mesh(bool on) { advanced_mesh_flag = on; }
bool advanced_mesh() { return advanced_mesh_flag; }
ScattererRecord* scatterer_record(int slot) { return records.get(slot); }
ScattererRecord* scatterer_object_record(int obj_no, int& slot) { return lookup(obj_no, slot); }
int scatterer_max_pointers() { return records.max_pointers(); }
// Drops the records and module state together, without the log lines or om_del calls of
// scatterer_del. Record pointers obtained earlier must not be used afterwards.
void scatterer_reset_records() {
  reflector_reset_state();
  records.clear();
  scatterer_global_upd_time = 0;
  advanced_mesh_flag = false;
}

}  // namespace vexil::scatterers
