// core/tasks.hpp — numbered tasks with their banners and total times, timing
// messages, block timers and the estimated-time progress line.
//
// Thread contract: main thread only. A parallel loop hands its estimate on
// through a LoopProgress (core/loop_progress.hpp), which calls
// block_set_estimated_time and time_estimator_write from the thread that
// entered the loop only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/run_state.hpp"
#include "core/timer_tree.hpp"

namespace vexil::core {

// ---- tasks -------------------------------------------------------------------
int get_time_task_no();                  // number of the current task (0 before the first)
void task_increment();                   // starts a new task (when enabled) and writes its banner
// Writes the banner of the current task, or with final the closing banner.
void task_write(const std::string& text = " ", bool final = false);
void task_date_time(bool final = false); // sets the start (or completion) text of the task
std::string task_date_text();            // that text, 60 characters
void task_set_command(const std::string& text);   // names the task unless a command text is pending
void time_set_ext_command_cp(const std::string& s);   // pending banner text; empty gives " "
void time_set_ext_command_chs(const std::string& t);  // pending banner text, all characters
std::string time_get_ext_command();      // takes the pending text (" " when none)
void blank_remove_cmd(std::string& s);   // squeezes blank runs, blanks out after the last ")"
void time_start();                       // task start time := now
void time_end();                         // "Total task time: " of a finished task
void time_init_();                       // task number 0, texts unset
void tasks_reset_state();                // every task and timer switch to its start value (tests)

// ---- timing messages ---------------------------------------------------------
// Replaces each token beginning with "%" by the next value.
void time_message(const std::string& text, const std::vector<int>& values);
void time_expected(const std::string& text, double t);   // "  Expected CPU time ..."
void time_since_last_call(bool reset);                    // "Time for subtask: ..."

// ---- switches ----------------------------------------------------------------
void time_screen_output_on();
void time_screen_output_off();
void time_screen_output_off_external();  // from the signal handler
bool time_get_time_output();
void timer_enable();
void timer_disable();

// ---- block timers and estimates (no effect while the timer is disabled) -----
void block_timer_start_short(int first, int current, int last, int& status,
                             const std::string& text = "", bool sibling_average = false);
void block_timer_start_long(std::int64_t first, std::int64_t current, std::int64_t last,
                            int& status, const std::string& text = "",
                            bool sibling_average = false);
void block_timer_end(int& status, std::optional<std::int64_t> count = std::nullopt);
void block_set_estimated_time(double t, int& status);
void block_timer_spec_start();
void block_timer_spec_stop();
void time_estimator_write_tree(int& status);
void time_concat_dyn_out_short(int count, const std::string& text);   // timing output piece
void time_concat_dyn_out_long(std::int64_t count, const std::string& text);
void time_estimator_write(int& status);  // pending pieces and the estimate line
void time_estimator_init(const std::string& text, int first, int current, int last, int& status);
void time_estimator_terminate();
void time_screen_output(double start, const std::string& text, int& status);

}  // namespace vexil::core
