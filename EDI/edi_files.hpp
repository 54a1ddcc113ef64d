// EDI/edi_files.hpp — flat interface: open, close and probe EDI files, status
// texts, and the file header. Numbers by address, text lengths by value after
// all other arguments; outputs cut without blank filling (result 1 when cut).
// Thread contract: main-thread only.
#pragma once
#include <cstdint>

extern "C" {
// Opens with "new", "old" or a 7-character word beginning "unk" (unknown).
int edi_file_open(int* descriptor, const char* name, const char* status, int name_len, int status_len);
int edi_file_close(const int* descriptor);                 // writes the file when changed
int edi_file_exist(const char* name, int name_len);        // 0, or -2
int edi_error(const int* descriptor, const int* status, char* message, int* message_len, int message_width);
// The text of what was wrong with the file of the last edi_file_open that failed
// ("" after one that succeeded); 1 when cut to the width.
int edi_open_error(char* message, int* message_len, int message_width);
int edi_head_query_stamp(const int* descriptor, char* version, int* version_len, char* format, int* format_len,
                         char* date_time, int* date_time_len, int version_width, int format_width,
                         int date_time_width);
int edi_head_put_stamp_format(const int* descriptor, const char* format, int format_len);
int edi_head_query_orig_tool(const int* descriptor, char* tool, int* tool_len, char* version, int* version_len,
                             int tool_width, int version_width);
int edi_head_put_orig_tool(const int* descriptor, const char* tool, const char* version, int tool_len,
                           int version_len);
int edi_head_query_orig_info(const int* descriptor, char* project, int* project_len, char* user, int* user_len,
                             char* affiliation, int* affiliation_len, int project_width, int user_width,
                             int affiliation_width);
int edi_head_put_orig_info(const int* descriptor, const char* project, const char* user, const char* affiliation,
                           int project_len, int user_len, int affiliation_len);
int edi_head_query_text(const int* descriptor, int* count, char* lines, int* line_lens, int* longest_cut,
                        int line_width);
int edi_head_put_text(const int* descriptor, const int* n, const char* lines, const int* line_lens,
                      const int* flags, int line_width);
int edi_head_remove_text(const int* descriptor, const int* first, const int* last);
}
