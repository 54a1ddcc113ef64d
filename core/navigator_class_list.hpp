// core/navigator_class_list.hpp — the navigator's class table: the skeleton of
// the project tree written out in pre-order (entry name and number of direct
// sub-entries), filled once per run, from the front end's "set_navigator" data
// or in a console run from the file "NAV_CLS_TAB.DAT" of the current folder.
//
// The front end's data are outside input: every length and count is checked
// against the bytes present, a table that ends inside an entry keeps the whole
// entries before it, and a table nested deeper than kNavigatorMaxDepth levels
// is refused; each of these is reported.
//
// Main thread only (module state).
#pragma once
#include <string>

namespace vexil::core {

inline constexpr int kNavigatorMaxDepth = 64;

// Records the whole "set_navigator" message (its 132-byte command word first)
// and decodes it when the table is still unfilled.
void navigator_class_list_set(const std::string& message);
void navigator_class_list_init();    // from the recorded message, once
void navigator_class_list_init_x();  // from "NAV_CLS_TAB.DAT", once
// Cursor to the front; fills the table (front end: recorded data, console: file).
void navigator_class_list_reset();
// Advances the cursor: end 1 past the last entry, else the entry's name and count.
void navigator_class_list_next(std::string& name, int& count, int& end);
void navigator_class_list_find(const std::string& name, bool& found,
                               std::string* matched = nullptr);
void navigator_class_list_cmds_files();  // appends the two command branches
void navigator_class_save();             // writes "NAV_CLS_TAB.DAT"
void navigator_cmpnt_list_reset();

bool navigator_class_list_initialized();
bool navigator_class_list_at_end();  // the cursor has taken the last entry
int navigator_no_class_branches();
int navigator_class_list_size();  // entries stored
const std::string& navigator_class_name(int i);  // 1-based, 132 characters
int navigator_class_count(int i);

// Back to the state at the start of a run (tests).
void navigator_class_list_clear();

}  // namespace vexil::core
