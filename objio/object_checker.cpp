// objio/object_checker.cpp — the walk over the items of one object or command,
// the required-value report, foreign attributes and the check's report block.
#include "objio/object_checker.hpp"

#include <cmath>
#include <functional>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_checks.hpp"
#include "objio/item_stream.hpp"
#include "objio/reference_stack.hpp"

namespace vexil::objio {
namespace {

// Checks the items of one object or command against its class definition. oscheck_obj_constr finds
// the definition, flags the members that have no default, and lets oscheck_attributes walk the
// items, clearing the flag of each member given; flags still set afterwards are missing values.
// The walk moves the item stream and the definition cursor together, so a step that moves the
// cursor has to bring it back. The first error opens a message block, later ones add lines, and
// oscheck_obj_constr closes it and then sends the messages that had to wait.
OscheckState state;
// Armed from outside through the reference that oscheck_foreign_att_warning returns.
// oscheck_foreign_attribute switches it off after one warning, so further foreign attributes give
// just their own block.
bool foreign_att_warning = false;
bool foreign_obj_warning = false;
// Type code of the node whose members the innermost walk searches (0 none).
int level_type = 0;
// Messages of their own that arrive while the check's block is open; sent after it.
std::vector<std::function<void()>> deferred;

bool no_default(double value) {
  // The fraction is ignored, so a value counts as having no default when its whole part equals
  // idl_no_default. Values outside the 32-bit range, and NaN, give false.
  return value >= -2147483648.0 && value <= 2147483647.0 &&
         std::trunc(value) == classdef::idl_no_default;
}

// Positions the cursor on the class (kind 'O') or command node of the check.
bool find_definition(const std::string& cls) {
  bool found = false;
  std::string proper;
  if (state.constr_type == 'O') {
    classdef::idl_find_class(cls, found, proper);
  } else {
    std::string owner;
    classdef::idl_find_function(cls, owner, found);
  }
  return found;
}

void run_deferred() {
  std::vector<std::function<void()>> now;
  // The list is emptied before the messages run, so one that defers another message does not
  // change the vector being looped over.
  now.swap(deferred);
  for (auto& f : now) f();
}

// Reads past one attribute value whose first item is first: up to the closing
// item of its kind. Value texts (quoted, or right after "string") are never taken
// for markers. Returns the stream status; last holds the item read last.
int skip_value(const std::string& first, std::string& last) {
  // A first item that opens no struct, sequence or table belongs to a plain value, which ends at
  // "generic_end".
  std::string close = "generic_end";
  if (first == "struct_begin") close = "struct_end";
  if (first == "sequence_begin") close = "sequence_end";
  if (first == "table_begin") close = "table_end";
  last = first;
  if (first == close) return 0;
  bool value_next = first == "string";
  for (;;) {
    std::string item;
    bool quoted = false;
    int rs = 0;
    oql_next_item3(item, quoted, rs);
    if (rs != 0) {
      state.stream_end = true;
      return 1;
    }
    item = core::trim(item);
    last = item;
    state.input_buffer = item;
    // Example for a struct: after "string", the text "struct_end" is a value and is passed over,
    // then "generic_end" does not match, and the next "struct_end" closes. A quoted marker before
    // the word "string" does not make that word a value, unless another "string" came just before
    // it.
    const bool is_value = value_next || (quoted && item != "string");
    value_next = !is_value && item == "string";
    if (!is_value && item == close) return 0;
  }
}

void send_foreign_block(const std::string& attribute, const std::string& name) {
  const int threshold = core::lsi_threshold_screen;
  // The threshold is shared by all messages, so it is changed for this block alone and put back
  // after the flush.
  core::lsi_threshold_screen = 3;
  core::kal_lsi_block("OSCHECK_ATTRIBUTES", "WARNING", " ", "append");
  core::kal_lsi_block(" ", " ", "Foreign attribute >" + attribute + "<", "append");
  core::kal_lsi_block(" ", " ", "In object : " + name, "append");
  core::kal_lsi_block(" ", " ", " ", "flush");
  core::lsi_threshold_screen = threshold;
}

}  // namespace

OscheckState& oscheck_state() { return state; }
bool& oscheck_foreign_att_warning() { return foreign_att_warning; }
bool& oscheck_foreign_obj_warning() { return foreign_obj_warning; }

void oscheck_next_item(std::string& item, int& status) {
  oql_next_item2(item, status);
  if (status != 0) {
    // Tells the end of the stream apart from a bad value. The item is emptied as well, so no
    // caller goes on with the text of an earlier read.
    state.stream_end = true;
    item.clear();
  } else {
    item = core::trim(item);
  }
  state.input_buffer = item;
}

void oscheck_defer(std::function<void()> message) {
  // error_flag also means that a block is open. A message sent now would land among the lines of
  // that block, so it is queued until oscheck_obj_constr has flushed it.
  if (state.error_flag)
    deferred.push_back(std::move(message));
  else
    message();
}

void oscheck_error(const std::string& level, const std::string& text) {
  // The level counts only for the call that opens the block: "W" gives a WARNING heading and sets
  // warning_flag, other levels give FATAL. Later calls just add their text under that heading.
  if (!state.error_flag) {
    state.error_flag = true;
    const bool warning = level == "w" || level == "W";
    if (warning) state.warning_flag = true;
    core::kal_lsi_block("OSCHECK_ERROR", warning ? "WARNING" : "FATAL", " ", "append");
  }
  core::kal_lsi_block(" ", " ", text, "append");
}

void oscheck_attr_error(const std::string& level, const std::string& attribute,
                        const std::string& text) {
  if (!state.error_flag) {
    state.error_flag = true;
    const bool warning = level == "w" || level == "W";
    if (warning) state.warning_flag = true;
    core::kal_lsi_block("OSCHECK_ATTR_ERROR", warning ? "WARNING" : "FATAL", " ", "append");
  }
  core::kal_lsi_block(" ", " ", text, "append");
  // Sequence elements have no name of their own, so the placeholder is not shown as an attribute.
  if (attribute != kSequenceElement)
    core::kal_lsi_block(" ", " ", "Attribute  : " + core::trim_right(attribute), "append");
}

void oscheck_set_node_flags() {
  std::string node_name;
  int length = 0, code = 0, step = 0, depth = 0;
  double value = 0.0;
  for (;;) {
    classdef::idl_next(node_name, length, code, value, step);
    // A step of -1 goes one level down, 0 stays, and a positive step goes up that many levels.
    // Steps -1, 0, 1 give depths 1, 1, 0, and 0 means the walk has left the members of the start
    // node.
    depth += step == -1 ? 1 : -step;
    if (code == classdef::idl_code_function || code == -1 || depth <= 0) return;
    if (no_default(value)) classdef::idl_node_flag_set();
  }
}

void oscheck_check_node_flags(const std::string& name, const std::string& cls, int& status) {
  // Stays 1 both when the definition is not found and when a value is missing; only a walk that
  // reaches its end sets 0.
  status = 1;
  if (!find_definition(cls)) return;
  std::string node_name;
  int length = 0, code = 0, step = 0, index = 0, depth = 0;
  double value = 0.0;
  bool optional = false;  // inside a sequence that may be empty
  int optional_depth = 0;
  for (;;) {
    classdef::idl_next(node_name, length, code, value, step, index);
    depth += step == -1 ? 1 : -step;
    if (code == classdef::idl_code_function || code == -1 || depth <= 0) {
      status = 0;
      return;
    }
    // Ends the optional range before the next test, so a sequence right after another can start
    // its own. With an optional sequence at depth 1, nodes at depth 2 and below are exempt until a
    // node at depth 1 comes.
    if (optional && depth <= optional_depth) optional = false;
    if (!optional && code == classdef::idl_code_sequence && std::trunc(value) == 0.0) {
      optional = true;
      optional_depth = depth;
    }
    if (!classdef::idl_node_flag_get()) continue;
    // Cleared before the optional test, so that flags inside a sequence that may be empty do not
    // stay behind.
    classdef::idl_node_flag_clear();
    // The target's kind and class are read from the node below the reference. The cursor then goes
    // back up, because idl_next continues from where it stands.
    if (code == classdef::idl_code_reference && classdef::idl_goto_members() == 0) {
      int target_kind = 0;
      std::string target_class;
      classdef::nosubs_type_get(target_kind);
      classdef::idl_name_get(target_class);
      classdef::idl_goto_parent();
      // An absent class-wide reference stands for every object of the target class.
      if (target_kind == classdef::idl_code_target_all) {
        oscheck_ref_push(name, cls, index, "all", core::trim(target_class), false);
        continue;
      }
    }
    if (optional) continue;

    // The first missing member: report it with the structs and sequences around it.
    std::string missing = core::trim(node_name);
    if (code == classdef::idl_code_table_column && classdef::idl_goto_parent() == 0) {
      classdef::idl_name_get(missing);  // a table's rows node: the table is missing
      missing = core::trim(missing);
    }
    // Reported as a warning: the missing value leads to a report, but oscheck_obj_constr still
    // returns the status of the walk, which is 0 here.
    oscheck_attr_error("W", missing, "Value required for attribute (no default)");
    // Lists the surroundings from the inside out, for example the struct first and then the
    // sequence that holds it. The climb loses the place of the walk, so the function returns after
    // this one report.
    while (classdef::idl_goto_parent() == 0) {
      int up = 0;
      std::string up_name;
      classdef::nosubs_type_get(up);
      classdef::idl_name_get(up_name);
      up_name = core::trim(up_name);
      if (up <= 0 || up == classdef::idl_code_function) break;
      if (up == classdef::idl_code_struct)
        core::kal_lsi_block(" ", " ",
                            "In struct  : " + (up_name == kSequenceElement ? std::string() : up_name),
                            "append");
      else if (up == classdef::idl_code_sequence)
        core::kal_lsi_block(" ", " ", "In sequence: " + up_name, "append");
    }
    return;
  }
}

void oscheck_foreign_attribute(std::string& attribute, const std::string& name, int& status) {
  status = 1;
  // Foreign attributes are tolerated at the level of an object, but not among the members of a
  // struct, where they fail the check.
  if (level_type == classdef::idl_code_struct) {
    oscheck_attr_error("E", attribute, "Invalid attribute in struct!");
    return;
  }
  if (foreign_att_warning) {
    const bool screen_only = core::lsi_screen_only;
    core::lsi_screen_only = true;
    if (!core::lsi_background && !core::lsi_spawned_by_gui) {
      core::kal_lsi_error_line_add("See details with \"Browse Foreign\".");
      core::kal_lsi_send("OM_CREATE_OBJECT ", "WARNING", "Foreign attribute(s) ignored.");
    } else {
      core::kal_lsi_error_line_add("select [Foreign Attributes] in the Object Editor");
      core::kal_lsi_error_line_add("in classes where the foreign attributes  exist.");
      core::kal_lsi_send("OM_CREATE_OBJECT ", "WARNING",
                         "Foreign attribute(s) ignored. For further information,");
    }
    core::lsi_screen_only = screen_only;
    foreign_att_warning = false;
  }
  // Its own block for the log; while the check's block is open it waits for it.
  oscheck_defer([attribute, name] { send_foreign_block(attribute, name); });

  // Passes over the value so the walk can go on. skip_value overwrites attribute with the last
  // item read, which is why the message above holds its own copy of the name.
  std::string first;
  int rs = 0;
  oscheck_next_item(first, rs);
  if (rs != 0) return;
  if (skip_value(first, attribute) != 0) return;
  status = 0;
}

void oscheck_attributes(const std::string& end_marker, const std::string& name,
                        const std::string& cls, int& status) {
  OscheckState& st = state;
  status = 0;
  const bool sequence_mode = end_marker == "sequence_end" || end_marker == "sequence_x";
  int count = 0, done = 0, rs = 0;
  std::string item;
  std::vector<std::string> given;
  if (sequence_mode) {
    item = kSequenceElement;
    st.sequence_flag = true;
    // For "sequence_end" the caller must have left the element count in int_value. "sequence_x"
    // checks a single element and does not look for a closing item.
    count = end_marker == "sequence_end" ? st.int_value : 1;
    if (count <= 0) {
      oscheck_next_item(item, rs);
      if (rs != 0) {
        status = 1;
        return;
      }
      // For an empty sequence the closing item has just been read. A default value of 0 means that
      // it may be empty; another value makes this an error.
      double value = 0.0;
      classdef::idl_default_value_get(value);
      if (value != 0.0) {
        oscheck_error("E", "Sequence must not be empty!");
        status = 1;
      }
      return;
    }
  } else {
    oscheck_next_item(item, rs);
    if (rs != 0) {
      status = 1;
      return;
    }
    int members = 0;
    classdef::nomem_default_get(members);
    if (members > 0) given.reserve(static_cast<size_t>(members));
  }

  // Checks of structs and sequences can start a walk inside this one, so the outer level type is
  // saved. From here on each exit goes through leave, which restores it and takes the cursor back
  // to the parent if it was moved down.
  const int outer_level_type = level_type;
  classdef::nosubs_type_get(level_type);
  const bool moved = classdef::idl_goto_members() == 0;
  auto leave = [&](int result) {
    status = result;
    if (moved) classdef::idl_goto_parent();
    level_type = outer_level_type;
  };

  for (;;) {
    if (item == end_marker) return leave(status);

    // An attribute named "class" is passed over with its value, whatever its form.
    if (!sequence_mode && item == "class") {
      std::string first, last;
      oscheck_next_item(first, rs);
      if (rs != 0 || skip_value(first, last) != 0) return leave(1);
      oscheck_next_item(item, rs);
      if (rs != 0) return leave(1);
      continue;
    }

    int code = 0, fs = 1;
    std::string proper;
    // Without members to search, fs keeps its 1 and the item is treated as unknown.
    if (moved) classdef::idl_find_attribute(item, code, fs, proper);
    proper = core::trim(proper);
    bool foreign = false;
    if (fs == 0 && !proper.empty() && proper != item) {
      // A synonym: the reader sees only proper names.
      item = proper;
      int us = 0;
      // Replaces the item read last, so it has to happen before anything more is read from the
      // stream.
      oql_update_last_ch(proper, us);
      if (us != 0) {
        oscheck_error("E", "Attribute >Synonym update " + proper + " failed!");
        return leave(1);
      }
    }
    if (fs != 0) {
      // An unknown name is fatal for a command. For an object it is a foreign attribute, passed
      // over without the duplicate test and the type check.
      if (st.constr_type != 'O') {
        const std::string text = "Illegal function argument >" + item + "<";
        if (!st.error_flag) {
          st.error_flag = true;
          core::kal_lsi_block("OSCHECK_ATTRIBUTES", "FATAL", text, "append");
        } else {
          core::kal_lsi_block(" ", " ", text, "append");
        }
        return leave(1);
      }
      int fst = 0;
      oscheck_foreign_attribute(item, name, fst);
      if (fst != 0) return leave(1);
      foreign = true;
    }

    if (!foreign) {
      if (!sequence_mode) {
        // The names compared are those after synonym replacement, so a synonym and its proper name
        // count as the same attribute. Sequence elements share one placeholder and are left out.
        for (const auto& g : given) {
          if (g == item) {
            oscheck_error("E", "Attribute >" + item + "< is defined more than once!");
            return leave(1);
          }
        }
        given.push_back(item);
      }
      int cs = 1;
      switch (code) {
        case classdef::idl_code_integer: oscheck_integer(item, name, cs); break;
        case classdef::idl_code_real: oscheck_real(item, name, cs); break;
        case classdef::idl_code_string: oscheck_string(item, cs); break;
        case classdef::idl_code_real_with_unit: oscheck_unit(item, name, cs); break;
        case classdef::idl_code_item: oscheck_item(item, cs); break;
        case classdef::idl_code_struct: oscheck_struct(item, name, cls, cs); break;
        case classdef::idl_code_sequence: oscheck_seq(item, name, cls, cs); break;
        case classdef::idl_code_table: oscheck_table(item, name, cs); break;
        case classdef::idl_code_reference: oscheck_ref(item, name, cls, cs); break;
        default:
          oscheck_attr_error("E", item, "Incorrect attrb.type (internal)");
          cs = 1;
          break;
      }
      if (sequence_mode && done + 1 == count) st.sequence_flag = false;
      // In a sequence the status is the number of the failing element, counted from 1: with two
      // elements done, a failure in the third gives 3.
      if (cs != 0) return leave(sequence_mode ? done + 1 : 1);
      // The member has been given, so it must not be reported as missing. This needs the cursor to
      // be on the member again after its check.
      classdef::idl_node_flag_clear();
    }

    if (sequence_mode) {
      ++done;
      // Leaves without reading ahead, so the item after the element is still there for the caller.
      if (end_marker == "sequence_x") return leave(0);
    }
    // Elements follow each other without names, so the placeholder is set again and nothing is
    // read. With a count of 2, the closing item is read after the second element.
    if (end_marker == "sequence_end" && done < count) {
      item = kSequenceElement;
    } else {
      oscheck_next_item(item, rs);
      if (rs != 0) return leave(1);
    }
  }
}

int oscheck_obj_constr(const std::string& name, const std::string& cls, bool check_required,
                       char kind, int& status) {
  OscheckState& st = state;
  // The state outlives a check, so what an earlier object left behind is reset before the
  // definition is looked up.
  st.error_flag = false;
  st.warning_flag = false;
  st.sequence_flag = false;
  st.stream_end = false;
  st.item_flag_mrgtd = false;
  st.item_flag_xyrim = false;
  st.command_class.clear();
  level_type = 0;
  deferred.clear();

  bool found = false;
  if (kind == 'O') {
    std::string proper;
    classdef::idl_find_class(cls, found, proper);
    st.c_auxiliary = core::trim(proper).empty() ? std::string(" ") : core::trim(proper);
    // An unknown class gives -1 and an unknown command 1, both before a message block is opened
    // here.
    if (!found) return status = -1;
    st.constr_type = 'O';
  } else {
    classdef::idl_find_function(cls, st.command_class, found);
    st.command_class = core::trim(st.command_class);
    if (!found) return status = 1;
    st.constr_type = name == kCommandLineName ? 'C' : 'F';
  }

  if (check_required) {
    oscheck_set_node_flags();
    find_definition(cls);  // the marking walk moved the cursor
  }
  // Emptied before the walk, so that the references pushed from here on belong to this object
  // alone.
  oscheck_clear_stack();

  oscheck_attributes("end_of_object", name, cls, status);
  int required_status = 0;
  // Done only after a successful walk: one that stopped early leaves flags on members it never
  // reached, and these would be reported as missing.
  if (status == 0 && check_required) oscheck_check_node_flags(name, cls, required_status);

  if (status == 1 || required_status == 1 || st.warning_flag) {
    const std::string who = core::trim_right(name);
    const std::string what = core::trim_right(cls);
    if (st.constr_type == 'O') {
      core::kal_lsi_block(" ", " ", "In object  : " + who, "append");
    } else if (st.constr_type == 'F') {
      core::kal_lsi_block(" ", " ", "In function: " + who, "append");
    }
    if (st.constr_type == 'C') {
      core::kal_lsi_block(" ", " ", "In arguments to function: " + what, "append");
      core::kal_lsi_block(" ", " ", "Of class : " + st.command_class, "append");
    } else {
      core::kal_lsi_block(" ", " ", "Of class   : " + what, "append");
    }
    core::kal_lsi_block(" ", " ", " ", "flush");
    st.error_flag = false;
    // A rejected object hands no reference over; one with warnings only keeps them.
    if (status == 1) oscheck_clear_stack();
  }
  // Cleared before the waiting messages run, as oscheck_defer would otherwise queue them again
  // instead of sending them.
  st.error_flag = false;
  run_deferred();
  return status;
}

}  // namespace vexil::objio
