// edx/edx_errors.cpp — the EDX error buffer and the header's user text lines.
#include "edx/edx_errors.hpp"

#include <iostream>

#include "EDI/edi_files.hpp"

namespace vexil::edx {
namespace {
constexpr int line_width = 80;
std::vector<std::string> err_buff;  // room err_buff.size(); lines 1..no_error_mesgs held
int no_error_mesgs = 0;
bool err_buf_initialized = false;

std::string fit(const std::string& text, int width) {
  std::string line = text.substr(0, static_cast<std::size_t>(width));
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}
}  // namespace

void edivarutilerrbufadd(const std::string& text) {
  if (!err_buf_initialized) {
    err_buff.assign(10, std::string(line_width, ' '));
    no_error_mesgs = 0;
    err_buf_initialized = true;
  }
  ++no_error_mesgs;
  if (no_error_mesgs > static_cast<int>(err_buff.size())) err_buff.resize(err_buff.size() + 10, std::string(line_width, ' '));
  err_buff[no_error_mesgs - 1] = fit(text, line_width);
  if (edx_debug) std::cout << text << '\n';
}

std::string edx_error_msg_get(int width) {
  if (width <= 0) width = line_width;
  if (no_error_mesgs <= 0) return std::string(width, ' ');
  std::string line = err_buff[no_error_mesgs - 1];
  err_buff[no_error_mesgs - 1] = std::string(line_width, ' ');
  --no_error_mesgs;
  return fit(line, width);
}

void edivarutilerrbufreset() {
  no_error_mesgs = 0;
  if (err_buf_initialized)
    for (std::string& line : err_buff) line.assign(line_width, ' ');
}

int edx_error_buffer_room() { return static_cast<int>(err_buff.size()); }
int edx_error_buffer_count() { return no_error_mesgs; }

int edx_get_users_text_lines(int descriptor, std::vector<std::string>& lines) {
  constexpr int width = 1000;
  int count = 1, cut = 0;
  std::string first(width, ' ');
  std::vector<int> lens(1, 0);
  // The first query asks for one line: a header with more answers 1 with the count.
  if (edi_head_query_text(&descriptor, &count, first.data(), lens.data(), &cut, width) < 0) return 1;
  std::vector<std::string> text;
  if (count < 1) return 0;
  if (count == 1) {
    // A header's only line is returned as well (it was dropped before).
    text.push_back(first.substr(0, static_cast<std::size_t>(std::min(lens[0], width))));
  } else {
    std::string all(static_cast<std::size_t>(count) * width, ' ');
    lens.assign(static_cast<std::size_t>(count), 0);
    int n = count;
    if (edi_head_query_text(&descriptor, &n, all.data(), lens.data(), &cut, width) < 0) return 1;
    for (int i = 0; i < n; ++i)
      text.push_back(all.substr(static_cast<std::size_t>(i) * width,
                                static_cast<std::size_t>(std::min(lens[i], width))));
  }
  lines.clear();
  for (const std::string& t : text)
    if (t.size() > 1 && t.find_first_not_of(' ') != std::string::npos) lines.push_back(t);
  return 0;
}

}  // namespace vexil::edx
