// objman/object_actions.cpp — the object's own actions, carried out by the
// registry; any other action word goes on as a command for the object.
#include "objman/object_actions.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_scanner.hpp"
#include "objman/class_levels.hpp"
#include "objman/class_modules.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_commands.hpp"
#include "objman/object_files.hpp"
#include "objman/object_manager.hpp"
#include "objman/attribute_paths.hpp"
#include "objman/om_browse.hpp"
#include "objman/om_copy.hpp"

namespace vexil::objman {
namespace {

// Adds the line number only while a command file runs, so messages for typed commands stay free of
// it.
void command_file_line() {
  if (om_command_file_run())
    core::kal_lsi_error_line_add("Command file line " + std::to_string(core::cuifil_linnum));
}

// A create, set or delete ran: remembered while a command file or compute runs.
void note_cr_set_del() {
  // om_object calls this after the action returns and without looking at how it went, so a refused
  // create, set or delete sets the flag too.
  if (core::cui_file_open || core::lsi_cui_compute) cr_set_del_command() = true;
}

// The look-up status is dropped: if om_get_class fills nothing in, the class comes back as an
// empty string. The callers here have looked n up first.
std::string class_of(int n) {
  std::string cls;
  om_get_class(n, cls);
  return cls;
}

// The created object of that name: its number, else the report and false.
bool created_object(const std::string& tag, const std::string& name, int& n,
                    const std::string& level = "FATAL") {
  // om_get_no gives 0 for a created object only, so ghosts and pending entries (-1) are reported
  // as not existing, just like unknown names.
  if (om_get_no(name, n) == 0) return true;
  om_noexist_mes(tag, name, 'O', level);
  return false;
}

// Takes the first blank-delimited word of the data as the class and ignores what follows. The
// class has to be known before om_create_object is called, so a misspelt class ends here with a
// warning.
void create_action(const std::string& name, const std::string& data) {
  int pos = 1, len = 0;
  std::string cls;
  core::next_substring_p_p(data, " ", pos, cls, len);
  cls = core::to_lower(cls);
  bool found = false;
  std::string current;
  classdef::idl_find_class(cls, found, current);
  if (!found) {
    core::kal_lsi_send("OM_CREATE_OBJECT", "WARNING",
                       "Unknown class >" + cls + "< for " + core::trim(name));
    return;
  }
  int status = 0;
  om_create_object(name, cls, status);
}

void get_action(const std::string& name) {
  int n = 0;
  if (!created_object("OM_GET_OBJECT", name, n)) return;
  std::string cls;
  if (om_get_class(n, cls) != 0) return;
  if (om_message(n, name, cls, "get", 'O') != 0)
    core::kal_lsi_send("OM_GET_OBJECT", "FATAL",
                       "Get request for object " + core::trim(name) + " failed");
}

void set_comment_action(const std::string& name, const std::string& data) {
  // Blank text is no request to erase: the action ends without a message and no set_comment
  // reaches the object.
  if (core::trim(data).empty()) return;
  int n = 0;
  if (!created_object("OM_SET_COMMENT", name, n, "WARNING")) return;
  // The text is not an argument of om_message; it is put into the raw data buffer, so it must be
  // there before the message goes out.
  objio::copy_raw_data(data);
  om_message(n, name, class_of(n), "set_comment", 'O');
  objio::raw_data_clear();  // a refused comment must not reach the next object's input
}

void check_change_action(const std::string& name) {
  int n = 0;
  if (!created_object("OM_CHECK_OBJECT_CHANGE", name, n)) return;
  bool changed = false;
  if (om_check_change(n, changed) != 0) return;
  // The screen threshold is changed for this one answer only. All the early returns lie above this
  // line, so none of them can leave it at -1.
  core::lsi_threshold_screen = -1;
  core::kal_lsi_send("OM_CHECK_OBJECT_CHANGE", "INFORMATION",
                     changed ? "Object changed!" : "Object not changed!");
  core::lsi_threshold_screen = 1;
}

// The ancestors go straight to the terminal, outside the message system.
void ancestors_action(const std::string& name) {
  int n = 0;
  // Only an unknown name (1) stops here, without a message; ghosts and pending entries go on to
  // om_ancestors, unlike in the actions that use created_object.
  if (om_get_no(name, n) == 1) return;
  int count = 0;
  std::vector<int> list;
  om_ancestors(n, count, list);
  std::FILE* out = core::lsi_terminal_stream();
  if (out == nullptr) out = stdout;
  std::fprintf(out, " No of objects: %12d\n", count);
  // The printed count is the one om_ancestors reports, but the loop also stops at the end of the
  // list, so a list shorter than count is never read past its end.
  for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
    std::string a;
    om_get_name(list[i], a);
    std::fprintf(out, "%s\n", core::trim(a).c_str());
  }
  std::fflush(out);
}

void list_foreign_action(const std::string& name) {
  int n = 0;
  if (!created_object("OM_LIST_FOREIGN_ATT", name, n)) return;
  std::string stored;
  // The message carries the name as stored in the table, with the case it was entered in, rather
  // than the name as typed.
  om_get_name(n, stored);
  om_message(n, stored, class_of(n), "list_foreign_attributes", 'O');
}

// The command for the object; under the front end only FATAL reaches the files.
void send_command(const std::string& name, const std::string& action, const std::string& data) {
  if (!core::lsi_background) return om_sendto_object(name, action, data);
  // The threshold in force is kept and put back after the command, so the setting of 3 does not
  // spill over into later messages.
  const int threshold = core::lsi_threshold;
  core::lsi_threshold = 3;
  om_sendto_object(name, action, data);
  core::lsi_threshold = threshold;
}

}  // namespace

bool om_legal_object_name(const std::string& name) {
  // The length is taken after trimming, so padding blanks do not count towards it: 132 characters
  // pass, 133 are refused.
  return objio::is_idstringc(name) && core::trim(name).size() <= kObjectNameLength;
}

void om_illegal_mes(const std::string& tag, const std::string& what, const std::string& value) {
  const std::string level = tag.find("BROWSE") != std::string::npos ? "WARNING" : "FATAL";
  command_file_line();
  if (core::trim(value).empty())
    core::kal_lsi_send(tag, level, "Missing " + core::trim(what));
  else
    core::kal_lsi_send(tag, level, "Illegal " + core::trim(what) + ": " + core::trim(value));
}

void om_noexist_mes(const std::string& tag, const std::string& name, char kind,
                    const std::string& level) {
  const std::string lvl = core::trim(level).empty() ? std::string("FATAL") : core::trim(level);
  const std::string text = (kind == 'O' ? "Object " : "Function ") + core::trim(name) +
                           " does not exist!";
  if (om_command_file_run()) {
    // The opening line of the block carries tag and level; the text line that follows has blanks
    // for both and flushes the block, so the two appear as one message.
    core::kal_lsi_block(tag, lvl, "Command file line " + std::to_string(core::cuifil_linnum),
                        "start");
    core::kal_lsi_block(" ", " ", text, "flush");
  } else {
    core::kal_lsi_block(tag, lvl, text, "flush");
  }
}

// Splits the line into a lower-case action word and its data, tidies the data for the words that
// need some, then runs exactly one branch. Long and short forms of a word share a branch, and only
// the action word is lowered: the data keeps its case.
void om_object(const std::string& name, const std::string& data) {
  int pos = 1, len = 0;
  std::string action;
  core::next_substring_p_p(data, " ", pos, action, len);
  if (len <= 0) action.clear();
  // An action written directly before its parenthesis.
  if (action.find('(') != std::string::npos) {
    // For "set(x=1)" the parenthesis is at index 3: the action becomes "set" and pos becomes 4,
    // which counted from 1 is the parenthesis itself, so rest is "(x=1)".
    const size_t paren = data.find('(');
    if (paren <= 1) {
      action.clear();
    } else {
      action = core::trim(data.substr(0, paren));
      pos = static_cast<int>(paren) + 1;
    }
  }
  if (core::trim(action).empty()) {
    om_illegal_mes("OM_OBJECT", "object action", " ");
    return;
  }
  action = core::to_lower(core::trim(action));
  std::string rest;
  // pos counts from 1 and may lie past the end when nothing follows the action; rest then stays
  // empty, and substr is not called out of range.
  if (pos >= 1 && pos <= static_cast<int>(data.size())) rest = data.substr(pos - 1);

  // Only these words have their data looked at here. Blank data refuses create, cr and set, and
  // becomes an empty string for the others; any word outside the list gets its data as it stands,
  // leading blanks included.
  static const char* const with_data[] = {"create", "cr",         "set",   "rename",
                                          "level",  "level_name", "set_c", "set_comment"};
  for (const char* w : with_data) {
    if (action != w) continue;
    if (core::trim(rest).empty()) {
      if (action == "create" || action == "cr" || action == "set") {
        core::kal_lsi_send("OM_OBJECT", "FATAL", "Missing data, message, object or class name");
        return;
      }
      rest.clear();
    } else {
      rest = core::trim_left(rest);
    }
  }

  if (action == "create" || action == "cr") {
    create_action(name, rest);
    note_cr_set_del();
  } else if (action == "delete" || action == "del") {
    om_delete_object(name, true);
    note_cr_set_del();
  } else if (action == "set") {
    om_set_object(name, rest);
    note_cr_set_del();
  } else if (action == "get") {
    get_action(name);
  } else if (action == "set_comment" || action == "set_c") {
    set_comment_action(name, rest);
  } else if (action == "get_comment" || action == "get_c") {
    om_get_comment(name, 'O');
  } else if (action == "check_change" || action == "check_c") {
    check_change_action(name);
  } else if (action == "internal_time" || action == "int_t") {
    om_internal_time(name);
  } else if (action == "level_name" || action == "level" || action == "lev") {
    om_get_object_levels(name, rest);
  } else if (action == "delete_frame_objects") {
    om_del_frame_objects(name);
  } else if (action == "ancestors" || action == "ans") {
    ancestors_action(name);
  } else if (action == "list_foreign_attributes" || action == "list_foreign") {
    list_foreign_action(name);
  } else if (action == "rename") {
    int p = 1, l = 0;
    std::string new_name;
    core::next_substring_p_p(rest, " ", p, new_name, l);
    // Without a word in the data an empty name is passed on, so om_rename_object has to deal with
    // the missing name.
    om_rename_object(name, l > 0 ? new_name : std::string());
  } else if (action == "getpath" || action == "setpath") {
    int status = 0;
    // One routine serves both directions, and the last argument is true for the get form. The same
    // holds for the sizes below.
    omutilgetorsetattribvalue(name, rest, status, action == "getpath");
  } else if (action == "getsize" || action == "setsize") {
    int status = 0;
    omutilgetorsetsizes(name, rest, status, action == "getsize");
  } else {
    // A misspelt action also ends up here, so it is not reported as unknown by this function but
    // sent to the object as a command.
    send_command(name, action, rest);
  }
}

void om_set_object(const std::string& name, const std::string& data) {
  int n = 0;
  if (!created_object("OM_SET_OBJECT", name, n)) return;
  // The recorded command stops at the last closing parenthesis: for object "ab" and data "(a=1)
  // tail" it is "ab set (a=1)". Without a parenthesis nothing follows "set". Recording comes
  // before parsing, so data that om_parse_data refuses is recorded as well.
  const size_t close = data.rfind(')');
  core::time_set_ext_command_cp(core::trim(name) + " set " +
                                (close == std::string::npos ? "" : data.substr(0, close + 1)));
  core::task_increment();
  const std::string cls = class_of(n);
  int status = 0;
  om_parse_data(name, n, data, cls, 'O', false, status);
  // Only status 1 stops the action; the object is then not sent "set" and the follow-ups do not
  // run.
  if (status == 1) return;
  om_message(n, name, cls, "set", 'O');
  // Whatever "set" gave, the class modules pass states on (users of an incomplete
  // real variable become incomplete too).
  om_run_set_followups();
}

void om_delete_object(const std::string& name, bool start_task) {
  // Recording comes before the look-up, so a delete of an unknown name is recorded and counted as
  // a task too. With start_task false neither happens.
  if (start_task) {
    core::time_set_ext_command_cp(core::trim(name) + " delete ()");
    core::task_increment();
  }
  int n = 0;
  const int look = om_get_no(name, n);
  if (look == 0) {
    // The front end is told before the delete message goes out, while the number still names a
    // created object.
    if (core::lsi_background && om_plot_framework().object_being_deleted != nullptr)
      om_plot_framework().object_being_deleted(n);
    om_message(n, name, class_of(n), "delete", 'O');
  } else if (look == -1) {
    // A ghost or pending entry was never created, so no class module is asked; the entry goes
    // straight to om_del, which still leaves a ghost while explicit references remain.
    om_del(n);
  } else {
    om_noexist_mes("OM_DELETE_OBJECT", name, 'O', "WARNING");
  }
}

void om_get_comment(const std::string& name, char kind) {
  if (kind == 'O') {
    int n = 0;
    if (!created_object("OM_GET_COMMENT", name, n, "WARNING")) return;
    om_message(n, name, class_of(n), "get_comment", 'O');
    return;
  }
  int c = 0;
  std::string comment;
  // The comment is fetched only if the name was found; both failures give the same warning.
  if (om_get_fnci_no(name, c) != 0 || om_get_fnci_comment(c, comment) != 0) {
    core::kal_lsi_send("OM_GET_COMMENT", "WARNING",
                       "Object/function >" + core::trim(name) + "< comment retrieve failed");
    return;
  }
  // The front end takes the comment as answer data: a 132-byte tag, then the text.
  if (core::lsi_background) {
    om_answer_record(comment.empty() ? "no_comm" : "fnc_comm");
    if (!comment.empty()) om_answer_text(comment);
    return;
  }
  if (comment.empty()) {
    core::kal_lsi_send("OM_GET_COMMENT", "INFORMATION",
                       "Object/function " + core::trim(name) + " - no comment!");
    return;
  }
  core::kal_lsi_block("OM_GET_COMMENT", "INFORMATION",
                      "Object/function " + core::trim(name) + " comment -", "start");
  // "%&%" ends a line; a line of 77 characters is continued on the next.
  size_t start = 0;
  // The test is <= so that a closing "%&%" still yields a last, empty line: for "ab%&%" the mark
  // is at 2, start becomes 5, the size of the text, and one blank line is appended before the loop
  // ends.
  while (start <= comment.size()) {
    size_t mark = comment.find("%&%", start);
    const std::string piece =
        comment.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
    // A piece of 160 characters gives lines of 77, 77 and 6. The k == 0 test lets an empty piece
    // through once, so two marks in a row show as a blank line.
    for (size_t k = 0; k < piece.size() || k == 0; k += 77) {
      core::kal_lsi_block(" ", " ", piece.substr(k, 77), "append");
      if (piece.empty()) break;
    }
    if (mark == std::string::npos) break;
    start = mark + 3;
  }
  core::kal_lsi_block(" ", " ", "--- end of comment --", "flush");
}

void om_get_object_levels(const std::string& name, const std::string& data) {
  int n = 0;
  if (om_get_no(name, n) == 1) {
    om_noexist_mes("OM_GET_OBJECT_LEVELS", name, 'O', "WARNING");
    return;
  }
  const std::string text = core::trim(data);
  // Without data the action answers with the object's own class level; with a number it answers
  // with the class name at that level.
  if (text.empty()) {
    int level = 0;
    get_object_class_level(n, level);
    core::kal_lsi_send("OM_GET_OBJECT_LEVELS", "INFORMATION", "Class level " + core::fmt_i(level, 3));
    return;
  }
  char* end = nullptr;
  const long level = std::strtol(text.c_str(), &end, 10);
  std::string level_name;
  // The whole text must be a number: "2" passes, "2x" leaves end on the x and is refused. The
  // level name is looked up only after that test.
  if (end == text.c_str() || *end != '\0' ||
      get_object_level_name(n, static_cast<int>(level), level_name) != 0) {
    core::kal_lsi_send("OM_GET_OBJECT_LEVELS", "WARNING", "Illegal level specification");
    return;
  }
  core::kal_lsi_send("OM_GET_OBJECT_LEVELS", "INFORMATION",
                     "Class name is " + core::trim(level_name));
}

void om_internal_time(const std::string& name) {
  int n = 0;
  if (!created_object("OM_INTERNAL_TIME", name, n, "WARNING")) return;
  int own = 0, refs = 0;
  om_get_updtime_r(n, own, refs);
  // Both figures are logical-clock times, so an own time below the second one means that a
  // referenced object was updated later than this one.
  core::kal_lsi_send("OM_INTERNAL_TIME", "INFORMATION",
                     core::trim(name) + " updated at " + core::fmt_count(own, 7));
  core::kal_lsi_send("OM_INTERNAL_TIME", "INFORMATION",
                     "Referenced objects max. time " + core::fmt_count(refs, 7));
}

void om_del_frame_objects(const std::string& name) {
  int frame = 0;
  if (!created_object("OM_DEL_FRAME_OBJECTS", name, frame)) return;
  const std::string cls = class_of(frame);
  if (cls != "frame") {
    om_illegal_mes("OM_DEL_FRAME_OBJECTS", "class name", cls);
    return;
  }
  std::string frame_name;
  om_get_name(frame, frame_name);
  // The dot belongs to the stem: for frame "Roof" it is "roof.", which matches "roof.beam" but
  // neither "roof2.beam" nor the frame itself.
  const std::string stem = core::to_lower(core::trim(frame_name)) + ".";
  const std::string own_system = stem + "coor_sys";
  // The upper bound is read again on each pass, because freeing entries can lower it while the
  // loop runs.
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    std::string member;
    // A non-zero status also skips ghosts and pending entries, so only created objects are
    // deleted.
    if (n == frame || om_get_name(n, member) != 0) continue;
    const std::string lower = core::to_lower(core::trim(member));
    if (lower.rfind(stem, 0) != 0 || lower == own_system) continue;
    const std::string member_cls = class_of(n);
    // The frame's references go first, so the deleted system leaves no ghost.
    if (member_cls == "coor_sys") om_del_all_references(frame, n);
    // The message gets a copy, so the loop counter keeps its value whatever happens to the
    // argument.
    int k = n;
    om_message(k, lower, member_cls, "delete", 'O');
  }
}

void om_target_object_history(const std::string& name, bool& found, std::string& cls) {
  found = false;
  // The caller gets a single blank, not an empty string, when no command matches, and should go by
  // found.
  cls = " ";
  for (int c = om_max_fnci_index(); c >= 1; --c) {
    const FnciEntry* e = om_fnci_entry(c);
    // The target name must match exactly, case included. A create without a class is passed over,
    // so an older one that has a class can still give the answer.
    if (e == nullptr || e->target != name || e->cls != "create" || core::trim(e->target_class).empty())
      continue;
    found = true;
    cls = e->target_class;
    return;
  }
}

}  // namespace vexil::objman
