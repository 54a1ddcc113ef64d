// objio/attribute_tree.hpp — the attribute tree of an object or stored command:
// its layout, its construction empty with the class-definition defaults, its
// release, and the kept-item list of comments and foreign attributes.
//
// Indices: the counts (`n`) are kept in every level and always equal the sizes
// of the vectors beside them (whoever adds elements updates n). Vectors are
// 0-based: attribute h (1-based) is names[h-1], nodes[h-1] ... Texts are plain
// std::string: names are stored trimmed, comments and new texts start as one
// blank (" ", which stands for "no comment"); an empty `expression` means none.
// Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace vexil::objio {

struct struct_element;
struct sequence_list;

// Tree kinds.
inline constexpr int kTreeObject = 1;         // built from a class definition
inline constexpr int kTreeCommand = 2;        // stored command, built from a command definition
inline constexpr int kTreeArguments = 3;      // arguments of a command being executed
inline constexpr int kTreeRootCommand = 4;    // stored command built from its target class

// Node kinds.
inline constexpr int kNodeGeneric = 1;
inline constexpr int kNodeStruct = 2;
inline constexpr int kNodeSequence = 3;
inline constexpr int kNodeTable = 4;

// Generic element types.
inline constexpr int kGenInteger = 1;
inline constexpr int kGenReal = 2;
inline constexpr int kGenString = 3;     // also an item chosen from a list
inline constexpr int kGenReference = 4;
inline constexpr int kGenRealUnit = 5;

// Unit kinds of a real with unit (int_value of type 5).
inline constexpr int kUnitLength = 1;
inline constexpr int kUnitFrequency = 2;
inline constexpr int kUnitConductivity = 3;
inline constexpr int kUnitVoltage = 4;

// One scalar value.
struct generic_element {
  int type = 0;             // kGenInteger .. kGenRealUnit
  int int_value = 0;        // integer: value; real with unit: unit kind; reference: node index
  bool is_default = false;  // holds its class-definition default
  double real_value = 0.0;  // real, real with unit (in the unit of `text`)
  std::string text = " ";   // string; referenced name ("all"); unit name as written
  std::string comment = " ";
  std::string expression;   // expression text when given as one; empty: none
};

// One attribute (or one field of a struct): exactly one of the parts is in use.
struct attribute_node {
  int node_kind = 0;                         // kNodeGeneric .. kNodeTable
  std::string comment = " ";
  generic_element generic;                   // node kind 1
  std::unique_ptr<struct_element> structure; // node kind 2
  std::unique_ptr<sequence_list> list;       // node kinds 3 and 4
};

// A struct attribute, one struct element of a sequence, one table row, or a template.
struct struct_element {
  int n = 0;                        // number of fields
  std::vector<std::string> names;   // field names (table rows: the column type words)
  std::string comment = " ";
  std::vector<attribute_node> nodes;  // one kind-1 node per field
};

// A sequence or table attribute.
struct sequence_list {
  int n = 0;                  // number of elements (table: rows)
  int element_kind = 0;       // 1 generic elements, 2 struct elements (always 2 for a table)
  bool may_be_empty = false;  // never true for a table
  generic_element generic_template;               // element kind 1
  std::vector<generic_element> generic_elements;  // element kind 1: elements 1..n
  struct_element struct_template;                 // element kind 2 (row definition of a table)
  std::vector<struct_element> struct_elements;    // element kind 2: elements or rows 1..n
  std::string comment = " ";
};

// Kept items: comments and foreign attribute texts kept for writing back, in order.
// The end of the list is one past the last item.
struct kept_item_list {
  std::vector<std::string> items;
};

// The attribute tree of one object, stored command or command call.
struct object_structure {
  int n = 0;                           // number of attributes
  int kind = 0;                        // kTreeObject .. kTreeRootCommand
  std::vector<std::string> names;      // attribute names in definition order (trimmed)
  std::string comment = " ";           // comment of the object as a whole
  std::string end_comment = " ";       // comment after its last entry, before its ")"
  std::string close_comment = " ";     // comment after its closing ")" on that line
  std::vector<bool> given;             // given in the latest input (cleared by is_defined)
  std::vector<bool> has_value;         // holds a value
  std::vector<bool> write_back;        // written when the object is written
  std::vector<attribute_node> nodes;   // one per attribute
  kept_item_list shadow;               // kept comments and foreign attributes
};

// ---- building and freeing ------------------------------------------------------
// Builds the tree of class `name` (kind 1) or command `name` (kinds 2, 3) with the
// class-definition defaults. 0 on success (also an empty kind-1 tree for an unknown
// class or command of kind 1/2); 1 after a FATAL. The tree is replaced whole.
int object_structure_build(const std::string& name, int kind, object_structure& tree);
// Frees everything the tree holds; the tree is left empty (n = 0, kind 0). command_no
// > 0 for a stored command's tree (kind 2): its argument references are dropped too.
int object_delete(object_structure& tree, int command_no = 0);
// Frees one sequence or table (elements, templates, comment); list left empty.
int seq_delete(sequence_list& list, int command_no = 0);
// Frees one struct element (fields, names, comment); structure left empty.
int struct_delete(struct_element& structure, int command_no = 0);

// ---- kept-item list (one process-wide cursor, p_shadow) --------------------------
void shadow_init(kept_item_list& head);   // empties the list; cursor at its end
void shadow_add(const std::string& text); // non-empty text appended at the cursor's list
void shadow_reset(kept_item_list& head);  // cursor to the first item of that list
// Next item at the cursor, advancing; nullptr at the end (and stays there). The
// pointer is the list's own storage: read it, do not keep it.
const std::string* shadow_next();
// As shadow_next, but one comment item is passed to write_comment and the item after
// it returned; the "DO NOT MODIFY OBJECTS BELOW THIS LINE" marker counts as no comment.
const std::string* shadow_next_nc(void (*write_comment)(const std::string& text, void* output),
                                  void* output);
void shadow_delete(kept_item_list& head);  // frees every item
bool is_kept_comment(const std::string& item);  // "//", "/*" or "%&%" first, not the marker

// ---- state of the tree last opened for input (set by the readers) ---------------
void actual_object_set(int obj_func, int obj_no);  // kind of that tree and its number
int actual_obj_func();   // kind of the tree last opened for input
int actual_obj_no();     // object number (kind 1), command number (2, 4), 0 (3)

// ---- small helpers ------------------------------------------------------------------
std::string cps_to_chs(const std::string& text, int n);  // first n characters, blank padded
void name_arr_del(std::vector<std::string>& texts);      // releases an array of texts

}  // namespace vexil::objio
