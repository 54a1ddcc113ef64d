// End-to-end runs of vexil9 with surface objects: an object file with the three
// kinds gives the golden echo lines in the result file; values that cannot
// give the stated surface are refused with their message and exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Runs a private copy of vexil9 whose class definitions hold the surface classes.
class SurfaceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    bin_.provide_private_vexil9("class    surface ",
                                fs::path(VEXIL_TEST_DATA) / "run" / "data" / "surface_classes.idl");
  }
  RunResult run(const std::string& kob) {
    work_.write("surfaces.kob", kob);
    work_.write("run.cmf", "files read all surfaces.kob\nquit\n");
    return run_vexil({"run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
  }
  RunFolder bin_{"surface_bin"};
  RunFolder work_{"surface_work"};
};

TEST_F(SurfaceRun, ThreeKindsGiveTheGoldenEchoLines) {
  const fs::path data = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  const RunResult r = run(read_file(data / "surface_objects.kob"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  // The result file from the reading of the object file up to the end of the run.
  const std::string out = work_.read("vexil.out");
  const auto from = out.find("  Reading kob-file: surfaces.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data / "surface_echo.golden"));
}

TEST_F(SurfaceRun, ImpossibleSurfacesAreRefused) {
  struct Case { const char* object; const char* reason; } cases[] = {
      {"h hyperboloid (vertex_distance: 4 m, foci_distance: 4 m)",
       "The foci distance must be larger than the vertex distance"},
      {"h hyperboloid (vertex_distance: 5 m, foci_distance: 4 m)",
       "The foci distance must be larger than the vertex distance"},
      {"h hyperboloid (vertex_distance: 0 m, foci_distance: 4 m)",
       "The distance between the vertices must be positive"},
      {"h hyperboloid (vertex_distance: -2 m, foci_distance: 4 m)",
       "The distance between the vertices must be positive"},
      {"h hyperboloid (vertex_distance: 2 m, foci_distance: 0 m)",
       "The distance between the foci must be positive"},
      {"e ellipsoid (vertex_distance: 6 m, foci_distance: 6 m)",
       "The vertex distance must be different from the foci distance"},
      {"e ellipsoid (vertex_distance: 6 m, foci_distance: 8 m)",
       "The foci distance must be smaller than the vertex distance"},
      {"e ellipsoid (vertex_distance: 0 m, foci_distance: 6 m)",
       "The distance between the vertices must be positive"},
      {"p paraboloid (focal_length: 0 m)", "Focal length is set to zero in object:"},
      {"s surface ()", "Illegal class name - object not created"},  // no kind
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string(c.object) + "\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.object << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Message from object ")) << c.object << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, std::string(" ") + c.reason + "\n")) << c.object << "\n" << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
