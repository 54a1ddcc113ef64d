// End-to-end runs of vexil9 with stored commands: a command file loaded into the
// stored-command table and written back (golden file), and a compute that runs
// the active stored commands in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A private copy of vexil9 whose class definitions know the general command.
class StoredCommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    bin_.provide_private_vexil9("function general ",
                                fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_general.idl");
    work_.write("stored.cmf",
                read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_stored.cmf"));
  }
  RunResult run(const std::string& commands) {
    work_.write("run.cmf", commands);
    RunResult r = run_vexil({"run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
    EXPECT_FALSE(r.timed_out) << r.out;
    return r;
  }
  RunFolder bin_{"cmf_bin"};
  RunFolder work_{"cmf_work"};
};

TEST_F(StoredCommandRun, LoadedAndWrittenBack) {
  const RunResult r = run("files read cmf stored.cmf\nfiles write cmf_all back.cmf\nquit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string golden =
      read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_stored.golden");
  EXPECT_EQ(work_.read("back.cmf"), golden) << r.out;
}

// The same file with CR LF line ends and a UTF-8 byte-order mark loads the
// same commands (the mark was taken into the first comment, each CR into its line).
TEST_F(StoredCommandRun, LoadedWithCrLfAndByteOrderMark) {
  std::string text = "\xEF\xBB\xBF";
  for (char c : read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_stored.cmf")) {
    if (c == '\n') text += '\r';
    text += c;
  }
  work_.write("stored.cmf", text);
  const RunResult r = run("files read cmf stored.cmf\nfiles write cmf_all back.cmf\nquit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(work_.read("back.cmf"),
            read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_stored.golden"))
      << r.out;
}

TEST_F(StoredCommandRun, ComputeRunsTheActiveCommandsInOrder) {
  // The deletion comes last: the objects are written before it.
  work_.write("make.cmf",
              "COMMAND OBJECT cs1 create coor_sys\n"
              "//COMMAND OBJECT cs9 create coor_sys\n"
              "COMMAND OBJECT v1 create real_variable\n"
              "QUIT\n");
  const RunResult r = run("files read cmf make.cmf\ncompute\nfiles write all objs.kob\nquit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string kob = work_.read("objs.kob");
  EXPECT_TRUE(contains(kob, "cs1")) << kob << r.out;
  EXPECT_TRUE(contains(kob, "v1")) << kob;
  EXPECT_FALSE(contains(kob, "cs9")) << kob;
}

TEST_F(StoredCommandRun, ComputeWithNothingActiveFails) {
  work_.write("idle.cmf", "//COMMAND OBJECT cs1 create coor_sys\nQUIT\n");
  const RunResult r = run("files read cmf idle.cmf\ncompute\nquit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "No commands found!")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
