// GTD plot: the set with its echo lines, completeness, colour shifts and the
// refused ray path ranges; the passes over beams and partitions; and the rays
// of a single-reflector GTD object on a focus-fed paraboloid, read back from
// the DXF file (whose reals are exact): the direct rays clipped to the range,
// the GO rays through the paraboloid's reflection point below the field
// point, the diffracted rays through the rim points in the plane of the
// axis; the colours of the rays and a golden xyz file of a whole plot.
#include "objplot/gtd_plot.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "basic/surface.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "objman/obj_table.hpp"
#include "objplot/gtd_ray_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/source.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using Point = std::array<double, 3>;

// f = 1 m paraboloid with a rim of radius 1 m, a tapered feed at the focus
// looking at the vertex, 1 GHz; a small far-field cut.
constexpr char kModel[] =
    "f1 frequency (frequency_list: sequence(1 GHz))\n"
    "cs coor_sys ()\n"
    "focus coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), "
    "y_axis: struct(x: 0, y: -1, z: 0))\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "circle elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
    "refl reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
    "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(focus), taper_angle: 53.13, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n"
    "g single_reflector_gtd (frequency: ref(f1), source: ref(feed), reflector: ref(refl), "
    "go: on, gtd: on, direct: on)\n"
    "small spherical_cut (theta_range: struct(start: 0, end: 20, np: 3), "
    "phi_range: struct(start: 0, end: 90, np: 2))\n";

const Point kFocus{0, 0, 1};

struct Segment {
  Point a{}, b{};
};

double dist(const Point& p, const Point& q) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}
// Distance of point x from the line through the segment.
double off_line(const Segment& s, const Point& x) {
  Point d{}, w{};
  for (int k = 0; k < 3; ++k) {
    d[k] = s.b[k] - s.a[k];
    w[k] = x[k] - s.a[k];
  }
  const double c[3] = {d[1] * w[2] - d[2] * w[1], d[2] * w[0] - d[0] * w[2], d[0] * w[1] - d[1] * w[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / dist(s.a, s.b);
}

// The LINE entities of a DXF file.
std::vector<Segment> dxf_lines(const std::vector<std::string>& lines) {
  std::vector<Segment> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "LINE") continue;
    Segment s;
    for (std::size_t j = i + 1; j + 1 < lines.size() && lines[j] != "  0"; j += 2) {
      const std::string& code = lines[j];
      const double v = std::atof(lines[j + 1].c_str());
      if (code == " 10") s.a[0] = v;
      if (code == " 20") s.a[1] = v;
      if (code == " 30") s.a[2] = v;
      if (code == " 11") s.b[0] = v;
      if (code == " 21") s.b[1] = v;
      if (code == " 31") s.b[2] = v;
    }
    out.push_back(s);
  }
  return out;
}

class GtdPlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    basic::surface_reset_records();
    scatterers::rim_reset_records();
    scatterers::scatterer_reset_records();
    scatterers::scatterer_rays_reset();
    scatterers::reflector_shadow_reset();
    scatterers::reflector_gtd_reset();
    sources::source_reset_records();
    sources::gtd_reset_records();
    fieldout::field_storage_reset_records();
    fieldout::field_storage_data_reset();
    objplot::gtd_plot_reset_state();
    ASSERT_EQ(load_objects(kModel), 0) << log_text();
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  objplot::GtdPlotRecord& data(const std::string& name) {
    return *objplot::obj_plot_record(slot_of(name))->gtd_plot;
  }
  static bool complete(const std::string& name) {
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
  void open(char mode) {
    open_plot_file();
    stream().xyz = mode == 'x';
    stream().ogl = mode == 'o';
    stream().dxf = mode == 'd';
  }
  // The rays of g toward near-field points, range start a and end b, in DXF.
  std::vector<Segment> near_rays(const std::vector<Point>& points, double a, double b) {
    fieldlib::field_type f;
    fieldlib::field_type_allocate(f, static_cast<int>(points.size()));
    f.n_points = static_cast<int>(points.size());
    f.near_far_flag = 1;
    for (std::size_t i = 0; i < points.size(); ++i) f.points[i] = points[i];
    open('d');
    int status = 5;
    objplot::single_refl_gtd_plot(number_of("g"), f, a, b, -2, status);
    EXPECT_EQ(status, 0) << log_text();
    EXPECT_EQ(f.call_count, 1);
    return dxf_lines(close_plot_file());
  }
  // Draws the GTD object g for plot object p through gtd_get_3d_plot.
  std::vector<std::string> draw(const std::string& p, char mode, int expected_status = 0) {
    open(mode);
    stream().obj_plot_no = number_of(p);
    int status = 5;
    objplot::gtd_get_3d_plot(slot_of(p), number_of("g"), status);
    EXPECT_EQ(status, expected_status) << log_text();
    return close_plot_file();
  }
};

// Completeness needs field_points and a valid ray_path_range, from this set
// or an earlier one.
TEST_F(GtdPlot, CompletenessAndEchoLines) {
  ASSERT_EQ(load_objects("p gtd_plot (objects: sequence(ref(g)))"), 0) << log_text();
  EXPECT_FALSE(complete("p"));
  EXPECT_THAT(result_text(), HasSubstr("  number of sources to be plotted :    1\n"));
  ASSERT_EQ(load_objects("p gtd_plot (field_points: ref(small))"), 0);
  EXPECT_FALSE(complete("p"));
  EXPECT_THAT(result_text(), HasSubstr("  Field direction is : small\n"));
  ASSERT_EQ(load_objects("p gtd_plot (ray_path_range: sequence(0 m, 1000 cm))"), 0);
  EXPECT_TRUE(complete("p"));
  EXPECT_THAT(result_text(), HasSubstr("  Ray path range :\n"
                                       "  Start:    0.00000     m\n"
                                       "  End  :    1000.00     cm\n"
                                       "   and in SI units\n"
                                       "  Start:    0.00000     meter\n"
                                       "  End  :    10.0000     meter\n"));
  EXPECT_EQ(data("p").path_start, 0.0);
  EXPECT_EQ(data("p").path_end, 10.0);
  EXPECT_EQ(data("p").field_points, "small");
}

// Invalid ranges are refused with their texts and leave the object
// incomplete with the earlier range kept; a range of one value is refused
// without reading past it.
TEST_F(GtdPlot, RefusedRayPathRanges) {
  struct Case {
    const char* range;
    const char* text;
  };
  const Case cases[] = {
      {"sequence(-1 m, 5 m)", "The start value of ray_path_range must be larger or equal to zero."},
      {"sequence(5 m, 5 m)", "The end value must be greater than the start value in ray_path_range."},
      {"sequence(3 m)", "The attribute ray_path_range must hold a start and an end value."},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(load_objects("p gtd_plot (field_points: ref(small), ray_path_range: sequence(1 m, 2 m))"), 0);
    ASSERT_TRUE(complete("p"));
    EXPECT_NE(load_objects(std::string("p gtd_plot (ray_path_range: ") + c.range + ")"), 0) << c.range;
    EXPECT_THAT(log_text(), HasSubstr(c.text));
    EXPECT_FALSE(complete("p")) << c.range;
    EXPECT_FALSE(data("p").path_given);
    EXPECT_EQ(data("p").path_start, 1.0);
    EXPECT_EQ(data("p").path_end, 2.0);
  }
}

TEST_F(GtdPlot, ColourShiftsAreTruncatedAndClamped) {
  const std::pair<const char*, int> cases[] = {{"20", 15}, {"-40", -15}, {"2.9", 2}, {"-3", -3}};
  for (const auto& [given, stored] : cases) {
    ASSERT_EQ(load_objects(std::string("p gtd_plot (colour_shifts: ") + given + ")"), 0);
    EXPECT_EQ(data("p").colour_shifts, stored) << given;
  }
  EXPECT_THAT(result_text(), HasSubstr("  number of colour shifts: 20\n"));
  EXPECT_THAT(result_text(), HasSubstr("  number of colour shifts: 2\n"));
}

// The field_points object is looked up when drawing.
TEST_F(GtdPlot, UnknownFieldPointsAtDrawingTime) {
  ASSERT_EQ(load_objects("p gtd_plot (field_points: ref(small), ray_path_range: sequence(0 m, 1 m))"), 0);
  data("p").field_points = "nowhere";
  draw("p", 'x', 1);
  EXPECT_THAT(log_text(), HasSubstr("Field direction object is unknown"));
}

// Two beams and three partitions: six passes, only the sixth counter negative.
TEST_F(GtdPlot, PassesOverBeamsAndPartitions) {
  ASSERT_EQ(load_objects("big spherical_cut (theta_range: struct(start: 0, end: 180, np: 1000), "
                         "phi_range: struct(start: 0, end: 360, np: 100))\n"
                         "quiet single_reflector_gtd (frequency: ref(f1), source: ref(feed), "
                         "reflector: ref(refl))\n"
                         "p gtd_plot (field_points: ref(big), ray_path_range: sequence(0 m, 1 m))"),
            0);
  int feed_slot = 0;
  objman::om_get_pointer(number_of("feed"), feed_slot);
  sources::source_record_at(feed_slot)->n_beams = 2;
  open('x');
  stream().obj_plot_no = number_of("p");
  int status = 5;
  objplot::gtd_get_3d_plot(slot_of("p"), number_of("quiet"), status);
  close_plot_file();
  EXPECT_EQ(status, 0) << log_text();
  EXPECT_EQ(objplot::gtd_plot_pass_counters(), (std::vector<int>{1, 2, 3, 4, 5, -6}));
}

// Direct rays: nothing when the start lies beyond the field point; up to the
// field point within the range; a negative end draws them to the full length.
TEST_F(GtdPlot, DirectRaysClippedToTheRange) {
  scatterers::scatterer_rays_reset();
  const Point p{0.3, 0.0, 3.0};
  const double d = dist(p, kFocus);
  auto from_focus = [](const std::vector<Segment>& rays, double& length) {
    int n = 0;
    for (const Segment& s : rays) {
      const double t = off_line({kFocus, {0.3, 0.0, 3.0}}, s.b);
      if (t < 1e-9 && off_line({kFocus, {0.3, 0.0, 3.0}}, s.a) < 1e-9) {
        ++n;
        length = dist(kFocus, s.b);
      }
    }
    return n;
  };
  double length = 0;
  EXPECT_EQ(from_focus(near_rays({p}, 0.0, 10.0), length), 1);
  EXPECT_NEAR(length, d, 1e-12);
  EXPECT_EQ(from_focus(near_rays({p}, d + 0.1, 10.0), length), 0);
  EXPECT_EQ(from_focus(near_rays({p}, 0.5, -5.0), length), 1);
  EXPECT_NEAR(length, 5.0, 1e-12);
}

// The reflected ray of a focus-fed paraboloid leaves its reflection point
// parallel to the axis: for the field point (x, y, z) it is (x, y, (x² + y²)/4).
// Its incident leg starts at the focus, its scattered leg ends at the field
// point, also with a negative end. The diffracted rays in the plane of the
// axis and the field point pass through the rim points (+-1, 0, 0.25).
TEST_F(GtdPlot, ReflectedAndDiffractedRays) {
  const Point p{0.3, 0.0, 3.0};
  const Point q{0.3, 0.0, 0.0225};
  const Point rim[2] = {{1.0, 0.0, 0.25}, {-1.0, 0.0, 0.25}};
  for (double end : {10.0, -10.0}) {
    const auto rays = near_rays({p}, 0.0, end);
    int incident = 0, reflected = 0, diffracted = 0, to_rim = 0;
    for (const Segment& s : rays) {
      if (dist(s.a, kFocus) < 1e-12 && dist(s.b, q) < 1e-9) ++incident;
      if (dist(s.a, q) < 1e-9 && dist(s.b, p) < 1e-12) ++reflected;
      for (const Point& r : rim) {
        if (dist(s.a, kFocus) < 1e-12 && dist(s.b, r) < 1e-6) ++to_rim;
        if (dist(s.a, r) < 1e-6 && dist(s.b, p) < 1e-12) ++diffracted;
      }
    }
    EXPECT_EQ(incident, 1) << end;
    EXPECT_EQ(reflected, 1) << end;
    EXPECT_EQ(to_rim, 2) << end;
    EXPECT_EQ(diffracted, 2) << end;
  }
}

// colour_shifts -3 draws every ray in colour 3; 1 starts the cycle at 1 and
// advances after each incident leg.
TEST_F(GtdPlot, RayColours) {
  auto row = [](int c) {
    return std::array<float, 3>{rgb_table_line_r[c], rgb_table_line_g[c], rgb_table_line_b[c]};
  };
  for (int shifts : {-3, 1}) {
    ASSERT_EQ(load_objects("p gtd_plot (field_points: ref(small), ray_path_range: sequence(0 m, 5 m), "
                           "colour_shifts: " + std::to_string(shifts) + ")"),
              0);
    std::vector<std::array<float, 3>> rgb;
    for (const std::string& l : draw("p", 'o')) {
      if (l.size() < 92 || l.substr(88, 4) == "  -1") continue;  // the label vertex
      rgb.push_back({std::stof(l.substr(42, 14)), std::stof(l.substr(56, 14)), std::stof(l.substr(70, 14))});
    }
    ASSERT_GT(rgb.size(), 10u);
    if (shifts < 0) {
      for (const auto& c : rgb) EXPECT_EQ(c, row(3));
      continue;
    }
    // Segments are vertex pairs. The first ray is direct, in colour 1; each
    // scattered leg has the colour after its incident leg's (15 back to 1),
    // which the next ray keeps.
    auto index_of = [&](const std::array<float, 3>& c) {
      for (int k = 1; k <= 15; ++k)
        if (row(k) == c) return k;
      return 0;
    };
    ASSERT_EQ(rgb.size() % 2, 0u);
    EXPECT_EQ(index_of(rgb.front()), 1);
    int advances = 0;
    for (std::size_t k = 2; k < rgb.size(); k += 2) {
      EXPECT_EQ(rgb[k], rgb[k + 1]);
      const int before = index_of(rgb[k - 1]), now = index_of(rgb[k]);
      ASSERT_GT(now, 0);
      if (now != before) {
        EXPECT_EQ(now, before == 15 ? 1 : before + 1) << "segment " << k / 2;
        ++advances;
      }
    }
    EXPECT_GT(advances, 3);
  }
}

// The whole plot of the small cut: direct, GO and diffracted rays.
TEST_F(GtdPlot, GoldenPlotFile) {
  ASSERT_EQ(load_objects("p gtd_plot (field_points: ref(small), ray_path_range: sequence(0.5 m, 3 m), "
                         "colour_shifts: 1)"),
            0);
  const auto lines = draw("p", 'x');
  const std::string path = std::string(VEXIL_TEST_DATA) + "/objplot/data/gtd_plot.xyz";
  EXPECT_EQ(lines, lines_of(read_text_file(path)));
  EXPECT_EQ(fatal_count(), 0);
}

}  // namespace
}  // namespace vexil::plot::test
