// classdef/idl_query.hpp — class-structure queries over the class-definition
// tables: find classes, commands and attributes (also through synonyms), walk
// members depth-first, read node fields, test inheritance and pseudo classes.
//
// All queries work on one process-wide cursor (a node of the tables). A caller
// positions it and reads it in one uninterrupted sequence; nothing restores it.
// Names are passed and returned trimmed (no padding); they are compared as
// stored, trailing blanks ignored, at most 132 characters. Status results are
// 0 for success and 1 for failure. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "classdef/idl_statements.hpp"  // idl_parser, idl_parse_string, idl_reset

namespace vexil::classdef {

// ---- markers and type codes (nosubs_type) --------------------------------------
inline constexpr double idl_no_default = -33124572.0;      // no default given
inline constexpr double idl_no_own_default = 33120880.0;   // sub-node without a default
inline constexpr int idl_code_not_found = 33120880;        // idl_find_attribute: not found

inline constexpr int idl_code_class = 0;              // 0 or less: class node (0 - subclasses)
inline constexpr int idl_code_integer = 11;
inline constexpr int idl_code_real = 12;
inline constexpr int idl_code_string = 13;
inline constexpr int idl_code_reference = 14;
inline constexpr int idl_code_real_with_unit = 16;
inline constexpr int idl_code_item = 17;
inline constexpr int idl_code_struct = 21;
inline constexpr int idl_code_sequence = 22;
inline constexpr int idl_code_table = 23;
inline constexpr int idl_code_table_column = 24;       // rows node and column nodes of a table
inline constexpr int idl_code_length = 31;
inline constexpr int idl_code_frequency = 32;
inline constexpr int idl_code_conductivity = 33;
inline constexpr int idl_code_voltage = 34;
inline constexpr int idl_code_item_element = 41;
inline constexpr int idl_code_item_common = 42;
inline constexpr int idl_code_target = 43;
inline constexpr int idl_code_target_blank = 44;
inline constexpr int idl_code_target_all = 45;
inline constexpr int idl_code_default_string = 47;
inline constexpr int idl_code_file_name = 48;
inline constexpr int idl_code_optional_file_name = 49;
inline constexpr int idl_code_function = 51;

// ---- cursor moves: status 0, or 1 (cursor unchanged) when there is no target ----
int idl_goto_members();  // to the first member of the cursor node
int idl_goto_subs();     // to the first subclass of the cursor node
int idl_goto_parent();   // to the parent of the cursor node
int idl_goto_sister();   // to the next sister of the cursor node

// ---- reads of the cursor node ---------------------------------------------------
void idl_name_get(std::string& name);            // its name
void nosubs_type_get(int& code);                 // its type code (class: 0 - subclasses)
void nosubs_type_get_string(std::string& word);  // the type word of its code ("Class", "Real" ...)
void node_index_get(int& index);                 // its node index (1-based, unique)
void idl_default_value_get(double& value);       // its default value as stored
void nomem_default_get(int& count);              // default rounded, halves away from zero
void idl_node_flag_set();                        // sets its check flag
void idl_node_flag_clear();                      // clears its check flag
bool idl_node_flag_get();                        // its check flag
bool idl_is_meta_class();                        // declared "[M]"; false without cursor node
bool idl_parent_exists();                        // it has a parent
int idl_parent_type_get(int& code);              // parent's code; 1 (code untouched) without parent
int idl_parent_name_get(std::string& name);      // parent's name; 1 (name untouched) without parent

// ---- queries by node index --------------------------------------------------------
// Blank, then the name of the first member of node index (a reference's target
// class); the cursor moves to that member, or to none when there is no member.
void idl_ref_class_get(int index, std::string& class_name);
// Cursor to the first member of reference node index; code is its type (43/44/45).
void idl_target_type_get(int index, int& code);
bool idl_is_numerical(int index);  // code 11, 12, 16, or 24 named "real"; cursor kept
bool idl_is_refernce(int index);   // node |index| has code 14; cursor kept

// ---- searches ---------------------------------------------------------------------
// Class by exact name, else by class synonym (found_name = the class's name,
// blank otherwise). Found: the cursor is on the class node.
void idl_find_class(const std::string& name, bool& found, std::string& found_name);
// Command by word, else by command synonym; class_name = the class it applies to;
// found: the cursor is on the command node. found_name as for classes.
void idl_find_function(const std::string& word, std::string& class_name, bool& found);
void idl_find_function(const std::string& word, std::string& class_name, bool& found,
                       std::string& found_name);
// Attribute among the members of the cursor node's parent (up to the first
// command node), else through the parent's attribute synonyms. Found: status 0,
// code, cursor on the member, position its 1-based place. Not found: status 1,
// code idl_code_not_found, cursor unchanged.
void idl_find_attribute(const std::string& name, int& code, int& status,
                        std::string& found_name, bool ignore_case = false);
void idl_find_attribute(const std::string& name, int& code, int& status,
                        std::string& found_name, bool ignore_case, int& position);
// From node first_index along the sisters: the first node with this name and code.
void idl_find_fmember(int first_index, const std::string& name, int code, bool& found);
// Node of the given index inside a class; status 1 (cursor restored) when absent.
void idlfindnodewithindex(const std::string& class_name, int index, std::string& name,
                          int& code, int& status);
// One depth-first step from the cursor; code -1 for a class node, level change
// -1 for a step down, else the number of levels climbed.
void idl_next(std::string& name, int& length, int& code, double& default_value,
              int& level_change);
void idl_next(std::string& name, int& length, int& code, double& default_value,
              int& level_change, int& index);

// ---- lists (count and names in table order) ----------------------------------------
void idl_all_classes(int& count, std::vector<std::string>& names);  // "root" last
void idl_all_functions(int& count, std::vector<std::string>& names);
void idl_all_pseudo_classes(int& count, std::vector<std::string>& names);

// ---- inheritance and pseudo classes (cursor not moved) -----------------------------
// Is an object of class class_name also an ancestor (class or pseudo class)?
void idl_obj_inherit(const std::string& ancestor, const std::string& class_name, bool& flag);
void idl_obj_inherit_class(const std::string& ancestor, const std::string& class_name,
                           bool& flag, bool& class_found);
void idl_obj_inherit_pseudo(const std::string& pseudo_class, const std::string& class_name,
                            bool& flag);
// Selects a pseudo class by name: 0 when found, 1 (nothing selected) otherwise.
int idl_find_pseudo_class(const std::string& name, bool case_sensitive = true);
int idl_pseudo_class_name_get(std::string& name);  // selected one's name; 1 when none
int idl_pseudo_class_nmem_get(int& count);         // its member count; 1 when none
// Next member of the selected pseudo class; first_call true starts at member 1;
// after the last member first_call turns true again and the outputs are untouched.
int idl_pseudo_class_member_get(bool& first_call, std::string& class_name,
                                bool& include_subclasses);

// ---- synonym iterators: 0 with the next synonym, 1 when none is left -------------
int idl_next_class_synonym(const std::string& class_name, std::string& synonym);
int idl_next_func_synonym(const std::string& word, std::string& synonym);
// Synonyms of a member name of the cursor node's parent.
int idl_next_attr_synonym(const std::string& member_name, std::string& synonym);

}  // namespace vexil::classdef
