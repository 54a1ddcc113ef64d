// basic/class_support.hpp — small helpers the class modules of this folder share:
// the registry name and class of an object as their echo and log lines show them,
// the FATAL report of a routine, and the look-up of an object's record.
#pragma once
#include <string>

#include "core/record_store.hpp"
#include "objman/obj_table.hpp"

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

}  // namespace vexil::basic
