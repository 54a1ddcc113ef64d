// classdef/idl_tables.hpp — the class-definition tables: a forest of typed
// nodes with the class, function, pseudo-class and synonym tables over it, the
// builders the parser uses and the steps run after the end of the file.
// Nodes are addressed by their node index (1-based; 0 means none).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "classdef/idl_query.hpp"

namespace vexil::classdef {

inline constexpr int idl_node_table_size = 10000;  // nodes listed in the node table
inline constexpr std::size_t idl_name_length = 132;

struct IdlSynonym {
  std::string synonym;  // the other word
  std::string name;     // the class name, command word or member name it stands for
};

struct IdlNode {
  std::string name;
  int nosubs_type = 0;
  double nomem_default = idl_no_default;
  int node_index = 0;
  bool node_flag = false;
  bool meta_class = false;
  int parent = 0;
  int sister = 0;
  int first_member = 0;
  int subs = 0;
  bool has_attr_syn = false;  // the synonym table exists (made at the first synonym)
  std::vector<IdlSynonym> attr_syn_table;
};

struct IdlClassRow {
  std::string name;
  std::string parent_name;
  int node = 0;
};

struct IdlFunctionRow {
  std::string name;
  std::string function_class;
  int node = 0;
};

struct IdlPseudoMember {
  std::string member_class;
  bool include_subclasses = false;
};

// Saved position of a synonym iterator of the queries.
struct IdlSynonymIterator {
  bool first_call = true;
  std::size_t last_row = 0;
  std::size_t row = 0;
  int owner = 0;  // attribute synonyms: node whose table is walked
};

struct IdlPseudoClass {
  std::string name;
  int nmem = 0;
  std::vector<IdlPseudoMember> member_list;
};

// Everything the parser builds and the queries read.
struct IdlTables {
  std::vector<IdlNode> nodes{1};  // nodes[0] is the "none" sentinel
  int node_index = 0;             // number of nodes made
  std::vector<IdlClassRow> class_table;
  std::vector<IdlFunctionRow> function_table;
  bool class_syn_exists = false;
  bool func_syn_exists = false;
  std::vector<IdlSynonym> class_syn_table;
  std::vector<IdlSynonym> func_syn_table;
  std::vector<IdlPseudoClass> pseudo_class_table;  // rows in use
  int max_ps_classes = 20;                         // rows allocated (grows by 20)
  int ps_class_index = 0;                          // selected pseudo class (1-based), 0 none
  int current = 0;                                 // the query cursor
  int member = 0;                                  // node last made by the builders
  int clindex = 0;                                 // class row last found by a class search
  bool first = true;
  int ier = 0;
  bool table_flag = false;
  std::string idl_file_name;
  // Saved positions of the queries.
  int psc_member_no = 0;  // pseudo-class member last returned
  IdlSynonymIterator class_syn_it, func_syn_it, attr_syn_it;
};

IdlTables& idl_tables();  // the one set of tables of the process

// Name as stored: cut to 132 characters, trailing blanks removed.
std::string idl_stored_name(std::string_view text);
// The node of an index (nodes beyond the node table included); nullptr for none.
IdlNode* idl_node(int index);
// Index listed in the node table (1 .. min(node_index, 10000)).
bool idl_index_listed(int index);

// Error reports of the parser, FATAL from "IDLPARSER"; both set ier to 1.
void idlpar_err_line(const std::string& text);   // with "in or before line" and the line number
void idlpar_err_plain(const std::string& text);  // without line number
// Two lines without line number as one message.
void idlpar_err_plain_pair(const std::string& first, const std::string& second);

// ---- builders (work on the cursor) -----------------------------------------------
void mtree_initialize();                        // empties class and function tables
int new_node();                                 // makes a node; cursor not moved
void make_member(const std::string& name);      // new node at the head of the cursor's members
void make_and_goto_member(const std::string& name);  // appended with duplicate check; cursor to it
void mark_class_meta();                         // cursor node is a meta class
void end_of_member();                           // cursor to its parent
void idl_name_set(const std::string& name);
void nosubs_type_set(int code);
void default_value_set(double value);
void nomem_default_set(int count);
void idl_add_class_synonym(const std::string& synonym, const std::string& class_name);
void idl_add_func_synonym(const std::string& synonym, const std::string& word);
void idl_add_attrib_synonym(const std::string& synonym, const std::string& member_name);
bool is_id_string(std::string_view text);           // letter, then letters, digits, ".", "_"
bool is_id_and_unit_string(std::string_view text);  // letter, then letters and digits
bool is_unitid_string(std::string_view text);       // letter, then letters, digits, "*-/^"

// ---- steps after the end of the file ---------------------------------------------------
// status 0; 1 when a class is not found (names given back for the caller's report);
// add_functions_to_classes: 2 when a command word clashes with a member name of
// its class (reported already).
void add_functions_to_classes(int& count, int& status, std::string& word, std::string& class_name);
void link_classes(int& count, int& status, std::string& class_name, std::string& parent_name);
void check_pseudo_classes(int& status, std::string& pseudo_name, std::string& class_name);

}  // namespace vexil::classdef
