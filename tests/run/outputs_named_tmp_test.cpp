// End-to-end runs of vexil9 whose outputs the user names tmp_0000, the first
// name of the program's own temporary and trial files: no file of the user's
// is replaced by a file of the program's, or left to be removed with them at
// the end of the run. Each output either stands whole after the run, or the
// command is refused with the reason and the user's other files are as they
// were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The example's antenna at 1 GHz, its plot objects, a fan of 5 x 3 rays from
// the feed written to tmp_0000, a plot object without a file, and the feed's
// pattern cut (three cuts of 361 points) written to tmp_0000.
std::string model() {
  std::string kob = read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob");
  const std::string from = "frequency_list : sequence(30 GHz)";
  kob.replace(kob.find(from), from.size(), "frequency_list : sequence(1 GHz)");
  const std::string comment = "comment      : \"Tapered feed, 30 GHz\"";
  kob.replace(kob.find(comment), comment.size(), "comment : \"the user's cut\", file_name : \"tmp_0000\"");
  kob += read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "plot.kob");
  kob +=
      "rays  rays_from_point_sources\n(\n  theta_range : sequence(0, 60, 5),\n"
      "  phi_range : sequence(0, 90, 3),\n  ray_path_range : sequence(0 m, 1.5 m),\n"
      "  objects : sequence(ref(feed)),\n  file_name : \"tmp_0000\"\n)\n"
      "no_file  plot_settings\n(\n)\n";
  return kob;
}

int lines_of(const std::string& text) { return count_of(text, "\n"); }

class OutputsNamedTmp : public RunFolderTest {
 protected:
  OutputsNamedTmp() : RunFolderTest("outputs_named_tmp") {}
};

// The plot file is written through the program's temporary file tmp_0000
// beside it: a ray file of that name drawn into it is refused with the
// reason, and the plot written before stays whole, its first line too
// (before, the plot file became the ray records).
TEST_F(OutputsNamedTmp, ARayFileNeverReplacesThePlotItIsDrawnInto) {
  folder_.write("m.kob", model());
  folder_.write("run.cmf",
                "files read all m.kob\n"
                "command object xyz_file get_xyz_plot (plot_objects: sequence(ref(dish_plot)))\n"
                "system cp antenna.xyz plot_before.xyz\n"
                "command object xyz_file get_xyz_plot (plot_objects: sequence(ref(dish_plot), ref(rays)))\n"
                "quit\n");
  const RunResult r = run_vexil({"run.cmf", "run.out", "run.log"}, folder_.path(), "", 120);
  const std::string log = folder_.read("run.log");
  EXPECT_TRUE(contains(log, "The file tmp_0000 is the temporary file tmp_0000 of this run")) << log;
  const std::string plot = folder_.read("antenna.xyz");
  EXPECT_EQ(plot.substr(0, plot.find('\n')), "KALMO-XYZ_PLOT-V2.0");
  EXPECT_GT(plot.size(), 100000u);
  EXPECT_EQ(plot, folder_.read("plot_before.xyz"));
  EXPECT_FALSE(folder_.exists("tmp_0000"));
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
  EXPECT_NE(r.exit_status, 0);
}

// After a get_currents, whose trial file tmp_0000 was given back, the user's
// ray file and cut named tmp_0000 are written whole and stand after the run,
// when the program's own files are gone; so too the cut from the feed alone.
TEST_F(OutputsNamedTmp, AnOutputNamedTmpStandsWholeAfterTheRun) {
  struct Row {
    const char* what;
    const char* commands;
    int lines;              // of tmp_0000
    const char* first_line;
  } rows[] = {
      {"ray file after get_currents",
       "command object dish_po_ptd get_currents (source: sequence(ref(feed)))\n"
       "command object no_file get_xyz_plot (plot_objects: sequence(ref(rays)))\n",
       3 * 5 * 3, nullptr},
      {"cut after get_currents",
       "command object dish_po_ptd get_currents (source: sequence(ref(feed)))\n"
       "command object feed_pattern get_field (source: sequence(ref(dish_po_ptd)))\n",
       3 * (2 + 361), "the user's cut"},
      {"cut of the feed", "command object feed_pattern get_field (source: sequence(ref(feed)))\n",
       3 * (2 + 361), "the user's cut"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(folder_.path() / "tmp_0000");
    folder_.write("m.kob", model());
    folder_.write("run.cmf", std::string("files read all m.kob\n") + row.commands + "quit\n");
    const RunResult r = run_vexil({"run.cmf", "run.out", "run.log"}, folder_.path(), "", 120);
    EXPECT_EQ(r.exit_status, 0) << folder_.read("run.log");
    EXPECT_EQ(finding(r), "");
    const std::string file = folder_.read("tmp_0000");
    EXPECT_EQ(lines_of(file), row.lines);
    if (row.first_line != nullptr) {
      EXPECT_EQ(file.substr(0, file.find('\n')), row.first_line);
    }
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{"tmp_0000"});
  }
}

}  // namespace
}  // namespace vexil::runtest
