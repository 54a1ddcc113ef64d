// classdef/idl_tree_listing.cpp — the class and member trees written node by
// node through the screen line writer.
#include "classdef/idl_tree_listing.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classdef/idl_tables.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"

namespace vexil::classdef {
namespace {

// Writes the node tables to the screen as plain text and changes nothing in them. idl_write_trees
// first goes through the class table, showing each class node with its members, and afterwards
// walks down the subclasses from each top class. In both walks recursion goes down a level while a
// loop follows the sisters, so the stack grows with nesting and not with the length of a list.
// Class and member nodes share one type but use some fields differently, so dump_node is told
// which kind it has.
std::string right(long long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, value);
  return buf;
}

std::string member_code(int code) {
  switch (code) {
    case idl_code_integer: return "integer";
    case idl_code_real: return "real";
    case idl_code_string: return "string";
    case idl_code_reference: return "reference";
    case idl_code_real_with_unit: return "unit";
    case idl_code_item: return "item";
    case idl_code_struct: return "struct";
    case idl_code_sequence: return "sequence";
    case idl_code_length: return "length";
    case idl_code_frequency: return "frequency";
    case idl_code_conductivity: return "conductivity";
    case idl_code_voltage: return "voltage";
    case idl_code_item_element: return "item list element";
    case idl_code_item_common: return "common item list";
    case idl_code_target: return "target";
    case idl_code_function: return "function";
    // A code without a word is shown as its number, so the node still gets a full entry.
    default: return right(code, 9);
  }
}

// The node dump; a class node shows its code as a number and a shorter sister label.
void dump_node(int index, bool class_node) {
  const IdlNode* n = idl_node(index);
  if (!n) return;
  core::write_screen("");
  core::write_screen("===== NODE =====");
  core::write_screen("NAME:    " + n->name);
  // Parent 0 has no node; this is also the case for top classes, which link_classes leaves
  // unlinked.
  if (const IdlNode* dad = idl_node(n->parent)) core::write_screen("DAD:     " + dad->name);
  else core::write_screen("ROOT");
  // Member count or default value, rounded to a whole number: a default of 2.5 shows as 3.
  core::write_screen("MEM/DEF: " + right(std::llround(n->nomem_default), 9));
  // For a class this is the subclass count as link_classes leaves it, which is negative: two
  // subclasses show as -2.
  core::write_screen("SUB/TYP: " + (class_node ? right(n->nosubs_type, 9) : member_code(n->nosubs_type)));
  const std::string sister_label = class_node ? "SISTER: " : "SISTER:  ";
  if (const IdlNode* s = idl_node(n->sister)) core::write_screen(sister_label + s->name);
  else core::write_screen(sister_label + "NONE");
  if (const IdlNode* m = idl_node(n->first_member)) core::write_screen("MEMBER:  " + m->name);
  else core::write_screen("MEMBERS: NONE");
}

}  // namespace

void write_member_tree(int node_index) {
  // Pre-order over the members; the sisters follow in a loop, not by recursion.
  for (int k = node_index; k != 0;) {
    const IdlNode* n = idl_node(k);
    if (!n) return;
    dump_node(k, false);
    if (n->first_member != 0) write_member_tree(n->first_member);
    k = n->sister;
  }
}

void write_class(int row) {
  const auto& table = idl_tables().class_table;
  // Rows count from 1; a row outside the table writes nothing.
  if (row < 1 || row > static_cast<int>(table.size())) return;
  const int c = table[static_cast<std::size_t>(row - 1)].node;
  dump_node(c, true);
  const IdlNode* cls = idl_node(c);
  if (!cls || cls->first_member == 0) return;
  const int first = cls->first_member;
  // First member, its members, then its sisters: the same order write_member_tree gives when
  // started at the first member.
  dump_node(first, false);
  if (idl_node(first)->first_member != 0) write_member_tree(idl_node(first)->first_member);
  if (idl_node(first)->sister != 0) write_member_tree(idl_node(first)->sister);
}

void write_class_tree(int node_index) {
  for (int k = node_index; k != 0;) {
    const IdlNode* n = idl_node(k);
    if (!n) return;
    core::write_screen("");
    core::write_screen("===== CLASS =====");
    core::write_screen("NAME: " + n->name);
    if (const IdlNode* dad = idl_node(n->parent)) core::write_screen("DAD: " + dad->name);
    else core::write_screen("ROOT");
    // link_classes counts down from 0, hence the absolute value.
    core::write_screen("No. subclasses: " + right(std::abs(n->nosubs_type), 5));
    if (const IdlNode* s = idl_node(n->sister)) core::write_screen("SISTER: " + s->name);
    else core::write_screen("SISTER: NONE");
    // Decided by the member list, not by meta_class. Joined commands are in that list but do not
    // raise nomem_default, so a class declared with 0 members that has commands shows 0.
    if (n->first_member != 0)
      core::write_screen("No. of members: " + right(std::llround(n->nomem_default), 3));
    else
      core::write_screen("METACLASS");
    if (n->subs != 0) write_class_tree(n->subs);
    k = n->sister;
  }
}

void idl_write_trees() {
  const auto& table = idl_tables().class_table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    core::write_screen(std::string(37, '+'));
    core::write_screen("CLASS NUMBER " + right(static_cast<long long>(i + 1), 4));
    write_class(static_cast<int>(i + 1));
  }
  int count = 0;
  for (const IdlClassRow& row : table) {
    // Top classes have no sisters, since link_classes skips them, so each walk stays within one
    // tree.
    if (core::trim_right(row.parent_name) != "root" && row.name != "root") continue;
    core::write_screen(std::string(35, '#'));
    core::write_screen("CLASS TREE NUMBER " + right(++count, 4));
    write_class_tree(row.node);
  }
}

}  // namespace vexil::classdef
