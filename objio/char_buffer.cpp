// objio/char_buffer.cpp — the setters' character buffer.
#include "objio/char_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace vexil::objio {
namespace {

// Composes a record in one string whose size is the capacity, while i_pos marks how much of it is
// in use. The add functions call make_room before they copy, because append writes at i_pos
// without checking bounds itself.
constexpr int kFirstCapacity = 500;

std::string p_data;  // the storage; its size is the capacity n_alloc
int i_pos = 0;       // characters written so far

// One doubling, keeping the written characters (the rest is undefined).
void double_once() {
  if (p_data.empty()) {
    p_data.assign(kFirstCapacity, ' ');
    return;
  }
  p_data.resize(p_data.size() * 2, ' ');
}

// Doubles as often as needed: at position 498 of 500, n = 8 needs 506, so the capacity becomes
// 1000. The sum is taken in long long so that a large n cannot overflow int.
void make_room(int n) {
  if (p_data.empty()) p_data.assign(kFirstCapacity, ' ');
  while (static_cast<long long>(p_data.size()) < static_cast<long long>(i_pos) + n) double_once();
}

void append(const char* data, int count) {
  if (count <= 0) return;
  std::memcpy(p_data.data() + i_pos, data, static_cast<std::size_t>(count));
  i_pos += count;
}

}  // namespace

void char_buf_init() {
  if (p_data.empty()) p_data.assign(kFirstCapacity, ' ');
  i_pos = 0;
}

void add_string_buf(std::string_view text, int n) {
  if (n <= 0) return;
  make_room(n);
  // A text shorter than n is not blank padded: "abc" with n = 10 moves the position by 3.
  const int count = std::min<long long>(n, static_cast<long long>(text.size()));
  append(text.data(), count);
}

void add_cps_buf(const std::string& text, int n) { add_string_buf(text, n); }

void add_num_buf(double value) {
  make_room(8);
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  append(bytes, 8);
}

std::string& get_pointer_buf() { return p_data; }
int get_pointer_pos() { return i_pos; }
void set_pointer_pos(int pos) {
  if (pos >= 0 && pos <= static_cast<int>(p_data.size())) i_pos = pos;
}
std::string_view char_buf_text() { return std::string_view(p_data).substr(0, static_cast<std::size_t>(i_pos)); }
int char_buf_capacity() { return static_cast<int>(p_data.size()); }
void realloc_buf() { double_once(); }

void char_buf_release() {
  // Swapping with a temporary gives the memory back, which clear() need not do.
  std::string().swap(p_data);
  i_pos = 0;
}

}  // namespace vexil::objio
