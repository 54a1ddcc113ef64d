// The worked models of docs/models.md, run as they stand: the plate under a
// plane wave and the example's reflector by ray optics are taken from the
// page between their marker lines, run in a folder of their own, and their
// results checked against closed forms and against the physical-optics field
// computed beside them; the figures the page prints must be the run's. So the
// page and the program cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The indented block between the page's lines "<!-- <kind>: <name> -->" and
// "<!-- end of <kind> -->", each line without the four blanks that make it a
// block; "" when a marker is missing or a line of the block is not indented
// (the page then shows no block there).
std::string indented_block(const std::string& page, const std::string& kind, const std::string& name) {
  const std::string open = "\n<!-- " + kind + ": " + name + " -->\n";
  const size_t at = page.find(open);
  if (at == std::string::npos) return "";
  const size_t body = at + open.size();
  const size_t close = page.find("\n<!-- end of " + kind + " -->\n", body);
  if (close == std::string::npos) return "";
  std::istringstream in(page.substr(body, close - body));
  std::string block, line;
  bool any = false;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      if (any) block += "\n";
      continue;
    }
    if (line.compare(0, 4, "    ") != 0) return "";
    block += line.substr(4) + "\n";
    any = true;
  }
  while (block.size() > 1 && block[block.size() - 1] == '\n' && block[block.size() - 2] == '\n')
    block.pop_back();
  return block;
}

// The text with every run of white space one blank: a figure of the page is
// found however its lines are wrapped.
std::string one_line(const std::string& text) {
  std::string flat;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank)
      flat += c;
    else if (!flat.empty() && flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The power of both components of a point in dB (of the feeds' normalisation:
// dBi for a feed's field, 10 log10(sigma / (pi a^2)) for a plane wave's).
double db(const std::array<std::complex<double>, 2>& p) {
  return 10 * std::log10(std::norm(p[0]) + std::norm(p[1]) + 1e-300);
}
double co_db(const std::array<std::complex<double>, 2>& p) { return 10 * std::log10(std::norm(p[0]) + 1e-300); }

// The values printed after "Relative power hitting scatterer:" in a result file.
std::vector<std::string> relative_powers(const std::string& out) {
  std::vector<std::string> values;
  const std::string label = "Relative power hitting scatterer:";
  for (size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) {
    std::istringstream in(out.substr(at + label.size(), 40));
    std::string value;
    in >> value;
    values.push_back(value);
  }
  return values;
}

class ModelsDocs : public RunFolderTest {
 protected:
  ModelsDocs() : RunFolderTest("models_docs") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    page_ = read_file(fs::path(VEXIL_SOURCE_DIR) / "docs" / "models.md");
    ASSERT_FALSE(page_.empty()) << "docs/models.md not found";
    prose_ = one_line(page_);
  }
  // Writes the page's model and command file under their names and runs the
  // command file (two threads: the fields are the same for any number).
  RunResult run_page(const std::string& model, const std::string& commands) {
    const std::string kob = indented_block(page_, "model file", model);
    const std::string cmf = indented_block(page_, "command file", commands);
    EXPECT_FALSE(kob.empty()) << model << " is not marked as an indented block";
    EXPECT_FALSE(cmf.empty()) << commands << " is not marked as an indented block";
    folder_.write(model, kob);
    folder_.write(commands, cmf);
    return run_vexil({commands}, folder_.path(), "", 300, "", "", 2);
  }
  // The page states the text (its white space as one blank each).
  ::testing::AssertionResult page_says(const std::string& text) const {
    if (contains(prose_, text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "docs/models.md does not say \"" << text << "\"";
  }
  std::string page_, prose_;
};

// The square plate of plate.kob: sides of 0.299792458 m (10 wavelengths at
// 10 GHz), a plane wave of aperture radius 1 m.
constexpr double kHalfSide = 0.149896229;  // m
constexpr double kPlateFrequency = 10e9;   // Hz
constexpr double kApertureRadius = 1.0;    // m

TEST_F(ModelsDocs, ThePlateGivesThePhysicalOpticsClosedFormOnTheSpecularAxis) {
  // The closed forms below take the plate, the frequency and the wave from
  // these lines of the page's model.
  const std::string kob = indented_block(page_, "model file", "plate.kob");
  for (const char* line : {"frequency (frequency_list: sequence(10 GHz))",
                           "corner_1  : struct(x: -0.149896229 m, y: -0.149896229 m, z: 0 m)",
                           "corner_2  : struct(x:  0.149896229 m, y: -0.149896229 m, z: 0 m)",
                           "opp_point : struct(x: -0.149896229 m, y:  0.149896229 m, z: 0 m)",
                           "aperture_radius: 1 m", "method: po)", "method: po_plus_ptd)",
                           "theta_range: struct(start: -90, end: 90, np: 361)"})
    EXPECT_TRUE(contains(kob, line)) << line << "\n" << kob;

  const RunResult r = run_page("plate.kob", "plate.cmf");
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;

  const double pi = std::acos(-1.0);
  const double area = 4 * kHalfSide * kHalfSide;
  const double lambda = 299792458.0 / kPlateFrequency;
  const double ratio = 4 * area * area / (lambda * lambda * kApertureRadius * kApertureRadius);
  const double peak_db = 10 * std::log10(ratio);
  const double sigma = 4 * pi * area * area / (lambda * lambda);

  // The power on the plate over the wave's 4 pi watts: its area over pi a^2,
  // the same for both methods, to the printed seven digits.
  const std::string out = folder_.read("vexil.out");
  const std::vector<std::string> hit = relative_powers(out);
  ASSERT_EQ(hit.size(), 2u) << out;
  EXPECT_EQ(hit[0], hit[1]);
  EXPECT_NEAR(std::stod(hit[0]), area / (pi * kApertureRadius * kApertureRadius), 0.6e-8) << hit[0];
  // The spill-over of the result file, -10 log10 of that power.
  const size_t spill_at = out.find("Spill-over:");
  ASSERT_NE(spill_at, std::string::npos) << out;
  const double spill = std::stod(out.substr(spill_at + 11));
  EXPECT_NEAR(spill, -10 * std::log10(area / (pi * kApertureRadius * kApertureRadius)), 0.0001);
  // Both places of the page that print them.
  EXPECT_TRUE(page_says("Both `get_currents` give \"Relative power hitting scatterer: " + hit[0] + "\""));
  EXPECT_TRUE(page_says("gives \"Relative power hitting scatterer: " + hit[0] + "\" and \"Spill-over: " +
                        fixed(spill, 4) + " dB\" under `aperture_radius: 1 m`"));

  const std::vector<Cut> po = read_cuts(folder_.read("po_cut.cut"));
  const std::vector<Cut> ptd = read_cuts(folder_.read("po_ptd_cut.cut"));
  ASSERT_EQ(po.size(), 2u);
  ASSERT_EQ(ptd.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(po[c].points.size(), 361u);
    ASSERT_EQ(ptd[c].points.size(), 361u);
    // The peak lies on the specular axis, theta = 0, in both planes.
    const auto top = std::max_element(po[c].points.begin(), po[c].points.end(),
                                      [](const auto& a, const auto& b) { return db(a) < db(b); });
    const size_t axis = static_cast<size_t>(top - po[c].points.begin());
    EXPECT_NEAR(po[c].start + axis * po[c].step, 0.0, 1e-9) << "cut " << c;
    EXPECT_NEAR(db(*top), peak_db, 0.01) << "cut " << c;
    // The edges' currents change the peak by a few hundredths of a dB.
    EXPECT_NEAR(db(ptd[c].points[axis]), db(*top), 0.05) << "cut " << c;
  }
  // The page's figures are the run's: the peak in dB, the radar cross-section
  // back from it, the closed form's ratio and the PO+PTD value.
  const double run_db = db(po[0].points[180]);
  const double run_sigma = pi * kApertureRadius * kApertureRadius * std::pow(10.0, run_db / 10);
  EXPECT_NEAR(run_sigma, sigma, 0.003 * sigma);
  EXPECT_TRUE(page_says("The peak of `po_cut` is " + fixed(run_db, 3) + " dB on the specular axis"));
  EXPECT_TRUE(page_says("= 10·log10(" + fixed(ratio, 3) + ") = " + fixed(run_db, 3) + " dB"));
  EXPECT_TRUE(page_says("10^" + fixed(run_db / 10, 4) + " = " + fixed(run_sigma, 2) + " m²"));
  EXPECT_TRUE(page_says("/(0.0299792 m)² = " + fixed(sigma, 2) + " m²"));
  EXPECT_TRUE(page_says("`po_ptd_cut` gives " + fixed(db(ptd[0].points[180]), 3) + " dB there"));
}

TEST_F(ModelsDocs, TheReflectorByRayOpticsAgreesWithPoPlusPtdInTheSidelobes) {
  folder_.write("example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
  const RunResult r = run_page("gtd.kob", "gtd.cmf");
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;

  const std::vector<Cut> go = read_cuts(folder_.read("go_cuts.cut"));
  const std::vector<Cut> gtd = read_cuts(folder_.read("gtd_cuts.cut"));
  const std::vector<Cut> po_ptd = read_cuts(folder_.read("reflector_cuts.cut"));
  ASSERT_EQ(go.size(), 3u);
  ASSERT_EQ(gtd.size(), 3u);
  ASSERT_EQ(po_ptd.size(), 3u);
  // Geometrical optics alone reaches no far-field direction of a paraboloid.
  size_t go_points = 0, go_nonzero = 0;
  for (const Cut& cut : go)
    for (const auto& p : cut.points) {
      ++go_points;
      go_nonzero += (p[0] != 0.0 || p[1] != 0.0);
    }
  EXPECT_EQ(go_points, 3u * 721u);
  EXPECT_EQ(go_nonzero, 0u);

  // Away from the axis the rim's diffraction is the PO+PTD field: the
  // co-polar values in dB over |theta| >= 5 degrees of the three cuts.
  std::vector<double> off;
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(gtd[c].points.size(), 721u);
    ASSERT_EQ(po_ptd[c].points.size(), 721u);
    for (size_t i = 0; i < gtd[c].points.size(); ++i) {
      const double theta = gtd[c].start + i * gtd[c].step;
      if (std::fabs(theta) >= 5.0 - 1e-9)
        off.push_back(std::fabs(co_db(gtd[c].points[i]) - co_db(po_ptd[c].points[i])));
    }
    // The axis is a caustic: ray optics gives nothing there.
    EXPECT_EQ(gtd[c].points[360][0], 0.0) << "cut " << c;
    EXPECT_EQ(gtd[c].points[360][1], 0.0) << "cut " << c;
  }
  std::sort(off.begin(), off.end());
  ASSERT_FALSE(off.empty());
  const double median = off[off.size() / 2];
  const double ninth = off[off.size() * 9 / 10];
  EXPECT_LT(median, 0.1);
  EXPECT_LT(ninth, 0.3);
  // The page's figures of that comparison and of the PO+PTD axis are the run's.
  EXPECT_TRUE(page_says("differs from PO+PTD by " + fixed(median, 2) + " dB at half the points"));
  EXPECT_TRUE(page_says("of the " + std::to_string(off.size()) + " points"));
  EXPECT_TRUE(page_says("(" + fixed(co_db(po_ptd[0].points[360]), 2) + " dBi on the axis)"));
}

// The listing of the last "MESSAGE: The objects are:" of a run's screen, up to
// its "End of list."; "" when there is none.
std::string last_listing(const std::string& out) {
  const size_t at = out.rfind("MESSAGE: The objects are:");
  if (at == std::string::npos) return "";
  const size_t end = out.find("End of list.", at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The level of a cut's point against the point on its axis, in dB (both
// components).
double below_axis(const Cut& cut, double theta) {
  const size_t axis = static_cast<size_t>(std::lround((0.0 - cut.start) / cut.step));
  const size_t at = static_cast<size_t>(std::lround((theta - cut.start) / cut.step));
  return db(cut.points.at(axis)) - db(cut.points.at(at));
}

TEST_F(ModelsDocs, TheWorkedChangeAtThePromptSetsCopiesRenamesAndDeletes) {
  const std::string input = indented_block(page_, "prompt input", "change.txt");
  ASSERT_FALSE(input.empty()) << "change.txt is not marked as an indented block";
  EXPECT_TRUE(contains(input, "FILES READ ALL example.kob\n")) << input;
  folder_.write("example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
  // No argument at all: the commands are read at the prompt, from standard input.
  const RunResult r = run_vexil({}, folder_.path(), input, 120, "", "", 2);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_TRUE(contains(r.out, "VEXIL>")) << r.out;

  // A simple tapered pattern is `taper` dB below its axis at `taper_angle`,
  // in every plane: the set feed at 26 degrees, its widened copy at 40.
  const std::vector<Cut> feed = read_cuts(folder_.read("feed_pattern.cut"));
  const std::vector<Cut> wide = read_cuts(folder_.read("wide_pattern.cut"));
  ASSERT_EQ(feed.size(), 3u);
  ASSERT_EQ(wide.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(below_axis(feed[c], 26), 20.0, 0.005) << "cut " << c;
    EXPECT_NEAR(below_axis(wide[c], 40), 20.0, 0.005) << "cut " << c;
    EXPECT_LT(below_axis(wide[c], 26), 12.0) << "cut " << c;  // the copy is another feed now
  }
  EXPECT_TRUE(page_says("`feed_pattern.cut` is " + fixed(below_axis(feed[0], 26), 2) +
                        " dB below its axis at θ = 26°, `wide_pattern.cut` " + fixed(below_axis(wide[0], 40), 2) +
                        " dB below its axis at θ = 40°"));
  // The listing holds the feed and its renamed copy, not the copy's first
  // name nor the deleted feed.
  const std::string listing = last_listing(r.out);
  EXPECT_TRUE(contains(listing, " feed ")) << listing;
  EXPECT_TRUE(contains(listing, " wide_feed ")) << listing;
  EXPECT_FALSE(contains(listing, "feed_copy")) << listing;
  EXPECT_FALSE(contains(listing, "feed_30_40")) << listing;
  EXPECT_EQ(count_of(listing, "(unsaved)"), 2) << listing;
  EXPECT_TRUE(page_says("the listing names `feed` and `wide_feed` alone, both \"(unsaved)\""));
  // A prompt run's summary is named after the program.
  bool summary = false;
  for (const auto& e : fs::directory_iterator(folder_.path()))
    summary = summary || e.path().filename().string().rfind("vexil_", 0) == 0;
  EXPECT_TRUE(summary);
}

TEST_F(ModelsDocs, ASetOfOneAttributeKeepsTheOthers) {
  folder_.write("example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
  const RunResult r = run_vexil({}, folder_.path(),
                                "FILES READ ALL example.kob\nCOMMAND OBJECT feed set (taper_angle: 30)\n"
                                "COMMAND OBJECT feed_pattern get_field (source: sequence(ref(feed)))\nQUIT\n",
                                120, "", "", 2);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::vector<Cut> cuts = read_cuts(folder_.read("feed_pattern.cut"));
  ASSERT_EQ(cuts.size(), 3u);
  for (const Cut& cut : cuts) EXPECT_NEAR(below_axis(cut, 30), 12.0, 0.005);  // the file's taper, the new angle
  EXPECT_TRUE(page_says("`COMMAND OBJECT feed set (taper_angle: 30)` leaves the example feed's `taper: "
                        "sequence(-12, -12)`, so the feed is 12 dB down at 30 degrees"));
}

// Each action of the object manager at the prompt, after the example is read:
// what the screen shows (each text the page quotes), what a listing after it
// holds and does not hold.
TEST_F(ModelsDocs, TheObjectManagerActionsAnswerAsThePageSays) {
  folder_.write("example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
  folder_.write("fa.kob",
                "cx  spherical_cut (coor_sys: ref(feed_cs), theta_range: struct(start: -30, end: 30, np: 3), "
                "phi_range: struct(start: 0, end: 90, np: 2), polarisaton: circular)\n");
  folder_.write("ex.kob", "a_cs  coor_sys ()\nfl  paraboloid (focal_length: \"1/0\" m)\nb_cs  coor_sys ()\n");
  folder_.write("un.kob", "c_cs  coor_sys ()\nfl2  paraboloid (focal_length: 1 meter)\nd_cs  coor_sys ()\n");
  struct Case {
    const char* lines;
    std::vector<std::string> shown;       // on the screen, and said by the page
    std::vector<std::string> listed;      // in the last listing
    std::vector<std::string> not_listed;  // not in it
  };
  const Case cases[] = {
      {"COMMAND OBJECT feed set (taper: -20)\nBROWSE INCOMPLETE\n",
       {"Message from object feed:", "Object not set"}, {" feed "}, {}},
      {"COMMAND OBJECT feed set (taper: -20)\nCOMMAND OBJECT feed set (taper: sequence(-20, -20))\n"
       "BROWSE INCOMPLETE\nBROWSE CLASS simple_tapered_pattern\n",
       {"Object not set"}, {" feed "}, {}},
      {"COPY feed feed_copy\nCOPY feed feed_copy\nCOPY nosuch x\nBROWSE CLASS simple_tapered_pattern\n",
       {"ERROR: Object feed_copy already exists. No creation!", "WARNING: Can't find object or function",
        "named nosuch"},
       {" feed_copy "}, {}},
      {"COPY feed feed_copy\nCOMMAND OBJECT feed_copy rename feed\nCOMMAND OBJECT feed_copy rename Feed_Copy\n"
       "BROWSE CLASS simple_tapered_pattern\n",
       {"Cannot rename object - an object with the name feed already exists!",
        "with the name Feed_Copy already exists!"},
       {" feed_copy "}, {}},
      {"COMMAND OBJECT feed_30_40 delete\nCOMMAND OBJECT feed_30_40 delete\nCOMMAND OBJECT global_cs delete\n"
       "COMMAND OBJECT reflector_cuts get_field (source: sequence(ref(feed)))\nBROWSE OBJECTS\n",
       {"WARNING: Object feed_30_40 does not exist!",
        "ERROR: No calculations - one of the objects needed is missing (ghost)!",
        "The missing object is global_cs which is needed by", "the get_field command"},
       {"global_cs(*)", "not existing"}, {"feed_30_40"}},
      {"COMMAND DELETEALL feed_copy\nBROWSE OBJECTS\nBROWSE FUNCTIONS ALL\n",
       {"INFO: No objects found.", "No functions found!"}, {}, {}},
      {"COPY feed fc2\nCOMMAND PREFIXDELETE FC\nCOMMAND PREFIXDELETE zzz\nCOMMAND PREFIXDELETE\n"
       "COMMAND PREFIXDELETE feed_\nBROWSE OBJECTS\n",
       {}, {" fc2 ", " feed ", " freq_30 ", "feed_cs(*)"}, {"feed_30_40", "feed_pattern"}},
      {"FILES READ OBJECT feed example.kob\nFILES READ OBJECT example.kob\n",
       {"ERROR: Illegal new object name >feed<", "- object already exists!", "ERROR: KOB file does not exist!"},
       {}, {}},
      {"FILES READ ALL example.kob\n",
       {"ERROR: Illegal new object name >freq_30<", "- object already exists!",
        "ERROR: The kob-file has not been read!"},
       {}, {}},
      {"FILES READ ALL ex.kob\nFILES READ ALL un.kob\nBROWSE OBJECTS\n",
       {"Expression error: x/y, y=0 in object fl", "Illegal meassurement unit: meter"},
       {" a_cs ", " b_cs ", " fl "}, {" c_cs ", " fl2 ", " d_cs "}},
  };
  for (const Case& c : cases) {
    const RunResult r =
        run_vexil({}, folder_.path(), std::string("FILES READ ALL example.kob\n") + c.lines + "QUIT\n", 120);
    ASSERT_FALSE(r.timed_out) << c.lines;
    EXPECT_EQ(finding(r), "") << c.lines << r.out;
    for (const std::string& text : c.shown) {
      EXPECT_TRUE(contains(r.out, text)) << c.lines << "\n" << text << "\n" << r.out;
      EXPECT_TRUE(page_says(text)) << c.lines;
    }
    const std::string listing = last_listing(r.out);
    for (const std::string& name : c.listed) EXPECT_TRUE(contains(listing, name)) << c.lines << listing;
    for (const std::string& name : c.not_listed) EXPECT_FALSE(contains(listing, name)) << c.lines << listing;
  }

  // A set that fails leaves the object incomplete until a set gives a value
  // the class takes.
  const RunResult fixed_again =
      run_vexil({}, folder_.path(),
                "FILES READ ALL example.kob\nCOMMAND OBJECT feed set (taper: -20)\nBROWSE INCOMPLETE\n"
                "COMMAND OBJECT feed set (taper: sequence(-20, -20))\nBROWSE INCOMPLETE\nQUIT\n",
                120);
  EXPECT_TRUE(contains(fixed_again.out, "INFO: No such objects found.")) << fixed_again.out;
  // An empty file name for one word given to FILES READ OBJECT.
  const RunResult one_word = run_vexil({}, folder_.path(), "FILES READ OBJECT example.kob\nQUIT\n", 120);
  EXPECT_TRUE(contains(one_word.out, "File name:\n")) << one_word.out;
  // A rename carries the referring objects along: they compute with the new name.
  fs::remove(folder_.path() / "feed_pattern.cut");
  const RunResult renamed =
      run_vexil({}, folder_.path(),
                "FILES READ ALL example.kob\nCOMMAND OBJECT feed_cs rename horn_cs\n"
                "COMMAND OBJECT feed_pattern get_field (source: sequence(ref(feed)))\nQUIT\n",
                120);
  EXPECT_EQ(renamed.exit_status, 0) << renamed.out;
  EXPECT_EQ(read_cuts(folder_.read("feed_pattern.cut")).size(), 3u);
  EXPECT_GE(count_of(folder_.read("vexil.out"), "Coor_sys : horn_cs"), 3) << folder_.read("vexil.out");
  // The actions need no brackets: list_foreign_attributes runs with and without them.
  const RunResult foreign = run_vexil({}, folder_.path(),
                                      "FILES READ ALL example.kob\nFILES READ ALL fa.kob\n"
                                      "COMMAND OBJECT cx list_foreign_attributes\n"
                                      "COMMAND OBJECT cx list_foreign_attributes ()\nQUIT\n",
                                      120);
  EXPECT_EQ(foreign.exit_status, 0) << foreign.out;
  EXPECT_EQ(count_of(foreign.out, " polarisaton\n string\n circular\n generic_end\n"), 2) << foreign.out;
  EXPECT_TRUE(page_says("(`polarisaton`, `string`, `circular`, `generic_end` for a cut given `polarisaton: circular`)"));
}

}  // namespace
}  // namespace vexil::runtest
