// Plot and ray outputs at their last doors: an output named after one of the
// run's temporary files (the live currents file, its partial file, a scratch
// file) is refused; a ray data file that cannot be written completely leaves
// the old one as it was; plot counts of five digits and more are echoed in
// full, exactly 100000 is still taken; the GTD plot bound counts directions,
// and a plot whose lines are known to overflow the plot file is refused before
// it draws. Every refused run: exit status 1, its message, every old file
// byte-identical and no temporary or partial file left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_size_limit.hpp"
#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Every regular file and link of the folder with its bytes (a link by its
// target), the result, log and summary files of earlier runs left out.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name == "vexil.out" || name == "vexil.log" || name.ends_with(".xml")) continue;
    if (e.is_symlink()) files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) files[name] = read_file(e.path());
  }
  return files;
}

// The run's temporary and partial files left in the folder.
std::string leftovers(const fs::path& folder) {
  std::string found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("tmp_") || name.ends_with(".partial")) found += name + " ";
  }
  return found;
}

class PlotOutputFiles : public SurfaceFindings {
 protected:
  // The run ends as expect_end says; refused: the files of before are all
  // there byte-identical; never a temporary or partial file left.
  void expect_outcome(const std::string& what, const RunFolder& f, const RunResult& r, bool refused,
                      const std::string& message, const std::map<std::string, std::string>& before) {
    expect_end(what, r, refused, message);
    if (refused) {
      const std::map<std::string, std::string> after = snapshot(f.path());
      for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes) note(what, "the old file " + name + " changed");
      }
    }
    const std::string left = leftovers(f.path());
    if (!left.empty()) note(what, "left behind: " + left);
  }
};

// ---- outputs named after the run's temporary files ------------------------------------------

// The PO model of the small PO run: its get_currents leaves the currents in
// tmp_0001 (the scratch file tmp_0000 of the convergence goes when the
// convergence ends).
std::string po_model() {
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  return kob.substr(0, kob.find("pattern spherical_cut")) +
         "pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, end: 10, np: 5),\n"
         "  phi_range: struct(start: 0, end: 90, np: 2))\n";
}

TEST_F(PlotOutputFiles, OutputsNamedAfterTheRunsTemporaryFilesAreRefused) {
  struct Case {
    const char* what;
    std::string objects;  // the output object "out" and its plot settings
    std::string command;  // the command that writes it
    const char* shown;    // the name as given
    const char* temp;     // the temporary file it names
  };
  const std::string rays = "rays rays_from_point_sources (objects: sequence(ref(feed)), "
                           "ray_path_range: sequence(0 m, 1 m), file_name: \"@\")\n"
                           "xyz plot_settings (file_name: \"p.xyz\")\n";
  const std::string plot = "rays rays_from_point_sources (objects: sequence(ref(feed)), "
                           "ray_path_range: sequence(0 m, 1 m))\n"
                           "xyz plot_settings (file_name: \"@\")\n";
  const std::string draw = "command object xyz get_xyz_plot (plot_objects: sequence(ref(rays)))\n";
  const std::string cut =
      "out spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, end: 10, np: 5),\n"
      "  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"@\")\n";
  const std::vector<Case> cases = {
      {"ray file on the live currents", rays, draw, "tmp_0001", "tmp_0001"},
      {"ray file on the partial name", rays, draw, "tmp_0001.partial", "tmp_0001.partial"},
      {"plot file on the live currents", plot, draw, "tmp_0001", "tmp_0001"},
      {"plot file by another path", plot, draw, "./tmp_0001", "tmp_0001"},
      {"plot file through a link", plot, draw, "link.xyz", "tmp_0001"},
      {"cut file on the live currents", cut,
       "command object out get_field (source: sequence(ref(po_main)))\n", "tmp_0001", "tmp_0001"},
  };
  for (const Case& c : cases) {
    std::string objects = c.objects;
    objects.replace(objects.find('@'), 1, c.shown);
    auto f = model_folder("plot_output_temp_names", po_model() + objects);
    fs::create_symlink("tmp_0001", f->path() / "link.xyz");
    const auto before = snapshot(f->path());
    // The copy shows that the name is the live currents file when the output is refused.
    const RunResult r = run_commands(*f,
                                     "command object po_main get_currents (source: sequence(ref(feed)))\n"
                                     "SYSTEM cp tmp_0001 currents.copy\n" +
                                         c.command);
    expect_outcome(c.what, *f, r, true,
                   std::string("The file ") + c.shown + " is the temporary file " + c.temp + " of this run",
                   before);
    if (f->read("currents.copy").empty()) note(c.what, "tmp_0001 held no currents");
  }
  // The convergence's scratch file is given back when the convergence ends: a
  // ray file named after it afterwards (no plot file beside it) is an output
  // like any other, written and kept.
  auto f = model_folder("plot_output_temp_names",
                        po_model() + "rays rays_from_point_sources (objects: sequence(ref(feed)), "
                                     "ray_path_range: sequence(0 m, 1 m), file_name: \"tmp_0000\")\n"
                                     "xyz plot_settings ()\n");
  const RunResult r = run_commands(*f, "command object po_main get_currents (source: sequence(ref(feed)))\n" + draw);
  expect_end("ray file on the scratch file's name", r, false);
  if (f->read("tmp_0000").empty()) note("ray file on the scratch file's name", "no ray file tmp_0000");
}

// ---- the ray data file ------------------------------------------------------------------------

// A fan from the feed of the dish, its ray data file in rays.txt; no plot file.
std::string fan(int theta_points) {
  return kDish + kTap +
         "fan rays_from_point_sources (objects: sequence(ref(tap)), ray_path_range: sequence(0 m, 1 m),\n"
         "  theta_range: sequence(0, 60, " +
         std::to_string(theta_points) +
         "), phi_range: sequence(0, 90, 10), file_name: \"rays.txt\")\n"
         "nofile plot_settings ()\n";
}

TEST_F(PlotOutputFiles, AFailedRayFileWriteKeepsTheOldRayFile) {
  const std::string draw = "command object nofile get_xyz_plot (plot_objects: sequence(ref(fan)))\n";
  // The old file: 30 rays. The new one of 20000 rays (about 3 MB) meets a
  // file-size limit early, in the middle, and just before its end.
  for (const rlim_t limit : {rlim_t{4096}, rlim_t{1} << 20, rlim_t{3000000}}) {
    const std::string what = "file-size limit of " + std::to_string(limit) + " bytes";
    auto f = model_folder("plot_output_ray_file", fan(3));
    RunResult r = run_commands(*f, draw);
    const std::string old = f->read("rays.txt");
    if (r.exit_status != 0 || old.empty()) {
      note(what, "the old ray file was not written\n" + r.out.substr(0, 2000));
      continue;
    }
    f->write("model.kob", fan(2000));
    const auto before = snapshot(f->path());
    {
      test::FileSizeLimit files(limit);
      r = run_commands(*f, draw);
    }
    expect_outcome(what, *f, r, true, "Unable to write file: rays.txt", before);
  }
  // Written whole, the new file takes the name: 3 records a ray.
  auto f = model_folder("plot_output_ray_file", fan(3));
  const RunResult r = run_commands(*f, draw);
  expect_outcome("whole ray file", *f, r, false, "", {});
  const std::string text = f->read("rays.txt");
  if (std::count(text.begin(), text.end(), '\n') != 3 * 3 * 10) note("whole ray file", "not 90 records");
}

// ---- counts and their echo --------------------------------------------------------------------

struct CountObject {
  const char* object;     // the plot object, its count in place of @
  const char* attribute;
  const char* heading;    // the echo line before the count
};
const std::vector<CountObject> kCountObjects = {
    {"c reflector_plot (objects: sequence(ref(refl)), x_lines: @)\n", "x_lines", " Lines along x-axis :"},
    {"c reflector_plot (objects: sequence(ref(refl)), obsolete_phi_facets: @)\n", "obsolete_phi_facets",
     " Number of facets in phi :"},
    {"c plot_feed_as_conical_horn (objects: sequence(ref(tap)), lines: @)\n", "lines",
     " Lines from back to front :"},
    {"c plate_plot (objects: sequence(ref(slab)), s1_lines: @)\n", "s1_lines", " Lines along 1st side : "},
    {"c plane_wave_plot (lines: @)\n", "lines", " Lines from centre to aperture rim:"},
};
const std::string kSlab =
    "slab rectangular_plate (coor_sys: ref(glob), corner_1: struct(x: 0 m, y: 0 m, z: 0.5 m),\n"
    "  corner_2: struct(x: 1 m, y: 0 m, z: 0.5 m), opp_point: struct(x: 1 m, y: 1 m, z: 0.5 m))\n";

TEST_F(PlotOutputFiles, CountsUpToTheBoundAreTakenAndEchoedInFull) {
  for (const CountObject& o : kCountObjects) {
    for (const int count : {9999, 10000, 99999, 100000, 100001}) {
      const bool refused = count > 100000;
      std::string object = o.object;
      object.replace(object.find('@'), 1, std::to_string(count));
      const std::string what = std::string(o.attribute) + " " + std::to_string(count);
      auto f = model_folder("plot_output_counts", kDish + kTap + kSlab + object);
      const auto before = snapshot(f->path());
      const RunResult r = run_commands(*f, "");
      expect_outcome(what, *f, r, refused,
                     refused ? std::string("The attribute ") + o.attribute + " must not exceed 100000" : "",
                     before);
      const std::string result = f->read("vexil.out");
      if (!contains(result, std::string(o.heading) + std::to_string(count) + "\n"))
        note(what, "no echo \"" + std::string(o.heading) + std::to_string(count) + "\"");
      if (contains(result, std::string(o.heading) + "*")) note(what, "the count echoed as asterisks");
    }
  }
}

// ---- bounds counted before drawing ------------------------------------------------------------

TEST_F(PlotOutputFiles, PlotBoundsCountWhatIsDrawnAndComeBeforeTheDrawing) {
  struct Case {
    const char* what;
    std::string extra;     // the plot object "big" and what it needs
    const char* settings;  // xyz or ogl
    const char* message;
  };
  auto gtd = [](int theta_points) -> std::string {
    return "g single_reflector_gtd (frequency: ref(freq), source: ref(tap), reflector: ref(refl),\n"
           "  go: on, gtd: on, direct: on)\n"
           "dirs spherical_cut (coor_sys: ref(glob), theta_range: struct(start: 0, end: 20, np: " +
           std::to_string(theta_points) +
           "),\n  phi_range: struct(start: 0, end: 90, np: 2))\n"
           "big gtd_plot (objects: sequence(ref(g)), field_points: ref(dirs),\n"
           "  ray_path_range: sequence(50 cm, 3 m))\n";
  };
  const char* kTooLong = "The plot needs more than 10000000 lines in its plot file";
  const std::vector<Case> cases = {
      // 980 000 and 1 000 000 rays are within the bound (25 partitions of the
      // directions hold 1 010 025): drawn until the file-size limit stops them.
      {"gtd plot of 980000 rays", gtd(490000), "xyz", "The plot file could not be written completely"},
      {"gtd plot of 1000000 rays", gtd(500000), "xyz", "The plot file could not be written completely"},
      {"gtd plot of 1000002 rays", gtd(500001), "xyz", "The field_points ask for more than 1000000 rays"},
      // Three horns of 100000 lines and two sections need 10.5e6 lines: refused
      // before the first line, so the file-size limit is never met.
      {"three conical horns", "big plot_feed_as_conical_horn (objects: sequence(ref(tap), ref(tap), ref(tap)),\n"
                              "  lines: 100000, length_front: 10 cm, length_back: 5 cm)\n",
       "ogl", kTooLong},
      {"reflector surface of 1053 x 1053 lines",
       "big reflector_plot (objects: sequence(ref(refl)), x_lines: 1053, y_lines: 1053)\n", "ogl", kTooLong},
      // 853 x 827 lines: 9999338 lines of whole cells, 10059654 with the cells the rim cuts.
      {"reflector surface of 853 x 827 lines",
       "big reflector_plot (objects: sequence(ref(refl)), x_lines: 853, y_lines: 827)\n", "ogl", kTooLong},
  };
  for (const Case& c : cases) {
    auto f = model_folder("plot_output_bounds", kDish + kTap +
                                                    "xyz plot_settings (file_name: \"p.xyz\")\n"
                                                    "ogl plot_settings (file_name: \"p.ogl\")\n" +
                                                    c.extra);
    f->write("p.xyz", "KALMO-XYZ_PLOT-V2.0\n");
    f->write("p.ogl", "KALMO-XYZ_PLOT-V3.0\n");
    const auto before = snapshot(f->path());
    RunResult r;
    {
      test::FileSizeLimit files(1u << 20);
      r = run_commands(*f, std::string("command object ") + c.settings +
                               (std::string(c.settings) == "ogl" ? " get_ogl_plot" : " get_xyz_plot") +
                               " (plot_objects: sequence(ref(big)))\n");
    }
    expect_outcome(c.what, *f, r, true, c.message, before);
  }
  // A horn whose lines fit is drawn.
  auto f = model_folder("plot_output_bounds", kDish + kTap +
                                                  "ogl plot_settings (file_name: \"p.ogl\")\n"
                                                  "big plot_feed_as_conical_horn (objects: sequence(ref(tap)),\n"
                                                  "  lines: 100, length_front: 10 cm, length_back: 5 cm)\n");
  const RunResult r = run_commands(*f, "command object ogl get_ogl_plot (plot_objects: sequence(ref(big)))\n");
  expect_outcome("a horn of 100 lines", *f, r, false, "", {});
  if (f->read("p.ogl").size() < 1000) note("a horn of 100 lines", "no plot file");
}

}  // namespace
}  // namespace vexil::runtest
