// End-to-end runs of vexil9 with the "idl" block (class definitions as XML)
// and the "type" word of "files", on the class definitions of a fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A private copy of vexil9 whose class definitions are the XML fixture alone.
class IdlAndFileTypeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    fs::copy_file(vexil9_exe(), bin_.file("vexil9"));
    fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.cmd", bin_.file("vexil.cmd"));
    fs::copy_file(fixture("xml_classes.idl"), bin_.file("vexil.idl"));
  }
  static fs::path fixture(const std::string& name) {
    return fs::path(VEXIL_TEST_DATA) / "classdef" / "data" / name;
  }
  RunResult run(const std::string& commands) {
    work_.write("run.cmf", commands);
    RunResult r = run_vexil({"-nif", "run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
    EXPECT_FALSE(r.timed_out) << r.out;
    return r;
  }
  RunFolder bin_{"idl_bin"};
  RunFolder work_{"idl_work"};
};

TEST_F(IdlAndFileTypeRun, ExportsAndFileTypes) {
  work_.write("polar.cut", "polar cut\n 0.0 1.0 181 0.0 1 1 2\n 0 0 1 0\n");
  const RunResult r = run(
      "idl all_classes\n"
      "idl class_structure ANTENNA\n"
      "files type polar.cut\n"
      "files type missing.cut\n"
      "quit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "is not available in this build")) << r.out;
  const std::string golden = read_file(fixture("xml_classes_all.golden"));
  EXPECT_EQ(work_.read("vexil.xml"), golden);
  const std::string antenna = work_.read("antenna.XML");
  EXPECT_FALSE(antenna.empty());
  EXPECT_NE(golden.find(antenna), std::string::npos) << antenna;
  EXPECT_TRUE(contains(r.out, " INFO: Definition of 5 classes and 2 pseudo classes saved in file vexil.xml\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, " INFO: File type is KALMO_CUT_FAR_FIELD\n")) << r.out;
  EXPECT_TRUE(contains(r.out, " INFO: File type is Error\n")) << r.out;
}

TEST_F(IdlAndFileTypeRun, UnknownClassEndsTheCommandFile) {
  const RunResult r = run("idl class_structure no_such_class\nsystem touch marker\nquit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: Class not found!\n")) << r.out;
  EXPECT_FALSE(work_.exists("no_such_class.XML"));
  EXPECT_FALSE(work_.exists("marker"));  // the FATAL ended the command file
}

}  // namespace
}  // namespace vexil::runtest
