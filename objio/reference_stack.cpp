// objio/reference_stack.cpp — reference value check and the stack of references
// found by one object or command check.
#include "objio/reference_stack.hpp"

#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {
namespace {

// Shared by every function below; pushing and popping both happen at the back, so references come
// out in the reverse of the order they were found.
std::vector<RefEntry> stack;  // newest entry last

void copy_out(const RefEntry& e, std::string& referrer, std::string& referrer_class,
              int& member_id, std::string& target, std::string& target_class) {
  referrer = e.referrer;
  referrer_class = e.referrer_class;
  member_id = e.member_id;
  target = e.target;
  target_class = e.target_class;
}

// Sets status to 1 even when the message is held back because the item stream has already ended.
void incorrect_reference(const std::string& attribute, int& status) {
  if (!oscheck_state().stream_end)
    oscheck_attr_error("E", attribute, "Incorrect reference specification");
  status = 1;
}

}  // namespace

void oscheck_ref_push(const std::string& referrer, const std::string& referrer_class,
                      int member_id, const std::string& target,
                      const std::string& target_class, bool add) {
  // The braces fill RefEntry by position. Four of its fields are strings, so swapping two of them,
  // or reordering the struct, would still compile.
  stack.push_back(RefEntry{referrer, referrer_class, member_id, target, target_class, add});
}

void oscheck_ref_pop(std::string& referrer, std::string& referrer_class, int& member_id,
                     std::string& target, std::string& target_class, bool& empty) {
  bool add = false;
  // Drops the add switch; callers that must tell adding from replacing need the overload below.
  oscheck_ref_pop(referrer, referrer_class, member_id, target, target_class, empty, add);
}

void oscheck_ref_pop(std::string& referrer, std::string& referrer_class, int& member_id,
                     std::string& target, std::string& target_class, bool& empty,
                     bool& add) {
  if (stack.empty()) {
    empty = true;
    return;
  }
  const RefEntry& e = stack.back();
  // The strings are copied out before pop_back, which destroys the entry that e refers to.
  copy_out(e, referrer, referrer_class, member_id, target, target_class);
  add = e.add;
  stack.pop_back();
  empty = false;
}

void oscheck_clear_stack() {
  stack.clear();
  // Also asks the vector to give its memory back, whereas oscheck_reset_stack keeps the capacity
  // for the next check.
  stack.shrink_to_fit();
}

void oscheck_reset_stack() { stack.clear(); }

bool oscheck_empty_stack() { return stack.empty(); }

int oscheck_stack_size() { return static_cast<int>(stack.size()); }

// Consumes three items in order: the word "reference", the target name and "generic_end". An entry
// is pushed only after all three are read and the target is accepted.
void oscheck_ref(const std::string& attribute, const std::string& name,
                 const std::string& cls, int& status) {
  OscheckState& st = oscheck_state();
  // Failure is preset, so an early return reports 1 unless the path has set 0 itself.
  status = 1;
  std::string item;
  int rs = 0;
  oscheck_next_item(item, rs);
  if (rs != 0 || item != "reference") return incorrect_reference(attribute, status);
  std::string target;
  oscheck_next_item(target, rs);
  if (rs != 0) return;

  // The target member below the reference node gives the target class and kind.
  int member_id = 0;
  // Taken before the cursor descends, so the index is that of the referring attribute and not of
  // the target member below it.
  classdef::node_index_get(member_id);
  std::string target_class;
  int kind = 0;
  if (classdef::idl_goto_members() == 0) {
    classdef::idl_name_get(target_class);
    target_class = core::trim(target_class);
    classdef::nosubs_type_get(kind);
    // Puts the cursor back on the attribute's node. When there is no member to enter, the class
    // stays empty and kind stays 0.
    classdef::idl_goto_parent();
  }

  // A blank class-wide reference means every object of the class; the reader sees "all".
  if (target.empty() && kind == classdef::idl_code_target_all) {
    target = "all";
    int us = 0;
    oql_update_last_ch(target, us);
  }
  oscheck_next_item(item, rs);
  if (rs != 0 || item != "generic_end") return incorrect_reference(attribute, status);

  // The sign carries the sequence context: member 57 is stored as 57 on its own and as -57 inside
  // a sequence.
  const int id = st.sequence_flag ? -member_id : member_id;
  // Only these two spellings count; "All" goes on to the lookup as an ordinary object name. No
  // class test is made here, as no single object is named.
  if (kind == classdef::idl_code_target_all && (target == "all" || target == "ALL")) {
    oscheck_ref_push(name, cls, id, target, target_class, false);
    status = 0;
    return;
  }
  // A blank target is accepted with nothing pushed, even when the warning is given.
  if (target.empty()) {
    if (kind != classdef::idl_code_target_blank && !st.warning_flag)
      oscheck_attr_error("W", attribute, "Referenced object name is empty string");
    status = 0;
    return;
  }

  int n = 0;
  const int known = objman::om_get_no(target, n);
  // A result of 1 skips the class test; any other result must pass it before the push.
  if (known != 1) {
    std::string target_obj_class;
    objman::om_get_class(n, target_obj_class);
    // Names equal apart from case pass at once; inheritance is asked about only when they differ.
    if (core::to_lower(core::trim(target_obj_class)) != core::to_lower(target_class)) {
      bool compatible = false;
      classdef::idl_obj_inherit(target_class, target_obj_class, compatible);
      // A ghost's class is only what earlier references asked for: either direction fits.
      if (!compatible && known == -1 && !objman::om_is_pending(n))
        classdef::idl_obj_inherit(target_obj_class, target_class, compatible);
      if (!compatible) {
        // The heading is written once per error_flag, so further illegal references are appended
        // beneath it.
        if (!st.error_flag) {
          core::kal_lsi_block("OSCHECK_REF", "FATAL", " ", "append");
          st.error_flag = true;
        }
        core::kal_lsi_block(" ", " ", "Illegal reference " + attribute, "append");
        if (name != kCommandLineName)
          core::kal_lsi_block(" ", " ", "from object " + name, "append");
        core::kal_lsi_block(" ", " ", "to object " + target, "append");
        core::kal_lsi_block(" ", " ", "Incompatible classes!", "append");
        // Leaves with status still 1 and nothing pushed.
        return;
      }
    }
  }
  oscheck_ref_push(name, cls, id, target, target_class, false);
  status = 0;
}

}  // namespace vexil::objio
