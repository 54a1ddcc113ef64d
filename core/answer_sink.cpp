// core/answer_sink.cpp — answer sink selection and the in-memory sink.
#include "core/answer_sink.hpp"

#include <cstring>

namespace vexil::core {
namespace {
// Routes answer bytes and break polls to the one selected sink, and decodes a message answer back
// into header and lines. The sink is not owned: it must stay alive until another one or nullptr is
// set.
AnswerSink* current_sink = nullptr;
}  // namespace

int BufferAnswerSink::write(const void* data, std::size_t n) {
  if (fail_writes > 0) {
    --fail_writes;
    return 11;
  }
  const char* p = static_cast<const char*>(data);
  buffer.insert(buffer.end(), p, p + n);
  return 0;
}

int BufferAnswerSink::send() {
  sent.push_back(std::move(buffer));
  // A moved-from vector has no guaranteed content; the clear makes the next answer start empty.
  buffer.clear();
  return 0;
}

void set_answer_sink(AnswerSink* sink) { current_sink = sink; }
AnswerSink* answer_sink() { return current_sink; }

int answer_write(const void* data, std::size_t n) {
  return current_sink ? current_sink->write(data, n) : 1;
}

int answer_send() { return current_sink ? current_sink->send() : 1; }

bool answer_break_poll() {
  if (chan_break_flag) return true;
  if (current_sink && current_sink->poll_break()) chan_break_flag = true;
  return chan_break_flag;
}

int answer_kbytes_waiting() { return current_sink ? current_sink->kbytes_waiting() : 0; }

// Expects a 132-byte header, then per line its length as a double and its bytes: the single line
// "hello" makes 132 + 8 + 5 = 145 bytes. A cut-off answer keeps the lines read so far, with ok
// false.
DecodedAnswer decode_message_answer(const std::vector<char>& bytes) {
  DecodedAnswer out;
  if (bytes.size() < 132) return out;
  std::string header(bytes.data(), 132);
  while (!header.empty() && header.back() == ' ') header.pop_back();
  out.header = header;
  std::size_t pos = 132;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < sizeof(double)) return out;
    double len = 0;
    std::memcpy(&len, bytes.data() + pos, sizeof(double));
    pos += sizeof(double);
    auto n = static_cast<std::size_t>(len);
    if (len < 0 || bytes.size() - pos < n) return out;
    out.lines.emplace_back(bytes.data() + pos, n);
    pos += n;
  }
  out.ok = true;
  return out;
}

}  // namespace vexil::core
