// core/messages.hpp — the message and log system: every report of the kernel
// goes through kal_lsi_send / kal_lsi_block.
#pragma once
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

}  // namespace vexil::core
