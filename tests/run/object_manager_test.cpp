// End-to-end runs of vexil9 through the object manager: object files read
// with forward references and written back, commands sent to objects, and the
// reports of a duplicate name, a missing object, a ghost and an incomplete
// object. The runs use the test class definitions of data/om_classes.idl.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh fixture and so a folder of its own, but several runs within one test
// share that folder: files stay from run to run, while loaded objects do not. In MissingObject,
// for example, the second run finds no objects although the first one read om_model.kob.
class ObjectManagerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // program to run.
    ASSERT_TRUE(vexil9_built());
    // The program found in the run folder takes the definition files beside it.
    fs::create_symlink(vexil9_exe(), folder_.path() / "vexil9");
    const fs::path data = fs::path(VEXIL_TEST_DATA) / "run" / "data";
    fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.cmd", folder_.path() / "vexil.cmd");
    // The test classes take the name vexil.idl here, while vexil.cmd is the file from the source
    // tree. Renaming either copy would break every test of this fixture.
    fs::copy_file(data / "om_classes.idl", folder_.path() / "vexil.idl");
    for (const char* kob : {"om_model.kob", "om_duplicate.kob", "om_incomplete.kob"})
      fs::copy_file(data / kob, folder_.path() / kob);
  }
  // Runs the text as a command file, in which a failing line ends the run. Tests use this by
  // placing "system touch marker" after the line in question: the marker file exists only if the
  // run got that far. A timeout is recorded as a failure, but the result is still returned for the
  // caller's own checks.
  RunResult run(const std::string& cmf) {
    folder_.write("run.cmf", cmf);
    RunResult r = run_vexil({"-nif", "run.cmf"}, folder_.path(), "", 60, exe());
    EXPECT_FALSE(r.timed_out) << r.out;
    return r;
  }
  // Feeds the same kind of lines as console input, with no command file. Here the run goes on
  // after an error, so a test can look at what later commands do with the state a failed one left.
  RunResult console(const std::string& input) {
    RunResult r = run_vexil({}, folder_.path(), input, 60, exe());
    EXPECT_FALSE(r.timed_out) << r.out;
    return r;
  }
  std::string exe() const { return folder_.file("vexil9"); }
  RunFolder folder_{"om"};
};

// The deleteall is needed between the two reads, since reading a name that is already loaded is
// refused. The second written file is compared with the first, not with om_model.kob, so the
// model's own layout does not matter.
TEST_F(ObjectManagerRun, ReadWriteAndReadBackGiveTheSameObjects) {
  const RunResult r = run(
      "files read all om_model.kob\n"
      "files write all out.kob\n"
      "command deleteall\n"
      "files read all out.kob\n"
      "files write all again.kob\n"
      "quit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
  EXPECT_FALSE(contains(r.out, "ghost")) << r.out;
  const std::string out = folder_.read("out.kob");
  // The line break before the name and the two spaces after it match only an object's heading; a
  // mention such as ref(second) does not count.
  for (const char* name : {"first", "second", "third", "fourth", "local", "cs"})
    EXPECT_TRUE(contains(out, "\n" + std::string(name) + "  ")) << name << "\n" << out;
  // The elements must keep their order, and each must still be written as a reference.
  EXPECT_TRUE(contains(out, "sequence(ref(second),ref(third),ref(fourth))")) << out;
  EXPECT_EQ(folder_.read("again.kob"), out);
  EXPECT_TRUE(contains(folder_.read("vexil.out"), " Reading kob-file: om_model.kob"));
}

TEST_F(ObjectManagerRun, CommandForAnObjectIsDelivered) {
  const RunResult r = run(
      "files read all om_model.kob\n"
      "command object local get_coor_sys (base: ref(cs))\n"
      "command object local show_coor_sys (base: ref(cs))\n"
      "system touch marker\n"
      "quit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, " ----- TASK No. 1 -----")) << r.out;
  EXPECT_TRUE(contains(r.out, " local get_coor_sys (base: ref(cs))")) << r.out;
  // The note is information: it goes to the log file.
  EXPECT_TRUE(
      contains(folder_.read("vexil.log"), "INFO: Note: show_coor_sys renamed to get_coor_sys"))
      << folder_.read("vexil.log");
  EXPECT_TRUE(contains(r.out, "Total task time:")) << r.out;
  // The marker shows that the command file went on past both object commands.
  EXPECT_TRUE(folder_.exists("marker"));
}

TEST_F(ObjectManagerRun, DuplicateNameFailsTheRead) {
  const RunResult r = run("files read all om_duplicate.kob\nsystem touch marker\nquit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: Duplicate object name(s) in file! (e.g. x)\n")) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: The kob-file has not been read!\n")) << r.out;
  EXPECT_FALSE(folder_.exists("marker"));

  // Here the clash is with objects already in memory: the first read succeeds, and the second
  // stops at the name first.
  const RunResult again = run(
      "files read all om_model.kob\nfiles read all om_model.kob\nsystem touch marker\nquit\n");
  EXPECT_EQ(again.exit_status, 1) << again.out;
  EXPECT_TRUE(
      contains(again.out, " ERROR: Illegal new object name >first<\n - object already exists!\n"))
      << again.out;
  EXPECT_TRUE(contains(again.out, " ERROR: The kob-file has not been read!\n")) << again.out;

  // The third way to a duplicate is creating an object under a loaded name, which has a message of
  // its own.
  const RunResult create = run("files read all om_model.kob\ncommand object cs create coor_sys\nquit\n");
  EXPECT_EQ(create.exit_status, 1) << create.out;
  EXPECT_TRUE(contains(create.out, " ERROR: Object cs already exists. No creation!\n"))
      << create.out;
}

TEST_F(ObjectManagerRun, MissingObject) {
  const RunResult r = run(
      "files read all om_model.kob\n"
      "command object nobody get_coor_sys (base: ref(cs))\n"
      "system touch marker\nquit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: Command file line 2\n Object nobody does not exist!\n"))
      << r.out;
  EXPECT_FALSE(folder_.exists("marker"));

  // With nothing loaded at all the report differs: it says that no objects were found and does not
  // name nobody.
  const RunResult empty = run("command object nobody get_coor_sys (base: ref(cs))\nquit\n");
  EXPECT_EQ(empty.exit_status, 1) << empty.out;
  EXPECT_TRUE(contains(empty.out, " ERROR: No objects found!\n")) << empty.out;
}

// The receiver local exists and only the argument's reference is unresolved, so the report must
// name both the missing object and the command that needs it.
TEST_F(ObjectManagerRun, GhostNeededByTheCommand) {
  const RunResult r = run(
      "files read all om_model.kob\n"
      "command object local get_coor_sys (base: ref(nowhere))\n"
      "system touch marker\nquit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: Command file line 2\n Object nowhere does not exist!\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out,
                       " ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
                       " The missing object is nowhere which is needed by\n"
                       " the get_coor_sys command in line 2 of the cmf-file\n"))
      << r.out;
  // The refusal comes before the task heading is printed.
  EXPECT_FALSE(contains(r.out, "TASK No.")) << r.out;
  EXPECT_FALSE(folder_.exists("marker"));
}

TEST_F(ObjectManagerRun, IncompleteObjectRefusesTheCommand) {
  const RunResult r = console(
      "files read all om_model.kob\n"
      "files read all om_incomplete.kob\n"
      "command object local get_coor_sys (base: ref(cs))\n"
      "quit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "x-axis has zero length - object not updated")) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: No calculations - incomplete objects (USE BROWSE)!\n"))
      << r.out;
  // This text is also part of the input line, so the check relies on console input not being
  // echoed.
  EXPECT_FALSE(contains(r.out, "local get_coor_sys")) << r.out;
}

// Stored commands made, given arguments, activated and reported through the
// "function" request; a duplicate name ends the command file.
TEST_F(ObjectManagerRun, StoredCommandsThroughTheFunctionRequest) {
  // The second create differs in its target, cs instead of local, so the name job alone causes the
  // clash. It stands last before the marker line, so all earlier requests have been carried out by
  // then.
  const RunResult r = run(
      "files read all om_model.kob\n"
      "command function job create get_coor_sys local\n"
      "command function job set (base: ref(cs))\n"
      "command function job set_comment first%&%second\n"
      "command function job activate\n"
      "command function job get_active\n"
      "command function job get_target\n"
      "command function job create get_coor_sys cs\n"
      "system touch marker\n"
      "quit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out,
                       " ERROR: Duplicate command names!\n A command named job\n"
                       " has already been loaded.\n"))
      << r.out;
  EXPECT_FALSE(folder_.exists("marker"));
  const std::string log = folder_.read("vexil.log");
  // The log still holds the replies given before the failing line.
  EXPECT_TRUE(contains(log, "Function job is active")) << log;
  EXPECT_TRUE(contains(log, "Function job target: local")) << log;
}

// A compute runs the active stored commands; their lines come from the queue,
// so no temporary command is made beside the stored one of the same name.
TEST_F(ObjectManagerRun, ComputeRunsTheActiveStoredCommands) {
  // job and idle differ in target and in activation: job is for local and is activated, idle is
  // for cs and never is. The target named in the result file therefore tells which of them ran.
  const RunResult r = run(
      "files read all om_model.kob\n"
      "command function job create get_coor_sys local\n"
      "command function job set (base: ref(cs))\n"
      "command function job activate\n"
      "command function idle create get_coor_sys cs\n"
      "compute\n"
      "system touch marker\n"
      "quit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_TRUE(folder_.exists("marker"));
  // Only the active command ran.
  const std::string result = folder_.read("vexil.out");
  EXPECT_TRUE(contains(result, " local defined in base: cs")) << result;
  EXPECT_FALSE(contains(result, " cs defined in base")) << result;
}

// A failed read leaves nothing of its file: the objects of a good file read
// afterwards are written alone.
TEST_F(ObjectManagerRun, FailedReadLeavesNothingBehind) {
  // Console input is needed here, as a command file would end at the refused read and never reach
  // the good one.
  const RunResult r = console(
      "files read all om_duplicate.kob\n"
      "files read all om_model.kob\n"
      "files write all out.kob\n"
      "quit\n");
  // The refused file leaves its report flagged: the run ends with status 1.
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: The kob-file has not been read!\n")) << r.out;
  const std::string out = folder_.read("out.kob");
  // This shows that the good file was read and written; without it, the absences checked below
  // would also hold for an empty output.
  EXPECT_TRUE(contains(out, "first  gadget")) << out;
  EXPECT_FALSE(contains(out, "\nx  ")) << out;
  EXPECT_FALSE(contains(out, "\ny  ")) << out;
  EXPECT_FALSE(contains(out, "ghosty")) << out;
}

}  // namespace
}  // namespace vexil::runtest
