// basic/real_variable.hpp — real variables: named numbers that attributes of
// other objects and arguments of stored commands use in expressions. A new
// value is pushed to every referrer (their "set" re-sent with the expressions
// re-evaluated); a variable without a value makes its referrers incomplete.
// The class module of `real_variable`.
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::basic {

struct RealVariableRecord {
  double value = 0.0;    // internal units
  bool defined = false;  // a "set" has read "value"
  int obj_no = 0;
  int n_levels = 0;
  std::vector<int> kind_codes;
  std::vector<std::string> class_path;
  objio::object_structure attributes;
};

// Class message routine: "create", "delete", "set" and the common messages;
// any failure ends with "invalid message". 0, or 1 after its reports.
int real_variable_message(int obj_no, const std::string& message);
int real_variable_create(const std::string& name, const std::string& cls, int& obj_no);
// "set": reads "value", then re-sends "set" to every referrer; 1 (reported) also
// when one of the re-sent "set" messages failed.
int real_variable_set(int obj_no);
int real_variable_del(int obj_no);  // "delete": the referrers become incomplete
int real_variable_default(int obj_no, const std::string& message);
// Marks incomplete every object and stored command that depends on an
// incomplete real variable (after an object file was read).
void real_variable_depending_incomplete();
// Marks the object incomplete, and first, for a real variable, everything that
// depends on it. Status of the last registry call.
int real_variable_set_incomplete(int obj_no);

// Record of a created real variable, nullptr otherwise.
const RealVariableRecord* real_variable_record(int obj_no);
int real_variable_max_pointers();    // slots of the record store
void real_variable_reset_records();  // frees every record (a new run, tests)

}  // namespace vexil::basic
