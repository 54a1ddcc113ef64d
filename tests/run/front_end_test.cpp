// vexil9 behind a fake front end: the test listens on a free loopback port,
// starts vexil9 with "background 127.0.0.1:PORT", sends the definition folder
// and then commands, and reads the framed answers. Also the refused addresses
// and the peer's bad counts, short bodies and early closes, each of which ends
// the run with exit status 1 and a complete log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/answer_sink.hpp"
#include "run/fake_front_end.hpp"
#include "run/front_end_session.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The failed read of an object file as the front end takes it: the text in an
// 80-character field, then 80 blanks, at the end of the answer.
bool ends_with_not_read(const std::vector<char>& a) {
  std::string tail = "The kob-file has not been read!";
  tail.resize(160, ' ');
  return a.size() >= 160 && std::string(a.end() - 160, a.end()) == tail;
}

// Reads an object file that is not there: the answer holds the reader's
// reason as an error line, then the failed read as answer data.
void expect_missing_file_read(FakeFrontEnd& fe) {
  fe.message("files read all nothere.kob");
  bool ok = false;
  const std::vector<char> read = fe.answer(ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(ends_with_not_read(read));
  const core::DecodedAnswer lines =
      core::decode_message_answer(std::vector<char>(read.begin(), read.end() - 160));
  EXPECT_TRUE(lines.ok);
  EXPECT_EQ(lines.header, "error");
  ASSERT_FALSE(lines.lines.empty());
  EXPECT_TRUE(contains(lines.lines.front(), "KOB file does not exist!")) << lines.lines.front();
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.cmd", folder_.path() / "vexil.cmd");
    fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.idl", folder_.path() / "vexil.idl");
  }
  // Starts vexil9 against the fake front end and sends the folder; the answer
  // to the folder message is read.
  std::unique_ptr<Child> start(const std::string& address = "") {
    auto child = std::make_unique<Child>(
        vexil9_exe(),
        std::vector<std::string>{"background",
                                 address.empty() ? "127.0.0.1:" + std::to_string(fe_.port()) : address},
        folder_.path());
    return child;
  }
  bool connect_and_send_folder() {
    if (!fe_.accept()) return false;
    fe_.message(folder_.path().string());
    return fe_.text_answer() == record("ok");
  }
  // A session of its own against fe, in the test's folder.
  std::unique_ptr<Child> start_session(FakeFrontEnd& fe) { return start_front_end_session(fe, folder_.path()); }
  // Sends message and reads its answer (got: an answer came).
  static std::vector<char> answer_to(FakeFrontEnd& fe, const std::string& message, bool& got) {
    fe.message(message);
    return fe.answer(got);
  }
  bool log_complete() const { return contains(folder_.read("vexil.log"), "Program stopped at"); }
  // Ends the session as a front end does: "quit", answered "ok", then the
  // program ends by itself in time.
  RunResult quit(Child& child) {
    fe_.message("quit");
    EXPECT_EQ(fe_.text_answer(), record("ok"));
    const RunResult r = child.finish(30);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  FakeFrontEnd fe_;
  RunFolder folder_{"front_end"};
};

TEST_F(FrontEnd, CommandsAnsweredOverTheChannel) {
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("browse objects");
  bool ok = false;
  const std::vector<char> objects = fe_.answer(ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(objects.size(), 140u);  // heading and the count 0
  EXPECT_EQ(std::string(objects.begin(), objects.begin() + 132), record("objects"));
  fe_.message("break");  // between commands: ignored, no answer
  fe_.message("query vexil_time");
  const std::vector<char> time = fe_.answer(ok);
  ASSERT_EQ(time.size(), 140u);
  EXPECT_EQ(std::string(time.begin(), time.begin() + 132), record("vexil_time"));
  // A command that reports: one header with the message lines, then the failed
  // read as two 80-character fields.
  expect_missing_file_read(fe_);
  // A command without data: "ok"; "quit" is answered at once.
  fe_.message("prompt");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  const RunResult r = quit(*child);
  EXPECT_EQ(r.exit_status, 1) << r.err;  // the FATAL of the missing file
  EXPECT_TRUE(log_complete()) << folder_.read("vexil.log");
  EXPECT_TRUE(contains(folder_.read("vexil.out"), "Program stopped at"));
}

// A message that ends on a block word opens that level and the messages after
// it are matched from there, each answered for itself: "ok" for what was
// done, an error with its line for every message that fails there ("quit"
// included: it ends the run only from the root, and is not answered "ok" at
// once below it), and a blank message climbs one level.
TEST_F(FrontEnd, EveryMessageInsideALevelIsAnsweredForItself) {
  folder_.write("model.kob", "cs coor_sys ()\n");
  const std::string read_model = "all " + folder_.file("model.kob");
  struct Step {
    std::string message;
    std::string error;  // "" answered "ok", else the one line of an error answer
  };
  struct Session {
    const char* what;
    bool reads_model;
    std::vector<Step> steps;
  } sessions[] = {
      {"a failing message, then more inside the level", true,
       {{"files read", ""},
        {read_model, ""},
        {"idl is_auto_view_class feed_plot", "ERROR: Command error >IDL<"},
        {"browse objects", "ERROR: Command error >BROWSE<"},
        {"quit", "ERROR: Command error >QUIT<"},
        {"", ""},
        {"quit", "ERROR: Command error >QUIT<"},
        {" ", ""}}},
      {"quit again and again inside the level", true,
       {{"files read", ""},
        {read_model, ""},
        {"quit", "ERROR: Command error >QUIT<"},
        {"quit", "ERROR: Command error >QUIT<"},
        {"quit", "ERROR: Command error >QUIT<"},
        {"", ""},
        {"", ""}}},
      {"a command error at the root, then a level opened", false,
       {{"xyz", "ERROR: Command error >XYZ<"}, {"files read", ""}, {"", ""}, {"", ""}}},
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.what);
    FakeFrontEnd fe;
    const std::unique_ptr<Child> child = start_session(fe);
    ASSERT_NE(child, nullptr);
    for (const Step& step : s.steps) {
      bool ok = false;
      const std::vector<char> a = answer_to(fe, step.message, ok);
      ASSERT_TRUE(ok) << step.message;
      if (step.error.empty()) {
        EXPECT_EQ(std::string(a.begin(), a.end()), record("ok")) << step.message;
        continue;
      }
      const core::DecodedAnswer lines = core::decode_message_answer(a);
      EXPECT_TRUE(lines.ok) << step.message;
      EXPECT_EQ(lines.header, "error") << step.message;
      EXPECT_EQ(lines.lines, std::vector<std::string>{step.error}) << step.message;
    }
    // Back at the root: a command is carried out there, and quit ends the run.
    fe.message("browse objects");
    bool ok = false;
    const std::vector<char> objects = fe.answer(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(objects.begin(), objects.begin() + 132), record("objects"));
    // The heading and the count 0 alone, or the object read inside the level.
    EXPECT_EQ(objects.size() > 140u, s.reads_model) << objects.size();
    fe.message("quit");
    EXPECT_EQ(fe.text_answer(), record("ok"));
    const RunResult r = child->finish(30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
  }
}

// Every message gets its one answer, in step, up to the end of the run. A
// message that ends the run is answered "ok" at once, whichever word ends it:
// each end word, in any case, abbreviated as the command tree allows, or
// followed by further words. A message that only begins like an end word
// ("quitx", "quitting") is no command: it is answered with its command error,
// and the messages after it get their own answers.
TEST_F(FrontEnd, EveryMessageGetsItsOwnAnswerUpToTheEndOfTheRun) {
  fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob", folder_.path() / "example.kob");
  struct Step {
    std::string message;
    std::string answer;  // its first 132 bytes, or the one line of an error answer
    bool error;
  };
  const auto ok = [](const std::string& message) { return Step{message, record("ok"), false}; };
  const auto refused = [](const std::string& message, const std::string& line) {
    return Step{message, line, true};
  };
  struct Session {
    std::vector<Step> steps;  // the last one ends the run
    int exit_status;
  } sessions[] = {
      {{ok("files read all example.kob"),
        refused("quitx", "ERROR: Command error >QUITX<"),
        {"browse objects", record("objects"), false},
        {"idl is_auto_view_class feed_plot", record("yes"), false},
        ok("quit")},
       1},
      {{refused("quitting", "ERROR: Command error >QUITTING<"), ok("prompt"), ok("quit")}, 1},
      {{ok("exit")}, 0},
      {{ok("stop")}, 0},
      {{ok("bye")}, 0},
      {{ok("finito")}, 0},
      {{ok("QUIT")}, 0},
      {{ok("Exit")}, 0},
      {{ok("quit now")}, 0},
      {{ok("stop the run")}, 0},
      {{ok("qu")}, 0},   // QUIT: the first word of the level that begins with it
      {{ok("FIN")}, 0},  // FINITO ("FI" is FILES)
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.steps.back().message);
    FakeFrontEnd fe;
    const std::unique_ptr<Child> child = start_session(fe);
    ASSERT_NE(child, nullptr);
    for (const Step& step : s.steps) {
      bool got = false;
      const std::vector<char> a = answer_to(fe, step.message, got);
      ASSERT_TRUE(got) << step.message << ": no answer";
      if (step.error) {
        const core::DecodedAnswer lines = core::decode_message_answer(a);
        EXPECT_EQ(lines.header, "error") << step.message;
        EXPECT_EQ(lines.lines, std::vector<std::string>{step.answer}) << step.message;
      } else {
        EXPECT_EQ(std::string(a.begin(), a.begin() + std::min(a.size(), size_t{132})), step.answer)
            << step.message;
      }
    }
    const RunResult r = child->finish(30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, s.exit_status) << r.err;
    EXPECT_TRUE(log_complete());
  }
}

// The front end's first message names the folder of the definition files and
// is no command, also when the name begins with "quit": it is answered once,
// and so is every message after it.
TEST_F(FrontEnd, DefinitionFolderNamedLikeQuitIsAnsweredOnce) {
  fs::create_directory(folder_.path() / "quitting");
  for (const char* name : {"vexil.cmd", "vexil.idl"})
    fs::copy_file(folder_.path() / name, folder_.path() / "quitting" / name);
  auto child = start();
  ASSERT_TRUE(fe_.accept());
  fe_.message("quitting");  // relative to the run's working folder
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("browse objects");
  const std::string objects = fe_.text_answer();
  EXPECT_EQ(objects.substr(0, 132), record("objects"));
  const RunResult r = quit(*child);
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

// The failing read of an object file right after a command error at the root
// is reported in full: the reader's reasons, and the failed read as answer data.
TEST_F(FrontEnd, CommandErrorDoesNotSilenceTheNextMessage) {
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("xyz");
  bool ok = false;
  EXPECT_EQ(core::decode_message_answer(fe_.answer(ok)).lines,
            std::vector<std::string>{"ERROR: Command error >XYZ<"});
  expect_missing_file_read(fe_);
  const RunResult r = quit(*child);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(contains(folder_.read("vexil.log"), "KOB file does not exist!"));
}

// Message answers one after another: each starts with its own header, also
// when no compute or data mode came between them.
TEST_F(FrontEnd, EveryMessageAnswerHasItsHeader) {
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"nosuch", "nosuch2"}, {"nosuch3", "nosuch4", "nosuch5"}}) {
    for (const std::string& name : names) {
      fe_.message("command object " + name + " get_comment");
      bool ok = false;
      const core::DecodedAnswer a = core::decode_message_answer(fe_.answer(ok));
      ASSERT_TRUE(ok) << name;
      EXPECT_TRUE(a.ok) << name;
      EXPECT_EQ(a.header, "warning") << name;
      ASSERT_FALSE(a.lines.empty()) << name;
      EXPECT_TRUE(contains(a.lines.back(), "Object " + name + " does not exist!")) << a.lines.back();
    }
    fe_.message("prompt");  // an answer without messages between the two series
    EXPECT_EQ(fe_.text_answer(), record("ok"));
  }
  quit(*child);
  EXPECT_TRUE(log_complete());
}

// A stored command's comment, target and active state come to the front end as
// answer data, not as message lines.
TEST_F(FrontEnd, StoredCommandAnswersAreData) {
  folder_.write("model.kob", "cs coor_sys ()\n");
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("files read all " + folder_.file("model.kob"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  const char* const setup[] = {"command function make create create new_cs coor_sys",
                               "command function move create set cs",
                               "command function make set_comment first line%&%second line",
                               "command function make activate"};
  for (const char* line : setup) {
    fe_.message(line);
    EXPECT_EQ(fe_.text_answer(), record("ok")) << line;
  }
  struct Case {
    std::string request;
    std::string answer;
  } cases[] = {
      {"command function make get_comment", record("fnc_comm") + "first line%&%second line"},
      {"command function move get_comment", record("no_comm")},
      {"command function make get_target",
       record("function instance target") + record("new_cs") + record("coor_sys")},
      {"command function move get_target",
       record("function instance target") + record("cs") + record("coor_sys")},
      {"command function make get_active", record("fnc_active_status") + "active  "},
      {"command function move get_active", record("fnc_active_status") + "inactive"},
  };
  for (const Case& c : cases) {
    fe_.message(c.request);
    EXPECT_EQ(fe_.text_answer(), c.answer) << c.request;
  }
  const RunResult r = quit(*child);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(log_complete());
}

// An object file that fails in its first pass (a name twice): the reason as a
// message line, the failed read as answer data and not as an ERROR line.
TEST_F(FrontEnd, FailedReadIsAnswerData) {
  folder_.write("twice.kob", "cs coor_sys ()\ncs coor_sys ()\n");
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("files read all " + folder_.file("twice.kob"));
  bool ok = false;
  const std::vector<char> a = fe_.answer(ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(ends_with_not_read(a)) << std::string(a.begin(), a.end());
  const core::DecodedAnswer lines =
      core::decode_message_answer(std::vector<char>(a.begin(), a.end() - 160));
  EXPECT_TRUE(lines.ok);
  ASSERT_FALSE(lines.lines.empty());
  for (const std::string& l : lines.lines) EXPECT_FALSE(contains(l, "has not been read")) << l;
  // Nothing of the file stays: the name is free for the next object.
  fe_.message("command object cs create coor_sys");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  quit(*child);
  EXPECT_TRUE(log_complete());
  EXPECT_FALSE(contains(folder_.read("vexil.log"), "The kob-file has not been read!"));
}

TEST_F(FrontEnd, QuitEndsTheRunWithStatus0) {
  auto child = start("localhost:" + std::to_string(fe_.port()));
  ASSERT_TRUE(connect_and_send_folder());
  const RunResult r = quit(*child);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(log_complete());
}

TEST_F(FrontEnd, AddressesThatFailTheStart) {
  int closed_port = 0;
  {
    FakeFrontEnd gone;
    closed_port = gone.port();
  }
  struct Case {
    std::string address;
    std::string error;
  } cases[] = {
      {"127.0.0.1", "without \":\""},
      {"192.0.2.1:5000", "only loopback addresses are allowed"},
      {"[::1]:5000", "Refused channel address [::1]:5000: only IPv4 loopback addresses are allowed\n"},
      {"127.0.0.1:" + std::to_string(closed_port),
       "Failed to connect to 127.0.0.1:" + std::to_string(closed_port)},
  };
  for (const Case& c : cases) {
    const RunResult r = run_vexil({"background", c.address}, folder_.path(), "", 30);
    EXPECT_EQ(r.exit_status, 1) << c.address;
    EXPECT_TRUE(contains(r.err, c.error)) << c.address << "\n" << r.err;
  }
}

// An address whose port is not a whole number from 1 to 65535 is refused
// with a FATAL naming it, and nothing is connected to: not even the front end
// listening on the port the text begins with.
TEST_F(FrontEnd, AddressesWithoutAPortAreRefusedBeforeAnyConnection) {
  const std::string port = std::to_string(fe_.port());
  const std::string addresses[] = {
      "127.0.0.1:65536", "127.0.0.1:99999999999", "127.0.0.1:" + port + "x", "127.0.0.1:" + port + ".5",
      "127.0.0.1:",      "127.0.0.1:0",           "127.0.0.1:-" + port,      "localhost:+" + port,
      "127.0.0.1: " + port, "127.0.0.1:" + port + ":1",
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    const RunResult r = run_vexil({"background", address}, folder_.path(), "", 20);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "FATAL: Channel address " + address +
                                    " refused: the port is not a whole number from 1 to 65535\n"))
        << r.err;
    EXPECT_FALSE(contains(r.err, "Failed to connect")) << r.err;
    EXPECT_FALSE(fe_.connection_waiting());
  }
}

// A bad count, a body cut short and a peer that goes away end the run with
// status 1, also while a command waits for its rest; the log is closed as in
// any other run.
TEST_F(FrontEnd, BrokenPeerEndsTheRun) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::string body;
    std::string unfinished;  // a command sent without its arguments first
    std::string failing;     // then a message that fails at that level
  } cases[] = {
      {"negative count", -1, "", "", ""},
      {"count above the cap", 2146435073, "", "", ""},
      {"body cut short", 100, "browse", "", ""},
      {"closed between commands", 0, "", "", ""},
      {"closed while files read waits for its file", 0, "", "files read", ""},
      {"closed while command waits for its next word", 0, "", "command", ""},
      {"closed after a command error inside files read", 0, "", "files read", "bogus"},
      {"closed after a command error at the root", 0, "", "", "bogus"},
  };
  for (const Case& c : cases) {
    FakeFrontEnd fe;
    Child child(vexil9_exe(), {"background", "127.0.0.1:" + std::to_string(fe.port())},
                folder_.path());
    ASSERT_TRUE(fe.accept()) << c.what;
    fe.message(folder_.path().string());
    ASSERT_EQ(fe.text_answer(), record("ok")) << c.what;
    if (!c.unfinished.empty()) {
      fe.message(c.unfinished);
      ASSERT_EQ(fe.text_answer(), record("ok")) << c.what;
    }
    if (!c.failing.empty()) {
      fe.message(c.failing);
      bool ok = false;
      EXPECT_EQ(core::decode_message_answer(fe.answer(ok)).header, "error") << c.what;
    }
    if (c.count != 0 || !c.body.empty()) {
      fe.raw(&c.count, 4);
      fe.raw(c.body.data(), c.body.size());
    }
    fe.close_connection();
    const RunResult r = child.finish(30);
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.exit_status, 1) << c.what;
    EXPECT_TRUE(log_complete()) << c.what << "\n" << folder_.read("vexil.log");
    // Once, however many levels the blank words that end the run close.
    EXPECT_EQ(count_of(folder_.read("vexil.log"), "Channel receive failed!"), 1)
        << c.what << "\n" << folder_.read("vexil.log");
  }
}

// Definition files missing from the folder the front end names, or a
// command-definition file without QUIT: the reason comes to the front end as
// the answer to the folder message, in the message form, and goes to standard
// error; the run ends with status 1 and leaves the folder as it was.
TEST_F(FrontEnd, DefinitionFilesMissingAreAnswered) {
  const std::string cmd = read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.cmd");
  const std::string idl = read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.idl");
  struct Case {
    const char* what;
    const char* cmd;  // nullptr: no such file
    const char* idl;
    std::string text;
  } cases[] = {
      {"neither file", nullptr, nullptr, "IDL file not found"},
      {"no class-definition file", cmd.c_str(), nullptr, "IDL file not found"},
      {"no command-definition file", nullptr, idl.c_str(), "IDL file not found"},
      {"command definitions without QUIT", "FILES\n", idl.c_str(), "Command definition file lacks QUIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path defs = folder_.path() / "defs";
    fs::remove_all(defs);
    fs::create_directory(defs);
    if (c.cmd != nullptr) folder_.write("defs/vexil.cmd", c.cmd);
    if (c.idl != nullptr) folder_.write("defs/vexil.idl", c.idl);
    FakeFrontEnd fe;
    Child child(vexil9_exe(), {"background", "127.0.0.1:" + std::to_string(fe.port())}, folder_.path());
    ASSERT_TRUE(fe.accept());
    fe.message(defs.string());
    bool ok = false;
    const core::DecodedAnswer a = core::decode_message_answer(fe.answer(ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.header, "fatal");
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(a.lines[0].rfind("FATAL: " + c.text, 0), 0u) << a.lines[0];
    const RunResult r = child.finish(30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    // Standard error shows the answer's line as it stands, label and all.
    EXPECT_TRUE(contains(r.err, a.lines[0] + "\n")) << r.err;
    int files = 0;
    for (const auto& e : fs::directory_iterator(defs)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, (c.cmd != nullptr) + (c.idl != nullptr));
    if (c.cmd != nullptr) {
      EXPECT_TRUE(folder_.read("defs/vexil.cmd") == c.cmd);
    }
    if (c.idl != nullptr) {
      EXPECT_TRUE(folder_.read("defs/vexil.idl") == c.idl);
    }
  }
}

std::string real_bytes(double v) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}

// The value a get answer ends with (a generic real: value, then expression length 0).
double answered_real(const std::vector<char>& a) {
  double v = -1;
  if (a.size() >= 16) std::memcpy(&v, a.data() + a.size() - 16, 8);
  return v;
}

TEST_F(FrontEnd, DataModeRequests) {
  folder_.write("model.kob", "rv real_variable (value: 2.5)\n");
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("files read all " + folder_.file("model.kob"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  // "data_mode" with another message already waiting: FATAL, then "ok".
  {
    std::string both;
    for (const std::string& m : {std::string("data_mode"), std::string("hello")}) {
      const std::int32_t n = static_cast<std::int32_t>(m.size());
      both.append(reinterpret_cast<const char*>(&n), 4);
      both += m;
    }
    fe_.raw(both.data(), both.size());
  }
  bool ok = false;
  const core::DecodedAnswer entry = core::decode_message_answer(fe_.answer(ok));
  ASSERT_FALSE(entry.lines.empty());
  EXPECT_TRUE(contains(entry.lines.front(), "Error in break command")) << entry.lines.front();
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  const std::string get = record("get_object") + record("rv") + record("value");
  fe_.message(get);
  std::vector<char> a = fe_.answer(ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 6), "answer");
  EXPECT_EQ(answered_real(a), 2.5);
  // A set, and the get that shows it.
  const std::string set = record("set_object") + record("rv") + record("value");
  fe_.message(set + real_bytes(7.0) + real_bytes(0));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message(get);
  EXPECT_EQ(answered_real(fe_.answer(ok)), 7.0);
  // A value record cut short, and one claiming more bytes than it holds: one
  // FATAL reply each, data mode stays open and the value is unchanged.
  for (const std::string& bad : {set + real_bytes(9.0).substr(0, 4), set + real_bytes(9.0) + real_bytes(100)}) {
    fe_.message(bad);
    const core::DecodedAnswer refused = core::decode_message_answer(fe_.answer(ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(refused.header, "error");
    fe_.message(get);
    EXPECT_EQ(answered_real(fe_.answer(ok)), 7.0);
  }
  // Unknown names, a verb that only begins with "set", an invalid request.
  struct Case {
    std::string request;
    std::string report;
  } cases[] = {
      {record("get_object") + record("ghost") + record("value"), "Object does not exist"},
      {record("nonsense"), "Invalid command"},
      {record("_object") + record("rv"), "Invalid command"},
  };
  for (const Case& c : cases) {
    fe_.message(c.request);
    const core::DecodedAnswer r = core::decode_message_answer(fe_.answer(ok));
    ASSERT_FALSE(r.lines.empty()) << c.report;
    EXPECT_TRUE(contains(r.lines.front(), c.report)) << r.lines.front();
  }
  fe_.message(record("setfoo_object") + record("rv") + record("value"));
  EXPECT_EQ(answered_real(fe_.answer(ok)), 7.0);  // read as a get
  fe_.message(record("update_object") + record("rv"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("break");  // nothing is answered
  fe_.message("cui_mode");
  EXPECT_EQ(fe_.text_answer(), record("ok"));  // the main loop's answer to "data_mode"
  quit(*child);
  EXPECT_TRUE(log_complete());
}

// The front end goes away inside data mode: the run ends.
TEST_F(FrontEnd, DataModeEndsWithAClosedPeer) {
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("data_mode");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.close_connection();
  const RunResult r = child->finish(30);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(log_complete());
}

// Random requests in data mode (fixed seed, bounded count): every one gets one
// reply, the kernel stays up, and the object still reads back afterwards.
TEST_F(FrontEnd, DataModeSurvivesRandomRequests) {
  folder_.write("model.kob",
                "rv real_variable (value: 2.5)\ncs coor_sys (origin: struct(x: 1 m, y: 0 m, z: 0 m))\n");
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("files read all " + folder_.file("model.kob"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("data_mode");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const char* const verbs[] = {"set_object", "get_object", "update_object", "set_function", "setx_object"};
  const char* const names[] = {"rv", "cs", "nobody"};
  const char* const attributes[] = {"value", "origin", "x_axis", "base", "nothing"};
  for (int i = 0; i < 300; ++i) {
    std::string m = record(verbs[next() % 5]) + record(names[next() % 3]) +
                    record(attributes[next() % 5]);
    const size_t extra = next() % 64;
    for (size_t k = 0; k < extra; ++k) m += static_cast<char>(next() & 0xff);
    if (next() % 4 == 0) m.resize(next() % m.size());  // cut anywhere
    if (m.empty() || m.compare(0, 5, "break") == 0) continue;
    fe_.message(m);
    bool ok = false;
    fe_.answer(ok);
    ASSERT_TRUE(ok) << "request " << i;
  }
  fe_.message(record("get_object") + record("cs") + record("origin"));
  bool ok = false;
  const std::vector<char> a = fe_.answer(ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 6), "answer");
  fe_.message("cui_mode");
  fe_.text_answer();
  const RunResult r = quit(*child);
  EXPECT_NE(r.signal, SIGSEGV);
  EXPECT_TRUE(log_complete());
}

// The front end's class table as "set_navigator" sends it: branch count, then
// per entry name length, name, hint length, hint, number of sub-entries.
std::string navigator_table(int branches, const std::vector<std::pair<std::string, int>>& entries) {
  std::string m = record("set_navigator") + real_bytes(branches);
  for (const auto& [name, subs] : entries)
    m += real_bytes(static_cast<double>(name.size())) + name + real_bytes(0) + real_bytes(subs);
  return m;
}

struct TreeElement {
  std::string text, key;
  int children;
};
std::string tree_answer(int branches, const std::vector<TreeElement>& elements) {
  std::string b = real_bytes(branches);
  for (const TreeElement& e : elements)
    b += real_bytes(static_cast<double>(e.text.size())) + e.text +
         real_bytes(static_cast<double>(e.key.size())) + e.key + real_bytes(e.children);
  return b;
}

// The project tree over the channel: the warning before any class table, the
// tree after "set_navigator" in data mode, and the open/closed states.
TEST_F(FrontEnd, ProjectNavigator) {
  folder_.write("model.kob",
                "cs_a coor_sys (origin: struct(x: 1 m, y: 0 m, z: 0 m))\n"
                "cs_b coor_sys (origin: struct(x: 2 m, y: 0 m, z: 0 m))\n");
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  bool ok = false;
  fe_.message("navigate project");
  const core::DecodedAnswer missing = core::decode_message_answer(fe_.answer(ok));
  ASSERT_FALSE(missing.lines.empty());
  EXPECT_TRUE(contains(missing.lines.front(), "Missing TUMK class tree!")) << missing.lines.front();
  fe_.message("files read all " + folder_.file("model.kob"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("data_mode");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  // A malformed table is refused with its reason; the next one is decoded.
  std::string bad = navigator_table(2, {{"Geom.Obj.", 0}});
  bad.replace(132, 8, real_bytes(-5));
  fe_.message(bad);
  const core::DecodedAnswer refused = core::decode_message_answer(fe_.answer(ok));
  ASSERT_FALSE(refused.lines.empty());
  EXPECT_TRUE(contains(refused.lines.front(), "bad number of class branches")) << refused.lines.front();
  fe_.message(navigator_table(2, {{"Geom.Obj.", 2}, {"coor_sys", 0}, {"reflector", 0},
                                  {"Design", 1}, {"Single reflector", 0}}));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  // A table cut inside an entry, sent again in the same run: recorded, not decoded.
  fe_.message(navigator_table(1, {{"Other", 0}}).substr(0, 150));
  fe_.answer(ok);
  EXPECT_TRUE(ok);
  fe_.message("cui_mode");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("navigate project");
  const std::vector<char> tree = fe_.answer(ok);
  ASSERT_TRUE(ok);
  const std::string file = folder_.file("model.kob");
  EXPECT_EQ(std::string(tree.begin(), tree.end()),
            tree_answer(2, {{"Geometrical Objects", "fixed", 1},
                            {"coor_sys", "class", 2},
                            {"cs_b", "complete", 0},
                            {"cs_a", "complete", 0},
                            {"Files", "fixed", 1},
                            {"KALMO Object Repository", "fixed", 1},
                            {file, "file", 0}}));
  fe_.message("navigate oc_status_set 0110000");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("navigate project");
  fe_.answer(ok);
  fe_.message("navigate oc_status_get");
  const std::vector<char> states = fe_.answer(ok);
  ASSERT_EQ(states.size(), 64u);
  std::vector<double> v(8);
  std::memcpy(v.data(), states.data(), 64);
  EXPECT_EQ(v, (std::vector<double>{7, 0, 1, 1, 1, 0, 0, 1}));
  quit(*child);
  EXPECT_TRUE(log_complete());
}

// The 32-bit words of an answer (none for an empty one, whose data may be null).
std::vector<std::int32_t> words(const std::vector<char>& a) {
  std::vector<std::int32_t> w(a.size() / 4);
  if (!w.empty()) std::memcpy(w.data(), a.data(), w.size() * 4);
  return w;
}

// Whether the words hold the sequence.
bool holds(const std::vector<std::int32_t>& w, const std::vector<std::int32_t>& part) {
  return std::search(w.begin(), w.end(), part.begin(), part.end()) != w.end();
}

// A view over the channel: the first update makes the automatic plot object
// and sends [201, 0] and the axes with their header; a second update sends no
// piece; the questions get their 132-character answers.
TEST_F(FrontEnd, ViewUpdatesSendOnlyWhatChanged) {
  folder_.write("model.kob", "cs coor_sys ()\nV view ()\n");
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("files read all " + folder_.file("model.kob"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  bool ok = false;
  fe_.message("command object V update_view ()");
  const std::vector<std::int32_t> first = words(fe_.answer(ok));
  ASSERT_TRUE(ok);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0], 201);
  EXPECT_EQ(first[1], 0);
  // Objects: cs 1, V 2, V_coor_sys_plot 3.
  EXPECT_TRUE(holds(first, {101, 0, 2, 3, 1}));
  EXPECT_FALSE(holds(first, {101, 1}));
  fe_.message("command object V update_view ()");
  const std::vector<char> second = fe_.answer(ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(holds(words(second), {101, 0, 2, 3, 1}));
  EXPECT_LT(second.size(), first.size() * 4);
  fe_.message("command object V is_auto_class (class_name: \"FEED_PLOT\")");
  EXPECT_EQ(fe_.text_answer(), record("yes"));
  fe_.message("command object V auto_class_display_name (class_name: \"plate_plot\")");
  EXPECT_EQ(fe_.text_answer(), record("Plates"));
  fe_.message("idl is_auto_view_class feed_plot");
  EXPECT_EQ(fe_.text_answer(), record("yes"));
  quit(*child);
  EXPECT_TRUE(log_complete());
}

// The display list over the channel, on a scene of two coordinate systems, a
// feed, a reflector, a plate and a cut: the first answer starts with [201, 0]
// and an item header, holds a header of flag 0 for every piece and none for the
// hidden output points; the second holds no header; a changed cs2 resends its
// axes and the plate in it, nothing else.
TEST_F(FrontEnd, DisplayListSendsOnlyChangedPieces) {
  const std::string scene =
      read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "view_scene.kob") + "V view ()\n";
  folder_.write("model.kob", scene);
  auto child = start();
  ASSERT_TRUE(connect_and_send_folder());
  fe_.message("files read all " + folder_.file("model.kob"));
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  // Objects: cs1 1, cs2 2, f1 3, feed 4, dish 5, ellipse 6, refl 7, slab 8,
  // cut 9, V 10; then V_coor_sys_plot 11, V_feed_plot 12, V_reflector_plot 13,
  // V_plate_plot 14, V_output_points_plot 15.
  const std::vector<std::vector<std::int32_t>> pieces{
      {101, 0, 2, 11, 1}, {101, 0, 2, 11, 2},    {101, 0, 2, 12, 4},
      {101, 0, 3, 13, 7, 6}, {101, 0, 3, 13, 7, 5}, {101, 0, 2, 14, 8}};
  bool ok = false;
  fe_.message("command object V update_view ()");
  const std::vector<std::int32_t> first = words(fe_.answer(ok));
  ASSERT_TRUE(ok);
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0], 201);
  EXPECT_EQ(first[1], 0);
  EXPECT_EQ(first[2], 101);  // a header before any plot record
  for (const auto& p : pieces) EXPECT_TRUE(holds(first, p)) << p[3] << " " << p[4];
  EXPECT_FALSE(holds(first, {101, 0, 2, 15, 9}));
  EXPECT_FALSE(holds(first, {101, 1}));
  fe_.message("command object V update_view ()");
  const std::vector<std::int32_t> second = words(fe_.answer(ok));
  ASSERT_TRUE(ok);
  for (const auto& p : pieces) EXPECT_FALSE(holds(second, p)) << p[3] << " " << p[4];
  EXPECT_FALSE(holds(second, {101, 1}));
  fe_.message("command object cs2 set (origin: struct(x: 2 m, y: 0 m, z: 0 m))");
  EXPECT_EQ(fe_.text_answer(), record("ok"));
  fe_.message("command object V update_view ()");
  const std::vector<std::int32_t> third = words(fe_.answer(ok));
  ASSERT_TRUE(ok);
  for (const auto& p : pieces)
    EXPECT_EQ(holds(third, p), p[4] == 2 || p[4] == 8) << p[3] << " " << p[4];
  EXPECT_FALSE(holds(third, {101, 1}));
  quit(*child);
  EXPECT_TRUE(log_complete());
}

// A console run builds the tree from the class-table file and drops the records.
TEST_F(FrontEnd, ConsoleNavigateReadsTheClassTableFile) {
  const RunResult none = run_vexil({}, folder_.path(), "navigate project\nquit\n", 30);
  EXPECT_TRUE(contains(none.out, "Missing TUMK class tree!")) << none.out;
  folder_.write("NAV_CLS_TAB.DAT", "  1\nGeom.Obj." + std::string(67, ' ') + "  1\ncoor_sys\n");
  const RunResult r = run_vexil({}, folder_.path(), "navigate project\nnavigate oc_status_get\nquit\n", 30);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "is not available in this build")) << r.out;
  EXPECT_FALSE(contains(r.out, "Missing TUMK class tree!")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
