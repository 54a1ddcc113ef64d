// classdef/idl_statements.cpp — statement level of the class-definition
// parser: "class", "function" and "pseudo_class" statements, the implicit
// class "root", and the steps after the end of the file. The first error ends
// the parse.
#include "classdef/idl_statements.hpp"

#include <string>

#include "classdef/idl_members.hpp"
#include "classdef/idl_scanner.hpp"
#include "classdef/idl_tables.hpp"

namespace vexil::classdef {
namespace {

// Turns class-definition text into the shared tables, statement by statement. run_parser reads one
// token ahead and picks a statement routine by keyword; the routine returns with the token after
// its statement already read. Errors travel through ier in the tables: a report sets it, the
// routine returns, and the loop ends the parse. Once the input is used up, end_of_file adds the
// implicit class and joins commands, classes and pseudo classes. Both entry points call idl_reset
// first, because the tables and the scanner state outlive a parse.
std::string class_name;  // class or pseudo class being declared

const std::string& sym() { return idl_token().sym; }
const std::string& text() { return idl_token().string_value; }
bool ier() { return idl_tables().ier != 0; }

// True means failure, so callers stop at once. next_symbol clears ier before it reads, so reading
// on after an error would lose that error.
bool read() {
  next_symbol();
  return ier();
}

void idlpar_init() {
  IdlToken& tok = idl_token();
  tok.dp_value = 0.0;
  tok.int_value = 0;
  tok.string_value.clear();
  tok.sym.clear();
  IdlTables& t = idl_tables();
  t.pseudo_class_table.clear();
  t.max_ps_classes = 20;
  t.ps_class_index = 0;
  t.table_flag = false;
  class_name.clear();
}

// Enters a class row and its node; the node becomes the cursor.
void make_class(const std::string& name, const std::string& parent) {
  IdlTables& t = idl_tables();
  // first is true until the first class or command after a reset; emptying the tables later would
  // drop rows already entered.
  if (t.first) mtree_initialize();
  const int n = new_node();
  t.current = n;
  t.member = n;
  idl_node(n)->name = idl_stored_name(name);
  t.class_table.push_back({idl_stored_name(name), idl_stored_name(parent), n});
}

// Enters a command row and its node; the node becomes the cursor.
void make_function(const std::string& word, const std::string& cls) {
  IdlTables& t = idl_tables();
  if (t.first) mtree_initialize();
  const int n = new_node();
  t.current = n;
  t.member = n;
  idl_node(n)->name = idl_stored_name(word);
  t.function_table.push_back({idl_stored_name(word), idl_stored_name(cls), n});
}

void class_def() {
  if (read()) return;
  if (!is_name_token()) {
    idlpar_err_line("Illegal or missing class identifier");
    return;
  }
  class_name = text();
  if (read()) return;
  if (!is_name_token()) {
    idlpar_err_line("Illegal or missing parent identifier");
    return;
  }
  make_class(class_name, text());
  if (ier()) return;
  const int class_node = idl_tables().current;
  if (read()) return;
  if (is_synonym_opener()) {
    if (read()) return;
    // The list has no closing mark: the first token that is no plain name ends it and is then
    // tested as "[M]" or as the count.
    while (is_plain_name_token()) {
      idl_add_class_synonym(text(), class_name);
      if (read()) return;
    }
  }
  bool meta = false;
  if (sym() == "[M]") {
    meta = true;
    idl_node(class_node)->meta_class = true;
    if (read()) return;
  }
  if (!is_count_token()) {
    idlpar_err_line("Illegal no. of class members spec.");
    return;
  }
  const int count = idl_token().int_value;
  // With no members, 0.0 replaces the no-default mark. The result of read() can be ignored, since
  // run_parser tests ier before it uses the token.
  if (count == 0) {
    idl_node(class_node)->nomem_default = 0.0;
    read();
    return;
  }
  if (meta) {
    idlpar_err_line("Metaclass must have 0 members");
    return;
  }
  // The member builders attach new nodes to the cursor, so it has to be on the class node.
  idl_tables().current = class_node;
  members(count);
}

void function_def() {
  if (read()) return;
  if (!is_name_token()) {
    idlpar_err_line("Illegal or missing func. identifier");
    return;
  }
  const std::string function_name = text();
  if (read()) return;
  if (!is_name_token()) {
    idlpar_err_line("Illegal or missing class identifier");
    return;
  }
  make_function(function_name, text());
  if (ier()) return;
  const int function_node = idl_tables().current;
  // This code marks the node as a command; the XML writer tells commands from attributes by it.
  idl_node(function_node)->nosubs_type = idl_code_function;
  if (read()) return;
  if (is_synonym_opener()) {
    if (read()) return;
    while (is_plain_name_token()) {
      idl_add_func_synonym(text(), function_name);
      if (read()) return;
    }
  }
  if (!is_count_token()) {
    idlpar_err_line("Illegal no. of function arguments");
    return;
  }
  const int count = idl_token().int_value;
  if (count == 0) {
    idl_node(function_node)->nomem_default = 0.0;
    read();
    return;
  }
  idl_tables().current = function_node;
  members(count);
}

void pseudo_def() {
  IdlTables& t = idl_tables();
  if (read()) return;
  if (!is_name_token()) {
    idlpar_err_line("Illegal or missing psudo_class identifier");
    return;
  }
  class_name = text();
  if (read()) return;
  if (is_synonym_opener()) {
    // Synonyms of a pseudo class, one plain name each, up to the member count.
    if (read()) return;
    // Stricter than in class_def: a token that is neither a count nor a plain name is an error.
    while (!is_count_token()) {
      if (!is_plain_name_token()) {
        idlpar_err_line("Illegal pseudo_class synonym spec.");
        return;
      }
      idl_add_class_synonym(text(), class_name);
      if (read()) return;
    }
  }
  if (!is_count_token() || idl_token().int_value < 1) {
    idlpar_err_line("Illegal no. of pseudo-class members spec.");
    return;
  }
  const int count = idl_token().int_value;
  // A row count kept in step with the vector: the 21st pseudo class raises it from 20 to 40.
  if (static_cast<int>(t.pseudo_class_table.size()) + 1 > t.max_ps_classes)
    t.max_ps_classes += 20;
  t.pseudo_class_table.push_back({idl_stored_name(class_name), count, {}});
  // The reference stays valid because no further row is added before the function returns.
  IdlPseudoClass& row = t.pseudo_class_table.back();
  row.member_list.resize(static_cast<std::size_t>(count));
  if (read()) return;
  // A member is a name with an optional "+" behind it. With count 2 and the words a + b, a gets
  // include_subclasses true and b false; the token after b is left for run_parser.
  for (IdlPseudoMember& m : row.member_list) {
    if (!is_plain_name_token()) {
      idlpar_err_line("Illegal pseudo-class members spec.");
      return;
    }
    m.member_class = idl_stored_name(text());
    if (read()) return;
    m.include_subclasses = sym() == "+";
    if (m.include_subclasses && read()) return;
  }
}

// The implicit root class and the steps after the end of the file.
int end_of_file() {
  IdlTables& t = idl_tables();
  make_class("root", "root");
  if (ier()) return 1;
  idl_node(t.current)->nomem_default = 0.0;

  int count = 0;
  int status = 0;
  std::string a;
  std::string b;
  add_functions_to_classes(count, status, a, b);
  // Status 2 was reported by add_functions_to_classes itself, so it needs no message here.
  if (status == 1) {
    idlpar_err_plain_pair("Can't find class of function " + a, "Parent class specified " + b);
  }
  if (status != 0) return 1;
  link_classes(count, status, a, b);
  if (status != 0) {
    idlpar_err_plain_pair("Can't find parent of class " + a, "Parent class specified " + b);
    return 1;
  }
  check_pseudo_classes(status, a, b);
  if (status != 0) {
    idlpar_err_plain(" Pseudo class " + a + ": Class " + b + " not found!");
    return 1;
  }
  t.ier = 0;
  return 0;
}

int run_parser() {
  idlpar_init();
  next_symbol();
  while (true) {
    // Tested before the end-of-file flag, so that an error in the last statement is not followed
    // by the joining steps.
    if (ier()) return 1;
    if (idl_token().ieof != 0) return end_of_file();
    if (sym() == "class") {
      class_def();
    } else if (sym() == "function") {
      function_def();
    } else if (sym() == "pseudo_class") {
      pseudo_def();
    } else {
      idlpar_err_line("Missing class or function spec.");
    }
  }
}

}  // namespace

int idl_parser(const std::string& file_name) {
  idl_reset();
  scanner_infile_set(file_name);
  // Set after idl_reset, which replaces the whole set of tables and would wipe the name.
  idl_tables().idl_file_name = file_name;
  const int status = run_parser();
  scanner_close();  // also after an error in the middle of the file
  return status;
}

int idl_parse_string(const std::string& text) {
  idl_reset();
  scanner_text_set(text);
  return run_parser();
}

void idl_reset() {
  scanner_reset();
  // Fresh tables hold just the sentinel node, with first true again. Pointers and references into
  // the old nodes are invalid from here on.
  idl_tables() = IdlTables{};
  class_name.clear();
}

const std::string& idl_file_name() { return idl_tables().idl_file_name; }

}  // namespace vexil::classdef
