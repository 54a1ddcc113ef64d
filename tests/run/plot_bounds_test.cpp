// Plot objects that ask for more than any drawing needs: line, facet and ray
// counts far too large, an accuracy far too fine for the plot, a degenerate
// surface, and a plot file that cannot be written. Every run must end without
// a crash or hang, a refused count before the plot file grows, a failed plot
// with exit status 1 and the old plot file byte-identical, no NaN or Inf in any
// file written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file_size_limit.hpp"
#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A focus-fed paraboloid of 0.5 m with a tapered feed, a small cut, a plate,
// an ordinary reflector plot and the plot settings of the old files.
const std::string kModel =
    kDish + kTap + kSmallCut +
    "slab rectangular_plate (coor_sys: ref(glob), corner_1: struct(x: 0 m, y: 0 m, z: 0.5 m),\n"
    "  corner_2: struct(x: 1 m, y: 0 m, z: 0.5 m), opp_point: struct(x: 1 m, y: 1 m, z: 0.5 m))\n"
    "rp reflector_plot (objects: sequence(ref(refl)))\n"
    "xyz plot_settings (file_name: \"p.xyz\")\n"
    "ogl plot_settings (file_name: \"p.ogl\")\n";

const std::string kOldPlots =
    "command object xyz get_xyz_plot (plot_objects: sequence(ref(rp)))\n"
    "command object ogl get_ogl_plot (plot_objects: sequence(ref(rp)))\n";

std::string plot_command(const char* settings, const char* object) {
  const bool ogl = std::string(settings) == "ogl";
  return std::string("command object ") + settings + (ogl ? " get_ogl_plot" : " get_xyz_plot") +
         " (plot_objects: sequence(ref(" + object + ")))\n";
}

// Bytes of all files in the folder but the old plot files and the definition files.
std::uintmax_t new_bytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "p.xyz" && name != "p.ogl" && name != "vexil.cmd" &&
        name != "vexil.idl")
      total += entry.file_size();
  }
  return total;
}

constexpr double kTimeLimit = 60;           // seconds; a hang detector, ample for the sanitizer build
constexpr rlim_t kFileLimit = 64u << 20;    // no run may write a file beyond this

class PlotBounds : public SurfaceFindings {
 protected:
  // A fresh folder with the definition files, the model plus extra, and the old plot files.
  std::unique_ptr<RunFolder> folder(const std::string& tag, const std::string& extra) {
    auto f = model_folder(tag, kModel);
    EXPECT_EQ(run(*f, kOldPlots).exit_status, 0);
    f->write("model.kob", kModel + extra);
    old_xyz_ = f->read("p.xyz");
    old_ogl_ = f->read("p.ogl");
    EXPECT_FALSE(old_xyz_.empty());
    return f;
  }
  // Runs the commands after reading the model, under a file-size limit of limit bytes.
  static RunResult run(const RunFolder& f, const std::string& commands, rlim_t limit = kFileLimit) {
    test::FileSizeLimit files(limit);
    return run_commands(f, commands, kTimeLimit);
  }
  // The run must end cleanly; refused: exit status 1, message in its output
  // and the old plot files byte-identical.
  void expect_end(const std::string& what, const RunFolder& f, const RunResult& r, bool refused,
                  const std::string& message) {
    const std::string bad = finding(r);
    if (!bad.empty()) note(what, bad + "\n" + r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0));
    else if (r.exit_status != (refused ? 1 : 0))
      note(what, "exit status " + std::to_string(r.exit_status) + "\n" + r.out.substr(0, 3000));
    else if (!contains(r.out + r.err, message))
      note(what, "no \"" + message + "\" in\n" + r.out.substr(0, 3000));
    if (refused && (f.read("p.xyz") != old_xyz_ || f.read("p.ogl") != old_ogl_))
      note(what, "an old plot file changed");
    const std::string nonfinite = bad_number_file(f.path(), Asterisks::kAllowed);
    if (!nonfinite.empty()) note(what, nonfinite);
  }
  std::string old_xyz_, old_ogl_;
};

// ---- counts refused when set ----------------------------------------------------------------

struct CountCase {
  const char* what;
  std::string object;     // the plot object "big", count in place of @
  const char* attribute;  // named in the refusal
  const char* settings;   // plot settings of the command
};

TEST_F(PlotBounds, CountsAboveTheBoundAreRefusedBeforeThePlotGrows) {
  std::vector<CountCase> cases = {
      {"reflector x_lines", "big reflector_plot (objects: sequence(ref(refl)), x_lines: @)\n", "x_lines", "xyz"},
      {"reflector y_lines", "big reflector_plot (objects: sequence(ref(refl)), y_lines: @)\n", "y_lines", "ogl"},
      {"reflector phi facets", "big reflector_plot (objects: sequence(ref(refl)), obsolete_phi_facets: @)\n",
       "obsolete_phi_facets", "xyz"},
      {"reflector rho facets", "big reflector_plot (objects: sequence(ref(refl)), obsolete_rho_facets: @)\n",
       "obsolete_rho_facets", "xyz"},
      {"plate s1_lines", "big plate_plot (objects: sequence(ref(slab)), s1_lines: @)\n", "s1_lines", "xyz"},
      {"plate s2_lines", "big plate_plot (objects: sequence(ref(slab)), s2_lines: @)\n", "s2_lines", "ogl"},
      {"conical horn lines", "big plot_feed_as_conical_horn (objects: sequence(ref(tap)), lines: @)\n", "lines",
       "xyz"},
      {"plane-wave lines", "big plane_wave_plot (lines: @)\n", "lines", "xyz"},
  };
  const std::size_t fixed = cases.size();
  Random rng(43);
  for (std::size_t i = 0; i < fixed; ++i) {  // seeded: the same object with a count just past the bound or far
    CountCase c = cases[i];
    c.what = "seeded";
    cases.push_back(c);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CountCase& c = cases[i];
    const std::uint64_t count = i < fixed ? 1000000000ull : 100001 + rng.below(i % 2 == 0 ? 10 : 999899999);
    std::string object = c.object;
    object.replace(object.find('@'), 1, std::to_string(count));
    const std::string what = std::string(c.what) + " " + c.attribute + " " + std::to_string(count);
    auto f = folder("plot_bounds_counts", object);
    const RunResult r = run(*f, plot_command(c.settings, "big"));
    expect_end(what, *f, r, true, std::string("The attribute ") + c.attribute + " must not exceed 100000");
    if (new_bytes(f->path()) > (1u << 20)) note(what, "the plot grew before the refusal");
  }
}

// Many lines both ways: each line within the bound, the surface grid they make not.
TEST_F(PlotBounds, LinesBothWaysAreBoundedTogether) {
  for (const char* settings : {"xyz", "ogl"}) {
    auto f = folder("plot_bounds_grid",
                    "big reflector_plot (objects: sequence(ref(refl)), x_lines: 5000, y_lines: 5000)\n");
    const RunResult r = run(*f, plot_command(settings, "big"));
    expect_end(std::string("5000 lines both ways, ") + settings, *f, r, true,
               "x_lines and y_lines ask for more than 10000000 surface cells");
    if (new_bytes(f->path()) > (1u << 20)) note(settings, "the plot grew before the refusal");
  }
}

// Grid lines whose plot-file lines do not fit are refused before their first
// line; in ogl mode before the shaded surface too, which would fit alone.
TEST_F(PlotBounds, GridLinesThatDoNotFitAreRefusedBeforeTheFirstLine) {
  struct Case {
    const char* what;
    std::string extra;
    const char* settings;
    bool ogl;
  };
  // The finest accuracy (the plot size / 10000) on 1000 x 1000 lines: grid lines of about 1.4e7 lines.
  const std::string fine = "fine plot_settings (file_name: \"f.plot\", plot_accuracy: 1e-9 m)\n";
  const std::vector<Case> cases = {
      // 800 x 800 lines: a surface of about 9.1e6 lines, grid lines of about 3.9e6.
      {"800 x 800 lines with the surface",
       "big reflector_plot (objects: sequence(ref(refl)), x_lines: 800, y_lines: 800)\n", "ogl", true},
      {"1000 x 1000 fine grid lines in ogl",
       fine + "big reflector_plot (objects: sequence(ref(refl)), surface_plot: \"off\", rim_plot: \"off\",\n"
              "  x_lines: 1000, y_lines: 1000)\n",
       "fine", true},
      {"1000 x 1000 fine grid lines in xyz",
       fine + "big reflector_plot (objects: sequence(ref(refl)), rim_plot: \"off\", x_lines: 1000, y_lines: 1000)\n",
       "fine", false},
  };
  for (const Case& c : cases) {
    auto f = folder("plot_bounds_grid_lines", c.extra);
    const RunResult r = run(*f, std::string("command object ") + c.settings +
                                    (c.ogl ? " get_ogl_plot" : " get_xyz_plot") +
                                    " (plot_objects: sequence(ref(big)))\n",
                            1u << 20);
    expect_end(c.what, *f, r, true, "The plot needs more than 10000000 lines in its plot file");
    if (new_bytes(f->path()) > (1u << 20)) note(c.what, "the plot grew before the refusal");
  }
}

// A GTD plot over a cut of 2e8 directions: refused before a ray is drawn.
TEST_F(PlotBounds, GtdPlotOverAHugeCutIsRefused) {
  auto f = folder("plot_bounds_gtd",
                  "g single_reflector_gtd (frequency: ref(freq), source: ref(tap), reflector: ref(refl),\n"
                  "  go: on, gtd: on, direct: on)\n"
                  "huge spherical_cut (coor_sys: ref(glob), theta_range: struct(start: 0, end: 20, np: 100000000),\n"
                  "  phi_range: struct(start: 0, end: 90, np: 2))\n"
                  "big gtd_plot (objects: sequence(ref(g)), field_points: ref(huge),\n"
                  "  ray_path_range: sequence(50 cm, 3 m))\n");
  const RunResult r = run(*f, plot_command("xyz", "big"));
  expect_end("gtd plot over 2e8 directions", *f, r, true, "The field_points ask for more than 1000000 rays");
  if (new_bytes(f->path()) > (1u << 20)) note("gtd plot", "the plot grew before the refusal");
}

// ---- accuracy and geometry that ask for endless segments ---------------------------------------

TEST_F(PlotBounds, FineAccuracyAndSteepSurfacesStayBounded) {
  struct Case {
    const char* what;
    std::string extra;
    const char* settings;
    bool refused;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"accuracy of 1e-9 m", "fine plot_settings (file_name: \"f.xyz\", plot_accuracy: 1e-9 m)\n"
                             "big reflector_plot (objects: sequence(ref(refl)), x_lines: 1, y_lines: 1)\n",
       "fine", false, "Plot accuracy finer than the plot size / 10000"},
      {"1 km rim", "rim2 elliptical_rim (half_axis: struct(x: 1000 m, y: 1000 m))\n"
                   "refl2 reflector (coor_sys: ref(glob), surface: ref(par), rim: ref(rim2))\n"
                   "big reflector_plot (objects: sequence(ref(refl2)))\n",
       "xyz", false, ""},
      {"focal length of 1e-300 m", "par2 paraboloid (focal_length: 1e-300 m)\n"
                                   "refl2 reflector (coor_sys: ref(glob), surface: ref(par2), rim: ref(rim))\n"
                                   "big reflector_plot (objects: sequence(ref(refl2)))\n",
       "xyz", true, "Plot coordinates beyond the range of the plot file"},
  };
  for (const Case& c : cases) {
    auto f = folder("plot_bounds_accuracy", c.extra);
    const RunResult r = run(*f, plot_command(c.settings, "big"));
    expect_end(c.what, *f, r, c.refused, c.message);
    if (new_bytes(f->path()) > (32u << 20)) note(c.what, "more than 32 MB written");
  }
}

// A plot file that cannot be written completely: the plot stops at the first
// failed write and is refused; the old plot file stays. The drawing asked for
// (1000 lines both ways at the finest accuracy) is far larger than the limit.
TEST_F(PlotBounds, FailedWriteStopsThePlot) {
  const std::string big =
      "fine plot_settings (file_name: \"p.xyz\", plot_accuracy: 1e-9 m)\n"
      "big reflector_plot (objects: sequence(ref(refl)), x_lines: 1000, y_lines: 1000)\n";
  for (const rlim_t limit : {rlim_t{1} << 16, rlim_t{1} << 20}) {
    auto f = folder("plot_bounds_write", big);
    const RunResult r = run(*f, plot_command("fine", "big"), limit);
    const std::string what = "file-size limit of " + std::to_string(limit) + " bytes";
    expect_end(what, *f, r, true, "The plot file could not be written completely");
  }
}

}  // namespace
}  // namespace vexil::runtest
