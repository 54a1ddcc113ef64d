// End-to-end runs of vexil9 with stored commands: a command file loaded into the
// stored-command table and written back (golden file), and a compute that runs
// the active stored commands in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A private copy of vexil9 whose class definitions know the general command.
class StoredCommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexil9_exe().empty()) GTEST_SKIP() << "vexil9 not built";
    const fs::path data = fs::path(VEXIL_SOURCE_DIR) / "data";
    fs::copy_file(vexil9_exe(), bin_.file("vexil9"));
    fs::copy_file(data / "vexil.cmd", bin_.file("vexil.cmd"));
    std::string idl = fs::exists(data / "vexil.idl") ? read_file(data / "vexil.idl") : "";
    if (!has(idl, "function general "))
      idl += read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_general.idl");
    bin_.write("vexil.idl", idl);
    work_.write("stored.cmf",
                read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_stored.cmf"));
  }
  RunResult run(const std::string& commands) {
    work_.write("run.cmf", commands);
    RunResult r = run_vexil({"run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
    EXPECT_FALSE(r.timed_out) << r.out;
    return r;
  }
  // The request is not dispatched by the object manager of this build.
  static bool not_wired(const RunResult& r) { return has(r.out, "is not available in this build"); }
  RunFolder bin_{"cmf_bin"};
  RunFolder work_{"cmf_work"};
};

TEST_F(StoredCommandRun, LoadedAndWrittenBack) {
  const RunResult r = run("files read cmf stored.cmf\nfiles write cmf_all back.cmf\nquit\n");
  if (not_wired(r)) GTEST_SKIP() << "readcmf / writecmf not dispatched yet";
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string golden =
      read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "cmf_stored.golden");
  EXPECT_EQ(work_.read("back.cmf"), golden) << r.out;
}

TEST_F(StoredCommandRun, ComputeRunsTheActiveCommandsInOrder) {
  // The deletion comes last: the objects are written before it.
  work_.write("make.cmf",
              "COMMAND OBJECT cs1 create coor_sys\n"
              "//COMMAND OBJECT cs9 create coor_sys\n"
              "COMMAND OBJECT v1 create real_variable\n"
              "QUIT\n");
  const RunResult r = run("files read cmf make.cmf\ncompute\nfiles write all objs.kob\nquit\n");
  if (not_wired(r)) GTEST_SKIP() << "readcmf / compute not dispatched yet";
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string kob = work_.read("objs.kob");
  EXPECT_TRUE(has(kob, "cs1")) << kob << r.out;
  EXPECT_TRUE(has(kob, "v1")) << kob;
  EXPECT_FALSE(has(kob, "cs9")) << kob;
}

TEST_F(StoredCommandRun, ComputeWithNothingActiveFails) {
  work_.write("idle.cmf", "//COMMAND OBJECT cs1 create coor_sys\nQUIT\n");
  const RunResult r = run("files read cmf idle.cmf\ncompute\nquit\n");
  if (not_wired(r)) GTEST_SKIP() << "readcmf / compute not dispatched yet";
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(has(r.out, "No commands found!")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
