// objio/attribute_checks.cpp — value checks of the object checker: numbers and
// expressions, texts, units, item lists, structs, sequences and tables.
#include "objio/attribute_checks.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_scanner.hpp"
#include "objio/reference_stack.hpp"
#include "objio/unit_factors.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {
namespace {

// Checks one attribute value by reading its items from the item stream in a fixed order and
// comparing them with the class-definition node under the cursor. Simple values come as "string",
// the value, then "generic_end"; structs and sequences hand their inner items to
// oscheck_attributes with the item that ends them. Plain numbers stay in the stream, while
// expressions are rewritten there as "__expression" items. Results, stream end and the renaming
// switches are shared through oscheck_state(). A check that descends to the members of a node has
// to climb back, because its caller goes on from the same cursor position.
constexpr const char* kCountOne = "                       1";  // a count item as the parser writes it

// Reports a failed value check unless the item stream simply ended.
void fail(const std::string& attribute, const std::string& text, int& status) {
  if (!oscheck_state().stream_end) oscheck_attr_error("E", attribute, text);
  // Set even when the message is suppressed, so a stream that ends too early still counts as a
  // failed value.
  status = 1;
}

// Consumes the item whether or not it matches, so a caller gets one try per position. A failed
// read counts as a mismatch.
bool next_is(const std::string& expected) {
  std::string item;
  int rs = 0;
  oscheck_next_item(item, rs);
  return rs == 0 && item == expected;
}

// Next item, line-break items of a table passed over.
void next_cell(std::string& item, int& status, bool left_adjust) {
  for (;;) {
    oql_next_item2(item, status);
    if (status != 0) {
      oscheck_state().stream_end = true;
      // Cleared so that input_buffer, set after the loop, does not carry the text of an earlier
      // item when the read fails.
      item.clear();
      break;
    }
    // Trailing blanks go in both modes, so padding cannot hide a line-break item. Leading blanks
    // stay in the cell text unless left_adjust is set.
    item = left_adjust ? core::trim(item) : core::trim_right(item);
    if (item != kNewLineItem) break;
  }
  oscheck_state().input_buffer = item;
}

// Type code of the first member of the cursor's node (0 when it has none).
int first_member_type() {
  int code = 0;
  // The climb back belongs to a successful descent only; without one it would move the cursor
  // above the caller's node.
  if (classdef::idl_goto_members() == 0) {
    classdef::nosubs_type_get(code);
    classdef::idl_goto_parent();
  }
  return code;
}

// Characters that end or begin an operand of an expression.
bool operand_end(char c) {
  // The cast is needed because isalnum is undefined for negative char values. The two tests differ
  // only in the parenthesis: ")" can close an operand, "(" can open one.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == ')';
}
bool operand_start(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '(';
}

// Removes blanks and tabs at any position, not only at the ends: "2 * ref( a )" becomes
// "2*ref(a)".
std::string remove_blanks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// Whole-number sequence count from its item text; false when it is none.
bool read_count(const std::string& text, int& count) {
  // Refuses words such as "inf" or "nan", which strtod would accept. A signed "-inf" gets past
  // this test and is caught by isfinite below.
  if (text.empty() || text.find_first_of("+-0123456789") == std::string::npos) return false;
  std::string t = core::trim(text.substr(0, 32));
  // strtod does not know the exponent letter d, so "1.0D2" is turned into "1.0e2" and read as 100.
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  // Stored before the whole-number test, so "2.5" leaves 2.5 in dp_value although the function
  // returns false.
  oscheck_state().dp_value = v;
  const double r = std::round(v);
  // The range test comes before the cast, which would be undefined for a value that does not fit
  // an int. Negative whole numbers pass here; oscheck_seq refuses them itself.
  if (r != v || std::fabs(r) > 2147483647.0) return false;
  count = static_cast<int>(r);
  return true;
}

void update_item(const std::string& text) {
  int us = 0;
  oql_update_last_ch(text, us);
}

}  // namespace

// Takes one item and tries it in turn as a number, as an expression without variables and as one
// with "ref(name)" variables. A number is delivered in int_value and dp_value; an expression is
// delivered by replacing the stream item just read. No message is sent here: the caller sees
// status 1 and words the error for its own attribute.
void oscheck_expression(int kind, const std::string& name, int& status, bool table_mode) {
  OscheckState& st = oscheck_state();
  status = 0;
  std::string value;
  int rs = 0;
  if (table_mode) {
    next_cell(value, rs, false);
  } else {
    oql_next_item2(value, rs);
    // Lets the caller's fail stay silent, as the value is missing because the stream ended. In
    // table mode next_cell does the same.
    if (rs != 0) st.stream_end = true;
    st.input_buffer = value;
  }
  if (rs != 0) {
    status = 1;
    return;
  }
  value = core::trim_right(value);
  if (core::trim(value).empty()) {
    status = 1;
    return;
  }
  int number_kind = 0, ivalue = 0;
  double rvalue = 0.0;
  core::ext_number(value, number_kind, ivalue, rvalue);
  // A real number is refused where an integer is wanted. The reverse is accepted, so kind 2 takes
  // both.
  if (number_kind == 2 && kind == 1) {
    status = 1;
    return;
  }
  if (number_kind == 1 || number_kind == 2) {
    st.int_value = ivalue;
    st.dp_value = rvalue;
    return;
  }

  // Two copies of the same length: work is lower-cased so that "REF(" is found too, written keeps
  // the letter case for the variable names. A position found in work is used in written as well.
  const std::string written = remove_blanks(value);
  std::string work = core::to_lower(written);
  if (work.find("ref(") == std::string::npos) {
    // The 0 is the number of variables, so no names follow the expression.
    update_item("__expression 0 " + work);
    return;
  }

  int obj_no = 0;
  // References are recorded only while an object is being constructed that the object table
  // already knows by this name. The expression is checked and rewritten either way.
  const bool exists = st.constr_type == 'O' && objman::om_get_no(name, obj_no) == 0;
  std::vector<std::string> names;
  for (;;) {
    const size_t p = work.find("ref(");
    if (p == std::string::npos) break;
    const size_t q = work.find(')', p + 4);
    // Covers a missing ")" and an empty "ref()". The stream then gets the blank-free text as
    // written instead of an "__expression" item.
    if (q == std::string::npos || q == p + 4) {
      update_item(written);
      status = 1;
      return;
    }
    // A variable written directly after or before another operand ("ref(v)3",
    // "ref(v)ref(w)", "2ref(v)") would be read as one of them only, and written
    // back as a different expression: refused.
    if ((p > 0 && operand_end(work[p - 1])) || (q + 1 < work.size() && operand_start(work[q + 1]))) {
      update_item(written);
      status = 1;
      return;
    }
    // The variable name keeps the letter case in which it was written; it must
    // be a name an object can have, of at most 132 characters (the writer could
    // not write it back).
    const std::string var = written.substr(p + 4, q - p - 4);
    if (var.size() > 132 || !is_idstringc(var)) {
      update_item(written);
      status = 1;
      return;
    }
    // Each replacement keeps the length, so positions in work and written still agree on the next
    // pass, and the loop advances because this "ref(" is gone. For "2*ref(Ab)+1", p is 2 and q is
    // 8; work becomes "2*", four blanks, "Ab", a blank and "+1", which ends up as "2*Ab+1" once
    // the blanks are removed.
    work.replace(p, 4, "    ");
    work.replace(p + 4, var.size(), var);
    work[q] = ' ';
    bool known = false;
    // A variable used twice is listed once. The comparison is by exact letter case, so
    // "ref(a)+ref(A)" gives two names.
    for (const auto& n : names) known = known || n == var;
    if (!known) names.push_back(var);
  }
  const std::string expression = remove_blanks(work);

  if (exists && !names.empty()) {
    std::string obj_name, obj_class;
    objman::om_get_name(obj_no, obj_name);
    objman::om_get_class(obj_no, obj_class);
    int member_id = 0;
    // The index of the node under the cursor ties the reference to this member, so the cursor must
    // still be on the attribute, or on the table column, being checked.
    classdef::node_index_get(member_id);
    for (size_t i = 0; i < names.size(); ++i)
      oscheck_ref_push(core::trim(obj_name), core::trim(obj_class), member_id, names[i],
                       "real_variable", i + 1 != names.size());
  }
  // Layout is the variable count, the expression, then the names in order of first use. The input
  // "2*ref(Ab)+1" gives "__expression 1 2*Ab+1 Ab".
  std::string item = "__expression " + std::to_string(names.size()) + " " + expression;
  for (const auto& n : names) item += " " + n;
  update_item(item);
}

void oscheck_integer(const std::string& attribute, const std::string& name, int& status) {
  status = 0;
  // Starts as failed, so a missing "string" item ends in the error below without a value being
  // read.
  int es = 1;
  if (next_is("string")) oscheck_expression(1, name, es);
  if (es != 0 || !next_is("generic_end"))
    fail(attribute, "Attribute must be an integer expression without unit!", status);
}

void oscheck_real(const std::string& attribute, const std::string& name, int& status) {
  status = 0;
  int es = 1;
  // Kind 2 also accepts whole numbers, so "3" is a legal real value.
  if (next_is("string")) oscheck_expression(2, name, es);
  if (es != 0 || !next_is("generic_end"))
    fail(attribute, "Attribute must be a legal real expression without unit!", status);
}

void oscheck_string(const std::string& attribute, int& status) {
  status = 0;
  std::string text;
  int rs = 1;
  if (next_is("string")) oscheck_next_item(text, rs);
  // Only the presence of the text is checked; an empty text passes as well.
  if (rs != 0 || !next_is("generic_end")) fail(attribute, "Attribute must be a string!", status);
}

void unit_check(const std::string& unit, int unit_type, int& status) {
  std::string kind;
  switch (unit_type) {
    case classdef::idl_code_length: kind = "length"; break;
    case classdef::idl_code_frequency: kind = "frequency"; break;
    case classdef::idl_code_conductivity: kind = "conductivity"; break;
    case classdef::idl_code_voltage: kind = "voltage"; break;
    default: kind = " "; break;
  }
  int cs = 0;
  // The factor itself is dropped; only whether the unit is known for this kind matters here.
  conversion_factor(kind, unit, cs);
  status = cs == 0 ? 0 : 1;
}

// The items must come as "string", the number or expression, the unit, "generic_end". The first
// error ends the check, leaving the later items unread.
void oscheck_unit(const std::string& attribute, const std::string& name, int& status) {
  status = 0;
  int es = 1;
  if (next_is("string")) oscheck_expression(2, name, es);
  if (es != 0) return fail(attribute, "Incorrect real value/expression", status);
  std::string unit;
  int rs = 0;
  oscheck_next_item(unit, rs);
  if (rs != 0) return fail(attribute, "", status);
  if (unit.empty()) return fail(attribute, "Missing meassurement unit", status);
  int us = 0;
  // The kind of unit expected is the type of the node's first member, which is why the cursor must
  // be on the attribute itself.
  unit_check(unit, first_member_type(), us);
  if (us != 0) return fail(attribute, "Illegal meassurement unit: " + unit, status);
  if (!next_is("generic_end")) fail(attribute, "Incorrect real value/expression", status);
}

void oscheck_new_item_list(const std::string& attribute, std::string& value) {
  const OscheckState& st = oscheck_state();
  value = core::to_lower(value);
  // Taken after lower-casing, so a mere difference in letter case causes no warning. "GTD" becomes
  // "gtd", then "diffraction", and warns; "DIFFRACTION" is only written back in lower case.
  const std::string old = value;
  std::string class_text;
  if (st.item_flag_xyrim && attribute == "status") {
    if (value == "off") value = "automatic";
    if (value == "on") value = "user_defined";
    class_text = "tabulated_rim_xy";
    update_item(value);
  } else if (st.item_flag_mrgtd && attribute == "method") {
    if (value == "go") value = "reflection";
    if (value == "gtd") value = "diffraction";
    class_text = "multi_reflector_gtd";
    update_item(value);
  }
  if (value == old) return;
  const std::string now = value;
  // The texts are captured by copy because the deferred message may run after this call has
  // returned.
  oscheck_defer([old, now, attribute, class_text] {
    core::kal_lsi_error_line_add("instead of old designation >" + old + "<");
    core::kal_lsi_error_line_add("for item attribute >" + attribute + "<");
    core::kal_lsi_error_line_add("in objects of class >" + class_text + "<");
    core::kal_lsi_send("OSCHECK_MODULE", "WARNING", "Use new designation >" + now + "<");
  });
}

void oscheck_item(const std::string& attribute, int& status) {
  OscheckState& st = oscheck_state();
  status = 0;
  std::string value;
  int rs = 1;
  if (next_is("string")) oscheck_next_item(value, rs);
  if (rs != 0 || value.empty()) return fail(attribute, "Missing string >" + st.input_buffer + "<", status);

  // Only a node whose first member is an item element has a list to check against; for other nodes
  // a non-empty string is enough.
  if (first_member_type() == classdef::idl_code_item_element) {
    // Must come before the lookup, which compares with the names in the class definition and so
    // needs the renamed value.
    if (st.item_flag_xyrim || st.item_flag_mrgtd) oscheck_new_item_list(attribute, value);
    int code = 0, fs = 1;
    std::string proper;
    if (classdef::idl_goto_members() == 0) {
      classdef::idl_find_attribute(value, code, fs, proper, true);
      // Climbs back before the result is judged, so the error return also leaves the cursor on the
      // attribute.
      classdef::idl_goto_parent();
    }
    if (fs != 0) return fail(attribute, "Illegal string >" + value + "<", status);
  }
  std::string item;
  oscheck_next_item(item, rs);
  if (rs != 0 || item != "generic_end") fail(attribute, "Illegal string >" + item + "<", status);
}

void oscheck_set_struct_node_flags() {
  if (classdef::idl_goto_members() != 0) return;
  do {
    double value = 0.0;
    classdef::idl_default_value_get(value);
    // Marks a field as required when the whole part of its default equals the no-default marker.
    // oscheck_struct reads the marks back once the struct's items are done.
    if (std::trunc(value) == classdef::idl_no_default) classdef::idl_node_flag_set();
  } while (classdef::idl_goto_sister() == 0);
  classdef::idl_goto_parent();
}

void oscheck_check_struct_node_flags(int& status) {
  status = 0;
  if (classdef::idl_goto_members() != 0) return;
  do {
    if (classdef::idl_node_flag_get()) {
      classdef::idl_node_flag_clear();
      std::string field;
      classdef::idl_name_get(field);
      field = core::trim(field);
      if (field.size() > 80) field.resize(80);
      oscheck_error("E", "Value required for member " + field);
      status = 1;
      // Leaves the loop rather than the function, so the cursor still climbs back below. One
      // message is given per struct, even when several fields lack a value.
      break;
    }
  } while (classdef::idl_goto_sister() == 0);
  classdef::idl_goto_parent();
}

void oscheck_struct(const std::string& attribute, const std::string& name,
                    const std::string& cls, int& status) {
  OscheckState& st = oscheck_state();
  status = 0;
  if (!next_is("struct_begin")) return fail(attribute, "Attribute must be a STRUCT", status);
  // The marks have to be set before the fields are read, since the check afterwards reports those
  // still set.
  if (st.sequence_flag) oscheck_set_struct_node_flags();

  // The renaming switches hold for the fields of this struct only.
  const bool outer_mrgtd = st.item_flag_mrgtd, outer_xyrim = st.item_flag_xyrim;
  st.item_flag_mrgtd = cls == "multi_reflector_gtd";
  st.item_flag_xyrim = cls == "tabulated_rim_xy" && attribute == "polar_origin";
  int ws = 0;
  oscheck_attributes("struct_end", name, cls, ws);
  // Restored before the status is looked at, so a struct nested in another does not change the
  // renaming rules for the outer one, even after an error.
  st.item_flag_mrgtd = outer_mrgtd;
  st.item_flag_xyrim = outer_xyrim;
  if (ws != 0) return fail(attribute, "Error in struct member", status);
  if (!st.sequence_flag) return;
  int fs = 0;
  oscheck_check_struct_node_flags(fs);
  if (fs != 0) fail(attribute, "Error in struct member", status);
}

void oscheck_seq(const std::string& attribute, const std::string& name,
                 const std::string& cls, int& status) {
  OscheckState& st = oscheck_state();
  // Put back on every way out, because checking the elements may change the flag while an
  // enclosing sequence still depends on it.
  const bool outer_sequence = st.sequence_flag;
  status = 0;
  std::string item;
  int rs = 0, ws = 0;
  bool empty = false;
  oql_next_item2(item, rs);
  if (rs != 0) {
    st.stream_end = true;
    status = 1;
    st.sequence_flag = outer_sequence;
    return;
  }
  if (core::trim(item) == "sequence_begin") {
    std::string count_item;
    oscheck_next_item(count_item, rs);
    int count = 0;
    if (rs != 0 || !read_count(count_item, count) || count < 0) {
      fail(attribute, "Illegal no. of sequence elements (internal)", status);
      st.sequence_flag = outer_sequence;
      return;
    }
    st.int_value = count;
    // Remembered so that a failure in a sequence announced with 0 elements is not blamed on an
    // element number.
    empty = count == 0;
    oscheck_attributes("sequence_end", name, cls, ws);
  } else {
    // One plain value stands for a sequence of one element: amend the stream to say so.
    std::string copy = item;
    std::string begin = "sequence_begin";
    std::string one = kCountOne;
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    // For a plain value 5, the item 5 is overwritten with "sequence_begin", then the count and the
    // copy of 5 are inserted behind it. The backspace makes the copy the next item read. Each step
    // runs only if those before it succeeded.
    oql_update_last_cp(begin, s1);
    if (s1 == 0) oql_store_insert_before_current(one, s2);
    if (s1 == 0 && s2 == 0) oql_store_insert_before_current(copy, s3);
    if (s1 == 0 && s2 == 0 && s3 == 0) oql_backspace(s4);
    if (s1 != 0 || s2 != 0 || s3 != 0 || s4 != 0) {
      oscheck_attr_error("E", attribute, "Failed to ammend OQL-storage");
      status = 1;
      st.sequence_flag = outer_sequence;
      return;
    }
    // A separate end name is passed because the stream holds no "sequence_end" yet. It is inserted
    // only after the element has been accepted and the position is behind it.
    oscheck_attributes("sequence_x", name, cls, ws);
    if (ws == 0) {
      std::string end = "sequence_end";
      int s5 = 0;
      oql_store_insert_before_current(end, s5);
      if (s5 != 0) fail(attribute, "Failed to ammend OQL-storage", status);
    }
  }
  if (ws != 0) {
    status = 1;
    if (!st.stream_end && !empty) {
      // A non-zero status from the element check serves as the element number, padded to four
      // places: 7 is shown as "   7".
      std::string number = std::to_string(ws);
      if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
      oscheck_attr_error("E", attribute, "Error in sequence element no." + number);
    }
  }
  st.sequence_flag = outer_sequence;
}

void oscheck_table(const std::string& attribute, const std::string& name, int& status) {
  OscheckState& st = oscheck_state();
  status = 0;
  std::string count_item;
  int rs = 1;
  if (next_is("table_begin")) oscheck_next_item(count_item, rs);
  if (rs != 0 || count_item.empty())
    return fail(attribute, "Missing string >" + st.input_buffer + "<", status);
  int cells = 0, cs = 0;
  core::cps_to_integer(count_item, cells, cs);
  if (cs != 0 || cells < 0) return fail(attribute, "Illegal string >" + count_item + "<", status);

  int members = 0;
  classdef::nomem_default_get(members);
  // The first member describes the rows and is not a column. With 4 members there are 3 columns,
  // so 12 cells make 4 rows, while 13 cells leave a remainder and are refused.
  const int columns = members - 1;
  // A table without columns holds no cells.
  if (columns <= 0 ? cells != 0 : cells % columns != 0)
    return fail(attribute, "Incorrect number of elements in table!", status);
  const int rows = columns > 0 ? cells / columns : 0;

  // The rows node and the value kind of each column.
  std::vector<int> kinds;  // 1 integer, 2 real, 0 text
  if (classdef::idl_goto_members() == 0) {
    int code = 0;
    classdef::nosubs_type_get(code);
    // Errors are noted here and reported after the cursor has climbed back to the table's node.
    bool bad_rows = false, wrong_rows = false;
    if (code == classdef::idl_code_table_column) {
      classdef::idl_node_flag_clear();
      std::string rows_name;
      classdef::idl_name_get(rows_name);
      rows_name = core::trim(rows_name);
      // A "*" allows any number of rows; otherwise the name is itself a number and must equal the
      // row count.
      if (rows_name != "*") {
        int n = 0, ns = 0;
        core::cps_to_integer(rows_name, n, ns);
        bad_rows = ns != 0;
        wrong_rows = !bad_rows && n != rows;
      }
    }
    while (classdef::idl_goto_sister() == 0) {
      std::string kind;
      classdef::idl_name_get(kind);
      // Cut to seven characters, the length of "integer", so a longer name beginning that way
      // counts as integer too. "real" has to match in full.
      kind = core::trim(kind).substr(0, 7);
      kinds.push_back(kind == "integer" ? 1 : kind == "real" ? 2 : 0);
    }
    classdef::idl_goto_parent();
    if (bad_rows) return fail(attribute, "Illegal string >" + count_item + "<", status);
    if (wrong_rows) return fail(attribute, "Incorrect number of rows in table!", status);
  }
  // Keeps the index into kinds within bounds when fewer column nodes were found than the member
  // count promised; the remaining columns are read as text.
  const int used_columns = std::min<int>(columns, static_cast<int>(kinds.size()));

  for (int r = 1; r <= rows; ++r) {
    // Starts again at the rows node for each row, so the sister step lands on column c in every
    // row. oscheck_expression takes the index of that node for its references.
    classdef::idl_goto_members();  // the rows node; each column is a sister after it
    for (int c = 1; c <= columns; ++c) {
      classdef::idl_goto_sister();
      const int kind = c <= used_columns ? kinds[static_cast<size_t>(c - 1)] : 0;
      int es = 0;
      if (kind == 0) {
        std::string cell;
        next_cell(cell, es, false);
      } else {
        oscheck_expression(kind, name, es, true);
      }
      if (es != 0) {
        classdef::idl_goto_parent();
        return fail(attribute,
                    "Expecting number but string found in table row " + std::to_string(r) +
                        ", col " + std::to_string(c),
                    status);
      }
    }
    classdef::idl_goto_parent();
  }
  std::string item;
  // Read through next_cell so that line breaks after the last row do not hide "table_end".
  next_cell(item, rs, true);
  if (rs != 0 || item != "table_end") fail(attribute, "Illegal string >" + item + "<", status);
}

}  // namespace vexil::objio
