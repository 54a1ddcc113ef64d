// edx/edx_errors.hpp — the EDX error buffer: a stack of 80-character message
// lines into which the EDX routines put the text of a failure; the caller that
// shows the failure takes the newest line. Also the reader of the free user
// text lines of an EDI file header.
// Thread contract: main-thread only (module state without a lock).
#pragma once
#include <string>
#include <vector>

namespace vexil::edx {

inline bool edx_debug = false;  // echo of every pushed text on standard output

// Pushes one message (cut or blank padded to 80 characters).
void edivarutilerrbufadd(const std::string& text);
// Pops the newest message, cut or padded to width characters (0: the 80 of
// the line); blank when the buffer is empty.
std::string edx_error_msg_get(int width = 0);
// Empties the buffer (the room stays).
void edivarutilerrbufreset();
// Room of the buffer in lines and number of messages held.
int edx_error_buffer_room();
int edx_error_buffer_count();

// The user text lines of the header of the file of a descriptor that are not
// blank and longer than one character; 1 when a header query fails (lines
// untouched), else 0.
int edx_get_users_text_lines(int descriptor, std::vector<std::string>& lines);

}  // namespace vexil::edx
