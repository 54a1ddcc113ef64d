// objman/om_changes.cpp — change and state queries.
#include "objman/om_changes.hpp"

#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/frontend_object_data.hpp"
#include "objio/object_comments.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_browse.hpp"

namespace vexil::objman {
namespace {

// Reference times of "browse_changed": console and front end never move each other's.
int called_at_time_console = 0;
// Both start at 0, so the first listing of each form compares with time 0.
int called_at_time_background = 0;

// Free-format integer read; false when the text is empty or no integer.
bool read_time(const std::string& text, int& t) {
  // The text is cut at the first blank or comma, so "12, x" gives 12. Only a number of kind 1 is
  // taken, and t keeps its old value whenever false is returned.
  std::string s = core::trim_left(text);
  const size_t end = s.find_first_of(" ,");
  if (end != std::string::npos) s.resize(end);
  if (s.empty()) return false;
  int kind = 0, iv = 0;
  double rv = 0;
  core::ext_number(s, kind, iv, rv);
  if (kind != 1) return false;
  t = iv;
  return true;
}

// Created objects (kind word 3 or more) changed with respect to time t.
std::vector<int> changed_objects(int t, bool own_time_only) {
  // Object numbers run from 1, and slots without a name are passed over, so the result is in
  // ascending number order.
  std::vector<int> list;
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    std::string name, cls;
    if (om_get_name(n, name) == 1) continue;
    int word = 0;
    om_get_status(n, word);
    if (word < 3 || om_get_class(n, cls) == -1) continue;
    bool changed = false;
    // The "since" forms pass true and use om_changed_since2; the two browse_changed forms pass
    // false and use om_changed_since.
    if (own_time_only) om_changed_since2(n, t, changed);
    else om_changed_since(n, t, changed);
    if (changed) list.push_back(n);
  }
  return list;
}

// The counterpart of changed_objects for stored commands. There is no test of a created state
// here: a command counts as soon as its slot has a name.
std::vector<int> changed_functions(int t) {
  std::vector<int> list;
  for (int c = 1; c <= om_max_fnci_index(); ++c) {
    std::string name;
    if (om_get_fnci_name(c, name) == 1) continue;
    bool changed = false;
    om_fnci_changed_since(c, t, changed);
    if (changed) list.push_back(c);
  }
  return list;
}

// Console output for both object listings. The table head opens the block, the rows and the end
// line are added to it, and om_browse_close finishes it, so this order must stay.
void list_objects(const std::vector<int>& list) {
  // The screen threshold is 0 only while the listing goes out. Both branches run on to the restore
  // at the end; an early return in between would leave the changed value in force.
  const int keep = core::lsi_threshold_screen;
  core::lsi_threshold_screen = 0;
  if (list.empty()) {
    core::kal_lsi_send("OM_BROWSE", "INFORMATION", "No objects changed.");
  } else {
    om_browse_table_head("O");
    for (int n : list) {
      std::string name, cls;
      om_get_name(n, name);
      om_get_class(n, cls);
      const std::string status = om_browse_status_text(n);
      om_browse_table_line(om_browse_number_field(n), name, cls, &status);
    }
    core::kal_lsi_block(" ", " ", "End of list.", "append");
    om_browse_close();
  }
  core::lsi_threshold_screen = keep;
}

// Sends the number of names as a real and then exactly that many records, so the reader knows how
// many to expect. An empty list sends just 0. The callers send the heading record themselves
// beforehand.
void answer_names(const std::string& heading, const std::vector<int>& list, bool objects) {
  om_answer_real(static_cast<double>(list.size()));
  for (int n : list) {
    std::string name;
    if (objects) om_get_name(n, name);
    else om_get_fnci_name(n, name);
    om_answer_record(name);
  }
  (void)heading;
}

// Single exit of the attribute query. The front end gets one text, and a failure is marked by a
// leading "error ", as in "error Illegal or unknown object name!"; on the console a failure
// becomes an ERROR message.
void query_answer(bool ok, const std::string& text) {
  if (core::lsi_background) {
    om_answer_text(ok ? text : core::trim("error " + text));
    return;
  }
  if (!ok) {
    core::kal_lsi_send("OM_QUERY_UNINITIALIZED_ATTRIBUTE", "ERROR", text);
    return;
  }
  const int keep = core::lsi_threshold;
  core::lsi_threshold = -1;
  core::lsi_threshold_screen = -1;
  core::kal_lsi_send("OM_QUERY_UNINITIALIZED_ATTRIBUTES", "INFO", text);
  core::lsi_threshold = keep;
  core::lsi_threshold_screen = 1;
}

}  // namespace

int om_called_at_time(bool background) {
  return background ? called_at_time_background : called_at_time_console;
}

// The reference time moves only after the list is built and shown. Moving it first would compare
// the objects with the present clock and lose the changes made since the previous call.
void om_browse_changed() {
  list_objects(changed_objects(called_at_time_console, false));
  called_at_time_console = om_vexil_time();
}

// Answer order is heading, count, names. Only the front end's reference time is moved, after the
// comparison has used it.
void om_browse_changed_background() {
  om_answer_record("changed_objects");
  answer_names("changed_objects", changed_objects(called_at_time_background, false), true);
  called_at_time_background = om_vexil_time();
}

void om_browse_changed_since(const std::string& arguments) {
  int t = 0;
  // Accepted times run from 1 to one below the clock. With the clock at 50, 49 is taken while 0
  // and 50 give the warning.
  if (!read_time(arguments, t) || t < 1 || t >= om_vexil_time()) {
    core::kal_lsi_send("OM_BROWSE_CHANGED_SINCE", "WARNING", "Missing or illegal integer time");
    return;
  }
  list_objects(changed_objects(t, true));
}

void om_browse_changed_since_backg(const std::string& arguments) {
  if (om_answer_record("changed_objects") != 0) return;
  int t = 0;
  std::vector<int> list;
  // An illegal time is not reported here: the list stays empty and the answer is a count of 0, so
  // the reader still gets a complete answer.
  if (read_time(arguments, t) && t >= 0 && t <= om_vexil_time()) list = changed_objects(t, true);
  answer_names("changed_objects", list, true);
}

void om_browse_changed_func(const std::string& arguments) {
  int t = 0;
  // The check comes before the screen threshold is touched, so this return has nothing to restore.
  if (!read_time(arguments, t) || t < 0 || t > om_vexil_time()) {
    core::kal_lsi_send("OM_BROWSE_CHANGED_SINCE", "WARNING", "Missing or illegal integer time");
    return;
  }
  const int keep = core::lsi_threshold_screen;
  core::lsi_threshold_screen = 0;
  const std::vector<int> list = changed_functions(t);
  if (list.empty()) {
    core::kal_lsi_send("OM_BROWSE", "INFORMATION", "No functions changed.");
  } else {
    om_browse_table_head("F");
    for (int c : list) {
      std::string name, word;
      om_get_fnci_name(c, name);
      om_get_fnci_class(c, word);
      const std::string status = om_fnci_is_active(c) ? "active" : "inactive";
      om_browse_table_line(om_browse_number_field(c), name, word, &status);
    }
    core::kal_lsi_block(" ", " ", "End of list.", "append");
    om_browse_close();
  }
  core::lsi_threshold_screen = keep;
}

void om_browse_changed_func_backg(const std::string& arguments) {
  if (om_answer_record("changed_functions") != 0) return;
  int t = 0;
  std::vector<int> list;
  // As in the object form, a missing or illegal time ends in a count of 0 rather than an error.
  if (read_time(arguments, t) && t >= 1 && t < om_vexil_time()) list = changed_functions(t);
  answer_names("changed_functions", list, false);
}

void om_time_query() {
  if (core::lsi_background) {
    om_answer_record("vexil_time");
    om_answer_real(static_cast<double>(om_vexil_time()));
    return;
  }
  // Both thresholds are saved because both are lowered for this one message and put back
  // afterwards.
  const int keep_log = core::lsi_threshold, keep_screen = core::lsi_threshold_screen;
  core::lsi_threshold = -1;
  core::lsi_threshold_screen = -1;
  core::kal_lsi_send("OM_TIME_QUERY", "INFO", "Vexil Time is " + std::to_string(om_vexil_time()));
  core::lsi_threshold = keep_log;
  core::lsi_threshold_screen = keep_screen;
}

void om_query_uninitialized_attributes(const std::string& name) {
  int n = 0;
  if (om_get_no(name, n) != 0) return query_answer(false, "Illegal or unknown object name!");
  std::string cls;
  om_get_class(n, cls);
  objio::object_structure* tree = nullptr;
  if (objio::object_get_data(n, tree) != 0 || tree == nullptr)
    return query_answer(false, "Can't obtain object data - internal error!");
  // Attribute names are appended with a blank after each, so two lacking attributes A and B give
  // "info A B ". If nothing is lacking the answer is just "info ".
  std::string answer = "info ";
  bool found = false;
  std::string found_name;
  classdef::idl_find_class(cls, found, found_name);
  // The class description is consulted only if the class was found and its members could be
  // entered. Otherwise each attribute is judged by is_initialized alone.
  const bool members = found && classdef::idl_goto_members() == 0;
  for (int k = 1; k <= objio::num_attributes(*tree); ++k) {
    std::string att;
    if (objio::get_att_name(*tree, k, att) != 0) continue;
    bool file = false;
    if (members) {
      int code = 0, status = 0;
      std::string fn;
      classdef::idl_find_attribute(att, code, status, fn);
      // The class description is read through a current position. For a string attribute it steps
      // down to read the subtype and must step up again, or the lookup of the next attribute would
      // start one level too deep.
      if (status == 0 && code == classdef::idl_code_string && classdef::idl_goto_members() == 0) {
        int sub = 0;
        classdef::nosubs_type_get(sub);
        file = sub == classdef::idl_code_file_name || sub == classdef::idl_code_optional_file_name;
        classdef::idl_goto_parent();
      }
    }
    bool lacks = false;
    // A file name attribute, optional or not, is judged by its text: empty or all blanks counts as
    // lacking.
    if (file) {
      double v = 0;
      std::string text;
      objio::get_gen_att(*tree, att, v, text);
      lacks = core::trim(text).empty();
    } else {
      lacks = !objio::is_initialized(*tree, k);
    }
    if (lacks) answer += core::trim(att) + " ";
  }
  query_answer(true, answer);
}

}  // namespace vexil::objman
