// objman/attribute_paths.hpp — one value inside an object's attribute tree, or
// the element count of one of its sequences or tables, read or changed by a
// short path: name, name(field), name(i), name(i)(field), name(i,j), and the
// colon forms name:field and name:i.
//
// Main thread only (class-definition cursor, object reader's input switch, answer sink).
#pragma once
#include <string>

namespace vexil::objman {

// Path kinds: 0 invalid, 1 name, 2 name(field), 3 name(i), 4 name(i)(field), 5 name(i,j).
struct AttributePath {
  std::string attribute, field;
  int first = -1, second = -1;
  int kind = 0;
  int position = 1;  // 1-based position behind the path (a set's value starts there)
};
// Classifies the path; a colon in the first word is rewritten (path is changed).
AttributePath which_type_2(std::string& path);

// "getpath" / "setpath": status 0 or 1; answers "E24.14-value text", "ok" or "error".
void omutilgetorsetattribvalue(const std::string& name, const std::string& path, int& status,
                               bool get = true);
// "getsize" / "setsize": status 0 or 1; the count, "ok" or "error".
void omutilgetorsetsizes(const std::string& name, const std::string& path, int& status,
                         bool get = true);

// The value 12.5 as "0.12500000000000E+02" (field 24, 14 digits, mantissa in [0.1, 1)).
std::string e24_14(double value);

}  // namespace vexil::objman
