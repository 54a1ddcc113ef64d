// core/chan_interface.cpp — the front-end channel.
#include "core/chan_interface.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <chrono>

#include "core/cps.hpp"
#include "core/messages.hpp"

namespace vexil::core {
namespace {

// Exchanges length-prefixed messages with the front end over one loopback TCP connection. Answers
// collect in a send buffer through chan_write and leave as one message in chan_send; chan_wait
// takes the count of an incoming message, and chan_read must then take its body.
// kal_ici_send_receive drives the cycle: it connects on the first call, and on later calls first
// answers the previous command and then waits for the next. While a command runs, chan_break looks
// for a "break" and queues other messages locally. All of this shares the file-level state below,
// without locks.
int sock = -1;
// Set when a transfer fails or the framing is lost; from then on peek, wait and send return 1 at
// once. The connected flag stays true, so kal_ici_send_receive does not reconnect by itself: only
// chan_close leads back to a fresh connection.
bool broken = false;
std::vector<char> send_buffer;  // the data bytes (the count is sent in front of them)
std::uint32_t capacity = 0;
std::vector<char> receive_buffer(1);
bool connected = false;
bool write_failed = false;      // an answer was lost because the buffer could not grow
std::deque<std::string> local_queues[3];
bool local_ready[3] = {false, false, false};

bool is_loopback(const sockaddr_in& a) { return (ntohl(a.sin_addr.s_addr) >> 24) == 127; }

// Loopback addresses only: a numeric 127.x.y.z or a name every IPv4 address of
// which is a loopback address.
int loopback_address(const std::string& host, int port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return is_loopback(out) ? 0 : 2;
  // The only name that reaches the resolver is "localhost"; any other text that is not a numeric
  // address is refused with 2. Status 4 is kept for a failed lookup, which chan_init_slave reports
  // as an unknown host.
  if (host != "localhost") return 2;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return 4;
  int status = 0;
  bool first = true;
  for (addrinfo* p = list; p != nullptr; p = p->ai_next) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
    if (!is_loopback(*a)) status = 2;
    if (first) out.sin_addr = a->sin_addr;
    first = false;
  }
  freeaddrinfo(list);
  return status;
}

// The port of an address: the whole text a decimal number from 1 to 65535
// (a sign, a letter, an empty text or a larger number is no port).
bool port_number(const std::string& text, int& port) {
  if (text.empty()) return false;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // "70000" is refused at its fifth digit, while leading zeros pass: "0080" gives 80. The port
    // is assigned only on success.
    if (value > 65535) return false;  // stops before the number could overflow
  }
  if (value < 1) return false;
  port = static_cast<int>(value);
  return true;
}

// An IPv6 address text: bracketed ("[::1]:5000", "[::1]"), or bare with or
// without a port behind its last ":" ("::1", "::1:5000"). The channel takes
// IPv4 addresses only; such a text is no host and port.
bool ipv6_address(const std::string& address) {
  if (!address.empty() && address.front() == '[') return true;
  in6_addr a{};
  if (inet_pton(AF_INET6, address.c_str(), &a) == 1) return true;
  const size_t last = address.rfind(':');
  return last != std::string::npos && inet_pton(AF_INET6, address.substr(0, last).c_str(), &a) == 1;
}

// Receives exactly n bytes at dst; 0, 1 peer closed, else errno.
int receive_bytes(char* dst, std::size_t n) {
  // A stream may deliver a message in pieces, so the loop goes on until n bytes are there. Any
  // failure marks the channel broken, because a message read halfway leaves the next count at an
  // unknown place.
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(sock, dst + got, n - got, 0);
    if (r == 0) {
      broken = true;
      return 1;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      std::fprintf(stderr, "Failed to receive! %s\n", std::strerror(e));
      broken = true;
      return e != 0 ? e : 5;
    }
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int send_bytes(const char* data, std::size_t n) {
  std::size_t sent = 0;
  while (sent < n) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE would by
    // default end the process.
    const ssize_t r = ::send(sock, data + sent, n - sent, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      std::fprintf(stderr, "Failed to send! %s\n", std::strerror(e));
      broken = true;
      return e != 0 ? e : 5;
    }
    sent += static_cast<std::size_t>(r);
  }
  return 0;
}

void append_record(const char* text) {
  const std::string r = fixed_text(text, 132);
  chan_write(chan_number, r.data(), static_cast<std::int64_t>(r.size()));
}

// Reads and drops n body bytes (the rest of a message the break poll cut).
int skip_bytes(std::int64_t n) {
  char scratch[4096];
  while (n > 0) {
    // The bytes must be read even though nobody wants them, or the next chan_wait would take body
    // bytes for a count. With n = 10000 the pieces are 4096, 4096 and 1808.
    const std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(n, sizeof scratch));
    const int s = receive_bytes(scratch, k);
    if (s != 0) return s;
    n -= static_cast<std::int64_t>(k);
  }
  return 0;
}

}  // namespace

// Returns 0 when connected, 1 without a ":", 2 for a refused address, 3 for an unknown host or
// failed connection, 4 for a bad port and 11 when the send buffer cannot be reserved.
int chan_init_slave(int, const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos) {
    std::fprintf(stderr, "Channel address without \":\": %s\n", address.c_str());
    return 1;
  }
  // Must come before the split at the first ":", which would cut "[::1]:5000" into the host "["
  // and a meaningless port.
  if (ipv6_address(trim_right(address))) {
    std::fprintf(stderr, "Refused channel address %s: only IPv4 loopback addresses are allowed\n",
                 address.c_str());
    return 2;
  }
  const std::string host = address.substr(0, colon);
  int port = 0;
  if (!port_number(trim_right(address.substr(colon + 1)), port)) {
    std::fprintf(stderr, "FATAL: Channel address %s refused: the port is not a whole number from 1 to 65535\n",
                 address.c_str());
    return 4;
  }
  send_buffer.clear();
  capacity = kChanInitialCapacity;
  try {
    send_buffer.reserve(capacity);
  } catch (...) {
    return 11;
  }
  sockaddr_in addr{};
  const int look = loopback_address(host, port, addr);
  if (look == 4) {
    std::fprintf(stderr, "Unknown host %s.\n", host.c_str());
    return 3;
  }
  if (look != 0) {
    std::fprintf(stderr, "Refused channel address %s: only loopback addresses are allowed\n",
                 address.c_str());
    return 2;
  }
  sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0 || ::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "Failed to connect to %s:%d\n", host.c_str(), port);
    if (sock >= 0) ::close(sock);
    sock = -1;
    return 3;
  }
  // Without TCP_NODELAY a short answer could be held back until earlier data is acknowledged.
  const int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  connected = true;
  broken = false;
  return 0;
}

// Only appends to the buffer; nothing goes out before chan_send. The channel number is ignored
// here and in the other socket functions, as there is one connection.
int chan_write(int, const void* data, std::int64_t n) {
  if (n < 0) return 11;
  const std::uint64_t need = static_cast<std::uint64_t>(send_buffer.size()) + static_cast<std::uint64_t>(n);
  if (need > capacity) {
    // Doubling keeps the number of reallocations low: with capacity C and a need of 3C it goes to
    // 2C, then 4C, and is then cut to the cap. The 64-bit arithmetic keeps the sum and the
    // doubling from wrapping at 32 bits.
    std::uint64_t c = capacity == 0 ? kChanInitialCapacity : capacity;
    while (c < need) c *= 2;
    if (c > kChanCapacityCap) c = kChanCapacityCap;
    bool ok = c >= need;
    if (ok) {
      try {
        send_buffer.reserve(static_cast<std::size_t>(c));
      } catch (...) {
        ok = false;
      }
    }
    if (!ok) {
      std::printf("Cound not reallocate memory buffer of size: %llu\n",
                  static_cast<unsigned long long>(c));
      // A partial answer is worse than none, so all buffered bytes go. The flag makes the next
      // kal_ici_send_receive report the loss as FATAL.
      send_buffer.clear();
      write_failed = true;
      return 11;
    }
    capacity = static_cast<std::uint32_t>(c);
  }
  const char* p = static_cast<const char*>(data);
  send_buffer.insert(send_buffer.end(), p, p + n);
  return 0;
}

int chan_iwrite(int c, const void* data, std::int64_t n) { return chan_write(c, data, n); }
int chan_fwrite(int c, const void* data, std::int64_t n) { return chan_write(c, data, n); }

int chan_send(int) {
  int status = 0;
  if (sock < 0 || broken) {
    status = 1;
  } else {
    // Count and data in one piece, so the message does not wait on a delayed acknowledgement.
    const std::int32_t count = static_cast<std::int32_t>(send_buffer.size());
    // The count covers the data only, not its own four bytes, and is in the byte order of this
    // machine, as chan_wait expects it. An empty buffer still sends a message, with count 0.
    send_buffer.insert(send_buffer.begin(), reinterpret_cast<const char*>(&count),
                       reinterpret_cast<const char*>(&count) + 4);
    status = send_bytes(send_buffer.data(), send_buffer.size());
  }
  // The buffer is emptied after a failed send too, so an answer is never sent again with the next
  // one.
  send_buffer.clear();
  return status;
}

// Returns 0 when a read would not block, 1 on timeout, on error or without a usable connection. A
// hang-up counts as readable, so that the following read finds the closed peer.
int chan_peek(int, int timeout_seconds) {
  if (sock < 0 || broken) return 1;
  pollfd p{sock, POLLIN, 0};
  const int r = ::poll(&p, 1, timeout_seconds * 1000);
  return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 0 : 1;
}

// Blocks without a time limit until a message starts, then reads its count. On 0 the caller must
// take exactly length bytes before the next wait.
int chan_wait(int, std::int64_t& length) {
  length = 0;
  if (sock < 0 || broken) return 1;
  pollfd p{sock, POLLIN, 0};
  for (;;) {
    const int r = ::poll(&p, 1, -1);
    if (r > 0) break;
    if (r < 0 && errno != EINTR) {
      const int e = errno;
      std::fprintf(stderr, "Failed to receive stuff from the peer.. : %s", std::strerror(e));
      broken = true;
      return e;
    }
  }
  char head[4];
  const int s = receive_bytes(head, 4);
  if (s != 0) return s;
  std::int32_t n = 0;
  std::memcpy(&n, head, 4);
  if (n < 0 || static_cast<std::uint32_t>(n) > kChanCapacityCap) {
    std::fprintf(stderr, "Channel message length %d refused\n", n);
    broken = true;  // the framing cannot be trusted any more
    return 2;
  }
  length = n;
  return 0;
}

int chan_read(int, std::int64_t n, std::vector<char>& body) {
  body.clear();
  if (n < 0) return 2;
  // In chunks: memory follows the bytes that really arrive.
  constexpr std::int64_t kChunk = 65536;
  while (static_cast<std::int64_t>(body.size()) < n) {
    const std::size_t at = body.size();
    const std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, n - static_cast<std::int64_t>(at)));
    body.resize(at + k);
    const int s = receive_bytes(body.data() + at, k);
    if (s != 0) {
      // Drops the chunk that did not arrive completely; body keeps the full chunks before it.
      body.resize(at);
      return s;
    }
  }
  return 0;
}

int chan_reset(int) {
  send_buffer.clear();
  return 0;
}

int chan_kbytes_in_write_buffer(int) { return static_cast<int>(send_buffer.size() / 1024); }

void chan_sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint32_t chan_capacity() { return capacity; }
bool chan_connected() { return connected; }
bool chan_broken() { return broken; }

// Puts the connection state back to its start, so the next kal_ici_send_receive connects again.
// The local queues keep their entries.
void chan_close() {
  if (sock >= 0) ::close(sock);
  sock = -1;
  connected = false;
  broken = false;
  send_buffer.clear();
  capacity = 0;
  chan_waiting_data = false;
  chan_break_flag = false;
  write_failed = false;
}

// Returns 0 with a command, -1 when connecting or waiting fails and -2 when the body cannot be
// read. The answer to a command goes out on the next call, so a caller has to come back here for
// the front end to learn the result.
int kal_ici_send_receive(std::string& command, const ChanEndsRun& ends_run) {
  command.clear();
  if (!connected) {
    const std::string address = trim_right(chan_init_string);
    if (chan_init_slave(chan_number, address) != 0) return -1;
    receive_buffer.assign(1, 0);
  } else {
    // A late message (a break after the end of the command) is dropped whole.
    while (chan_peek(chan_number, 0) == 0) {
      std::int64_t n = 0;
      if (chan_wait(chan_number, n) != 0) break;
      if (chan_read(chan_number, n, receive_buffer) != 0) break;
    }
    // Remembered in a local because write_failed is cleared before the FATAL message is sent,
    // while the choice between "ok" and "error" below still needs it.
    const bool lost = write_failed;
    if (lost) {
      // The answer did not fit: what was buffered is gone, the command failed.
      send_buffer.clear();
      chan_waiting_data = false;
      write_failed = false;
      kal_lsi_flush();
      kal_lsi_send("CHAN_WRITE", "FATAL", "The answer is too large for the send buffer");
    }
    // With answer data waiting, the buffer goes out as it is. Otherwise the front end gets a bare
    // "ok", or "error" after a break or a lost answer, so each command is answered.
    if (chan_waiting_data) {
      chan_send(chan_number);
    } else {
      send_buffer.clear();
      append_record(chan_break_flag || lost ? "error" : "ok");
      chan_send(chan_number);
    }
    chan_waiting_data = false;
    write_failed = false;
  }
  for (;;) {
    std::int64_t n = 0;
    if (chan_wait(chan_number, n) != 0) {
      chan_break_flag = false;
      return -1;
    }
    if (chan_read(chan_number, n, receive_buffer) != 0) {
      chan_break_flag = false;
      return -2;
    }
    command.assign(receive_buffer.begin(), receive_buffer.end());
    // No command is running here, so a "break" has nothing to stop and gets no answer.
    if (fixed_text(command, 5) == "break") continue;
    // A command that ends the run is acknowledged now, since no later call would send its answer.
    if (ends_run && ends_run(command)) {
      send_buffer.clear();
      append_record("ok");
      chan_send(chan_number);
    }
    // Cleared only after the previous answer has used it; left set, it would stop the new command
    // at its first poll.
    chan_break_flag = false;
    return 0;
  }
}

// Returns without waiting when no message has started. Once true, the result stays true until the
// flag is cleared, so a long computation may poll at many places. A failed read counts as a break
// too.
bool chan_break() {
  if (chan_break_flag) return true;
  if (broken) return chan_break_flag = true;  // a lost front end stops the compute
  if (chan_peek(chan_number, 0) != 0) return broken ? (chan_break_flag = true) : false;
  std::int64_t n = 0;
  if (chan_wait(chan_number, n) != 0) return chan_break_flag = true;
  // Only the first 132 bytes matter here: of a 500-byte message 132 are read and 368 skipped,
  // which leaves the stream at the next count.
  const std::int64_t keep = std::min<std::int64_t>(n, 132);
  std::vector<char> body;
  if (chan_read(chan_number, keep, body) != 0 || skip_bytes(n - keep) != 0)
    return chan_break_flag = true;
  const std::string text = fixed_text(std::string(body.begin(), body.end()), 132);
  if (text.compare(0, 5, "break") == 0) return chan_break_flag = true;
  // Any other message that arrives during a command is kept for chan_local_buffer_dequeue, in
  // order of arrival.
  chan_local_buffer_enqueue(chan_number, text);
  return false;
}

bool chan_break_flag_hoisted() { return chan_break_flag; }

int chan_local_buffer_init(int channel) {
  if (channel < 0 || channel > 2) return 1;
  local_queues[channel].clear();
  local_ready[channel] = true;
  return 0;
}

// Marks the queue ready itself, so chan_local_buffer_init is needed only to empty it. Channels
// outside 0 to 2 are ignored.
void chan_local_buffer_enqueue(int channel, const std::string& text) {
  if (channel < 0 || channel > 2) return;
  local_ready[channel] = true;
  local_queues[channel].push_back(text);
}

// An empty result can mean no entry or an empty entry; chan_local_buffer_empty, asked beforehand,
// tells them apart.
void chan_local_buffer_dequeue(int channel, std::string& text) {
  text.clear();
  if (channel < 0 || channel > 2 || !local_ready[channel] || local_queues[channel].empty()) return;
  text = local_queues[channel].front();
  local_queues[channel].pop_front();
}

bool chan_local_buffer_empty(int channel) {
  return channel < 0 || channel > 2 || local_queues[channel].empty();
}

int ChannelAnswerSink::write(const void* data, std::size_t n) {
  return chan_write(chan_number, data, static_cast<std::int64_t>(n));
}
int ChannelAnswerSink::send() { return chan_send(chan_number); }
bool ChannelAnswerSink::poll_break() { return chan_break(); }
int ChannelAnswerSink::kbytes_waiting() { return chan_kbytes_in_write_buffer(chan_number); }

ChannelAnswerSink& channel_answer_sink() {
  // Built on the first call and kept until the program exits, so its address can be handed to
  // set_answer_sink, which stores only the pointer.
  static ChannelAnswerSink sink;
  return sink;
}

}  // namespace vexil::core
