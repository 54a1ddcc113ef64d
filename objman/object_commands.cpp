// objman/object_commands.cpp — commands sent to objects: look-up, argument
// parse and check, reference and completeness checks, delivery.
#include "objman/object_commands.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_parser.hpp"
#include "objio/reference_stack.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"
#include "objman/object_manager.hpp"
#include "objman/stored_command_actions.hpp"

namespace vexil::objman {
namespace {

bool references_solved = true;
bool objects_complete = true;
// The objects the arguments of the last command line name (created or ghosts).
std::vector<int> command_line_objects;
// The name its arguments gave that the object table does not hold (blank: none).
std::string command_line_unknown;

// The messages every class answers alike: no task time is written for them.
bool common_message(const std::string& word) {
  static const char* const words[] = {"write",       "get_channel",     "set_channel",
                                      "get_comment", "set_comment",     "get_object_data",
                                      "list_foreign_attributes"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// Positions the item stream at the start of the construct's items.
void stream_to_construct(const std::string& name) {
  bool found = false;
  objio::oql_locateconstr(name, found);
  if (found) objio::oql_constr_start();
}

struct PoppedRef {
  int attribute = 0;
  std::string target;
};

// Everything the last check left on the reference stack, in the order written.
std::vector<PoppedRef> pop_all_references() {
  std::vector<PoppedRef> refs;
  for (;;) {
    std::string referrer, referrer_class, target, target_class;
    int member = 0;
    bool empty = true, add = false;
    objio::oscheck_ref_pop(referrer, referrer_class, member, target, target_class, empty, add);
    if (empty) break;
    refs.push_back({member, target});
  }
  std::reverse(refs.begin(), refs.end());
  return refs;
}

// Ghost check for plot settings and views: warned about, never refused.
void plot_ref_check() {
  references_solved = true;
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    int word = 0;
    if (om_get_status(n, word) == 1 || word < 3) continue;
    std::string cls;
    if (om_get_class(n, cls) != -1) continue;
    bool active = false;
    std::string command;
    om_in_computation(n, active, command);
    if (!active) continue;
    std::string name;
    om_get_name(n, name);
    core::kal_lsi_error_line_add("The ghost object is " + core::trim(name));
    core::kal_lsi_send("OM_PLOT_REF_CHECK", "WARNING", "Ghost object found!");
  }
}

// The command part after the arguments: the optional name of the command.
std::string command_name_of(const std::string& args) {
  const size_t close = args.rfind(')');
  if (close == std::string::npos) return core::trim(args);
  return core::trim(args.substr(close + 1));
}

std::string arguments_only(const std::string& args) {
  const size_t close = args.rfind(')');
  return close == std::string::npos ? args : args.substr(0, close + 1);
}

// The entry n is a ghost: named by others, never created or deleted since.
bool is_ghost(int n) {
  int word = 0;
  return om_get_status(n, word) != 1 && word >= 3 && !om_object_exists(n);
}

// Refuses the computation for a missing object: the lines that name it and
// what needs it, under the one FATAL of the reference check.
void refuse_missing_object(const std::vector<std::string>& lines) {
  core::write_screen(" ");
  core::write_log(" ");
  for (const std::string& line : lines) core::kal_lsi_error_line_add(line);
  core::kal_lsi_send("OM_REF_CHECK", "FATAL", "No calculations - one of the objects needed is missing (ghost)!");
  references_solved = false;
}

// Whether ghost n is needed by a command line: it is the line's object, one
// of the objects its arguments name, or something any of them refers to.
bool ghost_needed_by_line(int n, const std::vector<int>& needs) {
  bool needed = false;
  for (int user : needs) {
    if (user == n) needed = true;
    else om_is_referenced_by(n, user, needed);
    if (needed) break;
  }
  return needed;
}

// The reference check of a command line with arguments that no stored command
// holds (at the prompt and under the front end; a command-file run holds it as
// a temporary one): the line needs its object, the objects its arguments name
// and everything they refer to. The first missing one in the table's order
// refuses the line as om_ref_check refuses a stored command, before the class
// module is called.
void command_line_ref_check(int object, const std::string& word, const std::string& command_name) {
  std::vector<int> needs = {object};
  needs.insert(needs.end(), command_line_objects.begin(), command_line_objects.end());
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    if (!is_ghost(n) || !ghost_needed_by_line(n, needs)) continue;
    std::string name;
    om_get_name(n, name);
    refuse_missing_object({"The missing object is " + core::trim(name) + " which is needed by",
                           "the " + word + " command" + (command_name.empty() ? std::string() : " " + command_name)});
    return;
  }
}

// The ghost check of a command line for plot settings or a view that no
// stored command holds: each ghost that the object or the objects its
// arguments name need is warned about, naming it and the command; the command
// is not refused (the rest of a plot is still drawn).
void command_line_plot_ref_check(int object, const std::string& word) {
  std::vector<int> needs = {object};
  needs.insert(needs.end(), command_line_objects.begin(), command_line_objects.end());
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    if (!is_ghost(n) || !ghost_needed_by_line(n, needs)) continue;
    bool active = false;  // warned about already by the check of the stored commands
    std::string command;
    om_in_computation(n, active, command);
    if (active) continue;
    std::string name;
    om_get_name(n, name);
    core::kal_lsi_error_line_add("The ghost object is " + core::trim(name) + " which is needed by");
    core::kal_lsi_error_line_add("the " + word + " command");
    core::kal_lsi_send("OM_PLOT_REF_CHECK", "WARNING", "Ghost object found!");
  }
}

}  // namespace

bool all_references_solved() { return references_solved; }
bool all_objects_complete() { return objects_complete; }

bool has_arguments(const std::string& word) {
  const std::string w = core::to_lower(core::trim(word));
  return !(w == "cr" || w == "create" || w == "del" || w == "delete");
}

int om_record_references(int number, char kind) {
  const std::vector<PoppedRef> refs = pop_all_references();
  std::set<int> seen;
  for (const PoppedRef& r : refs) {
    const int attribute = r.attribute < 0 ? -r.attribute : r.attribute;
    const bool add = !seen.insert(attribute).second;
    bool legal = true;
    int status = 0;
    if (kind == 'O') {
      status = om_set_reference(number, attribute, r.target, legal, add);
    } else if (add) {
      status = om_add_fnci_reference(number, attribute, r.target, legal);
    } else {
      status = om_set_fnci_reference(number, attribute, r.target, legal);
    }
    if (status != 0 || !legal) return 1;
  }
  return 0;
}

int om_default_allref(int obj_no, const std::string& cls) {
  bool found = false;
  std::string current;
  classdef::idl_find_class(core::to_lower(core::trim(cls)), found, current);
  if (!found) return 0;
  // The walk first, the references after it: recording moves the cursor.
  std::vector<int> attributes;
  for (int step = 0; step < 1000000; ++step) {
    std::string name;
    int length = 0, code = 0, change = 0, index = 0;
    double value = 0.0;
    classdef::idl_next(name, length, code, value, change, index);
    if (code == classdef::idl_code_function || code == -1) break;
    if (code != classdef::idl_code_target_all) continue;
    if (classdef::idl_goto_parent() != 0) break;
    int parent = 0;
    classdef::node_index_get(parent);
    attributes.push_back(parent);
    // Back to the target node, so the walk goes on after it.
    if (classdef::idl_goto_members() != 0) break;
    int here = 0;
    classdef::node_index_get(here);
    while (here != index && classdef::idl_goto_sister() == 0) classdef::node_index_get(here);
    if (here != index) break;
  }
  int status = 0;
  for (int a : attributes) {
    bool legal = true;
    if (om_set_reference(obj_no, a, "all", legal, false) != 0 || !legal) status = 1;
  }
  return status;
}

int om_parse_data(const std::string& name, int number, const std::string& data,
                  const std::string& cls, char kind, bool reset, int& status,
                  const std::string& leading) {
  status = 0;
  const std::string text =
      (leading.empty() ? std::string() : leading + " ") + core::to_lower(core::trim(name)) + " " + core::trim(cls) + " " + core::trim(data);
  int ps = 0;
  if (objio::oql_subset_parser("", text, "string", ps) != 0) return status = 1;
  bool found = false;
  objio::oql_locateconstr(name, found);
  if (!found) return status = 1;
  std::string item;
  int is = 0;
  objio::oql_next_item2(item, is);
  if (is != 0) return status = 1;
  const char check_kind = kind == 'R' ? 'O' : kind;
  int cs = 0;
  objio::oscheck_obj_constr(name, cls, reset, check_kind, cs);
  if (cs != 0) {
    objio::oscheck_clear_stack();
    if (cs == -1) stream_to_construct(name);
    return status = cs;
  }
  if (kind == 'O') {
    status = om_record_references(number, 'O');
  } else if (kind == 'F' || kind == 'R') {
    status = om_record_references(number, 'F');
  } else {
    // A command line: its references are only checked.
    command_line_objects.clear();
    command_line_unknown.clear();
    for (const PoppedRef& r : pop_all_references()) {
      const int attribute = r.attribute < 0 ? -r.attribute : r.attribute;
      if (r.target == "all" || r.target == "ALL") {
        int code = 0;
        classdef::idl_target_type_get(attribute, code);
        if (code == classdef::idl_code_target_all) continue;
      }
      int t = 0;
      const int look = om_get_no(r.target, t);
      if (look != 1) command_line_objects.push_back(t);
      if (look == 0) continue;
      om_noexist_mes("OM_PARSE_DATA", r.target, 'O');
      if (look == 1) command_line_unknown = core::trim(r.target);
      status = look;
      break;
    }
  }
  stream_to_construct(name);
  return status;
}

void om_ref_check(bool temporary) {
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    if (!is_ghost(n)) continue;
    bool active = false;
    std::string command;
    om_in_computation(n, active, command);
    if (!active) continue;
    std::string name;
    om_get_name(n, name);
    name = core::trim(name);
    command = core::trim(command);
    int c = 0;
    om_get_fnci_no(command, c);
    if (temporary) {
      std::string command_word;
      om_get_fnci_class(c, command_word);
      std::string line = "the " + core::trim(command_word) + " command";
      if (command != kTemporaryCommand) line += " " + command;
      refuse_missing_object({"The missing object is " + name + " which is needed by",
                             line + " in line " + std::to_string(core::cuifil_linnum) + " of the cmf-file"});
    } else if (core::lsi_spawned_by_gui) {
      refuse_missing_object({"The missing object is " + name + " which is needed by command no. " + std::to_string(c)});
    } else {
      refuse_missing_object({"The missing object is " + name + " which is needed by", "command named " + command});
    }
    return;
  }
  references_solved = true;
}

bool om_compl_check() {
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    int word = 0;
    if (om_get_status(n, word) == 1 || word < 3) continue;
    bool complete = true;
    if (om_is_complete(n, complete) != 0 || complete) continue;
    core::kal_lsi_send("OM_COMPL_CHECK", "FATAL",
                       core::lsi_background ? "No calculations - incomplete objects!"
                                            : "No calculations - incomplete objects (USE BROWSE)!");
    return objects_complete = false;
  }
  return objects_complete = true;
}

void om_sendto_object(const std::string& name, const std::string& word_in,
                      const std::string& args) {
  std::string word = core::to_lower(core::trim(word_in));
  core::time_set_ext_command_cp(core::trim(name) + " " + word + " " + core::trim(args));
  if (cr_set_del_command()) cr_set_del_command() = core::cui_file_open || core::lsi_cui_compute;

  command_line_objects.clear();
  command_line_unknown.clear();
  int n = 0;
  if (om_get_no(name, n) != 0) {
    if (om_max_obj_index() == 0)
      core::kal_lsi_send("OM_SENDTO_OBJECT", "FATAL", "No objects found!");
    else
      om_noexist_mes("OM_SEND_MESS_TO_OBJECT", name, 'O');
    return;
  }
  std::string cls;
  om_get_class(n, cls);
  cls = core::to_lower(core::trim(cls));

  bool temporary = false;
  std::string pending;
  if (!core::trim(args).empty()) {
    pending = command_name_of(args);
    const std::string arguments = arguments_only(args);
    std::string command_class, current;
    bool found = false;
    classdef::idl_find_function(word, command_class, found, current);
    if (!found) {
      core::kal_lsi_send("OM_SENDTO_OBJECT", "FATAL", "Unknown function >" + word + "<");
      return;
    }
    if (!core::trim(current).empty() && core::to_lower(core::trim(current)) != word) {
      core::kal_lsi_send("OM_SENDTO_OBJECT", "INFORMATION",
                         "Note: " + word + " renamed to " + core::trim(current));
      word = core::to_lower(core::trim(current));
    }
    bool fits = false;
    classdef::idl_obj_inherit(core::trim(command_class), cls, fits);
    if (!fits) {
      core::kal_lsi_send("OM_SENDTO_OBJECT", "FATAL",
                         word + " incompatible with " + core::trim(name));
      return;
    }
    // In a command-file run the command is held as a stored command during the checks.
    if (om_command_file_run() && cls != "frame" && cls != "plot_settings") {
      if (pending.empty()) pending = kTemporaryCommand;
      int status = 0;
      omfnci_create(pending, word + " " + core::trim(name), status, true);
      int c = 0;
      if (status == 0 && om_get_fnci_no(pending, c) == 0) {
        om_parse_data(pending, c, arguments, word, 'F', true, status);
        if (status == 0) {
          om_set_fnci_complete(c, true);
          status = om_message(c, pending, word, "set", 'F');
        }
        if (status == 0) om_activate_fnci(c);
      } else {
        status = 1;
      }
      if (status != 0) {
        core::kal_lsi_send("OM_SENDTO_OBJECT", "FATAL",
                           "Failed to create temporary function >" + pending + "<");
        return;
      }
      temporary = true;
    }
    int status = 0;
    om_parse_data(kCommandLineObject, n, arguments, word, 'C', false, status);
    // A ghost named by the arguments was reported; the reference check that
    // follows must still be seen, so the follow-up reports are shown.
    if (status == -1) core::error_trace_only = false;
    if (status == 1) {
      // A temporary command stays for the browse listings, as after any failed check.
      // An argument that names no object: the refusal names it and the
      // command that needs it. Without a temporary command (at the prompt and
      // under the front end) there is no function to name.
      if (!command_line_unknown.empty()) {
        core::kal_lsi_error_line_add("The missing object is " + command_line_unknown +
                                     " which is needed by");
        core::kal_lsi_error_line_add("the " + word + " command" +
                                     (pending.empty() || pending == kTemporaryCommand
                                          ? std::string()
                                          : " " + pending));
      }
      if (temporary || !pending.empty())
        core::kal_lsi_send("OM_SENDTO_OBJECT", "FATAL",
                           "Failed to create temporary function >" + pending + "<");
      else
        core::kal_lsi_send("OM_SENDTO_OBJECT", "FATAL",
                           command_line_unknown.empty()
                               ? "Failed to check the arguments of the " + word + " command"
                               : "No calculations - one of the objects needed does not exist!");
      return;
    }
  }

  if (cls == "frame" || word == "reconstruction_compatibility_check" ||
      word == "send_el_properties" || word == "get_optimisation_template_segments") {
    om_message(n, name, cls, word, 'O');
    return;
  }

  if (cls == "plot_settings" || cls == "view") {
    plot_ref_check();
    if (!temporary && !core::trim(args).empty()) command_line_plot_ref_check(n, word);
  } else {
    om_ref_check(temporary);
    if (references_solved && !temporary && !core::trim(args).empty())
      command_line_ref_check(n, word, pending);
  }

  if (temporary) {
    int c = 0;
    if (om_get_fnci_no(pending, c) == 0) {
      std::string command_word;
      om_get_fnci_class(c, command_word);
      om_message(c, pending, command_word, "delete", 'F');
    }
  }
  if (!references_solved) return;

  // Every command meets the completeness check (views excepted), also after a
  // create, set or delete of the same command file or compute: a command is
  // never run on an incomplete object.
  if (cls != "view" && !om_compl_check()) return;

  const int status = om_message(n, name, cls, word, 'O');
  if (!core::lsi_cui_compute) core::task_finished = true;
  if (status == 0 && !common_message(word)) core::time_end();
}

}  // namespace vexil::objman
