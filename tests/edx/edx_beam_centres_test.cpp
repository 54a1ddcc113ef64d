// Beam-pointing variables of cuts and grids in an EDX file.
#include "fieldout/edx_beam_centres.hpp"

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edx/edx_classes.hpp"
#include "edx_support.hpp"
#include "fieldout/grid.hpp"

namespace {
using namespace vexil::fieldout;

class BeamCentres : public edi_test::OpenFile {
 protected:
  void SetUp() override {
    OpenFile::SetUp();
    ASSERT_EQ(vexil::edx::edx_load_classes(), 0);
  }
  std::vector<double> column(const std::string& name, int c, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    const int one = 1;
    EXPECT_EQ(edi_var_get_doubles(&d_, name.data(), &c, &one, &one, &n, v.data(), static_cast<int>(name.size())), 0);
    return v;
  }
  std::string cls(const std::string& name) {
    char c[64];
    int len = 0;
    edi_var_query_class(&d_, name.data(), c, &len, static_cast<int>(name.size()), 64);
    return std::string(c, static_cast<std::size_t>(len));
  }
};

TEST_F(BeamCentres, CutWritesOneZeroVector) {
  FieldStorageRecord r;
  std::string name;
  ASSERT_EQ(cut_edi_beam_centres_put(r, d_, "C1", name), 0);
  EXPECT_EQ(name, "C1_BeamPointing");
  EXPECT_EQ(cls(name), "BeamPointing:ThetaPhi");
  EXPECT_EQ(column(name, 1, 1), std::vector<double>{0});
  EXPECT_EQ(column(name, 2, 1), std::vector<double>{0});
}

TEST_F(BeamCentres, GridOffsetsInGivenUnits) {
  FieldStorageRecord r;
  r.grid_rec = std::make_unique<GridRecord>();
  GridRecord& g = *r.grid_rec;
  g.grid_type = 7;  // theta_phi: the y offsets (theta) in column 1
  g.x_range_start = 0;
  g.x_range_end = 360;
  g.n_x = 73;
  g.y_range_start = 0;
  g.y_range_end = 10;
  g.n_y = 11;
  g.x_beam = {0.1, 0.2};
  g.i_x = {1, 0};
  g.i_y = {2, -1};
  std::string name;
  int n = 0;
  ASSERT_EQ(grid_edi_beam_centres_put(r, d_, "G", n, name), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(cls(name), "BeamPointing:ThetaPhi");
  EXPECT_EQ(column(name, 1, 2), (std::vector<double>{2, -1}));
  EXPECT_EQ(column(name, 2, 2), (std::vector<double>{5, 0}));
  // More beams in the beam grid file than offsets of the source: the rest stay 0.
  g.x_beam = {0.1, 0.2, 0.3};
  ASSERT_EQ(grid_edi_beam_centres_put(r, d_, "H", n, name), 0);
  EXPECT_EQ(column(name, 2, 3), (std::vector<double>{5, 0, 0}));
  // At most one beam: one vector (0, 0).
  g.x_beam = {0.0};
  ASSERT_EQ(grid_edi_beam_centres_put(r, d_, "K", n, name), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(column(name, 1, 1), std::vector<double>{0});
  g.grid_type = 5;
  EXPECT_EQ(grid_edi_beam_centres_put(r, d_, "L", n, name), 1);
}

}  // namespace
