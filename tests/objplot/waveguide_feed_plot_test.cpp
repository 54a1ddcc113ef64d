// A feed plot of a real circular waveguide feed: the horn body from the
// feed's own record, and with rayleigh_sphere on the Rayleigh circles of
// radius 2 D^2 / lambda (D the aperture diameter, here 0.2 m at 10 GHz) in the
// feed's yz, zx and xy planes, read back from the ogl file (six significant
// digits: 5e-6 m at 2.67 m) and, drawn for the front end, from its
// single-precision records (1e-6 m).
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/wavelength.hpp"
#include "objman/obj_table.hpp"
#include "objplot/feed_kind_plots.hpp"
#include "objplot/feed_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "sources/source.hpp"

namespace vexil::plot::test {
namespace {

using P3 = std::array<double, 3>;

// The feed sits in a system raised to z = 0.5 and turned: its x axis along
// global y, its y axis along global -x.
const char* const kModel =
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.5 m), x_axis: struct(x: 0, y: 1, z: 0),"
    " y_axis: struct(x: -1, y: 0, z: 0))\n"
    "wg fundamental_mode_circular_waveguide (frequency: ref(freq), coor_sys: ref(cs),"
    " aperture_radius: 10 cm, flare_length: 25 cm, phase_displacement: 2 cm)\n"
    "fp feed_plot (rayleigh_sphere: on)\n";

P3 local(const P3& g) { return {g[1], -g[0], g[2] - 0.5}; }

class WaveguideFeedPlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    sources::source_reset_records();
    basic::wavelength_reset_records();
    stream().accuracy = 0.01;
  }
  int draw(const std::string& p) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(p), slot);
    stream().obj_plot_no = number_of(p);
    int status = 5;
    objplot::obj_plot_get_3d_plot(basic::registry_class(number_of(p)), slot, status);
    return status;
  }
};

// R = 2 D^2 / lambda with D = 2 a = 0.2 m and lambda = c / 10 GHz.
const double kRayleigh = 2.0 * 0.2 * 0.2 / (299792458.0 / 10e9);

// Three great circles of 360 segments among the points (in the feed's
// system), normals x, y, z of the feed in this order; the others are the body.
void check_circles(const std::vector<P3>& points, double tolerance, std::vector<P3>& body) {
  std::vector<P3> circle;
  for (const P3& p : points) (std::hypot(p[0], p[1], p[2]) > 1.0 ? circle : body).push_back(p);
  ASSERT_EQ(circle.size(), 3u * 361);
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k <= 360; ++k) {
      const P3& p = circle[static_cast<std::size_t>(c * 361 + k)];
      EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), kRayleigh, tolerance) << "circle " << c << " point " << k;
      EXPECT_NEAR(p[c], 0.0, tolerance) << "circle " << c << " point " << k;
    }
  }
}

TEST_F(WaveguideFeedPlot, RayleighCirclesAndHornOfATenCentimetreAperture) {
  ASSERT_EQ(load_objects(kModel), 0) << log_text();
  objplot::FeedKindPlotData data;
  ASSERT_EQ(objplot::feed_kind_plot_data(number_of("wg"), "fundamental_mode_circular_waveguide", data), 0);
  EXPECT_EQ(data.aperture_radius, 0.1);
  EXPECT_EQ(data.flare_length, 0.25);
  EXPECT_EQ(data.phase_displacement, 0.02);

  EXPECT_NEAR(kRayleigh, 2.6685, 1e-4);
  open_plot_file();
  stream().ogl = true;
  EXPECT_EQ(draw("fp"), 0) << log_text();
  std::vector<P3> points, body;
  for (const FileVertex& x : file_vertices(close_plot_file())) points.push_back(local(x.p));
  check_circles(points, 5e-6, body);
  // The front end's records of the feed plot's spheres of the real feed.
  front_end();
  int st = 5;
  objplot::rayleigh_sphere_plot(number_of("wg"), number_of("wg"), number_of("freq"), st);
  EXPECT_EQ(st, 0) << log_text();
  points.clear();
  std::vector<P3> unused;
  for (const auto& r : vertex_records(sink.buffer)) points.push_back(local({r.p[0], r.p[1], r.p[2]}));
  check_circles(points, 1e-6, unused);
  // The horn: front radius 0.1 at z = -0.02, back at z = -0.02 - sqrt(0.25^2 - 0.1^2).
  ASSERT_FALSE(body.empty());
  double max_rho = 0, min_z = 1e9, max_z = -1e9;
  for (const P3& p : body) {
    if (std::hypot(p[0], p[1], p[2]) < 1e-9) continue;  // the label at the origin
    max_rho = std::max(max_rho, std::hypot(p[0], p[1]));
    min_z = std::min(min_z, p[2]);
    max_z = std::max(max_z, p[2]);
  }
  EXPECT_NEAR(max_rho, 0.1, 1e-6);
  EXPECT_NEAR(max_z, -0.02, 1e-6);
  EXPECT_NEAR(min_z, -0.02 - std::sqrt(0.25 * 0.25 - 0.01), 1e-6);
}

}  // namespace
}  // namespace vexil::plot::test
