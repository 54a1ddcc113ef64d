// objio/char_buffer.hpp — one process-wide growable character buffer with a
// write position, in which the attribute setters compose object data records.
// 500 characters at the first start; the capacity doubles whenever an append
// needs more room and never shrinks. Numbers go in as the 8 bytes of a double
// in host order. Main thread only; one composition at a time.
#pragma once
#include <string>
#include <string_view>

namespace vexil::objio {

// Starts a composition: the first call allocates 500 characters, every call sets
// the position to 0 (the capacity is kept).
void char_buf_init();
// Makes room for n characters, then appends the first min(n, text length) of them.
void add_string_buf(std::string_view text, int n);
// The same for a dynamic string.
void add_cps_buf(const std::string& text, int n);
// Appends the 8 bytes of the value unchanged.
void add_num_buf(double value);
// The whole storage (capacity characters); positions 1..get_pointer_pos() are the text.
std::string& get_pointer_buf();
int get_pointer_pos();                 // characters written so far
void set_pointer_pos(int pos);         // for callers that wrote into the storage themselves
std::string_view char_buf_text();      // the composed characters
int char_buf_capacity();               // n_alloc (0 before the first start)
// Doubles the capacity once, keeping the characters written so far.
void realloc_buf();
// Frees the storage: the next start allocates 500 characters again (tests).
void char_buf_release();

}  // namespace vexil::objio
