// objman/object_manager.hpp — the object manager's entry for the main command
// loop: a request word ("object", "readall", "function", "deleteall", ...) and
// the rest of the command line as argument text; and the few flags the object
// actions and the commands sent to objects share.
#pragma once
#include <string>

namespace vexil::objman {

// Carries out one request; returns 0 on success, 1 on failure. Errors are
// reported through the message system (the caller tests kal_lsi_fatal_issued).
int object_manager(const std::string& request, const std::string& arguments);

// First-call set-up: object and stored-command tables, the registry's hooks
// into the stored-command table and the object-file layer. Safe to call again.
void om_manager_init();

// "deleteall": every stored command and object is sent "delete", the tables
// are emptied and the run's object file is forgotten.
void om_delete_all();
// "prefixdelete": every created object whose name begins with the prefix
// (case-sensitive) is sent "delete", so its class module frees the record.
void om_delete_prefix(const std::string& prefix);

// The plot framework sits above the registry; it installs these at start-up.
struct PlotFrameworkHooks {
  // "create_plot_objects": status 0, 1 (D3_PLOT not created), 2 (plot settings may be improper).
  int (*create_plot_objects)(int& status) = nullptr;
  // Under the front end, before an object is deleted (also by a rename or copy).
  void (*object_being_deleted)(int obj_no) = nullptr;
};
void om_install_plot_framework(const PlotFrameworkHooks& hooks);
const PlotFrameworkHooks& om_plot_framework();

// A create, set or delete action ran in the current command-file run or compute.
bool& cr_set_del_command();
// Commands come from a command-input file (not from the queue of a compute),
// not under the front end, not in project mode: the reports then carry the
// command-file line and a command line is held as a temporary stored command.
bool om_command_file_run();

}  // namespace vexil::objman
