// End-to-end automatic plot objects and the console's "idl is_auto_view_class":
// "command create_plot_objects" on a model with a coordinate system, a feed, a
// reflector and a cut writes the golden plot objects (twice asked, made once).
#include <gtest/gtest.h>

#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const char* const kModel =
    "cs coor_sys ()\n"
    "f1 frequency (frequency_list: sequence(10 GHz))\n"
    "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(cs), taper_angle: 20, "
    "taper: sequence(-10, -10))\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "ellipse elliptical_rim (centre: struct(x: 0.2 m, y: 0.1 m), half_axis: struct(x: 0.6 m, y: 0.4 m))\n"
    "refl reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(ellipse))\n"
    "cut spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -10, end: 10, np: 41), "
    "phi_range: struct(start: 0, end: 90, np: 2))\n";

class AutoPlotObjectsRun : public RunFolderTest {
 protected:
  AutoPlotObjectsRun() : RunFolderTest("auto_plot_objects") {}
  RunResult run(const std::string& model, const std::string& commands) {
    folder_.write("model.kob", model);
    folder_.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
};

TEST_F(AutoPlotObjectsRun, CreatePlotObjectsWritesTheGoldenObjects) {
  const RunResult r = run(kModel,
                          "command create_plot_objects\ncommand create_plot_objects\n"
                          "files write all out.kob\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string written = folder_.read("out.kob");
  const std::size_t from = written.find("D3_PLOT");
  ASSERT_NE(from, std::string::npos) << written;
  EXPECT_EQ(written.substr(from),
            read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "auto_plot_objects.golden"));
  EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
}

TEST_F(AutoPlotObjectsRun, IsAutoViewClassOnTheConsole) {
  const RunResult r = run("cs coor_sys ()\n",
                          "idl is_auto_view_class FEED_PLOT\nidl is_auto_view_class\n"
                          "idl is_auto_view_class box_plot\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::size_t yes = r.out.find("\n yes\n");
  ASSERT_NE(yes, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n no\n no\n", yes), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
