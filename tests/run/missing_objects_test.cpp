// A command for an object that needs a deleted object (a ghost), at the prompt
// and over the front-end channel: refused before the class module is called,
// naming the missing object and the command, as a command-file run refuses it;
// no internal-error note, and the next command is carried out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/answer_sink.hpp"
#include "run/fake_front_end.hpp"
#include "run/front_end_session.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const char* const kRefusal = "No calculations - one of the objects needed is missing (ghost)!";
// The lines of a report of a fault of the program, never of a user's model.
const char* const kInternal[] = {"An internal error has occured", "program support",
                                 "Error message due to ghost object"};
// A command the deletions do not touch: the feed's own pattern.
const char* const kFeedPattern =
    "COMMAND OBJECT feed_pattern get_field (source: sequence(ref(feed)))\n";

struct Case {
  const char* what;
  const char* deleted;   // the object deleted before the command
  const char* command;   // the command that needs it
  const char* needed_by; // the second line of the refusal
};

const Case kCases[] = {
    {"the object's scatterer's rim", "dish_rim",
     "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed)))",
     "the get_currents command"},
    {"a named command", "dish_rim",
     "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed))) my_currents",
     "the get_currents command my_currents"},
    {"an object below one that an argument names", "dish_surface",
     "COMMAND OBJECT reflector_cuts get_field (source: sequence(ref(dish_po_ptd)))",
     "the get_field command"},
};

class MissingObjects : public RunFolderTest {
 protected:
  MissingObjects() : RunFolderTest("missing_objects") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    const fs::path source(VEXIL_SOURCE_DIR);
    fs::copy_file(source / "examples" / "example.kob", folder_.path() / "example.kob");
    // A front end names the folder that holds the definition files.
    for (const char* name : {"vexil.cmd", "vexil.idl"})
      fs::copy_file(source / "data" / name, folder_.path() / name,
                    fs::copy_options::overwrite_existing);
  }
};

TEST_F(MissingObjects, RefusedAtThePromptNamingTheObjectAndTheCommand) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder_.path() / "feed_pattern.cut");
    const std::string input = std::string("FILES READ ALL example.kob\nCOMMAND OBJECT ") +
                              c.deleted + " delete\n" + c.command + "\n" + kFeedPattern + "QUIT\n";
    const RunResult r = run_vexil({}, folder_.path(), input, 120);
    ASSERT_FALSE(r.timed_out);
    const std::string& out = r.out;
    const size_t refused = out.find(std::string("ERROR: ") + kRefusal);
    ASSERT_NE(refused, std::string::npos) << out;
    const std::string after = out.substr(refused);
    EXPECT_TRUE(contains(after, std::string("The missing object is ") + c.deleted +
                                    " which is needed by\n " + c.needed_by + "\n"))
        << after;
    EXPECT_EQ(count_of(out, kRefusal), 1) << out;
    for (const char* line : kInternal) EXPECT_FALSE(contains(out, line)) << line << "\n" << out;
    // Nothing of the command ran; the next command did.
    EXPECT_FALSE(contains(out, "Calculating currents")) << out;
    EXPECT_TRUE(folder_.exists("feed_pattern.cut")) << out;
  }
}

// The same commands in a command file: its check gives the same lines (with
// the line of the file), so the prompt's refusal matches it.
TEST_F(MissingObjects, CommandFileRefusesTheSameWay) {
  const Case& c = kCases[0];
  folder_.write("run.cmf", std::string("FILES READ ALL example.kob\nCOMMAND OBJECT ") + c.deleted +
                               " delete\n" + c.command + "\nQUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(contains(r.out, std::string("ERROR: ") + kRefusal + "\n The missing object is " +
                                  c.deleted + " which is needed by\n " + c.needed_by +
                                  " in line 3 of the cmf-file"))
      << r.out;
  for (const char* line : kInternal) EXPECT_FALSE(contains(r.out, line)) << line;
}

TEST_F(MissingObjects, RefusedOverTheChannel) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeFrontEnd fe;
    const std::unique_ptr<Child> child = start_front_end_session(fe, folder_.path());
    ASSERT_NE(child, nullptr);
    bool ok = false;
    fe.message("files read all " + folder_.file("example.kob"));
    const std::vector<char> read = fe.answer(ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(core::decode_message_answer(read).header, "error");
    fe.message(std::string("command object ") + c.deleted + " delete");
    EXPECT_EQ(fe.text_answer(), record("ok"));
    fe.message(c.command);
    const core::DecodedAnswer refused = core::decode_message_answer(fe.answer(ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(refused.header, "error");
    const std::vector<std::string> expected = {
        std::string("ERROR: ") + kRefusal,
        std::string("The missing object is ") + c.deleted + " which is needed by",
        c.needed_by};
    EXPECT_EQ(refused.lines, expected);
    // The session goes on: the next command is carried out.
    fs::remove(folder_.path() / "feed_pattern.cut");
    fe.message(std::string(kFeedPattern).substr(0, std::string(kFeedPattern).size() - 1));
    const std::vector<char> next = fe.answer(ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(core::decode_message_answer(next).header, "error");
    EXPECT_TRUE(folder_.exists("feed_pattern.cut"));
    fe.message("quit");
    EXPECT_EQ(fe.text_answer(), record("ok"));
    const RunResult r = child->finish(60);
    EXPECT_FALSE(r.timed_out);
    const std::string log = folder_.read("vexil.log") + folder_.read("vexil.out") + r.out;
    for (const char* line : kInternal) EXPECT_FALSE(contains(log, line)) << line << "\n" << log;
  }
}

}  // namespace
}  // namespace vexil::runtest
