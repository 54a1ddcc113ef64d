// core/chan_interface.hpp — the channel to the graphical front end: a TCP
// client to a loopback address only, messages framed by a 4-byte count, one
// growable send buffer for the answer to the current command, the command
// exchange (answer the previous command, wait for the next) and the break poll.
//
// Every length the peer sends is checked before memory is taken for it; a
// closed or broken connection is remembered: nothing more is sent, the break
// poll reports a break and the next exchange fails, so the run ends.
//
// Main thread only (one connection, one send buffer, no locks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/answer_sink.hpp"

namespace vexil::core {

inline constexpr std::uint32_t kChanInitialCapacity = 1048576;
inline constexpr std::uint32_t kChanCapacityCap = 2146435072;

// Channel address text given after "background" (host:port).
inline std::string chan_init_string;
inline int chan_number = 0;

// ---- socket layer (status 0 success) ------------------------------------------------
// Connects to host:port. 1: no ":" in the text; 2: the host is not an IPv4
// loopback address, or the text is an IPv6 address (refused before any
// connection attempt); 3: connection failed;
// 4: the port is not a whole number from 1 to 65535 (no attempt either);
// 11: no send buffer. A line on standard error tells why.
int chan_init_slave(int channel, const std::string& address);
int chan_write(int channel, const void* data, std::int64_t n);   // 11: the buffer cannot grow
int chan_iwrite(int channel, const void* data, std::int64_t n);
int chan_fwrite(int channel, const void* data, std::int64_t n);
int chan_send(int channel);                   // one message; the buffer is emptied always
int chan_peek(int channel, int timeout_seconds);  // 0: a message can be read
// The count of the next message: status 0, 1 peer closed, 2 count out of range, errno.
int chan_wait(int channel, std::int64_t& length);
// Reads exactly n body bytes into body (grown as the bytes arrive).
int chan_read(int channel, std::int64_t n, std::vector<char>& body);
int chan_reset(int channel);                  // empties the send buffer
int chan_kbytes_in_write_buffer(int channel);
void chan_sleep(int milliseconds);
std::uint32_t chan_capacity();                // current send-buffer capacity
bool chan_connected();
bool chan_broken();                           // the peer closed, or a send/receive failed

// ---- channel interface ----------------------------------------------------------------
// Tells whether a received message ends the run.
using ChanEndsRun = std::function<bool(const std::string& message)>;
// Answers the previous command and returns the next one. 0, -1 no connection or
// no count, -2 a body that cannot be had. A message for which ends_run holds is
// answered "ok" before it is returned: the run ends on it, and no later
// exchange would answer it. Every other message is answered at the next
// exchange, with what its command left in the send buffer; without ends_run,
// every message is.
int kal_ici_send_receive(std::string& command, const ChanEndsRun& ends_run = nullptr);
bool chan_break();
bool chan_break_flag_hoisted();
int chan_local_buffer_init(int channel);
void chan_local_buffer_enqueue(int channel, const std::string& text);
void chan_local_buffer_dequeue(int channel, std::string& text);
bool chan_local_buffer_empty(int channel);

// Closes the connection (end of run, tests).
void chan_close();

// The answer sink of front-end mode.
class ChannelAnswerSink : public AnswerSink {
 public:
  int write(const void* data, std::size_t n) override;
  int send() override;
  bool poll_break() override;
  int kbytes_waiting() override;
};
ChannelAnswerSink& channel_answer_sink();

}  // namespace vexil::core
