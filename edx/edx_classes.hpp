// edx/edx_classes.hpp — the EDX class model: the 161 EDX names (codes 1..161)
// with their default variable names, and the 73 classes of field variables
// (scan axes and ranges, beam pointing, projection components, reference
// points, field kinds) with synonyms, sub-classes, attributes, components,
// references and fixed values, built once by edx_load_classes.
// Thread contract: main-thread only; after edx_load_classes the model is only read.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vexil::edx {

constexpr int edx_names_count = 161;

struct EdxComponent {
  int name = 1;        // EDX code of the component name, 1 = unnamed
  int type_id = 0;     // EDI value type id
  int dimension = 0;   // dimensions its values run over, 0 for a single value
  int n_legal = 0;
  bool optional = false;
  std::optional<double> lower, upper;
};

struct EdxClass {
  int code = 0;
  std::vector<int> synonyms;
  std::vector<int> subclasses;             // at most subclass_room
  static constexpr int subclass_room = 15;
  std::vector<int> attr_names, attr_values;
  int no_domains = 0;
  std::vector<EdxComponent> components;
  std::vector<std::vector<int>> legal;     // per component, unread by the system
  std::vector<int> ref_classes;
  std::vector<bool> ref_optional;
  std::vector<int> fixed_values;
};

// What edx_class_new makes; lists are read up to their counts.
struct EdxClassSpec {
  int code = 0;
  std::vector<int> attr_names, attr_values;
  int no_domains = 0;
  std::vector<EdxComponent> components;
  std::vector<int> ref_classes;
  std::vector<bool> ref_optional;          // missing entries are false
  std::optional<int> n_fixed;              // given: fixed_values needs that many entries
  std::vector<int> fixed_values;
  bool not_a_sub_class = false;
  std::vector<int> synonyms;
};

int edx_load_classes();                         // 0; builds the model once
void edx_class_new(const EdxClassSpec& spec);   // no-op for a known code or synonym
int edx_register_sub_class(int parent, int sub);  // 0, or -1 for an unknown parent
int edx_class_find(int code, int& position);    // 0 and the 1-based position, else -1 and 0
// Whether code is a direct sub-class of parent; with marker also code == parent.
bool edx_is_subclass(int code, int parent, bool marker = false);
int edx_class_find_attribute(int code, int attribute, int& value);  // 0, else -1 and value 0
bool is_scan_class(int code);
int edx_names_get(int code, std::string& name);  // 0 and the trimmed name; code > 161: blank, -1
int edx_names_index(const std::string& name);    // first code whose name equals, else 0
std::string edx_name(int code);                  // trimmed name; "" outside 1..161
std::string edx_var_name(int code);              // trimmed default variable name; "" when none
int edx_write_classes();                         // "EDX_CLASSES.TXT"; 0, or 1 when not writable

// The class table (positions from 1), its count and room.
const EdxClass& edx_class_at(int position);
int edx_class_count();
int edx_class_room();

}  // namespace vexil::edx
