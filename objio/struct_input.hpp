// objio/struct_input.hpp — input of struct values (updated field by field) and
// sequence values (replaced whole; a failing element leaves the old sequence).
#pragma once
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// Reads "struct_begin", named fields, "struct_end". member_ids: node index of each
// field in field order. given is and-ed with each named field's result. 0, or 1
// after a FATAL "STRUCT_INPUT".
int struct_input(struct_element& structure, const std::vector<int>& member_ids,
                 bool& write_back, bool& given, int& status);
// Reads "sequence_begin", the count, the elements, "sequence_end". Elements are
// built from the template; on a failing element the old elements come back.
// 0, or 1 after a FATAL "SEQ_INPUT".
int seq_input(sequence_list& sequence, bool& write_back, bool& given, int& status);
// A new struct element or table row from a template: its fields' values, blank
// comments, no expressions.
struct_element fresh_struct(const struct_element& model);

}  // namespace vexil::objio
