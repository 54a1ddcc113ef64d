// core/messages.cpp — message and log system: classes and levels, the two
// thresholds, line composition and wrapping, log and result files, the error
// state, queued extra lines, terminal progress display and front-end answers.
#include "core/messages.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/clock.hpp"
#include "core/cps.hpp"
#include "core/warnings_summary.hpp"

namespace vexil::core {
namespace {

const char* const user_header[9] = {"", "", "INFO", "WARNING", "ERROR",
                                    "FATAL", "MESSAGE", "PROGRESS", "PROGRESS2"};
const char* const chan_header[9] = {"", "", "info", "warning", "error",
                                    "fatal", "message", "progress", "progress2"};

struct LsiState {
  bool info_enabled = true, message_enabled = true, warning_enabled = true, fatal_enabled = true;
  bool pending = false;  // a channel header is already in the answer being built
  bool fatal_flag = false, fatal_encountered = false;
  std::string queued;    // "$" + text per queued line
  int last_class = 1;    // completion memory of the last opened message
  bool last_warning = false;
  bool block_first = true;
  int block_level = -2;
  bool cr_used = false;  // an unfinished carriage-return line stands on the terminal
  int last_progress_len = 0;
  std::string source, text;  // current message
  int cls = 1;
};
LsiState st;

std::FILE* term_stream = nullptr;    // nullptr: stdout
std::FILE* log_stream = nullptr;
std::FILE* result_stream = nullptr;
bool log_owned = false, result_owned = false;
std::string contact_line =
    "Please report the error, with the files of the run, to the program support.";

std::FILE* term() { return term_stream ? term_stream : stdout; }

// Splits text at "$" and TAB; empty pieces are skipped.
std::vector<std::string> split_dollar(const std::string& text) {
  std::vector<std::string> pieces;
  std::string cur;
  for (char c : text) {
    if (c == '$' || c == '\t') {
      if (!cur.empty()) pieces.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) pieces.push_back(cur);
  return pieces;
}

// Word wrapping: each output line as built (leading blanks dropped, the
// separators after each word kept, one blank after the last word).
std::vector<std::string> wrap(const std::string& line, int width) {
  std::vector<std::string> out;
  auto sep = [](char c) { return c == ' ' || c == '\t'; };
  if (trim_right(line).empty()) {
    out.emplace_back(" ");
    return out;
  }
  std::string cur;
  std::size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && sep(line[i])) ++i;
    if (i >= n) break;
    std::size_t b = i;
    while (i < n && !sep(line[i])) ++i;
    std::string word = line.substr(b, i - b);
    std::size_t s = i;
    while (i < n && sep(line[i])) ++i;
    std::string gap = (i < n) ? line.substr(s, i - s) : std::string(" ");
    int cur_trim = static_cast<int>(trim_right(cur).size());
    bool has_nonblank = cur.find_first_not_of(" \t") != std::string::npos;
    if (has_nonblank && cur_trim + static_cast<int>(word.size()) >= width) {
      out.push_back(cur);
      cur.clear();
    }
    cur += word;
    cur += gap;
  }
  out.push_back(cur);
  return out;
}

void put_line(std::FILE* f, const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

void end_progress_line() {
  if (st.cr_used) {
    std::fputc('\n', term());
    st.cr_used = false;
    st.last_progress_len = 0;
  }
}

void terminal_wrapped(const std::string& line, int width) {
  end_progress_line();
  for (const auto& l : wrap(line, width)) put_line(term(), " " + trim_right(l));
}

void log_wrapped(const std::string& line, int width) {
  if (!lsi_active || !log_stream) return;
  for (const auto& l : wrap(line, width)) put_line(log_stream, l);
}

bool result_open() { return lsi_write_log && result_stream != nullptr; }

// The answer is sent at once: buffered lines out, header memory cleared, break polled.
void send_answer_now() {
  answer_send();
  st.pending = false;
  chan_waiting_data = false;
  lsi_break_issued = answer_break_poll();
}

// Sends a front-end progress message and the answer at once.
void front_end_progress(const std::string& text) {
  kal_lsi_send(" ", "PROGRESS", text);
  send_answer_now();
}

void append_channel_line(const std::string& composed) {
  if (!st.pending) {
    st.pending = true;
    std::string header = fixed_text(chan_header[st.cls], 132);
    if (answer_write(header.data(), header.size()) != 0 && lsi_active && log_stream)
      put_line(log_stream, "FATAL - CHAN_WRITE FAILED!");
  }
  std::string line = trim_right(composed.substr(0, std::min<std::size_t>(600, composed.size())));
  double len = static_cast<double>(line.size());
  answer_write(&len, sizeof len);
  answer_write(line.data(), line.size());
  chan_waiting_data = true;
}

// Composes and writes the current line (lsi_class, lsi_text) at its level.
void lsi_manager() {
  int level = lsi_level < 0 ? lsi_get_level(st.cls) : lsi_level;
  lsi_level = -2;
  if (level < lsi_threshold) return;
  std::string composed;
  if (st.cls == 1 || st.cls == 7 || st.cls == 8)
    composed = trim_right(st.text);
  else
    composed = std::string(user_header[st.cls]) + ": " + trim_right(st.text);
  if (level >= lsi_threshold_screen) {
    if (!lsi_background) {
      terminal_wrapped(composed, lsi_command_window_width);
    } else if (lsi_update_view_in_progress) {
      if (!st.pending) {
        st.pending = true;
        if (!lsi_disable_view_errors) lsi_fill_plotting_errors(chan_header[st.cls]);
      }
      if (!lsi_disable_view_errors) lsi_fill_plotting_errors(composed);
    } else {
      append_channel_line(composed);
    }
  }
  if (!lsi_screen_only) log_wrapped(composed, lsi_command_window_width);
}

void write_continuation(const std::string& text, int level) {
  st.cls = 1;
  st.text = text;
  lsi_level = level;
  lsi_manager();
}

}  // namespace

// ---- classes and levels ---------------------------------------------------------

int get_lsi_class(const std::string& w) {
  std::string t = trim_right(w);
  if (t.empty()) return 1;
  if (t == "INFORMATION" || t == "INFO" || t == "info" || t == "information") return 2;
  if (t == "WARNING" || t == "warning") return 3;
  if (t == "FATAL" || t == "fatal") return 4;
  if (t == "STOP" || t == "stop") return 5;
  if (t == "MESSAGE" || t == "message") return 6;
  if (t == "PROGRESS" || t == "progress") return 7;
  if (t == "PROGRESS2" || t == "progress2") return 8;
  return 4;
}

int lsi_get_level(int code) {
  switch (code) {
    case 2: return st.info_enabled ? 0 : -2;
    case 3: return st.warning_enabled ? 2 : -2;
    case 4: return st.fatal_enabled ? 3 : -2;
    case 5: return st.fatal_enabled ? 999 : -2;
    case 6: return st.message_enabled ? 1 : -2;
    case 7:
    case 8: return st.warning_enabled ? 2 : -2;
    default: return -2;
  }
}

// ---- the message call --------------------------------------------------------------

void kal_lsi_send(const std::string& routine, const std::string& class_word,
                  const std::string& text, int block_position) {
  const bool has_pos = block_position >= 0;
  if (has_pos && block_position != 0) {
    st.cls = 1;
  } else {
    int code = get_lsi_class(class_word);
    st.cls = code;
    st.last_class = code;
    st.last_warning = (code == 3);
    if (code == 4 || code == 5) st.fatal_flag = st.fatal_encountered = true;
  }
  const bool completes = !has_pos || block_position == 2;

  if (st.last_warning && chan_break_flag) {
    st.queued.clear();
    lsi_level = -2;
    return;
  }
  if ((st.last_class == 4 || st.last_class == 5) && error_trace_only) {
    // Lines queued for a suppressed message go with it, and so does its
    // internal-error note: the next message written is not the one it was for.
    if (completes) {
      st.queued.clear();
      internal_error = false;
    }
    lsi_level = -2;
    return;
  }

  st.source = fixed_text(routine, 32);
  st.text = text.substr(0, std::min<std::size_t>(600, text.size()));
  lsi_manager();
  if (st.last_warning) fill_summary_of_warnings(st.source, st.text);
  if (!completes) return;

  st.source = std::string(32, ' ');
  st.cls = 1;
  const int level = lsi_get_level(st.last_class);
  for (const auto& piece : split_dollar(st.queued)) {
    std::string line = trim_blanks_tabs(piece);
    if (line.empty()) continue;
    write_continuation(line, level);
    if (st.last_warning) fill_summary_of_warnings(" ", line);
  }
  st.queued.clear();

  if (internal_error) {
    const std::string note[4] = {" ", "An internal error has occured in the program.",
                                 contact_line, " "};
    for (const auto& line : note) {
      write_continuation(line, level);
      if (st.last_warning) fill_summary_of_warnings(" ", line);
    }
    internal_error = false;
  }

  if (!lsi_background) write_continuation(" ", level);

  if (lsi_background && lsi_cui_compute && (st.last_class == 2 || st.last_class == 3))
    send_answer_now();

  if (st.last_class == 4 || st.last_class == 5) error_trace_only = true;
  lsi_level = -2;
}

void kal_lsi_block(const std::string& routine, const std::string& class_word,
                   const std::string& text, const std::string& action) {
  const bool flush = trim_right(action) == "flush" || trim_right(action) == "FLUSH";
  if (st.block_first) {
    st.block_first = false;
    st.block_level = lsi_get_level(get_lsi_class(class_word));
    kal_lsi_send(routine, class_word, text, 0);
  } else {
    lsi_level = st.block_level;
    kal_lsi_send(" ", " ", text, flush ? 2 : 1);
  }
  st.block_first = flush;
}

bool kal_lsi_block_open() { return !st.block_first; }

void kal_lsi_error_line_add(const std::string& text) {
  std::string t = trim_blanks_tabs(text);
  if (!t.empty()) st.queued += "$" + t;
}
void kal_lsi_error_lines_clear() { st.queued.clear(); }
const std::string& kal_lsi_queued_lines() { return st.queued; }

bool kal_lsi_fatal_issued() { return st.fatal_flag; }
bool kal_lsi_fatal_encountered() { return st.fatal_encountered; }
void kal_lsi_fatal_remove() {
  st.fatal_flag = false;
  error_trace_only = false;
}

// ---- writers ------------------------------------------------------------------------

void write_screen(const std::string& text) {
  if (!lsi_background) {
    end_progress_line();
    put_line(term(), " " + trim_right(text));
  } else if (lsi_cui_compute) {
    front_end_progress("\n" + trim_right(text));
  }
}

void write_screen_na(const std::string& text) {
  std::string t = trim_right(text);
  if (!lsi_background) {
    for (char c : t) std::fputc(c, term());
    std::fflush(term());
  } else if (lsi_cui_compute) {
    front_end_progress(t);
  }
}

void write_screen_newline() {
  st.cr_used = false;
  if (!lsi_background) put_line(term(), " ");
}

void write_screen_cr(const std::string& text, bool last) {
  if (lsi_background && !lsi_cui_compute) return;
  std::string t = trim_right(text);
  int tl = static_cast<int>(t.size());
  std::string display = "\r " + t;
  if (!lsi_background) {
    if (tl < st.last_progress_len) display.append(st.last_progress_len - tl, ' ');
    std::fwrite(display.data(), 1, display.size(), term());
    if (last) std::fputc('\n', term());
    std::fflush(term());
  } else {
    kal_lsi_send(" ", "PROGRESS", st.cr_used ? display : "\n" + t);
    if (last) kal_lsi_send(" ", "PROGRESS", " ");
    send_answer_now();
  }
  if (last) {
    st.cr_used = false;
    st.last_progress_len = 0;
  } else {
    st.cr_used = true;
    st.last_progress_len = tl;
  }
}

void write_log(const std::string& text) {
  if (result_open()) put_line(result_stream, " " + trim_right(text));
}

void write_lsi(const std::string& text) {
  if (lsi_active && log_stream) put_line(log_stream, " " + trim_right(text));
}

void write_lsi_raw(const std::string& text) {
  if (lsi_active && log_stream) put_line(log_stream, " " + text);
}

void write_cps_split(const std::string& line, int width, const std::string& target) {
  if (trim_right(target) == "SCREEN") {
    if (!lsi_background) {
      terminal_wrapped(line, width);
    } else if (lsi_cui_compute) {
      for (const auto& l : wrap(line, width)) kal_lsi_send(" ", "PROGRESS", "\n" + trim_right(l));
      send_answer_now();
    }
    return;
  }
  if (!result_open()) return;
  for (const auto& l : wrap(line, width)) put_line(result_stream, " " + trim_right(l));
}

void write_lsi_cps_split(const std::string& line, int width) { log_wrapped(line, width); }

// ---- time stamps, files, customisation --------------------------------------------

std::string lsi_time_stamp_text(const std::string& word) {
  LocalTime t = local_now();
  char buf[128];
  std::snprintf(buf, sizeof buf, "Program %s at %2d:%02d:%02d on %2d %s %04d",
                trim_blanks_tabs(word).c_str(), t.hour, t.minute, t.second, t.day,
                month_names[(t.month - 1 + 12) % 12], t.year);
  return buf;
}

void kal_lsi_set_time_stamp(const std::string& word, bool to_result) {
  std::string line = lsi_time_stamp_text(word);
  if (to_result && result_open()) {
    put_line(result_stream, " " + line);
    put_line(result_stream, " ");
  }
  if (lsi_active && log_stream) put_line(log_stream, " " + line);
}

namespace {

// A log or result file opened, locked and not yet emptied.
struct StartFile {
  int fd = -1;
  bool created = false;  // this open made it
};

// Opens name for writing as it is: an earlier run's file is emptied only
// once the run is sure to start. False with errno set when it cannot be opened.
bool open_as_it_is(const std::string& name, StartFile& f) {
  f.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  f.created = f.fd >= 0;
  if (f.fd < 0 && errno == EEXIST) f.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  return f.fd >= 0;
}

bool is_regular(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Takes the run's lock of a regular file: false while another process holds
// it. The lock goes with the file's closing or the end of the process, however
// it ends; a file system without locks takes none. Devices and pipes (such as
// /dev/null for both files of many runs) are shared without a lock.
bool lock_for_the_run(const StartFile& f) {
  if (!is_regular(f.fd)) return true;
  while (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

// Gives up a file of a start that does not go on: closed, and removed when
// this start made it and it is still the file under the name.
void give_up(const std::string& name, StartFile& f) {
  if (f.fd < 0) return;
  struct stat mine{}, now{};
  if (f.created && ::fstat(f.fd, &mine) == 0 && ::stat(name.c_str(), &now) == 0 &&
      mine.st_dev == now.st_dev && mine.st_ino == now.st_ino)
    ::unlink(name.c_str());
  ::close(f.fd);
  f.fd = -1;
}

// The run's stream of a locked file, emptied now as a new file begins.
std::FILE* stream_of(StartFile& f) {
  if (is_regular(f.fd) && ::ftruncate(f.fd, 0) != 0) return nullptr;
  std::FILE* s = ::fdopen(f.fd, "w");
  if (s != nullptr) f.fd = -1;  // the stream's from now on
  return s;
}

}  // namespace

int kal_lsi_open_files() {
  if (log_owned && log_stream) std::fclose(log_stream);
  if (result_owned && result_stream) std::fclose(result_stream);
  log_stream = result_stream = nullptr;
  log_owned = result_owned = false;
  lsi_active = false;
  // Both files are opened and locked before either is emptied: a start that
  // cannot go on leaves an earlier run's files as they were, and one whose
  // file another run writes refuses rather than both writing into it.
  StartFile log, result;
  const auto refuse = [&](const std::string& text) {
    give_up(lsi_result_file_p, result);
    give_up(lsi_file_p, log);
    kal_lsi_send("KAL_CUI_CHAIN_FILE", "FATAL", text);
    return 1;
  };
  // A failed open says why on a line of its own (a name of any length stays whole there).
  const auto reason = [](const char* what, const std::string& name, int error) {
    kal_lsi_error_line_add("The " + std::string(what) + " " + trim(name) +
                           " cannot be opened: " + std::strerror(error != 0 ? error : EIO));
  };
  const char* const log_failed = "Could not open log file! (check protection attributes)";
  const char* const result_failed = "Could not open output file! (check protection attributes)";
  if (!open_as_it_is(lsi_file_p, log)) {
    reason("log file", lsi_file_p, errno);
    return refuse(log_failed);
  }
  if (!lock_for_the_run(log)) return refuse("Log file " + trim(lsi_file_p) + " is in use by another run");
  if (!open_as_it_is(lsi_result_file_p, result)) {
    reason("result file", lsi_result_file_p, errno);
    return refuse(result_failed);
  }
  if (!lock_for_the_run(result))
    return refuse("Result file " + trim(lsi_result_file_p) + " is in use by another run");
  log_stream = stream_of(log);
  if (log_stream == nullptr) {
    reason("log file", lsi_file_p, errno);
    return refuse(log_failed);
  }
  log_owned = true;
  lsi_active = true;
  result_stream = stream_of(result);
  if (result_stream == nullptr) {
    reason("result file", lsi_result_file_p, errno);
    give_up(lsi_result_file_p, result);
    kal_lsi_send("KAL_CUI_CHAIN_FILE", "FATAL", result_failed);
    return 1;
  }
  result_owned = true;
  return 0;
}

// Closes (or, when not owned, flushes) a result or log stream; a write that
// failed on the way or at the close ends the run with a FATAL on the screen.
void close_checked(std::FILE* f, bool owned, const char* what, const std::string& name) {
  bool failed = std::ferror(f) != 0;
  failed = (owned ? std::fclose(f) : std::fflush(f)) != 0 || failed;
  if (!failed) return;
  end_progress_line();
  put_line(term(), " FATAL: The " + std::string(what) + " " + trim(name) +
                       " could not be written completely");
  st.fatal_flag = true;
}

void kal_lsi_close_files() {
  if (result_stream) close_checked(result_stream, result_owned, "result file", lsi_result_file_p);
  result_stream = nullptr;
  result_owned = false;
  if (lsi_active && log_stream) {
    close_checked(log_stream, log_owned, "log file", lsi_file_p);
    log_stream = nullptr;
    log_owned = false;
  }
  lsi_active = false;
}

void kal_lsi_init() {
  lsi_file_p.clear();
  lsi_result_file_p.clear();
  lsi_kob_file_p.clear();
  st.queued.clear();
  warnings_summary_reset();
}

namespace {
// Whole-text integer (blanks around allowed); false when none.
bool parse_int(const std::string& value, long& out) {
  std::string t = trim_blanks_tabs(value);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(t.c_str(), &end, 10);
  if (errno != 0 || end == t.c_str() || *end != '\0') return false;
  out = v;
  return true;
}
}  // namespace

void kal_lsi_customize(const std::string& key_in, const std::string& value) {
  const std::string key = trim_right(key_in);
  const bool enable = trim_right(value) == "enable";
  if (key == "information") {
    st.info_enabled = enable;
  } else if (key == "message") {
    st.message_enabled = enable;
  } else if (key == "warning") {
    st.warning_enabled = enable;
  } else if (key == "fatal") {
    st.fatal_enabled = enable;
  } else if (key == "threshold") {
    if (lsi_background) return;
    long v = 0;
    if (!parse_int(value, v)) {
      kal_lsi_send("KAL_LSI_CUSTOMIZE", "WARNING", "Missing or illegal threshold value!");
      return;
    }
    lsi_threshold = static_cast<int>(std::min(4L, std::max(0L, v)));
  } else if (key == "com_window_width") {
    long v = 0;
    if (!parse_int(value, v) || v < 79 || v > 300) {
      kal_lsi_send("KAL_LSI_CUSTOMIZE", "FATAL", "Missing or illegal width ( 78<integer<301 )!");
      return;
    }
    lsi_command_window_width = static_cast<int>(v);
  }
}

void kal_lsi_flush() { st.pending = false; }

void kal_lsi_send_and_flush() {
  if (!lsi_background) return;
  send_answer_now();
}

void kal_lsi_enable_log() { lsi_write_log = true; }
void kal_lsi_disable_log() { lsi_write_log = false; }
void kal_lsi_de_escalate_on() { lsi_de_escalate_fatal = true; }
void kal_lsi_de_escalate_off() { lsi_de_escalate_fatal = false; }
void lsi_set_contact_line(const std::string& text) { contact_line = text; }
const std::string& lsi_contact_line() { return contact_line; }

// ---- streams ---------------------------------------------------------------------

void lsi_set_terminal_stream(std::FILE* f) { term_stream = f; }
void lsi_set_log_stream(std::FILE* f) {
  if (log_owned && log_stream && log_stream != f) std::fclose(log_stream);
  log_stream = f;
  log_owned = false;
  lsi_active = f != nullptr;
}
void lsi_set_result_stream(std::FILE* f) {
  if (result_owned && result_stream && result_stream != f) std::fclose(result_stream);
  result_stream = f;
  result_owned = false;
}
std::FILE* lsi_terminal_stream() { return term(); }
std::FILE* lsi_log_stream() { return log_stream; }
std::FILE* lsi_result_stream() { return result_stream; }

void lsi_reset_state() {
  st = LsiState{};
  lsi_set_terminal_stream(nullptr);
  lsi_set_log_stream(nullptr);
  lsi_set_result_stream(nullptr);
  lsi_threshold = -1;
  lsi_threshold_screen = 1;
  lsi_command_window_width = 80;
  lsi_level = -2;
  lsi_write_log = true;
  lsi_de_escalate_fatal = false;
  error_trace_only = false;
  internal_error = false;
  lsi_background = false;
  lsi_cui_compute = false;
  lsi_break_issued = false;
  lsi_screen_only = false;
  lsi_update_view_in_progress = false;
  lsi_disable_view_errors = false;
  chan_waiting_data = false;
  chan_break_flag = false;
  warnings_summary_reset();
}

}  // namespace vexil::core
