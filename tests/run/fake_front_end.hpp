// tests/run/fake_front_end.hpp — the front end's side of the channel for the
// end-to-end runs and the channel's own tests: a listening socket on a free loopback port, its one
// connection, and framed messages and answers.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vexil::runtest {

// A text field of a message or answer: the text padded with blanks to 132 bytes.
inline std::string record(const std::string& text) {
  std::string r = text;
  r.resize(132, ' ');
  return r;
}

// The front end's listening socket (127.0.0.1, free port) and its one connection.
class FakeFrontEnd {
 public:
  FakeFrontEnd() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~FakeFrontEnd() {
    if (conn_ >= 0) ::close(conn_);
    ::close(listener_);
  }
  int port() const { return port_; }
  // A connection waits to be accepted (a client came, whether or not it stayed).
  bool connection_waiting() const {
    pollfd p{listener_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  bool accept() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return false;
    conn_ = ::accept(listener_, nullptr, nullptr);
    return conn_ >= 0;
  }
  void raw(const void* data, size_t n) { ::send(conn_, data, n, MSG_NOSIGNAL); }
  void message(const std::string& body) {
    const std::int32_t n = static_cast<std::int32_t>(body.size());
    const std::string framed = std::string(reinterpret_cast<const char*>(&n), 4) + body;
    raw(framed.data(), framed.size());  // count and body in one send
  }
  // The next answer; ok false after 10 s or a close.
  std::vector<char> answer(bool& ok) {
    ok = false;
    std::int32_t n = 0;
    if (!exact(&n, 4) || n < 0) return {};
    std::vector<char> body(static_cast<size_t>(n));
    if (!exact(body.data(), body.size())) return {};
    ok = true;
    return body;
  }
  // The next answer as text ("" and ok false after 10 s or a close).
  std::string receive(bool& ok) {
    const std::vector<char> a = answer(ok);
    return std::string(a.begin(), a.end());
  }
  std::string text_answer() {
    bool ok = false;
    const std::string a = receive(ok);
    return ok ? a : "<no answer>";
  }
  void close_connection() {
    ::close(conn_);
    conn_ = -1;
  }

 private:
  bool exact(void* dst, size_t n) {
    size_t got = 0;
    while (got < n) {
      pollfd p{conn_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      const ssize_t r = ::recv(conn_, static_cast<char*>(dst) + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  }
  int listener_ = -1, conn_ = -1, port_ = 0;
};

}  // namespace vexil::runtest
