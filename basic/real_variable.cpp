// basic/real_variable.cpp — the real-variable class module and the propagation
// of a new value to the objects and stored commands that use the variable.
#include "basic/real_variable.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

namespace {

core::RecordStore<RealVariableRecord> records;

RealVariableRecord* lookup(int obj_no, int& slot) { return object_record(records, obj_no, slot); }

// The referrers on the object's "From" list, newest first, each once. Taken
// before the walk: re-sent "set" messages re-record the references.
std::vector<std::pair<int, char>> referrers(int obj_no) {
  std::vector<std::pair<int, char>> result;
  int number = 0;
  std::string cls;
  char kind = 'O';
  int position = 0;
  int end = 0;
  for (bool first = true;; first = false) {
    objman::om_get_references2(obj_no, "From", first, number, cls, kind, position, end);
    if (end != 0) break;
    const std::pair<int, char> entry{number, kind == 'O' ? 'O' : 'F'};
    if (std::find(result.begin(), result.end(), entry) == result.end()) result.push_back(entry);
  }
  return result;
}

// Step 2 of marking dependants incomplete: every complete object referrer
// (recursively) and every stored-command referrer.
void referrers_incomplete(int obj_no) {
  for (auto [number, kind] : referrers(obj_no)) {
    if (kind == 'O') {
      bool complete = false;
      objman::om_is_complete(number, complete);
      if (complete) real_variable_set_incomplete(number);
    } else {
      objman::om_set_fnci_complete(number, false);
    }
  }
}

// Re-sends "set" to one referrer with its expressions re-evaluated.
// Returns 0 done or skipped, 1 "Failed to get referencing object info",
// 2 the walk ends here; resend_failed is set when the re-sent "set" failed.
// A new value passes up a chain of variables by nested "set" messages. The
// nesting stops, with a message, once it has used half of the call stack.
class ResendNesting {
 public:
  ResendNesting() {
    if (depth_++ == 0) outer_ = frame();
  }
  ~ResendNesting() { --depth_; }
  ResendNesting(const ResendNesting&) = delete;
  ResendNesting& operator=(const ResendNesting&) = delete;
  bool too_deep() const { return outer_ - frame() > budget(); }

 private:
  static std::intptr_t frame() {
    return reinterpret_cast<std::intptr_t>(__builtin_frame_address(0));
  }
  static std::intptr_t budget() {
    rlimit limit{};
    std::intptr_t bytes = 8 << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      bytes = static_cast<std::intptr_t>(limit.rlim_cur);
    return bytes / 2;
  }
  static inline int depth_ = 0;
  static inline std::intptr_t outer_ = 0;
};

int resend_set(int number, char kind, bool& resend_failed) {
  const ResendNesting nesting;
  if (nesting.too_deep()) {
    core::kal_lsi_send("REAL_VARIABLE_SET", "FATAL",
                       "Chain of variables too long: new value not passed on");
    resend_failed = true;
    return 2;
  }
  const bool object = kind == 'O';
  if (object ? !objman::om_object_exists(number) : !objman::om_fnci_exists(number)) return 0;
  objio::object_structure* data = nullptr;
  if ((object ? objio::object_get_data(number, data) : objio::function_get_data(number, data)) != 0 ||
      data == nullptr) {
    return 2;
  }
  std::string name;
  std::string cls;
  const bool named = object ? objman::om_get_name(number, name) == 0
                            : objman::om_get_fnci_name(number, name) == 0;
  bool all = false;
  int status = 0;
  objio::object_expression(core::trim_right(name), *data, all, status);
  all = all && status == 0;
  const bool classed = object ? objman::om_get_class(number, cls) == 0
                              : objman::om_get_fnci_class(number, cls) == 0;
  if (!named || !classed) return 1;
  objio::object_set_data(data);
  bool saved = false;
  if (object) objman::om_is_saved(number, saved);
  objio::objio_input_flag_set(false);
  int n = number;
  const int sent = objman::om_message(n, core::trim_right(name), core::trim(cls), "set", kind);
  // A "set" that failed before reading leaves the flag cleared: the next reader must read.
  objio::objio_input_flag_set(true);
  if (!all) {
    if (object) {
      objman::om_set_complete(number, false);
    } else {
      objman::om_set_fnci_complete(number, false);
    }
  }
  if (sent != 0) resend_failed = true;
  if (object && saved) objman::om_mark_as_saved(number);
  return 0;
}

int set_steps(int obj_no, RealVariableRecord& record, std::string& reason) {
  if (!set_input(obj_no, record.attributes, reason)) return 1;
  const std::string name = registry_name(obj_no);
  if (record.n_levels >= 2) {
    reason = "No derived classes for real_variable!";
    return 1;
  }
  if (objio::is_defined(record.attributes, "value")) {
    record.defined = false;
    double value = 0.0;
    std::string text;
    if (objio::get_gen_att(record.attributes, "value", value, text) != 0) {
      objman::om_set_complete(obj_no, false);
      reason = "Failed to get attrib. >value< in REAL_VARIABLE_SET";
      return 1;
    }
    record.value = value;
    record.defined = true;
  }
  auto ring_found = [&]() {
    bool ring = false;
    objman::om_check_for_ring_ref(obj_no, ring, name);
    if (ring) {
      objman::om_set_complete(obj_no, false);
      reason = "Illegal circular reference detected";
    }
    return ring;
  };
  if (ring_found()) return 1;
  objman::om_set_complete(obj_no, record.defined);

  // Depth-first, newest referrer first: a referrer that is a variable passes the
  // change on to its own referrers within its "set".
  bool resend_failed = false;
  // While a file is read, a variable without a value has nothing to pass on:
  // the file's objects that use it were read before it and are incomplete
  // already, and objects of earlier reads refer to a ghost. Passing it on
  // anyway re-set the whole chain above it for every variable of a chain.
  bool complete = false;
  objman::om_is_complete(obj_no, complete);
  const bool pass_on = complete || !objman::om_reading_kob_file();
  for (auto [number, kind] : pass_on ? referrers(obj_no) : std::vector<std::pair<int, char>>{}) {
    const int step = resend_set(number, kind, resend_failed);
    if (step == 1) {
      reason = "Failed to get referencing object info";
      return 1;
    }
    if (step == 2) break;
  }
  if (ring_found()) return 1;
  if (resend_failed) {
    reason = "Objects or commands that use the variable could not be updated";
    return 1;
  }
  return 0;
}

}  // namespace

int real_variable_message(int obj_no, const std::string& message) {
  static constexpr ClassRoutines kRoutines{"REAL_VARIABLE_MESSAGE", &real_variable_create,
                                           &real_variable_del, &real_variable_set,
                                           &real_variable_default};
  return class_message(obj_no, message, kRoutines);
}

int real_variable_create(const std::string& name, const std::string& cls, int& obj_no) {
  RealVariableRecord* record = create_record(records, name, cls, obj_no);
  // A variable has no derived classes.
  const bool failed = record == nullptr || record->n_levels >= 2;
  if (record != nullptr) {
    record->value = 0.0;
    record->defined = false;
  }
  if (failed) {
    report_fatal(obj_no, "REAL_VARIABLE_CREATE", "Object not created");
    return 1;
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int real_variable_set(int obj_no) {
  int slot = 0;
  RealVariableRecord* record = lookup(obj_no, slot);
  std::string reason = "Object number does not exist";
  if (record != nullptr && set_steps(obj_no, *record, reason) == 0) return 0;
  report_fatal(obj_no, "REAL_VARIABLE_SET", reason);
  return 1;
}

int real_variable_del(int obj_no) {
  auto fail = [obj_no](const std::string& reason) {
    report_fatal(obj_no, "REAL_VARIABLE_DEL", reason + " - object not deleted.");
    return 1;
  };
  int slot = 0;
  RealVariableRecord* record = lookup(obj_no, slot);
  int level = 0;
  if (record == nullptr || objman::get_object_class_level(obj_no, level) != 0) {
    return fail("Illegal class name");
  }
  if (level >= 2) return fail("Error returned from subroutine");
  const std::string name = registry_name(obj_no);
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 1 && core::trim(cls) == "real_variable") {
    referrers_incomplete(obj_no);
    objman::om_set_complete(obj_no, false);
  }
  if (objio::object_delete(record->attributes) != 0 || records.del_pointer(slot) != 0 ||
      objman::om_del(obj_no) != 0) {
    return fail("Unable to delete object");
  }
  core::mess_log(name, core::trim(cls), "Object deleted");
  return 0;
}

int real_variable_default(int obj_no, const std::string& message) {
  return record_default(records, obj_no, message);
}

int real_variable_set_incomplete(int obj_no) {
  std::string cls;
  if (objman::om_get_class(obj_no, cls) == 1) return 1;
  if (core::trim(cls) == "real_variable") referrers_incomplete(obj_no);
  return objman::om_set_complete(obj_no, false);
}

void real_variable_depending_incomplete() {
  const int last = objman::om_max_obj_index();
  for (int n = 1; n <= last; ++n) {
    std::string cls;
    if (objman::om_get_class(n, cls) == 1 || core::trim(cls) != "real_variable") continue;
    bool complete = false;
    objman::om_is_complete(n, complete);
    if (complete) continue;
    referrers_incomplete(n);
    objman::om_set_complete(n, false);
  }
}

const RealVariableRecord* real_variable_record(int obj_no) {
  int slot = 0;
  return lookup(obj_no, slot);
}
int real_variable_max_pointers() { return records.max_pointers(); }
void real_variable_reset_records() { records.clear(); }

}  // namespace vexil::basic
