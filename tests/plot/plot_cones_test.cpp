// Cones and horns: the pointed cone's outline and DXF mesh, rings left out,
// shaded sections with normals checked against the generatrix, the
// permittivity colour, the front-end section and the scratch vectors returned.
#include "plot/plot_cones.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "core/messages.hpp"
#include "numlib/temporary_storage.hpp"
#include "plot/plot_lines.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::ElementsAre;

class PlotCones : public PlotTest {
 protected:
  void TearDown() override {
    // The scratch vectors can be borrowed again after every path.
    int status = 1;
    numlib::storage_alloc_short_real_vector_i(10, status);
    EXPECT_EQ(status, 0);
    numlib::storage_free_short_real_vector();
    PlotTest::TearDown();
  }
};

// r_a 0.3, L_f 1, 16 lines, resolution index 1.
TEST_F(PlotCones, PointedConeOutline) {
  open_plot_file();
  stream().xyz = true;
  // The start value 5 is one the plot must overwrite; with 0 here, a call that never set the
  // status would still pass.
  int status = 5;
  cone_3d_plot(" ", " ", 0.3, 0, 0, 1, 0, 0, 16, 16, status);
  EXPECT_EQ(status, 0);
  const auto v = file_vertices(close_plot_file());
  ASSERT_EQ(v.size(), 42u + 48u);  // one circle of 40 segments (4c + 2 records), 16 x 3
  for (int i = 0; i < 42; ++i) {
    EXPECT_NEAR(std::hypot(v[i].p[0], v[i].p[1]), 0.3, 1e-6);
    EXPECT_EQ(v[i].p[2], 0.0);
  }
  for (int l = 0; l < 16; ++l) {
    const FileVertex* line = &v[42 + 3 * l];
    const double phi = 2 * M_PI * l / 16;
    EXPECT_NEAR(line[0].p[0], 0.3 * std::cos(phi), 1e-6);
    EXPECT_NEAR(line[0].p[1], -0.3 * std::sin(phi), 1e-6);
    EXPECT_EQ(line[1].p, (std::array<double, 3>{0, 0, -1}));
    EXPECT_EQ(line[2].p, (std::array<double, 3>{0, 0, -1}));
    EXPECT_THAT((std::vector<int>{line[0].pen, line[1].pen, line[2].pen}), ElementsAre(3, 2, 2));
  }
  // The outline may switch pens while it draws, but must leave the stream's pens at 1, 2, 3 for
  // the next plot.
  EXPECT_EQ(stream().ipen1, 1);
  EXPECT_EQ(stream().ipen2, 2);
  EXPECT_EQ(stream().ipen3, 3);
}

TEST_F(PlotCones, PointedConeDxfMeshEqualsItsGolden) {
  open_plot_file();
  stream().dxf = true;
  stream().thickness = 0.0005;
  stream().colour = 9;
  int status = 5;
  cone_3d_plot("feed_a", "feed title", 0.3, 0, 0, 1, 0, 0, 16, 16, status);
  EXPECT_EQ(status, 0);  // the DXF output sets the status too
  const auto lines = close_plot_file();
  // The comparison is line by line over the whole file, so a change in spacing or number format
  // also fails it.
  EXPECT_EQ(lines, lines_of(read_text_file(std::string(VEXIL_TEST_DATA) + "/plot/data/cone.dxf")));
}

TEST_F(PlotCones, DxfRingsPresent) {
  struct Case {
    double r_a, r_m, r_b, l_f, l_b;
    int rows;
  };
  // A zero radius drops its ring, except that a pointed cone keeps its apex as a row: 0.3 with L_f
  // = 1 gives 2 rows, 0.3 without any length gives 1.
  const Case cases[] = {{0.3, 0, 0, 1, 0, 2},  {0, 0.2, 0.1, 1, 0.5, 2}, {0, 0, 0, 0, 0, 0},
                        {0.3, 0.2, 0.1, 1, 0.5, 3}, {0.3, 0, 0, 0, 0, 1}};
  stream().dxf = true;
  for (const Case& c : cases) {
    open_plot_file();
    cone_dxf_plot(" ", " ", c.r_a, c.r_m, c.r_b, c.l_f, c.l_b, 0, 8);
    const auto lines = close_plot_file();
    if (c.rows == 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    // DXF puts a group code and its value on successive lines, so the row count stands right after
    // the first 71.
    const auto at = std::find(lines.begin(), lines.end(), " 71");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::stoi(*(at + 1)), c.rows);
    // Each row holds 8 segments plus a closing vertex, hence 9; three rows give 27.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 9 * c.rows);
  }
}

TEST_F(PlotCones, ShadedSectionsAndTheirNormals) {
  front_end();
  stream().ogl = true;
  stream().colour = 5;
  int status = 0;
  // L_b = 0: one shaded section; the back circle is still drawn.
  cone_3d_plot(" ", " ", 0.5, 0.2, 0.1, 1.0, 0.0, 0.3, 4, 8, status);
  const Words w(sink.buffer);
  ASSERT_EQ(w.i(0), 47);
  EXPECT_EQ(w.i(1), 0);
  // The strip has a back and a front point for each of 8 + 1 directions, the last pair closing it:
  // 2 * 9 = 18. The points start at word 6, after the 24-byte header, and the normals follow at
  // word 6 + 3n.
  const int n = w.i(5);
  ASSERT_EQ(n, 18);
  EXPECT_EQ(stream().colour, 0);
  for (int i = 0; i < n; i += 2) {
    const Vec3 back{w.f(6 + 3 * i), w.f(7 + 3 * i), w.f(8 + 3 * i)};
    const Vec3 front{w.f(9 + 3 * i), w.f(10 + 3 * i), w.f(11 + 3 * i)};
    const Vec3 nrm{w.f(6 + 3 * n + 3 * i), w.f(7 + 3 * n + 3 * i), w.f(8 + 3 * n + 3 * i)};
    // The generatrix runs from the back to the front point of one pair; a correct normal is
    // perpendicular to it.
    const Vec3 gen{front[0] - back[0], front[1] - back[1], front[2] - back[2]};
    EXPECT_NEAR(core::vecmod(nrm), 1.0, 1e-6);
    EXPECT_NEAR(core::dot(nrm, gen) / core::vecmod(gen), 0.0, 1e-6);
    EXPECT_GT(nrm[0] * front[0] + nrm[1] * front[1], 0.0);  // away from the axis
    EXPECT_NEAR(front[2], 0.3, 1e-7);
    EXPECT_NEAR(std::hypot(back[0], back[1]), 0.2, 1e-7);
  }
  // Only one header 47 (no back section); then the outline with three rings.
  std::size_t headers = 0;
  for (std::size_t a : sink.appends) headers += a == 24 ? 1 : 0;
  EXPECT_EQ(headers, 1u);
  // Skips the strip: 24 header bytes, then 18 points with 12 bytes of position and 12 of normal
  // each, 456 bytes in all.
  const auto v = vertex_records(std::vector<char>(sink.buffer.begin() + 24 + 24 * 18, sink.buffer.end()));
  EXPECT_EQ(v.size(), 3u * 42 + 3 * 4);
  EXPECT_NEAR(v[2 * 42].p[2], 0.3 - 1.0, 1e-7);  // back circle in the plane of the middle ring
  EXPECT_EQ(v[3 * 42].pen, 13);                  // ogl pens for the lines
}

TEST_F(PlotCones, FewSegmentsDrawNoSurface) {
  front_end();
  stream().ogl = true;
  stream().colour = 5;
  // Two segments enclose no surface, and the call must return before it resets the colour, which
  // stays 5.
  cone_ogl_plot(0.5, 0.2, 0, -1, 2);
  EXPECT_TRUE(sink.buffer.empty());
  EXPECT_EQ(stream().colour, 5);
}

TEST_F(PlotCones, PermittivityColour) {
  front_end();
  struct Case {
    double eps;
    double v;
  };
  // The expected brightness is (55 + 200 (6 - eps) / 6) / 255 with eps held within 1 to 6. For eps
  // = 3 that is 155 / 255 = 0.608; 0.2 gives the same as 1, and 9 the same as 6.
  const Case cases[] = {{6.0, 55.0 / 255}, {9.0, 55.0 / 255}, {1.0, (55 + 1000.0 / 6) / 255},
                        {0.2, (55 + 1000.0 / 6) / 255}, {3.0, (55 + 100.0) / 255}};
  for (const Case& c : cases) {
    sink.buffer.clear();
    cone_ogl_plot(0.5, 0.2, 0, -1, 4, true, c.eps);
    const Words w(sink.buffer);
    EXPECT_EQ(w.i(1), 1);
    EXPECT_FLOAT_EQ(w.f(2), static_cast<float>(c.v * 5 / 255));
    EXPECT_FLOAT_EQ(w.f(3), static_cast<float>(c.v));
    EXPECT_FLOAT_EQ(w.f(4), static_cast<float>(c.v * 130 / 255));
    EXPECT_EQ(stream().colour, 0);
  }
}

TEST_F(PlotCones, FrontEndSection) {
  front_end();
  cone_gui_plot(0.5, 0.0, 0.0, -3.0, 4, 8);
  // Strip (3 pieces), front ring only (2), four generatrix lines (2 each).
  EXPECT_EQ(sink.appends.size(), 3u + 2 + 8);
  // The ring is a 24-byte header and a separate piece of 9 points of 12 bytes, 8 segments and the
  // closing point. The back ring has radius 0 and is left out.
  EXPECT_EQ(sink.appends[3], 24u);
  EXPECT_EQ(sink.appends[4], 12u * 9);
  // The offset passes the strip (456 bytes) and the ring (132 bytes), so word 0 is the start of
  // the first generatrix line.
  const Words w(sink.buffer, 24 + 24 * 18 + 24 + 108);
  EXPECT_EQ(w.i(0), 14);  // ogl pens for the lines
  EXPECT_EQ(w.f(6), 0.0f);  // lines start on the axis
  EXPECT_EQ(w.f(8), -3.0f);
  EXPECT_EQ(stream().ipen3, 3);
  EXPECT_EQ(stream().colour, 0);
}

TEST_F(PlotCones, ScratchVectorsHeldElsewhereSkipTheSection) {
  front_end();
  int status = 1;
  // Holding the vectors here makes the borrow inside both plots fail.
  numlib::storage_alloc_short_real_vector_i(4, status);
  ASSERT_EQ(status, 0);
  cone_ogl_plot(0.5, 0.2, 0, -1, 8);
  cone_gui_plot(0.5, 0.2, 0, -1, 4, 8);
  // Strip and ring headers are both 24 bytes long, so finding no such piece rules out either one.
  EXPECT_TRUE(std::none_of(sink.appends.begin(), sink.appends.end(),
                           [](std::size_t n) { return n == 24u; }));
  // This must come before TearDown, which borrows the vectors itself.
  numlib::storage_free_short_real_vector();
  core::kal_lsi_fatal_remove();
}

TEST_F(PlotCones, MultigonalHorn) {
  front_end();
  int status = 5;
  multigonal_cone_plot(" ", " ", 0.5, 0.2, 0, 1, 0, 0, 6, status);
  const auto v = vertex_records(sink.buffer);
  // Each hexagon takes 8 records, 7 to close it and the last once more; the third ring has radius
  // 0 and is left out. Six lines of 3 records bring the total to 34.
  ASSERT_EQ(v.size(), 2u * 8 + 6 * 3);
  EXPECT_NEAR(v[1].p[0], 0.5 * std::cos(M_PI / 3), 1e-6);
  sink.buffer.clear();
  // Zero corners must draw nothing; the buffer is cleared first so that the earlier horn does not
  // count.
  multigonal_cone_xyz_plot(0.5, 0.2, 0, 1, 0, 0, 0, status);
  EXPECT_TRUE(sink.buffer.empty());
}

}  // namespace
}  // namespace vexil::plot::test
