// objman/fnci_table.hpp — the stored-command table: one entry per stored
// command (name, command word, target, record slot, flags, comment, argument
// references, times on the registry clock), addressed by the 1-based command
// number. Commands are named to the rest of the kernel by that number; it only
// changes when the commands are reordered. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "objman/obj_table.hpp"

namespace vexil::objman {

// Argument number under which a command refers to its target object.
inline constexpr int kTargetArgument = 9999;

// One entry of the table; pointer 0 marks a free entry.
struct FnciEntry {
  std::string name;          // as given (case kept)
  std::string cls;           // command word, lower case; "general", or a root command word
  std::string target;        // name of the target object
  std::string target_class;  // class of the target (the class operated on for root commands)
  int pointer = 0;           // record slot in the stored-command class module
  bool active = false;       // takes part in a compute
  bool complete = false;     // arguments complete
  std::string comment;       // empty = none
  RefList to_list;           // objects the arguments refer to (kind 'O', argument number)
  bool user_name = false;    // named by the user, not by om_fnci_autoname
  int creation_time = -1;
  int update_time = -1;
  int check_time = -1;
  std::string root_data;     // class kept for "set" and "create" root commands
};

// Installs the table's entries into the object registry (om_set_fnci_hooks).
// The main program and tests call it once before stored commands are used.
void fnci_init();

// ---- entry accessors (status 0 ok, 1 no such command; nothing changed then)
bool om_fnci_exists(int c);                                      // 1 <= c <= max index, in use
int om_get_fnci_name(int c, std::string& name);
int om_get_fnci_class(int c, std::string& cls);                  // the command word
int om_get_fnci_target(int c, std::string& target);
int om_set_fnci_target(int c, const std::string& target);
int om_set_fnci_name(int c, const std::string& name);           // the caller checks the name is free
int om_get_fnci_targetclass(int c, std::string& cls);
int om_set_fnci_targetclass(int c, const std::string& cls);
int om_get_fnci_pointer(int c, int& slot);
int om_set_fnci_pointer(int c, int slot);
int om_set_fnci_complete(int c, bool flag);
int om_fnci_is_complete(int c, bool& flag);                      // missing: false, 1
int om_activate_fnci(int c);
int om_deactivate_fnci(int c);
bool om_fnci_is_active(int c);                                   // exists and active
int om_fnci_set_root_data(int c, const std::string& cls);
int om_fnci_get_root_data(int c, std::string& cls);              // missing: blank, 1
int om_user_name_specified(int c, bool& flag);                   // missing: false, 1
int om_user_name_found(int c);                                   // sets the user-name flag
int om_set_fnci_comment(int c, std::string comment);             // takes it over; empty: none
int om_get_fnci_comment(int c, std::string& comment);            // empty: none
int om_get_fnci_updtime(int c, int& time);
int om_get_fnci_times(int c, int& creation, int& update, int& check);
int om_max_fnci_index();                                         // highest number in use
int om_max_no_fncis();                                           // entries allocated (100, doubling)
int om_current_no_fnci();                                        // number of stored commands
const FnciEntry* om_fnci_entry(int c);                           // read-only entry, nullptr if free
void om_cmf_outunit_set(int unit);                               // unit of the command file written
int om_cmf_outunit_get();                                        // that unit when open, else 0

// ---- table operations
void om_init_fnci_table();                                       // empties the table
// Enters a new inactive, incomplete command; c = its number (0 when refused, status 1).
int om_new_fnci(const std::string& name, const std::string& word, int slot, int& c);
int om_del_fnci(int c);                                          // with its references and comment
int om_get_fnci_no(const std::string& name, int& c);             // case and leading blanks ignored
// Numbers of the commands with this command word; list reused when long enough.
int om_get_fnci_members(const std::string& word, std::vector<int>& list, int& count);
// A free name "Cmd_" + number (the counter starts at start and stays until used).
void om_fnci_autoname(int start, std::string& name);
void om_fnci_autoname_reset();                                   // counter back to 1 (tests, new run)
// Puts the blank-separated named commands first, in that order; the rest follow.
int om_fnci_reorder(const std::string& order);
int om_set_fnci_updtime(int c);                                  // clock + 1, stored as update time
int om_fnci_changed_since(int c, int time, bool& changed);
bool root_function(const std::string& word);                     // "set", "cr", "create", "del", "delete"
bool root_func_no_args(const std::string& word);                 // the same without "set"
// Message block about a command, the counterpart of om_error.
void om_fnci_error(int c, const std::string& tag, const std::string& level,
                   const std::string& text);

// ---- argument references (argument number: class-definition node index, or 9999)
// The argument now refers to this object only; "all" makes it class-wide; blank removes.
int om_set_fnci_reference(int c, int argument, const std::string& name, bool& ok);
// One more object for the same argument (later sequence elements, class-wide expansion).
int om_add_fnci_reference(int c, int argument, const std::string& name, bool& ok,
                          bool mark = false);
// Common form: a negative argument keeps the argument's earlier references.
int om_set_fnci_ref_prop(int c, int argument, const std::string& name, bool& ok,
                         bool mark = false);
void om_del_fnci_reference(int c, int object, int argument);      // one reference, both halves
void om_del_fnci_ref_to_all(int c, int argument);                 // the argument's refs and "all" entry
// Walks the command's references, one per call (first = true starts, and is cleared);
// 1 at the end. The target node's class field ends in " (t)" (132 characters).
int om_get_fnci_reference(int c, bool& first, int& object, std::string& cls, char& kind);

}  // namespace vexil::objman
