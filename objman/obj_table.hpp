// objman/obj_table.hpp — the object table: every named object of a run with its
// class, state, flags, logical-clock times and reference lists. Objects are
// named to each other by their entry number obj_no (1-based, 0 = no object),
// which never changes while the entry lives.
#pragma once
#include <string>
#include <vector>

#include "objman/ref_list.hpp"

namespace vexil::objman {

// Object states.
inline constexpr int kStateFree = 0;
inline constexpr int kStateGhost = -1;
inline constexpr int kStatePending = -2;

// One entry of the table. state > 0: created, the record index in its class module.
struct ObjEntry {
  std::string name;        // as given when the entry was made (case kept)
  std::string cls;         // lower case, left-adjusted
  int state = kStateFree;
  bool complete = false;
  int status = 5;          // kind word: 5 normal, 1 made by the foreign class module
  int creation_time = -1;
  int update_time = -1;
  int check_time = -1;
  RefList to_list;         // objects this object refers to
  RefList from_list;       // objects and stored commands that refer to it
  std::string comment;     // empty = none
  bool saved = false;      // as last read from or written to an object file
};

// ---- set-up
void om_initialize_base();                 // frees every entry (table kept, clock kept)
void om_reset_entry(int n);                // makes entry n free, lowers max_obj_index

// ---- entering objects (status 0 ok, 1 refused)
int om_new(const std::string& name, const std::string& cls, int state, int& n);
int om_get_no_create(const std::string& name, int& n);   // unknown name -> ghost "unknown"

// ---- look-ups: 0 created, -1 ghost or pending, 1 no such entry
int om_get_no(const std::string& name, int& n);
int om_get_name(int n, std::string& name);
int om_get_name_ext(int n, std::string& name);            // same, for callers outside the registry
int om_get_class(int n, std::string& cls);
int om_get_status(int n, int& word);
int om_get_pointer(int n, int& pointer);   // created only (0), else 1 and remembers n for om_error
int om_get_pointer2(int n, int& pointer);  // any existing entry: 0, else 1
bool om_object_exists(int n);              // n names a created object
bool om_object_checkedin(int n);           // n names an existing entry
bool om_is_pending(int n);                 // n names a pending entry
bool om_legalindex(int n);                 // 1 <= n <= max_obj_index
int om_max_obj_index();
int om_max_no_objects();                   // entries allocated (500, doubling)
int om_current_no_obj();                   // number of created objects
int om_any_objects_of_class(const std::string& cls);     // first entry of the class, 0 none
// Created objects of exactly this class / of this class or derived ones, ascending.
// No match: count 0 and list untouched; a shorter list is replaced by one of count elements.
int om_get_members(const std::string& cls, std::vector<int>& list, int& count);
int om_get_mem_derived(const std::string& cls, std::vector<int>& list, int& count);

// ---- setters and flags
int om_set_name(int n, const std::string& name);         // existence status
int om_set_class(int n, const std::string& cls);         // existence status
int om_set_status(int n, int word);                      // existence status
int om_set_pointer(int n, int k);                        // created only: 0, else 1
int om_set_pointer2(int n, int k);                       // existing entry: 0, else 1
int om_set_complete(int n, bool flag);                   // created only
int om_is_complete(int n, bool& flag);                   // created only; else flag false, 1
int om_mark_as_saved(int n);
int om_mark_as_unsaved(int n);
int om_is_saved(int n, bool& flag);
int om_set_obj_comment(int n, const std::string& text);
int om_get_obj_comment(int n, std::string& text);

// ---- logical clock
int om_vexil_time();                       // current vexil9_time
void om_vexil_time_tik();                  // advances the clock by one
int om_set_updtime(int n);                 // stamps the update time (created, stamping on)
int om_get_updtime_s(int n, int& time);
int om_get_creation_time(int n, int& time);
void om_time_update_disable();
void om_time_update_enable();
bool om_time_update_allowed();

// ---- removal: leaves a ghost while explicit references remain
int om_del(int n);

// ---- output unit of the object writer
void om_outunit_set(int unit);
int om_outunit_get();                      // the unit when a file is open on it, else 0

// ---- object-file reading switch (set and cleared by the object-file reader)
void om_reading_kob_file_set(bool on);
bool om_reading_kob_file();

// Called when om_new replaces an old class name by its current one, so the item
// last read from the object-file stream can follow; returns 0, or 1 when no item
// was read. Installed by the object-file layer; without it nothing is replaced.
using ClassRenameHook = int (*)(const std::string& new_class);
void om_set_class_rename_hook(ClassRenameHook hook);

// ---- registry-internal access (references, listings): entry n, or nullptr
// when n is outside 1..max_no_objects. The pointer stays valid until the next
// om_new (which may grow the table).
ObjEntry* om_entry(int n);

}  // namespace vexil::objman
