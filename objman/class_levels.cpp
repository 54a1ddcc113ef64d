// objman/class_levels.cpp — class levels, ancestor names, class paths and the
// objects that use an object.
#include "objman/class_levels.hpp"

#include <algorithm>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objman {
namespace {

constexpr int kMaxDepth = 20;

std::string lower_trim(const std::string& s) { return core::to_lower(core::trim(s)); }

// Finds the class (under its current name when a synonym is given) and returns its level.
bool find_and_count(const std::string& cls, int& level) {
  // Climbs to the root and leaves the cursor there, so a caller that wants a name on the way must
  // call om_class_find again first. A class two steps below the root gets level 3, an unknown one
  // 0.
  level = 0;
  std::string newer;
  if (!om_class_find(cls, newer)) return false;
  level = 1;
  while (classdef::idl_parent_exists()) {
    if (classdef::idl_goto_parent() != 0) break;
    ++level;
  }
  return true;
}

void step_up(int steps) {
  for (int i = 0; i < steps; ++i)
    if (classdef::idl_goto_parent() != 0) return;
}

std::string current_name() {
  std::string name;
  classdef::idl_name_get(name);
  return core::trim(name);
}

}  // namespace

bool om_class_find(const std::string& cls, std::string& newer) {
  bool found = false;
  std::string current;
  classdef::idl_find_class(core::trim(cls), found, current);
  newer = core::trim(current);
  return found;
}

bool om_class_is_meta() { return classdef::idl_is_meta_class(); }

bool om_class_derives(const std::string& derived, const std::string& base) {
  const std::string d = lower_trim(derived);
  const std::string b = lower_trim(base);
  // Equal names count as derived without a look at the class definitions.
  if (d == b) return true;
  if (b == "unknown") return true;  // a ghost made by name alone fits any class
  bool result = false;
  classdef::idl_obj_inherit(b, d, result);
  return result;
}

int get_class_level(const std::string& cls, int& level) {
  return find_and_count(cls, level) ? 0 : 1;
}

int get_level_name(const std::string& cls, int level, std::string& name) {
  name.clear();
  int n = 0;
  if (!find_and_count(cls, n) || level < 1 || level > n) return 1;
  std::string newer;
  om_class_find(cls, newer);
  // The second lookup has put the cursor back on the class. For a class of level 4, the name at
  // level 2 is 4 - 2 = 2 steps up.
  step_up(n - level);
  name = current_name();
  return 0;
}

int get_object_class_level(int object, int& level) {
  level = 0;
  std::string cls;
  // Only state 1 fails here; for other states the level follows from the class name.
  if (om_get_class(object, cls) == 1) return 1;
  return get_class_level(cls, level);
}

int get_object_level_name(int object, int level, std::string& name) {
  name.clear();
  std::string cls;
  if (om_get_class(object, cls) == 1) return 1;
  return get_level_name(cls, level, name);
}

int get_object_class_path(int object, std::vector<std::string>& names) {
  names.clear();
  std::string cls;
  const int state = om_get_class(object, cls);
  if (state != 0) return state;
  int n = 0;
  if (!find_and_count(cls, n)) return 1;
  std::string newer;
  om_class_find(cls, newer);
  names.resize(n);
  // Filled from the back, since the cursor moves from the class up to the root. At k = 1 it is on
  // the root and no step is left.
  for (int k = n; k >= 1; --k) {
    names[k - 1] = current_name();
    if (k > 1) step_up(1);
  }
  return 0;
}

namespace {
// Object referrers of a FROM list, depth first; at the last level only the first one.
void collect_ancestors(int object, int level, std::vector<int>& list) {
  const ObjEntry* e = om_object_checkedin(object) ? om_entry(object) : nullptr;
  if (e == nullptr) return;
  // A copy, so the loop does not depend on e while deeper calls look up other entries.
  const RefList from = e->from_list;
  for (const RefNode& r : from) {
    if (r.kind != 'O') continue;
    // A referrer already in the list is not added twice but is still followed, so it is the depth
    // limit that ends a ring of objects referring to each other.
    if (std::find(list.begin(), list.end(), r.number) == list.end()) list.push_back(r.number);
    if (level > kMaxDepth) return;
    collect_ancestors(r.number, level + 1, list);
  }
}
}  // namespace

// The object itself enters the list when it is part of such a ring.
void om_ancestors(int object, int& count, std::vector<int>& list) {
  list.clear();
  collect_ancestors(object, 1, list);
  list.shrink_to_fit();
  count = static_cast<int>(list.size());
}

}  // namespace vexil::objman
