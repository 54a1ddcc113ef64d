// basic/class_support.hpp — what the class modules of this folder share: the
// registry name and class of an object as their echo and log lines show them,
// the FATAL report of a routine, the look-up of an object's record, the common
// steps of a create, the common messages, and the message routine of a module
// that answers "create", "delete", "set" and the common messages.
// Main thread only (the registry and the message system).
#pragma once
#include <algorithm>
#include <string>

#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/common_messages.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

std::string registry_name(int obj_no);   // the object's name, trailing blanks removed
std::string registry_class(int obj_no);  // the object's class, blanks removed at both ends
// FATAL report of the routine `tag` about the object.
void report_fatal(int obj_no, const char* tag, const std::string& text);

// Record of the object in its class's store; nullptr when the object has no slot
// or its slot holds another object's record. slot gets the slot.
template <class Record>
Record* object_record(core::RecordStore<Record>& records, int obj_no, int& slot) {
  slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) return nullptr;
  Record* record = records.get(slot);
  return record != nullptr && record->obj_no == obj_no ? record : nullptr;
}

// The steps every create of a record begins with: a new slot, the registry
// entry with the slot as its state, the object's attribute tree, its class
// path, the number of levels and the kind codes (all 0). The record, or nullptr
// when a step failed (the slot is freed when the registry refused the entry;
// error_mess holds the reason of a failed class path). The caller reports.
template <class Record>
Record* create_record(core::RecordStore<Record>& records, const std::string& name,
                      const std::string& cls, int& obj_no) {
  obj_no = 0;
  const int slot = records.set_pointer();
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    records.del_pointer(slot);
    return nullptr;
  }
  Record* record = records.get(slot);
  if (record == nullptr) return nullptr;
  record->obj_no = obj_no;
  if (objio::object_structure_build(cls, objio::kTreeObject, record->attributes) != 0)
    return nullptr;
  if (objman::get_object_class_path(obj_no, record->class_path) != 0) {
    objman::error_mess = "Unable to get object class path.";
    core::internal_error = true;
    return nullptr;
  }
  record->n_levels = static_cast<int>(record->class_path.size());
  record->kind_codes.assign(std::max(record->n_levels - 1, 0), 0);
  return record;
}

// A common message on the object's attribute tree; 1 without a record (no message).
template <class Record>
int record_default(core::RecordStore<Record>& records, int obj_no, const std::string& message) {
  int slot = 0;
  Record* record = object_record(records, obj_no, slot);
  if (record == nullptr) return 1;
  return objio::object_default_message(registry_name(obj_no), registry_class(obj_no), message,
                                       record->attributes);
}

// First steps of a "set": the object's latest input read into tree, then the
// result-file record "New values in object". False with the reason "Object data
// does not exist" when the input could not be read (nothing logged).
bool set_input(int obj_no, objio::object_structure& tree, std::string& reason);

// The routines a class module's message routine hands its messages to.
struct ClassRoutines {
  const char* message_tag;  // routine tag of the message routine's FATAL
  int (*create)(const std::string& name, const std::string& cls, int& obj_no);
  int (*del)(int obj_no);
  int (*set)(int obj_no);
  int (*common)(int obj_no, const std::string& message);  // the common messages
};
// Message routine: "create" (name and class of the message being routed; the
// new number goes back to the routing), "delete", "set", and the common
// messages. A failure, or any other word, ends in the FATAL "invalid message".
// 0, or 1.
int class_message(int obj_no, const std::string& message, const ClassRoutines& routines);

}  // namespace vexil::basic
