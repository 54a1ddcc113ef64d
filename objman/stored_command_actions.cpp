// objman/stored_command_actions.cpp — actions on stored commands: create,
// delete, arguments, target, comment, active flag and their reports.
#include "objman/stored_command_actions.hpp"

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/object_scanner.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"
#include "objman/object_commands.hpp"
#include "objman/om_browse.hpp"
#include "objman/stored_command.hpp"

namespace vexil::objman {
namespace {

// Next blank-delimited word from pos (empty when none).
std::string next_word(const std::string& text, int& pos) {
  // pos counts from 1 and moves on past the word, so repeated calls with the same pos read the
  // text word by word.
  std::string word;
  int len = 0;
  core::next_substring_p_p(text, " ", pos, word, len);
  if (len <= 0) return "";
  return word;
}

// pos counts from 1 as in next_word: "set a b" with pos 4 gives " a b". A position before or
// beyond the text gives an empty string, which keeps substr within its range.
std::string rest_from(const std::string& text, int pos) {
  if (pos < 1 || pos > static_cast<int>(text.size())) return "";
  return text.substr(pos - 1);
}

// A class written as <name> is taken without the angle brackets.
std::string class_word(const std::string& word) {
  // Each bracket goes on its own: "<part>", "<part" and "part" all give "part". The case of the
  // letters is kept.
  std::string w = core::trim(word);
  if (!w.empty() && w.front() == '<') w.erase(0, 1);
  if (!w.empty() && w.back() == '>') w.pop_back();
  return core::trim(w);
}

// rfind from position 0 can match only at the very start, so the rest of the text is not searched.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// 0 stands for "no such command", which is possible because command numbers start at 1.
int command_no(const std::string& name) {
  int c = 0;
  return om_get_fnci_no(name, c) == 0 ? c : 0;
}

// Trimmed and in lower case, so that callers can compare it directly with "set", "create" or
// "general".
std::string command_word(int c) {
  std::string word;
  om_get_fnci_class(c, word);
  return core::to_lower(core::trim(word));
}

// Name and word are read before the message goes out, because "delete" removes the entry they come
// from. om_message takes the number by reference, hence the copy k.
void delete_command(int c) {
  std::string name;
  if (om_get_fnci_name(c, name) != 0) return;
  const std::string word = command_word(c);
  int k = c;
  om_message(k, name, word, "delete", 'F');
}

}  // namespace

// Splits text into an action word and the rest, checks what the action needs, then passes it on.
// Empty text is accepted only with the name "deleteall", which then serves as the action.
void om_function(const std::string& name, const std::string& text) {
  int pos = 1;
  std::string action = next_word(text, pos);
  std::string rest = rest_from(text, pos);
  if (action.empty()) {
    if (core::to_lower(core::trim(name)) != "deleteall") {
      om_illegal_mes("OM_FUNCTION", "function instance action", " ");
      return;
    }
    action = "deleteall";
  }
  action = core::to_lower(action);
  const int c = command_no(name);

  // The prefix "set" also covers set_target and set_comment, which therefore need text too. Two
  // cases may go without: a comment, passed on as one blank, and an existing "general" command. A
  // bare "create" for a new name has c == 0 and is refused here.
  if (starts_with(action, "set") || starts_with(action, "cr")) {
    if (core::trim(rest).empty()) {
      if (starts_with(action, "set_c")) {
        rest = " ";
      } else if (c == 0 || command_word(c) != "general") {
        core::kal_lsi_send("OM_FUNCTION", "FATAL", "Missing arguments or class function name");
        return;
      }
    } else {
      rest = core::trim_left(rest);
    }
  }
  // "create" is left out because its command does not exist yet. The test goes by prefix, the
  // dispatch below by the full word: "getx" on an unknown command reports the missing command, on
  // a known one an illegal action.
  const bool needs_command = action == "delete" || action == "del" || starts_with(action, "act") ||
                             starts_with(action, "deact") || starts_with(action, "set") ||
                             starts_with(action, "get");
  if (needs_command && c == 0) {
    om_noexist_mes("OM_FUNCTION", name, 'F');
    return;
  }

  int status = 0;
  if (action == "create" || action == "cr") {
    omfnci_create(name, rest, status);
  } else if (action == "delete" || action == "del") {
    omfnci_delete(name);
  } else if (action == "deleteall") {
    omfnci_delete_all();
  } else if (action == "set") {
    omfnci_set_args(name, rest, status);
  } else if (action == "get") {
    omfnci_get_args(name);
  } else if (action == "set_target" || action == "set_t") {
    omfnci_set_target(name, rest);
    om_set_fnci_updtime(c);
  } else if (action == "get_target" || action == "get_t") {
    omfnci_get_target(name);
  } else if (action == "set_comment" || action == "set_c") {
    om_set_fnci_comment(c, rest);
    om_set_fnci_updtime(c);
  } else if (action == "get_comment" || action == "get_c") {
    om_get_comment(name, 'F');
  } else if (action == "activate" || action == "act") {
    om_activate_fnci(c);
    om_set_fnci_updtime(c);
  } else if (action == "deactivate" || action == "deact") {
    om_deactivate_fnci(c);
    om_set_fnci_updtime(c);
  } else if (action == "get_active" || action == "get_a") {
    omfnci_getactive(name, status);
  } else {
    om_illegal_mes("OM_FUNCTION", "action on function", action);
  }
}

// Works in three stages: read and check the words, let om_message create the entry and tree, then
// fill in the target, its class and the reference. An error in the first stage leaves no command
// behind.
void omfnci_create(const std::string& name, const std::string& text, int& status,
                   bool user_named) {
  status = 1;
  if (command_no(name) != 0) {
    core::kal_lsi_error_line_add("A command named " + core::trim(name));
    core::kal_lsi_error_line_add("has already been loaded.");
    core::kal_lsi_send("OMCREATE_FNCI", "FATAL", "Duplicate command names!");
    return;
  }
  status = 0;
  // The words are taken from left to right through pos: function, target and, for "create" and
  // "set", a class. "set wheel <part>" gives word "set", target "wheel" and class "part".
  int pos = 1;
  std::string word = core::to_lower(next_word(text, pos));
  if (!objio::is_idstringc(word)) {
    om_illegal_mes("OM_CREATE_FNCI", "class function name", word.empty() ? " " : word);
    status = 1;
    return;
  }
  // Root functions belong to no class, so they skip the look-up and function_class stays empty for
  // them.
  const bool root = root_function(word);
  std::string function_class;
  if (!root) {
    bool found = false;
    std::string current;
    classdef::idl_find_function(word, function_class, found, current);
    function_class = core::to_lower(core::trim(function_class));
    if (!found) {
      core::kal_lsi_send("OM_CREATE_FNCI", core::lsi_background ? "WARNING" : "FATAL",
                         word + " is unknown class-function.");
      status = 1;
      return;
    }
    current = core::to_lower(core::trim(current));
    // An outdated function name is replaced at once, so that the entry and its tree are made under
    // the current one.
    if (!current.empty() && current != word) {
      core::kal_lsi_error_line_add(word + " renamed to " + current);
      core::kal_lsi_send("OM_CREATE_FNCI", "WARNING", "Note: ");
      word = current;
    }
    // "general" has no target: it is created and finished here, without class, reference or
    // complete flag.
    if (word == "general") {
      function_root_target_class_clear();
      int k = 0;
      status = om_message(k, name, "general", "create", 'F') == 0 ? 0 : 1;
      return;
    }
  }

  const std::string target = next_word(text, pos);
  if (!objio::is_idstringc(target)) {
    om_illegal_mes("OM_CREATE_FNCI", "target object name", target.empty() ? " " : target);
    status = 1;
    return;
  }
  int t = 0;
  // As used below, 1 means that the name has no object number; with any other result t is usable,
  // and 0 stands for an object already created.
  const int look = om_get_no(target, t);

  std::string target_class;
  bool legal = true, narrows = false;
  if (word == "create" || word == "cr") {
    target_class = class_word(next_word(text, pos));
    if (target_class.empty()) {
      core::kal_lsi_send("OM_CREATE_FNCI", "FATAL", "Missing class name for 'create' function.");
      status = 1;
      return;
    }
  } else if (word == "set") {
    // A class given in the text comes first; without one the target's own class is used, so "set
    // wheel" is enough once wheel has a number. The class must be known, because the command's
    // tree is built from its attributes.
    target_class = class_word(next_word(text, pos));
    if (target_class.empty() && look != 1) om_get_class(t, target_class);
    target_class = core::to_lower(core::trim(target_class));
    if (target_class.empty()) {
      core::kal_lsi_send("OM_CREATE_FNCI", "FATAL", "Missing targetclass name for 'set' function.");
      status = 1;
      return;
    }
    bool found = false;
    std::string current;
    classdef::idl_find_class(target_class, found, current);
    if (!found) {
      om_illegal_mes("OM_CREATE_FNCI", "target object name", target);
      status = 1;
      return;
    }
    if (!core::trim(current).empty()) target_class = core::to_lower(core::trim(current));
    // Must be set before the "create" message below, as function_create reads it to choose the
    // kind of tree.
    function_root_target_class_set(target_class);
  } else if (!root) {
    // Only a known target can be checked against the class the function belongs to; an unknown
    // name simply gets that class. The check comes before creation, so an illegal target ends the
    // call with nothing to undo.
    if (look != 1) {
      std::string k;
      const ObjEntry* e = om_entry(t);
      om_check_reference(name, t, function_class, e != nullptr ? e->state : kStateFree, k, legal,
                         narrows);
      target_class = narrows ? function_class : k;
    } else {
      target_class = function_class;
    }
  }
  // A class left over from an earlier call would make function_create build an attribute tree
  // instead of this function's arguments.
  if (word != "set") function_root_target_class_clear();
  if (!legal) {
    status = 1;
    return;
  }

  // Starts at 0 and is filled in by the creation; a c still 0 afterwards counts as failure,
  // whatever the result says.
  int c = 0;
  const int created = om_message(c, name, word, "create", 'F');
  function_root_target_class_clear();
  if (created != 0 || c == 0) {
    status = 1;
    return;
  }
  om_set_fnci_target(c, target);
  om_set_fnci_targetclass(c, target_class);
  // omfnci_set_args reads this class back to know whose attributes the arguments of a root command
  // are.
  if (word == "create" || word == "cr" || word == "set") om_fnci_set_root_data(c, target_class);
  if (user_named) om_user_name_found(c);
  // The target's class changes only now that the command exists, so a refused creation leaves the
  // object as it was.
  if (narrows) om_set_class(t, function_class);
  // The target reference: class commands always, a root "set" on a created object.
  if (!root || (word == "set" && look == 0)) {
    bool ok = true;
    if (om_set_fnci_reference(c, kTargetArgument, target, ok) != 0 || !ok) status = 1;
  }
  // Root commands count as complete from the start; a class command becomes complete in
  // omfnci_set_args, once its arguments have been parsed.
  if (root) om_set_fnci_complete(c, true);
}

// Takes one of three ways: "set" accepts a new target only if a class can be settled for it, other
// root functions just store name and class, and class functions also move the target reference.
void omfnci_set_target(const std::string& name, const std::string& text) {
  const int c = command_no(name);
  if (c == 0) {
    core::kal_lsi_send("OMFNCI_SET_TARGET", "FATAL", "Unknown function instance >" + core::trim(name) + "<");
    return;
  }
  const std::string word = command_word(c);
  if (word == "general") return;
  int pos = 1;
  const std::string target = next_word(text, pos);
  if (!objio::is_idstringc(target)) {
    core::kal_lsi_send("OMFNCI_SET_TARGET", "FATAL", "Illegal target name >" + target + "<");
    return;
  }
  std::string function_class;
  if (!root_function(word)) {
    bool found = false;
    std::string current;
    classdef::idl_find_function(word, function_class, found, current);
    function_class = core::to_lower(core::trim(function_class));
    current = core::to_lower(core::trim(current));
    if (!current.empty() && current != word)
      core::kal_lsi_send("OMFNCI_SET_TARGET", "WARNING", "Note: " + word + " renamed to " + current);
  }
  int t = 0;
  const int look = om_get_no(target, t);
  const FnciEntry* entry = om_fnci_entry(c);
  const std::string old_target = entry != nullptr ? entry->target : std::string();

  if (word == "set") {
    std::string cls;
    if (look != 0) {
      // The object is not created yet, so its class is taken from a "create" command for the same
      // target. The walk goes downwards: if commands 3 and 7 both create it, the class of 7 is
      // used.
      for (int k = om_max_fnci_index(); k >= 1 && cls.empty(); --k) {
        const FnciEntry* e = om_fnci_entry(k);
        if (e != nullptr && e->cls == "create" && e->target == target &&
            !core::trim(e->target_class).empty())
          cls = core::trim(e->target_class);
      }
      if (cls.empty()) {
        core::kal_lsi_send("OMFNCI_SET_TARGET", "FATAL",
                           "Illegal target spec. for root function " + core::trim(name));
        return;
      }
    } else {
      om_get_class(t, cls);
      // The old target's class; without an old object, the class the command sets.
      std::string old_cls;
      int o = 0;
      if (om_get_no(old_target, o) != 1) om_get_class(o, old_cls);
      else if (entry != nullptr) old_cls = entry->target_class;
      // The command's argument tree was built from the attributes of its class and is not rebuilt
      // here, so it would not fit an object of another class. Case and outer blanks do not count.
      if (core::to_lower(core::trim(cls)) != core::to_lower(core::trim(old_cls))) {
        core::kal_lsi_send("OMFNCI_SET_TARGET", "FATAL",
                           "New target must have same class as old target!");
        return;
      }
    }
    om_set_fnci_target(c, target);
    if (!core::trim(cls).empty()) om_set_fnci_targetclass(c, core::to_lower(core::trim(cls)));
    return;
  }
  // The class is updated only when the new target has one to give; otherwise the command keeps the
  // class it had.
  if (root_function(word)) {
    om_set_fnci_target(c, target);
    std::string cls;
    if (look != 1) om_get_class(t, cls);
    if (!core::trim(cls).empty()) om_set_fnci_targetclass(c, cls);
    return;
  }

  // The new target is checked before the old reference is given up, so an illegal one leaves the
  // command unchanged.
  bool legal = true, narrows = false;
  std::string cls = function_class;
  if (look != 1) {
    const ObjEntry* e = om_entry(t);
    std::string k;
    om_check_reference(name, t, function_class, e != nullptr ? e->state : kStateFree, k, legal,
                       narrows);
    cls = narrows ? function_class : k;
  }
  if (!legal) return;
  // The old reference goes before the new one is made. If both targets are the same object, the
  // reverse order would remove the reference just added.
  int old = 0;
  if (om_get_no(old_target, old) != 1) om_del_fnci_reference(c, old, kTargetArgument);
  if (narrows) om_set_class(t, function_class);
  bool ok = true;
  // Name and class are recorded only after the reference has been made, so the entry does not name
  // a target that was refused.
  if (om_set_fnci_reference(c, kTargetArgument, target, ok) == 0 && ok) {
    om_set_fnci_target(c, target);
    om_set_fnci_targetclass(c, cls);
  }
}

void omfnci_get_target(const std::string& name) {
  const int c = command_no(name);
  if (c == 0) {
    om_noexist_mes("OMFNCI_GET_TARGET", name, 'F', "FATAL");
    return;
  }
  std::string target, root_data;
  om_get_fnci_target(c, target);
  om_fnci_get_root_data(c, root_data);
  int t = 0;
  // An unknown target is reported only outside background mode, and the target line still follows.
  // In background mode the answer is three records in fixed order: heading, target name, root
  // data.
  if (om_get_no(target, t) == 1 && !core::lsi_background)
    core::kal_lsi_send("OMFNCI_GET_TARGET", "FATAL",
                       "Unknown target object >" + core::trim(target) + "<");
  if (core::lsi_background) {
    om_answer_record("function instance target");
    om_answer_record(target);
    om_answer_record(root_data);
    return;
  }
  core::kal_lsi_send("OMFNCI_GET_TARGET", "INFORMATION",
                     "Function " + core::trim(name) + " target: " + core::trim(target));
}

void omfnci_getactive(const std::string& name, int& status, std::string* state) {
  const int c = command_no(name);
  if (c == 0) {
    om_noexist_mes("OMFNCI_GETACTIVE", name, 'F', "FATAL");
    status = 1;
    return;
  }
  status = 0;
  // Both answers are eight characters long, "active" being padded with two blanks; the message
  // line below trims them off again.
  const std::string text = om_fnci_is_active(c) ? "active  " : "inactive";
  // A caller that passes state gets the text there and nothing is printed or answered.
  if (state != nullptr) {
    *state = text;
    return;
  }
  if (core::lsi_background) {
    om_answer_record("fnc_active_status");
    om_answer_text(text);
    return;
  }
  core::kal_lsi_send("OMFNCI_GETACTIVE", "INFORMATION",
                     "Function " + core::trim(name) + " is " + core::trim_right(text));
}

void omfnci_set_args(const std::string& name, const std::string& args, int& status) {
  // Failure is assumed from the start, so each early return below reports it without setting
  // status again.
  status = 1;
  const int c = command_no(name);
  if (c == 0) {
    om_noexist_mes("OMFNCI_SET_ARGS", name, 'F');
    return;
  }
  const std::string word = command_word(c);
  // Class commands are parsed against their own word with kind 'F'. Root commands use kind 'R' and
  // a class: the one stored at creation, or failing that the class of the present target.
  std::string cls = word;
  char kind = 'F';
  if (root_function(word)) {
    kind = 'R';
    om_fnci_get_root_data(c, cls);
    if (core::trim(cls).empty()) {
      std::string target;
      om_get_fnci_target(c, target);
      int t = 0;
      if (om_get_no(target, t) != 1) om_get_class(t, cls);
    }
    if (core::trim(cls).empty()) {
      core::kal_lsi_send("OMFNCI_SET_ARGS", "FATAL",
                         "Function >" + core::trim(name) + "< - missing target class!");
      return;
    }
  }
  // Parsing comes first: text that fails it neither marks the command complete nor reaches the
  // "set" message, which has function_set read the arguments into the tree.
  om_parse_data(name, c, args, cls, kind, kind == 'F', status);
  if (status != 0) return;
  om_set_fnci_complete(c, true);
  int k = c;
  status = om_message(k, name, word, "set", 'F');
}

void omfnci_get_args(const std::string& name) {
  const int c = command_no(name);
  if (c == 0) {
    om_noexist_mes("OMFNCI_GET_ARGS", name, 'F');
    return;
  }
  int k = c;
  om_message(k, name, command_word(c), "get", 'F');
}

// An unknown name is passed over silently; om_function has already reported it by then.
void omfnci_delete(const std::string& name) {
  const int c = command_no(name);
  if (c != 0) delete_command(c);
}

// Goes by number and skips numbers without a command, so gaps left by earlier deletions do no
// harm. The upper limit is asked for again at each step.
void omfnci_delete_all() {
  for (int c = 1; c <= om_max_fnci_index(); ++c)
    if (om_fnci_exists(c)) delete_command(c);
}

}  // namespace vexil::objman
