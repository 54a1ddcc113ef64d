// The plot example in examples/: plot.cmf on example.kob and plot.kob writes
// antenna.xyz, antenna.ogl and antenna.dxf. They are read back here by the
// layout docs/files.md gives (header, vertex lines with pen and flag, labels,
// strips and faces; DXF entities and their layers) and checked against the
// antenna's own geometry: the reflector's points lie on the paraboloid
// z = (x^2 + y^2) / (4 f) inside the rim circle, the rim on that circle, the
// horn's rings at the radii and depths of the plot object along the feed's
// axis, the axes along the systems' axes. Plot settings without a file name
// write nothing; a given name is used as written.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using V3 = std::array<double, 3>;

// The antenna of example.kob and the horn of plot.kob.
constexpr double kFocal = 0.5;        // m
constexpr double kRimCentre = 0.3;    // m, along x
constexpr double kRimRadius = 0.25;   // m
const V3 kFocus{0, 0, kFocal};
// The feed system's x axis as example.kob gives it; its z axis points from the
// focus to the reflector point above the rim centre.
const V3 kFeedX{0.834862385321101, 0, 0.550458715596330};

// Six significant digits in a text plot file.
constexpr double kTextTolerance = 2e-6;

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 unit(const V3& a) {
  const double l = std::sqrt(dot(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}
V3 feed_z() {
  const double x = kRimCentre;
  return unit(sub({x, 0, x * x / (4 * kFocal)}, kFocus));
}
double off_paraboloid(const V3& p) {
  return std::fabs(p[2] - (p[0] * p[0] + p[1] * p[1]) / (4 * kFocal));
}
double rim_distance(const V3& p) { return std::hypot(p[0] - kRimCentre, p[1]); }

// ---- xyz and ogl files -------------------------------------------------------
struct Vertex {
  V3 p{};
  std::array<double, 3> rgb{};
  int pen = 0, flag = 0;
  std::string label;  // the next line's text for flag -1
};
struct TextPlot {
  std::string header;
  std::vector<Vertex> vertices;
  bool well_formed = true;
};

TextPlot read_text_plot(const std::string& text) {
  TextPlot plot;
  std::istringstream in(text);
  std::getline(in, plot.header);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    Vertex v;
    if (!(l >> v.p[0] >> v.p[1] >> v.p[2] >> v.rgb[0] >> v.rgb[1] >> v.rgb[2] >> v.pen >> v.flag)) {
      plot.well_formed = false;
      break;
    }
    if (v.flag == -1 && !std::getline(in, v.label)) plot.well_formed = false;
    plot.vertices.push_back(v);
  }
  return plot;
}

// The vertices between the label named from (the file's start for "") and the
// next label.
std::vector<Vertex> section(const TextPlot& plot, const std::string& from) {
  std::vector<Vertex> out;
  bool in = from.empty();
  for (const Vertex& v : plot.vertices) {
    if (v.flag == -1) {
      if (in) break;
      in = v.label == from;
      continue;
    }
    if (in) out.push_back(v);
  }
  return out;
}

// The runs that start at a vertex of pen `first` and go on with pen `next`.
std::vector<std::vector<Vertex>> runs(const std::vector<Vertex>& vs, int first, int next) {
  std::vector<std::vector<Vertex>> out;
  bool open = false;
  for (const Vertex& v : vs) {
    if (v.pen == first) {
      out.push_back({v});
      open = true;
    } else if (v.pen == next && open) {
      out.back().push_back(v);
    } else {
      open = false;
    }
  }
  return out;
}

// The labels, each on a pen-3 vertex with colour 0 0 0, in file order.
std::vector<std::string> labels(const TextPlot& plot) {
  std::vector<std::string> out;
  for (const Vertex& v : plot.vertices)
    if (v.flag == -1) {
      EXPECT_EQ(v.pen, 3) << v.label;
      EXPECT_EQ(v.rgb, (std::array<double, 3>{0, 0, 0})) << v.label;
      out.push_back(v.label);
    }
  return out;
}

// The reflector's outline (the first line of the file) on the rim circle and
// on the paraboloid, closed and all round the circle.
void expect_rim(const std::vector<Vertex>& dish) {
  const auto lines = runs(dish, 3, 2);
  ASSERT_FALSE(lines.empty());
  const auto& rim = lines.front();
  ASSERT_GE(rim.size(), 36u);
  double worst = 0, turn = 0;
  for (std::size_t i = 0; i < rim.size(); ++i) {
    worst = std::max({worst, std::fabs(rim_distance(rim[i].p) - kRimRadius), off_paraboloid(rim[i].p)});
    if (i > 0) {
      const double a0 = std::atan2(rim[i - 1].p[1], rim[i - 1].p[0] - kRimCentre);
      const double a1 = std::atan2(rim[i].p[1], rim[i].p[0] - kRimCentre);
      turn += std::remainder(a1 - a0, 2 * std::acos(-1.0));
    }
  }
  EXPECT_LT(worst, kTextTolerance);
  EXPECT_NEAR(std::fabs(turn), 2 * std::acos(-1.0), 1e-6);
}

// Every vertex of the reflector's section on the paraboloid within tol and
// inside the rim.
void expect_on_dish(const std::vector<Vertex>& vs, double tol, const char* what) {
  double worst = 0, outside = 0;
  for (const Vertex& v : vs) {
    worst = std::max(worst, off_paraboloid(v.p));
    outside = std::max(outside, rim_distance(v.p) - kRimRadius);
  }
  EXPECT_LT(worst, tol) << what;
  EXPECT_LT(outside, kTextTolerance) << what;
}

// The axis line that a system's label starts: its first vertex continues
// from the label's point along the system's x axis.
void expect_x_axis(const TextPlot& plot, const std::string& name, const V3& origin, const V3& x) {
  const std::vector<Vertex> axes = section(plot, name);
  ASSERT_FALSE(axes.empty()) << name;
  for (const Vertex& v : plot.vertices) {
    if (v.flag != -1 || v.label != name) continue;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.p[i], origin[i], kTextTolerance) << name;
  }
  EXPECT_EQ(axes.front().pen, 2) << name;
  const V3 d = unit(sub(axes.front().p, origin));
  EXPECT_NEAR(dot(d, unit(x)), 1.0, 1e-5) << name;
}

class PlotExample : public RunFolderTest {
 protected:
  PlotExample() : RunFolderTest("plot_example") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    for (const char* f : {"example.kob", "plot.kob", "plot.cmf"})
      folder_.write(f, read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / f));
    const RunResult r = run_vexil({"plot.cmf", "out_plot.out", "log_plot.log"}, folder_.path());
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    ASSERT_EQ(finding(r), "");
    ASSERT_FALSE(contains(r.out, "ERROR")) << r.out;
  }
};

TEST_F(PlotExample, XyzFileDrawsTheAntennaInLines) {
  const TextPlot plot = read_text_plot(folder_.read("antenna.xyz"));
  ASSERT_TRUE(plot.well_formed);
  EXPECT_EQ(plot.header, "KALMO-XYZ_PLOT-V2.0");
  EXPECT_EQ(labels(plot), (std::vector<std::string>{"feed", "global_cs", "feed_cs"}));
  for (const Vertex& v : plot.vertices) {
    EXPECT_TRUE(v.pen == 2 || v.pen == 3) << v.pen;
    // Flag 2: the default (black) line colour; 0: a colour of its own.
    if (v.flag == 2) {
      EXPECT_EQ(v.rgb, (std::array<double, 3>{0, 0, 0}));
    } else if (v.flag == 0) {
      EXPECT_GT(v.rgb[0] + v.rgb[1] + v.rgb[2], 0.0);
    } else {
      EXPECT_EQ(v.flag, -1);
    }
  }
  const std::vector<Vertex> dish = section(plot, "");
  ASSERT_FALSE(dish.empty());
  EXPECT_EQ(dish.front().pen, 3);
  expect_rim(dish);
  expect_on_dish(dish, kTextTolerance, "xyz reflector lines");
  expect_x_axis(plot, "global_cs", {0, 0, 0}, {1, 0, 0});
  expect_x_axis(plot, "feed_cs", kFocus, kFeedX);
}

TEST_F(PlotExample, OglFileShadesTheReflector) {
  const TextPlot plot = read_text_plot(folder_.read("antenna.ogl"));
  ASSERT_TRUE(plot.well_formed);
  EXPECT_EQ(plot.header, "KALMO-XYZ_PLOT-V3.0");
  EXPECT_EQ(labels(plot), (std::vector<std::string>{"feed", "global_cs", "feed_cs"}));
  ASSERT_FALSE(plot.vertices.empty());
  EXPECT_EQ(plot.vertices.back().pen, 50);
  EXPECT_EQ(plot.vertices.back().flag, 0);
  const std::set<int> pens{2, 3, 12, 13, 32, 33, 35, 36, 50};
  for (const Vertex& v : plot.vertices) EXPECT_TRUE(pens.count(v.pen)) << v.pen;

  const std::vector<Vertex> dish = section(plot, "");
  expect_rim(dish);  // the outline keeps pens 3 and 2
  // The grid lines on the reflector: pens 13 and 12.
  std::vector<Vertex> grid, strips, faces;
  for (const auto& r : runs(dish, 13, 12)) grid.insert(grid.end(), r.begin(), r.end());
  ASSERT_FALSE(grid.empty());
  expect_on_dish(grid, kTextTolerance, "ogl grid lines");
  // Strips: a pen-35 vertex and pen-36 vertices, in pairs (the rungs), in
  // the constant solid colour; their points are points of the surface.
  const auto strip_runs = runs(dish, 35, 36);
  ASSERT_FALSE(strip_runs.empty());
  const std::array<double, 3> solid{0.72, 0.45, 0.2};
  for (const auto& r : strip_runs) {
    EXPECT_EQ(r.size() % 2, 0u);
    EXPECT_GE(r.size(), 4u);
    for (const Vertex& v : r)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.rgb[i], solid[i], 1e-6);
    strips.insert(strips.end(), r.begin(), r.end());
  }
  expect_on_dish(strips, kTextTolerance, "ogl strips");
  // Faces: a pen-33 corner and two or three pen-32 corners. The cut cells at
  // the rim are flat, so their corners lie on the surface to well within the
  // plot accuracy.
  const auto face_runs = runs(dish, 33, 32);
  ASSERT_FALSE(face_runs.empty());
  for (const auto& r : face_runs) {
    EXPECT_TRUE(r.size() == 3 || r.size() == 4) << r.size();
    faces.insert(faces.end(), r.begin(), r.end());
  }
  expect_on_dish(faces, 2e-4, "ogl faces");
  expect_x_axis(plot, "global_cs", {0, 0, 0}, {1, 0, 0});
  expect_x_axis(plot, "feed_cs", kFocus, kFeedX);
}

// ---- DXF file ----------------------------------------------------------------
struct Entity {
  std::string type, layer, comment;
  std::map<int, std::string> groups;  // first value of each group code
  V3 at(int first_code) const {
    return {std::stod(groups.at(first_code)), std::stod(groups.at(first_code + 10)),
            std::stod(groups.at(first_code + 20))};
  }
};

TEST_F(PlotExample, DxfFileHoldsRimFacesHornAndAxes) {
  std::vector<std::string> lines;
  {
    std::istringstream in(folder_.read("antenna.dxf"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  ASSERT_GE(lines.size(), 18u);
  ASSERT_EQ(lines.size() % 2, 0u);
  const std::vector<std::string> head{"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1",
                                      "AC1009",  "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 14), head);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"  0", "ENDSEC", "  0", "EOF"}));
  std::vector<Entity> entities;
  std::string comment;
  for (std::size_t i = 14; i + 4 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    const std::string& value = lines[i + 1];
    if (code == 999) comment = value;
    else if (code == 0) entities.push_back({value, "", comment, {}});
    else if (!entities.empty()) {
      if (code == 8 && entities.back().layer.empty()) entities.back().layer = value;
      entities.back().groups.emplace(code, value);
    }
  }
  // POLYLINE, its VERTEX entities and SEQEND form one sequence.
  struct Polyline {
    Entity head;
    std::vector<Entity> vertices;
  };
  std::vector<Polyline> polylines;
  std::vector<Entity> faces, axis_lines;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const Entity& e = entities[i];
    if (e.type == "POLYLINE") {
      Polyline p{e, {}};
      while (++i < entities.size() && entities[i].type == "VERTEX") p.vertices.push_back(entities[i]);
      ASSERT_LT(i, entities.size());
      EXPECT_EQ(entities[i].type, "SEQEND");
      polylines.push_back(p);
    } else if (e.type == "3DFACE") {
      faces.push_back(e);
    } else if (e.type == "LINE") {
      axis_lines.push_back(e);
    } else {
      ADD_FAILURE() << "entity " << e.type;
    }
  }
  ASSERT_EQ(polylines.size(), 2u);

  // The rim: a 3-D polyline (flag 8) on layer no_name.
  const Polyline& rim = polylines[0];
  EXPECT_EQ(rim.head.layer, "no_name");
  EXPECT_EQ(std::stoi(rim.head.groups.at(70)), 8);
  ASSERT_GE(rim.vertices.size(), 36u);
  for (const Entity& v : rim.vertices) {
    EXPECT_EQ(std::stoi(v.groups.at(70)), 32);
    EXPECT_NEAR(rim_distance(v.at(10)), kRimRadius, 1e-9);
    EXPECT_LT(off_paraboloid(v.at(10)), 1e-9);
  }
  // The surface: 3-D faces on the reflector's layer, corners on the surface.
  ASSERT_FALSE(faces.empty());
  for (const Entity& f : faces) {
    EXPECT_EQ(f.layer, "dish");
    for (int c = 10; c <= 13; ++c) {
      EXPECT_LT(off_paraboloid(f.at(c)), 1e-9);
      EXPECT_LT(rim_distance(f.at(c)), kRimRadius + 1e-9);
    }
  }
  // The horn: a polygon mesh (flag 16) of M x N vertices on the feed's layer,
  // its M rings at the front (radius 20 mm at the focus), the middle (6 mm,
  // 50 mm back) and the back (6 mm, 70 mm back) along the feed's z axis.
  const Polyline& horn = polylines[1];
  EXPECT_EQ(horn.head.layer, "feed");
  EXPECT_EQ(std::stoi(horn.head.groups.at(70)), 16);
  const int m = std::stoi(horn.head.groups.at(71)), n = std::stoi(horn.head.groups.at(72));
  ASSERT_EQ(m, 3);
  ASSERT_EQ(horn.vertices.size(), static_cast<std::size_t>(m * n));
  const V3 z = feed_z();
  const double depth[3] = {0, -0.05, -0.07}, radius[3] = {0.02, 0.006, 0.006};
  for (int ring = 0; ring < m; ++ring)
    for (int k = 0; k < n; ++k) {
      const Entity& v = horn.vertices[ring * n + k];
      EXPECT_EQ(std::stoi(v.groups.at(70)), 64);
      const V3 d = sub(v.at(10), kFocus);
      const double along = dot(d, z);
      EXPECT_NEAR(along, depth[ring], 1e-9) << ring << " " << k;
      EXPECT_NEAR(std::sqrt(std::max(0.0, dot(d, d) - along * along)), radius[ring], 1e-9);
    }
  // The axes: three lines per system on the system's layer, from its origin.
  ASSERT_EQ(axis_lines.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const Entity& l = axis_lines[i];
    EXPECT_EQ(l.layer, i < 3 ? "global_cs" : "feed_cs");
    const V3 o = i < 3 ? V3{0, 0, 0} : kFocus;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(l.at(10)[c], o[c], 1e-9);
  }
  EXPECT_NEAR(dot(unit(sub(axis_lines[3].at(11), kFocus)), unit(kFeedX)), 1.0, 1e-9);
  EXPECT_NEAR(dot(unit(sub(axis_lines[5].at(11), kFocus)), feed_z()), 1.0, 1e-6);
}

// The output-file summary lists the plot files without their kind or writer.
TEST_F(PlotExample, SummaryListsThePlotFiles) {
  std::string summary;
  for (const auto& e : fs::directory_iterator(folder_.path()))
    if (e.path().filename().string().rfind("plot_", 0) == 0 && e.path().extension() == ".xml")
      summary = read_file(e.path());
  ASSERT_FALSE(summary.empty());
  for (const char* f : {"antenna.xyz", "antenna.ogl", "antenna.dxf"})
    EXPECT_TRUE(contains(summary, std::string("<File Path=\"") + f +
                                      "\" Type=\"unknown\" Format=\"unknown\" Object=\"unknown\"/>"))
        << summary;
}

// Without file_name a plot command writes no file and says nothing; a given
// name takes no extension, so an ogl plot given the xyz plot's name replaces
// that file.
class PlotFileNames : public RunFolderTest {
 protected:
  PlotFileNames() : RunFolderTest("plot_file_names") {}
};

TEST_F(PlotFileNames, NoNameWritesNothingAndANameIsUsedAsWritten) {
  const std::string kob =
      "axes_cs coor_sys ()\n"
      "axes coor_sys_plot (objects: sequence(ref(axes_cs)))\n"
      "no_file plot_settings ()\n"
      "named plot_settings (file_name: \"drawing\")\n";
  const RunResult quiet = run_model(
      kob, "COMMAND OBJECT no_file get_xyz_plot (plot_objects: sequence(ref(axes)))\n");
  ASSERT_EQ(quiet.exit_status, 0) << quiet.out;
  EXPECT_EQ(finding(quiet), "");
  for (const char* word : {"ERROR", "WARNING", "FATAL"}) EXPECT_FALSE(contains(quiet.out, word));
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(folder_.path()))
    files.insert(e.path().filename().string());
  for (const std::string& f : files)
    EXPECT_TRUE(f == "model.kob" || f == "run.cmf" || f == "vexil.cmd" || f == "vexil.idl" ||
                f == "vexil.out" || f == "vexil.log" || f.rfind("run_", 0) == 0)
        << f;

  const RunResult named = run_model(
      kob,
      "COMMAND OBJECT named get_xyz_plot (plot_objects: sequence(ref(axes)))\n"
      "COMMAND OBJECT named get_ogl_plot (plot_objects: sequence(ref(axes)))\n");
  ASSERT_EQ(named.exit_status, 0) << named.out;
  EXPECT_FALSE(folder_.exists("drawing.xyz"));
  EXPECT_FALSE(folder_.exists("drawing.ogl"));
  EXPECT_EQ(read_text_plot(folder_.read("drawing")).header, "KALMO-XYZ_PLOT-V3.0");
}

}  // namespace
}  // namespace vexil::runtest
