// sources/old_generation.cpp — the old-class list of the object reader and the
// "frequency" excuses of feed definitions.
#include "sources/old_generation.hpp"

#include <algorithm>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"

namespace vexil::sources {

namespace {

constexpr const char* kFeedDefinition = "feed_definition";

// Objects read under an old class name; absent (empty room) until the first "set".
struct OldClassList {
  std::vector<int> obj_no_with_patch;  // room for the object table's capacity, 0 when unused
  int act_len_pointer = 0;
};
OldClassList list;

bool old_class_name(const std::string& cls) {
  const std::string c = core::to_lower(core::trim(cls));
  return c == "standard_po" || c == "babinet_po" || c == "polygonal_struts_po";
}

bool is_feed_definition(const std::string& cls) {
  bool flag = false;
  classdef::idl_obj_inherit(kFeedDefinition, core::to_lower(core::trim(cls)), flag);
  return flag;
}

bool is_frequency(const std::string& attribute) {
  return core::to_lower(core::trim(attribute)) == "frequency";
}

// The last oscheck call excused a finding of code 14.
bool excused_14 = false;

}  // namespace

void vexil8_patch_2(int mode, int obj_no, const std::string& cls, const std::string& action,
                    bool* answer) {
  if (action == "set") {
    if (mode != 2 || !old_class_name(cls)) return;
    std::vector<int>& entries = list.obj_no_with_patch;
    // Object numbers never exceed the table's capacity, which grows while a
    // file is read: the room follows it, so no object of a long file is lost.
    const std::size_t room = static_cast<std::size_t>(std::max(objman::om_max_no_objects(), 0));
    if (entries.size() < room) entries.resize(room, 0);
    if (static_cast<std::size_t>(list.act_len_pointer) < entries.size()) {
      entries[static_cast<std::size_t>(list.act_len_pointer++)] = obj_no;
    }
  } else if (action == "check") {
    if (answer == nullptr) return;
    const auto first = list.obj_no_with_patch.begin();
    *answer = std::find(first, first + list.act_len_pointer, obj_no) != first + list.act_len_pointer;
  } else if (action == "clear") {
    if (mode != 2) return;
    list = OldClassList{};
  }
}

int vexil8_patch_oscheck_check(int mode, const std::string& cls, const std::string& attribute,
                               int finding, bool& excuse) {
  excuse = false;
  if (mode != 1) return 1;
  const bool after_14 = excused_14;
  excused_14 = false;
  if (finding == 14 && is_feed_definition(cls) && is_frequency(attribute)) {
    excuse = true;
    excused_14 = true;
  } else if (finding == 43 && after_14 && is_feed_definition(cls)) {
    excuse = true;
  }
  return 0;
}

int vexil8_patch_oscheck_ref(int mode, const std::string& cls, const std::string& attribute,
                             bool& excuse) {
  excuse = false;
  if (mode != 1) return 1;
  excuse = is_feed_definition(cls) && is_frequency(attribute);
  return 0;
}

int vexil8_patch_object_chan_output(int mode, const std::string& object_name,
                                    const std::string& attribute, bool& flag) {
  flag = false;
  static int feed_def_level = -1;  // looked up on the first call
  if (feed_def_level < 0) objman::get_class_level(kFeedDefinition, feed_def_level);
  if (mode != 1) return 1;
  if (!is_frequency(attribute) || feed_def_level < 1) return 0;
  int n = 0;
  if (objman::om_get_no(object_name, n) != 0 || n == 0) return 0;
  std::string ancestor;
  if (objman::get_object_level_name(n, feed_def_level, ancestor) != 0) return 0;
  flag = core::to_lower(core::trim(ancestor)) == kFeedDefinition;
  return 0;
}

}  // namespace vexil::sources
