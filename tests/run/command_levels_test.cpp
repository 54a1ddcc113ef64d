// Typed command lines and the levels of the command tree: a line that ends on
// a block word opens that level, the lines after it are matched from there,
// and every line reports its own errors on the screen and in the log, also
// the line right after a command error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

class CommandLevels : public RunFolderTest {
 protected:
  CommandLevels() : RunFolderTest("levels") {}
};

TEST_F(CommandLevels, EveryTypedLineReportsItsOwnErrors) {
  folder_.write("model.kob", "cs coor_sys ()\n");
  struct Expected {
    std::string line;
    int times;
  };
  struct Case {
    const char* input;
    std::vector<Expected> lines;
  } cases[] = {
      // Inside the level READ: each line that is no word there is an error.
      {"FILES READ\nALL model.kob\nQUIT\nQUIT\nBROWSE OBJECTS\n",
       {{"ERROR: Command error >QUIT<", 2}, {"ERROR: Command error >BROWSE<", 1}}},
      // At the root, the line after a command error reports as it does alone.
      {"XYZ\nFILES READ ALL nothere.kob\n",
       {{"ERROR: Command error >XYZ<", 1},
        {"ERROR: KOB file does not exist!", 1},
        {"File name:nothere.kob", 1},
        {"ERROR: The kob-file has not been read!", 1}}},
      {"FILES READ ALL nothere.kob\n",
       {{"ERROR: KOB file does not exist!", 1}, {"File name:nothere.kob", 1}}},
      {"XYZ\nREAD\n", {{"ERROR: Command error >XYZ<", 1}, {"ERROR: Command error >READ<", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = run_vexil({}, folder_.path(), c.input, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    const std::string log = folder_.read("vexil.log");
    for (const Expected& e : c.lines) {
      EXPECT_EQ(count_of(r.out, e.line), e.times) << e.line << "\n" << r.out;
      EXPECT_EQ(count_of(log, e.line), e.times) << e.line << "\n" << log;
    }
  }
}

// The level opened by a line stays until empty lines climb out of it: a root
// command is refused inside it, and carried out once back at the root.
TEST_F(CommandLevels, EmptyLinesClimbOneLevelEach) {
  const RunResult r =
      run_vexil({}, folder_.path(),
                "FILES READ\nSYSTEM echo inside\n\nSYSTEM echo one-up\n\nSYSTEM echo at-root\nQUIT\n", 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(count_of(r.out, "ERROR: Command error >SYSTEM<"), 2) << r.out;
  EXPECT_TRUE(contains(r.out, "at-root")) << r.out;
  EXPECT_FALSE(contains(r.out, "inside")) << r.out;
  EXPECT_FALSE(contains(r.out, "one-up")) << r.out;
}

// A failing stored command typed inside the level COMMAND leaves the level
// open at the terminal: the next line typed there is carried out, not lost.
TEST_F(CommandLevels, LineAfterAFailureInsideALevelIsCarriedOut) {
  const RunResult r = run_vexil(
      {}, folder_.path(), "COMMAND\nOBJECT a b ()\nOBJECT cs create coor_sys\n\nBROWSE OBJECTS\n", 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(count_of(r.out, "ERROR: No objects found!"), 1) << r.out;
  EXPECT_TRUE(contains(r.out, "coor_sys")) << r.out;  // the listing holds the object made
  EXPECT_FALSE(contains(r.out, "INFO: No objects found.")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
