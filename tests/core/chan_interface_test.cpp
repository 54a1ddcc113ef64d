// The front-end channel against a peer in the test process on a loopback port:
// framing, the "ok"/"error" answers, breaks, "quit", buffer growth, the break
// poll's cut of a long message, refused addresses and bad counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/chan_interface.hpp"
#include "core/messages.hpp"
#include "run/fake_front_end.hpp"

namespace vexil::core {
namespace {

// The front end's side: a listening socket on 127.0.0.1 (free port) and the
// one connection it accepts.
using Peer = runtest::FakeFrontEnd;
using runtest::record;

// The caller's judgement of the messages that end the run, as the command
// interface makes it for "quit" at the root.
const ChanEndsRun quit_ends_run = [](const std::string& message) { return message == "quit"; };

class Channel : public ::testing::Test {
 protected:
  void SetUp() override { chan_close(); }
  void TearDown() override { chan_close(); }
  Peer peer_;
};

// The front end's side runs on a thread: it sends a message only after the
// answer to the previous one, as the real front end does.
TEST_F(Channel, CommandExchange) {
  std::vector<std::string> answers;
  std::thread front_end([this, &answers] {
    if (!peer_.accept()) return;
    bool ok = false;
    peer_.message("folder");
    answers.push_back(peer_.receive(ok));  // answer to "folder"
    peer_.message("break");                // between commands: ignored
    peer_.message("browse objects");
    peer_.message("break");                // during the command
    answers.push_back(peer_.receive(ok));
    peer_.message("quit");
    answers.push_back(peer_.receive(ok));  // "quit" answered at once
  });
  chan_init_string = "127.0.0.1:" + std::to_string(peer_.port()) + "   ";
  std::string command;
  ASSERT_EQ(kal_ici_send_receive(command), 0);
  EXPECT_EQ(command, "folder");
  ASSERT_EQ(kal_ici_send_receive(command), 0);
  EXPECT_EQ(command, "browse objects");
  bool stopped = false;
  for (int i = 0; i < 100 && !stopped; ++i) {
    stopped = chan_break();
    if (!stopped) chan_sleep(20);
  }
  EXPECT_TRUE(stopped);
  ASSERT_EQ(kal_ici_send_receive(command, quit_ends_run), 0);
  EXPECT_FALSE(chan_break_flag);
  front_end.join();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], record("ok"));  // count 132: "ok" and 130 blanks
  EXPECT_EQ(answers[1], record("error"));
  EXPECT_EQ(answers[2], record("ok"));
  EXPECT_EQ(command, "quit");
}

// "quit" where it does not end the run is answered at the next exchange with
// what its command left in the buffer, not "ok" at once; where it ends the run
// it is answered "ok" before it is returned.
TEST_F(Channel, QuitAnsweredAtOnceOnlyWhereItEndsTheRun) {
  std::vector<std::string> answers;
  std::thread front_end([this, &answers] {
    if (!peer_.accept()) return;
    bool ok = false;
    peer_.message("folder");
    answers.push_back(peer_.receive(ok));
    peer_.message("quit");  // below the root
    answers.push_back(peer_.receive(ok));
    peer_.message("quit");  // at the root
    answers.push_back(peer_.receive(ok));
  });
  chan_init_string = "127.0.0.1:" + std::to_string(peer_.port());
  std::string command;
  ASSERT_EQ(kal_ici_send_receive(command), 0);
  ASSERT_EQ(kal_ici_send_receive(command), 0);
  EXPECT_EQ(command, "quit");
  const std::string refusal = "its command error";
  ASSERT_EQ(chan_write(0, refusal.data(), static_cast<std::int64_t>(refusal.size())), 0);
  chan_waiting_data = true;
  ASSERT_EQ(kal_ici_send_receive(command, quit_ends_run), 0);
  EXPECT_EQ(command, "quit");
  front_end.join();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], record("ok"));
  EXPECT_EQ(answers[1], refusal);
  EXPECT_EQ(answers[2], record("ok"));
}

// Answer data replaces "ok"; an answer that cannot be buffered gives "error".
TEST_F(Channel, AnswerDataReplacesOkAndALostAnswerIsAnError) {
  std::vector<std::string> answers;
  std::thread front_end([this, &answers] {
    if (!peer_.accept()) return;
    bool ok = false;
    peer_.message("first");
    answers.push_back(peer_.receive(ok));
    peer_.message("second");
    answers.push_back(peer_.receive(ok));
    peer_.message("quit");
    answers.push_back(peer_.receive(ok));
  });
  chan_init_string = "127.0.0.1:" + std::to_string(peer_.port());
  std::string command;
  ASSERT_EQ(kal_ici_send_receive(command), 0);
  const std::string data = "some data";
  ASSERT_EQ(chan_write(0, data.data(), static_cast<std::int64_t>(data.size())), 0);
  chan_waiting_data = true;
  ASSERT_EQ(kal_ici_send_receive(command), 0);
  EXPECT_FALSE(chan_waiting_data);
  // An answer beyond the cap is refused before anything is copied; the
  // command is answered "error", with a FATAL.
  char one = 'x';
  EXPECT_EQ(chan_write(0, &one, static_cast<std::int64_t>(kChanCapacityCap) + 1), 11);
  ASSERT_EQ(kal_ici_send_receive(command, quit_ends_run), 0);
  EXPECT_TRUE(kal_lsi_fatal_issued());
  kal_lsi_fatal_remove();
  front_end.join();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], data);
  EXPECT_EQ(answers[1], record("error"));  // the answer that did not fit
  EXPECT_EQ(answers[2], record("ok"));     // "quit"
}

TEST_F(Channel, SendBufferDoublesAndResetEmptiesIt) {
  ASSERT_EQ(chan_init_slave(0, "127.0.0.1:" + std::to_string(peer_.port())), 0);
  ASSERT_TRUE(peer_.accept());
  EXPECT_EQ(chan_capacity(), kChanInitialCapacity);
  const std::vector<char> big(3 * 1048576, 'x');
  ASSERT_EQ(chan_write(0, big.data(), static_cast<std::int64_t>(big.size())), 0);
  EXPECT_EQ(chan_capacity(), 4194304u);  // 1 MiB doubled twice
  EXPECT_EQ(chan_kbytes_in_write_buffer(0), 3072);
  ASSERT_EQ(chan_send(0), 0);
  EXPECT_EQ(chan_kbytes_in_write_buffer(0), 0);
  bool ok = false;
  const std::string got = peer_.receive(ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(got.size(), big.size());
  EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
  // A failed get's partial data does not go out with its FATAL.
  chan_write(0, "partial", 7);
  chan_reset(0);
  EXPECT_EQ(chan_kbytes_in_write_buffer(0), 0);
  chan_write(0, "abc", 3);
  chan_send(0);
  EXPECT_EQ(peer_.receive(ok), "abc");
}

// The break poll keeps 132 bytes of a long message and reads the rest away.
TEST_F(Channel, BreakPollKeepsTheFraming) {
  ASSERT_EQ(chan_init_slave(0, "127.0.0.1:" + std::to_string(peer_.port())), 0);
  ASSERT_TRUE(peer_.accept());
  peer_.message(std::string(500, 'z'));
  peer_.message("break");
  chan_sleep(50);
  EXPECT_FALSE(chan_break());  // the long text is queued, not a break
  EXPECT_FALSE(chan_local_buffer_empty(0));
  std::string queued;
  chan_local_buffer_dequeue(0, queued);
  EXPECT_EQ(queued, std::string(132, 'z'));
  EXPECT_TRUE(chan_break());
}

TEST_F(Channel, AddressesAndCounts) {
  struct Case {
    std::string address;
    int status;
  } cases[] = {
      {"127.0.0.1", 1},         // no ":"
      {"192.0.2.1:5000", 2},    // not loopback: refused before any attempt
      {"example.org:5000", 2},  // names other than localhost are refused
      {"localhost:" + std::to_string(peer_.port()), 0},
      // No port from 1 to 65535: refused before any attempt, also where the
      // text begins with the peer's port.
      {"127.0.0.1:65536", 4},
      {"127.0.0.1:99999999999", 4},
      {"127.0.0.1:" + std::to_string(peer_.port()) + "x", 4},
      {"127.0.0.1:", 4},
      {"127.0.0.1:0", 4},
      {"127.0.0.1:-" + std::to_string(peer_.port()), 4},
      {"127.0.0.1:" + std::to_string(peer_.port()) + ":1", 4},
      // IPv6 addresses, bracketed or bare, with a port or without: the
      // channel takes IPv4 loopback addresses only.
      {"[::1]:" + std::to_string(peer_.port()), 2},
      {"[::1]", 2},
      {"::1:" + std::to_string(peer_.port()), 2},
      {"::1", 2},
      {"::ffff:127.0.0.1:" + std::to_string(peer_.port()), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chan_init_slave(0, c.address), c.status) << c.address;
    chan_close();
  }
  // A loopback port without a listener.
  int closed_port = 0;
  {
    Peer gone;
    closed_port = gone.port();
  }
  EXPECT_EQ(chan_init_slave(0, "127.0.0.1:" + std::to_string(closed_port)), 3);
  chan_close();
  // Counts: negative and above the cap are refused; a body cut short is a failure.
  struct Count {
    std::int32_t n;
    std::string body;
    int wait_status;
  } counts[] = {{-1, "", 2}, {2146435073, "", 2}, {100, "short", 0}};
  for (const Count& c : counts) {
    Peer peer;
    ASSERT_EQ(chan_init_slave(0, "127.0.0.1:" + std::to_string(peer.port())), 0);
    ASSERT_TRUE(peer.accept());
    peer.raw(&c.n, 4);
    if (!c.body.empty()) peer.raw(c.body.data(), c.body.size());
    peer.close_connection();
    std::int64_t n = 0;
    EXPECT_EQ(chan_wait(0, n), c.wait_status) << c.n;
    if (c.wait_status == 0) {
      std::vector<char> body;
      EXPECT_EQ(chan_read(0, n, body), 1) << c.n;  // the peer closed
      EXPECT_LE(body.size(), 65536u);
    }
    EXPECT_TRUE(chan_broken());
    // Nothing more is sent; the break poll reports a break; the exchange fails.
    EXPECT_NE(chan_send(0), 0);
    EXPECT_TRUE(chan_break());
    std::string command;
    EXPECT_LT(kal_ici_send_receive(command), 0);
    chan_close();
  }
}

}  // namespace
}  // namespace vexil::core
