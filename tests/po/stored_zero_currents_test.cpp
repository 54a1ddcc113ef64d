// Stored points of a face whose currents are all zero but whose samples carry
// normals: a plate behind a feed with a ground plane. Its points still stand
// where the face's grid put them, with their area weights as normals, whether
// the kept set or the scratch file answers: on the plate, inside its rim, and
// the weights add up to the plate's area.
#include <gtest/gtest.h>

#include <cmath>

#include "core/tasks.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/scratch_file_manager.hpp"
#include "po_support.hpp"

namespace vexil::po::test {
namespace {

class StoredZeroCurrents : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ptd_reset();
    scratch_file_reset();
    // The feed half a metre above the plate of radius 1 m, looking away from it.
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "up coor_sys(origin: struct(x: 0 m, y: 0 m, z: 0.5 m))\n"
                           "feed simple_tapered_pattern(frequency: ref(lam1), coor_sys: ref(up), "
                           "taper_angle: 30, taper: sequence(-10, -10), polarisation: linear_x, "
                           "ground_plane: on)\n"
                           "back po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                           "method: po)\n"),
              0)
        << terminal();
    own_file("back", "vexil_zero_face_");
    current("back").po_data->po_counts = {12, 16};
    const std::vector<int> src{number_of("feed")};
    ASSERT_EQ(current_get_currents(number_of("back"), 1, src), 0) << terminal();
    core::task_increment();
    terminal();
  }
  void TearDown() override {
    scratch_file_reset();
    PoFilesTest::TearDown();
  }
  Answer ask(std::int64_t point) { return ask_stored({number_of("back"), slot_of("back"), 0, 1, 1}, point); }
};

TEST_F(StoredZeroCurrents, PointsAndNormalsOfAFaceWithoutCurrents) {
  ASSERT_NE(current_set_kept(number_of("back")), nullptr);
  for (const char* from : {"kept set", "scratch file"}) {
    SCOPED_TRACE(from);
    if (std::string(from) == "scratch file") current_set_forget();
    const Answer count = ask(0);
    ASSERT_EQ(count.status, 0) << terminal();
    ASSERT_GT(count.count, 50);
    double area = 0.0;
    for (std::int64_t v = 1; v <= count.count; ++v) {
      const Answer a = ask(v);
      ASSERT_EQ(a.status, 0) << terminal();
      ASSERT_EQ(a.kind, 1) << v;
      for (int k = 0; k < kComplex; ++k) EXPECT_EQ(a.c[k], std::complex<double>()) << v;
      const double x = a.r[0], y = a.r[1], z = a.r[2];
      EXPECT_NEAR(z, 0.0, 1e-9) << v;
      EXPECT_LE(x * x + y * y, 1.0 + 1e-9) << v;
      EXPECT_NEAR(a.r[3], 0.0, 1e-12) << v;
      EXPECT_NEAR(a.r[4], 0.0, 1e-12) << v;
      EXPECT_GT(std::abs(a.r[5]), 0.0) << v;
      area += std::abs(a.r[5]);
    }
    EXPECT_NEAR(area, 3.141592653589793, 0.01 * 3.141592653589793);
  }
}

}  // namespace
}  // namespace vexil::po::test
