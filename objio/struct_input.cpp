// objio/struct_input.cpp — struct values field by field; sequences replaced whole
// from the element template, the old elements restored when an element fails.
#include "objio/struct_input.hpp"

#include <algorithm>
#include <utility>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/item_stream.hpp"
#include "objio/list_head_input.hpp"
#include "objio/object_reader.hpp"
#include "objio/value_input.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"

namespace vexil::objio {

namespace {

namespace cd = vexil::classdef;

int struct_fail(const std::string& text, int& status) {
  core::kal_lsi_block("STRUCT_INPUT", "FATAL", text.substr(0, 80), "FLUSH");
  status = 1;
  return status;
}

int seq_fail(const char* text, int& status) {
  core::kal_lsi_send("SEQ_INPUT", "FATAL", text);
  status = 1;
  return status;
}

// A fresh element from the template: its value, blank comments, no expression.
generic_element fresh_generic(const generic_element& model) {
  generic_element element = model;
  element.comment = " ";
  element.expression.clear();
  return element;
}

}  // namespace

// A fresh struct element or table row from the template (also used by table_input).
struct_element fresh_struct(const struct_element& model) {
  struct_element element;
  element.n = model.n;
  element.names = model.names;
  element.comment = " ";
  element.nodes.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    element.nodes[i].node_kind = model.nodes[i].node_kind;
    element.nodes[i].generic = fresh_generic(model.nodes[i].generic);
  }
  return element;
}

int struct_input(struct_element& structure, const std::vector<int>& member_ids,
                 bool& write_back, bool& given, int& status) {
  status = 0;
  const std::size_t n = structure.nodes.size();
  std::vector<bool> field_marks(n, false);  // fields read in this call

  std::string item;
  for (;;) {
    oql_next_item(item, status);
    if (status != 0) return struct_fail("No struct available", status);
    if (!is_comment_read(item)) break;
    structure.comment = item;
  }
  if (item_word(item) != "struct_begin") return struct_fail("No struct available", status);

  std::string pending;  // comment waiting for the next field; empty: none
  for (;;) {
    for (;;) {
      oql_next_item(item, status);
      if (status != 0) return struct_fail("No struct available", status);
      if (!is_comment_read(item)) break;
      pending = item;
    }
    const std::string field = item_word(item);
    // A comment before "struct_end" belongs to no field; it is dropped.
    if (field == "struct_end") return 0;
    std::size_t k = 0;
    while (k < n && core::trim_right(structure.names[k]) != field) ++k;
    if (k == n) return struct_fail("Invalid field name in struct: " + field, status);
    if (field_marks[k]) return struct_fail("A struct field is defined more than once: " + field, status);
    field_marks[k] = true;
    attribute_node& node = structure.nodes[k];
    if (!pending.empty()) {
      node.comment = pending;
      pending.clear();
    }
    if (node.node_kind != kNodeGeneric) return struct_fail("Error in struct", status);
    bool field_given = true;
    const int member_id = k < member_ids.size() ? member_ids[k] : 0;
    if (gen_input(node.generic, member_id, write_back, field_given, status) != 0)
      return struct_fail("Error in struct", status);
    given = given && field_given;
  }
}

int seq_input(sequence_list& sequence, bool& write_back, bool& given, int& status) {
  status = 0;
  // The old value waits aside until the new one is complete.
  const int old_n = sequence.n;
  std::vector<generic_element> old_generic = std::move(sequence.generic_elements);
  std::vector<struct_element> old_structs = std::move(sequence.struct_elements);
  std::string old_comment = std::exchange(sequence.comment, std::string(" "));
  auto restore = [&]() {
    sequence.n = old_n;
    sequence.generic_elements = std::move(old_generic);
    sequence.struct_elements = std::move(old_structs);
    sequence.comment = std::move(old_comment);
  };
  sequence.generic_elements.clear();
  sequence.struct_elements.clear();
  sequence.n = 0;

  int count = 0;
  if (!read_list_head("sequence_begin", sequence.comment, count, status)) {
    restore();
    return seq_fail("No sequence available", status);
  }
  std::string item;

  // Member ids of the element, or of each field of a struct element.
  const bool structs = sequence.element_kind == 2;
  std::vector<int> member_ids(structs ? sequence.struct_template.nodes.size() : 1, 0);
  if (objio_idl_trace() && cd::idl_goto_members() == 0) {
    if (!structs) {
      cd::node_index_get(member_ids[0]);
    } else if (cd::idl_goto_members() == 0) {
      for (int& id : member_ids) {
        cd::node_index_get(id);
        cd::idl_goto_sister();
      }
    }
  }
  for (int id : member_ids) objio_rv_refs_remove(id);

  if (count <= 0) {
    actual_seq_el_set(1);
    sequence.n = 0;
    // No element is left: every reference through the element member goes, a
    // class-wide one too; a stored command drops its own references.
    for (int id : member_ids) {
      if (id <= 0 || !cd::idl_is_refernce(id)) continue;
      if (actual_obj_func() == kTreeObject) objman::om_del_ref_to_all(actual_obj_no(), id);
      else if (actual_obj_func() == kTreeCommand || actual_obj_func() == kTreeRootCommand)
        objman::om_del_fnci_ref_to_all(actual_obj_no(), id);
    }
  } else if (sequence.element_kind != 1 && !structs) {
    restore();
    return seq_fail("Error in sequence", status);
  } else {
    // Elements are made one at a time, so a count larger than the items fails early.
    bool all_given = true;
    for (int e = 1; e <= count; ++e) {
      actual_seq_el_set(e);
      bool element_given = true;
      int element_status = 0;
      if (structs) {
        sequence.struct_elements.push_back(fresh_struct(sequence.struct_template));
        struct_input(sequence.struct_elements.back(), member_ids, write_back, element_given,
                     element_status);
      } else {
        sequence.generic_elements.push_back(fresh_generic(sequence.generic_template));
        gen_input(sequence.generic_elements.back(), member_ids[0], write_back, element_given,
                  element_status);
      }
      sequence.n = e;
      if (element_status != 0) {
        actual_seq_el_set(1);
        restore();
        return seq_fail("Expression evaluation failed", status);
      }
      all_given = all_given && element_given;
      if (sequence.may_be_empty) write_back = true;
    }
    actual_seq_el_set(1);
    // Determined only when every element was.
    given = given && all_given;
  }

  oql_next_item(item, status);
  if (status != 0) return seq_fail("No sequence available", status);
  if (item_word(item) != "sequence_end") return seq_fail("No end of sequence", status);
  return 0;
}

}  // namespace vexil::objio
