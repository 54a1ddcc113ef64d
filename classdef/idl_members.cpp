// classdef/idl_members.cpp — parser of member declarations: each declaration
// makes one member node with the sub-nodes its type needs.
#include "classdef/idl_members.hpp"

#include <cstdio>
#include <string>

#include "classdef/idl_scanner.hpp"
#include "classdef/idl_tables.hpp"
#include "classdef/unit_table.hpp"

namespace vexil::classdef {
namespace {

int file_name_flag = 0;  // next string member names a file: 0 no, 1 file, 2 optional file

const std::string& sym() { return idl_token().sym; }
const std::string& text() { return idl_token().string_value; }
bool ier() { return idl_tables().ier != 0; }
bool at_eof() { return idl_token().ieof != 0; }

// Reads the next token; true when the caller must return (an error was set).
bool read() {
  next_symbol();
  return ier();
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool is_integer_token() { return starts(sym(), "number_int"); }

// An optional default "_ value" of an integer (integer true) or real member.
// true when the caller must return (an error was set).
bool number_default(bool integer) {
  if (sym() != "_") return false;
  if (read()) return true;
  if (at_eof()) {
    idlpar_err_line("Missing default value");
    return true;
  }
  if (is_integer_token()) {
    default_value_set(static_cast<double>(idl_token().int_value));
  } else if (!integer && sym() == "number_dp") {
    default_value_set(idl_token().dp_value);
  } else {
    idlpar_err_line(integer ? "Illegal default integer value" : "Illegal default real value");
    return true;
  }
  return read();
}

// Appends a node named by the text under the cursor node; the cursor moves to it.
// true when the caller must return (duplicate name or node table full).
bool append(const std::string& name) {
  make_and_goto_member(name);
  return ier();
}

}  // namespace

bool is_name_token() { return starts(sym(), "string_name") || in_table(sym()); }
bool is_plain_name_token() { return starts(sym(), "string_name"); }
bool is_count_token() { return sym() == "number_int_nonneg"; }
bool is_synonym_opener() { return starts(sym(), "_"); }

void members(int n) {
  nomem_default_set(n);
  if (read()) return;
  for (int k = 1; k <= n; ++k) {
    if (!is_name_token()) {
      idlpar_err_line("Illegal attribute identifier");
      return;
    }
    const std::string member_name = idl_stored_name(text());
    if (append(member_name)) return;
    if (read()) return;
    if (is_synonym_opener()) {
      if (read()) return;
      while (is_plain_name_token()) {
        idl_add_attrib_synonym(text(), member_name);
        if (read()) return;
      }
    }
    if (sym() == "generic" || sym() == "struct" || sym() == "table") {
      member_type();
    } else if (sym() == "sequence") {
      sequence_constr();
    } else {
      idlpar_err_line("Illegal attribute type");
      return;
    }
    if (ier()) return;
    if (at_eof()) {
      if (k != n) idlpar_err_line("EOF reached while parsing members");
      return;
    }
    end_of_member();
  }
}

void member_type() {
  if (sym() == "generic") {
    if (read()) return;
    if (at_eof()) {
      idlpar_err_line("Missing generic type");
      return;
    }
    file_name_flag = 0;
    if (sym() == "_") {
      if (read()) return;
      if (at_eof()) {
        idlpar_err_line("Missing specs.");
        return;
      }
      if (text() == "file") file_name_flag = 1;
      if (text() == "optional_file") file_name_flag = 2;
      const std::string& s = sym();
      if (s != "integer" && s != "real" && s != "string" && s != "reference" && s != "unit" &&
          s != "item") {
        if (read()) return;  // a qualifier is skipped
      }
    }
    if (sym() == "integer" || sym() == "real") {
      const bool integer = sym() == "integer";
      nosubs_type_set(integer ? idl_code_integer : idl_code_real);
      if (read()) return;
      if (number_default(integer)) return;
    } else if (sym() == "string") {
      gen_string();
    } else if (sym() == "reference") {
      gen_ref();
    } else if (sym() == "unit") {
      gen_unit();
    } else if (sym() == "item") {
      gen_item();
    } else {
      idlpar_err_line("Illegal generic type");
    }
    return;
  }
  if (sym() == "struct") {
    nosubs_type_set(idl_code_struct);
    if (read()) return;
    if (at_eof()) {
      idlpar_err_line("Missing no. of struct memb. spec. ");
      return;
    }
    if (!is_count_token() || idl_token().int_value < 1) {
      idlpar_err_line("Illegal spec. of no. of struct memb. ");
      return;
    }
    members(idl_token().int_value);
    return;
  }
  if (sym() == "table") {
    table_constr();
    return;
  }
  idlpar_err_line("Illegal member specification");
}

void sequence_constr() {
  nosubs_type_set(idl_code_sequence);
  default_value_set(1.0);
  if (read() || at_eof()) return;
  if (sym() == "_") {
    if (read()) return;
    if (at_eof()) {
      idlpar_err_line("Missing zero-spec.");
      return;
    }
    if (!is_integer_token() || idl_token().int_value != 0) {
      idlpar_err_line("Illegal default integer value");
      return;
    }
    default_value_set(0.0);
    if (read()) return;
  }
  if (append("sequence_element")) return;
  if (at_eof()) {
    idlpar_err_line("Missing attribute type");
    return;
  }
  member_type();
  if (ier()) return;
  end_of_member();
}

void table_constr() {
  IdlTables& t = idl_tables();
  nosubs_type_set(idl_code_table);
  if (read() || at_eof()) return;
  double rows_default = idl_no_default;
  if (sym() == "_") {
    if (read() || at_eof()) return;
    if (!is_count_token()) {
      idlpar_err_line("Default spec. for table!");
      return;
    }
    if (idl_token().int_value == 0) rows_default = 0.0;
    if (read() || at_eof()) return;
  }
  if (!is_count_token()) {
    idlpar_err_line("Incorrect no. of columns!");
    return;
  }
  const int columns = idl_token().int_value;
  nomem_default_set(columns + 1);
  if (read() || at_eof()) return;
  std::string rows_name = "*";
  if (is_count_token()) {
    const int rows = idl_token().int_value;
    char buf[16];
    if (rows > 99999) {
      rows_name = "*****";
    } else {
      std::snprintf(buf, sizeof buf, "%5d", rows);
      rows_name = buf;
    }
  } else if (sym().find("string") == std::string::npos) {
    idlpar_err_line("Incorrect spec of ROWS!");
    return;
  }
  if (append(rows_name)) return;
  nosubs_type_set(idl_code_table_column);
  default_value_set(rows_default);
  end_of_member();
  if (read() || at_eof()) return;
  if (columns == 0) return;
  t.table_flag = true;  // equal column words are no duplicates
  for (int c = 1; c <= columns; ++c) {
    if (sym() != "string" && sym() != "real" && sym() != "integer") {
      t.table_flag = false;
      idlpar_err_line("Illegal column type!");
      return;
    }
    if (append(sym())) {
      t.table_flag = false;
      return;
    }
    nosubs_type_set(idl_code_table_column);
    default_value_set(idl_no_own_default);
    end_of_member();
    if (read() || (at_eof() && c < columns)) {
      t.table_flag = false;
      return;
    }
  }
  t.table_flag = false;
}

void gen_item() {
  nosubs_type_set(idl_code_item);
  if (read()) return;
  if (at_eof() || sym() != "_") {
    idlpar_err_line("Missing \"_\"");
    return;
  }
  if (read()) return;
  if (at_eof() || sym() == "_end_of_item_list") {
    idlpar_err_line("Missing item list");
    return;
  }
  const std::string first_word = text().substr(0, 20);
  int count = 0;
  bool expand = false;   // unit-list expansion on
  std::string kind;      // its unit kind
  int position = 0;      // its position in the unit table
  bool fresh = true;     // the current token has not been looked at yet
  while (sym() != "_end_of_item_list" && !at_eof()) {
    if (fresh && text().find("...") != std::string::npos) {
      expand = true;
      const std::size_t u = text().find('_');
      kind = u == std::string::npos ? std::string() : text().substr(0, u);
      position = 0;
    }
    fresh = false;
    std::string word;
    if (expand) {
      ++position;
      // The unit names of the kind in table order, from the kernel's unit table.
      int flag = 0;
      constant_get_unit(kind, position, word, flag);
      if (flag == 0 && word == first_word) constant_get_unit(kind, ++position, word, flag);
      if (flag != 0) {
        if (read()) return;
        fresh = true;
        continue;
      }
    } else {
      word = text();
    }
    ++count;
    if (append(word)) return;
    nosubs_type_set(idl_code_item_element);
    default_value_set(idl_no_own_default);
    end_of_member();
    if (!expand) {
      if (read()) return;
      fresh = true;
    }
  }
  if (read()) return;
  if (count == 0) {
    idlpar_err_line("Item list is empty!");
    return;
  }
  nomem_default_set(count);
}

void gen_unit() {
  nosubs_type_set(idl_code_real);
  if (read()) return;
  if (number_default(false)) return;
  if (at_eof()) {
    idlpar_err_line("Missing unit type spec.");
    return;
  }
  nosubs_type_set(idl_code_real_with_unit);
  int code = 0;
  if (text() == "length") code = idl_code_length;
  else if (text() == "frequency") code = idl_code_frequency;
  else if (text() == "conductivity") code = idl_code_conductivity;
  else if (text() == "voltage") code = idl_code_voltage;
  if (code == 0) {
    idlpar_err_line("Illegal or missing unit type spec.");
    return;
  }
  if (append("")) return;
  nosubs_type_set(code);
  default_value_set(idl_no_own_default);
  if (read()) return;
  if (sym() == "_") {
    if (read()) return;
    if (at_eof()) {
      idlpar_err_line("Missing default spec.");
      return;
    }
    if (sym().find("_unitid") == std::string::npos) {
      idlpar_err_line("Illegal or missing unit spec.");
      return;
    }
    idl_name_set(text());
    if (read()) return;
  }
  end_of_member();
}

void gen_ref() {
  nosubs_type_set(idl_code_reference);
  const int member = idl_tables().current;
  if (read()) return;
  if (at_eof()) {
    idlpar_err_line("Missing target spec.");
    return;
  }
  if (sym() != "_") {
    idlpar_err_line("Missing \"_\"");
    return;
  }
  if (read()) return;
  if (at_eof()) {
    idlpar_err_line("Missing target spec.");
    return;
  }
  if (!is_name_token()) {
    idlpar_err_line("Illegal or missing ref. class name");
    return;
  }
  if (append(text())) return;
  default_value_set(idl_no_own_default);
  if (read()) return;
  if (sym() == "blank") {
    nosubs_type_set(idl_code_target_blank);
    idl_node(member)->nomem_default = 1.0;  // the reference may be blank
    if (read()) return;
  } else if (sym() == "all") {
    nosubs_type_set(idl_code_target_all);
    if (read()) return;
  } else {
    nosubs_type_set(idl_code_target);
  }
  end_of_member();
}

void gen_string() {
  nosubs_type_set(idl_code_string);
  const int member = idl_tables().current;
  if (read() || at_eof()) return;
  const int value_code = file_name_flag == 1   ? idl_code_file_name
                         : file_name_flag == 2 ? idl_code_optional_file_name
                                               : idl_code_default_string;
  if (sym() == "_") {
    if (read() || at_eof()) return;
    if (!starts(sym(), "string_") && !in_table(sym())) {
      idlpar_err_line("Illegal default string value");
      return;
    }
    if (append(text())) return;
    nosubs_type_set(value_code);
    default_value_set(idl_no_own_default);
    end_of_member();
    idl_node(member)->nomem_default = 1.0;  // one value node
    read();
    return;
  }
  if (file_name_flag != 0) {
    if (append("")) return;
    nosubs_type_set(value_code);
    default_value_set(idl_no_own_default);
    end_of_member();
    idl_node(member)->nomem_default = 1.0;
  }
}

}  // namespace vexil::classdef
