// core/run_state.hpp — process-wide switches and flags shared by many modules.
// Set and read on the main thread only (never inside the parallel loops).
#pragma once
#include <string>

namespace vexil::core {

// Message thresholds: a line goes to the log/result files at or above
// lsi_threshold, to the screen (or front end) at or above lsi_threshold_screen.
inline int lsi_threshold = -1;
inline int lsi_threshold_screen = 1;
inline int lsi_command_window_width = 80;
// Level of the next line: set just before a message with a blank class word to
// print it as a bare line at that level; -2 whenever no line is being written.
inline int lsi_level = -2;
inline bool lsi_active = false;        // the log file is open
inline bool lsi_write_log = true;      // result-file writing on
// Set and cleared by kal_lsi_de_escalate_on/_off; kept for callers that want
// FATAL reports taken down a level (nothing in the kernel reads it).
inline bool lsi_de_escalate_fatal = false;

inline bool error_trace_only = false;  // follow-up FATAL/STOP counted, not printed
inline bool internal_error = false;    // next FATAL carries the internal-error note

// Run modes.
inline bool lsi_background = false;     // running under the graphical front end
inline bool lsi_spawned_by_gui = false;
inline bool v9p_flag = false;           // started with a project file
inline bool lsi_cui_compute = false;    // a compute is running
inline bool lsi_break_issued = false;
inline bool lsi_screen_only = false;   // messages not to the log
inline bool lsi_update_view_in_progress = false;  // front-end lines collected as view errors
inline bool lsi_disable_view_errors = false;      // ... and while set, not even collected

// Command input.
inline bool cui_file_open = false;      // commands come from a command-input file
inline std::string cui_file_p;          // name of that file
inline int cuifil_linnum = 0;           // its current line number

// File names of the run.
inline std::string lsi_file_p;          // log file
inline std::string lsi_result_file_p;   // result file
inline std::string lsi_kob_file_p;      // current object file

// Tasks: the current task is over (only then does time_end report); banners
// written; task_increment starts a new task.
inline bool task_finished = true;
inline bool task_message_enabled = true;
inline bool task_increment_enabled = true;

}  // namespace vexil::core
