// The single-reflector GTD object under careless use: GTD objects that name
// each other as their source in a ring, a feed placed exactly on the reflector
// rim, a feed so far away that the squares of its distances overflow. Every
// run must end without a crash, with exit status 1 and a message naming the
// GTD object when it refuses, with every old file byte-identical after a
// failed command and no NaN, Inf or asterisks in any file written.
//
// VEXIL9_UNDER_TEST names another executable to run the same families on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A focus-fed paraboloid (f = 0.2 m, rim radius 0.25 m, so the rim lies at
// z = 0.25^2 / (4 f) = 0.078125 m), a tapered feed in the system fcs, which
// the cases replace, a feed at the global origin for the old files, a cut, a
// grid and a GTD plot of the object g1 with its settings.
std::string model(const std::string& fcs, const std::string& gtd_objects) {
  return "freq frequency (frequency_list: sequence(12 GHz))\n"
         "glob coor_sys ()\n" + fcs +
         "par paraboloid (focal_length: 0.2 m)\n"
         "rim elliptical_rim (half_axis: struct(x: 0.25 m, y: 0.25 m))\n"
         "refl reflector (coor_sys: ref(glob), surface: ref(par), rim: ref(rim))\n"
         "tap simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(fcs), taper_angle: 64,\n"
         "  taper: sequence(-12, -12))\n"
         "tap0 simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: 64,\n"
         "  taper: sequence(-12, -12))\n" + gtd_objects +
         "cut spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
         "  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"c.cut\")\n"
         "shade spherical_cut (coor_sys: ref(glob), theta_range: struct(start: 90, end: 180, np: 7),\n"
         "  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"s.cut\")\n"
         "grid spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 3),\n"
         "  y_range: struct(start: -0.1, end: 0.1, np: 3), file_name: \"g.grd\")\n"
         "gp gtd_plot (objects: sequence(ref(g1)), field_points: ref(shade),\n"
         "  ray_path_range: sequence(0.05 m, 1 m))\n"
         "gps plot_settings (file_name: \"p.xyz\")\n";
}

// The feed system: origin o, looking down the -z axis onto the reflector.
std::string feed_system(const std::string& x, const std::string& y, const std::string& z) {
  return "fcs coor_sys (origin: struct(x: " + x + " m, y: " + y + " m, z: " + z +
         " m), x_axis: struct(x: 1, y: 0, z: 0),\n  y_axis: struct(x: 0, y: -1, z: 0))\n";
}
const std::string kFocus = feed_system("0", "0", "0.2");

std::string gtd(const std::string& name, const std::string& source, const std::string& rays = "go: on") {
  return name + " single_reflector_gtd (frequency: ref(freq), source: ref(" + source +
         "), reflector: ref(refl), " + rays + ")\n";
}

std::string get(const std::string& object, const std::string& source) {
  return "command object " + object + " get_field (source: sequence(ref(" + source + ")))\n";
}
const std::string kPlot = "command object gps get_xyz_plot (plot_objects: sequence(ref(gp)))\n";

// The writers of result files: the file and the command that writes it for a source.
struct Writer {
  const char* file;
  std::string (*command)(const std::string& source);
};
const std::vector<Writer> kWriters = {
    {"c.cut", [](const std::string& s) { return get("cut", s); }},
    {"s.cut", [](const std::string& s) { return get("shade", s); }},
    {"g.grd", [](const std::string& s) { return get("grid", s); }},
};

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

class GtdSurfaces : public SurfaceFindings {
 protected:
  static std::unique_ptr<RunFolder> folder(const std::string& tag, const std::string& kob) {
    return model_folder(tag, kob);
  }
  static RunResult run(const RunFolder& f, const std::string& commands) { return run_commands(f, commands); }
  void expect_good_files(const std::string& what, const RunFolder& f) { expect_clean_files(what, f); }
  // A refused command on an old file of the feed tap0: the file stays as it was.
  void expect_refused_keeping_old(const std::string& what, const std::string& kob, const std::string& object,
                                  const std::string& message) {
    for (const Writer& w : kWriters) {
      auto f = folder("gtd_refused", kob);
      const RunResult first = run(*f, w.command("tap0"));
      if (first.exit_status != 0) return note(what, "the old file was not written:\n" + first.out.substr(0, 3000));
      const std::string old = f->read(w.file);
      const RunResult r = run(*f, w.command(object));
      const std::string where = what + " (" + w.file + ")";
      expect_end(where, r, true, message);
      if (f->read(w.file) != old) note(where, "old file changed");
      expect_good_files(where, *f);
    }
  }
};

const std::string kOnlyFeeds = "Illegal source specified in the GTD object. Only feeds are allowed.";

// GTD objects whose sources lead back to themselves, directly in a ring or
// after a lead-in, are refused with the first object named; seeded rings of
// two to five objects, entered at a seeded member.
TEST_F(GtdSurfaces, RingsOfGtdSourcesAreRefused) {
  struct Ring {
    std::string what, objects, asked;
  };
  std::vector<Ring> rings = {
      {"g1 and g2 naming each other", gtd("g1", "g2") + gtd("g2", "g1"), "g1"},
      {"g1 into the ring g2, g3", gtd("g1", "g2") + gtd("g2", "g3") + gtd("g3", "g2"), "g1"},
  };
  Random rng(41);
  for (int i = 0; i < 4; ++i) {
    const int n = 2 + static_cast<int>(rng.below(4));
    std::string objects;
    for (int j = 1; j <= n; ++j)
      objects += gtd("g" + std::to_string(j), "g" + std::to_string(j % n + 1),
                     rng.below(2) ? "go: on, gtd: on" : "direct: on");
    rings.push_back({"seeded ring of " + std::to_string(n), objects, "g" + std::to_string(1 + rng.below(n))});
  }
  for (const Ring& ring : rings) {
    const std::string kob = model(kFocus, ring.objects);
    expect_refused_keeping_old(ring.what, kob, ring.asked,
                               "Message from object " + ring.asked + ":\n " + kOnlyFeeds);
    // The plot of g1 asks the same ring through its feed.
    auto f = folder("gtd_ring_plot", kob);
    expect_end(ring.what + " (plot)", run(*f, kPlot), true, kOnlyFeeds);
    expect_good_files(ring.what + " (plot)", *f);
  }
}

// A feed exactly on the rim has a diffraction point at distance zero: its rays
// are left out with a WARNING, the other rays are computed and every written
// file is finite, also for the shadow side (theta 90 to 180 degrees) and in
// the ray plot. Seeded rim points round the rim, and points a rounding error
// off it.
TEST_F(GtdSurfaces, AFeedOnTheRimLeavesOutItsOwnDiffractionPoint) {
  struct Position {
    std::string what, x, y, z;
  };
  std::vector<Position> positions = {
      {"feed at (0.25, 0, 0.078125) m", "0.25", "0", "0.078125"},
      {"feed 1e-16 m outside the rim", "0.2500000000000001", "0", "0.078125"},
  };
  Random rng(43);
  for (int i = 0; i < 4; ++i) {
    const double phi = 2.0 * M_PI * rng.uniform();
    positions.push_back({"seeded rim point at " + number(phi * 180.0 / M_PI) + " deg", number(0.25 * std::cos(phi)),
                         number(0.25 * std::sin(phi)), "0.078125"});
  }
  const std::string warning = "Feed on a reflector edge: its diffracted rays from the feed point are left out.";
  for (const Position& p : positions) {
    for (const char* rays : {"gtd: on", "go: on, gtd: on, direct: on"}) {
      const std::string what = p.what + " with " + rays;
      auto f = folder("gtd_rim", model(feed_system(p.x, p.y, p.z), gtd("g1", "tap", rays)));
      const RunResult r = run(*f, get("shade", "g1") + get("cut", "g1") + get("grid", "g1") + kPlot);
      expect_end(what, r, false, "Message from object g1:\n " + warning);
      expect_good_files(what, *f);
      for (const char* file : {"s.cut", "c.cut", "g.grd", "p.xyz"})
        if (!f->exists(file)) note(what, std::string(file) + " not written");
    }
  }
  // The rim edge's diffraction points lie on the rim for a feed off the rim as
  // well: a feed at the focus is computed without the warning.
  auto f = folder("gtd_focus", model(kFocus, gtd("g1", "tap", "gtd: on")));
  const RunResult r = run(*f, get("shade", "g1"));
  expect_end("feed at the focus", r, false, "");
  if (contains(r.out, warning)) note("feed at the focus", "warned about the rim");
  expect_good_files("feed at the focus", *f);
}

// A feed whose position has squares beyond the range of numbers is refused
// with the GTD object named and the old files kept; a far but representable
// feed is computed with finite values. Seeded positions between 1e155 m and
// 1e308 m along seeded axes.
TEST_F(GtdSurfaces, AFeedTooFarAwayIsRefused) {
  const std::string message =
      "Message from object g1:\n Feed position too far away: its squared distance is beyond the range of numbers";
  struct Far {
    std::string what, fcs;
  };
  std::vector<Far> far = {
      {"z = 1e300 m", feed_system("0", "0", "1e300")},
      {"z = 1e200 m", feed_system("0", "0", "1e200")},
      {"z = -1e300 m", feed_system("0", "0", "-1e300")},
  };
  Random rng(47);
  for (int i = 0; i < 4; ++i) {
    const std::string v = (rng.below(2) ? "-" : "") + std::string("1e") + std::to_string(155 + rng.below(154));
    const std::size_t axis = rng.below(3);
    far.push_back({"seeded " + std::string("xyz").substr(axis, 1) + " = " + v + " m",
                   feed_system(axis == 0 ? v : "0", axis == 1 ? v : "0", axis == 2 ? v : "0.2")});
  }
  for (const Far& c : far)
    for (const char* rays : {"go: on", "gtd: on", "go: on, gtd: on, direct: on"})
      expect_refused_keeping_old(c.what + " with " + rays, model(c.fcs, gtd("g1", "tap", rays)), "g1", message);
  for (const char* z : {"1e6", "1e100"}) {
    const std::string what = std::string("z = ") + z + " m";
    auto f = folder("gtd_far", model(feed_system("0", "0", z), gtd("g1", "tap", "go: on, gtd: on, direct: on")));
    expect_end(what, run(*f, get("cut", "g1") + get("shade", "g1")), false, "");
    expect_good_files(what, *f);
  }
}

}  // namespace
}  // namespace vexil::runtest
