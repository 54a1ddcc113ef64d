// End-to-end GTD plot: a command file on an object file with a focus-fed
// paraboloid, a single-reflector GTD object and a small cut writes, through a
// gtd_plot naming the GTD object and through one drawing "all", xyz files
// equal to the golden file of the rays; their vertices are the lines that the
// GTD object's own drawing writes for that cut. A gtd_plot whose GTD object
// lacks its reflector writes no file.
#include <gtest/gtest.h>

#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class GtdPlotFiles : public RunFolderTest {
 protected:
  GtdPlotFiles() : RunFolderTest("gtd_plot_files") {}
  RunResult run(const std::string& objects, const std::string& commands) {
    folder_.write("model.kob", read_file(data_ / "gtd_plot_model.kob") + objects);
    folder_.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(GtdPlotFiles, NamedAndAllWriteTheGoldenRays) {
  const RunResult r = run("",
                          "command object named_settings get_xyz_plot (plot_objects: sequence(ref(named)))\n"
                          "command object every_settings get_xyz_plot (plot_objects: sequence(ref(every)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string golden = read_file(data_ / "gtd_plot_rays.xyz");
  ASSERT_FALSE(golden.empty());
  for (const char* file : {"named.xyz", "every.xyz"})
    EXPECT_EQ(golden_difference(folder_.read(file), golden, 1e-6), "") << file;
  // Between the file's header and trailer lie exactly the rays that the GTD
  // object draws for the cut in global axes.
  const std::string rays = read_file(fs::path(VEXIL_TEST_DATA) / "objplot" / "data" / "gtd_plot.xyz");
  const std::string named = folder_.read("named.xyz");
  const std::size_t body = named.find('\n') + 1;
  ASSERT_NE(body, 0u);
  EXPECT_EQ(golden_difference(named.substr(body, rays.size()), rays, 1e-6), "");
  const std::string log = folder_.read("vexil.log");
  EXPECT_FALSE(contains(log, "ERROR")) << log;
}

// A plot file of a gtd_plot whose GTD object lacks its reflector is refused
// before anything is drawn.
TEST_F(GtdPlotFiles, IncompleteGtdObjectDrawsNothing) {
  const RunResult r = run(
      "half   single_reflector_gtd (frequency: ref(f1), source: ref(feed))\n"
      "lame   gtd_plot (objects: sequence(ref(half)), field_points: ref(small),\n"
      "  ray_path_range: sequence(0 m, 3 m))\n"
      "lame_settings plot_settings (file_name: \"lame.xyz\")\n",
      "command object lame_settings get_xyz_plot (plot_objects: sequence(ref(lame)))\n");
  const std::string log = folder_.read("vexil.log");
  EXPECT_NE(r.exit_status, 0) << log;
  EXPECT_TRUE(contains(log, "No calculations - incomplete objects")) << log;
  EXPECT_FALSE(folder_.exists("lame.xyz"));
}

}  // namespace
}  // namespace vexil::runtest
