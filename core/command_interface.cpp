// core/command_interface.cpp — command words from the command sources.
#include "core/command_interface.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

#include "core/chan_interface.hpp"
#include "core/command_queue.hpp"
#include "core/command_tree.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"

namespace vexil::core {
namespace {

const char* const kUsageLine = "Usage: vexil9 [v9p-filename [out-filename [log-filename]]]";

// Paths every tree gets after the command-definition file.
const char* const kCustomizePaths[] = {
    "CUSTOMIZE LSI INFORMATION ENABLE", "CUSTOMIZE LSI INFORMATION DISABLE",
    "CUSTOMIZE LSI THRESHOLD",          "CUSTOMIZE LSI FATAL ENABLE",
    "CUSTOMIZE LSI FATAL DISABLE",      "CUSTOMIZE LSI WARNING ENABLE",
    "CUSTOMIZE LSI WARNING DISABLE",    "CUSTOMIZE LSI MESSAGE ENABLE",
    "CUSTOMIZE LSI MESSAGE DISABLE",    "CUSTOMIZE COM_WINDOW_WIDTH",
    "CUSTOMIZE DIRECTORY"};

std::string fixed(const std::string& s, size_t n) {
  std::string t = s.substr(0, std::min(s.size(), n));
  t.resize(n, ' ');
  return t;
}

struct CuiState {
  std::string command = std::string(kCuiCommandLength, ' ');
  std::string command_p;
  int l_command = 0;
  std::string next_command = std::string(kCuiNextCommandLength, ' ');
  std::string next_command_p;
  std::string prompt = fixed("KALCUI", kCuiCommandLength);
  std::string prompt_p;
  std::string command_file_p = "kal_cui.cmd";
  int comfile_unit = -1;
  int cuifile_unit = -1;
  bool active = false;
  bool prompt_cuifile_eof = false;
  bool init = true;
  bool background = false;
  bool input_ended = false;  // standard input is at its end: its QUIT ends the run
  // The QUIT that stands for the end of the command-input file, or of standard
  // input, was handed out; asked for another line, there is nothing to read.
  bool cmf_quit_given = false;
  bool terminal_quit_given = false;
  // The front end's channel was lost: nothing more comes from it.
  bool channel_lost = false;
  bool channel_quit_given = false;
  bool input_exhausted = false;  // the run ends: only blank words are left

  std::string input_buffer;
  int len_input_buffer = 0;
  int line_pos = 0;
  // The argument text is the rest of the buffer from rest_from; it is copied
  // out only when asked for or before the buffer changes, so that a line is
  // split into its words in one pass.
  bool rest_pending = false;
  int rest_from = 0;
  int root = 0;
  int pt_current_cmd = 0;
  int pt_new_cmd = 0;
  int blanks_to_return = 0;
};

CuiState st;
CuiTerminalReader terminal_reader;

// Line numbers of the command-input file as written in its messages.
std::string line_number_text(int n) { return std::to_string(n); }

// Reads the next record of the command-input file: 0 a record, -1 end of the
// file, positive a read failure.
int read_cmf_record(std::string& record) {
  int eof = 0, status = 0;
  get_cps_eor(st.cuifile_unit, record, eof, status);
  if (status != 0) return status;
  if (eof == -1 && record.empty()) return -1;
  text_file_line(record, cuifil_linnum == 0);
  return 0;  // a last line without a line end is still a record
}

// The line standing for the end of an input: QUIT the first time. When the
// command loop comes back for another line, that QUIT was not taken as the end
// of the run (the command tree makes another word of it) and the input has no
// more to give: the run ends with an ERROR, and only blank words follow, so
// that every block closes and the command loop returns. Handing out QUIT again
// would turn the loop for ever, writing the echo to the log each time.
void end_of_input_line(bool& quit_given, std::string& line) {
  if (!quit_given) {
    quit_given = true;
    line = "QUIT";
    return;
  }
  kal_lsi_send("KAL_CUI_GET_COMLINE", "ERROR",
               "End of the command input: QUIT was not taken as a command, the run ends");
  st.input_exhausted = true;
  line = " ";
}

bool first_word_is_quit(const std::string& record) {
  int pos = 1, len = 0;
  std::string word;
  next_substring_p_p(record, " ", pos, word, len);
  return len > 0 && to_upper(word) == "QUIT";
}

// Terminal: one line from standard input; false at the end of the input.
bool read_terminal_line(std::string& line) {
  if (terminal_reader) return terminal_reader(line);
  line.clear();
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The closing step of the command-input file: the terminal takes over, or a
// project run ends. Returns true with line set when the run should end.
bool close_command_input(bool any_record_read, std::string& line) {
  if (st.cuifile_unit > 0) kal_close(st.cuifile_unit);
  st.cuifile_unit = -1;
  cui_file_open = false;
  if (v9p_flag) {
    line = "QUIT";
    return true;
  }
  if (any_record_read && kal_lsi_fatal_issued()) {
    kal_lsi_block("KAL_CUI_GET_COMLINE", "INFORMATION", " ", "start");
    kal_lsi_block("KAL_CUI_GET_COMLINE", "INFORMATION",
                  "Cmf file closed. " + line_number_text(cuifil_linnum) + " line(s) processed",
                  "flush");
  }
  return false;
}

// After a FATAL: reports it and skips to the next record whose first word is
// QUIT. Returns true with that record in line; false when the file ended
// (then it is closed, line may be "QUIT" in a project run).
bool fatal_skip(std::string& line, bool& end_run) {
  error_trace_only = false;
  kal_lsi_block("KAL_CUI_GET_COMLINE ", "FATAL", " ", "start");
  kal_lsi_block("KAL_CUI_GET_COMLINE ", "FATAL",
                "Line " + line_number_text(cuifil_linnum) + " in Cmf-file caused fatal error.",
                "append");
  kal_lsi_block("KAL_CUI_GET_COMLINE ", "FATAL", "Remaining commands in file not processed!",
                "flush");
  std::string record;
  while (read_cmf_record(record) == 0) {
    ++cuifil_linnum;
    upcase_cps(record);
    adjustl_cps(record);
    if (first_word_is_quit(record)) {
      line = record;
      return true;
    }
  }
  end_run = close_command_input(cuifil_linnum > 0, line);
  return false;
}

// One command line of the command-input file; false when the file is closed
// and the terminal takes over (line set when a project run ends instead).
bool cmf_line(std::string& line, bool& end_run) {
  end_run = false;
  if (kal_lsi_fatal_issued()) return fatal_skip(line, end_run);
  std::string record;
  while (true) {
    const int rc = read_cmf_record(record);
    if (rc != 0) {
      // End of the file (or a read failure) reads as QUIT unless "prompt" asked
      // for the terminal.
      if (st.prompt_cuifile_eof) {
        end_run = close_command_input(cuifil_linnum > 0, line);
        return false;
      }
      ++cuifil_linnum;
      end_of_input_line(st.cmf_quit_given, line);
      return true;
    }
    ++cuifil_linnum;
    adjustl_cps(record);
    if (len_trim_cps(record) == 0) continue;
    if (record.compare(0, 2, "//") == 0 || record[0] == '#') continue;
    const size_t comment = record.find("//");
    if (comment != std::string::npos)
      record.replace(comment, std::string::npos, record.size() - comment, ' ');
    if (len_trim_cps(record) == 0) continue;
    break;
  }
  // Continuation: a last non-blank "&" joins the next record as read.
  while (true) {
    const int last = len_trim_cps(record);
    if (last == 0 || record[last - 1] != '&') break;
    std::string next;
    const int rc = read_cmf_record(next);
    ++cuifil_linnum;
    if (rc != 0 || len_trim_cps(next) == 0) {
      kal_lsi_send("KAL_CUI_GET_COMLINE", "FATAL",
                   "Login command file line " + line_number_text(cuifil_linnum) +
                       " illegal continuation!");
      break;
    }
    // In place: copying the growing record for every line made long chains quadratic.
    record.resize(static_cast<std::size_t>(last - 1));
    record += ' ';
    record += next;
  }
  if (kal_lsi_fatal_issued()) return fatal_skip(line, end_run);
  line = record;
  return true;
}

void log_echo(const std::string& line) {
  if (lsi_active && !lsi_background) write_lsi_raw(trim(st.prompt) + trim_right(line));
}

}  // namespace

// ---- state access ---------------------------------------------------------------
const std::string& cui_command() { return st.command; }
const std::string& cui_command_p() { return st.command_p; }
int cui_l_command() { return st.l_command; }
namespace {
void settle_rest() {
  if (!st.rest_pending) return;
  st.rest_pending = false;
  std::string rest = st.input_buffer.substr(static_cast<std::size_t>(st.rest_from - 1));
  adjustl_cps(rest);
  st.next_command = fixed(rest, kCuiNextCommandLength);
  st.next_command_p = std::move(rest);
}
}  // namespace

const std::string& cui_next_command() {
  settle_rest();
  return st.next_command;
}
const std::string& cui_next_command_p() {
  settle_rest();
  return st.next_command_p;
}
const std::string& cui_prompt() { return st.prompt; }
const std::string& cui_prompt_p() { return st.prompt_p; }
void cui_set_prompt(const std::string& root_word) { st.prompt = fixed(root_word, kCuiCommandLength); }
const std::string& cui_command_file_p() { return st.command_file_p; }
void cui_set_command_file(const std::string& name) { st.command_file_p = name; }
bool cui_active() { return st.active; }
int cui_cuifile_unit() { return st.cuifile_unit; }
bool cui_prompt_cuifile_eof() { return st.prompt_cuifile_eof; }
void cui_set_prompt_cuifile_eof(bool on) { st.prompt_cuifile_eof = on; }
int cui_current_level() { return st.pt_current_cmd; }
int cui_comtree_root() { return st.root; }
bool cui_input_exhausted() { return st.input_exhausted; }
void cui_set_terminal_reader(CuiTerminalReader reader) { terminal_reader = std::move(reader); }

void cui_close_command_input() {
  if (st.cuifile_unit > 0) kal_close(st.cuifile_unit);
  st.cuifile_unit = -1;
  cui_file_open = false;
}

int cui_reopen_command_input() {
  cui_close_command_input();
  int unit = -1, status = 0;
  kal_open_read(cui_file_p, "formatted", unit, status);
  if (status == 0) {
    st.cuifile_unit = unit;
    cui_file_open = true;
    cuifil_linnum = 0;
    st.cmf_quit_given = false;
  }
  return status;
}

// ---- operations ------------------------------------------------------------------
void kal_cui_set_default(bool& ok) {
  ok = true;
  if (st.comfile_unit > 0) kal_close(st.comfile_unit);
  if (st.cuifile_unit > 0) kal_close(st.cuifile_unit);
  st = CuiState{};
  cui_file_open = false;
  cui_file_p = "kal_cui.lgi";
  cuifil_linnum = 0;
}

void kal_cui_chain_file(bool& ok, int& status) {
  ok = true;
  status = 0;
  // The definition and command-input files are opened before the log and
  // result files: a start that cannot run leaves an earlier run's files as
  // they were, and says why on the screen.
  int unit = -1, st_open = 0;
  kal_open_read(st.command_file_p, "formatted", unit, st_open);
  if (st_open != 0) {
    st.active = false;
    lsi_threshold = 0;
    kal_lsi_block("KAL_CUI_CHAIN_FILE", "FATAL", "Could not open command file!", "start");
    kal_lsi_block("KAL_CUI_CHAIN_FILE", "FATAL", "COMMAND FILE: " + st.command_file_p, "flush");
    ok = false;
    return;
  }
  st.comfile_unit = unit;
  st.active = true;

  int input_unit = -1;
  if (!lsi_background) {
    kal_open_read(cui_file_p, "formatted", input_unit, st_open);
    if (st_open != 0) {
      input_unit = -1;
      if (kal_nargs() > 1) {
        kal_lsi_error_line_add(kUsageLine);
        kal_lsi_send("KAL_CUI_CHAIN_FILE", "FATAL", "File " + cui_file_p + " not found!");
        ok = false;
        return;
      }
    }
  }

  status = kal_lsi_open_files();
  if (status != 0) {
    if (input_unit > 0) kal_close(input_unit);
    return;
  }
  if (!lsi_background) {
    if (input_unit > 0) {
      st.cuifile_unit = input_unit;
      write_screen("Cmf file: " + cui_file_p);
      cui_file_open = true;
    } else {
      cui_file_open = false;
      kal_lsi_send("KAL_CUI_CHAIN_FILE", "MESSAGE", "No vqz or cmf file found!");
    }
  }
  write_screen("Out file: " + lsi_result_file_p);
  if (lsi_active) write_screen("Log file: " + lsi_file_p);
}

const char* kal_cui_usage_line() { return kUsageLine; }

void kal_cui_prompt_update(int node, int root) {
  std::vector<int> path;
  for (int n = node; n != 0; n = tnode_parent_val(n)) {
    path.push_back(n);
    if (n == root || tnode_parent_val(n) == n) break;
  }
  std::string prompt;
  for (auto it = path.rbegin(); it != path.rend(); ++it) prompt += trim(tnode_info_val(*it)) + ">";
  st.prompt_p = prompt;
  st.prompt = fixed(prompt, kCuiCommandLength);
}

void kal_cui_manager_init() {
  const std::string root_word = trim(st.prompt);
  if (st.active) {
    st.root = kal_cui_load_commands(st.comfile_unit, root_word);
    st.comfile_unit = -1;
    for (const char* path : kCustomizePaths) kal_cui_append_command(st.root, path, root_word);
  } else {
    lsi_threshold = 0;
    kal_lsi_send("KAL_CUI_MAN._INIT", "FATAL", "CUI CRIPPLED - IMPROPER INITIALISATION");
    tree_init();
    st.root = tree_make(root_word);
    kal_cui_append_command(st.root, "QUIT", root_word);
  }
  st.pt_current_cmd = st.root;
  st.pt_new_cmd = st.root;
  kal_cui_prompt_update(st.root, st.root);
  st.line_pos = 0;
  st.blanks_to_return = 0;
  settle_rest();
  st.input_buffer.clear();
  st.init = false;
  st.prompt_cuifile_eof = false;
}

void kal_cui_query_manager(int node) {
  tnode_print_childs(node, -1);
  if (lsi_active) {
    const std::vector<std::string> records = tnode_listing_records(node);
    // write_lsi_raw puts the record's leading blank itself.
    for (const std::string& r : records) write_lsi_raw(r.empty() ? r : r.substr(1));
  }
}

void kal_cui_get_comline(std::string& line) {
  line.clear();
  // Each command line reports its own errors: the trace-only silence covers
  // the follow-ups of one failing command, never the lines after it (a
  // command error, or a level left open, ends no top-level command).
  error_trace_only = false;
  if (st.input_exhausted) {
    line = " ";
    return;
  }
  // 1. A compute takes its lines from the internal command queue.
  if (lsi_cui_compute) {
    if (lsi_break_issued || kal_lsi_fatal_issued()) {
      delete_command_queue();
      lsi_cui_compute = false;
      lsi_break_issued = false;
      return;
    }
    std::optional<std::string> queued;
    if (get_command_from_queue(queued) != 0) {
      task_finished = true;
      task_increment_enabled = true;
      task_message_enabled = true;
      time_end();
      lsi_break_issued = false;
      lsi_cui_compute = false;
      return;
    }
    line = queued.value_or("");
    log_echo(line);
    return;
  }
  // 2. Front-end mode: the next command from the channel; a lost channel ends the run.
  // The previous answer has gone out, so the next message starts a new header.
  if (lsi_background) {
    if (!st.channel_lost) {
      // A message that ends the run is answered "ok" at once: no later
      // exchange answers it. Below the root "quit" is a command error, and a
      // word that only begins like an end word ("quitx") is another command
      // or a command error: each is answered for itself at the next exchange.
      const int received = kal_ici_send_receive(line, cui_line_ends_run);
      kal_lsi_flush();
      if (received == 0) {
        log_echo(line);
        return;
      }
      kal_lsi_send("KAL_CUI_GET_COMLINE", "FATAL", "Channel receive failed!");
      st.channel_lost = true;
    }
    // As at the end of the terminal's input: blank words close a command
    // left unfinished, then QUIT ends the run (a QUIT taken as the rest of a
    // command would else be asked for again and again).
    line = " ";
    if (st.pt_current_cmd == st.root || st.pt_current_cmd == 0) {
      st.input_ended = true;
      end_of_input_line(st.channel_quit_given, line);
    }
    return;
  }
  // 3. Command-input file.
  if (cui_file_open) {
    bool end_run = false;
    if (cmf_line(line, end_run)) {
      if (!st.input_exhausted) log_echo(line);
      return;
    }
    if (end_run) return;
  }
  // 4. Terminal. The end of the input closes the open levels with blank words
  // and then reads as QUIT, so a batch run never spins on empty lines.
  write_screen_na(" " + trim(st.prompt));
  if (read_terminal_line(line)) {
    st.terminal_quit_given = false;
  } else {
    const bool at_root = st.pt_current_cmd == st.root || st.pt_current_cmd == 0;
    line = " ";
    if (at_root) {
      st.input_ended = true;
      end_of_input_line(st.terminal_quit_given, line);
    }
    std::fputc('\n', lsi_terminal_stream());
    std::fflush(lsi_terminal_stream());
    if (st.input_exhausted) return;
  }
  if (line.empty()) line = " ";
  log_echo(line);
}

bool cui_word_ends_run(const std::string& word) {
  const std::string w = to_lower(trim(word));
  return w == "quit" || w == "exit" || w == "finito" || w == "stop" || w == "bye";
}

bool cui_line_ends_run(const std::string& line) {
  if (st.init || st.root == 0) return false;
  if (st.pt_current_cmd != st.root && st.pt_current_cmd != 0) return false;
  // The first word, scanned and matched at the root as kal_cui_manager does.
  const std::string buffer = line + "  ";
  int pos = 1, len = 0;
  std::string word;
  next_substring_p_p(buffer, " ", pos, word, len);
  if (len <= 0) return false;
  upcase_cps(word);
  int child = 0, found = 0;
  return tnode_ischild(st.root, word, child, found) && cui_word_ends_run(word);
}

void kal_cui_manager() {
  if (st.init) {
    kal_lsi_set_time_stamp("started", true);
    kal_cui_manager_init();
  }
  st.background = lsi_background;
  while (true) {
    // 2. A new line, unless blank words are still owed for blocks of the last one.
    if (st.line_pos == 0) {
      settle_rest();
      st.input_buffer.clear();
      st.line_pos = 1;
      if (st.blanks_to_return == 0) {
        std::string line;
        kal_cui_get_comline(line);
        st.input_buffer = line + "  ";
        st.len_input_buffer = static_cast<int>(st.input_buffer.size());
        st.pt_new_cmd = st.pt_current_cmd;
      }
    }
    // 3. Next word.
    int pos = st.line_pos, len = 0;
    std::string word;
    next_substring_p_p(st.input_buffer, " ", pos, word, len);
    st.line_pos = pos;
    st.l_command = len;
    if (len <= 0) word = " ";
    upcase_cps(word);
    st.command_p = word;
    st.command = fixed(word, kCuiCommandLength);
    // 4. Rest of the line.
    if (st.line_pos >= 1 && st.line_pos < st.len_input_buffer) {
      st.rest_pending = true;
      st.rest_from = st.line_pos;
    }
    // 5. Blank word: end of a block.
    if (len <= 0) {
      if (st.blanks_to_return > 0) {
        --st.blanks_to_return;
      } else {
        st.pt_current_cmd = tnode_parent_val(st.pt_current_cmd);
        if (st.pt_current_cmd == 0) st.pt_current_cmd = st.root;
        kal_cui_prompt_update(st.pt_current_cmd, st.root);
      }
      st.line_pos = 0;
      return;
    }
    // 6. The first child of this level beginning with the word.
    std::string matched = word;
    int child = 0, found = 0;
    if (tnode_ischild(st.pt_new_cmd, matched, child, found)) {
      st.command = matched;
      st.pt_new_cmd = child;
      ++st.blanks_to_return;
      if (tnode_child_val(child) != 0) {
        int p2 = st.line_pos, l2 = 0;
        std::string w2;
        next_substring_p_p(st.input_buffer, " ", p2, w2, l2);
        if (l2 > 0) return;
        st.pt_current_cmd = child;
        kal_cui_prompt_update(child, st.root);
        st.blanks_to_return = 0;
        st.line_pos = 0;
        return;
      }
      --st.blanks_to_return;
      st.line_pos = 0;
      return;
    }
    // 7. No match: query, help, or an error; the rest of the line is dropped.
    // The QUIT entered at the end of the input ends the run whatever the
    // table holds: nothing more can be read.
    if (st.input_ended && word == "QUIT") {
      st.command = fixed(word, kCuiCommandLength);
      st.line_pos = 0;
      return;
    }
    if (word[0] == '?') {
      if (!st.background) {
        int p2 = st.line_pos, l2 = 0;
        std::string w2;
        next_substring_p_p(st.input_buffer, " ", p2, w2, l2);
        if (l2 > 0)
          write_screen("Query on specific subject not implemented!");
        else
          kal_cui_query_manager(st.pt_current_cmd);
      }
    } else if (word != "HELP") {
      kal_lsi_send("KAL_CUI_MANAGER", "FATAL", "Command error >" + word + "<");
    }
    st.line_pos = 0;
  }
}

// Each nesting word of the CUSTOMIZE paths reads words until its own blank
// word, so the block ends on the level where it began.
void kal_cui_customize() {
  auto next = [] {
    kal_cui_manager();
    return to_lower(trim(st.command));
  };
  for (std::string word = next(); !word.empty(); word = next()) {
    if (word == "lsi") {
      for (std::string what = next(); !what.empty(); what = next()) {
        if (what == "threshold") {
          kal_lsi_customize("threshold", trim(cui_next_command()));
        } else if (what == "information" || what == "message" || what == "warning" ||
                   what == "fatal") {
          for (std::string value = next(); !value.empty(); value = next())
            kal_lsi_customize(what, value);
        }
      }
    } else if (word == "com_window_width") {
      kal_lsi_customize("com_window_width", trim(cui_next_command()));
    } else if (word == "directory") {
      int status = 0;
      kal_chdir(trim(cui_next_command()), status);
      if (status != 0)
        kal_lsi_send("KAL_CUI_CUSTOMIZE", "FATAL", "Incorrect or missing path name");
    }
  }
}

void kal_cui_close() {
  kal_lsi_set_time_stamp("stopped", true);
  kal_lsi_close_files();
  if (st.cuifile_unit > 0) kal_close(st.cuifile_unit);
  st.cuifile_unit = -1;
  if (st.comfile_unit > 0) kal_close(st.comfile_unit);
  st.comfile_unit = -1;
  st.active = false;
  cui_file_open = false;
  lsi_active = false;
}

}  // namespace vexil::core
