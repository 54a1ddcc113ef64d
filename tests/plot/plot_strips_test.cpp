// Strip and triquad primitives from captured answer-sink bytes: mesh headers,
// runs of like elements, rung records in chunks, file pens, in-place
// transforms and refused appends.
#include "plot/plot_strips.hpp"

#include <gmock/gmock.h>

#include "plot/display_list.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Draws small meshes and compares what reaches the answer sink, and in some tests the plot file,
// with sizes, record types and pens worked out by hand. The fixture switches front-end mode on
// after the base set-up, because without it nothing is appended. Vertex i of a mesh has x = i, so
// an x value in the output tells which vertex it came from. The sink keeps adding to its buffer
// and piece list, so a test that draws more than once clears what it inspects.
class PlotStrips : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    front_end();
  }
  // Vertices i = 0..n-1 at (i, 0, 0) with normal z.
  void mesh(int n) {
    pos.assign(n, Vec3f{});
    nor.assign(n, Vec3f{0, 0, 1});
    for (int i = 0; i < n; ++i) pos[i] = {static_cast<float>(i), 0, 0};
  }
  std::vector<Vec3f> pos, nor;
};

TEST_F(PlotStrips, CompressedQuadStrip) {
  open_plot_file();
  stream().colour = -2;
  mesh(4);
  plot_frame().origin = {1, 0, 0};
  int status = 5;
  plot_3d_compressed_quadstrip(4, pos.data(), nor.data(), status);
  EXPECT_EQ(status, 0);
  // Six header words make 24 bytes; four vertices of three 4-byte floats make 48, once for
  // positions and once for normals.
  EXPECT_THAT(sink.appends, ElementsAre(24u, 48u, 48u));
  const Words w(sink.buffer);
  EXPECT_EQ(w.i(0), 47);
  EXPECT_EQ(w.i(1), 1);
  EXPECT_EQ(w.f(2), 0.2f);
  EXPECT_EQ(w.i(5), 4);
  // The header fills words 0 to 5 and each position three more, so word 9 is the second vertex's
  // x: 1 minus the origin's 1 gives 0.
  EXPECT_EQ(w.f(6 + 3), 0.0f);   // vertex 2 in plot coordinates
  EXPECT_EQ(pos[3][0], 2.0f);    // the caller's array too
  std::vector<int> pens;
  for (const FileVertex& v : file_vertices(close_plot_file())) pens.push_back(v.pen);
  EXPECT_THAT(pens, ElementsAre(35, 36, 36, 36));
}

TEST_F(PlotStrips, TriquadRunsOfLikeElements) {
  struct Case {
    std::vector<int> kinds;
    std::vector<std::pair<int, int>> runs;  // record type and vertex count
  };
  const Case cases[] = {
      {{3, 3, 4, 3}, {{48, 6}, {49, 4}, {48, 3}}},
      {{4, 4, 4}, {{49, 12}}},
      {{3, 4, 3, 4}, {{48, 3}, {49, 4}, {48, 3}, {49, 4}}},
      {{7, 0, 3}, {{49, 8}, {48, 3}}},  // any kind but 3 is a quadrilateral of 4 vertices
  };
  for (const Case& c : cases) {
    int m = 0;
    for (int k : c.kinds) m += k == 3 ? 3 : 4;
    mesh(m);
    sink.buffer.clear();
    sink.appends.clear();
    int status = 5;
    plot_3d_triquad(static_cast<int>(c.kinds.size()), pos.data(), nor.data(), c.kinds.data(), status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(sink.appends.size(), 3 * c.runs.size());
    const Words w(sink.buffer);
    std::size_t word = 0;
    int first_vertex = 0;
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
      EXPECT_EQ(w.i(word), c.runs[r].first);
      EXPECT_EQ(w.i(word + 5), c.runs[r].second);
      EXPECT_EQ(sink.appends[3 * r + 1], 12u * c.runs[r].second);
      EXPECT_EQ(w.f(word + 6), static_cast<float>(first_vertex));  // run starts at its vertex
      // Each vertex takes three position and three normal words after the six-word header. For
      // kinds 3, 3, 4, 3 the first run has 6 vertices, so the next header is at word 42 and the
      // first x after it is 6.
      word += 6 + 6 * c.runs[r].second;
      first_vertex += c.runs[r].second;
    }
  }
  sink.appends.clear();
  int status = 5;
  plot_3d_triquad(0, pos.data(), nor.data(), nullptr, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sink.appends.empty());
}

TEST_F(PlotStrips, TrianglesAndFilePens) {
  open_plot_file();
  mesh(6);
  int status = 5;
  plot_3d_triangles(2, pos.data(), nor.data(), status);
  EXPECT_THAT(sink.appends, ElementsAre(24u, 72u, 72u));
  EXPECT_EQ(Words(sink.buffer).i(5), 6);
  std::vector<int> pens;
  for (const FileVertex& v : file_vertices(close_plot_file())) pens.push_back(v.pen);
  EXPECT_THAT(pens, ElementsAre(33, 32, 32, 33, 32, 32));
}

TEST_F(PlotStrips, RungStripInChunks) {
  mesh(400);
  int status = 5;
  plot_3d_quadstrip(400, pos.data(), nor.data(), status);
  EXPECT_EQ(status, 0);
  // 400 vertices make 200 pairs, one 56-byte record each; a full chunk holds 178 of them, which
  // leaves 22.
  EXPECT_THAT(sink.appends, ElementsAre(178u * 56, 22u * 56));
  const Words w(sink.buffer);
  for (std::size_t r = 0; r < 200; ++r) EXPECT_EQ(w.i(14 * r), r == 0 ? 35 : 36) << r;
  // A record has 14 words, two in front and six for each vertex, so the x values of its pair are
  // at offsets 2 and 8.
  EXPECT_EQ(w.f(14 * 199 + 2), 398.0f);  // last pair: vertices 399 and 400
  EXPECT_EQ(w.f(14 * 199 + 8), 399.0f);

  // An odd count sends its complete pairs only.
  mesh(5);
  sink.appends.clear();
  plot_3d_quadstrip(5, pos.data(), nor.data(), status, true, 3);
  EXPECT_THAT(sink.appends, ElementsAre(2u * 56));

  // With currents: 104-byte records 60, 61 in chunks of 96.
  mesh(200);
  std::vector<CVec3f> currents(200, CVec3f{std::complex<float>(1, 2), {}, {}});
  sink.appends.clear();
  sink.buffer.clear();
  plot_3d_quadstrip_currents_e_normals(200, pos.data(), nor.data(), currents.data(), status);
  EXPECT_THAT(sink.appends, ElementsAre(96u * 104, 4u * 104));
  const Words c(sink.buffer);
  EXPECT_EQ(c.i(0), 60);
  EXPECT_EQ(c.i(26), 61);
  EXPECT_EQ(c.f(8), 1.0f);
  EXPECT_EQ(c.f(9), 2.0f);

  sink.appends.clear();
  plot_3d_currents_e_normals(77, pos.data(), nor.data(), currents.data(), status);
  EXPECT_THAT(sink.appends, ElementsAre(104u));
}

TEST_F(PlotStrips, RungStripFileLinesCarryTheNormals) {
  open_plot_file();
  mesh(2);
  nor[1] = {0.6f, 0, 0.8f};
  int status = 0;
  plot_3d_quadstrip(2, pos.data(), nor.data(), status);
  const auto lines = close_plot_file();
  ASSERT_EQ(lines.size(), 2u);
  // Three position columns of 14 characters end at 42, so the text from there on is the normal,
  // the pen and the flag.
  EXPECT_EQ(lines[1].substr(42), "  0.600000E+00  0.000000E+00  0.800000E+00  36   0");
}

TEST_F(PlotStrips, RefusedAppendsStopTheMesh) {
  // Kinds 3, 4: the second run's header is refused; the first run stays.
  mesh(7);
  const int kinds[2] = {3, 4};
  int status = 0;
  sink.fail_writes = 0;
  sink.appends.clear();
  // Let the three pieces of the first run through, refuse the next header.
  class CountingSink : public RecordingSink {
   public:
    int write(const void* data, std::size_t n) override {
      // Calls 1 to 3 are the first run's header, positions and normals, so call 4 is the second
      // run's header. Returning before the base write leaves buffer and appends untouched.
      if (++calls == 4) return 11;
      return RecordingSink::write(data, n);
    }
    int calls = 0;
  } counting;
  core::set_answer_sink(&counting);
  plot_3d_triquad(2, pos.data(), nor.data(), kinds, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(low_memory_in_view, -1);
  ASSERT_GE(counting.appends.size(), 3u);
  EXPECT_THAT(std::vector<std::size_t>(counting.appends.begin(), counting.appends.begin() + 3),
              ElementsAre(24u, 36u, 36u));
  // A 48-byte piece would be the quadrilateral's positions or normals, 4 x 12 bytes, sent although
  // its header was refused.
  EXPECT_EQ(std::count(counting.appends.begin(), counting.appends.end(), 48u), 0);
  // The fail_writes settings below act on the fixture's sink, so it has to be installed again in
  // place of the local one.
  core::set_answer_sink(&sink);

  for (int which = 0; which < 3; ++which) {
    mesh(4);
    sink.fail_writes = 1;
    status = 0;
    if (which == 0) plot_3d_compressed_quadstrip(4, pos.data(), nor.data(), status);
    if (which == 1) plot_3d_triangles(1, pos.data(), nor.data(), status);
    if (which == 2) plot_3d_quadstrip(4, pos.data(), nor.data(), status);
    EXPECT_EQ(status, 1) << which;
  }
  // Outside front-end mode: nothing appended, status 0.
  front_end(false);
  sink.appends.clear();
  // With refusals armed, an attempted append would show as status 1. status still holds 1 from the
  // loop, so 0 also shows that the call sets it.
  sink.fail_writes = 5;
  plot_3d_compressed_quadstrip(4, pos.data(), nor.data(), status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sink.appends.empty());
}

}  // namespace
}  // namespace vexil::plot::test
