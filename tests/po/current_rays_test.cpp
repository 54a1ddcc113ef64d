// Stored currents point by point over small currents files packed here byte by
// byte in every readable layout: faces of electric, magnetic and both currents,
// a face and an edge without points, faces and edges the object does not use,
// an all-zero block, a second beam behind the first; going back within one
// face, refused frequency numbers. The ray of one stored point against the
// radiation routines fed with that point alone: a PO point against the
// radiation integral of a one-sample block, a PTD point against the PTD loop
// with its own elements only; elements that add nothing, and a wedge factor
// next to 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>

#include "core/loop_errors.hpp"
#include "core/tasks.hpp"
#include "po/cur_int.hpp"
#include "po/current.hpp"
#include "po/current_rays.hpp"
#include "po/po_object.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/ptd_radiation_loops.hpp"
#include "po/scratch_file_manager.hpp"
#include "po_support.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using cplx = std::complex<double>;
constexpr double kPi = 3.141592653589793;

// ---- the fixture file -------------------------------------------------------------

struct Part {
  int first, last;
  bool all_zero;  // written as all zero where the layout has the flag
};
struct FaceDesc {
  int number, type;
  std::vector<Part> parts;
  bool used;  // listed by the object; unused faces exist only in layouts with number lists
};
struct EdgeDesc {
  int number;
  const char* kind;
  double wedge;
  int n_points, n_elements;
  bool used;
};

// Faces and edges in file order. The object asks for faces 1-4 and edges 1-5.
const FaceDesc kFaces[] = {
    {1, 1, {{1, 2, false}, {3, 5, false}}, true},
    {2, 2, {{1, 3, false}, {4, 5, true}}, true},
    {9, 1, {{1, 4, false}}, false},
    {3, 3, {{1, 2, false}}, true},
    {4, 1, {}, true},
};
const EdgeDesc kEdges[] = {
    {1, "edge", 2.0, 0, 2, true},    // no PTD points
    {2, "edge", 2.0, 2, 2, true},    // a plate edge
    {8, "edge", 2.0, 1, 1, false},
    {3, "wedge", 1.999, 2, 2, true}, // edge 2 again, with a wedge factor next to 2
    {4, "edge", 2.0, 1, 3, true},    // elements that add nothing
    {5, "wedge", 1.5, 1, 2, true},   // a wedge with strips of its own on each face
};
const EdgeDesc& edge_desc(int number) {
  for (const EdgeDesc& e : kEdges) {
    if (e.number == number) return e;
  }
  return kEdges[0];
}

// Stored values: beam b, face f (its number), point p of the face.
core::Vec3 po_position(int b, int f, int p) { return {0.25 * p - 0.5 * f, 0.125 * p + 0.5 * b, 0.0625 * f * p}; }
core::Vec3 po_normal(int b, int f, int p) { return {0.001 * b, 0.002 * f, 0.01 * p}; }
core::CVec3 po_j(int b, int f, int p) { return {cplx(1.0 + p, -f), cplx(0.5 * b, p), cplx(-p, 0.25 * f)}; }
core::CVec3 po_m(int b, int f, int p) { return {cplx(0.75 * p, 1.0), cplx(-b, 0.5 * f), cplx(0.125, -p)}; }
// PTD point q of edge e: position and an orthonormal edge frame a1, a2 = a3 x a1, a3.
// Edges 2 and 3 hold the same points and elements.
int twin(int e) { return e == 3 ? 2 : e; }
core::Vec3 ptd_position(int b, int e, int q) { return {1.0 + 0.1 * q, 0.2 * twin(e), 0.05 * b}; }
void ptd_frame(int b, int e, int q, core::Vec3& a1, core::Vec3& a2, core::Vec3& a3) {
  const double a = 0.3 * q + 0.2 * twin(e) + 0.1 * b, c = 0.4;
  a3 = {std::cos(a) * std::cos(c), std::sin(a) * std::cos(c), std::sin(c)};
  a1 = {-std::sin(a), std::cos(a), 0.0};
  a2 = core::cross(a3, a1);
}
struct Element {
  double s[4];
  cplx c0, c1;
};
Element ptd_element(int b, int e, int q, int w) {
  if (e == 4) {  // s0 = 0, s0 = pi, s1 beyond n pi
    const double s0[3] = {0.0, kPi, 1.1}, s1[3] = {1.0, 1.0, 2.0 * kPi + 0.25};
    return {{s0[w - 1], s1[w - 1], 0.3, 0.2}, cplx(1.0, 2.0), cplx(-0.5, 1.0)};
  }
  const double s2 = 0.3 + 0.1 * w;
  const double s3 = e == 5 ? 0.2 + 0.05 * b : s2;  // the twins: one strip length for both faces
  e = twin(e);
  return {{0.4 + 0.3 * w + 0.01 * q, 0.5 + 0.8 * w + 0.05 * e, s2, s3},
          cplx(1.0 + q, -0.5 * w),
          cplx(0.2 * b, 0.3 + w)};
}

double lam1_k() { return kTwoPi * 0.299792458e9 / kLight; }

bool lists(int version) { return version >= kVersion91; }
bool old(int version) { return version < kVersion90; }
bool in_file(int version, bool used) { return used || lists(version); }
bool zero_flag(int version, const Part& part) { return part.all_zero && !old(version); }

// The whole file: one frequency, two beams.
std::string fixture_file(int version) {
  Pack p;
  p.ch("KALMO_CURRENTS V" + std::to_string(version / 10) + "." + std::to_string(version % 10), 32);
  if (old(version)) {
    p.ch("fx", 32);
  } else {
    p.i4(2);
    p.b += "fx";
  }
  int n_faces = 0, n_edges = 0;
  for (const FaceDesc& f : kFaces) n_faces += in_file(version, f.used);
  for (const EdgeDesc& e : kEdges) n_edges += in_file(version, e.used);
  p.i4(1);
  p.i4(2);
  p.i4(n_faces);
  p.i4(n_edges);
  if (!old(version)) p.i4(0);
  if (lists(version)) {
    for (const FaceDesc& f : kFaces) p.i4(f.number);
    for (const EdgeDesc& e : kEdges) p.i4(e.number);
  }
  if (!old(version)) p.r8(lam1_k());
  p.ch("beam one", 32);
  p.ch("beam two", 32);
  for (int b = 1; b <= 2; ++b) {
    for (const FaceDesc& f : kFaces) {
      if (!in_file(version, f.used)) continue;
      const int n_parts = static_cast<int>(f.parts.size());
      int largest = 0;
      for (const Part& part : f.parts) largest = std::max(largest, part.last - part.first + 1);
      if (old(version)) {
        p.i4(n_parts);
        p.i4(f.type);
        for (const Part& part : f.parts) p.i4(part.last - part.first + 1);
      } else {
        p.ch("face", 32);
        p.i4(f.type);
        p.i4(3);
        p.i4(4);
        if (version >= kVersion93) p.i8(n_parts); else p.i4(n_parts);
        p.i4(largest);
        if (version >= kVersion92) for (int c = 0; c < 4; ++c) p.c16({1.0, 0.0});
      }
      const bool normals = !old(version) && f.number == 1;
      for (const Part& part : f.parts) {
        const bool zero = zero_flag(version, part);
        if (!old(version)) {
          if (version >= kVersion93) {
            p.i8(part.first);
            p.i8(part.last);
          } else {
            p.i4(part.first);
            p.i4(part.last);
          }
          p.l4(zero);
          p.l4(!normals);
        }
        if (zero) continue;
        for (int i = part.first; i <= part.last; ++i) for (double x : po_position(b, f.number, i)) p.r8(x);
        if (normals) for (int i = part.first; i <= part.last; ++i) for (double x : po_normal(b, f.number, i)) p.r8(x);
        if (f.type != 2) for (int i = part.first; i <= part.last; ++i) for (cplx c : po_j(b, f.number, i)) p.c16(c);
        if (f.type != 1) for (int i = part.first; i <= part.last; ++i) for (cplx c : po_m(b, f.number, i)) p.c16(c);
      }
    }
    for (const EdgeDesc& e : kEdges) {
      if (!in_file(version, e.used)) continue;
      if (!old(version)) p.ch(e.kind, 32);
      p.i4(e.n_points);
      p.i4(e.n_elements);
      for (int q = 1; q <= e.n_points; ++q) {
        core::Vec3 a1, a2, a3;
        ptd_frame(b, e.number, q, a1, a2, a3);
        for (const core::Vec3& v : {ptd_position(b, e.number, q), a1, a2, a3}) for (double x : v) p.r8(x);
        if (version != kVersion80) p.r8(e.wedge);
        for (int w = 1; w <= e.n_elements; ++w) {
          const Element el = ptd_element(b, e.number, q, w);
          for (int i = 0; i < (version == kVersion80 ? 2 : 4); ++i) p.r8(el.s[i]);
          p.c16(el.c0);
          p.c16(el.c1);
        }
      }
    }
  }
  return p.b;
}

// What the scratch file answers, point by point, for beam b of a file of the version.
struct Expected {
  int kind;          // 1 PO, 2 PTD
  int face_or_edge;  // its number
  int point;         // within the face or edge
  bool zero;         // an all-zero block: nothing but zeros
  int type;          // PO: current type
  bool normals;
  double wedge;
  int n_elements;
};
std::vector<Expected> expected_points(int version) {
  std::vector<Expected> out;
  for (const FaceDesc& f : kFaces) {
    if (!f.used) continue;
    for (const Part& part : f.parts) {
      for (int i = part.first; i <= part.last; ++i) {
        out.push_back({1, f.number, i, zero_flag(version, part), f.type, !old(version) && f.number == 1, 0.0, 0});
      }
    }
  }
  for (const EdgeDesc& e : kEdges) {
    if (!e.used) continue;
    for (int q = 1; q <= e.n_points; ++q) {
      out.push_back({2, e.number, q, false, 0, false, version == kVersion80 ? 2.0 : e.wedge, e.n_elements});
    }
  }
  return out;
}

double norm_of(const core::CVec3& v) { return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2])); }

class StoredFixture : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ptd_reset();
    scratch_file_reset();
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "fx po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"
                           "tilt coor_sys(origin: struct(x: 0.5 m, y: -1 m, z: 2 m), x_axis: struct(x: 0.6, y: 0.8, "
                           "z: 0), y_axis: struct(x: 0, y: 0, z: 1))\n"),
              0)
        << terminal();
    obj_ = number_of("fx");
    slot_ = slot_of("fx");
    path_ = fs::temp_directory_path() / ("vexil_stored_points_" + std::to_string(::getpid()) + ".cur");
    current("fx").currents_file = path_.string();
    ASSERT_EQ(current_init(obj_), 0) << terminal();
    CurrentRecord& cur = current("fx");
    ASSERT_NE(cur.po_data, nullptr);
    cur.face_list = {1, 2, 3, 4};
    cur.face_count = 4;
    cur.default_faces = false;
    cur.po_data->edge_list = {1, 2, 3, 4, 5};
    cur.po_data->n_ptd_edges = 5;
    source("fx").n_beams = 2;
    source("fx").beam_names = {"beam one", "beam two"};
    terminal();
  }
  void TearDown() override {
    scratch_file_reset();
    fs::remove(path_);
    PoTest::TearDown();
  }
  void write_fixture(int version) {
    const std::string bytes = fixture_file(version);
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    restamp(path_);
  }
  Answer ask(std::int64_t point, int beam = 2, int freq_index = 1) {
    Answer a;
    a = ask_stored({obj_, slot_, 0, freq_index, beam}, point);
    return a;
  }
  // The ray of stored point v at point (far: field_kind 2, a direction; near: 1).
  sources::RayRecord ray(std::int64_t v, const core::Vec3& point, int field_kind, cplx f = {1.0, 0.0}, int beam = 2) {
    std::vector<sources::RayRecord> rays(1);
    rays[0].field_kind = field_kind;
    int count = 0;
    EXPECT_EQ(current_ray_field(obj_, slot_, 0, 1, beam, f, static_cast<int>(v), 1, count, point, rays), 0)
        << terminal();
    EXPECT_EQ(count, v);
    return rays[0];
  }
  int obj_ = 0, slot_ = 0;
  fs::path path_;
};

TEST_F(StoredFixture, EveryLayoutAnswersItsPointsInOrder) {
  for (int version : {kVersion80, kVersion81, kVersion90, kVersion91, kVersion92, kVersion93}) {
    SCOPED_TRACE(version);
    core::task_increment();  // the old-layout warning comes once per task
    write_fixture(version);
    const std::vector<Expected> points = expected_points(version);
    const Answer count = ask(0);
    ASSERT_EQ(count.status, 0) << terminal();
    EXPECT_EQ(count.kind, 0);
    ASSERT_EQ(count.count, static_cast<std::int64_t>(points.size()));
    std::string out = terminal();
    const ScratchCounters before = scratch_file_counters();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Expected& x = points[i];
      SCOPED_TRACE(i + 1);
      const Answer a = ask(static_cast<std::int64_t>(i + 1));
      ASSERT_EQ(a.status, 0) << terminal();
      ASSERT_EQ(a.kind, x.kind);
      EXPECT_NEAR(a.ak, lam1_k(), 1e-12);
      if (x.kind == 1) {
        const core::Vec3 r = x.zero ? core::Vec3{} : po_position(2, x.face_or_edge, x.point);
        const core::Vec3 nrm = x.normals ? po_normal(2, x.face_or_edge, x.point) : core::Vec3{};
        // Type 1 answers no magnetic current, type 2 no electric one.
        const core::CVec3 j = x.zero || x.type == 2 ? core::CVec3{} : po_j(2, x.face_or_edge, x.point);
        const core::CVec3 m = x.zero || x.type == 1 ? core::CVec3{} : po_m(2, x.face_or_edge, x.point);
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(a.r[c], r[c]);
          EXPECT_EQ(a.r[3 + c], nrm[c]);
          EXPECT_EQ(a.c[c], j[c]);
          EXPECT_EQ(a.c[3 + c], m[c]);
        }
        continue;
      }
      core::Vec3 a1, a2, a3;
      ptd_frame(2, x.face_or_edge, x.point, a1, a2, a3);
      const core::Vec3 pos = ptd_position(2, x.face_or_edge, x.point);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(a.r[c], pos[c]);
        EXPECT_EQ(a.r[3 + c], a1[c]);
        EXPECT_EQ(a.r[6 + c], a2[c]);
        EXPECT_EQ(a.r[9 + c], a3[c]);
      }
      EXPECT_EQ(a.r[12], x.n_elements);
      EXPECT_EQ(a.r[13], x.wedge);
      for (int w = 1; w <= x.n_elements; ++w) {
        const Answer el = ask(-w);
        ASSERT_EQ(el.status, 0);
        EXPECT_EQ(el.kind, 0);
        const Element want = ptd_element(2, x.face_or_edge, x.point, w);
        EXPECT_EQ(el.r[0], want.s[0]);
        EXPECT_EQ(el.r[1], want.s[1]);
        // The oldest layout has no face factors: -1 stands for them.
        EXPECT_EQ(el.r[2], version == kVersion80 ? -1.0 : want.s[2]);
        EXPECT_EQ(el.r[3], version == kVersion80 ? -1.0 : want.s[3]);
        EXPECT_EQ(el.c[0], want.c0);
        EXPECT_EQ(el.c[1], want.c1);
      }
    }
    const Answer beyond = ask(static_cast<std::int64_t>(points.size() + 1));
    EXPECT_EQ(beyond.status, 0);
    EXPECT_EQ(beyond.kind, 0);
    const ScratchCounters after = scratch_file_counters();
    EXPECT_EQ(after.builds, before.builds);
    EXPECT_EQ(after.rewinds, before.rewinds);
    out += terminal();
    EXPECT_THAT(out, ::testing::Not(HasSubstr("ERROR")));
    if (old(version)) {
      EXPECT_THAT(out, HasSubstr("An old version of the currents file is used as input."));
    }
  }
}

TEST_F(StoredFixture, TheFirstBeamIsAnsweredFromItsOwnBlocks) {
  write_fixture(kVersion93);
  const int builds = scratch_file_counters().builds;
  const Answer first = ask(4, 1), second = ask(4, 2);
  ASSERT_EQ(first.kind, 1) << terminal();
  ASSERT_EQ(second.kind, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(first.c[c], po_j(1, 1, 4)[c]);
    EXPECT_EQ(second.c[c], po_j(2, 1, 4)[c]);
  }
  EXPECT_EQ(scratch_file_counters().builds, builds + 2);
}

TEST_F(StoredFixture, GoingBackWithinOneFaceRewinds) {
  write_fixture(kVersion93);
  // Face 1 holds points 1-2 (first partition) and 3-5 (second).
  ASSERT_EQ(ask(4).kind, 1) << terminal();
  const ScratchCounters at4 = scratch_file_counters();
  struct Step {
    std::int64_t point;
    int rewinds, reads;  // added by the request
  } steps[] = {
      {5, 0, 0},  // the partition just read
      {3, 0, 0},
      {2, 1, 1},  // the face's first partition: back to the start, one partition read
      {1, 0, 0},
      {4, 0, 1},  // forward again into the second partition
      {6, 0, 1},  // the next face
      {4, 1, 2},
  };
  ScratchCounters last = at4;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.point);
    const Answer a = ask(s.point);
    ASSERT_EQ(a.kind, 1) << terminal();
    const int f = s.point <= 5 ? 1 : 2, p = s.point <= 5 ? static_cast<int>(s.point) : static_cast<int>(s.point) - 5;
    EXPECT_EQ(a.r[0], po_position(2, f, p)[0]);
    EXPECT_EQ(a.r[1], po_position(2, f, p)[1]);
    const ScratchCounters now = scratch_file_counters();
    EXPECT_EQ(now.rewinds - last.rewinds, s.rewinds);
    EXPECT_EQ(now.reads - last.reads, s.reads);
    last = now;
  }
  // Within one edge the points answer whatever the order.
  const std::int64_t edge2 = 13;  // points 13 and 14: edge 2
  const Answer second = ask(edge2 + 1), first = ask(edge2);
  ASSERT_EQ(second.kind, 2);
  ASSERT_EQ(first.kind, 2);
  EXPECT_EQ(second.r[0], ptd_position(2, 2, 2)[0]);
  EXPECT_EQ(first.r[0], ptd_position(2, 2, 1)[0]);
  const Answer el = ask(-2);
  EXPECT_EQ(el.r[0], ptd_element(2, 2, 1, 2).s[0]);
  EXPECT_EQ(scratch_file_counters().builds, at4.builds);
}

TEST_F(StoredFixture, FrequencyNumbersOutsideTheObjectAreRefused) {
  write_fixture(kVersion93);
  ASSERT_EQ(ask(1).status, 0) << terminal();
  const int builds = scratch_file_counters().builds;
  for (int freq_index : {0, 2, -1}) {
    SCOPED_TRACE(freq_index);
    const Answer a = ask(1, 2, freq_index);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.kind, 0);
    const std::string out = terminal();
    EXPECT_THAT(out, HasSubstr("Invalid frequency No."));
  }
  // The refused requests forgot the currents held: the next one builds again.
  const Answer again = ask(1);
  ASSERT_EQ(again.status, 0) << terminal();
  EXPECT_EQ(again.r[0], po_position(2, 1, 1)[0]);
  EXPECT_EQ(scratch_file_counters().builds, builds + 4);
}

TEST_F(StoredFixture, ABodyEndingBeforeTheWantedBeamIsRefused) {
  std::string bytes = fixture_file(kVersion93);
  // The header check passes; the body ends within the blocks of beam 2.
  bytes.resize(bytes.size() * 3 / 4);
  std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  restamp(path_);
  const Answer beam1 = ask(3, 1);
  ASSERT_EQ(beam1.status, 0) << terminal();
  const Answer beam2 = ask(0, 2);
  EXPECT_EQ(beam2.status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Not able to read currents from file"));
  // Nothing is answered from the partial scratch file.
  const Answer again = ask(3, 2);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.kind, 0);
}

TEST_F(StoredFixture, AShiftedAndTurnedObjectAnswersInGlobalAxes) {
  // Axes of "tilt" in global coordinates: X (0.6, 0.8, 0), Y (0, 0, 1), Z = X x Y.
  const core::Vec3 o{0.5, -1.0, 2.0}, X{0.6, 0.8, 0.0}, Y{0.0, 0.0, 1.0}, Z{0.8, -0.6, 0.0};
  auto turn = [&](const core::Vec3& v) {
    return core::Vec3{v[0] * X[0] + v[1] * Y[0] + v[2] * Z[0], v[0] * X[1] + v[1] * Y[1] + v[2] * Z[1],
                      v[0] * X[2] + v[1] * Y[2] + v[2] * Z[2]};
  };
  auto turn_c = [&](const core::CVec3& v) {
    core::CVec3 out;
    for (int c = 0; c < 3; ++c) out[c] = v[0] * X[c] + v[1] * Y[c] + v[2] * Z[c];
    return out;
  };
  auto place = [&](const core::Vec3& v) {
    const core::Vec3 t = turn(v);
    return core::Vec3{o[0] + t[0], o[1] + t[1], o[2] + t[2]};
  };
  write_fixture(kVersion93);
  source("fx").coor_sys = number_of("tilt");
  struct Case {
    std::int64_t v;
    int kind, number, point;  // face or edge number, point within it
  } cases[] = {{2, 1, 1, 2}, {11, 1, 3, 1}, {14, 2, 2, 2}, {18, 2, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const Answer a = ask(c.v);
    ASSERT_EQ(a.kind, c.kind) << terminal();
    std::vector<core::Vec3> reals;
    if (c.kind == 1) {
      reals = {place(po_position(2, c.number, c.point)),
               c.number == 1 ? turn(po_normal(2, c.number, c.point)) : core::Vec3{}};
      const core::CVec3 j = c.number == 2 ? core::CVec3{} : turn_c(po_j(2, c.number, c.point));
      const core::CVec3 m = c.number == 1 ? core::CVec3{} : turn_c(po_m(2, c.number, c.point));
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(std::abs(a.c[k] - j[k]), 0.0, 1e-12 * norm_of(j));
        EXPECT_NEAR(std::abs(a.c[3 + k] - m[k]), 0.0, 1e-12 * norm_of(m));
      }
    } else {
      core::Vec3 a1, a2, a3;
      ptd_frame(2, c.number, c.point, a1, a2, a3);
      reals = {place(ptd_position(2, c.number, c.point)), turn(a1), turn(a2), turn(a3)};
      EXPECT_EQ(a.r[13], edge_desc(c.number).wedge);
    }
    for (std::size_t g = 0; g < reals.size(); ++g) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.r[3 * g + k], reals[g][k], 1e-12) << g;
    }
  }
}

// ---- one stored point as a ray ---------------------------------------------------

core::CVec3 diff(const core::CVec3& a, const core::CVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

struct Target {
  core::Vec3 point;
  int kind;  // 2 far direction, 1 near point
};
const Target kTargets[] = {
    {{0.0, 0.0, 1.0}, 2}, {{0.36, -0.48, 0.8}, 2}, {{-0.6, 0.0, -0.8}, 2},
    {{0.3, -0.2, 5.0}, 1}, {{1.5, 0.4, -2.0}, 1}, {{0.05, 0.9, 0.2}, 1},
};

TEST_F(StoredFixture, APoPointRadiatesAsTheIntegralOfItsOwnSample) {
  write_fixture(kVersion93);
  const cplx f(0.7, -0.4);
  struct Case {
    std::int64_t v;
    int face, point, type;
  } cases[] = {{4, 1, 4, 1}, {7, 2, 2, 2}, {11, 3, 1, 3}};
  for (const Case& c : cases) {
    FaceBlock one;
    one.first = one.last = 1;
    one.resize(1, false, c.type != 2, c.type != 1);
    const core::Vec3 r = po_position(2, c.face, c.point);
    one.x[0] = r[0];
    one.y[0] = r[1];
    one.z[0] = r[2];
    for (int k = 0; k < 3; ++k) {
      if (c.type != 2) one.jr[k][0] = po_j(2, c.face, c.point)[k].real(), one.ji[k][0] = po_j(2, c.face, c.point)[k].imag();
      if (c.type != 1) one.mr[k][0] = po_m(2, c.face, c.point)[k].real(), one.mi[k][0] = po_m(2, c.face, c.point)[k].imag();
    }
    for (const Target& t : kTargets) {
      SCOPED_TRACE(::testing::Message() << "point " << c.v << " kind " << t.kind << " at " << t.point[0]);
      fieldlib::field_type rec = field_at({t.point}, t.kind);
      cur_int(one, FaceKind::face, {{{1, 0}, {1, 0}, {1, 0}, {1, 0}}}, lam1_k(), f, rec);
      const sources::RayRecord ray_of = ray(c.v, t.point, t.kind, f);
      ASSERT_GT(norm_of(rec.e[0]), 0.0);
      EXPECT_LE(norm_of(diff(ray_of.e, rec.e[0])), 1e-12 * norm_of(rec.e[0]));
      EXPECT_LE(norm_of(diff(ray_of.h, rec.h[0])), 1e-12 * norm_of(rec.h[0]));
      EXPECT_TRUE(ray_of.field_present);
      EXPECT_EQ(ray_of.ray_start, r);
    }
  }
}

TEST_F(StoredFixture, APtdPointRadiatesAsThePtdLoopOverItsOwnElements) {
  const cplx f(-0.3, 0.9);
  struct Case {
    std::int64_t v;
    int edge, point;
    const char* kind;  // the loop's kind word for the wedge factor
  } cases[] = {{13, 2, 1, "edge"}, {14, 2, 2, "edge"}, {15, 3, 1, "wedge"}, {16, 3, 2, "wedge"}, {18, 5, 1, "wedge"}};
  // The oldest layout stores neither wedge factors (2 stands for them) nor
  // face factors (-1: the edge terms alone).
  for (int version : {kVersion93, kVersion80}) {
    write_fixture(version);
    const bool v80 = version == kVersion80;
    for (const Case& c : cases) {
      const EdgeDesc& desc = edge_desc(c.edge);
      scatterers::PtdPoint pts;
      pts.allocate(1);
      pts.n = 1;
      pts.position[0] = ptd_position(2, c.edge, c.point);
      ptd_frame(2, c.edge, c.point, pts.face_direction[0], pts.face_normal[0], pts.tangent[0]);
      pts.wedge[0] = v80 ? 2.0 : desc.wedge;
      PtdElementBuffer buf;
      buf.allocate(desc.n_elements);
      for (int w = 1; w <= desc.n_elements; ++w) {
        const Element el = ptd_element(2, c.edge, c.point, w);
        buf.set(w - 1, 1.0, el.s[0], el.s[1], el.c0, el.c1, v80 ? cplx(-1.0, -1.0) : cplx(el.s[2], el.s[3]));
      }
      buf.count = desc.n_elements;
      for (const Target& t : kTargets) {
        SCOPED_TRACE(::testing::Message() << "version " << version << " point " << c.v << " kind " << t.kind
                                          << " at " << t.point[0]);
        fieldlib::field_type rec = field_at({t.point}, t.kind);
        core::LoopErrors errors;
        ASSERT_EQ(ptd_int(rec, f, v80 ? "edge" : c.kind, pts, buf, lam1_k(), errors), 0);
        const sources::RayRecord ray_of = ray(c.v, t.point, t.kind, f);
        ASSERT_GT(norm_of(rec.e[0]), 0.0);
        EXPECT_LE(norm_of(diff(ray_of.e, rec.e[0])), 1e-12 * norm_of(rec.e[0]));
        EXPECT_LE(norm_of(diff(ray_of.h, rec.h[0])), 1e-12 * norm_of(rec.h[0]));
        EXPECT_EQ(ray_of.ray_start, pts.position[0]);
      }
    }
  }
}

TEST_F(StoredFixture, ElementsThatAddNothingGiveAZeroRayWithItsGeometry) {
  write_fixture(kVersion93);
  const std::int64_t v = 17;  // the point of edge 4: s0 = 0, s0 = pi, s1 > n pi
  ASSERT_EQ(ask(0).count, 18);
  const core::Vec3 r = ptd_position(2, 4, 1);
  for (const Target& t : kTargets) {
    SCOPED_TRACE(::testing::Message() << "kind " << t.kind << " at " << t.point[0]);
    const sources::RayRecord ray_of = ray(v, t.point, t.kind);
    EXPECT_TRUE(ray_of.field_present);
    EXPECT_EQ(norm_of(ray_of.e), 0.0);
    EXPECT_EQ(norm_of(ray_of.h), 0.0);
    EXPECT_EQ(ray_of.ray_start, r);
    EXPECT_EQ(ray_of.field_point, t.point);
    if (t.kind == 2) {
      EXPECT_EQ(ray_of.ray_dir, t.point);
      continue;
    }
    const core::Vec3 d{t.point[0] - r[0], t.point[1] - r[1], t.point[2] - r[2]};
    const double dist = std::sqrt(core::dot(d, d));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ray_of.ray_dir[c], d[c] / dist, 1e-15);
    EXPECT_NEAR(ray_of.curv1, 1.0 / dist, 1e-15);
    EXPECT_NEAR(ray_of.curv2, 1.0 / dist, 1e-15);
  }
  // The same elements with one that counts: the ray is no longer zero.
  const sources::RayRecord lit = ray(13, kTargets[0].point, kTargets[0].kind);
  EXPECT_GT(norm_of(lit.e), 0.0);
}

TEST_F(StoredFixture, AWedgeFactorNextToTwoGivesNearlyTheHalfPlaneField) {
  // Edges 2 and 3 hold the same points and elements; edge 3's wedge factor is
  // 1.999: the wedge coefficients of both faces, continuous with the
  // half-plane's at 2, yet not the same numbers.
  write_fixture(kVersion93);
  for (int q = 1; q <= 2; ++q) {
    for (const Target& t : kTargets) {
      SCOPED_TRACE(::testing::Message() << "point " << q << " kind " << t.kind << " at " << t.point[0]);
      const sources::RayRecord half_plane = ray(12 + q, t.point, t.kind);
      const sources::RayRecord wedge = ray(14 + q, t.point, t.kind);
      const double scale = norm_of(half_plane.e);
      ASSERT_GT(scale, 0.0);
      const double d = norm_of(diff(wedge.e, half_plane.e));
      EXPECT_GT(d, 1e-9 * scale);
      EXPECT_LT(d, 1e-2 * scale);
      EXPECT_LT(norm_of(diff(wedge.h, half_plane.h)), 1e-2 * norm_of(half_plane.h));
    }
  }
}

}  // namespace
}  // namespace vexil::po::test
