// objio/attribute_tree.cpp — builds attribute trees from the class definitions,
// frees them, and keeps the kept-item list cursor.
#include "objio/attribute_tree.hpp"

#include <algorithm>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/obj_refs.hpp"

namespace vexil::objio {

namespace {

namespace cd = vexil::classdef;

// Cursor into the kept-item list being filled or read.
kept_item_list* p_shadow_list = nullptr;
std::size_t p_shadow_pos = 0;

int actual_func = 0;
int actual_no = 0;

constexpr int kNoDefault = -33124572;

void fatal(const char* tag, const char* text) { core::kal_lsi_send(tag, "FATAL", text); }

std::string trimmed_or_blank(const std::string& text) {
  std::string t = core::trim(text);
  return t.empty() ? std::string(" ") : t;
}

// One step of the class-definition cursor to the next member node.
struct Member {
  std::string name;
  int code = 0;
  double value = 0.0;
  int index = 0;
};
Member next_member() {
  Member m;
  int length = 0;
  int level_change = 0;
  cd::idl_next(m.name, length, m.code, m.value, level_change, m.index);
  return m;
}

// Builds one scalar from the member just read (type code and real number);
// consumes its sub-members. complete is set when it holds a full default.
int generic_structure(const Member& member, generic_element& el, bool& complete) {
  el = generic_element{};
  complete = false;
  const double d = member.value;
  const int k = static_cast<int>(d);  // truncation toward zero
  const bool marker = (k == kNoDefault);
  switch (member.code) {
    case cd::idl_code_integer:
      el.type = kGenInteger;
      if (!marker) {
        el.int_value = k;
        complete = true;
      }
      break;
    case cd::idl_code_real:
      el.type = kGenReal;
      if (!marker) {
        el.real_value = d;
        complete = true;
      }
      break;
    case cd::idl_code_string:
      el.type = kGenString;
      if (!marker) {
        el.text = trimmed_or_blank(next_member().name);
        complete = true;
      }
      break;
    case cd::idl_code_reference: {
      el.type = kGenReference;
      el.int_value = member.index;
      const Member target = next_member();
      if (target.code == cd::idl_code_target_all) el.text = "all";
      if (k == 1) complete = true;
      break;
    }
    case cd::idl_code_real_with_unit: {
      el.type = kGenRealUnit;
      if (!marker) el.real_value = d;
      const Member unit = next_member();
      switch (unit.code) {
        case cd::idl_code_length: el.int_value = kUnitLength; break;
        case cd::idl_code_frequency: el.int_value = kUnitFrequency; break;
        case cd::idl_code_conductivity: el.int_value = kUnitConductivity; break;
        case cd::idl_code_voltage: el.int_value = kUnitVoltage; break;
        default:
          fatal("GENERIC_STRUCTURE", "Error in IDL file");
          return 1;
      }
      el.text = trimmed_or_blank(unit.name);
      complete = !marker && el.text != " ";
      break;
    }
    case cd::idl_code_item:
      el.type = kGenString;
      for (int i = 1; i <= k; ++i) {
        const Member item = next_member();
        if (i == 1) el.text = trimmed_or_blank(item.name);
      }
      complete = (k >= 1);
      break;
    default:
      fatal("GENERIC_STRUCTURE", "Error in IDL file");
      return 1;
  }
  el.is_default = complete;
  return 0;
}

int struct_structure(struct_element& st, int count, bool& complete) {
  st = struct_element{};
  complete = true;
  if (count < 0) count = 0;
  st.n = count;
  st.names.reserve(count);
  st.nodes.reserve(count);
  for (int i = 0; i < count; ++i) {
    const Member field = next_member();
    st.names.push_back(field.name);
    st.nodes.emplace_back();
    attribute_node& node = st.nodes.back();
    node.node_kind = kNodeGeneric;
    if (field.code == cd::idl_code_struct || field.code == cd::idl_code_sequence) {
      fatal("STRUCT_STRUCTURE", "Error in IDL file");
      st.n = static_cast<int>(st.nodes.size());
      return 1;
    }
    bool field_complete = false;
    if (generic_structure(field, node.generic, field_complete) != 0) {
      fatal("STRUCT_STRUCTURE", "Error in IDL file");
      st.n = static_cast<int>(st.nodes.size());
      return 1;
    }
    if (!field_complete) complete = false;
  }
  return 0;
}

int sequence_structure(const Member& member, sequence_list& list, bool& complete) {
  list.n = 0;
  list.may_be_empty = (static_cast<int>(member.value) == 0);
  const Member element = next_member();
  bool element_complete = false;
  if (element.code == cd::idl_code_struct) {
    list.element_kind = 2;
    if (struct_structure(list.struct_template, static_cast<int>(element.value),
                         element_complete) != 0)
      return 1;
  } else if (element.code == cd::idl_code_sequence) {
    fatal("SEQUENCE_STRUCTURE", "Error in IDL file");
    return 1;
  } else {
    list.element_kind = 1;
    if (generic_structure(element, list.generic_template, element_complete) != 0) return 1;
  }
  complete = list.may_be_empty || element_complete;
  return 0;
}

int table_structure(const Member& member, sequence_list& list) {
  list.n = 0;
  list.may_be_empty = false;
  list.element_kind = 2;
  const Member rows = next_member();
  if (rows.code != cd::idl_code_table_column) {
    fatal("TABLE_STRUCTURE", "Error in IDL file");
    return 1;
  }
  const int columns = std::max(0, static_cast<int>(member.value) - 1);
  struct_element& row = list.struct_template;
  row.n = columns;
  for (int c = 0; c < columns; ++c) {
    const Member column = next_member();
    row.names.push_back(column.name);
    row.nodes.emplace_back();
    attribute_node& node = row.nodes.back();
    node.node_kind = kNodeGeneric;
    if (column.name == "string") node.generic.type = kGenString;
    else if (column.name == "integer") node.generic.type = kGenInteger;
    else node.generic.type = kGenReal;
  }
  return 0;
}

// Drops the stored command's references recorded under a reference element.
void drop_command_refs(const generic_element& el, int command_no) {
  if (command_no > 0 && el.type == kGenReference)
    objman::om_del_fnci_ref_to_all_x(command_no, el.int_value);
}

}  // namespace

int object_structure_build(const std::string& name, int kind, object_structure& tree) {
  tree = object_structure{};
  shadow_init(tree.shadow);

  bool found = false;
  if (kind == kTreeObject) {
    std::string current;
    cd::idl_find_class(name, found, current);
  } else {
    std::string class_name;
    cd::idl_find_function(name, class_name, found);
  }
  if (!found) {
    if (kind == kTreeArguments) {
      tree.kind = kTreeArguments;
      fatal("OBJECT_STRUCTURE", "Error in IDL file");
      return 1;
    }
    tree.kind = kTreeObject;
    return 0;
  }

  tree.kind = kind;
  int count = 0;
  cd::nomem_default_get(count);
  if (count < 0) count = 0;
  tree.names.reserve(count);
  tree.nodes.reserve(count);

  for (int h = 0; h < count; ++h) {
    const Member member = next_member();
    tree.names.push_back(member.name);
    tree.nodes.emplace_back();
    tree.given.push_back(false);
    tree.has_value.push_back(false);
    tree.write_back.push_back(false);
    tree.n = h + 1;
    attribute_node& node = tree.nodes.back();
    bool complete = false;
    int status = 0;
    switch (member.code) {
      case cd::idl_code_struct:
        node.node_kind = kNodeStruct;
        node.structure = std::make_unique<struct_element>();
        status = struct_structure(*node.structure, static_cast<int>(member.value), complete);
        break;
      case cd::idl_code_sequence:
        node.node_kind = kNodeSequence;
        node.list = std::make_unique<sequence_list>();
        status = sequence_structure(member, *node.list, complete);
        break;
      case cd::idl_code_table:
        node.node_kind = kNodeTable;
        node.list = std::make_unique<sequence_list>();
        status = table_structure(member, *node.list);
        break;
      default:
        node.node_kind = kNodeGeneric;
        status = generic_structure(member, node.generic, complete);
        break;
    }
    if (status != 0) {
      fatal("OBJECT_STRUCTURE", "Error in IDL file");
      return 1;
    }
    tree.has_value[h] = complete;
  }
  return 0;
}

int struct_delete(struct_element& structure, int command_no) {
  for (const attribute_node& field : structure.nodes) {
    if (field.node_kind != kNodeGeneric) {
      fatal("STRUCT_DELETE", "Error in object structure");
      return 1;
    }
    drop_command_refs(field.generic, command_no);
  }
  structure = struct_element{};
  return 0;
}

int seq_delete(sequence_list& list, int command_no) {
  switch (list.element_kind) {
    case 1:
      for (const generic_element& el : list.generic_elements) drop_command_refs(el, command_no);
      break;
    case 2:
      if (struct_delete(list.struct_template, command_no) != 0) {
        fatal("SEQ_DELETE", "Error in object structure");
        return 1;
      }
      for (struct_element& el : list.struct_elements) {
        if (struct_delete(el, command_no) != 0) {
          fatal("SEQ_DELETE", "Error in object structure");
          return 1;
        }
      }
      break;
    default:
      // A list that was never given elements (element kind still 0) holds nothing.
      if (list.generic_elements.empty() && list.struct_elements.empty()) break;
      fatal("SEQ_DELETE", "Error in object structure");
      return 1;
  }
  list = sequence_list{};
  return 0;
}

int object_delete(object_structure& tree, int command_no) {
  const int refs_of = (tree.kind == kTreeCommand) ? command_no : 0;
  for (attribute_node& node : tree.nodes) {
    int status = 0;
    switch (node.node_kind) {
      case kNodeGeneric:
        drop_command_refs(node.generic, refs_of);
        break;
      case kNodeStruct:
        if (node.structure) status = struct_delete(*node.structure, refs_of);
        break;
      case kNodeSequence:
      case kNodeTable:
        if (node.list) status = seq_delete(*node.list, refs_of);
        break;
      default:
        status = 1;
        break;
    }
    if (status != 0) {
      fatal("OBJECT_DELETE", "Error in object structure");
      return 1;
    }
  }
  if (p_shadow_list == &tree.shadow) p_shadow_list = nullptr;
  tree = object_structure{};
  return 0;
}

// ---- kept-item list ----------------------------------------------------------------

void shadow_init(kept_item_list& head) {
  head.items.clear();
  p_shadow_list = &head;
  p_shadow_pos = 0;
}

void shadow_add(const std::string& text) {
  if (text.empty() || p_shadow_list == nullptr) return;
  kept_item_list& list = *p_shadow_list;
  // Filling appends at the cursor: anything after it belonged to an old reading.
  if (p_shadow_pos < list.items.size()) list.items.resize(p_shadow_pos);
  list.items.push_back(text);
  p_shadow_pos = list.items.size();
}

void shadow_reset(kept_item_list& head) {
  p_shadow_list = &head;
  p_shadow_pos = 0;
}

const std::string* shadow_next() {
  if (p_shadow_list == nullptr || p_shadow_pos >= p_shadow_list->items.size()) return nullptr;
  return &p_shadow_list->items[p_shadow_pos++];
}

bool is_kept_comment(const std::string& item) {
  const bool comment = item.compare(0, 2, "//") == 0 || item.compare(0, 2, "/*") == 0 ||
                       item.compare(0, 3, "%&%") == 0;
  if (!comment) return false;
  if (item.size() >= 38 &&
      item.substr(0, 50).find("DO NOT MODIFY OBJECTS BELOW THIS LINE") != std::string::npos)
    return false;
  return true;
}

const std::string* shadow_next_nc(void (*write_comment)(const std::string& text, void* output),
                                  void* output) {
  const std::string* item = shadow_next();
  if (item != nullptr && is_kept_comment(*item)) {
    if (write_comment != nullptr) write_comment(*item, output);
    item = shadow_next();
  }
  return item;
}

void shadow_delete(kept_item_list& head) {
  head.items.clear();
  head.items.shrink_to_fit();
  if (p_shadow_list == &head) p_shadow_pos = 0;
}

// ---- state of the tree last opened for input --------------------------------------

void actual_object_set(int obj_func, int obj_no) {
  actual_func = obj_func;
  actual_no = obj_no;
}
int actual_obj_func() { return actual_func; }
int actual_obj_no() { return actual_no; }

std::string cps_to_chs(const std::string& text, int n) {
  if (n <= 0) return std::string();
  std::string out = text.substr(0, static_cast<std::size_t>(n));
  out.resize(static_cast<std::size_t>(n), ' ');
  return out;
}

void name_arr_del(std::vector<std::string>& texts) {
  texts.clear();
  texts.shrink_to_fit();
}

}  // namespace vexil::objio
