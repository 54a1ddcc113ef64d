// objio/writer_buffer.cpp — the writer's output line and the text buffer.
#include "objio/writer_buffer.hpp"

#include <algorithm>

#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "objio/object_comments.hpp"

namespace vexil::objio {
namespace {

std::string out_buf;      // the current output line
std::string out_literal;  // one flag per character: '1' inside a value text
std::size_t line_start = 0;  // where the line being written starts in out_buf
bool out_allocated = false;

// A line-break marker outside a value text at position i of out_buf.
bool marker_at(std::size_t i) {
  return i + 2 < out_buf.size() && out_buf.compare(i, 3, "%&%") == 0 && out_literal[i] == '0' &&
         out_literal[i + 1] == '0' && out_literal[i + 2] == '0';
}

std::string p_data;       // the text buffer; size() is its capacity n_alloc
std::size_t i_pos = 0;

void send_line(int unit, const std::string& line) {
  if (unit < 1)
    core::write_screen(line);
  else
    core::kal_write_line(unit, line);
}

void append(std::string_view piece, int unit, bool no_wrap, bool literal) {
  if (!out_allocated) {
    out_buf.reserve(kWriteLineLimit);
    out_literal.reserve(kWriteLineLimit);
    out_allocated = true;
  }
  // The limit is for the line being written: a marker already waiting ended the
  // line before it, and one in the piece ends the piece's first line. Counting
  // the whole waiting text would move a comment that followed a value on its line
  // onto a line of its own, and so change what the written file reads back to.
  std::size_t head = piece.size();
  if (!literal) head = std::min(head, piece.find("%&%"));
  if (out_buf.size() - line_start + head > kWriteLineLimit && !no_wrap) flush_buf(unit);
  const std::size_t from = out_buf.size() < 2 ? 0 : out_buf.size() - 2;
  out_buf.append(piece);
  out_literal.append(piece.size(), literal ? '1' : '0');
  for (std::size_t i = std::max(from, line_start); i + 2 < out_buf.size(); ++i) {
    if (!marker_at(i)) continue;
    line_start = i + 3;
    i += 2;
  }
}

}  // namespace

void write_buf(std::string_view piece, int unit, bool no_wrap) {
  append(piece, unit, no_wrap, false);
}

void write_buf_literal(std::string_view piece, int unit, bool no_wrap) {
  append(piece, unit, no_wrap, true);
}

void write_buf_fixed(std::string_view text, std::size_t count, int unit, bool no_wrap) {
  std::string piece(text.substr(0, std::min(count, text.size())));
  piece.resize(count, ' ');
  append(piece, unit, no_wrap, false);
}

void flush_buf(int unit) {
  if (out_buf.empty()) return;
  if (unit == kWriteToTextBuffer) {
    text_buffer_append(out_buf);
  } else {
    // Each marker outside a value text ends a line there; the marker is not written.
    // Comment text outside value texts was stored escaped (object_comments.hpp).
    const std::size_t n = out_buf.size();
    std::size_t begin = 0;
    auto emit = [&](std::size_t end) {
      std::string gathered;
      std::size_t i = begin;
      while (i < end) {
        std::size_t j = i;
        const char flag = out_literal[i];
        while (j < end && out_literal[j] == flag) ++j;
        const std::string_view piece = std::string_view(out_buf).substr(i, j - i);
        if (flag == '0' && piece.find('%') != std::string_view::npos)
          gathered += comment_line_unescape(piece);
        else
          gathered += piece;
        i = j;
      }
      if (!gathered.empty()) send_line(unit, gathered);
    };
    std::size_t i = 0;
    while (i < n) {
      if (out_buf[i] == '%' && i + 2 < n && out_buf[i + 1] == '&' && out_buf[i + 2] == '%' &&
          out_literal[i] == '0') {
        emit(i);
        i += 3;
        begin = i;
        continue;
      }
      ++i;
    }
    emit(n);
  }
  out_buf.clear();
  out_literal.clear();
  line_start = 0;
}

std::size_t write_buf_length() { return out_buf.size(); }

void write_buf_discard() {
  out_buf.clear();
  out_literal.clear();
  line_start = 0;
}

void init_buf() {
  if (p_data.empty()) p_data.assign(500, ' ');
  i_pos = 0;
}

std::string_view text_buffer() { return std::string_view(p_data).substr(0, i_pos); }
std::size_t text_buffer_pos() { return i_pos; }
std::size_t text_buffer_capacity() { return p_data.size(); }

void text_buffer_append(std::string_view text) {
  if (p_data.empty()) p_data.assign(500, ' ');
  std::size_t capacity = p_data.size();
  while (capacity < i_pos + text.size()) capacity *= 2;
  if (capacity != p_data.size()) p_data.resize(capacity, ' ');
  p_data.replace(i_pos, text.size(), text);
  i_pos += text.size();
}

}  // namespace vexil::objio
