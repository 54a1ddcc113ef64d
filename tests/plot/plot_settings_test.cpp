// Plot-settings class and plot-file writer: set with its checks, plot size and
// accuracy, choice of plot objects, new and added files of the three kinds,
// the front end with its break, and files that cannot be written.
#include "plot/plot_settings.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>

#include "core/answer_sink.hpp"
#include "core/file_units.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PlotSettings : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("vexil_plot_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    PlotTest::TearDown();
  }
  std::string path(const std::string& name) { return (dir / name).string(); }
  // Two systems at distance d apart, a plot of each, settings writing file.
  void model(double d, const std::string& file, const std::string& settings_extra = "") {
    ASSERT_EQ(load_objects("a coor_sys ()\n"
                           "b coor_sys (origin: struct(x: " + std::to_string(d) + " m, y: 0 m, z: 0 m))\n"
                           "pa coor_sys_plot (objects: sequence(ref(a)))\n"
                           "pb coor_sys_plot (objects: sequence(ref(b)))\n"
                           "s plot_settings (file_name: \"" + file + "\"" + settings_extra + ")"),
              0)
        << log_text();
  }
  std::vector<std::string> file_lines(const std::string& name) {
    return lines_of(read_text_file(path(name)));
  }
  std::filesystem::path dir;
};

TEST_F(PlotSettings, AccuracyFollowsThePlotSize) {
  struct Case {
    double distance;    // diagonal of the box of the origins
    const char* extra;  // more settings
    int index;          // view resolution index
    double accuracy;
  };
  const Case cases[] = {{12, "", 1, 0.1},           {30, "", 1, 0.3},
                        {12, "", 3, 0.1 / 3},       {30, "", 2, 0.15},
                        {12, ", plot_accuracy: 2 cm", 1, 0.02}};
  for (const Case& c : cases) {
    SetUp();
    model(c.distance, " ", c.extra);
    stream().view_resolution_index = c.index;
    ASSERT_EQ(run_command("s get_xyz_plot ()"), 0) << log_text();
    EXPECT_DOUBLE_EQ(stream().plot_size, c.distance);
    EXPECT_NEAR(stream().accuracy, c.accuracy, 1e-15) << c.distance << " " << c.index;
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

TEST_F(PlotSettings, SetReadsAndChecks) {
  ASSERT_EQ(load_objects("c coor_sys ()\n"
                         "s plot_settings (plot_accuracy: 5 mm, coor_sys: ref(c), file_name: \"x.plt\")"),
            0);
  const std::string echo = result_text();
  // The result file's lines start with one blank.
  EXPECT_THAT(echo, HasSubstr("  Accuracy of plot         :    5.00000     mm\n"
                              "   and in SI units         :   0.500000E-02 meter\n"
                              "  Base name : c\n"
                              "  Plot file name : x.plt\n"));
  std::string file;
  int base = -1;
  double accuracy = 0;
  ASSERT_EQ(d3_plot_info(number_of("s"), file, base, accuracy), 0);
  EXPECT_EQ(file, "x.plt");
  EXPECT_EQ(accuracy, 0.005);

  EXPECT_NE(load_objects("n plot_settings (plot_accuracy: -1 m)"), 0);
  EXPECT_THAT(log_text(), HasSubstr("Accuracy must not be lesser than zero in object:"));
  bool complete = true;
  objman::om_is_complete(number_of("n"), complete);
  EXPECT_FALSE(complete);
}

TEST_F(PlotSettings, PlotObjectsChosenAndListed) {
  model(1, path("p.xyz"));
  struct Case {
    const char* args;
    std::vector<std::string> labels;  // labels in the file, in drawing order
    const char* list;                 // numbered list in the result file
  };
  const Case cases[] = {
      {"(plot_objects: sequence(ref(pb), ref(pa)))", {"b", "a"}, "     1   pb\n     2   pa\n"},
      {"(plot_objects: sequence(ref(ALL)))", {"a", "b"}, "     1   pa\n     2   pb\n"},
      {"(plot_objects: sequence(ref(pb), ref(all)))", {"a", "b"}, "     1   pa\n     2   pb\n"},
      {"()", {"a", "b"}, "     1   pa\n     2   pb\n"},
  };
  for (const Case& c : cases) {
    result_text();
    ASSERT_EQ(run_command(std::string("s get_xyz_plot ") + c.args), 0) << c.args << log_text();
    std::vector<std::string> labels;
    const auto lines = file_lines("p.xyz");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].size() == 92 && lines[i].substr(88) == "  -1") labels.push_back(lines[i + 1]);
    EXPECT_EQ(labels, c.labels) << c.args;
    EXPECT_THAT(result_text(), HasSubstr(std::string("    No.  Plot objects\n") + c.list)) << c.args;
  }
}

// Without plot objects the file is still written, with the header and trailer
// of its kind and nothing between them; only an empty object table gives
// "No objects found!".
TEST_F(PlotSettings, NoPlotObjects) {
  struct Case {
    const char* command;
    const char* file;
    std::vector<std::string> lines;
  };
  const std::string zeros = "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00";
  const Case cases[] = {
      {"get_ogl_plot", "empty.ogl", {"KALMO-XYZ_PLOT-V3.0", zeros + "  50   0"}},
      {"get_xyz_plot", "empty.xyz", {"KALMO-XYZ_PLOT-V2.0"}},
      {"obsolete_get_dxf_plot", "empty.dxf",
       {"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009", "  0", "ENDSEC",
        "  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string s = "s" + std::to_string(++k);
    ASSERT_EQ(load_objects(s + " plot_settings (file_name: \"" + path(c.file) + "\")"), 0) << log_text();
    EXPECT_EQ(run_command(s + " " + c.command + " ()"), 0) << c.command << log_text();
    EXPECT_EQ(file_lines(c.file), c.lines) << c.command;
    EXPECT_THAT(log_text(), Not(HasSubstr("No objects found!"))) << c.command;
  }
  objman::om_initialize_base();  // an empty object table
  ASSERT_EQ(objman::om_current_no_obj(), 0);
  EXPECT_EQ(d3_plot_get_d3_plot(1, "s", "plot_settings", false), 1);
  EXPECT_THAT(log_text(), HasSubstr("No objects found!"));
}

// Adding keeps one file of one kind with one trailer at its end.
TEST_F(PlotSettings, AddingToFiles) {
  model(1, path("p.plt"));
  ASSERT_EQ(run_command("s get_ogl_plot ()"), 0) << log_text();
  const std::size_t one = file_lines("p.plt").size();
  ASSERT_EQ(run_command("s add_ogl_plot ()"), 0) << log_text();
  auto lines = file_lines("p.plt");
  EXPECT_EQ(lines.size(), 2 * one - 2);  // header and trailer once
  auto trailers = std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.size() == 92 && l.substr(84, 4) == "  50"; });
  EXPECT_EQ(trailers, 1);
  EXPECT_EQ(lines.back().substr(84, 4), "  50");
  EXPECT_THAT(result_text(), HasSubstr("\n    new format ogl file\n"));

  // xyz lines added to an ogl file: the old trailer stays the last line.
  ASSERT_EQ(run_command("s add_xyz_plot ()"), 0);
  lines = file_lines("p.plt");
  trailers = std::count_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.size() == 92 && l.substr(84, 4) == "  50"; });
  EXPECT_EQ(trailers, 1);
  EXPECT_EQ(lines.back().substr(84, 4), "  50");

  // ogl lines added to an xyz file: accepted as an old-format file.
  ASSERT_EQ(run_command("s get_xyz_plot ()"), 0);
  ASSERT_EQ(run_command("s add_ogl_plot ()"), 0);
  EXPECT_THAT(result_text(), HasSubstr("\n    old format xyz file\n"));
  EXPECT_EQ(file_lines("p.plt").front(), "KALMO-XYZ_PLOT-V2.0");

  // DXF: the four trailer lines are stepped over and written once at the end.
  ASSERT_EQ(run_command("s obsolete_get_dxf_plot ()"), 0);
  const std::size_t dxf_one = file_lines("p.plt").size();
  ASSERT_EQ(run_command("s obsolete_add_dxf_plot ()"), 0) << log_text();
  lines = file_lines("p.plt");
  EXPECT_EQ(lines.size(), 2 * dxf_one - 18);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "EOF"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ENTITIES"), 1);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"  0", "ENDSEC", "  0", "EOF"}));
}

TEST_F(PlotSettings, AddRefusals) {
  model(1, path("p.plt"));
  EXPECT_EQ(run_command("s add_xyz_plot ()"), 1);
  EXPECT_THAT(log_text(), HasSubstr("file does not exist"));

  // A DXF file without its exact trailer is refused and left as it was.
  const std::string broken = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n";
  { std::FILE* f = std::fopen(path("p.plt").c_str(), "w"); std::fputs(broken.c_str(), f); std::fclose(f); }
  EXPECT_EQ(run_command("s obsolete_add_dxf_plot ()"), 1);
  EXPECT_THAT(log_text(), HasSubstr("The file is not a dxf formatted 3d plot file"));
  EXPECT_EQ(read_text_file(path("p.plt")), broken);

  { std::FILE* f = std::fopen(path("p.plt").c_str(), "w"); std::fputs("something else\n", f); std::fclose(f); }
  EXPECT_EQ(run_command("s add_ogl_plot ()"), 1);
  EXPECT_THAT(log_text(), HasSubstr("The file is not a xyz- or ogl-plot file"));
  EXPECT_EQ(read_text_file(path("p.plt")), "something else\n");
}

TEST_F(PlotSettings, FailingCommandsCloseTheirFile) {
  model(1, path("p.plt"), ", coor_sys: ref(nowhere)");
  EXPECT_EQ(run_command("s get_xyz_plot ()"), 1);
  EXPECT_THAT(log_text(),
              HasSubstr("Not able to set coordinate base in object: s (coor_sys nowhere is missing)"));
  EXPECT_EQ(core::kal_unit_of_file(path("p.plt")), -1);
  EXPECT_EQ(stream().file_unit, -1);
  // The plot never reached its end: no file takes the name.
  EXPECT_FALSE(std::filesystem::exists(path("p.plt")));
}

TEST_F(PlotSettings, UnwritableFileFailsTheCommand) {
  // A device is no plot file: refused before anything is written.
  model(1, "/dev/full");
  EXPECT_EQ(run_command("s get_xyz_plot ()"), 1);
  EXPECT_THAT(log_text(), HasSubstr("The file /dev/full is a device, not a regular file"));
  EXPECT_EQ(core::kal_unit_of_file("/dev/full"), -1);
}

TEST_F(PlotSettings, FrontEndGetsTheRecordsAndNoFile) {
  model(1, path("p.plt"));
  front_end();
  ASSERT_EQ(run_command("s get_ogl_plot ()"), 0) << log_text();
  EXPECT_TRUE(core::chan_waiting_data);
  EXPECT_FALSE(std::filesystem::exists(path("p.plt")));
  // Two systems, three axes each: point, tip, two triangles (80 bytes) and two outlines.
  EXPECT_EQ(std::count(sink.appends.begin(), sink.appends.end(), 80u), 12);
}

// The drawing hook of the plot objects, counting its calls.
int drawings = 0;
PlotObjectHooks installed;
int counted_drawing(const std::string& cls, int slot, int& status) {
  ++drawings;
  return installed.get_3d_plot(cls, slot, status);
}

// Plot objects whose box has a diagonal beyond the largest double (3e308 m):
// refused before any plot object draws, in every mode, and neither a new file
// nor an old one to add to is written (the folder holds the old file only).
TEST_F(PlotSettings, PlotOfNoFiniteSizeIsRefusedBeforeAnyDrawing) {
  ASSERT_EQ(load_objects("a coor_sys (origin: struct(x: -1.5e308 m, y: 0 m, z: 0 m))\n"
                         "b coor_sys (origin: struct(x: 1.5e308 m, y: 0 m, z: 0 m))\n"
                         "pa coor_sys_plot (objects: sequence(ref(a)))\n"
                         "pb coor_sys_plot (objects: sequence(ref(b)))\n"
                         "s plot_settings (file_name: \"" + path("p.plt") + "\")"),
            0)
      << log_text();
  installed = d3_plot_plot_objects();
  PlotObjectHooks counting = installed;
  counting.get_3d_plot = &counted_drawing;
  d3_plot_install_plot_objects(counting);
  struct Restore {
    ~Restore() { d3_plot_install_plot_objects(installed); }
  } restore;
  const char* const commands[] = {"s get_xyz_plot ()", "s get_ogl_plot ()", "s obsolete_get_dxf_plot ()",
                                  "s add_ogl_plot ()"};
  for (const char* command : commands) {
    if (std::string(command).find("add") != std::string::npos) {
      std::FILE* f = std::fopen(path("p.plt").c_str(), "w");
      std::fputs("KALMO-XYZ_PLOT-V3.0\n", f);
      std::fclose(f);
    }
    drawings = 0;
    EXPECT_EQ(run_command(command), 1) << command;
    EXPECT_EQ(drawings, 0) << command;
    EXPECT_TRUE(std::isinf(stream().plot_size)) << command;
    EXPECT_EQ(stream().file_unit, -1) << command;
    if (std::filesystem::exists(path("p.plt")))
      EXPECT_EQ(read_text_file(path("p.plt")), "KALMO-XYZ_PLOT-V3.0\n") << command;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  front_end();
  drawings = 0;
  EXPECT_EQ(run_command("s get_ogl_plot ()"), 1);
  EXPECT_EQ(drawings, 0);
  EXPECT_THAT(log_text(), HasSubstr("Plot coordinates beyond the range of the plot file"));
}

// A break that arrives while the third of five plot objects draws.
TEST_F(PlotSettings, BreakStopsAfterThePlotObjectDrawing) {
  class BreakSink : public RecordingSink {
   public:
    bool poll_break() override { return ++polls >= 3; }
    int polls = 0;
  } breaking;
  ASSERT_EQ(load_objects("a coor_sys ()\nb coor_sys (origin: struct(x: 1 m, y: 0 m, z: 0 m))\n"
                         "p1 coor_sys_plot (objects: sequence(ref(a)))\n"
                         "p2 coor_sys_plot (objects: sequence(ref(a)))\n"
                         "p3 coor_sys_plot (objects: sequence(ref(a)))\n"
                         "p4 coor_sys_plot (objects: sequence(ref(a)))\n"
                         "p5 coor_sys_plot (objects: sequence(ref(a)))\n"
                         "s plot_settings ()"),
            0);
  core::set_answer_sink(&breaking);
  front_end();
  ASSERT_EQ(run_command("s get_ogl_plot ()"), 0) << log_text();
  EXPECT_EQ(std::count(breaking.appends.begin(), breaking.appends.end(), 80u), 3 * 6);
  EXPECT_TRUE(stream().break_flag);
  core::set_answer_sink(&sink);
}

}  // namespace
}  // namespace vexil::plot::test
