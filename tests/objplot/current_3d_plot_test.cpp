// 3-D plot of stored currents, drawn into xyz plot files from currents files
// written here: the position words (crosses centred on the stored points,
// lines per partition and per edge), the sizes of the power crosses against
// |J|^2 computed here (per area too, and with a stronger second beam stored),
// the polarisation ellipses against the curve Re(J exp(jt)) sampled here,
// the walk without drawing, the old-format refusal, the plane-wave spectrum,
// the break polls of long partitions and edges, the work records given back,
// the refused requests and a golden plot file.
#include "objplot/current_3d_plot.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "basic/surface.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "po/current.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "sources/source.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using C = std::complex<double>;
using P3 = std::array<double, 3>;
namespace fs = std::filesystem;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kLight = 299792458.0;

// A plate (flat reflector with the unit circle rim: face 1, edge 1) and a PO
// object on it at two frequencies.
constexpr char kModel[] =
    "f1 frequency (frequency_list: sequence(1 GHz, 2 GHz))\n"
    "cs coor_sys ()\n"
    "flat paraboloid (focal_length: 1e12 m)\n"
    "circle elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
    "plate reflector (coor_sys: ref(cs), surface: ref(flat), rim: ref(circle))\n"
    "po po_single_face_scatterer (frequency: ref(f1), scatterer: ref(plate), method: po_plus_ptd)\n";

// One stored PO point: position, area-weighted normal, electric current.
struct Pt {
  P3 p{};
  P3 n{0, 0, 1};
  std::array<C, 3> j{};
};

po::FaceBlock block_of(std::int64_t first, const std::vector<Pt>& pts, bool normals = true) {
  po::FaceBlock b;
  b.first = first;
  b.last = first + static_cast<std::int64_t>(pts.size()) - 1;
  b.resize(static_cast<int>(pts.size()), normals, true, false);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    b.x[i] = pts[i].p[0];
    b.y[i] = pts[i].p[1];
    b.z[i] = pts[i].p[2];
    if (normals) {
      b.nx[i] = pts[i].n[0];
      b.ny[i] = pts[i].n[1];
      b.nz[i] = pts[i].n[2];
    }
    for (int c = 0; c < 3; ++c) {
      b.jr[c][i] = pts[i].j[c].real();
      b.ji[c][i] = pts[i].j[c].imag();
    }
  }
  return b;
}

// A face of electric currents whose partitions hold the given points in turn.
po::FaceCurrents face_of(const std::vector<std::vector<Pt>>& parts, bool normals = true) {
  po::FaceCurrents f;
  std::int64_t first = 1;
  for (const auto& part : parts) {
    f.blocks.push_back(block_of(first, part, normals));
    first += static_cast<std::int64_t>(part.size());
    f.max_points = std::max(f.max_points, static_cast<int>(part.size()));
  }
  f.n_partitions = static_cast<std::int64_t>(f.blocks.size());
  return f;
}

// An edge of PTD points at the given positions, one element each.
po::EdgeCurrents edge_of(const std::vector<P3>& positions) {
  po::EdgeCurrents e;
  e.n_points = static_cast<int>(positions.size());
  e.n_elements = 1;
  e.points.allocate(e.n_points);
  e.points.n = e.n_points;
  e.elements.allocate(e.n_points, 1);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    e.points.position[i] = positions[i];
    e.points.face_direction[i] = {1, 0, 0};
    e.points.face_normal[i] = {0, 1, 0};
    e.points.tangent[i] = {0, 0, 1};
    e.points.wedge[i] = 2.0;
    e.elements.s0[i] = 0.5;
    e.elements.s1[i] = 0.25;
    e.elements.s2[i] = 1.0;
    e.elements.s3[i] = -1.0;
    e.elements.c0[i] = {1.0, 0.5};
    e.elements.c1[i] = {-0.5, 1.0};
  }
  return e;
}

// Points along a line of the plate, with currents of growing strength.
std::vector<Pt> row(int n, double y, double strength = 1.0) {
  std::vector<Pt> pts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Pt& p = pts[static_cast<std::size_t>(i)];
    p.p = {-0.5 + 0.125 * i, y, 0.0};
    p.n = {0, 0, 0.0625};
    p.j = {C(strength * (1 + i), 0.5), C(0.25, -strength), C(0, 0)};
  }
  return pts;
}

std::vector<P3> edge_points(int n) {
  std::vector<P3> pts;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * i / std::max(n, 1);
    pts.push_back({std::cos(a), std::sin(a), 0.0});
  }
  return pts;
}

// A cross: three axis-parallel lines through its centre, of one length.
struct Cross {
  P3 centre{};
  double size = 0.0;
};

// Vertices of a plot file without the label vertices.
std::vector<FileVertex> drawn(const std::vector<std::string>& lines) {
  std::vector<FileVertex> v = file_vertices(lines);
  std::erase_if(v, [](const FileVertex& x) { return x.flag == -1; });
  return v;
}

double dist(const P3& a, const P3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The vertices as crosses (six vertices each); a vertex set that is not made
// of crosses fails the test.
std::vector<Cross> crosses(const std::vector<FileVertex>& v) {
  std::vector<Cross> out;
  EXPECT_EQ(v.size() % 6, 0u);
  for (std::size_t k = 0; k + 6 <= v.size(); k += 6) {
    Cross c;
    for (int i = 0; i < 3; ++i) c.centre[i] = 0.5 * (v[k].p[i] + v[k + 1].p[i]);
    c.size = dist(v[k].p, v[k + 1].p);
    for (int axis = 0; axis < 3; ++axis) {
      const FileVertex& a = v[k + 2 * axis];
      const FileVertex& b = v[k + 2 * axis + 1];
      EXPECT_NEAR(dist(a.p, b.p), c.size, 1e-5);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(0.5 * (a.p[i] + b.p[i]), c.centre[i], 1e-5);
        if (i != axis) {
          EXPECT_NEAR(a.p[i], b.p[i], 1e-5);
        }
      }
    }
    out.push_back(c);
  }
  return out;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

double power(const Pt& p) { return std::norm(p.j[0]) + std::norm(p.j[1]) + std::norm(p.j[2]); }

// Numbers of two lines equal within the six digits of the file, the rest to the letter.
bool same_line(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string x, y;
  while (true) {
    const bool ga = static_cast<bool>(sa >> x), gb = static_cast<bool>(sb >> y);
    if (ga != gb) return false;
    if (!ga) return true;
    if (x == y) continue;
    char* ex = nullptr;
    char* ey = nullptr;
    const double vx = std::strtod(x.c_str(), &ex), vy = std::strtod(y.c_str(), &ey);
    if (*ex != '\0' || *ey != '\0' || std::fabs(vx - vy) > 2e-6 * std::max(1.0, std::fabs(vy))) return false;
  }
}

// Little-endian items of a hand-made currents file.
struct Bytes {
  std::string s;
  void raw(const void* p, std::size_t n) { s.append(static_cast<const char*>(p), n); }
  void i4(std::int32_t v) { raw(&v, 4); }
  void r8(double v) { raw(&v, 8); }
  void c16(C v) { r8(v.real()), r8(v.imag()); }
  void text(std::string t, std::size_t n) { t.resize(n, ' '), s += t; }
};

class CurrentPlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    basic::surface_reset_records();
    scatterers::rim_reset_records();
    scatterers::scatterer_reset_records();
    sources::source_reset_records();
    po::current_reset_records();
    po::current_file_reset();
    objplot::current_3d_plot_reset();
    ASSERT_EQ(load_objects(kModel), 0) << log_text();
    obj_ = number_of("po");
    ASSERT_EQ(po::current_init(obj_), 0) << log_text();
    file_ = fs::temp_directory_path() / ("vexil_current_plot_" + std::to_string(::getpid()) + ".cur");
    current().currents_file = file_.string();
    core::task_increment();
  }
  void TearDown() override {
    objplot::current_3d_plot_reset();
    fs::remove(file_);
    PlotTest::TearDown();
  }
  po::CurrentRecord& current() {
    int slot = 0;
    return *po::current_record_of(obj_, slot);
  }
  sources::SourceRecord& source() {
    int slot = 0;
    po::current_record_of(obj_, slot);
    return *sources::source_record_at(slot);
  }
  // A set of the object's face and edge at its two frequencies and n_beams
  // beams; beam(f, b) fills each.
  po::CurrentSet set_for(int n_beams) {
    po::CurrentSet s;
    s.n_freq = 2;
    s.n_beams = n_beams;
    s.face_nos = {1};
    s.edge_nos = {1};
    s.wave_nos = {kTwoPi * 1e9 / kLight, kTwoPi * 2e9 / kLight};
    s.beams.resize(static_cast<std::size_t>(2 * n_beams));
    for (po::BeamCurrents& b : s.beams) {
      b.faces = {face_of({})};
      b.edges = {edge_of({})};
    }
    return s;
  }
  // The set stored as the object's currents file.
  void store(const po::CurrentSet& s) {
    int slot = 0;
    po::current_record_of(obj_, slot);
    source().n_beams = s.n_beams;
    ASSERT_EQ(po::current_file_write_set(obj_, slot, s, true), 0) << log_text();
  }
  // One beam stored at both frequencies, the second frequency with other points.
  void store_one(const po::FaceCurrents& face, const po::EdgeCurrents& edge) {
    po::CurrentSet s = set_for(1);
    s.beams[0].faces = {face};
    s.beams[0].edges = {edge};
    s.beams[1].faces = {face_of({row(2, 0.75)})};
    s.beams[1].edges = {edge_of(edge_points(5))};
    store(s);
  }
  // The drawing into an xyz plot file: its lines.
  std::vector<std::string> plot(const std::string& po_word, const std::string& ptd_word, double size = 0.5,
                                bool per_area = false, int freq = 1, int beam = 1, int expected = 0) {
    core::kal_lsi_fatal_remove();  // a new command: its reports are printed
    open_plot_file();
    stream().xyz = true;
    const int status = objplot::current_3d_plot(obj_, freq, beam, per_area, po_word, ptd_word, size);
    EXPECT_EQ(status, expected) << po_word << " " << ptd_word << log_text();
    return close_plot_file();
  }
  int obj_ = 0;
  fs::path file_;
};

TEST_F(CurrentPlot, PositionWordsDrawTheStoredPoints) {
  const std::vector<Pt> a = row(4, 0.0), b = row(3, 0.25);
  const std::vector<P3> e = edge_points(5);
  store_one(face_of({a, b}), edge_of(e));
  std::vector<P3> po_points;
  for (const auto* part : {&a, &b})
    for (const Pt& p : *part) po_points.push_back(p.p);

  // Crosses of the given size centred on each point: the PO points, then the PTD points.
  const auto lines = plot("position_cross", "position_cross", 0.25);
  const auto c = crosses(drawn(lines));
  ASSERT_EQ(c.size(), po_points.size() + e.size());
  for (std::size_t i = 0; i < c.size(); ++i) {
    const P3& want = i < po_points.size() ? po_points[i] : e[i - po_points.size()];
    EXPECT_LT(dist(c[i].centre, want), 1e-6) << i;
    EXPECT_NEAR(c[i].size, 0.25, 1e-6) << i;
  }
  EXPECT_NEAR(stream().symbol_size, 0.25, 0.0);
  // The label names the object at the first PO point.
  const auto labelled = file_vertices(lines);
  ASSERT_FALSE(labelled.empty());
  EXPECT_EQ(labelled[0].flag, -1);
  EXPECT_LT(dist(labelled[0].p, a[0].p), 1e-6);
  EXPECT_THAT(lines[1], HasSubstr("po"));

  // Lines: one per partition and one per edge, through the points in order.
  const auto v = drawn(plot("position_line", "position_line"));
  ASSERT_EQ(v.size(), po_points.size() + e.size());
  const int start = v[0].pen;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].pen == start) starts.push_back(i);
    const P3& want = i < po_points.size() ? po_points[i] : e[i - po_points.size()];
    EXPECT_LT(dist(v[i].p, want), 1e-6) << i;
  }
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, a.size(), po_points.size()}));

  // The second frequency holds other points.
  EXPECT_EQ(drawn(plot("position_cross", "off", 0.25, false, 2)).size(), 6u * 2);
  // An unknown PTD word reads the points and draws nothing.
  EXPECT_EQ(crosses(drawn(plot("position_cross", "sideways"))).size(), po_points.size());
  EXPECT_EQ(fatal_count(), 0);
}

TEST_F(CurrentPlot, OffAndOffWalkTheFileAndDrawNothing) {
  store_one(face_of({row(3, 0.0), row(2, 0.5)}), edge_of(edge_points(4)));
  EXPECT_TRUE(drawn(plot("off", "off")).empty());
  const auto work = objplot::current_3d_plot_work();
  EXPECT_EQ(work.faces_copied, 1);
  EXPECT_EQ(work.edges_copied, 1);
  EXPECT_EQ(fatal_count(), 0) << log_text();
  // A beam the file does not hold: the walk reaches the end of the file.
  source().n_beams = 2;
  plot("off", "off", 0.5, false, 1, 2, 1);
  EXPECT_THAT(log_text(), HasSubstr("Beam not found"));
}

TEST_F(CurrentPlot, NothingToSizeEndsAfterTheWalk) {
  std::vector<Pt> zero = row(3, 0.0);
  for (Pt& p : zero) p.j = {};
  struct Case {
    const char* what;
    po::FaceCurrents face;
    const char* word;
  } cases[] = {
      {"zero currents, power", face_of({zero}), "power"},
      {"zero currents, direction", face_of({zero}), "direction"},
      {"no normals, direction", face_of({row(3, 0.0)}, false), "direction"},
  };
  for (const Case& c : cases) {
    store_one(c.face, edge_of(edge_points(3)));
    const auto lines = plot(c.word, "position_cross");
    EXPECT_TRUE(file_vertices(lines).empty()) << c.what;
    EXPECT_EQ(objplot::current_3d_plot_work().faces_copied, 1) << c.what;
  }
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

TEST_F(CurrentPlot, AnOldFileIsDrawnByPositionOnly) {
  // Version 8.0: 32-character name, four counts, beam names, no wave numbers;
  // faces of point counts, points without normals, PTD points of 12 values.
  const std::vector<Pt> pts = row(3, 0.125);
  const std::vector<P3> e = edge_points(2);
  Bytes f;
  f.text("KALMO_CURRENTS V8.0", 32);
  f.text("po", 32);
  for (int v : {2, 1, 1, 1}) f.i4(v);
  f.text(" ", 32);
  for (int freq = 0; freq < 2; ++freq) {
    for (int v : {1, 1, 3}) f.i4(v);  // one partition, electric, three points
    for (const Pt& p : pts)
      for (double x : p.p) f.r8(x);
    for (const Pt& p : pts)
      for (C j : p.j) f.c16(j);
    f.i4(static_cast<int>(e.size()));
    f.i4(1);
    for (const P3& p : e) {
      for (double x : p) f.r8(x);
      for (double x : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) f.r8(x);
      f.r8(0.5), f.r8(0.25), f.c16({1, 0}), f.c16({0, 1});
    }
  }
  std::ofstream(file_, std::ios::binary).write(f.s.data(), static_cast<std::streamsize>(f.s.size()));

  const auto c = crosses(drawn(plot("position_cross", "position_cross", 0.25)));
  ASSERT_EQ(c.size(), pts.size() + e.size()) << log_text();
  for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(dist(c[i].centre, pts[i].p), 1e-6);
  EXPECT_THAT(log_text(), Not(HasSubstr("old format")));
  EXPECT_EQ(fatal_count(), 0);

  // Sizes that need the normals: refused, with the advice on its own line.
  struct Case {
    const char* word;
    bool per_area;
  } refused[] = {{"direction", false}, {"position_cross", true}, {"power", true}};
  int fatals = 0;
  for (const Case& r : refused) {
    EXPECT_TRUE(file_vertices(plot(r.word, "off", 0.25, r.per_area, 1, 1, 1)).empty()) << r.word;
    EXPECT_EQ(fatal_count(), ++fatals) << r.word;
  }
  const std::string log = log_text();
  EXPECT_EQ(count_of(log, "Not able to plot file with currents written in old format"), 3);
  EXPECT_EQ(count_of(log, "Please recompute currents"), 3);
}

// The polarisation ellipse of one point against the curve x(t) = Re(J e^{jt})
// of its current, sampled here: the drawn major axis (line and ellipse) is as
// long as the size and lies along the longest x(t); the minor axis has the
// ratio min |x| / max |x|, so a linear current collapses onto the line.
TEST_F(CurrentPlot, EllipsesFollowThePolarisationOfTheCurrent) {
  const double s2 = std::sqrt(0.5);
  struct Case {
    const char* what;
    P3 normal;
    std::array<C, 3> j;
  } cases[] = {
      {"linear", {0, 0, 0.25}, {C(0.6, 1.2), C(0.8, 1.6), C(0, 0)}},
      {"linear, other phase", {0, 0, 1}, {C(0, -2), C(0, 1), C(0, 0)}},
      {"circular", {0, 0, 1}, {C(1, 0), C(0, 1), C(0, 0)}},
      {"elliptic, turned", {0, 0, 1}, {C(s2, -0.5 * s2), C(s2, 0.5 * s2), C(0, 0)}},
      {"elliptic in a tilted face", {0, s2, s2}, {C(2, 0), C(0, 0.5), C(0, -0.5)}},
  };
  const P3 centre{0.25, -0.125, 0.0};
  const double size = 0.8;
  for (const Case& c : cases) {
    Pt p;
    p.p = centre;
    p.n = c.normal;
    p.j = c.j;
    store_one(face_of({{p}}), edge_of({}));
    const auto v = drawn(plot("direction", "off", size));
    ASSERT_GT(v.size(), 6u) << c.what << log_text();
    // Independent: the longest and shortest x(t).
    double longest = 0.0, shortest = 1e300;
    P3 along{};
    for (int k = 0; k < 36000; ++k) {
      const double t = kTwoPi * k / 36000;
      P3 x{};
      for (int i = 0; i < 3; ++i) x[i] = (c.j[i] * std::exp(C(0, t))).real();
      const double len = std::hypot(x[0], x[1], x[2]);
      if (len > longest) longest = len, along = x;
      shortest = std::min(shortest, len);
    }
    for (double& a : along) a /= longest;
    const double half = size / 2, minor = half * shortest / longest;
    // The line of the major axis, then the closed ellipse.
    EXPECT_NEAR(dist(v[0].p, v[1].p), size, 1e-5) << c.what;
    // A circular current has no major axis direction to compare.
    for (int end = 0; end < 2 && longest - shortest > 1e-3; ++end) {
      const double sign = end == 0 ? -1.0 : 1.0;
      const P3 want{centre[0] + sign * half * along[0], centre[1] + sign * half * along[1],
                    centre[2] + sign * half * along[2]};
      const P3 other{2 * centre[0] - want[0], 2 * centre[1] - want[1], 2 * centre[2] - want[2]};
      EXPECT_LT(std::min(dist(v[static_cast<std::size_t>(end)].p, want), dist(v[static_cast<std::size_t>(end)].p, other)),
                1e-4)
          << c.what;
    }
    double far = 0.0, close = 1e300, off_plane = 0.0, off_line = 0.0;
    const double nl = std::hypot(c.normal[0], c.normal[1], c.normal[2]);
    for (std::size_t k = 2; k < v.size(); ++k) {
      const P3 r{v[k].p[0] - centre[0], v[k].p[1] - centre[1], v[k].p[2] - centre[2]};
      const double len = std::hypot(r[0], r[1], r[2]);
      far = std::max(far, len);
      close = std::min(close, len);
      off_plane = std::max(off_plane, std::fabs(r[0] * c.normal[0] + r[1] * c.normal[1] + r[2] * c.normal[2]) / nl);
      const double a = r[0] * along[0] + r[1] * along[1] + r[2] * along[2];
      off_line = std::max(off_line, std::sqrt(std::max(0.0, len * len - a * a)));
    }
    EXPECT_NEAR(far, half, 1e-5) << c.what;
    EXPECT_NEAR(close, minor, 1e-4) << c.what;
    EXPECT_LT(off_plane, 1e-5) << c.what;
    EXPECT_NEAR(off_line, minor, 1e-4) << c.what;  // 0 for a linear current: the line itself
  }
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

// Power crosses: each point's cross is the size times its power over the
// largest power of the drawn frequency and beam, whatever a stronger beam
// stored before it holds; per area, the powers are |J|^2 / |N|^2.
TEST_F(CurrentPlot, TheStrongestDrawnPointHasTheGivenSize) {
  std::vector<Pt> weak = row(5, 0.0), strong = row(5, 0.0, 10.0);
  for (std::size_t i = 0; i < weak.size(); ++i) weak[i].n = {0, 0, 0.5 + 0.25 * static_cast<double>(i)};
  po::CurrentSet s = set_for(2);
  for (int f = 0; f < 2; ++f) {
    s.beams[static_cast<std::size_t>(2 * f)].faces = {face_of({strong})};
    s.beams[static_cast<std::size_t>(2 * f + 1)].faces = {face_of({{weak[0], weak[1]}, {weak[2], weak[3], weak[4]}})};
  }
  store(s);
  const double size = 0.5;
  for (bool per_area : {false, true}) {
    std::vector<double> p;
    for (const Pt& w : weak) p.push_back(power(w) / (per_area ? w.n[2] * w.n[2] : 1.0));
    const double top = *std::max_element(p.begin(), p.end());
    const auto c = crosses(drawn(plot("power", "off", size, per_area, 1, 2)));
    ASSERT_EQ(c.size(), weak.size()) << log_text();
    double largest = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
      EXPECT_LT(dist(c[i].centre, weak[i].p), 1e-6);
      EXPECT_NEAR(c[i].size, size * p[i] / top, 2e-6) << i << " per area " << per_area;
      largest = std::max(largest, c[i].size);
    }
    EXPECT_NEAR(largest, size, 1e-6);
  }
  // Ellipses: each major axis line is the size times the point's major half
  // axis (from the real and imaginary parts a, b of its current in the plate)
  // over the largest; per area each half axis is divided by |N|.
  for (bool per_area : {false, true}) {
    std::vector<double> major;
    for (const Pt& w : weak) {
      double aa = 0, bb = 0, ab = 0;
      for (int i = 0; i < 3; ++i) {
        aa += w.j[i].real() * w.j[i].real();
        bb += w.j[i].imag() * w.j[i].imag();
        ab += w.j[i].real() * w.j[i].imag();
      }
      const double m = std::sqrt((aa + bb) / 2 + std::sqrt((aa - bb) * (aa - bb) / 4 + ab * ab));
      major.push_back(per_area ? m / w.n[2] : m);
    }
    const double top = *std::max_element(major.begin(), major.end());
    const auto v = drawn(plot("direction", "off", size, per_area, 1, 2));
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (v[k].pen == v[0].pen) starts.push_back(k);
    }
    ASSERT_EQ(starts.size(), 2 * weak.size());  // a line and an ellipse per point
    for (std::size_t i = 0; i < weak.size(); ++i) {
      const std::size_t at = starts[2 * i];
      EXPECT_NEAR(dist(v[at].p, v[at + 1].p), size * major[i] / top, 2e-6) << i << " per area " << per_area;
    }
  }
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

TEST_F(CurrentPlot, APlaneWaveSpectrumIsNotDrawn) {
  store_one(face_of({row(3, 0.0)}), edge_of(edge_points(3)));
  current().data_kind = 2;
  for (const char* word : {"position_cross", "direction", "off"}) {
    EXPECT_TRUE(file_vertices(plot(word, "position_cross")).empty()) << word;
    EXPECT_THAT(log_text(), HasSubstr("Cannot plot a plane wave spectrum"));
  }
  EXPECT_EQ(fatal_count(), 0);
}

// In front-end mode a partition of 250 points, or an edge of 250 PTD points,
// polls for a break before its points 100 and 200: after the label and 99 or
// 199 crosses of six vertices. A break at the first poll ends the drawing
// there without an error; the work records are one point again.
TEST_F(CurrentPlot, LongPartitionsAndEdgesPollForABreak) {
  store_one(face_of({row(250, 0.0)}), edge_of(edge_points(250)));
  struct Case {
    const char* po_word;
    const char* ptd_word;
    std::vector<std::size_t> vertices_before;
  } cases[] = {{"position_cross", "off", {1 + 99 * 6, 1 + 199 * 6}},
               {"off", "position_cross", {99 * 6, 199 * 6}},
               {"position_cross", "position_cross", {1 + 99 * 6, 1 + 199 * 6, 1 + 349 * 6, 1 + 449 * 6}}};
  for (const Case& c : cases) {
    PollSink polls;
    core::set_answer_sink(&polls);
    front_end();
    core::kal_lsi_fatal_remove();
    EXPECT_EQ(objplot::current_3d_plot(obj_, 1, 1, false, c.po_word, c.ptd_word, 0.01), 0) << log_text();
    front_end(false);
    core::set_answer_sink(&sink);
    EXPECT_EQ(polls.vertices_before, c.vertices_before) << c.po_word << " " << c.ptd_word;
  }
  PollSink stop;
  stop.break_at = 1;
  core::set_answer_sink(&stop);
  front_end();
  EXPECT_EQ(objplot::current_3d_plot(obj_, 1, 1, false, "position_cross", "position_cross", 0.01), 0);
  front_end(false);
  core::set_answer_sink(&sink);
  EXPECT_EQ(stop.vertices_before.size(), 1u);
  EXPECT_EQ(stop.buffer.size() / 32, 1u + 99 * 6);
  EXPECT_EQ(fatal_count(), 0) << log_text();
  const auto work = objplot::current_3d_plot_work();
  EXPECT_EQ(work.po_points, 1u);
  EXPECT_EQ(work.ptd_points, 1u);
}

TEST_F(CurrentPlot, BadRequestsAreRefused) {
  store_one(face_of({row(3, 0.0)}), edge_of(edge_points(3)));
  struct Case {
    int freq, beam;
    const char* text;
  } cases[] = {{1, 0, "Invalid beam No."}, {1, 2, "Invalid beam No."}, {0, 1, "Invalid frequency No."},
               {3, 1, "Invalid frequency No."}};
  for (const Case& c : cases) {
    EXPECT_TRUE(file_vertices(plot("position_cross", "position_cross", 0.5, false, c.freq, c.beam, 1)).empty());
    EXPECT_THAT(log_text(), HasSubstr(c.text));
  }
  fs::remove(file_);
  plot("position_cross", "position_cross", 0.5, false, 1, 1, 1);
  EXPECT_THAT(log_text(), HasSubstr("Error in opening file for reading: " + file_.string()));
  // A good request afterwards is drawn.
  store_one(face_of({row(3, 0.0)}), edge_of(edge_points(3)));
  EXPECT_EQ(crosses(drawn(plot("position_cross", "position_cross"))).size(), 6u);
}

// A face of 3 x 3 points in two partitions (ellipses of several
// polarisations) and an edge of three PTD points drawn as a line.
TEST_F(CurrentPlot, GoldenPlotFile) {
  std::vector<Pt> grid;
  for (int iy = 0; iy < 3; ++iy) {
    for (int ix = 0; ix < 3; ++ix) {
      Pt p;
      p.p = {-0.25 + 0.25 * ix, -0.25 + 0.25 * iy, 0.0};
      p.n = {0, 0, 0.0625};
      p.j = {C(1.0 + 0.5 * ix, 0.25 * iy), C(0.5 * iy, 1.0 - 0.25 * ix), C(0, 0)};
      grid.push_back(p);
    }
  }
  store_one(face_of({{grid.begin(), grid.begin() + 6}, {grid.begin() + 6, grid.end()}}),
            edge_of({{0.5, 0.0, 0.0}, {0.0, 0.5, 0.0}, {-0.5, 0.0, 0.0}}));
  const auto lines = plot("direction", "position_line", 0.2);
  const auto golden = lines_of(read_text_file(std::string(VEXIL_TEST_DATA) + "/objplot/data/current_3d_plot.xyz"));
  ASSERT_EQ(lines.size(), golden.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(same_line(lines[i], golden[i])) << i << "\n" << lines[i] << "\n" << golden[i];
  EXPECT_EQ(fatal_count(), 0) << log_text();
}

}  // namespace
}  // namespace vexil::plot::test
