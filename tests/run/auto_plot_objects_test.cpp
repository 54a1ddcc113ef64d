// End-to-end automatic plot objects and the console's "idl is_auto_view_class":
// "command create_plot_objects" on a model with a coordinate system, a feed, a
// reflector and a cut writes the golden plot objects (twice asked, made once).
#include <gtest/gtest.h>

#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A coordinate system, a feed, a reflector and a cut.
std::string model_text() {
  return read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "auto_plot_model.kob");
}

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
  const RunResult r = run(model_text(),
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
