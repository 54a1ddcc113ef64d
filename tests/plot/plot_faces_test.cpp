// Face and triangle primitives: front-end records decoded word by word, file
// vertex lines, face lists transformed in place, dispatchers by mode, and the
// failed-append rule of single faces and lists.
#include "plot/plot_faces.hpp"

#include <gmock/gmock.h>

#include "plot/display_list.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class PlotFaces : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    front_end();
    // A shifted frame: plot coordinates are drawing coordinates minus (1, 0, 0).
    plot_frame().origin = {1, 0, 0};
  }
  std::vector<float> floats(const Words& w, std::size_t from, std::size_t n) {
    std::vector<float> out;
    for (std::size_t k = from; k < from + n; ++k) out.push_back(w.f(k));
    return out;
  }
};

TEST_F(PlotFaces, SingleFaceRecords) {
  stream().colour = -7;  // solid row 7 (0.3, 0.3, 0.3), flag 1
  const float s = 0.3f;
  ogl_triangle_plot({1, 0, 0}, {2, 0, 0}, {1, 1, 0});
  ogl_3dface_plot({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0});
  Vec3f pos[3] = {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
  Vec3f nor[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  ogl_triangle_normal_plot(pos, nor);
  ogl_3dface_normals_plot({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 1},
                          {0, 0, 1}, {0, 0, 1});
  EXPECT_THAT(sink.appends, ElementsAre(80u, 104u, 116u, 152u));

  const Words w(sink.buffer);
  EXPECT_EQ(w.i(0), 33);
  EXPECT_EQ(w.i(1), 1);
  EXPECT_THAT(floats(w, 2, 18), ElementsAreArray({0.f, 0.f, 0.f, s, s, s, 1.f, 0.f, 0.f, s, s, s,
                                                  0.f, 1.f, 0.f, s, s, s}));
  EXPECT_EQ(w.i(20), 34);
  EXPECT_EQ(w.i(21), 1);
  EXPECT_THAT(floats(w, 22 + 12, 6), ElementsAre(1.f, 1.f, 0.f, s, s, s));
  EXPECT_EQ(w.i(46), 43);
  EXPECT_THAT(floats(w, 48, 9), ElementsAre(0.f, 0.f, 0.f, 0.f, 0.f, 1.f, s, s, s));
  EXPECT_EQ(pos[1][0], 1.0f);  // arrays of the normal triangle hold plot coordinates
  EXPECT_EQ(w.i(75), 44);
  EXPECT_THAT(floats(w, 77 + 27, 9), ElementsAre(0.f, 1.f, 0.f, 0.f, 0.f, 1.f, s, s, s));
}

TEST_F(PlotFaces, FileAndFrontEndTogether) {
  open_plot_file();
  stream().colour = 12;
  ogl_3dface_plot({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0});
  EXPECT_THAT(sink.appends, ElementsAre(104u));
  EXPECT_EQ(close_plot_file(),
            (std::vector<std::string>{
                "  0.000000E+00  0.000000E+00  0.000000E+00  0.800000E+00  0.200000E+00  0.200000E+00  33   0",
                "  0.100000E+01  0.000000E+00  0.000000E+00  0.800000E+00  0.200000E+00  0.200000E+00  32   0",
                "  0.100000E+01  0.100000E+01  0.000000E+00  0.800000E+00  0.200000E+00  0.200000E+00  32   0",
                "  0.000000E+00  0.100000E+01  0.000000E+00  0.800000E+00  0.200000E+00  0.200000E+00  32   0"}));
}

TEST_F(PlotFaces, FaceListsAndColouredFaces) {
  stream().colour = -100;
  stream().rgb_colour = {0.5f, 0.25f, 0.125f};
  Vec3 c1[2] = {{1, 0, 0}, {1, 0, 1}}, c2[2] = {{2, 0, 0}, {2, 0, 1}},
       c3[2] = {{2, 1, 0}, {2, 1, 1}}, c4[2] = {{1, 1, 0}, {1, 1, 1}};
  int status = 5;
  ogl_3dfaces_plot(2, c1, c2, c3, c4, status, true, 2);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(sink.appends, ElementsAre(104u, 104u));
  EXPECT_EQ(c3[1], (Vec3{1, 1, 1}));  // plot coordinates afterwards
  const Words w(sink.buffer);
  EXPECT_EQ(w.i(1), 2);  // the optional flag
  EXPECT_EQ(w.f(5), 0.5f);

  sink.appends.clear();
  status = 5;
  plot_3d_quadrangles(0, c1, c2, c3, c4, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sink.appends.empty());

  sink.buffer.clear();
  stream().colour = -3;  // ignored by the per-vertex colours: flag 0
  Vec3f pos[4] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
  float colours[12];
  for (int k = 0; k < 12; ++k) colours[k] = static_cast<float>(k) / 16;
  ogl_3d_color_faces_plot(1, pos, colours, status);
  const Words v(sink.buffer);
  EXPECT_EQ(v.i(0), 34);
  EXPECT_EQ(v.i(1), 0);
  EXPECT_THAT(floats(v, 2 + 18, 6), ElementsAre(0.f, 1.f, 0.f, 9.f / 16, 10.f / 16, 11.f / 16));
}

TEST_F(PlotFaces, DispatchersFollowTheMode) {
  open_plot_file();
  front_end(false);
  stream().xyz = true;
  stream().colour = 1;
  plot_3d_quadrangle({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, "plate", " ");
  plot_3d_triangle({1, 0, 0}, {2, 0, 0}, {1, 1, 0}, " ", " ");
  const auto lines = close_plot_file();
  // Closed outlines: 5 + 1 label + 4 lines, pens 3 then 2.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].substr(84), "   3  -1");
  EXPECT_EQ(lines[1], "plate");
  EXPECT_EQ(lines[5].substr(0, 14), lines[0].substr(0, 14));
  EXPECT_EQ(lines[6].substr(84), "   3   0");
  EXPECT_EQ(lines[9].substr(0, 42), lines[6].substr(0, 42));
}

TEST_F(PlotFaces, FailedAppends) {
  // A single face reports once and returns: the next face still goes out.
  sink.fail_writes = 1;
  ogl_triangle_plot({1, 0, 0}, {2, 0, 0}, {1, 1, 0});
  EXPECT_EQ(fatal_count(), 1);
  EXPECT_EQ(low_memory_in_view, -1);
  sink.appends.clear();
  ogl_3dface_plot({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0});
  EXPECT_THAT(sink.appends, ElementsAre(104u));

  // A list stops at the failed face with status 1.
  Vec3 c[4][3] = {};
  sink.appends.clear();
  sink.fail_writes = 1;
  int status = 0;
  ogl_3dfaces_plot(3, c[0], c[1], c[2], c[3], status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::count(sink.appends.begin(), sink.appends.end(), 104u), 0);

  // Outside front-end mode nothing is appended and the status is 0.
  front_end(false);
  sink.appends.clear();
  sink.fail_writes = 5;
  ogl_3dfaces_plot(3, c[0], c[1], c[2], c[3], status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sink.appends.empty());
}

}  // namespace
}  // namespace vexil::plot::test
