// The single-reflector GTD against PO and PTD: the far cut of direct, GO and
// edge rays of a focus-fed 20-wavelength paraboloid with a tapered feed agrees
// with the PO plus PTD cut with the feed as a second source at the sidelobe
// peaks from 4 beamwidths off the axis to 10 degrees before the direct ray's
// shadow boundary, and the GTD field does not jump across that boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "po/current_field.hpp"
#include "po/get_currents_run.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/ptd_field.hpp"
#include "po_support.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;

class GtdAgainstPo : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ptd_reset();
    po_field_reset();
    scatterers::scatterer_rays_reset();
    scatterers::reflector_shadow_reset();
    scatterers::reflector_gtd_reset();
    sources::gtd_reset_records();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "feed_cs coor_sys(origin: struct(x: 0 m, y: 0 m, z: 0.3 m), "
                           "x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
                           "dish3 paraboloid(focal_length: 0.3 m)\n"
                           "ring elliptical_rim(half_axis: struct(x: 0.3 m, y: 0.3 m))\n"
                           "main reflector(coor_sys: ref(cs), surface: ref(dish3), rim: ref(ring))\n"
                           "feed simple_tapered_pattern(frequency: ref(f10), coor_sys: ref(feed_cs), "
                           "taper_angle: 53.130102354155987, taper: sequence(-12, -12), polarisation: linear_x)\n"
                           "both po_single_face_scatterer(frequency: ref(f10), scatterer: ref(main), "
                           "method: po_plus_ptd)\n"
                           "rays single_reflector_gtd(frequency: ref(f10), source: ref(feed), reflector: ref(main), "
                           "go: on, gtd: on, direct: on)\n"),
              0)
        << terminal();
    file_ = fs::temp_directory_path() / ("vexil_gtdpo_" + std::to_string(::getpid()));
    current("both").currents_file = file_.string();
    current("both").po_data->po_counts = {70, 260};
    current("both").po_data->total_ptd_points = 500;
  }
  void TearDown() override {
    core::kal_close_all();
    fs::remove(file_);
    PoTest::TearDown();
  }
  std::vector<double> cut(const std::vector<std::string>& sources, const std::vector<double>& theta) {
    fieldlib::field_type r = far_cut(theta, 0.0);
    for (const std::string& s : sources)
      EXPECT_EQ(sources::field(number_of(s), number_of("f10"), 1, 1, {1, 0}, r), 0) << s << terminal();
    std::vector<double> db(theta.size());
    for (std::size_t i = 0; i < theta.size(); ++i)
      db[i] = 10.0 * std::log10(std::norm(r.e[i][0]) + std::norm(r.e[i][1]) + std::norm(r.e[i][2]));
    return db;
  }
  fs::path file_;
};

TEST_F(GtdAgainstPo, SidelobePeaksAgreeAndTheShadowBoundaryIsSmooth) {
  const std::vector<int> src{number_of("feed")};
  ASSERT_EQ(current_get_currents(number_of("both"), 1, src), 0) << terminal();
  core::task_increment();
  std::vector<double> theta;
  for (double t = 10.0; t <= 135.0; t += 0.05) theta.push_back(t);
  const std::vector<double> po = cut({"both", "feed"}, theta);
  const std::vector<double> gtd = cut({"rays"}, theta);
  // Beamwidth about lambda / D = 1/20 rad; the direct ray's shadow boundary
  // lies 2 atan(D / 4f) = 53.13 degrees off the back axis.
  const double from = 4.0 * 2.86, boundary = 180.0 - 53.130102354155987, to = boundary - 10.0;
  int peaks = 0;
  for (std::size_t i = 1; i + 1 < theta.size(); ++i) {
    if (theta[i] < from || theta[i] > to || !(po[i] > po[i - 1] && po[i] >= po[i + 1])) continue;
    double best = -1e9;
    for (std::size_t j = i - 10; j <= i + 10; ++j) best = std::max(best, gtd[j]);
    EXPECT_NEAR(best, po[i], 1.0) << theta[i];
    ++peaks;
  }
  EXPECT_GE(peaks, 10);
  // Across the shadow boundary of the direct ray.
  std::size_t b = 0;
  while (theta[b] < boundary) ++b;
  EXPECT_LT(std::abs(gtd[b + 1] - gtd[b - 2]), 0.5);
}

}  // namespace
}  // namespace vexil::po::test
