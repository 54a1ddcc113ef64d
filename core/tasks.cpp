// core/tasks.cpp — tasks, banners, total times, timing messages, block timers
// and the estimated-time progress line.
#include "core/tasks.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/cps.hpp"
#include "core/messages.hpp"

namespace vexil::core {
namespace {

// One instance holds the module's whole state, and the defaults here are the start values that
// tasks_reset_state puts back.
struct TaskState {
  int task_no = 0;
  double start_time = 0;
  std::string date_text = std::string(60, ' ');
  // Keeps the banner or start text from being written twice for one task. Both task_write and
  // estimator_output test it and set it.
  bool task_info_written = false;
  bool task_time_estimate_written = false;
  double last_output_time = 0;
  bool timer_enabled = true;
  bool time_output = true;
  std::optional<std::string> ext_command;
  std::optional<std::string> task_dyn_output;
  // Pieces already shown, joined without a separator; estimator_output searches it as one string.
  std::string has_been_printed;
  std::string last_output_line = std::string(76, ' ');
  double last_est_time = 0;
  double last_time = 0;
  bool first_estimate = true;
};
TaskState ts;

bool is_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A log line of this module: full width, trailing blanks kept, not in front-end mode.
void log_line(const std::string& text, std::size_t width) {
  if (!lsi_background) write_lsi_raw(fixed_text(text, width));
}

// Adding 12 before the remainder keeps the month index in range: month 1 gives 0, and a month of 0
// gives 11 instead of -1.
std::string clock_parts(const LocalTime& t) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%2d:%02d:%02d on %s %2d, %04d", t.hour, t.minute, t.second,
                month_names[(t.month - 1 + 12) % 12], t.day, t.year);
  return buf;
}

}  // namespace

int get_time_task_no() { return ts.task_no; }
std::string task_date_text() { return ts.date_text; }

void task_date_time(bool final) {
  const LocalTime t = local_now();
  if (final) {
    ts.date_text = fixed_text(" Completed at " + clock_parts(t), 60);
    // Without this, a banner already written for the task would make task_write return before it
    // reaches the closing banner.
    ts.task_info_written = false;
  } else {
    ts.date_text = fixed_text(" Started at " + clock_parts(t), 60);
  }
}

// With the increment disabled, the number, clock and timer tree stay as they are, and task_write
// still runs; it writes a banner only if none is marked as written.
void task_increment() {
  if (task_increment_enabled) {
    ++ts.task_no;
    task_date_time(false);
    ts.task_info_written = false;
    ts.task_time_estimate_written = false;
    task_finished = false;
    ts.task_dyn_output.reset();
    if (ts.task_no > 1) vdt_kill_tree();
    VdtInfo root;
    root.text = "Root";
    int status = 0;
    vdt_make_tree(root, status);
    ts.last_output_time = 0;
    ts.start_time = second();
  }
  task_write(" ", false);
}

// The first parameter is ignored; the command under the banner comes from ts.ext_command. An early
// return leaves that text pending for a later banner.
void task_write(const std::string& /*text*/, bool final) {
  if (!task_message_enabled) return;
  if (final) task_date_time(true);
  if (ts.task_info_written || !ts.time_output) return;
  write_log(" ");
  write_screen(" ");
  const std::string date = trim_right(trim_left(ts.date_text));
  std::string banner = final ? "----- END OF TASKS -----     " + date
                             : "----- TASK No. " + std::to_string(ts.task_no) + " -----" +
                                   "     " + date;
  banner = fixed_text(banner, 80);
  if (lsi_active) {
    log_line(banner, 80);
    write_log(banner);
  }
  write_screen(banner);
  write_screen(" ");
  // The closing banner takes no command, so a pending one waits for the next task.
  if (final) return;
  std::string cmd = ts.ext_command.value_or(" ");
  ts.ext_command.reset();
  blank_remove_cmd(cmd);
  if (!is_blank(cmd)) {
    write_cps_split(cmd, 79, "SCREEN");
    write_screen(" ");
    if (lsi_active) write_cps_split(cmd, 79, "OUT_FILE");
    // Set only when a command was printed. After a banner without a command, the first estimate
    // still writes the start text and sets the flag itself.
    ts.task_info_written = true;
  }
}

// A pending command wins over text; a pending one of blanks counts as none. The result becomes the
// new pending command, which the next task_write takes.
void task_set_command(const std::string& text) {
  std::string taken = ts.ext_command.value_or(" ");
  ts.ext_command.reset();
  std::string cmd = is_blank(taken) ? text : taken;
  blank_remove_cmd(cmd);
  ts.ext_command = cmd;
}

void time_set_ext_command_cp(const std::string& s) { ts.ext_command = s.empty() ? " " : s; }
void time_set_ext_command_chs(const std::string& t) { ts.ext_command = t; }

std::string time_get_ext_command() {
  std::string s = ts.ext_command.value_or(" ");
  ts.ext_command.reset();
  return s;
}

// The length of s is kept. "RUN  (a  b) x" (13 characters) is squeezed to "RUN (a b) x", cut after
// the last ")" to "RUN (a b)" and padded with 4 blanks back to 13. Without a ")" the text is only
// squeezed and padded.
void blank_remove_cmd(std::string& s) {
  const std::size_t n = s.size();
  std::string r;
  r.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] != ' ' || i + 1 == n || s[i + 1] != ' ') r += s[i];
  std::size_t close = r.rfind(')');
  if (close != std::string::npos) r.resize(close + 1);
  r.resize(n, ' ');
  s = r;
}

void time_start() { ts.start_time = second(); }

void time_end() {
  if (!task_finished) return;
  const double elapsed = second() - ts.start_time;
  const std::string line = "Total task time: " + trim_right(sec_min_hour(elapsed));
  // A start time of 0 means that no task is being timed. It is zeroed after the output, so a
  // second call prints no total until a new start is set.
  if (ts.time_output && ts.start_time > 1e-7) {
    if (ts.task_time_estimate_written) write_screen_cr(" ");
    write_screen(line);
    log_line(line, 41);
    ts.start_time = 0;
  }
  ts.has_been_printed.clear();
}

// Resets only the task number and texts; the clock, the flags and the switches keep their values,
// unlike in tasks_reset_state.
void time_init_() {
  ts.task_no = 0;
  ts.ext_command.reset();
  ts.task_dyn_output.reset();
  ts.has_been_printed.clear();
}

void tasks_reset_state() {
  vdt_kill_tree();
  ts = TaskState{};
  task_finished = true;
  task_message_enabled = true;
  task_increment_enabled = true;
}

// ---- timing messages ----------------------------------------------------------

void time_message(const std::string& text, const std::vector<int>& values) {
  // The whole token is replaced, not just its "%": "Step % of %" with values 3 and 10 gives "Step
  // 3 of 10", and "%," would lose its comma. When the values run out, the remaining "%" characters
  // become blanks below.
  std::string line;
  std::size_t next_value = 0, i = 0;
  auto sep = [](char c) { return c == ' ' || c == '\t'; };
  while (i < text.size()) {
    while (i < text.size() && sep(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t b = i;
    while (i < text.size() && !sep(text[i])) ++i;
    std::string token = text.substr(b, std::min<std::size_t>(132, i - b));
    if (token[0] == '%' && next_value < values.size()) token = std::to_string(values[next_value++]);
    line = line.empty() ? token : trim_right(line) + " " + token;
  }
  std::replace(line.begin(), line.end(), '%', ' ');
  line = fixed_text(line, 132);
  if (ts.time_output) write_screen(line.substr(0, 78));
  log_line(line, 132);
}

void time_expected(const std::string& text, double t) {
  char num[64];
  std::snprintf(num, sizeof num, "%12.2f", t);
  std::string line =
      fixed_text("  Expected CPU time " + trim_right(text) + " :" + num + " seconds", 80);
  if (ts.time_output) write_screen(line);
  log_line(line, 80);
}

// Each reporting call also moves the mark, so successive calls time successive stretches. The mark
// is the time read on entry, so the output itself counts towards the next stretch. The screen line
// does not depend on ts.time_output.
void time_since_last_call(bool reset) {
  const double now = second();
  if (reset) {
    ts.last_time = now;
    return;
  }
  std::string line =
      fixed_text("Time for subtask: " + trim_right(sec_min_hour(now - ts.last_time)), 41);
  write_screen(line);
  ts.last_time = now;
  log_line(line, 41);
}

// ---- switches --------------------------------------------------------------------

void time_screen_output_on() { ts.time_output = true; }
void time_screen_output_off() { ts.time_output = false; }
void time_screen_output_off_external() { ts.time_output = false; }
bool time_get_time_output() { return ts.time_output; }
void timer_enable() { ts.timer_enabled = true; }
void timer_disable() {
  ts.timer_enabled = false;
  // Pieces collected so far are dropped, or they would appear with the first estimate after the
  // timer is enabled again.
  ts.task_dyn_output.reset();
}

// ---- block timers ------------------------------------------------------------------

void block_timer_start_long(std::int64_t first, std::int64_t current, std::int64_t last,
                            int& status, const std::string& text, bool sibling_average) {
  // With the timer disabled, status is left untouched, so the caller must set it beforehand.
  if (!ts.timer_enabled) return;
  VdtInfo info;
  info.text = fixed_text(text, 132);
  info.n_first = first;
  info.n_current = current;
  info.n_last = last;
  info.sibling_average = sibling_average;
  vdt_make_and_goto_child(info, status);
}

void block_timer_start_short(int first, int current, int last, int& status,
                             const std::string& text, bool sibling_average) {
  block_timer_start_long(first, current, last, status, text, sibling_average);
}

// The switch must be the same here as at the matching start; otherwise the tree goes up without
// having gone down, or stays in the child.
void block_timer_end(int& status, std::optional<std::int64_t> count) {
  if (ts.timer_enabled) vdt_go_up(status, count);
}
void block_set_estimated_time(double t, int& status) {
  if (ts.timer_enabled) set_estimated_time(t, status);
}
void block_timer_spec_start() {
  if (ts.timer_enabled) vdt_spec_timer_start();
}
void block_timer_spec_stop() {
  if (ts.timer_enabled) vdt_spec_timer_stop();
}
void time_estimator_write_tree(int& status) {
  if (ts.timer_enabled) vdt_write_tree(status);
}

// Counts below 2 add nothing. A piece is the text in 35 columns and the count right-aligned in 12.
// Nothing is put between pieces, so the text must bring its own "$" or tab for estimator_output to
// split on.
void time_concat_dyn_out_long(std::int64_t count, const std::string& text) {
  if (!ts.timer_enabled || !ts.time_output || count < 2) return;
  char num[32];
  std::snprintf(num, sizeof num, "%12lld", static_cast<long long>(count));
  std::string buf = fixed_text(text, 35) + num;
  if (!ts.task_dyn_output) ts.task_dyn_output = std::string();
  *ts.task_dyn_output += trim_right(buf);
}

void time_concat_dyn_out_short(int count, const std::string& text) {
  time_concat_dyn_out_long(count, text);
}

namespace {
void estimator_output(double start, const std::string& start_text, int& status) {
  status = 0;
  // Runs once until tasks_reset_state sets the flag again; a new task does not repeat it.
  if (ts.first_estimate) {
    ts.first_estimate = false;
    ts.has_been_printed.clear();
    ts.last_est_time = 0;
    ts.last_output_line = std::string(76, ' ');
  }
  if (!ts.task_info_written) {
    write_screen(start_text);
    ts.task_info_written = true;
    ts.has_been_printed.clear();
  }
  if (ts.task_dyn_output) {
    std::string piece;
    auto show = [&](const std::string& p) {
      // This is a substring test: once "abcd" has been shown, a piece "bc" counts as printed too.
      if (ts.has_been_printed.find(p) != std::string::npos) return;
      write_screen_cr(p);
      write_screen_newline();
      if (ts.task_time_estimate_written) write_screen_cr(ts.last_output_line);
      ts.has_been_printed += p;
    };
    for (char c : *ts.task_dyn_output) {
      if (c == '$' || c == '\t') {
        if (!piece.empty()) show(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    // The last piece has no separator after it, so the loop has not shown it.
    if (!piece.empty()) show(piece);
    ts.task_dyn_output.reset();
  }
  const double now = second();
  const double elapsed = now - start;
  const double estimate = estimate_time();
  // A task that outruns its estimate shows 0 remaining: estimate 10, elapsed 12 gives 0, not -2.
  const double remaining = std::max(0.0, estimate - elapsed);
  std::string line = fixed_text("Estimated task time: " + trim_right(sec_min_hour(estimate)) +
                             ", Estimated remaining time: " + trim_right(sec_min_hour(remaining)),
                         76);
  // Tasks with both times at 5 seconds or less stay silent. After that the line is renewed when 5
  // seconds have passed, or at once when the estimate more than doubles: after 20, an estimate of
  // 45 is written immediately, while 35 waits.
  if ((elapsed > 5 || estimate > 5) &&
      (now - ts.last_output_time > 5 || estimate > 2 * ts.last_est_time)) {
    write_screen_cr(line);
    ts.last_output_time = now;
    ts.last_output_line = line;
    ts.task_time_estimate_written = true;
  }
  // Stored even when no line was written, so the doubling test compares with the previous call,
  // not with the previous line shown.
  ts.last_est_time = estimate;
}
}  // namespace

void time_estimator_write(int& status) {
  if (!ts.time_output || !ts.timer_enabled) return;
  estimator_output(ts.start_time, ts.date_text, status);
}

// Unlike time_estimator_write, this tests neither the output switch nor the timer switch, and it
// measures elapsed time from the caller's start.
void time_screen_output(double start, const std::string& text, int& status) {
  estimator_output(start, text, status);
}

// Starts a fresh tree and clock without a new task number or banner; the flags for text already
// written stay as they are.
void time_estimator_init(const std::string& text, int first, int current, int last,
                         int& status) {
  VdtInfo root;
  root.text = text;
  root.n_first = first;
  root.n_current = current;
  root.n_last = last;
  vdt_make_tree(root, status);
  ts.last_output_time = 0;
  ts.start_time = second();
}

void time_estimator_terminate() { vdt_kill_tree(); }

}  // namespace vexil::core
