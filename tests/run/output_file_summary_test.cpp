// End-to-end: the output-file summary of a run that writes a text cut, a text
// grid and an EDI cut names the object of each file; the run's own files
// (command, object, log and result files) belong to no object, and plot
// files are entered under their own names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class SummaryRun : public RunFolderTest {
 protected:
  SummaryRun() : RunFolderTest("summary_run") {}
  // Path -> Object of every File entry of the run's summary.
  std::map<std::string, std::string> objects() {
    std::map<std::string, std::string> out;
    int summaries = 0;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      if (e.path().extension() != ".xml") continue;
      ++summaries;
      const std::string xml = read_file(e.path());
      const std::regex entry("<File Path=\"([^\"]*)\"[^>]* Object=\"([^\"]*)\"");
      for (std::sregex_iterator m(xml.begin(), xml.end(), entry), end; m != end; ++m)
        out[(*m)[1]] = (*m)[2];
    }
    EXPECT_EQ(summaries, 1);
    return out;
  }
};

TEST_F(SummaryRun, EntriesNameTheirObjects) {
  folder_.write("model.kob",
                "freq  frequency (frequency_list: sequence(10 GHz))\n"
                "cs    coor_sys ()\n"
                "feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs),\n"
                "      taper_angle: 30, taper: sequence(-12, -12))\n"
                "cut_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
                "       phi_range: struct(start: 0, end: 90, np: 2))\n"
                "grid_a  spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 3),\n"
                "        y_range: struct(start: -0.5, end: 0.5, np: 3))\n"
                "edi_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
                "       phi_range: struct(start: 0, end: 90, np: 2), file_format: edi)\n");
  folder_.write("run.cmf",
                "FILES READ ALL model.kob\n"
                "COMMAND OBJECT cut_a get_field (source: sequence(ref(feed)))\n"
                "COMMAND OBJECT grid_a get_field (source: sequence(ref(feed)))\n"
                "COMMAND OBJECT edi_a get_field (source: sequence(ref(feed)))\n"
                "QUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::map<std::string, std::string> expected = {
      {"run.cmf", "unknown"},   {"model.kob", "unknown"}, {"vexil.log", "unknown"},
      {"vexil.out", "unknown"}, {"cut_a.cut", "cut_a"},   {"grid_a.grd", "grid_a"},
      {"edi_a.edx", "edi_a"}};
  EXPECT_EQ(objects(), expected);
}

// Plot files are written beside their name and renamed: each file written is
// entered once under its own name, with type, format and object unknown, and
// no temporary file is entered.
TEST_F(SummaryRun, PlotFilesAreEnteredUnderTheirNames) {
  folder_.write("model.kob",
                "cs     coor_sys ()\n"
                "axes   coor_sys_plot (axis_length: 50 cm, objects: sequence(ref(cs)))\n"
                "dxf    plot_settings (file_name: \"antenna.dxf\")\n"
                "ogl    plot_settings (file_name: \"antenna.ogl\")\n");
  folder_.write("run.cmf",
                "FILES READ ALL model.kob\n"
                "COMMAND OBJECT dxf obsolete_get_dxf_plot ()\n"
                "COMMAND OBJECT ogl get_ogl_plot ()\n"
                "QUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::map<std::string, std::string> expected = {
      {"run.cmf", "unknown"},   {"model.kob", "unknown"},   {"vexil.log", "unknown"},
      {"vexil.out", "unknown"}, {"antenna.dxf", "unknown"}, {"antenna.ogl", "unknown"}};
  EXPECT_EQ(objects(), expected);
  for (const auto& e : fs::directory_iterator(folder_.path())) {
    if (e.path().extension() != ".xml") continue;
    const std::string xml = read_file(e.path());
    for (const char* file : {"antenna.dxf", "antenna.ogl"}) {
      const std::string entry =
          std::string("<File Path=\"") + file + "\" Type=\"unknown\" Format=\"unknown\" Object=\"unknown\"/>";
      const std::size_t at = xml.find(entry);
      EXPECT_NE(at, std::string::npos) << file << "\n" << xml;
      EXPECT_EQ(xml.find(entry, at + 1), std::string::npos) << file << " entered twice\n" << xml;
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
