// basic/attribute_put.cpp — writing values back into attribute trees.
#include "basic/attribute_put.hpp"

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_refs.hpp"

namespace vexil::basic {

namespace {

// One scalar gets a value as if the user had written it.
void put_number(objio::generic_element& element, double value, const std::string& unit) {
  element.real_value = value;
  // The cast cuts toward zero and real_value keeps the full number: 2.9 put into an integer scalar
  // leaves real_value 2.9 and int_value 2.
  if (element.type == objio::kGenInteger) element.int_value = static_cast<int>(value);
  // Only a real with a unit has its text replaced. A missing unit is stored as one blank, never as
  // an empty string.
  if (element.type == objio::kGenRealUnit) element.text = core::trim(unit).empty() ? " " : core::trim(unit);
  element.is_default = false;
  // An expression left from the former input could disagree with the number just stored, so it
  // goes.
  element.expression.clear();
}

void mark_written(objio::object_structure& tree, int index) {
  tree.has_value[index] = true;
  tree.write_back[index] = true;
}

// Node index of a member of the class (the registry's attribute number), 0 unknown.
int member_index(const std::string& cls, const std::string& name) {
  // The calls hand no handle to one another: each works from the position in the class definitions
  // that the one before it left, so their order must stay.
  bool found = false;
  std::string found_name;
  classdef::idl_find_class(cls, found, found_name);
  if (!found || classdef::idl_goto_members() != 0) return 0;
  int code = 0;
  int status = 1;
  classdef::idl_find_attribute(name, code, status, found_name);
  if (status != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

}  // namespace

int put_seq_att(objio::object_structure& tree, const std::string& name,
                const std::vector<double>& values, const std::vector<std::string>& units) {
  const int index = objio::find_attribute_index(tree, name);
  if (index < 0) return 1;
  objio::attribute_node& node = tree.nodes[index];
  const std::size_t n = values.size();
  // The unit list may be shorter than the values: with three values and one unit, the second and
  // third scalars get a blank.
  auto unit = [&](std::size_t i) { return i < units.size() ? units[i] : std::string(" "); };
  if (node.node_kind == objio::kNodeStruct && node.structure) {
    auto& fields = node.structure->nodes;
    // A struct has a fixed set of fields, so the count must match exactly; a sequence, below, is
    // resized to the count it is given.
    if (fields.size() != n) return 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (fields[i].node_kind != objio::kNodeGeneric) return 1;
      put_number(fields[i].generic, values[i], unit(i));
    }
  } else if (node.node_kind == objio::kNodeSequence && node.list &&
             node.list->element_kind == 1) {
    objio::sequence_list& list = *node.list;
    // Added elements start as copies of the list's template, which gives them the type that
    // put_number looks at. Growing from two elements to three copies it once; shrinking drops the
    // tail.
    list.generic_elements.resize(n, list.generic_template);
    list.n = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i) put_number(list.generic_elements[i], values[i], unit(i));
  } else {
    return 1;
  }
  mark_written(tree, index);
  return 0;
}

int get_seq_units(const objio::object_structure& tree, const std::string& name,
                  std::vector<std::string>& units) {
  units.clear();
  const int index = objio::find_attribute_index(tree, name);
  if (index < 0) return 1;
  const objio::attribute_node& node = tree.nodes[index];
  auto unit_of = [](const objio::generic_element& e) {
    // Scalars of other types yield an empty string instead of being skipped, so that entry i of
    // the result belongs to field or element i.
    return e.type == objio::kGenRealUnit ? core::trim(e.text) : std::string();
  };
  if (node.node_kind == objio::kNodeStruct && node.structure) {
    for (const auto& field : node.structure->nodes) units.push_back(unit_of(field.generic));
    return 0;
  }
  if (node.node_kind == objio::kNodeSequence && node.list && node.list->element_kind == 1) {
    for (const auto& element : node.list->generic_elements) units.push_back(unit_of(element));
    return 0;
  }
  return 1;
}

int put_ref_att(int obj_no, const std::string& cls, objio::object_structure& tree,
                const std::string& name, const std::string& target) {
  const int index = objio::find_attribute_index(tree, name);
  if (index < 0) return 1;
  objio::attribute_node& node = tree.nodes[index];
  if (node.node_kind != objio::kNodeGeneric || node.generic.type != objio::kGenReference) return 1;
  const int member = member_index(cls, name);
  // 0 means that the class or the member is unknown to the class definitions; the registry can
  // record a reference only under a member number.
  if (member <= 0) return 1;
  bool legal = true;
  // The registry is asked before the tree is touched: a refused or illegal target leaves the
  // attribute's old name and its flags as they were.
  if (objman::om_set_reference(obj_no, member, target, legal) != 0 || !legal) return 1;
  const std::string trimmed = core::trim(target);
  node.generic.text = trimmed.empty() ? " " : trimmed;
  node.generic.is_default = false;
  node.generic.expression.clear();
  mark_written(tree, index);
  return 0;
}

}  // namespace vexil::basic
