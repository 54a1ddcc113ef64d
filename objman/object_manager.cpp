// objman/object_manager.cpp — object manager requests: the rest of the command
// line taken apart (first word, file name, remainder) and the request handed to
// the routine that carries it out.
#include "objman/object_manager.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_scanner.hpp"
#include "objio/object_writer.hpp"
#include "objman/cmf_reader.hpp"
#include "objman/cmf_writer.hpp"
#include "objman/compute_submission.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"
#include "objman/object_files.hpp"
#include "objman/om_browse.hpp"
#include "objman/om_changes.hpp"
#include "objman/om_copy.hpp"
#include "objman/stored_command_actions.hpp"

namespace vexil::objman {
namespace {

bool initialised = false;
bool cr_set_del = false;

// Requests whose first word is an object (or command) name.
bool takes_first_word(const std::string& r) {
  // For these requests the first word is cut off the line and must be a valid identifier. A
  // request not listed leaves the position at 1, so the whole line goes on as file name or
  // remainder; prefixdelete gets its prefix that way.
  static const char* const words[] = {"object",    "readobject",      "function",
                                      "writeobject", "copy",          "writeobject_add",
                                      "importobject", "writetemp",    "readprefixall",
                                      "writeprefixall", "query"};
  for (const char* w : words)
    if (r == w) return true;
  return false;
}

bool takes_file_name(const std::string& r) {
  // True also for requests that use no file name, such as compute or prefixdelete. That does no
  // harm, because outside the writecmf requests taking the name does not move the position, and
  // the remainder still holds the full text.
  return r != "object" && r != "deleteall" && r != "query" && r.rfind("browse", 0) != 0;
}

// Turns the message system's fatal mark into a status, for requests whose routine gives no result
// that is used here.
int fatal_status() { return core::kal_lsi_fatal_issued() ? 1 : 0; }

// "copy": an object, else a stored command of that name.
int om_copy(const std::string& name, const std::string& data) {
  // A lookup returns 0 when the name is found. Objects are tried first, so an object hides a
  // stored command of the same name. A name found in neither table gives a warning and status 0,
  // so the request does not count as failed.
  int n = 0;
  if (om_get_no(name, n) == 0) {
    om_copy_object(name, data);
    return fatal_status();
  }
  int c = 0;
  if (om_get_fnci_no(name, c) == 0) {
    om_copy_function(name, data);
    return fatal_status();
  }
  core::kal_lsi_error_line_add("named " + core::trim(name));
  core::kal_lsi_send("OBJECT_MANAGER", "WARNING", "Can't find object or function");
  return 0;
}

// Reads the object file with the parser's name prefix on.
int read_with_prefix(const std::string& prefix, const std::string& file) {
  // The status is held back so that the prefix is cleared after a failed read too; otherwise the
  // next read would still run with it.
  objio::oql_name_prefix_set(prefix);
  const int status = om_readall(file);
  objio::oql_name_prefix_clear();
  return status;
}

int write_with_prefix(const std::string& prefix, const std::string& file) {
  // The trimmed prefix is used twice: the writer layer holds it for the time of the write, and
  // om_writeall picks the objects by it.
  const std::string p = core::trim(prefix);
  objio::objio_set_prefix(p);
  const int status = om_writeall(file, false, p);
  objio::objio_clear_prefix();
  return status;
}

int class_rename(const std::string& new_class) {
  int status = 0;
  objio::oql_update_last_ch(new_class, status);
  return status;
}


PlotFrameworkHooks plot_framework;

// "create_plot_objects": the automatic plot objects of the plot framework.
int om_plot_objects() {
  // Starting at 1 makes an uninstalled hook end in the same fatal report as a hook that failed.
  // The hook's return value is not used; only the status it sets counts, and 2 gives a warning
  // while the request still succeeds.
  int status = 1;
  if (plot_framework.create_plot_objects != nullptr) plot_framework.create_plot_objects(status);
  if (status == 1) {
    core::error_trace_only = false;
    core::kal_lsi_send("OM_PLOT_OBJECTS", "FATAL", "Can't create or update plot objects!");
    return 1;
  }
  if (status == 2) {
    core::kal_lsi_error_line_add("Check plot_accuracy in object D3_plot,");
    core::kal_lsi_error_line_add("axis_length in Coor_sys_plot and");
    core::kal_lsi_error_line_add("distance in Output_points_plot (if used)");
    core::kal_lsi_send("OM_PLOT_OBJECTS", "WARNING", "Plot settings may be improper!");
  }
  return 0;
}

}  // namespace

bool& cr_set_del_command() { return cr_set_del; }

// During a compute the commands come from the internal queue, not from the file.
bool om_command_file_run() {
  return core::cui_file_open && !core::lsi_background && !core::v9p_flag && !core::lsi_cui_compute;
}

void om_manager_init() {
  // object_manager comes through here on each request, so the flag keeps the tables from being set
  // up again between requests. It is raised before the work, so a nested call returns at once.
  if (initialised) return;
  initialised = true;
  om_initialize_base();
  om_init_fnci_table();
  fnci_init();
  om_set_class_rename_hook(&class_rename);
  cr_set_del = false;
}

void om_install_plot_framework(const PlotFrameworkHooks& hooks) { plot_framework = hooks; }
const PlotFrameworkHooks& om_plot_framework() { return plot_framework; }

// Stored commands go before objects, and the tables are set up afresh only after the delete
// messages, which need the names and classes still in them. Stored commands with a blank name are
// passed over.
void om_delete_all() {
  for (int c = 1; c <= om_max_fnci_index(); ++c) {
    std::string name, word;
    if (om_get_fnci_name(c, name) != 0 || core::trim(name).empty()) continue;
    om_get_fnci_class(c, word);
    // The message gets a copy of the number, so the loop counter keeps its value whatever the
    // handler does to its argument.
    int k = c;
    om_message(k, name, word, "delete", 'F');
  }
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    std::string name, cls;
    if (om_get_name(n, name) != 0) continue;
    om_get_class(n, cls);
    int k = n;
    om_message(k, name, cls, "delete", 'O');
  }
  om_initialize_base();
  om_init_fnci_table();
  core::lsi_kob_file_p.clear();
}

void om_delete_prefix(const std::string& prefix) {
  // Only trailing blanks are cut. A request without text arrives as one blank and becomes empty
  // here; without the return, an empty prefix would match every name.
  const std::string p = core::trim_right(prefix);
  if (p.empty()) return;
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    std::string name, cls;
    // rfind with start 0 can match only at the beginning: prefix ab takes abc but not xab.
    if (om_get_name(n, name) != 0 || name.rfind(p, 0) != 0) continue;
    om_get_class(n, cls);
    // Through the class module, which frees its record and removes the entry.
    int k = n;
    om_message(k, name, cls, "delete", 'O');
  }
}

int object_manager(const std::string& request_word, const std::string& arguments) {
  om_manager_init();
  const std::string request = core::to_lower(core::trim(request_word));
  const std::string line = arguments;
  const int last = core::len_trim(line);
  int pos = 1;

  std::string first;
  if (takes_first_word(request)) {
    int len = 0;
    core::next_substring_p_p(line, " ", pos, first, len);
    if (len <= 0) first.clear();
    if (!objio::is_idstringc(first)) {
      om_illegal_mes("OBJECT_MANAGER",
                     request == "function" ? "function instance name" : "object name",
                     first.empty() ? " " : first);
      return 1;
    }
    // A position below 1 means the line is used up. Moving it past the end makes the later tests
    // find no text instead of working with an illegal offset.
    if (pos < 1) pos = last + 1;
  }

  std::string file;
  if (takes_file_name(request)) {
    if (request.rfind("writecmf", 0) == 0) {
      if (last == 0) {
        om_illegal_mes("OBJECT_MANAGER", "file name", " ");
        return 1;
      }
      // These requests carry more text after the file name, so just one word or one quoted piece
      // is taken and the position moves behind it. For "my file.cmf" x the name is the 11
      // characters inside the quotes, pos goes from 1 to 14, and the remainder is the blank and x.
      // Without a closing quote the whole rest is the name and the remainder becomes one blank.
      const std::string rest = line.substr(static_cast<size_t>(pos - 1));
      const size_t lead = rest.find_first_not_of(' ');
      if (lead != std::string::npos && rest[lead] == '"') {
        const size_t close = rest.find('"', lead + 1);
        file = rest.substr(lead + 1, close == std::string::npos ? std::string::npos
                                                                 : close - lead - 1);
        pos += static_cast<int>(close == std::string::npos ? rest.size() : close + 1);
      } else {
        int len = 0;
        core::next_substring_p_p(line, " ", pos, file, len);
        if (len <= 0) file.clear();
        if (pos < 1) pos = last + 1;
      }
    } else {
      // Here the rest of the line is the name, so it may hold blanks even unquoted. Quotes around
      // it are removed: "a b.kob" becomes a b.kob, the closing quote being blanked and then
      // trimmed off.
      file = pos <= static_cast<int>(line.size()) ? core::trim_left(line.substr(pos - 1)) : "";
      if (!file.empty() && file[0] == '"') {
        file = core::trim_left(file.substr(1));
        const size_t close = file.find('"');
        if (close != std::string::npos) file[close] = ' ';
      }
      file = core::trim(file);
    }
  }

  // The remainder: from the position to the last non-blank; one blank when none.
  std::string remainder = " ";
  if (pos >= 1 && pos <= last) remainder = line.substr(pos - 1, last - pos + 1);

  if (request == "object") {
    om_object(first, remainder);
    return fatal_status();
  }
  if (request == "readobject") return om_readobject(first, file, true);
  if (request == "importobject") return om_readobject(first, file, false);
  if (request == "readall") return om_readall(file);
  if (request == "readprefixall") return read_with_prefix(first, file);
  if (request == "writeobject") return om_write(first, file);
  if (request == "writetemp") return om_write(first, file, false, true);
  if (request == "writeobject_add") return om_write(first, file, true);
  if (request == "writeall") return om_writeall(file, false);
  if (request == "writeprefixall") return write_with_prefix(first, file);
  if (request == "writeall_submit") return om_writeall(file, true);
  if (request == "deleteall") {
    om_delete_all();
    return fatal_status();
  }
  if (request == "prefixdelete") {
    om_delete_prefix(remainder);
    return fatal_status();
  }
  if (request == "create_plot_objects") return om_plot_objects();
  if (request == "function") {
    om_function(first, remainder);
    return fatal_status();
  }
  if (request == "readcmf") return om_readcmf(file);
  if (request == "appendcmf") return om_readcmf(file, true);
  if (request == "writecmf") return om_writecmf(file, remainder, false);
  if (request == "writecmf_all") return om_writecmf(file, remainder, false, true);
  if (request == "writecmf_submit") return om_writecmf(file, remainder, true);
  if (request == "reorder_functions") return om_fnci_reorder(remainder);
  if (request == "compute") {
    core::kal_lsi_fatal_remove();
    return om_intern_submit(remainder);
  }
  if (request == "copy") return om_copy(first, remainder);
  const std::string rest = core::trim(line);
  if (request == "listall") {
    om_file_list(file);
    return fatal_status();
  }
  // Under the front end the results go out as answers, so the browse requests have a twin routine
  // for that; query and time_query use one routine in both cases.
  const bool front_end = core::lsi_background;
  if (request == "browse_changed") {
    front_end ? om_browse_changed_background() : om_browse_changed();
  } else if (request == "browse_changed_since") {
    front_end ? om_browse_changed_since_backg(rest) : om_browse_changed_since(rest);
  } else if (request == "browse_changed_functions") {
    front_end ? om_browse_changed_func_backg(rest) : om_browse_changed_func(rest);
  } else if (request == "query") {
    om_query_uninitialized_attributes(first);
  } else if (request == "time_query") {
    om_time_query();
  } else if (front_end) {
    om_browse_background(request, rest);
  } else {
    // Any other word is a browse request; the listing reaches the screen.
    core::lsi_threshold_screen = -1;
    om_browse(request, rest);
    core::lsi_threshold_screen = 1;
  }
  return fatal_status();
}

}  // namespace vexil::objman
