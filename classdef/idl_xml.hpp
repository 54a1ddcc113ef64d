// classdef/idl_xml.hpp — the class definitions as XML for the graphical front
// end: every class and pseudo class under the root "Kalmo_IDL" (file stem +
// ".xml"), or one of them (lower-case name + ".XML"). In front-end mode the
// lines go into the answer instead, without line ends. Attribute values are
// escaped (&, <, >, "), and lines of any length are written whole.
// Main thread only: the writer state, the class-definition cursor and the
// output unit are process-wide.
#pragma once
#include <string>
#include <vector>

namespace vexil::classdef {

// An attribute of a tag: name and value (values are written escaped, without
// their trailing blanks).
struct XmlAttribute {
  std::string name;
  std::string value;
};

// Writes every class, then every pseudo class, under "Kalmo_IDL"; in a console
// run to the file stem + ".xml" with an INFORMATION line naming the counts.
void idl_xml_all_classes(const std::string& file_stem);
// Writes the class (or lower-case pseudo class) of that name; FATAL "Class not
// found!" when there is none. In a console run to the lower-case name + ".XML".
void idl_xml_class_get(const std::string& name);
// Writes the element for the cursor node (for "PseudoClass": the selected
// pseudo class) and, for "Attribute", "Function" and "Column", the elements of
// its following sisters. status 0, or 1 when the node has no type word.
void idl_xml_element(const std::string& element, int& status, bool open = true);

// ---- line writer --------------------------------------------------------------
// Opening tag with an optional "Name" value and up to three further attributes
// (the first named "Type" when its name is empty; the second and third only
// when both their name and value are given).
void idl_xml_put_opening_tag(const std::string& element, const std::string* name_value = nullptr,
                             const std::vector<XmlAttribute>& further = {});
// Empty element "<element .../>" with up to three attributes.
void idl_xml_put_empty_elem(const std::string& element, bool write_now,
                            const std::vector<XmlAttribute>& attributes = {});
// Closing tag, appended to a pending line or on a line of its own.
void idl_xml_put_closing_tag(const std::string& element);
// Writes one line (trailing blanks removed) to the file or the answer.
void idl_xml_to_buffer(const std::string& text);
// Writers no element uses: a quoted text, a tag closed by ">" instead of "/>",
// a real number in the free format.
void idl_xml_put_string(const std::string& text);
void idl_xml_put_general_tag(const std::string& element, bool write_now,
                             const std::vector<XmlAttribute>& attributes = {});
void idl_xml_put_number(double value);

// A real in the free format: 15 significant digits, fixed notation from 0.1
// up to below 1e15, exponent notation otherwise.
std::string idl_xml_real(double value);

}  // namespace vexil::classdef
