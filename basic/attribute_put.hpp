// basic/attribute_put.hpp — new values written back into an object's attribute
// tree by a command (the change of base of a coordinate system), so that a later
// write of the object file keeps them.
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::basic {

// Stores the values (with their unit names, blank for none) into the fields of a
// struct attribute or the elements of a sequence of scalars; 1 when the attribute
// is missing, of another kind, or the count differs.
int put_seq_att(objio::object_structure& tree, const std::string& name,
                const std::vector<double>& values, const std::vector<std::string>& units);
// The unit names as written of the fields of a struct attribute or the elements
// of a sequence (blank for none), without any conversion or report; 1 when the
// attribute is missing or of another kind.
int get_seq_units(const objio::object_structure& tree, const std::string& name,
                  std::vector<std::string>& units);
// Stores a referenced object's name (blank for none) into a reference attribute
// and records the reference of object obj_no with the registry; 1 on failure.
int put_ref_att(int obj_no, const std::string& cls, objio::object_structure& tree,
                const std::string& name, const std::string& target);

}  // namespace vexil::basic
