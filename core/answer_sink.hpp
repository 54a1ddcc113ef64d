// core/answer_sink.hpp — where the answer to the graphical front end is built:
// a byte sink with send and break-poll, replaced by the real channel later.
//
// Thread contract: main thread only (one answer is built at a time).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace vexil::core {

class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  virtual int write(const void* data, std::size_t n) = 0;  // appends; 0 on success
  virtual int send() = 0;                                  // sends what was appended
  virtual bool poll_break() = 0;                           // true when a "break" arrived
  virtual int kbytes_waiting() { return 0; }               // KiB appended and not yet sent
};

// Keeps every byte in memory; each send moves the buffer to the sent list.
class BufferAnswerSink : public AnswerSink {
 public:
  int write(const void* data, std::size_t n) override;
  int send() override;
  bool poll_break() override { return break_requested; }
  int kbytes_waiting() override { return static_cast<int>(buffer.size() / 1024); }
  std::vector<char> buffer;                  // not yet sent
  std::vector<std::vector<char>> sent;       // one entry per send
  bool break_requested = false;
  int fail_writes = 0;                       // that many next writes fail (status 11)
};

// Front-end channel flags: answer data waiting in the buffer; a "break" arrived.
inline bool chan_waiting_data = false;
inline bool chan_break_flag = false;

void set_answer_sink(AnswerSink* sink);  // nullptr: no front end (writes fail)
AnswerSink* answer_sink();
int answer_write(const void* data, std::size_t n);   // status 1 without a sink
int answer_send();                                    // status 1 without a sink
bool answer_break_poll();                             // break poll; sets chan_break_flag
int answer_kbytes_waiting();                          // KiB waiting in the answer (0 without a sink)

// One message-line answer decoded: header word and lines (tests and tools).
struct DecodedAnswer {
  std::string header;                // trailing blanks removed
  std::vector<std::string> lines;
  bool ok = false;                   // framing was complete
};
DecodedAnswer decode_message_answer(const std::vector<char>& bytes);

}  // namespace vexil::core
