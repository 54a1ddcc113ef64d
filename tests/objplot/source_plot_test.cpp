// Source plots: the feed plot, the feed drawn as a conical horn and the
// plane-wave plot. Set echo and refusals as tables; the bodies, spheres and
// symbols read back from the plot files and checked against their geometry in
// the source's own system; the dispatch over the sources of a model (kinds
// passed over, unknown names, a feed in error); the kind drawings whose feed
// kinds do not exist yet are called with their values directly.
#include "objplot/source_plot.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include <unistd.h>

#include "basic/class_support.hpp"
#include "basic/wavelength.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "objplot/feed_kind_plots.hpp"
#include "objplot/feed_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/plot_cones.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "sources/feed_definition.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using P3 = std::array<double, 3>;
constexpr double kPi = std::numbers::pi;
constexpr double kLambda = 0.0299792458;  // 10 GHz

// The sources sit in a system raised to z = 0.5 and turned: its x axis along
// global y, its y axis along global -x. (The files carry six significant
// digits, so the geometry stays below 1 m where they resolve 1e-6 m.)
const char* const kModel =
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.5 m), x_axis: struct(x: 0, y: 1, z: 0),"
    " y_axis: struct(x: -1, y: 0, z: 0))\n"
    "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20,"
    " taper: sequence(-10, -12))\n"
    "pw plane_wave (frequency: ref(freq), coor_sys: ref(cs), aperture_radius: 2 m)\n";

// Global point to the sources' system.
P3 local(const P3& g) { return {g[1], -g[0], g[2] - 0.5}; }
double rho(const P3& p) { return std::hypot(p[0], p[1]); }

class SourcePlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    sources::source_reset_records();
    basic::wavelength_reset_records();
    stream().accuracy = 0.01;
  }
  void model() { ASSERT_EQ(load_objects(kModel), 0) << log_text(); }
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  objplot::PlotObjectRecord& record(const std::string& name) {
    return *objplot::obj_plot_record(slot_of(name));
  }
  void mode(char m) {
    stream().xyz = m == 'x';
    stream().ogl = m == 'o';
    stream().dxf = m == 'd';
  }
  // Draws plot object p through the base class; its status.
  int draw(const std::string& p) {
    stream().obj_plot_no = number_of(p);
    int status = 5;
    objplot::obj_plot_get_3d_plot(basic::registry_class(number_of(p)), slot_of(p), status);
    return status;
  }
  // Vertices in the sources' system of what the routine drew into an xyz (or ogl) file.
  template <class F>
  std::vector<FileVertex> drawn(char m, F&& f) {
    open_plot_file();
    mode(m);
    f();
    std::vector<FileVertex> v = file_vertices(close_plot_file());
    for (FileVertex& x : v) x.p = local(x.p);
    return v;
  }
  void in_source_frame() {
    int st = 0;
    coor_3d_plot(number_of("cs"), st);
    ASSERT_EQ(st, 0);
  }
};

// ---- set ---------------------------------------------------------------------------

TEST_F(SourcePlot, HornSetEchoesLengthsInSiAndFallsBackOnNegatives) {
  ASSERT_EQ(load_objects("horn plot_feed_as_conical_horn (radius_front: 5 cm, radius_back: -1 cm,"
                         " length_centre: -10 cm)"),
            0)
      << log_text();
  const objplot::FeedConeRecord& c = *record("horn").feed_plot->cone;
  EXPECT_DOUBLE_EQ(c.radius_front, 0.05);
  EXPECT_EQ(c.radius_back, 0.0);
  EXPECT_DOUBLE_EQ(c.length_centre, -0.1);
  EXPECT_EQ(c.lines, 8);
  const std::string out = result_text();
  EXPECT_THAT(out, HasSubstr("  Radius of cone front               :    5.00000 cm\n"
                             "   and in SI units                   :   0.500000E-01 meter\n"));
  EXPECT_THAT(out, HasSubstr("  Radius of cone back                :   -1.00000 cm\n"
                             "   and in SI units                   :  -0.100000E-01 meter\n"
                             "  Due to negative definition the default value is used\n"));
  // A negative centre displacement is kept without a note.
  EXPECT_THAT(out, HasSubstr("   and in SI units                   :  -0.100000 meter\n"));
}

TEST_F(SourcePlot, LineCountsRoundAndFallBack) {
  struct Case {
    const char* value;
    int horn, plane_wave;
    bool note;
  };
  const Case cases[] = {{"2.5", 3, 3, false}, {"-2.5", 8, 4, true}, {"0", 0, 0, false}};
  int k = 0;
  for (const Case& c : cases) {
    const std::string h = "h" + std::to_string(k), w = "w" + std::to_string(k++);
    ASSERT_EQ(load_objects(h + " plot_feed_as_conical_horn (lines: " + c.value + ")\n" + w +
                           " plane_wave_plot (lines: " + c.value + ")"),
              0)
        << c.value;
    EXPECT_EQ(record(h).feed_plot->cone->lines, c.horn) << c.value;
    EXPECT_EQ(record(w).plane_wave_plot->lines, c.plane_wave) << c.value;
  }
  const std::string out = result_text();
  EXPECT_THAT(out, HasSubstr("  Lines from back to front :   3\n"));
  EXPECT_THAT(out, HasSubstr("  Lines from back to front :  -3\n"
                             "  Due to negative definition the default value is used\n"));
  EXPECT_THAT(out, HasSubstr("  Lines from centre to aperture rim:  -3\n"
                             "  Due to negative definition the default value is used\n"));
  EXPECT_THAT(out, HasSubstr("  Lines from centre to aperture rim:   0\n"));
}

TEST_F(SourcePlot, OnOffWords) {
  struct Case {
    const char* object;
    const char* refusal;
  };
  ASSERT_EQ(load_objects("f feed_plot (spherical_mode_sphere: ON, rayleigh_sphere: On)\n"
                         "w plane_wave_plot (rim_plot: OFF, direction_plot: off)"),
            0);
  EXPECT_TRUE(record("f").feed_plot->spherical_mode_sphere);
  EXPECT_TRUE(record("f").feed_plot->rayleigh_sphere);
  EXPECT_FALSE(record("w").plane_wave_plot->rim_plot);
  EXPECT_FALSE(record("w").plane_wave_plot->direction_plot);
  EXPECT_THAT(result_text(), HasSubstr("  Plot of spherical mode sphere is: ON\n"));
  const Case cases[] = {
      {"a feed_plot (spherical_mode_sphere: yes)", "Wrong spherical_mode_sphere definition: "},
      {"b feed_plot (rayleigh_sphere: yes)", "Wrong rayleigh_sphere definition: "},
      {"c plane_wave_plot (rim_plot: no)", "Wrong rim plot definition"},
      {"d plane_wave_plot (direction_plot: no)", "Wrong direction plot definition"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(load_objects(c.object), 0) << c.object;
    EXPECT_THAT(log_text(), HasSubstr(c.refusal)) << c.object;
    bool complete = true;
    objman::om_is_complete(number_of(std::string(1, c.object[0])), complete);
    EXPECT_FALSE(complete) << c.object;
  }
}

TEST_F(SourcePlot, ObsoleteFrequencyIndexWarnsOnEverySet) {
  ASSERT_EQ(load_objects("f feed_plot (frequency_index: 2)"), 0);
  ASSERT_EQ(load_objects("f feed_plot (frequency_index: 3, objects: sequence(ref(all)))"), 0);
  const std::string log = log_text();
  std::size_t n = 0;
  for (std::size_t at = log.find("The attribute frequency_index is obsolete");
       at != std::string::npos; at = log.find("The attribute frequency_index is obsolete", at + 1))
    ++n;
  EXPECT_EQ(n, 2u) << log;
  EXPECT_THAT(log, HasSubstr("The frequency index for plot must now be set in the feed object"));
  EXPECT_THAT(log, HasSubstr("WARNING"));
  EXPECT_EQ(fatal_count(), 0);
  EXPECT_THAT(result_text(), HasSubstr("  number of feeds to be plotted :    1\n"));
}

// ---- bodies -------------------------------------------------------------------------

// Taper -12 dB (the smaller) at 20 degrees: o = 0.368 lambda sqrt(12) / sin 20
// exceeds 0.7 lambda, so the cone has radius 0.35 o and length 6 radii.
TEST_F(SourcePlot, TaperedFeedConeInItsOwnSystem) {
  model();
  ASSERT_EQ(load_objects("fp feed_plot ()"), 0);
  const double o = 0.368 * kLambda * std::sqrt(12.0) / std::sin(20.0 * kPi / 180.0);
  const double r = static_cast<double>(0.35f) * o;
  ASSERT_GT(o, 0.7 * kLambda);
  const auto v = drawn('x', [&] { EXPECT_EQ(draw("fp"), 0) << log_text(); });
  ASSERT_GT(v.size(), 20u);
  double max_rho = 0, min_z = 0;
  for (const FileVertex& x : v) {
    max_rho = std::max(max_rho, rho(x.p));
    min_z = std::min(min_z, x.p[2]);
    if (std::fabs(x.p[2]) < 1e-9 && rho(x.p) > 1e-9) {
      EXPECT_NEAR(rho(x.p), r, 1e-6);
    }
  }
  EXPECT_NEAR(max_rho, r, 1e-6);
  EXPECT_NEAR(min_z, -6.0 * r, 1e-6);
  EXPECT_EQ(fatal_count(), 0);
}

TEST_F(SourcePlot, DefaultConeIsHalfAWavelengthWideAndThreeLong) {
  model();
  const int feed = number_of("feed");
  const auto v = drawn('x', [&] {
    in_source_frame();
    int st = 5;
    objplot::default_feed_plot(feed, feed, "simple_tapered_pattern", number_of("freq"), st);
    EXPECT_EQ(st, 0);
  });
  double max_rho = 0, min_z = 0;
  for (const FileVertex& x : v) {
    max_rho = std::max(max_rho, rho(x.p));
    min_z = std::min(min_z, x.p[2]);
    if (rho(x.p) > 0.49 * kLambda) {
      EXPECT_NEAR(x.p[2], 0.0, 1e-6);
    }
  }
  EXPECT_NEAR(max_rho, 0.5 * kLambda, 1e-6);
  EXPECT_NEAR(min_z, -3.0 * kLambda, 1e-6);

  // In front-end mode the section goes to the answer without a label and no file.
  front_end();
  mode('o');
  int st = 5;
  objplot::default_feed_plot(feed, feed, "simple_tapered_pattern", number_of("freq"), st);
  EXPECT_EQ(st, 0);
  const std::vector<char> fed = sink.buffer;
  sink.buffer.clear();
  cone_gui_plot(0.5 * kLambda, 0.0, 0.0, -3.0 * kLambda, 4, 32);
  EXPECT_FALSE(fed.empty());
  EXPECT_EQ(fed, sink.buffer);
}

// radius_front 0.05, radius_middle 0.01, length_front 0.2: the front circle in
// the feed's xy-plane, radius 0.01 at z = -0.2; length_centre shifts it.
TEST_F(SourcePlot, HornLiesAlongTheFeedAxis) {
  model();
  for (double centre : {0.0, -0.1}) {
    ASSERT_EQ(load_objects("horn plot_feed_as_conical_horn (radius_front: 0.05 m, radius_middle:"
                           " 0.01 m, length_front: 0.2 m, length_centre: " +
                           std::to_string(centre) + " m, objects: sequence(ref(feed)))"),
              0);
    const auto v = drawn('x', [&] { EXPECT_EQ(draw("horn"), 0) << log_text(); });
    int front = 0, middle = 0;
    for (const FileVertex& x : v) {
      if (rho(x.p) < 1e-9) continue;  // the label at the feed's origin
      const double z = x.p[2] - centre;
      ASSERT_TRUE(std::fabs(z) < 1e-6 || std::fabs(z + 0.2) < 1e-6) << z;
      const double expected = std::fabs(z) < 1e-6 ? 0.05 : 0.01;
      EXPECT_NEAR(rho(x.p), expected, 1e-6);
      ++(std::fabs(z) < 1e-6 ? front : middle);
    }
    EXPECT_GT(front, 8);
    EXPECT_GT(middle, 8);
  }
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

// 8 lines at resolution index 2: the shaded front section has 128 points around.
TEST_F(SourcePlot, HornPointsAroundScaleWithLinesAndResolution) {
  model();
  ASSERT_EQ(load_objects("horn plot_feed_as_conical_horn (radius_front: 0.05 m,"
                         " length_front: 0.2 m)"),
            0);
  stream().view_resolution_index = 2;
  const auto v = drawn('o', [&] { EXPECT_EQ(draw("horn"), 0) << log_text(); });
  const auto strip = std::count_if(v.begin(), v.end(),
                                   [](const FileVertex& x) { return x.pen == 35 || x.pen == 36; });
  EXPECT_EQ(strip, 2 * 128 + 2);
}

TEST_F(SourcePlot, HornPlotDrawsNoSpheres) {
  model();
  ASSERT_EQ(load_objects("horn plot_feed_as_conical_horn (radius_front: 0.05 m,"
                         " length_front: 0.2 m)\n"
                         "fp feed_plot (rayleigh_sphere: on, spherical_mode_sphere: on)"),
            0);
  // The horn record has no sphere switches to turn on; every vertex is on the horn.
  const auto v = drawn('x', [&] { EXPECT_EQ(draw("horn"), 0) << log_text(); });
  for (const FileVertex& x : v) EXPECT_LE(rho(x.p), 0.05 + 1e-6);
  const auto w = drawn('x', [&] { EXPECT_EQ(draw("fp"), 0) << log_text(); });
  double max_r = 0;
  for (const FileVertex& x : w) max_r = std::max(max_r, std::hypot(rho(x.p), x.p[2]));
  EXPECT_GT(max_r, 0.1);
}

// Horns drawn together share the plot file's bound: every feed member counts
// once with the lines of its horn, a plane wave among them not at all, so
// horns that need exactly the lines left are drawn and with one line fewer
// left, or one horn more, the plot is refused before its first horn.
TEST_F(SourcePlot, HornsNeedingExactlyTheLinesLeftAreDrawn) {
  model();
  const std::string feed = " simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20,"
                           " taper: sequence(-10, -12))\n";
  const std::string horn = " plot_feed_as_conical_horn (radius_front: 0.05 m, radius_middle: 0.03 m,"
                           " length_front: 0.1 m, length_back: 0.05 m, lines: 12, objects: sequence(";
  ASSERT_EQ(load_objects("f2" + feed + "f3" + feed + "f4" + feed + "one" + horn + "ref(feed)))\n" +
                         "three" + horn + "ref(feed), ref(pw), ref(f2), ref(f3)))\n" + "four" + horn +
                         "ref(feed), ref(f2), ref(f3), ref(f4)))"),
            0)
      << log_text();
  for (const char m : {'x', 'o', 'd'}) {
    mode(m);
    const long long one = lines_written(0, [&] { EXPECT_EQ(draw("one"), 0) << log_text(); });
    ASSERT_GT(one, 0) << m;
    struct Case {
      const char* plot;
      long long left;
      bool fits;
    };
    const Case cases[] = {{"three", 3 * one, true}, {"three", 3 * one - 1, false}, {"four", 3 * one, false}};
    for (const Case& c : cases) {
      const std::string what = std::string(1, m) + " " + c.plot + " with " + std::to_string(c.left) + " left";
      EXPECT_EQ(lines_written(kMaxPlotFileLines - c.left, [&] { EXPECT_EQ(draw(c.plot), 0) << what; }),
                c.fits ? 3 * one : 0)
          << what;
      EXPECT_EQ(stream().plot_file_too_long, !c.fits) << what;
    }
  }
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

// ---- spheres -------------------------------------------------------------------------

// A waveguide of aperture radius 0.1 m at 10 GHz: D = 0.2 m, R = 2 D^2 / lambda;
// three great circles in the feed's yz, zx and xy planes, read from the ogl file.
TEST_F(SourcePlot, RayleighCirclesOfATenCentimetreAperture) {
  model();
  sources::feed_def_record_of(number_of("feed"))->aperture_diameter = 0.2;
  const double big_r = 2.0 * 0.04 / kLambda;
  EXPECT_NEAR(big_r, 2.6685, 1e-4);
  const auto v = drawn('o', [&] {
    in_source_frame();
    int st = 5;
    objplot::rayleigh_sphere_plot(number_of("feed"), number_of("feed"), number_of("freq"), st);
    EXPECT_EQ(st, 0) << log_text();
  });
  // Six digits at 2.67 m resolve 1e-5 m; the front end's single-precision
  // records resolve 1e-6 m.
  ASSERT_EQ(v.size(), 3u * 361);
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k <= 360; ++k) {
      const P3& p = v[static_cast<std::size_t>(c * 361 + k)].p;
      EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), big_r, 5e-6);
      EXPECT_NEAR(p[c], 0.0, 5e-6) << "circle " << c;  // normals x, y, z in this order
    }
  }
  EXPECT_EQ(stream().colour, 10);
  front_end();
  in_source_frame();
  int st = 5;
  objplot::rayleigh_sphere_plot(number_of("feed"), number_of("feed"), number_of("freq"), st);
  const auto records = vertex_records(sink.buffer);
  ASSERT_EQ(records.size(), 3u * 361);
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k <= 360; ++k) {
      const auto& g = records[static_cast<std::size_t>(c * 361 + k)].p;
      const P3 p = local({g[0], g[1], g[2]});
      EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), big_r, 1e-6);
      EXPECT_NEAR(p[c], 0.0, 1e-6) << "circle " << c;
    }
  }
}

TEST_F(SourcePlot, RayleighSphereFromTheKnownSizeOrTheMinimumSphere) {
  model();
  const int feed = number_of("feed"), freq = number_of("freq");
  // The tapered feed knows its size in wavelengths: the Rayleigh sphere of that diameter.
  sources::FeedDefRecord& def = *sources::feed_def_record_of(feed);
  const double d = def.diameter_wavelengths * kLambda;
  ASSERT_GT(d, kLambda);
  {
    const auto v = drawn('x', [&] {
      in_source_frame();
      int s = 5;
      objplot::rayleigh_sphere_plot(feed, feed, freq, s);
      EXPECT_EQ(s, 0) << log_text();
    });
    ASSERT_FALSE(v.empty());
    for (const FileVertex& x : v)
      EXPECT_NEAR(std::hypot(x.p[0], x.p[1], x.p[2]), 2.0 * d * d / kLambda, 5e-6);
  }
  // Without any diameter the minimum sphere gives it.
  def.diameter_wavelengths = -1.0;
  int st = 0;
  const double r_min = sources::feed_minimum_sphere_radius(feed, freq, 1, st);
  ASSERT_EQ(st, 0);
  // N lambda / (2 pi) with an integer mode number N.
  const double n = r_min * 2.0 * kPi / kLambda;
  EXPECT_NEAR(n, std::round(n), 1e-6);
  EXPECT_GE(std::round(n), 1.0);
  struct Case {
    bool rayleigh;
    double radius;
    int colour;
  };
  const Case cases[] = {{false, r_min, 12}, {true, 2.0 * 4.0 * r_min * r_min / kLambda, 10}};
  for (const Case& c : cases) {
    const auto v = drawn('x', [&] {
      in_source_frame();
      int s = 5;
      if (c.rayleigh)
        objplot::rayleigh_sphere_plot(feed, feed, freq, s);
      else
        objplot::min_sphere_plot(feed, feed, freq, s);
      EXPECT_EQ(s, 0) << log_text();
    });
    ASSERT_FALSE(v.empty());
    // Six digits beyond 1 m resolve 1e-5 m.
    for (const FileVertex& x : v) EXPECT_NEAR(std::hypot(x.p[0], x.p[1], x.p[2]), c.radius, 5e-6);
    EXPECT_EQ(stream().colour, c.colour);
  }
}

TEST_F(SourcePlot, SphereCirclesHaveSixtyToThreeHundredSixtySegments) {
  stream().accuracy = 0.01;
  struct Case {
    double r;
    int segments;
  };
  const double step = 0.01 / (2.0 * kPi);
  const Case cases[] = {{10 * step, 60}, {60 * step, 60}, {100.5 * step, 100}, {1000 * step, 360}};
  for (const Case& c : cases) EXPECT_EQ(objplot::sphere_segments(c.r), c.segments) << c.r;
}

// ---- the kinds still to come, called with their values --------------------------------

TEST_F(SourcePlot, GaussianAndWaveguideCones) {
  model();
  struct Case {
    const char* what;
    double front_r, front_z, back_z;
    std::function<void(int&)> call;
  };
  const double m = 0.368 * kLambda * std::sqrt(3.0) / std::sin(10.0 * kPi / 180.0);
  const Case cases[] = {
      // Gaussian: -3 dB at 10 degrees gives m > lambda, radius m / 2.
      {"gaussian", 0.5 * m, 0.0, -3.0 * m,
       [](int& s) { objplot::gaussian_feed_cone("g", kLambda, -3.0, 10.0, s); }},
      // Gaussian with a positive taper: radius lambda / 2.
      {"gaussian flat", 0.5 * kLambda, 0.0, -3.0 * kLambda,
       [](int& s) { objplot::gaussian_feed_cone("g", kLambda, 2.0, 10.0, s); }},
      // Waveguide a = 0.1, flare 0.25, phase displacement 0.02.
      {"waveguide", 0.1, -0.02, -0.02 - std::sqrt(0.25 * 0.25 - 0.01),
       [](int& s) { objplot::conical_feed_cone("c", 0.1, 0.25, 0.02, s); }},
      // Flare no longer than the radius: length 0.001 a.
      {"short waveguide", 0.1, 0.0, -static_cast<double>(0.001f) * 0.1,
       [](int& s) { objplot::conical_feed_cone("c", 0.1, 0.05, 0.0, s); }},
  };
  for (const Case& c : cases) {
    const auto v = drawn('x', [&] {
      in_source_frame();
      int s = 5;
      c.call(s);
      EXPECT_EQ(s, 0);
    });
    double max_rho = 0, min_z = 1e9, max_z = -1e9;
    for (const FileVertex& x : v) {
      if (std::hypot(x.p[0], x.p[1], x.p[2]) < 1e-9) continue;  // the label at the origin
      max_rho = std::max(max_rho, rho(x.p));
      min_z = std::min(min_z, x.p[2]);
      max_z = std::max(max_z, x.p[2]);
    }
    EXPECT_NEAR(max_rho, c.front_r, 1e-6) << c.what;
    EXPECT_NEAR(max_z, c.front_z, 1e-6) << c.what;
    EXPECT_NEAR(min_z, c.back_z, 1e-6) << c.what;
  }
}

// An arrow along x: the frame is turned so that its z axis lies along the
// feed's x axis, and stays turned after the call.
TEST_F(SourcePlot, DipoleAlongXIsDrawnAlongTheFeedXAxis) {
  model();
  const double l = 0.1;
  const auto v = drawn('x', [&] {
    in_source_frame();
    int s = 5;
    objplot::hertzian_dipole_arrow("d", kLambda, l, 'x', s);
    EXPECT_EQ(s, 0);
    // What is drawn now along z still goes along the feed's x axis.
    int st = 0;
    line_3d_plot({0, 0, 0}, {0, 0, 1}, " ", " ", st);
  });
  ASSERT_GT(v.size(), 10u);
  double max_x = 0;
  for (std::size_t i = 0; i + 2 < v.size(); ++i) {
    const P3& p = v[i].p;
    EXPECT_GE(p[0], -1e-6);
    EXPECT_LE(p[0], l + 1e-6);
    EXPECT_LE(std::hypot(p[1], p[2]), static_cast<double>(0.1f) * l + 1e-6);
    max_x = std::max(max_x, p[0]);
  }
  EXPECT_NEAR(max_x, l, 1e-6);
  EXPECT_NEAR(v.back().p[0], 1.0, 1e-6);
  EXPECT_NEAR(v.back().p[1], 0.0, 1e-6);
  EXPECT_NEAR(v.back().p[2], 0.0, 1e-6);
  // Without a length the arrow is a quarter wavelength; along z nothing turns.
  const auto w = drawn('x', [&] {
    in_source_frame();
    int s = 5;
    objplot::hertzian_dipole_arrow("d", kLambda, 0.0, 'z', s);
  });
  double max_z = 0;
  for (const FileVertex& x : w) max_z = std::max(max_z, x.p[2]);
  EXPECT_NEAR(max_z, 0.25 * kLambda, 1e-6);
}

// The dipole object's record reaches the drawing: orientation y and a plot
// length of 5 cm give an arrow 5 cm long along the feed's y axis.
TEST_F(SourcePlot, DipoleObjectIsDrawnFromItsRecord) {
  model();
  ASSERT_EQ(load_objects("dip hertzian_dipole (frequency: ref(freq), coor_sys: ref(cs), orientation: Y,"
                         " plot_length: 5 cm)"),
            0)
      << log_text();
  objplot::FeedKindPlotData data;
  ASSERT_EQ(objplot::feed_kind_plot_data(number_of("dip"), "hertzian_dipole", data), 0);
  EXPECT_EQ(data.orientation, 'y');
  EXPECT_DOUBLE_EQ(data.plot_length, 0.05);
  const auto v = drawn('x', [&] {
    in_source_frame();
    int s = 5;
    objplot::hertzian_feed_3d_plot(number_of("dip"), number_of("freq"), 1, s);
    EXPECT_EQ(s, 0) << log_text();
  });
  ASSERT_GT(v.size(), 10u);
  double max_y = 0;
  for (const FileVertex& x : v) {
    EXPECT_LE(std::hypot(x.p[0], x.p[2]), static_cast<double>(0.1f) * 0.05 + 1e-6);
    max_y = std::max(max_y, x.p[1]);
  }
  EXPECT_NEAR(max_y, 0.05, 1e-6);
}

// The Gaussian beam object's record reaches the drawing: -12 dB at 10 degrees
// gives m = 0.368 lambda sqrt(12) / sin 10 deg > lambda, a cone of radius m / 2.
TEST_F(SourcePlot, GaussianObjectIsDrawnFromItsRecord) {
  model();
  ASSERT_EQ(load_objects("gb gaussian_beam_pattern (frequency: ref(freq), coor_sys: ref(cs), taper_angle: 10,"
                         " taper: -12)"),
            0)
      << log_text();
  objplot::FeedKindPlotData data;
  ASSERT_EQ(objplot::feed_kind_plot_data(number_of("gb"), "gaussian_beam_pattern", data), 0);
  EXPECT_EQ(data.taper, -12.0);
  EXPECT_EQ(data.taper_angle, 10.0);
  const auto v = drawn('x', [&] {
    in_source_frame();
    int s = 5;
    objplot::gaussian_feed_3d_plot(number_of("gb"), number_of("freq"), 1, s);
    EXPECT_EQ(s, 0) << log_text();
  });
  double max_rho = 0;
  for (const FileVertex& x : v) max_rho = std::max(max_rho, rho(x.p));
  EXPECT_NEAR(max_rho, 0.5 * 0.368 * kLambda * std::sqrt(12.0) / std::sin(10 * kPi / 180), 1e-6);
}

// Each report after the first of a command only goes to the trace, so every
// case here clears the pending error first.
TEST_F(SourcePlot, KindsWithoutRecordsAreRefused) {
  model();
  const int feed = number_of("feed"), freq = number_of("freq");
  objplot::FeedKindPlotData data;
  EXPECT_EQ(objplot::feed_kind_plot_data(feed, "gaussian_beam_pattern", data), 1);
  struct Case {
    const char* what;
    std::function<void(int&)> call;
    const char* text;
  };
  const Case cases[] = {
      {"gaussian", [&](int& s) { objplot::gaussian_feed_3d_plot(feed, freq, 1, s); },
       "Incorrect class"},
      {"dipole", [&](int& s) { objplot::hertzian_feed_3d_plot(feed, freq, 1, s); },
       "does not exist"},
      {"waveguide", [&](int& s) { objplot::conical_feed_3d_plot(feed, s); }, "does not exist"},
      {"potter horn", [&](int& s) { objplot::conical_feed_plot(feed, "potter_horn", s); },
       "Invalid object in input"},
  };
  for (const Case& c : cases) {
    const std::size_t before = log_text().size();
    int s = 0;
    c.call(s);
    EXPECT_EQ(s, 1) << c.what;
    EXPECT_THAT(log_text().substr(before), HasSubstr(c.text)) << c.what;
    core::kal_lsi_fatal_remove();
  }
}

// ---- plane wave ------------------------------------------------------------------------

// Radius 2 m: label, rim of radius 2, direction line to z = 0.4, spokes along
// +x, +y, -x, -y, all in colour 1.
TEST_F(SourcePlot, PlaneWaveSymbol) {
  model();
  ASSERT_EQ(load_objects("pwp plane_wave_plot ()"), 0);
  const auto v = drawn('x', [&] { EXPECT_EQ(draw("pwp"), 0) << log_text(); });
  std::vector<P3> ends;
  int rim = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const P3& p = v[i].p;
    if (std::fabs(rho(p) - 2.0) < 1e-6 && std::fabs(p[2]) < 1e-6) ++rim;
    if (v[i].pen == 2 && (i + 1 == v.size() || v[i + 1].pen == 3) && v[i - 1].pen == 3)
      ends.push_back(p);
  }
  EXPECT_GT(rim, 60);
  const double tip = 2.0 * static_cast<double>(0.2f);
  const std::vector<P3> expected{{0, 0, tip}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
  ASSERT_EQ(ends.size(), expected.size());
  for (std::size_t k = 0; k < ends.size(); ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ends[k][c], expected[k][c], 1e-6) << k;
  EXPECT_EQ(stream().colour, 1);
}

// ---- dispatch -----------------------------------------------------------------------------

TEST_F(SourcePlot, AllWithoutSourcesDrawsAndReportsNothing) {
  ASSERT_EQ(load_objects("fp feed_plot ()\nwp plane_wave_plot ()\nhp plot_feed_as_conical_horn ()"),
            0);
  for (const char* p : {"fp", "wp", "hp"}) {
    const auto v = drawn('x', [&] { EXPECT_EQ(draw(p), 0); });
    EXPECT_TRUE(v.empty()) << p;
    EXPECT_EQ(record(p).member_count, 0);
  }
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

TEST_F(SourcePlot, NamedMembers) {
  model();
  ASSERT_EQ(load_objects("dish paraboloid (focal_length: 1 m)\n"
                         "ell elliptical_rim (half_axis: struct(x: 0.6 m, y: 0.4 m))\n"
                         "refl reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(ell))\n"
                         "skip feed_plot (objects: sequence(ref(pw)))\n"
                         "ghost feed_plot ()\nother feed_plot ()"),
            0)
      << log_text();
  // Names the class definition lets through only when the objects change later.
  for (const auto& [plot, names] :
       {std::pair<const char*, std::vector<std::string>>{"ghost", {"feed", "nothing"}},
        {"other", {"refl"}}}) {
    objplot::PlotObjectRecord& r = record(plot);
    r.member_names = names;
    r.member_count = static_cast<int>(names.size());
    r.all_objects = false;
  }
  struct Case {
    const char* plot;
    int status;
    const char* text;
  };
  const Case cases[] = {{"skip", 0, nullptr},
                        {"ghost", 1, "Plotter object does not exist"},
                        {"other", 1, "Invalid class name"}};
  for (const Case& c : cases) {
    const std::size_t before = log_text().size();
    const auto v = drawn('x', [&] { EXPECT_EQ(draw(c.plot), c.status) << c.plot; });
    const std::string log = log_text().substr(before);
    if (c.text == nullptr) {
      EXPECT_TRUE(v.empty());
      EXPECT_EQ(log, "");
    } else {
      EXPECT_THAT(log, HasSubstr(c.text)) << c.plot;
      if (std::string(c.plot) == "ghost") {
        EXPECT_GT(v.size(), 0u) << "the feed before it stays drawn";
      }
    }
    core::kal_lsi_fatal_remove();
  }
}

// A feed whose coordinate system cannot be put in force: the plane-wave plot
// of all plane waves is not touched by it; the feed plot of all feeds fails.
TEST_F(SourcePlot, FeedInErrorStopsOnlyThePlotsOfFeeds) {
  model();
  ASSERT_EQ(load_objects("wp plane_wave_plot ()\nfp feed_plot ()"), 0);
  int slot = 0;
  sources::source_record_of(number_of("feed"), slot)->coor_sys = number_of("freq");
  const auto v = drawn('x', [&] { EXPECT_EQ(draw("wp"), 0) << log_text(); });
  EXPECT_GT(v.size(), 60u);
  EXPECT_EQ(fatal_count(), 0) << log_text();
  drawn('x', [&] { EXPECT_EQ(draw("fp"), 1); });
  EXPECT_THAT(log_text(), HasSubstr("ERROR: Message from object freq"));
}

// The plot command in front-end mode: records to the answer, no plot file.
TEST_F(SourcePlot, FrontEndGetsTheRecordsAndNoFile) {
  model();
  char dir[] = "/tmp/vexil_source_plot_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/s.ogl";
  ASSERT_EQ(load_objects("fp feed_plot (rayleigh_sphere: on)\nwp plane_wave_plot ()\n"
                         "s plot_settings (file_name: \"" + file + "\")"),
            0)
      << log_text();
  front_end();
  ASSERT_EQ(run_command("s get_ogl_plot (plot_objects: sequence(ref(fp), ref(wp)))"), 0)
      << log_text();
  EXPECT_TRUE(core::chan_waiting_data);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_GT(sink.buffer.size(), 3u * 60 * 32);  // at least the three sphere circles
  EXPECT_EQ(fatal_count(), 0) << log_text();
  ::rmdir(dir);
}

TEST_F(SourcePlot, FeedPlotBoxIsNeverFound) {
  model();
  ASSERT_EQ(load_objects("fp feed_plot ()"), 0);
  bool found = true;
  objplot::PlotBox box{};
  int status = 5;
  objplot::obj_plot_limits("feed_plot", slot_of("fp"), found, box, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace vexil::plot::test
