// objio/writer_buffer.hpp — the writer's output line and the text buffer.
// Every piece the object writer produces is appended to one output line; a line
// ends before a piece that would make it longer than 110 characters (unless the
// piece is appended without wrap) and goes to a file unit, the console or the
// text buffer. To files and the console each "%&%" marker ends a line.
// Main thread only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vexil::objio {

// Destination codes of every writer routine.
inline constexpr int kWriteToTextBuffer = -1;  // the text buffer
inline constexpr int kWriteToConsole = 0;      // any value below 1 except -1
inline constexpr int kWriteLineLimit = 110;    // characters of one output line

// Appends the piece to the output line; ends the line first when it would exceed
// 110 characters and no_wrap is false. A piece is never split.
void write_buf(std::string_view piece, int unit, bool no_wrap = false);
// As write_buf for a value text: a "%&%" inside it is text, not a line break.
void write_buf_literal(std::string_view piece, int unit, bool no_wrap = false);
// The first count characters of a fixed-length text: the text blank padded or cut.
void write_buf_fixed(std::string_view text, std::size_t count, int unit, bool no_wrap = false);
// Ends the output line and sends it to the unit; an empty line sends nothing.
void flush_buf(int unit);
std::size_t write_buf_length();     // characters waiting on the output line
void write_buf_discard();           // drops the waiting characters (tests, error recovery)

// ---- text buffer (objects written with unit -1 for copies and argument texts)
// First call: allocates 500 characters; every call: the next text starts at 0.
void init_buf();
std::string_view text_buffer();           // the characters written since init_buf
std::size_t text_buffer_pos();            // i_pos: characters in use
std::size_t text_buffer_capacity();       // n_alloc (0 before the first use)
// Appends to the text buffer, doubling its capacity as needed (a flushed line).
void text_buffer_append(std::string_view text);

}  // namespace vexil::objio
