// classdef/idl_xml.cpp — XML rendering of the class-definition tables. The
// element writer walks the node tree from the cursor; the line writer keeps
// one pending line and the indentation (advance, adv_incr) between calls.
#include "classdef/idl_xml.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classdef/idl_query.hpp"
#include "classdef/idl_tables.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"

namespace vexil::classdef {
namespace {

// Renders classes and pseudo classes as XML, line by line. The entry points find a class or pseudo
// class, and idl_xml_element then writes it by calling itself for members and sisters with the
// cursor moved to them. The put functions build a line in xw.outline, and idl_xml_to_buffer sends
// it to the answer channel in a background run or to this unit in a console export. Cursor and xw
// are shared by these calls: code that moves the cursor has to set it again, and an opening tag
// needs its closing tag to keep the indentation right.
constexpr int kXmlUnit = 44;

// advance counts columns from 1, so 4 means three blanks. adv_incr stays 0 until a console export
// opens its first top-level tag.
struct XmlWriter {
  std::string outline;    // the pending line ("" when none)
  int advance = 1;        // column of the next element
  int adv_incr = 0;       // indentation step
  double rdefault = 0.0;  // default of the attribute being written
  bool to_file = false;   // a console export: lines go to the unit
};
XmlWriter xw;

IdlNode* node(int index) { return idl_node(index); }
void set_cursor(int index) { idl_tables().current = index; }
bool is_command(int index) { return node(index) && node(index)->nosubs_type == idl_code_function; }
int first_member(int index) { return node(index) ? node(index)->first_member : 0; }

// The query reads the node at the cursor, so the cursor is moved there and then put back for the
// caller.
std::string type_word_of(int index) {
  const int keep = idl_tables().current;
  set_cursor(index);
  std::string word;
  nosubs_type_get_string(word);
  set_cursor(keep);
  return word;
}

std::string attribute(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + core::xml_escape(core::trim_right(value)) + "\"";
}

// The opening tags whose line stays pending for what follows on it.
bool stays_pending(const std::string& element) {
  // A value or the closing tag can then join the same line, as happens for a column, whose two
  // tags stand on one line.
  return element == "Default" || element == "Option" || element == "TargetClass" ||
         element == "Unit" || element == "Rows" || element == "Column";
}

std::string indent() { return std::string(static_cast<std::size_t>(std::max(xw.advance - 1, 0)), ' '); }

std::string attribute_list(const std::vector<XmlAttribute>& attributes) {
  std::string text;
  for (std::size_t i = 0; i < attributes.size() && i < 3; ++i) {
    const XmlAttribute& a = attributes[i];
    // A blank first value is written as one blank between the quotes, later blank ones as empty
    // quotes. At most three attributes are written.
    if (i == 0 && core::trim_right(a.value).empty()) text += " " + a.name + "=\" \"";
    else text += attribute(a.name, a.value);
  }
  return text;
}

bool open_file(const std::string& name) {
  core::UnitOpen how;
  how.rule = "UNKNOWN";
  how.action = core::UnitAction::write;
  if (core::kal_unit_is_open(kXmlUnit)) core::kal_close(kXmlUnit);
  if (core::kal_open_unit(kXmlUnit, name, how) != 0) {
    core::kal_lsi_send("IDL_XML_MODULE", "FATAL", "Could not open file: " + name);
    return false;
  }
  xw.to_file = true;
  return true;
}

void close_file() {
  if (xw.to_file) core::kal_close(kXmlUnit);
  xw.to_file = false;
}

void write_synonyms(int (*next)(const std::string&, std::string&), const std::string& name) {
  std::string synonym;
  while (next(name, synonym) == 0) idl_xml_put_empty_elem("Synonym", true, {{"Name", synonym}});
}

// The content of an attribute that is no struct or sequence: its default,
// target, options, file name extension or table layout.
void attribute_content(int n, const std::string& word) {
  // Kept in xw because the elements Default and Default_Unit take the value from there, not from
  // the node.
  xw.rdefault = node(n)->nomem_default;
  const double r = std::nearbyint(xw.rdefault);
  const bool has_default = r != idl_no_default && r != idl_no_own_default;
  int status = 0;
  const int m = first_member(n);
  if (word == "Integer" || word == "Real") {
    if (has_default) idl_xml_element("Default", status);
  } else if (word == "RealWithUnit") {
    // The unit is the name of the first member. A named unit is enough for the element, even
    // without a default.
    const bool unit_named = m != 0 && !core::trim_right(node(m)->name).empty();
    if (has_default || unit_named) idl_xml_element("Default_Unit", status);
  } else if (word == "String") {
    if (!has_default || m == 0) return;
    const int code = node(m)->nosubs_type;
    if (code != idl_code_file_name && code != idl_code_optional_file_name) return;
    if (core::trim_right(node(m)->name).empty()) {
      idl_xml_put_empty_elem("FileSpec", true);
    } else {
      set_cursor(m);
      idl_xml_element("FileSpec", status);
    }
  } else if (word == "Reference") {
    if (m == 0) return;
    set_cursor(m);
    idl_xml_element("TargetClass", status);
    // The code of the target node carries the default: the blank code gives an empty Default, the
    // all code gives the value "all", and other codes give none.
    if (node(m)->nosubs_type == idl_code_target_blank) idl_xml_put_empty_elem("Default", true);
    else if (node(m)->nosubs_type == idl_code_target_all)
      idl_xml_put_empty_elem("Default", true, {{"Value", "all"}});
  } else if (word == "Item") {
    for (int k = m; k != 0; k = node(k)->sister)
      idl_xml_put_empty_elem("Option", true, {{"Name", node(k)->name}});
  } else if (word == "Table") {
    if (m == 0) return;
    // The first member of a table holds the row count in its name. The columns begin at its
    // sister, and one call starts them because Column goes on to its own sisters.
    idl_xml_put_empty_elem("Rows", true, {{"Count", core::trim_left(node(m)->name)}});
    if (const int column = node(m)->sister) {
      set_cursor(column);
      idl_xml_element("Column", status);
    }
  }
  // Branches above may have moved the cursor. The early returns come before any move, so the
  // cursor is on the attribute either way.
  set_cursor(n);
}

}  // namespace

std::string idl_xml_real(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14E", value);  // rounded to 15 significant digits
  const char* e = std::strchr(buf, 'E');
  // Taken from the rounded text, not from value: 9.999999999999999 rounds to 1.00000000000000E+01
  // and so gives 1.
  const int exponent = e ? std::atoi(e + 1) : 0;
  // Magnitudes from 0.1 to below 1E15 are written without exponent, still with 15 significant
  // digits: 12.5 has exponent 1, gets 13 decimals and becomes 12.5000000000000. 0.05 has exponent
  // -2 and stays 5.00000000000000E-02; zero, infinities and NaN also keep the first format.
  if (value != 0.0 && std::isfinite(value) && exponent >= -1 && exponent <= 14) {
    std::snprintf(buf, sizeof buf, "%#.*f", 14 - exponent, value);  // "#": the point stays
  }
  return buf;
}

// Callers pass xw.outline itself, so the trimmed copy is taken before the clear. With neither a
// background run nor an open file the line is dropped.
void idl_xml_to_buffer(const std::string& text) {
  const std::string line = core::trim_right(text);
  if (core::lsi_background) {
    core::answer_write(line.data(), line.size());
    core::chan_waiting_data = true;
  } else if (xw.to_file) {
    core::kal_write_line(kXmlUnit, line);
  }
  xw.outline.clear();
}

void idl_xml_put_opening_tag(const std::string& element, const std::string* name_value,
                             const std::vector<XmlAttribute>& further) {
  // In a console export these three start again in column 1, so a Class is not indented below
  // Kalmo_IDL.
  if (!core::lsi_background &&
      (element == "Class" || element == "PseudoClass" || element == "Kalmo_IDL")) {
    xw.advance = 1;
    xw.adv_incr = 3;
  }
  std::string line = indent() + "<" + element;
  if (name_value) line += attribute("Name", *name_value);
  // A first attribute without a name is called Type and is written even when its value is empty;
  // later ones are left out when name or value is empty.
  if (!further.empty())
    line += attribute(further[0].name.empty() ? "Type" : further[0].name, further[0].value);
  for (std::size_t i = 1; i < further.size() && i < 3; ++i)
    if (!further[i].name.empty() && !core::trim_right(further[i].value).empty())
      line += attribute(further[i].name, further[i].value);
  line += ">";
  xw.outline = line;
  if (!stays_pending(element)) idl_xml_to_buffer(xw.outline);
  // What follows stands one step further in: column 4 after column 1 with a step of 3. The closing
  // tag takes this back.
  xw.advance += xw.adv_incr;
}

// Replaces xw.outline, so a pending line must have been written before. advance stays as it is,
// because no closing tag follows.
void idl_xml_put_empty_elem(const std::string& element, bool write_now,
                            const std::vector<XmlAttribute>& attributes) {
  xw.outline = indent() + "<" + element + attribute_list(attributes) + "/>";
  if (write_now) idl_xml_to_buffer(xw.outline);
}

void idl_xml_put_general_tag(const std::string& element, bool write_now,
                             const std::vector<XmlAttribute>& attributes) {
  xw.outline = indent() + "<" + element + attribute_list(attributes) + ">";
  if (write_now) idl_xml_to_buffer(xw.outline);
}

void idl_xml_put_closing_tag(const std::string& element) {
  // The floor of 1 is needed: in a console export, advance is 1 and the step 3 after a pseudo
  // class, and closing Kalmo_IDL would give -2.
  xw.advance = std::max(xw.advance - xw.adv_incr, 1);
  const std::string tag = "</" + element + ">";
  if (!core::trim_right(xw.outline).empty()) xw.outline += tag;
  else xw.outline = indent() + tag;
  idl_xml_to_buffer(xw.outline);
  if (!core::lsi_background && element == "Class") {
    xw.advance = 1;
    xw.adv_incr = 0;
  }
}

void idl_xml_put_string(const std::string& text) {
  const std::string t = core::trim_right(text);
  const std::string quoted = "\"" + (t.empty() ? std::string(" ") : core::xml_escape(t)) + "\"";
  // With nothing pending the value starts one step inside the current column: advance 4 and step 3
  // give six blanks.
  if (core::trim_right(xw.outline).empty())
    xw.outline = std::string(static_cast<std::size_t>(std::max(xw.advance + xw.adv_incr - 1, 0)), ' ') + quoted;
  else
    xw.outline += quoted;
  idl_xml_to_buffer(xw.outline);
}

void idl_xml_put_number(double value) {
  if (core::trim_right(xw.outline).empty())
    xw.outline = std::string(static_cast<std::size_t>(std::max(xw.advance + xw.adv_incr - 1, 0)), ' ') +
                 idl_xml_real(value);
  else
    xw.outline += " " + idl_xml_real(value);
  idl_xml_to_buffer(xw.outline);
}

// Writes one element from the node at the cursor: opening part, content, closing tag, then the
// sisters by a further call. A pseudo class comes from the selected row instead of the cursor.
// status stays 1 when the node is missing or of unknown type. With open false the element's own
// tags are left out. The cursor may end on the parent, so callers set it again when they go on.
void idl_xml_element(const std::string& element, int& status, bool open) {
  status = 1;
  const int n = idl_tables().current;
  std::string name, word;
  if (element == "PseudoClass") {
    idl_pseudo_class_name_get(name);
  } else {
    nosubs_type_get_string(word);
    if (word == "UnknownType" || node(n) == nullptr) return;
    idl_name_get(name);
  }

  // Opening part.
  if (element == "Class") {
    std::string parent = "root";
    idl_parent_name_get(parent);  // left "root" when the class has no parent
    idl_xml_put_opening_tag("Class", &name, {{"Parent", parent}});
    write_synonyms(idl_next_class_synonym, name);
  } else if (element == "PseudoClass") {
    idl_xml_put_opening_tag("PseudoClass", &name);
  } else if (element == "Function") {
    idl_xml_put_opening_tag("Function", &name);
    write_synonyms(idl_next_func_synonym, name);
  } else if (element == "Attribute") {
    if (open) {
      const int m = first_member(n);
      // ElementType is the type of the first member, and ElementRequired is the count kept in
      // nomem_default. Without a member ElementType is empty and so left out.
      if (word == "Sequence") {
        int count = 0;
        nomem_default_get(count);
        idl_xml_put_opening_tag("Attribute", &name,
                                {{"Type", "Sequence"},
                                 {"ElementType", m ? type_word_of(m) : ""},
                                 {"ElementRequired", std::to_string(count)}});
      } else if (word == "RealWithUnit") {
        idl_xml_put_opening_tag("Attribute", &name,
                                {{"Type", "RealWithUnit"}, {"Unit", m ? type_word_of(m) : ""}});
      } else {
        idl_xml_put_opening_tag("Attribute", &name, {{"", word}});
      }
    }
    set_cursor(n);
    write_synonyms(idl_next_attr_synonym, name);
  } else if (element == "Column") {
    idl_xml_put_opening_tag("Column", nullptr, {{"", name}});
  } else if (element == "TargetClass") {
    idl_xml_put_empty_elem("TargetClass", true, {{"Name", name}});
    status = 0;
    return;
  } else if (element == "Default") {
    idl_xml_put_empty_elem("Default", true, {{"Value", idl_xml_real(xw.rdefault)}});
    status = 0;
    return;
  } else if (element == "Default_Unit") {
    const int u = first_member(n);
    const std::string unit = u ? core::trim_right(node(u)->name) : "";
    if (xw.rdefault != idl_no_default)
      idl_xml_put_empty_elem("Default", true, {{"Value", idl_xml_real(xw.rdefault)}, {"Unit", unit}});
    else
      idl_xml_put_empty_elem("Default", true, {{"Unit", unit}});
    set_cursor(n);
    status = 0;
    return;
  } else if (element == "FileSpec") {
    if (open) idl_xml_put_opening_tag("FileSpec");
  }

  // Content part.
  int sub = 0;
  if (element == "Class" || element == "Function" || (element == "Attribute" && word == "Struct")) {
    // Just the first member is started here; it passes on to its sisters at its own end.
    if (const int m = first_member(n)) {
      set_cursor(m);
      idl_xml_element(is_command(m) ? "Function" : "Attribute", sub);
      set_cursor(n);
    }
  } else if (element == "Attribute" && word == "Sequence") {
    if (const int m = first_member(n)) {
      set_cursor(m);
      idl_xml_element("Attribute", sub, false);  // the element's content, no tags of its own
      set_cursor(n);
    }
  } else if (element == "PseudoClass") {
    bool first_call = true;
    std::string member;
    bool include = false;
    while (true) {
      idl_pseudo_class_member_get(first_call, member, include);
      // The query sets first_call back to true when no member is left.
      if (first_call) break;  // past the last member
      idl_xml_put_empty_elem("MemberClass", true,
                             {{"Name", member}, {"Include_subclasses", include ? "Yes" : "No"}});
    }
  } else if (element == "Attribute") {
    attribute_content(n, word);
  } else if (element == "FileSpec") {
    const std::string file = core::trim_right(name);
    // list.dat gives dat; a name without a point is taken as the extension itself.
    const auto dot = file.rfind('.');
    idl_xml_put_empty_elem("Extension", true,
                           {{"Value", dot == std::string::npos ? file : file.substr(dot + 1)}});
  }

  // Closing part.
  if (open) idl_xml_put_closing_tag(element);

  // The following sisters.
  if (element == "Attribute" || element == "Column" || element == "Function") {
    set_cursor(n);
    if (const int s = node(n)->sister) {
      set_cursor(s);
      // add_functions_to_classes appended the commands behind the attributes, so a list can change
      // from Attribute to Function on the way.
      idl_xml_element(is_command(s) ? "Function" : element, sub);
    } else {
      idl_goto_parent();
    }
  }
  status = 0;
}

void idl_xml_all_classes(const std::string& file_stem) {
  const std::string file = core::trim_right(file_stem) + ".xml";
  if (!core::lsi_background && !open_file(file)) return;
  int n_classes = 0, n_pseudo = 0, status = 0;
  std::vector<std::string> classes, pseudo;
  idl_all_classes(n_classes, classes);
  idl_xml_put_opening_tag("Kalmo_IDL");
  for (const std::string& c : classes) {
    bool found = false;
    std::string found_name;
    // Also puts the cursor on the class, where idl_xml_element starts.
    idl_find_class(c, found, found_name);
    if (found) idl_xml_element("Class", status);
  }
  idl_all_pseudo_classes(n_pseudo, pseudo);
  for (const std::string& p : pseudo)
    if (idl_find_pseudo_class(p, true) == 0) idl_xml_element("PseudoClass", status);
  idl_xml_put_closing_tag("Kalmo_IDL");
  if (core::lsi_background) return;
  const std::string text = "Definition of " + std::to_string(n_classes) + " classes and " +
                           std::to_string(n_pseudo) + " pseudo classes saved in file " + file;
  core::lsi_threshold_screen = 0;
  core::kal_lsi_send("IDL_XML_ALL_CLASSES", "INFORMATION", text.substr(0, 132));
  core::lsi_threshold_screen = 1;
  close_file();
}

void idl_xml_class_get(const std::string& name) {
  // Lower case and without outer blanks, the key serves for the search and for the file name: "
  // Pump " gives pump.XML.
  std::string key = core::to_lower(core::trim_left(name).substr(0, idl_name_length));
  key = core::trim_right(key);
  bool found = false;
  std::string found_name;
  idl_find_class(key, found, found_name);
  std::string element;
  if (found) element = "Class";
  else if (idl_find_pseudo_class(key, true) == 0) element = "PseudoClass";
  // Tested before open_file, so an unknown name does not create a file.
  if (element.empty()) {
    core::kal_lsi_send("IDL_XML_MODULE", "FATAL", "Class not found!");
    return;
  }
  if (!core::lsi_background && !open_file(key + ".XML")) return;
  int status = 0;
  idl_xml_element(element, status);
  // Does nothing in a background run, where no file was opened and to_file is false.
  close_file();
}

}  // namespace vexil::classdef
