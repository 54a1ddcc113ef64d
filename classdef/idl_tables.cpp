// classdef/idl_tables.cpp — node and table builders of the class-definition
// tables and the steps that join commands, classes and pseudo classes after
// the end of the file.
#include "classdef/idl_tables.hpp"

#include <cstdio>

#include "classdef/idl_scanner.hpp"
#include "core/messages.hpp"

namespace vexil::classdef {
namespace {

// Holds the one set of class-definition tables and the code that builds it. Nodes refer to each
// other by index: parent goes up, first_member starts the member list, subs starts the subclass
// list, and sister carries on either list. The builders act on the node at the cursor,
// tables.current, which must be placed beforehand. After the input ends, commands are hung below
// their classes and classes below their parents, both relying on idl_find_class to move the cursor
// to the class it found; then pseudo-class members are checked. Reported errors leave ier at 1.
IdlTables tables;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed_right(std::string_view t) {
  std::size_t n = t.size();
  while (n > 0 && t[n - 1] == ' ') --n;
  return t.substr(0, n);
}

// First character a letter, every further one up to the last non-blank one
// a letter, a digit or one of the extra characters.
bool id_check(std::string_view text, std::string_view extra) {
  // Trailing blanks do not count, inner ones do: "ab  " passes, while "ab c" fails at the blank
  // unless extra holds one.
  text = trimmed_right(text);
  if (text.empty() || !is_letter(text[0])) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (!is_letter(c) && !is_digit(c) && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

void send_fatal(const std::string& message) {
  core::kal_lsi_send("IDLPARSER", "FATAL", message);
  tables.ier = 1;
}

// Adds a row to a synonym table, making the table at the first synonym.
void add_synonym(std::vector<IdlSynonym>& table, bool& exists, const std::string& synonym,
                 const std::string& name) {
  exists = true;
  table.push_back({idl_stored_name(synonym), idl_stored_name(name)});
}

}  // namespace

IdlTables& idl_tables() { return tables; }

std::string idl_stored_name(std::string_view text) {
  // Cut first, then trimmed, so that a blank left at the end by the cut goes too: of 140
  // characters with a blank as the 132nd, at most 131 are stored.
  if (text.size() > idl_name_length) text = text.substr(0, idl_name_length);
  return std::string(trimmed_right(text));
}

IdlNode* idl_node(int index) {
  // Entry 0 is the sentinel, so index 0 gives nullptr. A pointer from here is good until the next
  // new_node, whose push_back may move the nodes; keep indexes across such calls.
  if (index < 1 || index >= static_cast<int>(tables.nodes.size())) return nullptr;
  return &tables.nodes[static_cast<std::size_t>(index)];
}

bool idl_index_listed(int index) {
  return index >= 1 && index <= tables.node_index && index <= idl_node_table_size;
}

void idlpar_err_line(const std::string& text) {
  // The line last read; 1 before any line was read.
  const int lineno = scanner_which_line();
  // The scanner counts one ahead: after 12 lines it gives 13, and 12 is reported.
  const int number = lineno > 1 ? lineno - 1 : lineno;
  std::string field = std::string(trimmed_right(text)) + " in or before line ";
  // The added words take 19 characters, so a text of up to 60 keeps them whole. A longer text
  // loses their end, but the number is added later and stays.
  if (field.size() > 79) field.resize(79);
  field = std::string(trimmed_right(field));
  char digits[32];
  std::snprintf(digits, sizeof digits, "%10d", number);
  send_fatal("IDL File -" + field + " " + digits);
}

namespace {
std::string plain_message(const std::string& text) {
  std::string field = text;
  if (field.size() > 79) field.resize(79);
  return "IDL File -" + std::string(trimmed_right(field));
}
}  // namespace

void idlpar_err_plain(const std::string& text) { send_fatal(plain_message(text)); }

void idlpar_err_plain_pair(const std::string& first, const std::string& second) {
  // One message of two lines, so that the second line is not taken for a
  // follow-up error and silenced.
  core::kal_lsi_block("IDLPARSER", "FATAL", plain_message(first), "");
  core::kal_lsi_block("IDLPARSER", "FATAL", plain_message(second), "flush");
  // This report does not pass through send_fatal, so it sets ier itself.
  tables.ier = 1;
}

// Leaves nodes and node_index alone. Its callers test first, which is cleared here, so it runs at
// the first class or command after a reset.
void mtree_initialize() {
  tables.class_table.clear();
  tables.function_table.clear();
  tables.current = 0;
  tables.member = 0;
  tables.first = false;
}

int new_node() {
  ++tables.node_index;
  IdlNode node;
  // The index equals the position in the vector because the sentinel fills position 0: the first
  // node gets 1 and lands at nodes[1].
  node.node_index = tables.node_index;
  tables.nodes.push_back(std::move(node));
  // Nodes beyond the node table are still made and linked, but the parse fails.
  if (tables.node_index > idl_node_table_size)
    idlpar_err_plain("NODE_TABLE overflow. Increase & recompile.");
  return tables.node_index;
}

void make_member(const std::string& name) {
  const int owner = tables.current;
  const int n = new_node();
  IdlNode& node = tables.nodes[static_cast<std::size_t>(n)];
  node.name = idl_stored_name(name);
  if (IdlNode* p = idl_node(owner)) {
    node.parent = owner;
    // Insertion at the head reverses the order: members a, b, c are listed as c, b, a. Names are
    // not compared here.
    node.sister = p->first_member;
    p->first_member = n;
  }
  tables.member = n;
}

void make_and_goto_member(const std::string& name) {
  const int owner = tables.current;
  const int n = new_node();
  tables.nodes[static_cast<std::size_t>(n)].name = idl_stored_name(name);
  tables.member = n;
  tables.nodes[static_cast<std::size_t>(n)].parent = owner;
  if (IdlNode* p = idl_node(owner)) {
    if (p->first_member == 0) {
      p->first_member = n;
    } else {
      const std::string& new_name = tables.nodes[static_cast<std::size_t>(n)].name;
      int k = p->first_member;
      while (true) {
        IdlNode& node = tables.nodes[static_cast<std::size_t>(k)];
        // Equal names pass while table_flag is set. On a duplicate the new node is left out of the
        // sister list, though its parent is set and the cursor still moves to it; ier then ends
        // the parse.
        if (node.name == new_name && !tables.table_flag) {
          idlpar_err_line("Dupplicate attribute names on same level!");
          break;
        }
        if (node.sister == 0) {
          node.sister = n;
          break;
        }
        k = node.sister;
      }
    }
  }
  tables.current = n;
}

void mark_class_meta() {
  if (IdlNode* p = idl_node(tables.current)) p->meta_class = true;
}

// From a node without a parent the cursor becomes 0, and the setters below then do nothing.
void end_of_member() {
  if (IdlNode* p = idl_node(tables.current)) tables.current = p->parent;
}

void idl_name_set(const std::string& name) {
  if (IdlNode* p = idl_node(tables.current)) p->name = idl_stored_name(name);
}

void nosubs_type_set(int code) {
  if (IdlNode* p = idl_node(tables.current)) p->nosubs_type = code;
}

void default_value_set(double value) {
  if (IdlNode* p = idl_node(tables.current)) p->nomem_default = value;
}

// One field serves for both the member count and the default value, hence the double.
void nomem_default_set(int count) { default_value_set(static_cast<double>(count)); }

void idl_add_class_synonym(const std::string& synonym, const std::string& class_name) {
  add_synonym(tables.class_syn_table, tables.class_syn_exists, synonym, class_name);
}

void idl_add_func_synonym(const std::string& synonym, const std::string& word) {
  add_synonym(tables.func_syn_table, tables.func_syn_exists, synonym, word);
}

void idl_add_attrib_synonym(const std::string& synonym, const std::string& member_name) {
  IdlNode* p = idl_node(tables.current);
  if (!p) return;
  // Synonyms are kept at the parent, one table for the members of a level, so the cursor must be
  // on the member itself. Without a parent the synonym is dropped.
  IdlNode* owner = idl_node(p->parent);
  if (!owner) return;
  add_synonym(owner->attr_syn_table, owner->has_attr_syn, synonym, member_name);
}

bool is_id_string(std::string_view text) { return id_check(text, "._"); }
bool is_id_and_unit_string(std::string_view text) { return id_check(text, ""); }
// Takes units such as "m/s^2".
bool is_unitid_string(std::string_view text) { return id_check(text, "*-/^"); }

void add_functions_to_classes(int& count, int& status, std::string& word,
                              std::string& class_name) {
  status = 0;
  count = 0;
  for (IdlFunctionRow& row : tables.function_table) {
    bool found = false;
    std::string found_name;
    idl_find_class(row.function_class, found, found_name);
    if (!found) {
      status = 1;
      word = row.name;
      class_name = row.function_class;
      return;
    }
    if (!found_name.empty()) row.function_class = found_name;
    // The cursor is on the class node: append the command to its members.
    const int class_node = tables.current;
    IdlNode& fn = tables.nodes[static_cast<std::size_t>(row.node)];
    fn.parent = class_node;
    IdlNode& cls = tables.nodes[static_cast<std::size_t>(class_node)];
    if (cls.first_member == 0) {
      cls.first_member = row.node;
    } else {
      int k = cls.first_member;
      while (true) {
        IdlNode& node = tables.nodes[static_cast<std::size_t>(k)];
        // The list also holds commands joined earlier, so two commands of one name in one class
        // clash as well.
        if (node.name == fn.name) {
          // A command word equal to a member name of its class fails the parse.
          idlpar_err_line("Dupplicate attribute names on same level!");
          status = 2;
          word = row.name;
          class_name = row.function_class;
          return;
        }
        if (node.sister == 0) {
          node.sister = row.node;
          break;
        }
        k = node.sister;
      }
    }
    tables.current = row.node;
  }
  count = static_cast<int>(tables.function_table.size());
}

void link_classes(int& count, int& status, std::string& class_name, std::string& parent_name) {
  status = 0;
  count = 0;
  for (IdlClassRow& row : tables.class_table) {
    // Top classes are not hung below the node of root: their parent stays 0. Root itself is
    // skipped too, being its own parent.
    if (row.parent_name == "root") continue;  // a top class
    bool found = false;
    std::string found_name;
    idl_find_class(row.parent_name, found, found_name);
    if (!found) {
      status = 1;
      class_name = row.name;
      parent_name = row.parent_name;
      return;
    }
    if (!found_name.empty()) row.parent_name = found_name;
    const int parent = tables.current;
    IdlNode& cls = tables.nodes[static_cast<std::size_t>(row.node)];
    IdlNode& par = tables.nodes[static_cast<std::size_t>(parent)];
    cls.parent = parent;
    // New subclasses go to the head of the list, and nosubs_type counts down. With A and then B
    // under P, P.subs is B, B.sister is A, and P.nosubs_type goes from 0 to -2.
    cls.sister = par.subs;
    par.subs = row.node;
    par.nosubs_type -= 1;
  }
  count = static_cast<int>(tables.class_table.size());
}

// Leaves the pseudo-class rows as they were read. The first class not found ends the check, and
// both names go back for the report.
void check_pseudo_classes(int& status, std::string& pseudo_name, std::string& class_name) {
  status = 0;
  for (const IdlPseudoClass& ps : tables.pseudo_class_table) {
    for (const IdlPseudoMember& m : ps.member_list) {
      bool found = false;
      std::string found_name;
      idl_find_class(m.member_class, found, found_name);
      if (!found) {
        status = 1;
        pseudo_name = ps.name;
        class_name = m.member_class;
        return;
      }
    }
  }
}

}  // namespace vexil::classdef
