// objman/object_files.cpp — object files in and out of the registry: a whole
// file read in three passes (names, checks and references, create and set),
// one object read, one object created, objects written back.
#include "objman/object_files.hpp"

#include <vector>

#include "classdef/idl_query.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/output_names.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_scanner.hpp"
#include "objio/reference_stack.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"
#include "objman/object_commands.hpp"

namespace vexil::objman {
namespace {

// The reading switch is on from the parse to the end of the read, on every path.
struct ReadingGuard {
  ReadingGuard() { om_reading_kob_file_set(true); }
  ~ReadingGuard() { om_reading_kob_file_set(false); }
  ReadingGuard(const ReadingGuard&) = delete;
  ReadingGuard& operator=(const ReadingGuard&) = delete;
};

OldClassListRoutine old_class_list = nullptr;

bool old_po_class(const std::string& cls) {
  const std::string c = core::to_lower(core::trim(cls));
  return c == "standard_po" || c == "babinet_po" || c == "polygonal_struts_po";
}

// Objects announced under an old class name during one read; the list is
// cleared when the read ends, on every path.
struct OldClassAnnouncements {
  bool announced = false;
  void set(int n, const std::string& cls) {
    if (old_class_list == nullptr || !old_po_class(cls)) return;
    old_class_list(2, n, core::to_lower(core::trim(cls)), "set");
    announced = true;
  }
  ~OldClassAnnouncements() {
    if (announced && old_class_list != nullptr) old_class_list(2, 0, " ", "clear");
  }
};

std::string class_of(int n) {
  std::string cls;
  om_get_class(n, cls);
  return cls;
}

// Next object of the stream: its name and class; false at the end or on error
// (error true then).
bool next_object(std::string& name, std::string& cls, bool& error) {
  error = false;
  int status = 0;
  objio::oql_nextconstr(name, status);
  if (status != 0) {
    error = true;
    return false;
  }
  if (core::trim(name) == objio::kEndOfStorage) return false;
  objio::oql_next_item2(cls, status);
  cls = core::trim(cls);
  if (status != 0) {
    error = true;
    return false;
  }
  return true;
}

void position_at_items(const std::string& name) {
  bool found = false;
  objio::oql_locateconstr(name, found);
  objio::oql_constr_start();
}

int set_object(int n, const std::string& name, const std::string& cls) {
  position_at_items(name);
  int k = n;
  return om_message(k, name, cls, "set", 'O');
}

// What a read changed in the registry, so a failed read can be taken back.
class ReadUndo {
 public:
  ReadUndo() : old_max_(om_max_obj_index()) {
    for (int n = 1; n <= old_max_; ++n) {
      const ObjEntry* e = om_entry(n);
      was_free_.push_back(e == nullptr || e->state == kStateFree);
    }
  }
  void entered(int n) { entered_.push_back(n); }
  // Objects made by the read (also one whose creation failed half-way) are
  // deleted through their class modules, the entries still pending are
  // removed, and ghosts that only the read's own objects referred to go too.
  void undo() {
    for (auto it = entered_.rbegin(); it != entered_.rend(); ++it) {
      std::string name;
      if (om_get_name(*it, name) != 0) continue;
      int k = *it;
      om_message(k, name, class_of(*it), "delete", 'O');
      // A module that cannot delete what it half made: the entry goes all the same.
      if (om_object_exists(*it)) om_del(*it);
    }
    for (int n = 1; n <= om_max_obj_index(); ++n)
      if (om_is_pending(n)) om_del(n);
    for (int n = om_max_obj_index(); n >= 1; --n) {
      const bool was_new = n > old_max_ || was_free_[n - 1];
      const ObjEntry* e = om_entry(n);
      if (was_new && e != nullptr && e->state == kStateGhost && e->from_list.empty()) om_del(n);
    }
  }

 private:
  int old_max_;
  std::vector<bool> was_free_;
  std::vector<int> entered_;
};

// The failed read is always named, also after the report that caused it. The
// front end takes it as answer data: the text and a blank field, 80 bytes each.
void report_not_read() {
  const std::string text = "The kob-file has not been read!";
  if (core::lsi_background) {
    const std::string fields = core::fixed_text(text, 80) + std::string(80, ' ');
    core::answer_write(fields.data(), fields.size());
    core::chan_waiting_data = true;
    return;
  }
  core::error_trace_only = false;
  core::kal_lsi_send("OM_READALL", "FATAL", text);
}

// Opens the destination of a write: unit 0 for "*", else a file, written
// through a temporary file that replaces it only when every line went out;
// false after the report.
bool open_destination(const std::string& tag, const std::string& destination, bool append,
                      core::FileReplace& file, int& unit) {
  unit = 0;
  const std::string dest = core::trim(destination);
  if (dest.empty()) {
    core::kal_lsi_send(tag, "FATAL", "Missing destination specification!");
    return false;
  }
  if (dest == "*") return true;
  // The run's own files (its command, log, result and temporary files, the
  // object files read) are never written over; a folder, a named pipe or a
  // socket is no file to write.
  std::string refused;
  if (core::check_destination_file(dest, refused) != 0) {
    core::kal_lsi_send(tag, "FATAL", refused);
    return false;
  }
  if (file.open(dest, append, unit) != 0) {
    unit = 0;
    core::kal_lsi_error_line_add(file.error_text());
    core::kal_lsi_send(tag, "FATAL", "Output file could not be opened!");
    return false;
  }
  return true;
}

// Puts the written file in place; false after the report (the old file stays).
bool close_destination(const std::string& tag, core::FileReplace& file, int unit) {
  if (unit == 0) return true;
  if (file.commit() == 0) return true;
  core::kal_lsi_send(tag, "FATAL", file.error_text());
  return false;
}

// Views and the object plots that views refer to are managed by the front end.
bool front_end_managed(int n) {
  const std::string cls = class_of(n);
  bool view = false;
  classdef::idl_obj_inherit("view", cls, view);
  if (view) return true;
  bool plot = false;
  classdef::idl_obj_inherit("obj_plot", cls, plot);
  if (!plot) return false;
  bool referenced = false;
  om_referenced_by_class(n, "view", referenced);
  return referenced;
}

}  // namespace

int om_create_object(const std::string& name, const std::string& cls, int& status) {
  status = 1;
  int n = 0;
  const int look = om_get_no(name, n);
  if (!om_reading_kob_file()) {
    core::time_set_ext_command_cp(core::trim(name) + " create (class: " + core::trim(cls) + ")");
    core::task_increment();
  }
  if (look == 0) {
    core::kal_lsi_send("OM_CREATE_OBJECT", "FATAL",
                       "Object " + core::trim(name) + " already exists. No creation!");
    return status;
  }
  // A name the object files cannot hold would make a model that does not read back.
  if (!om_legal_object_name(name)) {
    om_illegal_mes("OM_CREATE_OBJECT", "object name", name);
    return status;
  }
  if (!objio::is_idstringc(core::trim(cls))) {
    om_illegal_mes("OM_CREATE_OBJECT", "class name", cls);
    return status;
  }
  bool found = false;
  std::string current;
  classdef::idl_find_class(core::to_lower(core::trim(cls)), found, current);
  std::string send_cls = core::trim(cls);
  if (found) {
    if (!core::trim(current).empty()) send_cls = core::trim(current);
  } else {
    send_cls = core::to_lower(send_cls);
    bool& once = objio::oscheck_foreign_obj_warning();
    if (once) {
      once = false;
      if (!core::lsi_background && !core::lsi_spawned_by_gui)
        core::kal_lsi_error_line_add("See details with \"Browse Foreign\".");
      else if (core::lsi_background && core::lsi_spawned_by_gui)
        core::kal_lsi_error_line_add("See names in Object Explorer.");
      const bool screen_only = core::lsi_screen_only;
      core::lsi_screen_only = true;
      core::kal_lsi_send("OM_CREATE_OBJECT", "WARNING",
                         "Foreign objects ignored! See names in Object Explorer.");
      core::lsi_screen_only = screen_only;
    }
    core::lsi_threshold_screen = 3;
    core::kal_lsi_send("OM_CREATE_OBJECT", "WARNING", "Foreign object >" + core::trim(name) + "<");
    core::lsi_threshold_screen = 1;
  }
  int k = 0;
  status = om_message(k, name, send_cls, "create", 'O') == 0 ? 0 : 1;
  return status;
}

OldClassListRoutine om_install_old_class_list(OldClassListRoutine routine) {
  const OldClassListRoutine before = old_class_list;
  old_class_list = routine;
  return before;
}

int om_readall(const std::string& file) {
  core::write_log(" Reading kob-file: " + core::trim(file));
  int ps = 0;
  if (objio::oql_subset_parser(core::trim(file), "", "file", ps) != 0) {
    report_not_read();
    return 1;
  }
  core::note_run_input_file(file);
  ReadingGuard reading;
  objio::oscheck_foreign_att_warning() = true;
  objio::oscheck_foreign_obj_warning() = true;
  objio::oql_rewind();
  ReadUndo undo;
  OldClassAnnouncements old_classes;
  std::string name, cls;
  bool error = false;

  // Pass 1: every name entered, pending; forward references then find it.
  int status = 0;
  objio::oql_rewind();
  objio::oql_nextconstr(name, status);
  if (status != 0 || core::trim(name) == objio::kEndOfStorage) {
    core::kal_lsi_send("OM_READALL", "FATAL", "No object constructors in file " + core::trim(file));
    return 1;
  }
  objio::oql_rewind();
  bool failed = false;
  while (!failed && next_object(name, cls, error)) {
    int n = 0;
    if (om_new(name, cls, kStatePending, n) != 0) {
      failed = true;
    } else {
      undo.entered(n);
      old_classes.set(n, cls);
    }
  }
  failed = failed || error;

  // Pass 2: checks, class-wide defaults and the references named.
  if (!failed) {
    objio::oql_rewind();
    while (!failed && next_object(name, cls, error)) {
      int cs = 0;
      objio::oscheck_obj_constr(name, cls, false, 'O', cs);
      if (cs == 1) {
        failed = true;
      } else if (cs == 0) {
        int n = 0;
        om_get_no(name, n);
        if (om_default_allref(n, cls) != 0 || om_record_references(n, 'O') != 0) failed = true;
      } else {
        objio::oscheck_clear_stack();
      }
    }
    failed = failed || error;
  }

  // Pass 3: create and set.
  if (!failed) {
    objio::oql_rewind();
    bool created_all = true;
    std::vector<std::string> names;
    while (next_object(name, cls, error)) names.push_back(name + '\n' + cls);
    for (const std::string& pair : names) {
      const size_t cut = pair.find('\n');
      const std::string obj = pair.substr(0, cut), obj_cls = pair.substr(cut + 1);
      int cs = 0;
      if (om_create_object(obj, obj_cls, cs) != 0) {
        created_all = false;
        continue;
      }
      int n = 0;
      om_get_no(obj, n);
      if (set_object(n, obj, class_of(n)) == 0)
        om_mark_as_saved(n);
      else
        om_mark_as_unsaved(n);
    }
    om_run_set_followups();
    failed = !created_all || error;
  }

  if (failed) {
    undo.undo();
    report_not_read();
    return 1;
  }
  core::lsi_kob_file_p = core::trim(file);
  core::add_to_output_file_summary(core::ofs_kob, core::ofs_text, 0, core::trim(file));
  return 0;
}

int om_readobject(const std::string& name, const std::string& file, bool mark_saved) {
  int ps = 0;
  if (objio::oql_subset_parser(core::trim(file), "", "file", ps) != 0) return 1;
  core::note_run_input_file(file);
  ReadingGuard reading;
  bool found = false;
  objio::oql_locateconstr(name, found);
  if (!found) {
    core::kal_lsi_send("OM_READOBJECT", "FATAL",
                       "Object constructor " + core::trim(name) + " not found in file " +
                           core::trim(file));
    return 1;
  }
  std::string cls;
  int is = 0;
  objio::oql_next_item2(cls, is);
  cls = core::trim(cls);
  if (is != 0) return 1;
  int cs = 0;
  objio::oscheck_obj_constr(name, cls, false, 'O', cs);
  if (cs == 1) return 1;
  int pending = 0;
  if (cs == 0) {
    if (om_new(name, cls, kStatePending, pending) != 0) return 1;
    // Every element of a reference sequence is kept.
    if (om_record_references(pending, 'O') != 0) {
      if (om_is_pending(pending)) om_del(pending);
      return 1;
    }
  } else {
    objio::oscheck_clear_stack();
  }
  objio::oql_rewind();
  objio::oql_locateconstr(name, found);
  objio::oql_next_item2(cls, is);
  cls = core::trim(cls);
  int status = 0;
  if (om_create_object(name, cls, status) != 0) {
    if (pending != 0 && om_is_pending(pending)) om_del(pending);
    return 1;
  }
  int n = 0;
  om_get_no(name, n);
  const bool set_ok = set_object(n, name, class_of(n)) == 0;
  if (set_ok && mark_saved)
    om_mark_as_saved(n);
  else
    om_mark_as_unsaved(n);
  return 0;
}

int om_write(const std::string& name, const std::string& destination, bool append,
             bool temporary) {
  int n = 0;
  if (om_get_no(name, n) != 0) {
    om_noexist_mes("OM_WRITE", name, 'O');
    return 1;
  }
  int unit = 0;
  core::FileReplace file;
  if (!open_destination("OM_WRITE", destination, append, file, unit)) return 1;
  om_outunit_set(unit);
  bool saved_before = false;
  om_is_saved(n, saved_before);
  int k = n;
  const int status = om_message(k, name, class_of(n), temporary ? "writetemp" : "write", 'O');
  om_outunit_set(0);
  const bool written = close_destination("OM_WRITE", file, unit);
  if (!written && saved_before) om_mark_as_saved(n);
  else if (!written) om_mark_as_unsaved(n);
  return status == 0 && written ? 0 : 1;
}

int om_writeall(const std::string& destination, bool submit, const std::string& prefix) {
  int unit = 0;
  core::FileReplace file;
  if (!open_destination("OM_WRITEALL", destination, false, file, unit)) return 1;
  om_outunit_set(unit);
  const std::string message = submit ? "write_submit" : "write";
  int status = 0;
  auto write_one = [&](int n) {
    std::string name;
    om_get_name(n, name);
    int k = n;
    if (om_message(k, name, class_of(n), message, 'O') != 0) status = 1;
  };
  auto wanted = [&](int n) {
    std::string name;
    return om_get_name(n, name) == 0 && (prefix.empty() || name.rfind(prefix, 0) == 0);
  };
  // Saved flags before the write, given back when the file cannot be put in place.
  std::vector<char> saved_before(static_cast<std::size_t>(om_max_obj_index()) + 1, 0);
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    bool saved = false;
    om_is_saved(n, saved);
    saved_before[static_cast<std::size_t>(n)] = saved ? 1 : 0;
  }
  std::vector<int> managed;
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    if (!wanted(n)) continue;
    if (front_end_managed(n))
      managed.push_back(n);
    else
      write_one(n);
  }
  if (!managed.empty()) {
    for (const char* line : kMarkerLines) {
      if (unit != 0)
        core::kal_write_line(unit, line);
      else
        core::write_screen(line);
    }
    for (int n : managed) write_one(n);
  }
  om_outunit_set(0);
  if (!close_destination("OM_WRITEALL", file, unit)) {
    for (int n = 1; n < static_cast<int>(saved_before.size()); ++n) {
      if (saved_before[static_cast<std::size_t>(n)] != 0) om_mark_as_saved(n);
      else om_mark_as_unsaved(n);
    }
    return 1;
  }
  if (core::trim(destination) != "*" && !submit) core::lsi_kob_file_p = core::trim(destination);
  return status;
}

}  // namespace vexil::objman
