// objio/object_reader.cpp — reads one object's or command's items from the item
// stream into its attribute tree, and holds the reader context.
#include "objio/object_reader.hpp"

#include <algorithm>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/item_stream.hpp"
#include "objio/list_head_input.hpp"
#include "objio/struct_input.hpp"
#include "objio/table_input.hpp"
#include "objio/value_input.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {

namespace {

namespace cd = vexil::classdef;

constexpr std::size_t kNameLength = 132;
constexpr std::size_t kMessageLength = 80;

bool input_flag = true;
std::string obj_name;
int seq_el = 1;
bool idl_trace = false;
ChanInputHook chan_input_hook = nullptr;
bool raw_waiting = false;
std::string raw_bytes;
object_structure* handed_over = nullptr;

std::string cut80(const std::string& text) { return text.substr(0, kMessageLength); }

// One-line FATAL block.
void fatal_line(const char* tag, const std::string& text) {
  core::kal_lsi_block(tag, "FATAL", cut80(text), "FLUSH");
}
// Two-line FATAL block.
void fatal_lines(const char* tag, const std::string& first, const std::string& second) {
  core::kal_lsi_block(tag, "FATAL", cut80(first), "append");
  core::kal_lsi_block(" ", " ", cut80(second), "FLUSH");
}

void no_attribute_error(const std::string& name) {
  fatal_lines("OBJECT_INPUT",
              "No attribute available for object or command - perhaps a missing \"()\"",
              "Occured in object: " + name);
}

// Points the kept-item cursor at the end of the tree's list: other trees built
// while a value is read (an expression asks its variables for their data) may
// have moved the shared cursor.
void anchor_kept_items(object_structure& tree) {
  shadow_reset(tree.shadow);
  while (shadow_next() != nullptr) {
  }
}

// Keeps the items of one attribute the class does not define: the name item
// given, its value marker and the value's items up to its end marker.
int keep_foreign_attribute(object_structure& tree, const std::string& name_item,
                           std::string& pending) {
  anchor_kept_items(tree);
  if (!pending.empty()) {
    shadow_add(pending);
    pending.clear();
  }
  shadow_add(name_item);
  std::string item;
  int status = 0;
  do {
    oql_next_item(item, status);
    if (status != 0) return status;
    shadow_add(item);
  } while (is_comment_read(item));
  const std::string marker = item_word(item);
  const char* end = "generic_end";
  if (marker == "struct_begin") end = "struct_end";
  else if (marker == "sequence_begin") end = "sequence_end";
  else if (marker == "table_begin") end = "table_end";
  do {
    oql_next_item(item, status);
    if (status != 0) return status;
    shadow_add(item);
  } while (item_word(item) != end);
  return 0;
}

// Positions the class-definition cursor on the class or command of the tree.
void position_cursor(int kind, const std::string& cls) {
  bool found = false;
  std::string proper;
  if (kind == kTreeCommand) cd::idl_find_function(cls, proper, found);
  else cd::idl_find_class(cls, found, proper);
}

}  // namespace

// ---- reader context ------------------------------------------------------------------

bool objio_input_flag() { return input_flag; }
void objio_input_flag_set(bool flag) { input_flag = flag; }
const std::string& current_obj_name() { return obj_name; }
void current_obj_name_set(const std::string& name) { obj_name = name.substr(0, kNameLength); }
int actual_seq_el() { return seq_el; }
void actual_seq_el_set(int element) { seq_el = element; }
bool objio_idl_trace() { return idl_trace; }
void object_chan_input_hook_set(ChanInputHook hook) { chan_input_hook = hook; }

void copy_raw_data(const std::string& data) {
  raw_bytes = data;
  raw_waiting = true;
}
bool raw_data() { return raw_waiting; }
const std::string& p_raw() { return raw_bytes; }
void raw_data_clear() {
  raw_waiting = false;
  raw_bytes.clear();
}

void object_data_co_set(object_structure* tree) { handed_over = tree; }
object_structure* object_data_co() { return handed_over; }

void object_obj_func_set(int kind, object_structure& tree) { tree.kind = kind; }

void chtos(const std::string& source, std::string& target, int length) {
  target.assign(static_cast<std::size_t>(length < 0 ? 0 : length), ' ');
  target.replace(0, std::min(target.size(), source.size()), source, 0,
                 std::min(target.size(), source.size()));
}

void stoch(const std::string& text, std::string& target) {
  target = core::trim_right(text);
  if (target.empty()) target = " ";
}

bool is_comment(const std::string& item) {
  if (item.size() < 2) return false;
  if (item.size() >= 38 &&
      item.substr(0, 50).find("DO NOT MODIFY OBJECTS BELOW THIS LINE") != std::string::npos)
    return false;
  return item.compare(0, 2, "//") == 0 || item.compare(0, 2, "/*") == 0 ||
         item.compare(0, 3, "%&%") == 0;
}

bool is_comment_read(const std::string& item) {
  return is_comment(item) && !oql_last_is_quoted_item();
}

// A comment that stood after an object's closing ")" on the same line is the
// next item, and it does not begin with a line-break marker (one on a line of
// its own does). Its first line becomes the object's closing comment; the rest
// stays in the stream for the next object. The stream position is restored.
constexpr const char* kLineBreak = "%&%";

void take_close_comment(object_structure& tree) {
  std::string item;
  int status = 0;
  oql_next_item(item, status);
  if (status != 0) return;  // the end of the stream: nothing was read
  if (is_comment_read(item) && item.compare(0, 3, kLineBreak) != 0) {
    const std::size_t mark = item.find(kLineBreak);
    const std::size_t own = mark == std::string::npos ? item.size() : mark + 3;
    tree.close_comment = item.substr(0, own);
    const std::string rest = item.substr(own);
    oql_update_last_ch(rest.empty() ? std::string(kLineBreak) : rest, status);
  }
  oql_backspace(status);
}

// ---- object_input ----------------------------------------------------------------------

int object_input(const std::string& name, object_structure& tree, int& status) {
  status = 0;
  if (!input_flag) {
    input_flag = true;
    return status;
  }
  current_obj_name_set(name);

  // Registry entry and the class (or command word) whose definition the input follows.
  std::string cls;
  int number = 0;
  const int kind = tree.kind;
  switch (kind) {
    case kTreeObject:
      idl_trace = true;
      status = objman::om_get_no(name, number);
      if (status == 1) {
        fatal_line("OBJECT_INPUT", "Object not created before set command: " + name);
        return status;
      }
      objman::om_get_class(number, cls);
      break;
    case kTreeCommand:
    case kTreeRootCommand:
      idl_trace = true;
      status = objman::om_get_fnci_no(name, number);
      if (status != 0) {
        fatal_line("OBJECT_INPUT", "Object not created before set command: " + name);
        return status;
      }
      if (kind == kTreeCommand) objman::om_get_fnci_class(number, cls);
      else objman::om_get_fnci_targetclass(number, cls);
      break;
    default:
      number = 0;
      idl_trace = false;
      break;
  }
  status = 0;
  actual_object_set(kind, number);

  // The kept items are rebuilt by every input.
  shadow_delete(tree.shadow);
  shadow_init(tree.shadow);

  if (raw_data()) {
    if (chan_input_hook != nullptr) {
      status = chan_input_hook(name, tree);
    } else {
      core::kal_lsi_send("OBJECT_CHAN_INPUT", "FATAL", "Front-end attribute data cannot be read");
      status = 1;
    }
    raw_data_clear();
    return status;
  }

  const std::size_t n = tree.nodes.size();
  // Attributes already read in this input; kept per call, so that an input
  // started while another runs cannot disturb it.
  std::vector<bool> marks(n, false);
  for (std::size_t k = 0; k < tree.given.size(); ++k) tree.given[k] = false;

  std::string item;
  // Header: comments before it become the object's comment.
  for (;;) {
    oql_next_item(item, status);
    if (status != 0) {
      no_attribute_error(name);
      return status;
    }
    if (is_comment_read(item)) {
      tree.comment = item;
      continue;
    }
    if (item.compare(0, 6, "object") == 0) break;
  }
  // Class name; comments here are dropped.
  do {
    oql_next_item(item, status);
    if (status != 0) {
      no_attribute_error(name);
      return status;
    }
  } while (is_comment_read(item));

  std::string pending;  // comment waiting for the next attribute; empty: none
  for (;;) {
    if (idl_trace) position_cursor(kind, cls);
    for (;;) {
      oql_next_item(item, status);
      if (status != 0) {
        no_attribute_error(name);
        return status;
      }
      if (!is_comment_read(item)) break;
      pending = item;
    }
    const std::string attribute = item_word(item);
    if (attribute == "end_of_object") {
      if (kind == kTreeObject) {
        // A comment after the last entry (on its line or on lines of its own
        // before the ")") stays with the object and is written back there.
        if (!pending.empty()) tree.end_comment = pending;
        take_close_comment(tree);
      }
      return 0;
    }

    std::size_t k = 0;
    while (k < n && core::trim_right(tree.names[k]) != attribute) ++k;
    if (k == n) {
      status = keep_foreign_attribute(tree, item, pending);
      if (status != 0) {
        fatal_line("OBJECT_INPUT", "Error in object: " + name);
        return status;
      }
      continue;
    }
    if (marks[k]) {
      fatal_lines("OBJECT_INPUT", "An attribute is defined more than once: " + attribute,
                  "Occured in object: " + name);
      status = 1;
      return status;
    }
    marks[k] = true;
    if (!pending.empty()) {
      tree.nodes[k].comment = pending;
      pending.clear();
    }
    bool write_back = false;
    bool given = false;
    attribute_input(attribute, tree.nodes[k], write_back, given, status);
    if (status == 0 || kind == kTreeRootCommand) {
      tree.given[k] = given;
      tree.has_value[k] = true;
      if (write_back) tree.write_back[k] = true;
    }
    if (status != 0) {
      fatal_line("OBJECT_INPUT", "Error in object: " + name);
      return status;
    }
  }
}

// ---- attribute_input --------------------------------------------------------------------

int attribute_input(const std::string& name, attribute_node& node, bool& write_back,
                    bool& given, int& status) {
  const ExpressionAttribute naming(name);
  given = true;
  status = 0;
  if (idl_trace) {
    cd::idl_goto_members();
    int code = 0;
    std::string proper;
    cd::idl_find_attribute(name, code, status, proper);
  }
  if (status == 0) {
    switch (node.node_kind) {
      case kNodeGeneric: {
        int member_id = 0;
        if (idl_trace) cd::node_index_get(member_id);
        objio_rv_refs_remove(member_id);
        gen_input(node.generic, member_id, write_back, given, status);
        break;
      }
      case kNodeStruct: {
        if (!node.structure) {
          status = 1;
          break;
        }
        std::vector<int> member_ids(static_cast<std::size_t>(node.structure->n), 0);
        if (idl_trace && cd::idl_goto_members() == 0) {
          for (int& id : member_ids) {
            cd::node_index_get(id);
            cd::idl_goto_sister();
          }
        }
        for (int id : member_ids) objio_rv_refs_remove(id);
        struct_input(*node.structure, member_ids, write_back, given, status);
        break;
      }
      case kNodeSequence:
        if (!node.list) {
          status = 1;
          break;
        }
        seq_input(*node.list, write_back, given, status);
        break;
      case kNodeTable:
        if (!node.list) {
          status = 1;
          break;
        }
        write_back = true;
        table_input(*node.list, given, status);
        break;
      default:
        status = 1;
        break;
    }
    if (status == 0) return status;
  }
  fatal_line("ATTRIBUTE_INPUT", "Invalid data in attribute: " + name);
  return status;
}

// ---- registry hooks ---------------------------------------------------------------------


// ---- object_list_foreign_attr --------------------------------------------------------------

void object_list_foreign_attr(const std::string& /*name*/, const std::string& /*cls*/,
                              object_structure& tree) {
  const std::vector<std::string>& items = tree.shadow.items;
  if (!core::lsi_background) {
    if (items.empty()) {
      core::kal_lsi_send("OBJECT_LIST_FOREIGN_ATTR", "INFO", "No foreign attributes found!");
      return;
    }
    for (const std::string& item : items) core::write_screen(item);
    return;
  }
  std::string record = "foreign_attributes";
  record.resize(kNameLength, ' ');
  core::answer_write(record.data(), record.size());
  core::chan_waiting_data = true;
  const double count = static_cast<double>(items.size());
  core::answer_write(&count, sizeof count);
  core::chan_waiting_data = true;
  for (const std::string& item : items) {
    std::string line = core::trim_right(item);
    line.push_back('\n');
    core::answer_write(line.data(), line.size());
    core::chan_waiting_data = true;
  }
}

}  // namespace vexil::objio
