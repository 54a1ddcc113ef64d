// core/messages.hpp — the message and log system: every report of the kernel
// goes through kal_lsi_send / kal_lsi_block.
//
// Thread contract: main thread only. Worker threads of a parallel loop never
// report; they keep their failure in a LoopErrors (core/loop_errors.hpp), sent
// after the loop.
#pragma once
#include <cstdio>
#include <string>

#include "core/run_state.hpp"

namespace vexil::core {

// Sends one message: routine tag (upper case), class word ("INFO", "WARNING",
// "FATAL", "STOP", "MESSAGE", "PROGRESS", " " ...; unknown words count as FATAL),
// text. block_position -1: complete message; 0/1/2: first/middle/last block line.
void kal_lsi_send(const std::string& routine, const std::string& class_word,
                  const std::string& text, int block_position = -1);
// One line of a multi-line message; action "flush"/"FLUSH" closes the block.
void kal_lsi_block(const std::string& routine, const std::string& class_word,
                   const std::string& text, const std::string& action);
// Queues an extra line printed after the next completed message.
void kal_lsi_error_line_add(const std::string& text);
void kal_lsi_error_lines_clear();
const std::string& kal_lsi_queued_lines();  // the queue, "$" before each line
bool kal_lsi_block_open();                   // a kal_lsi_block block is not yet flushed
// Class word -> class code (1 continuation .. 8 progress2) and code -> level.
int get_lsi_class(const std::string& class_word);
int lsi_get_level(int class_code);
bool kal_lsi_fatal_issued();       // a FATAL/STOP since the last kal_lsi_fatal_remove
bool kal_lsi_fatal_encountered();  // a FATAL/STOP anywhere in this run
void kal_lsi_fatal_remove();       // clears the fatal flag and error_trace_only

void write_screen(const std::string& text);  // one trimmed terminal line
void write_log(const std::string& text);     // one line of the result file
void write_lsi(const std::string& text);     // one line of the log file
// Writes a line wrapped at width to "SCREEN" or (any other word) the result file.
void write_cps_split(const std::string& line, int width, const std::string& target);
// Object/class/message record in the result file.
void mess_log(const std::string& name, const std::string& class_name, const std::string& text);

int kal_lsi_open_files();    // opens log and result files; 0 on success
void kal_lsi_close_files();
void kal_lsi_init();

// ---- further terminal and file writers ---------------------------------------
void write_screen_na(const std::string& text);            // terminal text without line end
void write_screen_newline();                              // ends a progress line, empty line
void write_screen_cr(const std::string& text, bool last = false);  // rewrites one progress line
void write_lsi_cps_split(const std::string& line, int width);      // wrapped into the log file
// A line of the log file as written by the kernel's own writers: text as given
// (trailing blanks kept) after one leading blank, while the log is open.
void write_lsi_raw(const std::string& text);
// "Program <word> at hh:mm:ss on dd Month yyyy" to the log (and the result file).
void kal_lsi_set_time_stamp(const std::string& word, bool to_result);
std::string lsi_time_stamp_text(const std::string& word);  // that line's text
// "customize" settings: information/message/warning/fatal enable, threshold,
// com_window_width.
void kal_lsi_customize(const std::string& key, const std::string& value);
void kal_lsi_flush();              // the answer was sent: the next line starts a new header
void kal_lsi_send_and_flush();     // front end: sends the buffered answer now
void kal_lsi_enable_log();
void kal_lsi_disable_log();
void kal_lsi_de_escalate_on();
void kal_lsi_de_escalate_off();
// The contact line of the internal-error note.
void lsi_set_contact_line(const std::string& text);
const std::string& lsi_contact_line();

// ---- output streams ----------------------------------------------------------
// Terminal (default stdout), log and result streams. Setting a stream does not
// take ownership; nullptr for log or result marks that file as closed.
void lsi_set_terminal_stream(std::FILE* f);
void lsi_set_log_stream(std::FILE* f);      // also sets lsi_active
void lsi_set_result_stream(std::FILE* f);
std::FILE* lsi_terminal_stream();
std::FILE* lsi_log_stream();
std::FILE* lsi_result_stream();
// Back to the start-of-run state: flags, switches, queue, block and progress
// memory, warning summary; streams to stdout / closed (tests).
void lsi_reset_state();

}  // namespace vexil::core
