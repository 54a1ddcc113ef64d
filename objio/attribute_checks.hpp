// objio/attribute_checks.hpp — the checks of attribute values against their
// class-definition types: numbers and expressions, texts, values with units,
// items from a list, structs, sequences and tables. Each reads the value's items
// from the item stream, reports in the check's block (object_checker.hpp) and
// returns status 0 accepted / 1 failed. Cursor on the attribute's node, left there.
#pragma once
#include <string>

namespace vexil::objio {

void oscheck_integer(const std::string& attribute, const std::string& name, int& status);  // type 11
void oscheck_real(const std::string& attribute, const std::string& name, int& status);     // type 12
void oscheck_string(const std::string& attribute, int& status);                            // type 13
void oscheck_unit(const std::string& attribute, const std::string& name, int& status);     // type 16
// The unit of a type 16 value for the unit type code 31..34 (other codes match no unit).
void unit_check(const std::string& unit, int unit_type, int& status);
void oscheck_item(const std::string& attribute, int& status);                              // type 17
// Lower-cases an item value and renames obsolete designations (stream item updated).
void oscheck_new_item_list(const std::string& attribute, std::string& value);
void oscheck_struct(const std::string& attribute, const std::string& name,
                    const std::string& cls, int& status);                                  // type 21
void oscheck_set_struct_node_flags();          // marks the struct's fields without default
void oscheck_check_struct_node_flags(int& status);  // reports the first field still marked
void oscheck_seq(const std::string& attribute, const std::string& name,
                 const std::string& cls, int& status);                                     // type 22
void oscheck_table(const std::string& attribute, const std::string& name, int& status);    // type 23
// One numeric value text (kind 1 integer, 2 real): a number stays, anything else
// becomes an "__expression" item; table_mode skips line-break items first.
void oscheck_expression(int kind, const std::string& name, int& status, bool table_mode = false);

}  // namespace vexil::objio
