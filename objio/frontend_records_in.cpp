// objio/frontend_records_in.cpp — one attribute of an attribute tree replaced
// from an object data record, every count and length checked against the
// bytes that are there.
#include "objio/frontend_records_in.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/object_reader.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {
namespace {

namespace cd = vexil::classdef;

constexpr std::size_t kNumber = 8;
constexpr double kIntLimit = 2147483647.0;

// The class-definition cursor follows the attribute being read.
bool trace = false;

int report(const char* tag, const std::string& text, int& status) {
  core::kal_lsi_send(tag, "FATAL", text);
  status = 1;
  return status;
}

std::size_t left(const std::string& record, std::size_t pos) {
  return pos < record.size() ? record.size() - pos : 0;
}

// Nearest integer, halves away from zero; false for NaN, infinities and values
// outside the 32-bit range.
bool to_int(double value, int& out) {
  if (!std::isfinite(value)) return false;
  const double r = std::round(value);
  if (r > kIntLimit || r < -kIntLimit - 1.0) return false;
  out = static_cast<int>(r);
  return true;
}

bool read_int(const std::string& record, std::size_t& pos, int& value) {
  double v = 0.0;
  return chan_read_number(record, pos, v) && to_int(v, value);
}

// A length followed by that many bytes; a length below 1 gives an empty text.
bool read_text(const std::string& record, std::size_t& pos, std::string& text) {
  int n = 0;
  if (!read_int(record, pos, n)) return false;
  if (n <= 0) {
    text.clear();
    return true;
  }
  if (static_cast<std::size_t>(n) > left(record, pos)) return false;
  text.assign(record, pos, static_cast<std::size_t>(n));
  pos += static_cast<std::size_t>(n);
  return true;
}

int short_record(int& status) { return report("GEN_CHAN_INPUT", "Attribute data incomplete", status); }

generic_element fresh_generic(const generic_element& model) {
  generic_element element = model;
  element.comment = " ";
  element.expression.clear();
  return element;
}

struct_element fresh_struct(const struct_element& model) {
  struct_element element;
  element.n = model.n;
  element.names = model.names;
  element.nodes.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    element.nodes[i].node_kind = model.nodes[i].node_kind;
    element.nodes[i].generic = fresh_generic(model.nodes[i].generic);
  }
  return element;
}

// The drop of the real-variable references of a member before its new value.
void drop_rv_refs(int node_index) {
  if (node_index > 0) objio_rv_refs_remove(node_index);
}

// Numbers: the value (rounded for an integer), then the expression part.
int number_input(generic_element& el, int node_index, const std::string& record,
                 std::size_t& pos, bool& write_back, bool& given, int& status) {
  const bool integer = el.type == kGenInteger;
  const bool root = actual_obj_func() == kTreeRootCommand;
  double value = 0.0;
  if (!chan_read_number(record, pos, value)) return short_record(status);
  int whole = 0;
  if (integer && !to_int(value, whole))
    return report("GEN_CHAN_INPUT", "Missing or illegal input!", status);
  if (!integer && !std::isfinite(value))
    return report("GEN_CHAN_INPUT", "Missing or illegal input!", status);
  if (el.is_default) {
    const bool differs = integer ? whole != el.int_value : value != el.real_value;
    if (differs || root) {
      write_back = true;
      el.is_default = false;
    }
  }
  const int old_int = el.int_value;
  const double old_real = el.real_value;
  if (integer) el.int_value = whole;
  else el.real_value = value;

  if (el.type == kGenRealUnit) {
    std::string unit;
    if (!read_text(record, pos, unit)) return short_record(status);
    if (el.is_default && (root || unit.substr(0, kRecordField) !=
                                      el.text.substr(0, kRecordField))) {
      write_back = true;
      el.is_default = false;
    }
    el.text = unit;
  }

  int length = 0;
  if (!read_int(record, pos, length)) return short_record(status);
  if (length < 1) {
    el.expression.clear();
    return 0;
  }
  if (static_cast<std::size_t>(length) > left(record, pos)) return short_record(status);
  std::string old_expression = std::exchange(el.expression, record.substr(pos, length));
  pos += static_cast<std::size_t>(length);
  double number = 0.0;
  int evaluation = 0;
  expression_evaluate(el, number, given, evaluation, node_index);
  if (evaluation == 0) {
    int rounded = 0;
    if (integer) {
      if (!to_int(number, rounded)) evaluation = 1;
      else el.int_value = rounded;
    } else {
      el.real_value = number;
    }
  }
  if (evaluation != 0) {
    // The value as it was before this input.
    el.int_value = old_int;
    el.real_value = old_real;
    el.expression = std::move(old_expression);
    return report("GEN_CHAN_INPUT", "Missing or illegal input!", status);
  }
  write_back = true;
  return 0;
}

int reference_input(generic_element& el, const std::string& record, std::size_t& pos,
                    bool& write_back, int& status) {
  const std::string old = el.text.substr(0, kRecordField);
  std::string target;
  if (!read_text(record, pos, target)) return short_record(status);
  stoch(target, el.text);
  if (el.is_default && core::trim_right(el.text) != core::trim_right(old)) {
    write_back = true;
    el.is_default = false;
  }
  const int kind = actual_obj_func();
  const int owner = actual_obj_no();
  const bool replace = actual_seq_el() <= 1;
  bool legal = true;
  int registry = 0;
  const std::string name = core::trim(el.text);
  if (kind == kTreeObject) {
    registry = replace ? objman::om_set_reference(owner, el.int_value, name, legal)
                       : objman::om_add_reference(owner, el.int_value, name, legal);
  } else if (kind == kTreeCommand) {
    registry = replace ? objman::om_set_fnci_reference(owner, el.int_value, name, legal)
                       : objman::om_add_fnci_reference(owner, el.int_value, name, legal);
  }
  if (registry != 0 || !legal) {
    if (kind == kTreeObject) objman::om_set_complete(owner, false);
    else if (kind == kTreeCommand) objman::om_set_fnci_complete(owner, false);
    status = 1;
  }
  return status;
}

// Node indices of the fields of the cursor node's members (0 without trace).
std::vector<int> member_indices(std::size_t count, bool step_first) {
  std::vector<int> ids(count, 0);
  if (!trace || cd::idl_goto_members() != 0) return ids;
  for (int& id : ids) {
    if (step_first) cd::idl_goto_sister();
    cd::node_index_get(id);
    if (!step_first) cd::idl_goto_sister();
  }
  return ids;
}

// The least number of bytes one struct element (or row) of the template takes.
std::size_t least_bytes(const struct_element& model) {
  std::size_t bytes = 0;
  for (const attribute_node& node : model.nodes) {
    switch (node.generic.type) {
      case kGenInteger:
      case kGenReal: bytes += 2 * kNumber; break;
      case kGenString:
      case kGenReference: bytes += kNumber; break;
      case kGenRealUnit: bytes += 3 * kNumber; break;
      default: break;
    }
  }
  return bytes;
}

std::size_t least_bytes(const generic_element& model) {
  switch (model.type) {
    case kGenInteger:
    case kGenReal: return 2 * kNumber;
    case kGenRealUnit: return 3 * kNumber;
    default: return kNumber;
  }
}

int chan_input_hook(const std::string& name, object_structure& tree) {
  int status = 0;
  return object_chan_input(name, tree, status);
}

int gen_value_input(generic_element& element, int node_index, const std::string& record,
                    std::size_t& pos, bool& write_back, bool& given, int& status);

}  // namespace

// ---- record helpers -----------------------------------------------------------------

std::string chan_record_head(const std::string& request, const std::string& target,
                             const std::string& attribute) {
  std::string head;
  head.reserve(kRecordValueStart);
  for (const std::string* field : {&request, &target, &attribute}) {
    std::string f = field->substr(0, std::min(field->size(), kRecordField));
    f.resize(kRecordField, ' ');
    head += f;
  }
  return head;
}

void chan_append_number(std::string& record, double value) {
  char bytes[kNumber];
  std::memcpy(bytes, &value, kNumber);
  record.append(bytes, kNumber);
}

void chan_append_text(std::string& record, const std::string& text) {
  chan_append_number(record, static_cast<double>(text.size()));
  record += text;
}

bool chan_read_number(const std::string& record, std::size_t& pos, double& value) {
  if (left(record, pos) < kNumber) return false;
  std::memcpy(&value, record.data() + pos, kNumber);
  pos += kNumber;
  return true;
}

// ---- value readers ------------------------------------------------------------------

int gen_chan_input(generic_element& element, int node_index, const std::string& record,
                   std::size_t& pos, bool& write_back, bool& given, int& status) {
  // A value that cannot be read leaves the element as it was.
  if (element.type != kGenReference) {
    generic_element saved = element;
    gen_value_input(element, node_index, record, pos, write_back, given, status);
    if (status != 0) element = std::move(saved);
    return status;
  }
  return gen_value_input(element, node_index, record, pos, write_back, given, status);
}

namespace {

int gen_value_input(generic_element& element, int node_index, const std::string& record,
                    std::size_t& pos, bool& write_back, bool& given, int& status) {
  status = 0;
  if (!element.is_default) write_back = true;
  given = true;
  switch (element.type) {
    case kGenInteger:
    case kGenReal:
    case kGenRealUnit:
      return number_input(element, node_index, record, pos, write_back, given, status);
    case kGenString: {
      std::string text;
      if (!read_text(record, pos, text)) return short_record(status);
      if (element.is_default && (actual_obj_func() == kTreeRootCommand || text != element.text)) {
        write_back = true;
        element.is_default = false;
      }
      element.text = std::move(text);
      return 0;
    }
    case kGenReference:
      return reference_input(element, record, pos, write_back, status);
    default:
      return report("GEN_CHAN_INPUT", "Invalid data type", status);
  }
}

}  // namespace

int struct_chan_input(struct_element& structure, const std::vector<int>& node_indices,
                      const std::string& record, std::size_t& pos, bool& write_back,
                      bool& given, int& status) {
  status = 0;
  bool all = true;
  for (std::size_t f = 0; f < structure.nodes.size(); ++f) {
    if (structure.nodes[f].node_kind != kNodeGeneric)
      return report("STRUCT_DELETE", "Error in object structure", status);
    bool field_given = true;
    const int id = f < node_indices.size() ? node_indices[f] : 0;
    gen_chan_input(structure.nodes[f].generic, id, record, pos, write_back, field_given, status);
    if (status != 0) return status;
    all = all && field_given;
  }
  given = all;
  return 0;
}

int seq_chan_input(sequence_list& sequence, const std::string& record, std::size_t& pos,
                   bool& write_back, bool& given, int& status) {
  status = 0;
  int m = 0;
  if (!read_int(record, pos, m)) return report("SEQ_INPUT", "Expression evaluation failed", status);
  const bool structs = sequence.element_kind == 2;
  if (m > 0) {
    // Every element takes at least its numbers and lengths: a count the bytes
    // cannot hold is refused before any element is made.
    const std::size_t each = structs ? least_bytes(sequence.struct_template)
                                     : least_bytes(sequence.generic_template);
    if (each > 0 && static_cast<std::size_t>(m) > left(record, pos) / each)
      return report("SEQ_INPUT", "Expression evaluation failed", status);
    if (each == 0 && static_cast<std::size_t>(m) > left(record, pos) + 1)
      return report("SEQ_INPUT", "Expression evaluation failed", status);
  }
  std::vector<int> ids;
  if (structs) {
    ids.assign(sequence.struct_template.nodes.size(), 0);
    if (trace && cd::idl_goto_members() == 0 && cd::idl_goto_members() == 0) {
      for (int& id : ids) {
        cd::node_index_get(id);
        cd::idl_goto_sister();
      }
    }
  } else {
    ids.assign(1, 0);
    if (trace && cd::idl_goto_members() == 0) cd::node_index_get(ids[0]);
  }
  for (int id : ids) drop_rv_refs(id);

  const int old_n = sequence.n;
  std::vector<generic_element> old_generics = std::move(sequence.generic_elements);
  std::vector<struct_element> old_structs = std::move(sequence.struct_elements);
  std::string old_comment = std::exchange(sequence.comment, std::string(" "));
  sequence.generic_elements.clear();
  sequence.struct_elements.clear();
  sequence.n = 0;

  if (m < 1) {
    for (int id : ids) {
      if (id <= 0 || !cd::idl_is_refernce(id)) continue;
      if (actual_obj_func() == kTreeObject) objman::om_del_ref_to_all(actual_obj_no(), id);
      else if (actual_obj_func() == kTreeCommand) objman::om_del_fnci_ref_to_all(actual_obj_no(), id);
    }
    return 0;
  }
  if (!structs && sequence.element_kind != 1) {
    sequence.n = old_n;
    sequence.generic_elements = std::move(old_generics);
    sequence.struct_elements = std::move(old_structs);
    sequence.comment = std::move(old_comment);
    return report("SEQ_INPUT", "Expression evaluation failed", status);
  }
  if (structs) {
    sequence.struct_elements.reserve(static_cast<std::size_t>(m));
    for (int e = 0; e < m; ++e) sequence.struct_elements.push_back(fresh_struct(sequence.struct_template));
  } else {
    sequence.generic_elements.assign(static_cast<std::size_t>(m), fresh_generic(sequence.generic_template));
  }
  sequence.n = m;

  bool all = true;
  int failed = 0;
  for (int e = 1; e <= m && failed == 0; ++e) {
    actual_seq_el_set(e);
    bool element_given = true;
    if (structs)
      struct_chan_input(sequence.struct_elements[e - 1], ids, record, pos, write_back,
                        element_given, failed);
    else
      gen_chan_input(sequence.generic_elements[e - 1], ids[0], record, pos, write_back,
                     element_given, failed);
    all = all && element_given;
    if (sequence.may_be_empty) write_back = true;
  }
  actual_seq_el_set(1);
  if (failed != 0) {
    sequence.n = old_n;
    sequence.generic_elements = std::move(old_generics);
    sequence.struct_elements = std::move(old_structs);
    sequence.comment = std::move(old_comment);
    return report("SEQ_INPUT", "Expression evaluation failed", status);
  }
  given = given && all;
  return 0;
}

int table_chan_input(sequence_list& table, const std::string& record, std::size_t& pos,
                     bool& given, int& status) {
  status = 0;
  int cells = 0;
  const int columns = static_cast<int>(table.struct_template.nodes.size());
  if (!read_int(record, pos, cells) || columns < 1)
    return report("GEN_CHAN_INPUT", "Expression evaluation failed", status);
  const int rows = cells > 0 ? cells / columns : 0;
  const std::size_t each = least_bytes(table.struct_template);
  if (rows > 0 && ((each > 0 && static_cast<std::size_t>(rows) > left(record, pos) / each) ||
                   (each == 0 && static_cast<std::size_t>(rows) > left(record, pos) + 1)))
    return report("GEN_CHAN_INPUT", "Expression evaluation failed", status);

  std::vector<int> ids = member_indices(static_cast<std::size_t>(columns), true);
  for (int id : ids) drop_rv_refs(id);

  const int old_n = table.n;
  std::vector<struct_element> old_rows = std::move(table.struct_elements);
  std::string old_comment = std::exchange(table.comment, std::string(" "));
  table.struct_elements.clear();
  table.struct_elements.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) table.struct_elements.push_back(fresh_struct(table.struct_template));
  table.n = rows;

  int failed = 0;
  for (int r = 1; r <= rows && failed == 0; ++r) {
    actual_seq_el_set(r);
    struct_element& row = table.struct_elements[r - 1];
    for (int c = 0; c < columns && failed == 0; ++c) {
      generic_element& cell = row.nodes[c].generic;
      const int type = table.struct_template.nodes[c].generic.type;
      if (type == kGenInteger || type == kGenReal) {
        double value = 0.0;
        int length = 0;
        int whole = 0;
        if (!chan_read_number(record, pos, value) || !read_int(record, pos, length) ||
            (type == kGenInteger && !to_int(value, whole)) || !std::isfinite(value) ||
            (length > 0 && static_cast<std::size_t>(length) > left(record, pos))) {
          failed = 1;
          break;
        }
        if (type == kGenInteger) cell.int_value = whole;
        else cell.real_value = value;
        given = true;
        if (length > 0) {
          cell.expression = record.substr(pos, static_cast<std::size_t>(length));
          pos += static_cast<std::size_t>(length);
          double number = 0.0;
          int evaluation = 0;
          expression_evaluate(cell, number, given, evaluation, ids[static_cast<std::size_t>(c)]);
          if (evaluation != 0 || (type == kGenInteger && !to_int(number, whole))) {
            failed = 1;
            break;
          }
          if (type == kGenInteger) cell.int_value = whole;
          else cell.real_value = number;
        }
      } else if (type == kGenString) {
        if (!read_text(record, pos, cell.text)) failed = 1;
      }
    }
  }
  actual_seq_el_set(1);
  if (failed != 0) {
    table.n = old_n;
    table.struct_elements = std::move(old_rows);
    table.comment = std::move(old_comment);
    return report("GEN_CHAN_INPUT", "Expression evaluation failed", status);
  }
  return 0;
}

void gen_delete(generic_element& element, bool drop_references) {
  if (drop_references && element.type == kGenReference && actual_obj_func() == kTreeCommand &&
      element.int_value > 0)
    objman::om_del_fnci_ref_to_all(actual_obj_no(), element.int_value);
  element.text.clear();
  element.comment.clear();
  element.expression.clear();
}

// ---- the attribute ------------------------------------------------------------------

int object_chan_input_record(const std::string& name, object_structure& tree,
                             const std::string& record, int& status) {
  constexpr const char* tag = "OBJECT_CHAN_INPUT";
  status = 0;
  current_obj_name_set(name);
  if (record.compare(0, 6, "update") == 0) return 0;
  if (record.size() < kRecordValueStart) return report(tag, "Incomplete attribute record", status);
  // Only a set record (or the blank request of the setters) carries a new value.
  const std::string request = core::trim(record.substr(0, kRecordField));
  if (!request.empty() && request.compare(0, 4, "set_") != 0)
    return report(tag, "Invalid request >" + request + "< for attribute data", status);
  const std::string target = core::trim(record.substr(kRecordField, kRecordField));
  if (!target.empty() && target != core::trim(name))
    return report(tag, "Attribute data for " + target + " cannot be applied to " + core::trim(name),
                  status);
  const std::string attribute = core::trim_right(record.substr(2 * kRecordField, kRecordField));
  std::size_t pos = kRecordValueStart;

  int number = 0;
  std::string cls;
  switch (tree.kind) {
    case kTreeObject:
      trace = true;
      if (objman::om_get_no(name, number) == 1)
        return report(tag, "Object " + core::trim(name) + " does not exist!", status);
      objman::om_get_class(number, cls);
      break;
    case kTreeCommand:
    case kTreeRootCommand:
      trace = true;
      if (objman::om_get_fnci_no(name, number) != 0)
        return report(tag, "Function " + core::trim(name) + " does not exist!", status);
      if (tree.kind == kTreeCommand) objman::om_get_fnci_class(number, cls);
      else objman::om_get_fnci_targetclass(number, cls);
      break;
    default:
      trace = false;
      break;
  }
  actual_object_set(tree.kind, number);
  if (trace) {
    bool found = false;
    std::string proper;
    if (tree.kind == kTreeCommand) cd::idl_find_function(core::trim(cls), proper, found);
    else cd::idl_find_class(core::trim(cls), found, proper);
    int code = 0, look = 1;
    if (found && cd::idl_goto_members() == 0) cd::idl_find_attribute(attribute, code, look, proper);
    // Without the member under the cursor no node index can be known.
    if (look != 0) trace = false;
  }

  const int h = [&] {
    for (int i = 0; i < tree.n && i < static_cast<int>(tree.names.size()); ++i)
      if (core::trim_right(tree.names[i]) == attribute) return i;
    return -1;
  }();
  if (h < 0 || attribute.empty()) {
    trace = false;
    return report(tag, "Invalid attribute name", status);
  }

  bool write_back = false;
  bool given = true;
  attribute_node& node = tree.nodes[h];
  switch (node.node_kind) {
    case kNodeGeneric: {
      int id = 0;
      if (trace) cd::node_index_get(id);
      drop_rv_refs(id);
      gen_chan_input(node.generic, id, record, pos, write_back, given, status);
      break;
    }
    case kNodeStruct:
      if (!node.structure) {
        status = 1;
        break;
      } else {
        std::vector<int> ids = member_indices(node.structure->nodes.size(), false);
        for (int id : ids) drop_rv_refs(id);
        struct_chan_input(*node.structure, ids, record, pos, write_back, given, status);
      }
      break;
    case kNodeSequence:
      if (node.list) seq_chan_input(*node.list, record, pos, write_back, given, status);
      else status = 1;
      break;
    case kNodeTable:
      if (node.list) table_chan_input(*node.list, record, pos, given, status);
      else status = 1;
      write_back = true;
      break;
    default:
      trace = false;
      return report(tag, "Invalid data type", status);
  }
  trace = false;
  if (status == 0 || tree.kind == kTreeRootCommand) {
    tree.given[h] = given;
    tree.has_value[h] = true;
    tree.write_back[h] = write_back;
  }
  if (status == 0) return 0;
  return report(tag, " Invalid attribute data", status);
}

int object_chan_input(const std::string& name, object_structure& tree, int& status) {
  // The pending record is consumed whatever the outcome.
  const std::string record = p_raw();
  raw_data_clear();
  return object_chan_input_record(name, tree, record, status);
}

void objio_install_chan_input() { object_chan_input_hook_set(&chan_input_hook); }

}  // namespace vexil::objio
