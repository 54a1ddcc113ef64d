// Object names of 132 characters, the longest the object files hold, are taken
// by create, copy and rename, and a model written with them reads back; a
// name of 133 is refused by each of them, at the prompt, in a command file and
// over the front-end channel, and nothing of it reaches a written file.
#include <gtest/gtest.h>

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

const std::string kLong(132, 'c');        // the longest name
const std::string kCopy = "d" + std::string(131, 'c');
const std::string kTooLong(133, 'b');     // one letter more: not a name

class ObjectNameLength : public RunFolderTest {
 protected:
  ObjectNameLength() : RunFolderTest("object_name_length") {}
};

TEST_F(ObjectNameLength, LongestNameTakenAndReadBackOneMoreRefused) {
  const std::string input = "COMMAND OBJECT " + kTooLong + " create coor_sys\n" +
                            "COMMAND OBJECT " + kLong + " create coor_sys\n" +
                            "COPY " + kLong + " " + kTooLong + "\n" +
                            "COMMAND OBJECT " + kLong + " rename " + kTooLong + "\n" +
                            "COPY " + kLong + " " + kCopy + "\n" +
                            "FILES WRITE ALL w.kob\nQUIT\n";
  const RunResult r = run_vexil({}, folder_.path(), input, 60);
  ASSERT_FALSE(r.timed_out);
  // Create, copy and rename, each refusal naming the name.
  for (const char* refusal : {"ERROR: Illegal object name:\n ", "ERROR: Illegal object name for copy:\n ",
                              "ERROR: Illegal new object name:\n "})
    EXPECT_TRUE(contains(r.out, refusal + kTooLong + "\n")) << refusal << "\n" << r.out;
  EXPECT_EQ(count_of(r.out, "ERROR"), 3) << r.out;
  const std::string written = folder_.read("w.kob");
  EXPECT_TRUE(contains(written, kLong + " ")) << written;
  EXPECT_TRUE(contains(written, kCopy + " ")) << written;
  EXPECT_FALSE(contains(written, kTooLong.substr(0, 132))) << written;

  // The written model reads back whole: both names, written again as they were.
  folder_.write("back.cmf", "FILES READ ALL w.kob\nFILES WRITE ALL again.kob\nQUIT\n");
  const RunResult back = run_vexil({"back.cmf"}, folder_.path());
  EXPECT_EQ(back.exit_status, 0) << back.out;
  EXPECT_FALSE(contains(back.out, "ERROR")) << back.out;
  EXPECT_EQ(folder_.read("again.kob"), written);
}

TEST_F(ObjectNameLength, CommandFileStopsAtTheRefusedName) {
  folder_.write("run.cmf", "COMMAND OBJECT " + kTooLong + " create coor_sys\n" +
                               "FILES WRITE ALL w.kob\nQUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Illegal object name:\n " + kTooLong + "\n")) << r.out;
  EXPECT_FALSE(folder_.exists("w.kob"));
}

TEST_F(ObjectNameLength, RefusedOverTheChannel) {
  const fs::path data = fs::path(VEXIL_SOURCE_DIR) / "data";
  for (const char* name : {"vexil.cmd", "vexil.idl"})
    fs::copy_file(data / name, folder_.path() / name, fs::copy_options::overwrite_existing);
  FakeFrontEnd fe;
  const std::unique_ptr<Child> child = start_front_end_session(fe, folder_.path());
  ASSERT_NE(child, nullptr);
  bool ok = false;
  fe.message("command object " + kTooLong + " create coor_sys");
  const core::DecodedAnswer refused = core::decode_message_answer(fe.answer(ok));
  ASSERT_TRUE(ok);
  EXPECT_EQ(refused.header, "error");
  ASSERT_FALSE(refused.lines.empty());
  EXPECT_TRUE(contains(refused.lines.front(), "Illegal object name:")) << refused.lines.front();
  fe.message("command object " + kLong + " create coor_sys");
  EXPECT_EQ(fe.text_answer(), record("ok"));
  fe.message("files write all " + folder_.file("w.kob"));
  EXPECT_NE(core::decode_message_answer(fe.answer(ok)).header, "error");
  // Read back in the same session, once the model is gone from memory.
  fe.message("command deleteall");
  EXPECT_EQ(fe.text_answer(), record("ok"));
  fe.message("files read all " + folder_.file("w.kob"));
  const std::vector<char> read = fe.answer(ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(core::decode_message_answer(read).header, "error") << std::string(read.begin(), read.end());
  fe.message("quit");
  EXPECT_EQ(fe.text_answer(), record("ok"));
  const RunResult r = child->finish(60);
  EXPECT_FALSE(r.timed_out);
  const std::string written = folder_.read("w.kob");
  EXPECT_TRUE(contains(written, kLong + " ")) << written;
  EXPECT_FALSE(contains(written, kTooLong.substr(0, 132))) << written;
}

}  // namespace
}  // namespace vexil::runtest
