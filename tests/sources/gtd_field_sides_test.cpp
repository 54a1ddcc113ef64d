// The single-reflector GTD seen from either side of the surface. GO alone with
// the feed at the focus of a paraboloid opened towards +z (fed from above) and
// of one opened towards -z (focal length -1 m, fed from below, where the
// incident rays meet the surface against its normal): on a plane in front of
// the aperture the field has the amplitude |F(psi)| (1 + cos psi) / (2 f k) of
// the feed pattern F, the collimated tube of a focus-fed paraboloid. And the
// direct ray into near points that carry an auxiliary vector: negated where
// the vector points along the ray, kept where it points against it, dropped
// with two vectors that agree.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "basic/surface.hpp"
#include "core/tasks.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/source.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using C = std::complex<double>;

// 1 GHz; paraboloids of focal length +1 m and -1 m under a rim of radius 1 m,
// each with a tapered feed at its focus looking at the vertex.
constexpr char kModel[] =
    "f1 frequency (frequency_list: sequence(1 GHz))\n"
    "cs coor_sys ()\n"
    "above coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), "
    "y_axis: struct(x: 0, y: -1, z: 0))\n"
    "below coor_sys (origin: struct(x: 0 m, y: 0 m, z: -1 m))\n"
    "up_dish paraboloid (focal_length: 1 m)\n"
    "down_dish paraboloid (focal_length: -1 m)\n"
    "circle elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
    "up_refl reflector (coor_sys: ref(cs), surface: ref(up_dish), rim: ref(circle))\n"
    "down_refl reflector (coor_sys: ref(cs), surface: ref(down_dish), rim: ref(circle))\n"
    "feed_above simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(above), taper_angle: 53.13, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n"
    "feed_below simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(below), taper_angle: 53.13, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n"
    "go_up single_reflector_gtd (frequency: ref(f1), source: ref(feed_above), reflector: ref(up_refl), "
    "go: on)\n"
    "go_down single_reflector_gtd (frequency: ref(f1), source: ref(feed_below), reflector: ref(down_refl), "
    "go: on)\n"
    "direct_up single_reflector_gtd (frequency: ref(f1), source: ref(feed_above), reflector: ref(up_refl), "
    "direct: on)\n";

class GtdSides : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    basic::surface_reset_records();
    scatterers::rim_reset_records();
    scatterers::scatterer_reset_records();
    scatterers::scatterer_rays_reset();
    scatterers::reflector_shadow_reset();
    scatterers::reflector_gtd_reset();
    gtd_reset_records();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    core::task_increment();
    terminal();
  }
  // E at the points (near field) of the named source; aux vectors when given.
  std::vector<core::CVec3> near_field(const std::string& name, const std::vector<core::Vec3>& points,
                                      const std::vector<core::Vec3>& aux = {}, int n_aux = 0) {
    fieldlib::field_type r = make_record(static_cast<int>(points.size()), 1, n_aux);
    for (std::size_t i = 0; i < points.size(); ++i) {
      r.points[i] = points[i];
      if (!aux.empty()) r.aux[i] = aux[i];
    }
    EXPECT_EQ(field(number_of(name), number_of("f1"), 1, 1, {1, 0}, r), 0) << terminal();
    return r.e;
  }
};

double mag(const core::CVec3& e) { return std::sqrt(std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2])); }

TEST_F(GtdSides, GoFieldOfAFocusFedParaboloidFromEitherSide) {
  const double k = 2 * M_PI * 1e9 / 299792458.0, f = 1.0;
  struct Case {
    const char* gtd;
    const char* feed;
    double side;  // +1: opened towards +z, fed from above; -1: the mirror image
  } cases[] = {{"go_up", "feed_above", 1.0}, {"go_down", "feed_below", -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gtd);
    const double z0 = 0.6 * c.side;
    std::vector<core::Vec3> points;
    for (int i = -8; i <= 8; ++i) points.push_back({0.1 * i + 0.003, 0.0, z0});
    for (int i = 1; i <= 8; ++i) points.push_back({0.0, 0.1 * i, z0});
    const auto e = near_field(c.gtd, points);
    // The feed's pattern along each reflected ray's incidence angle psi from the axis.
    std::vector<core::Vec3> far;
    const double r_far = 1000.0;
    for (const core::Vec3& p : points) {
      const double rho = std::hypot(p[0], p[1]), zq = rho * rho / (4 * f);
      const double psi = std::atan2(rho, f - zq), phi = std::atan2(p[1], p[0]);
      far.push_back({r_far * std::sin(psi) * std::cos(phi), r_far * std::sin(psi) * std::sin(phi),
                     c.side * (f - r_far * std::cos(psi))});
    }
    const auto feed_far = near_field(c.feed, far);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double rho = std::hypot(points[i][0], points[i][1]), zq = rho * rho / (4 * f);
      const double psi = std::atan2(rho, f - zq);
      const double pattern = mag(feed_far[i]) * k * r_far;  // |F(psi)|
      EXPECT_NEAR(mag(e[i]) / (pattern * (1 + std::cos(psi)) / (2 * f * k)), 1.0, 1e-5) << i;
    }
  }
}

TEST_F(GtdSides, DirectRayIntoPointsWithAuxiliaryVectors) {
  // Points in front of the dish, lit by the feed at (0, 0, 1) directly.
  const core::Vec3 feed{0, 0, 1};
  const std::vector<core::Vec3> points{{0.3, 0.1, 0.5}, {-0.2, 0.4, 0.3}, {0.5, -0.5, 0.6}};
  const auto plain = near_field("direct_up", points);
  std::vector<core::Vec3> along, against;
  for (const core::Vec3& p : points) {
    const core::Vec3 d{p[0] - feed[0], p[1] - feed[1], p[2] - feed[2]};
    along.push_back(d);
    against.push_back({-d[0], -d[1], -d[2]});
  }
  struct Case {
    const char* what;
    const std::vector<core::Vec3>* aux;
    int n_aux;
    double factor;  // of the field without auxiliary vectors
  } cases[] = {
      {"one vector along the ray", &along, 1, -1.0},
      {"one vector against the ray", &against, 1, 1.0},
      {"two vectors, the first along the ray", &along, 2, 0.0},
      {"two vectors, the first against the ray", &against, 2, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto e = near_field("direct_up", points, *c.aux, c.n_aux);
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_GT(mag(plain[i]), 0.0) << i;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(e[i][j], c.factor * plain[i][j]) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace vexil::sources::test
