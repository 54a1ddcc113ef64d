// The currents file: the writer's bytes against a fixture packed here item by
// item, the reader of every readable layout with the values it supplies for
// what an old layout lacks, the header checks against the reading object, the
// refusal of truncated and corrupt files, and the frequency lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "objman/obj_table.hpp"
#include "po/current_set.hpp"
#include "po/current_file.hpp"
#include "po_support.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;
using cplx = std::complex<double>;

// Values of the fixtures: point p (from 1) of a face, PTD point p and element (p, e).
core::Vec3 position(int p) { return {0.1 * p, -0.2 * p, 0.3 + p}; }
// Not a unit vector: the file layer only has to carry it. The y component changes with p, so a
// normal stored for the wrong point shows in the comparison.
core::Vec3 normal(int p) { return {0.0, 0.01 * p, 0.02}; }
core::CVec3 electric(int p) { return {cplx(p, -1), cplx(0.5, p), cplx(-p, 0.25)}; }
// Binary fractions: every product and sum is exact, so the fixture and the
// expected bytes hold the same values however the compiler contracts them.
double point_value(int p, int i) { return 0.5 * p + 0.0625 * i; }  // i = 0..12
// Point, element and item each leave their own mark: p = 2, e = 1, i = 3 gives 20 + 1 + 0.375 =
// 21.375, so an element read from a neighbour's place cannot match by chance in these small
// fixtures.
double elem_real(int p, int e, int i) { return 10.0 * p + e + 0.125 * i; }
cplx elem_cplx(int p, int e, int i) { return {1.0 * p + i, -1.0 * e}; }

constexpr int kFaceNo = 1, kEdgeNo = 1;

// Gives each test one source object, po1, whose currents file is a path of this process in the
// temporary directory. Tests either let the writer fill that path and inspect the bytes, or put
// hand-packed bytes there and let the reader loose on them.
class CurrentFile : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    ASSERT_EQ(load_objects("po1 po_single_face_scatterer(frequency: ref(f2), scatterer: ref(refl))"), 0);
    obj_ = number_of("po1");
    slot_ = slot_of("po1");
    path_ = fs::temp_directory_path() / ("vexil_currents_" + std::to_string(::getpid()) + ".cur");
    current("po1").currents_file = path_.string();
    // Warnings are held back after their first showing in a task, so each test starts a new one.
    // The two calls after it drop the text left by loading the objects, which would otherwise turn
    // up in the test's own assertions.
    core::task_increment();
    terminal();
    result();
  }
  void TearDown() override {
    // Closes whatever a failed assertion left open, before the file itself is removed and the base
    // class takes its state down.
    core::kal_close_all();
    fs::remove(path_);
    PoTest::TearDown();
  }
  void write_file(const std::string& bytes) const {
    // Opening truncates an earlier file, and the temporary stream is closed at the end of this
    // statement, so the bytes are on disk before a reader opens the path.
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string file_bytes() const {
    // Sees only what has reached the disk: a test that writes through a unit flushes or closes it
    // before calling this.
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A read control record asking for face 1 and edge 1 at the object's frequencies.
  CurFile reader(int n_freq = 2) const {
    CurFile cf;
    cf.read_flag = true;
    cf.check_flag = true;
    cf.n_freq = n_freq;
    // Frequencies are passed as wave numbers 2 pi f / c, here for 1 GHz, 2 GHz and so on, the same
    // expressions the packed headers use, so the frequency check finds no difference.
    for (int i = 1; i <= n_freq; ++i) cf.wave_nos.push_back(kTwoPi * i * 1e9 / kLight);
    cf.n_beams = 1;
    cf.n_po_faces = 1;
    cf.face_nos = {kFaceNo};
    cf.n_ptd_edges = 1;
    cf.edge_nos = {kEdgeNo};
    return cf;
  }
  int obj_ = 0, slot_ = 0;
  fs::path path_;
};

// ---- writer ---------------------------------------------------------------------

// The fixture of the writer test: two frequencies, two beams, one face of two
// partitions (3 points with normals, then 3 points all zero) and one edge of
// two points with two elements each, in every (frequency, beam). Current type
// 3: the face carries magnetic currents as well (the electric values again).
std::string packed_v93(const std::string& name, const std::vector<std::string>& beams, int current_type = 1) {
  // Sizes for the name po1 and current type 1: the header takes 32 + 4 + 3 + 20 + 8 + 16 + 64 =
  // 147 bytes and each of the four (frequency, beam) blocks 960, so the file has 3987 bytes. Type
  // 3 adds 144 bytes to each block.
  Pack p;
  p.ch("KALMO_CURRENTS V9.3", 32);
  p.i4(static_cast<int>(name.size()));
  p.b += name;
  // Counts in file order: frequencies, beams, PO faces, PTD edges, PTD gaps. With no gaps there is
  // no gap list after the face and edge lists.
  for (int v : {2, 2, 1, 1, 0}) p.i4(v);
  p.i4(kFaceNo);
  p.i4(kEdgeNo);
  p.r8(kTwoPi * 1e9 / kLight);
  p.r8(kTwoPi * 2e9 / kLight);
  // A beam name has a fixed field of 32 characters, so the 40-character name of the writer test is
  // cut here just as the writer has to cut it.
  for (const std::string& beam : beams) p.ch(beam.substr(0, 32), 32);
  for (int block = 0; block < 4; ++block) {
    // The face header takes 32 + 12 + 8 + 4 + 64 = 120 bytes: kind, then current type, po1 and
    // po2, the number of partitions in 8 bytes, the largest partition's point count in 4, and four
    // complex coefficients.
    p.ch("face", 32);
    for (int v : {current_type, 2, 3}) p.i4(v);
    p.i8(2);
    p.i4(3);
    // The writer test sets no coefficients in its control record, so the file must show 1 for all
    // four.
    for (int c = 0; c < 4; ++c) p.c16({1, 0});
    // Each partition opens with 24 bytes: first and last point number in 8 bytes each, then two
    // 4-byte flags, all currents zero and no normals.
    p.i8(1);
    p.i8(3);
    p.l4(false);
    p.l4(false);
    // Values are grouped by quantity, not by point: all positions of the partition, then all
    // normals, then all currents.
    for (int i = 1; i <= 3; ++i) for (double x : position(i)) p.r8(x);
    for (int i = 1; i <= 3; ++i) for (double x : normal(i)) p.r8(x);
    for (int i = 1; i <= 3; ++i) for (cplx c : electric(i)) p.c16(c);
    if (current_type == 3) for (int i = 1; i <= 3; ++i) for (cplx c : electric(i)) p.c16(c);
    // The second partition, points 4 to 6, has both flags set and therefore no values at all; the
    // edge header follows directly after its 24 bytes.
    p.i8(4);
    p.i8(6);
    p.l4(true);
    p.l4(true);
    p.ch("edge", 32);
    p.i4(2);
    p.i4(2);
    // Unlike the face values, edge data go point by point: 13 reals of the point, then 4 reals and
    // 2 complex numbers for each of its elements. That makes 104 + 2 * 64 = 232 bytes per point
    // here.
    for (int q = 1; q <= 2; ++q) {
      for (int i = 0; i < 13; ++i) p.r8(point_value(q, i));
      for (int e = 1; e <= 2; ++e) {
        for (int i = 0; i < 4; ++i) p.r8(elem_real(q, e, i));
        p.c16(elem_cplx(q, e, 0));
        p.c16(elem_cplx(q, e, 1));
      }
    }
  }
  return p.b;
}

// Puts into the writer's structures the same values that packed_v93 puts into bytes. The index i
// fixes the file order of the 13 point items: position 0 to 2, face direction 3 to 5, face normal
// 6 to 8, tangent 9 to 11, wedge 12.
void fill_ptd(scatterers::PtdPoint& pts, PtdElem& el, int n_points, int n_elements) {
  pts.allocate(n_points);
  el.allocate(n_points, n_elements);
  for (int q = 1; q <= n_points; ++q) {
    const std::size_t k = static_cast<std::size_t>(q - 1);
    for (int i = 0; i < 3; ++i) {
      pts.position[k][i] = point_value(q, i);
      pts.face_direction[k][i] = point_value(q, 3 + i);
      pts.face_normal[k][i] = point_value(q, 6 + i);
      pts.tangent[k][i] = point_value(q, 9 + i);
    }
    pts.wedge[k] = point_value(q, 12);
    for (int e = 1; e <= n_elements; ++e) {
      // Points and elements count from 1, while the arrays are flat and count from 0; at() does
      // the conversion and relies on the sizes given to allocate above.
      const std::size_t a = el.at(q, e);
      el.s0[a] = elem_real(q, e, 0);
      el.s1[a] = elem_real(q, e, 1);
      el.s2[a] = elem_real(q, e, 2);
      el.s3[a] = elem_real(q, e, 3);
      el.c0[a] = elem_cplx(q, e, 0);
      el.c1[a] = elem_cplx(q, e, 1);
    }
  }
}

TEST_F(CurrentFile, WriterGivesTheBytesOfTheLayout) {
  const std::string long_beam(40, 'b');
  source("po1").beam_names = {"first beam", long_beam};
  CurFile cf;
  cf.write_flag = true;
  cf.n_freq = 2;
  cf.n_beams = 2;
  cf.n_po_faces = 1;
  cf.n_ptd_edges = 1;
  cf.face_nos = {kFaceNo};
  cf.edge_nos = {kEdgeNo};
  cf.wave_nos = {kTwoPi * 1e9 / kLight, kTwoPi * 2e9 / kLight};
  // The header call opens the file and leaves its unit in cf, which the block calls below then
  // write to. The order of those calls is the order of the bytes: face header, partitions, edge
  // header, edge data, for each frequency and beam.
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << terminal();
  fieldlib::field_type rec;
  fieldlib::field_type_allocate(rec, 3, true);
  scatterers::PtdPoint pts;
  PtdElem el;
  fill_ptd(pts, el, 2, 2);
  for (int block = 0; block < 4; ++block) {
    cf.block_mode = 1;
    cf.kind = "face";
    cf.current_type = 1;
    cf.po1 = 2;
    cf.po2 = 3;
    cf.n_partitions = 2;
    cf.max_points = 3;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0);
    // Mode 1 writes a header and mode 2 one partition's points. The electric currents travel in
    // rec.h; magnetic ones, absent for current type 1, would be in rec.e.
    cf.block_mode = 2;
    for (int i = 1; i <= 3; ++i) {
      rec.points[i - 1] = position(i);
      rec.aux[i - 1] = normal(i);
      rec.h[i - 1] = electric(i);
    }
    cf.first = 1;
    cf.last = 3;
    cf.no_normals = false;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0);
    // Only the currents are cleared; rec.points still holds the first partition's positions.
    // Without normals to keep, that is enough for the block to shrink to its header.
    for (auto& h : rec.h) h = core::CVec3{};
    cf.first = 4;
    cf.last = 6;
    cf.no_normals = true;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0);
    cf.block_mode = 1;
    cf.kind = "edge";
    cf.n_points = 2;
    cf.n_elements = 2;
    ASSERT_EQ(current_file_edge(obj_, cf, pts, el), 0);
    // Mode 23 handles the points and their elements in one call, which the layout needs because
    // each point is followed by its own elements.
    cf.block_mode = 23;
    cf.first = 1;
    cf.last = 2;
    cf.first_element = 1;
    cf.last_element = 2;
    ASSERT_EQ(current_file_edge(obj_, cf, pts, el), 0);
  }
  // Closing pushes out buffered bytes; the comparison below would otherwise see a short file.
  core::kal_close(cf.unit_write);
  const std::string bytes = file_bytes();
  const std::string expected = packed_v93("po1", {"first beam", long_beam});
  ASSERT_EQ(bytes.size(), expected.size());
  // Compared as a plain truth value, so a mismatch reports false instead of printing two binary
  // strings of almost 4000 bytes.
  EXPECT_TRUE(bytes == expected);
}

TEST_F(CurrentFile, WriterStoresTheNameWithItsLength) {
  // 132 is the longest name tried here; the reader refuses a length of 133. The empty row is set
  // as a single blank and has to come out with length 0 and no name bytes.
  struct Row {
    std::string name;
    int length;
  } rows[] = {{std::string(132, 'n'), 132}, {"", 0}, {"po1", 3}};
  for (const Row& row : rows) {
    CurFile cf;
    cf.write_flag = true;
    // The header takes the registry's name; an unnamed writer is the same object renamed.
    ASSERT_EQ(objman::om_set_name(obj_, row.name.empty() ? std::string(" ") : row.name), 0);
    ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << terminal();
    core::kal_close(cf.unit_write);
    const std::string bytes = file_bytes();
    ASSERT_GE(bytes.size(), 36u);
    int length = 0;
    // Builds the little-endian length from its highest byte down. The bytes 84 00 00 00 (hex) give
    // 132; without the unsigned cast 84 could be taken as a negative char and spoil the result.
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[32 + i]);
    EXPECT_EQ(length, row.length);
    EXPECT_EQ(bytes.substr(36, static_cast<std::size_t>(length)), row.name);
    // Nothing but the five zero counts follows (no lists, no frequencies, no beams).
    EXPECT_EQ(bytes.size(), 36u + static_cast<std::size_t>(length) + 20u);
  }
}

TEST_F(CurrentFile, AllZeroPointBlockIsItsHeaderAlone) {
  CurFile cf;
  cf.write_flag = true;
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0);
  const auto header = file_bytes().size();
  fieldlib::field_type rec;
  fieldlib::field_type_allocate(rec, 5, true);
  // Non-zero positions with zero currents: the positions alone must not keep a block without
  // normals from being reduced to its header.
  for (auto& p : rec.points) p = {1, 2, 3};
  cf.block_mode = 2;
  cf.current_type = 3;
  cf.first = 1;
  cf.last = 5;
  cf.no_normals = true;
  ASSERT_EQ(current_file_surf(obj_, cf, rec), 0);
  core::kal_flush(cf.unit_write);
  // Two 8-byte point numbers and two 4-byte flags make 24 bytes.
  EXPECT_EQ(file_bytes().size() - header, 24u);
  // One non-zero magnetic component makes the block a full one.
  rec.e[4][2] = cplx(0.0, 1e-300);
  // The value sits in the last component of the last point, so the whole block has to be searched.
  // It is also so small that its square underflows to zero: a test on the squared magnitude would
  // take this block for an empty one and lose it.
  ASSERT_EQ(current_file_surf(obj_, cf, rec), 0);
  core::kal_flush(cf.unit_write);
  // Positions and both currents, no normals.
  const auto with_currents = file_bytes().size();
  // The first 24 bytes are the reduced block written before, the second 24 this block's own
  // header; with 5 * 120 bytes of values the sum is 648.
  EXPECT_EQ(with_currents - header, 24u + 24u + 5u * (24u + 48u + 48u));
  // A block with normals keeps its positions and normals even when its
  // currents are all zero: the currents plot and the rays from stored points
  // need them.
  fieldlib::field_type zero;
  fieldlib::field_type_allocate(zero, 5, true);
  for (int i = 0; i < 5; ++i) {
    zero.points[i] = {1.0 + i, 2.0, 3.0};
    zero.aux[i] = {0.0, 0.0, 1.0};
  }
  cf.no_normals = false;
  ASSERT_EQ(current_file_surf(obj_, cf, zero), 0);
  core::kal_flush(cf.unit_write);
  const std::string bytes = file_bytes();
  // With normals, each point takes 24 + 24 + 48 + 48 = 144 bytes, so the block has 24 + 720 = 744
  // although both of its currents are zero.
  ASSERT_EQ(bytes.size() - with_currents, 24u + 5u * (24u + 24u + 48u + 48u));
  // The block's flags: not all zero, with normals; then the first position.
  auto l4 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] | bytes[at + 2] | bytes[at + 3]; };
  // The flags start 16 bytes into the block, after the two point numbers. Their four bytes are
  // joined by OR, so zero here means that no byte of the flag is set.
  EXPECT_EQ(l4(with_currents + 16), 0);
  EXPECT_EQ(l4(with_currents + 20), 0);
  double x = 0.0;
  std::memcpy(&x, bytes.data() + with_currents + 24, sizeof x);
  EXPECT_EQ(x, 1.0);
}

// A face too small to carry PO points gives blocks of no points: they fit and
// are written as their header alone, for either kind of current.
TEST_F(CurrentFile, EmptyBlockIsItsHeaderAlone) {
  CurFile cf;
  cf.write_flag = true;
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0);
  core::kal_flush(cf.unit_write);
  const auto header = file_bytes().size();
  for (int type : {1, 3}) {
    FaceBlock empty;
    // A last point below the first is how an empty block is expressed: last - first + 1 = 0
    // points.
    empty.first = 1;
    empty.last = 0;
    EXPECT_TRUE(current_file_block_fits(type, empty)) << type;
    ASSERT_EQ(current_file_write_block(obj_, cf, type, empty), 0) << terminal();
  }
  core::kal_flush(cf.unit_write);
  EXPECT_EQ(file_bytes().size() - header, 2u * 24u);
}

TEST_F(CurrentFile, IllegalBlockModesAreRefused) {
  CurFile cf;
  cf.write_flag = true;
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0);
  core::kal_flush(cf.unit_write);
  const auto size = file_bytes().size();
  fieldlib::field_type rec;
  fieldlib::field_type_allocate(rec, 1, true);
  scatterers::PtdPoint pts;
  PtdElem el;
  // Neither a face nor an edge call knows mode 4. Both have to fail before anything is written,
  // hence the file size taken after a flush beforehand and compared again at the end.
  cf.block_mode = 4;
  EXPECT_EQ(current_file_surf(obj_, cf, rec), 1);
  EXPECT_THAT(terminal(), HasSubstr("Internal error: Illegal input parameters send to routine"));
  EXPECT_EQ(current_file_edge(obj_, cf, pts, el), 1);
  EXPECT_THAT(terminal(), HasSubstr("Internal error: Illegal input parameters send to routine"));
  core::kal_flush(cf.unit_write);
  EXPECT_EQ(file_bytes().size(), size);
}

// ---- reader of every layout -----------------------------------------------------

// One frequency, one beam, one face (one partition of two points) and one edge
// (one PTD point with one element) in the layout of the version.
std::string packed_version(int version) {
  // The layouts differ most between V8 and V9: V8 has no name length, no gap count, no wave
  // numbers, no kinds, no normals and no header before a partition's points.
  const bool v8 = version < 90;
  Pack p;
  p.ch("KALMO_CURRENTS V" + std::to_string(version / 10) + "." + std::to_string(version % 10), 32);
  if (v8) {
    p.ch("po1", 32);
  } else {
    p.i4(3);
    p.b += "po1";
  }
  for (int v : {1, 1, 1, 1}) p.i4(v);
  if (!v8) p.i4(0);
  // The lists of face and edge numbers start with V9.1; V9.0 has the counts alone.
  if (version >= 91) {
    p.i4(kFaceNo);
    p.i4(kEdgeNo);
  }
  if (!v8) p.r8(kTwoPi * 1e9 / kLight);
  p.ch("beam", 32);
  // V8 gives a face just three integers. The reader has to derive the block's point range from the
  // count, so 2 becomes first 1 and last 2.
  if (v8) {
    p.i4(1);  // partitions
    p.i4(1);  // current type
    p.i4(2);  // point count
  } else {
    p.ch("face", 32);
    for (int v : {1, 4, 5}) p.i4(v);
    // V9.3 widens the partition count and the point numbers from 4 to 8 bytes, while the largest
    // point count stays at 4.
    if (version >= 93) {
      p.i8(1);
    } else {
      p.i4(1);
    }
    p.i4(2);
    // The coefficients start with V9.2. Their imaginary parts 0, 0.25, 0.5 and 0.75 tell the four
    // apart, and none equals the value 1 supplied for older files.
    if (version >= 92) for (int c = 0; c < 4; ++c) p.c16({0.5, 0.25 * c});
    if (version >= 93) {
      p.i8(1);
      p.i8(2);
    } else {
      p.i4(1);
      p.i4(2);
    }
    p.l4(false);
    p.l4(false);
  }
  for (int i = 1; i <= 2; ++i) for (double x : position(i)) p.r8(x);
  if (!v8) for (int i = 1; i <= 2; ++i) for (double x : normal(i)) p.r8(x);
  for (int i = 1; i <= 2; ++i) for (cplx c : electric(i)) p.c16(c);
  // Deliberately not the word edge, which the reader supplies for V8: reading this kind and
  // filling in the default thus give different results.
  if (!v8) p.ch("wedge", 32);
  p.i4(1);
  p.i4(1);
  // V8.0 lacks the wedge angle, item 12, and the last two reals of each element. The reader
  // supplies 2 for the angle and -1 for s2 and s3.
  for (int i = 0; i < (version == 80 ? 12 : 13); ++i) p.r8(point_value(1, i));
  for (int i = 0; i < (version == 80 ? 2 : 4); ++i) p.r8(elem_real(1, 1, i));
  p.c16(elem_cplx(1, 1, 0));
  p.c16(elem_cplx(1, 1, 1));
  return p.b;
}

TEST_F(CurrentFile, EveryReadableVersionReadsWithItsDefaults) {
  struct Row {
    int version;
    const char* face_kind;
    int po1;
    cplx coef1;
    bool normals;
    double wedge;
    double s2;
    const char* edge_kind;
  } rows[] = {
      {80, "face", 0, {1, 0}, false, 2.0, -1.0, "edge"},
      {81, "face", 0, {1, 0}, false, point_value(1, 12), elem_real(1, 1, 2), "edge"},
      {90, "face", 4, {1, 0}, true, point_value(1, 12), elem_real(1, 1, 2), "wedge"},
      {91, "face", 4, {1, 0}, true, point_value(1, 12), elem_real(1, 1, 2), "wedge"},
      {92, "face", 4, {0.5, 0.25}, true, point_value(1, 12), elem_real(1, 1, 2), "wedge"},
      {93, "face", 4, {0.5, 0.25}, true, point_value(1, 12), elem_real(1, 1, 2), "wedge"},
  };
  // Set by the first row and used by the second, so the V8.0 row has to stay ahead of the V8.1
  // row.
  std::size_t v80_size = 0;
  for (const Row& row : rows) {
    const std::string bytes = packed_version(row.version);
    if (row.version == 80) v80_size = bytes.size();
    // One PTD point with one element: a V8.1 file is 8 + 16 bytes longer than V8.0.
    if (row.version == 81) {
      EXPECT_EQ(bytes.size(), v80_size + 8 + 16);
    }
    write_file(bytes);
    CurFile cf = reader(1);
    ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << row.version << terminal();
    EXPECT_EQ(cf.version, row.version);
    EXPECT_EQ(cf.n_beams, 1);
    fieldlib::field_type rec;
    fieldlib::field_type_allocate(rec, 2, true);
    cf.block_mode = 1;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0) << row.version << terminal();
    EXPECT_EQ(cf.kind, row.face_kind) << row.version;
    EXPECT_EQ(cf.po1, row.po1) << row.version;
    EXPECT_EQ(cf.current_type, 1) << row.version;
    EXPECT_EQ(cf.n_partitions, 1) << row.version;
    EXPECT_EQ(cf.max_points, 2) << row.version;
    // Entry 1 rather than 0, since its imaginary part of 0.25 also shows that the coefficients are
    // read in step.
    EXPECT_EQ(cf.face_coef[1], row.coef1) << row.version;
    cf.block_mode = 2;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0) << row.version << terminal();
    EXPECT_EQ(cf.first, 1);
    EXPECT_EQ(cf.last, 2);
    EXPECT_EQ(rec.points[1], position(2)) << row.version;
    EXPECT_EQ(rec.h[1], electric(2)) << row.version;
    // Normals are compared only for files that hold them; for V8 nothing is claimed about what
    // rec.aux contains.
    if (row.normals) {
      EXPECT_EQ(rec.aux[1], normal(2)) << row.version;
    }
    scatterers::PtdPoint pts;
    pts.allocate(1);
    PtdElem el;
    el.allocate(1, 1);
    cf.block_mode = 1;
    ASSERT_EQ(current_file_edge(obj_, cf, pts, el), 0) << row.version << terminal();
    EXPECT_EQ(cf.kind, row.edge_kind) << row.version;
    EXPECT_EQ(cf.n_points, 1);
    EXPECT_EQ(cf.n_elements, 1);
    cf.block_mode = 23;
    cf.first = 1;
    cf.last = 1;
    cf.first_element = 1;
    cf.last_element = 1;
    ASSERT_EQ(current_file_edge(obj_, cf, pts, el), 0) << row.version << terminal();
    // Item 11 is the last point value that V8.0 stores, so it checks the position just before the
    // place where the layouts part.
    EXPECT_EQ(pts.tangent[0][2], point_value(1, 11)) << row.version;
    EXPECT_EQ(pts.wedge[0], row.wedge) << row.version;
    EXPECT_EQ(el.s1[0], elem_real(1, 1, 1)) << row.version;
    EXPECT_EQ(el.s2[0], row.s2) << row.version;
    EXPECT_EQ(el.s3[0], row.version == 80 ? -1.0 : elem_real(1, 1, 3)) << row.version;
    EXPECT_EQ(el.c1[0], elem_cplx(1, 1, 1)) << row.version;
    EXPECT_EQ(cf.read_left, 0) << row.version;  // every byte consumed, none beyond
    // The next row writes another version to the same path, so this unit must be gone first.
    core::kal_close(cf.unit_read);
  }
}

TEST_F(CurrentFile, WrittenFileReadsBack) {
  write_file(packed_v93("po1", {"first beam", std::string(40, 'b')}));
  CurFile cf = reader(2);
  cf.n_beams = 2;
  // The object holds the name as cut to 32 characters, the form in which the file returns it; this
  // lets the header pass without a warning.
  source("po1").beam_names = {"first beam", std::string(32, 'b')};
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << terminal();
  EXPECT_THAT(terminal(), Not(HasSubstr("WARNING")));
  EXPECT_EQ(source("po1").beam_names[1], std::string(32, 'b'));
  fieldlib::field_type rec;
  fieldlib::field_type_allocate(rec, 3, true);
  scatterers::PtdPoint pts;
  pts.allocate(2);
  PtdElem el;
  el.allocate(2, 2);
  for (int block = 0; block < 4; ++block) {
    cf.block_mode = 1;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0) << terminal();
    cf.block_mode = 2;
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0) << terminal();
    EXPECT_EQ(rec.h[2], electric(3));
    ASSERT_EQ(current_file_surf(obj_, cf, rec), 0) << terminal();
    // For faces the reader itself sets first and last from the file. The second call asks for
    // nothing new and simply gets the next partition, points 4 to 6.
    EXPECT_EQ(cf.first, 4);
    EXPECT_EQ(rec.h[2], core::CVec3{});  // all zero
    // The reduced block stores no positions. The reader clears the currents but leaves rec.points
    // as the first partition filled it, so a caller must not take these for the positions of
    // points 4 to 6.
    EXPECT_EQ(rec.points[2], position(3));  // positions kept
    cf.block_mode = 1;
    ASSERT_EQ(current_file_edge(obj_, cf, pts, el), 0);
    cf.block_mode = 23;
    // For edge data the caller chooses the range. It has to be set here, because the face reads
    // have just left 4 and 6 in first and last.
    cf.first = 1;
    cf.last = 2;
    cf.first_element = 1;
    cf.last_element = 2;
    ASSERT_EQ(current_file_edge(obj_, cf, pts, el), 0);
    EXPECT_EQ(el.c0[el.at(2, 2)], elem_cplx(2, 2, 0));
  }
  EXPECT_EQ(cf.read_left, 0);
}

// ---- header checks ----------------------------------------------------------------

// A V9.1 header with the given face list, one frequency k and one beam "beam".
std::string packed_header(const std::string& name, const std::vector<int>& faces, double k,
                          int version = 91) {
  // The file ends after the header even when faces are listed, which is enough for tests that call
  // the header reader alone.
  Pack p;
  p.ch("KALMO_CURRENTS V9." + std::to_string(version % 10), 32);
  p.i4(static_cast<int>(name.size()));
  p.b += name;
  p.i4(1);
  p.i4(1);
  p.i4(static_cast<int>(faces.size()));
  p.i4(0);
  p.i4(0);
  if (version >= 91) for (int f : faces) p.i4(f);
  p.r8(k);
  p.ch("beam", 32);
  return p.b;
}

TEST_F(CurrentFile, HeaderChecksAgainstTheObject) {
  const double k = kTwoPi * 1e9 / kLight;
  struct Row {
    const char* what;
    // Case does not matter, and a shorter name that begins the object's name, such as po for po1,
    // is accepted. Any other name gives a warning, but the file is still read.
    std::string name;
    std::vector<int> faces;
    std::vector<int> wanted;
    // The rows bracket the tolerance on the wave number: a relative difference of 2e-4 warns
    // whether it is high or low, and 5e-5 passes silently. A mismatch never refuses the file.
    double k_file;
    int status;
    const char* message;  // in the terminal; "" none at all
    // One entry per face in the file, true for a face that was not asked for. Asking for 5 in a
    // file of 3, 5 and 7 gives true, false, true, so the caller can step over the blocks it does
    // not need.
    std::vector<bool> skip;
  } rows[] = {
      {"missing face", "po1", {3, 7}, {5}, k, 1,
       " PO requested on a face, which is not found in the current file.", {}},
      {"no faces in file", "po1", {}, {5}, k, 0, "", {}},
      {"face 5 of 3 5 7", "po1", {3, 5, 7}, {5}, k, 0, "", {true, false, true}},
      {"k high 2e-4", "po1", {5}, {5}, k * (1 + 2e-4), 0,
       " Frequencies found in file do not match the present source object", {false}},
      {"k low 2e-4", "po1", {5}, {5}, k * (1 - 2e-4), 0,
       " Frequencies found in file do not match the present source object", {false}},
      {"k off 5e-5", "po1", {5}, {5}, k * (1 + 5e-5), 0, "", {false}},
      {"name in capitals", "PO1", {5}, {5}, k, 0, "", {false}},
      {"earlier shorter name", "po", {5}, {5}, k, 0, "", {false}},
      {"other name", "xyz", {5}, {5}, k, 0, "Current file was not created with the present source object", {false}},
  };
  for (const Row& row : rows) {
    core::task_increment();  // warnings come once per task: a task per row
    terminal();
    write_file(packed_header(row.name, row.faces, row.k_file));
    CurFile cf = reader(1);
    // These files list no edges, so the edge that reader() asks for by default is withdrawn and
    // each row tests the faces alone.
    cf.n_ptd_edges = 0;
    cf.edge_nos.clear();
    cf.face_nos = row.wanted;
    cf.n_po_faces = static_cast<int>(row.wanted.size());
    source("po1").beam_names = {"beam"};
    EXPECT_EQ(current_file_header(obj_, slot_, cf), row.status) << row.what;
    const std::string t = terminal();
    if (std::string(row.message).empty()) {
      EXPECT_THAT(t, Not(HasSubstr("WARNING"))) << row.what << t;
      EXPECT_THAT(t, Not(HasSubstr("ERROR"))) << row.what << t;
    } else {
      EXPECT_THAT(t, HasSubstr(row.message)) << row.what << t;
    }
    if (row.status != 0) {
      EXPECT_FALSE(core::kal_unit_is_open(cf.unit_read)) << row.what;  // closed on the failure
      EXPECT_THAT(t, HasSubstr("Number of requested PO face: 5")) << row.what;
    } else {
      EXPECT_EQ(cf.skip_face, row.skip) << row.what;
      // The count of requested faces is replaced by the file's: one face asked for in a file of
      // three leaves 3, because a reader has to pass through every stored block.
      EXPECT_EQ(cf.n_po_faces, static_cast<int>(row.faces.size())) << row.what;
      core::kal_close(cf.unit_read);
    }
  }
}

TEST_F(CurrentFile, EachWarningOnlyOncePerTask) {
  const double k = kTwoPi * 1e9 / kLight;
  // Name, frequency and beam name all differ from the object's, so a single header call has reason
  // for three separate warnings.
  write_file(packed_header("other", {1}, 2 * k));
  source("po1").beam_names = {"another"};
  for (int pass = 0; pass < 2; ++pass) {
    CurFile cf = reader(1);
    cf.n_ptd_edges = 0;
    cf.edge_nos.clear();
    ASSERT_EQ(current_file_header(obj_, slot_, cf), 0);
    core::kal_close(cf.unit_read);
    // Put back before the second pass, so that the beam name differs again whatever the header
    // call left in the object; one warning in the count then proves the suppression.
    source("po1").beam_names = {"another"};
  }
  const std::string t = terminal();
  EXPECT_EQ(count_of(t, "Current file was not created with the present source object"), 1) << t;
  EXPECT_EQ(count_of(t, " Frequencies found in file do not match"), 1) << t;
  EXPECT_EQ(count_of(t, " Beam name found in file do not match"), 1) << t;
  // The next task warns again.
  core::task_increment();
  CurFile cf = reader(1);
  cf.n_ptd_edges = 0;
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0);
  EXPECT_EQ(count_of(terminal(), "Current file was not created with the present source object"), 1);
}

TEST_F(CurrentFile, OldVersionsWarnAndVersionNineZeroGivesZeroLists) {
  write_file(packed_version(80));
  CurFile cf = reader(1);
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << terminal();
  const std::string t = terminal();
  EXPECT_THAT(t, HasSubstr(" An old version of the currents file is used as input."));
  EXPECT_THAT(t, HasSubstr("All the PO currents and PTD elements in the file are used independent of"));
  // A file without lists gives one zero per face in place of its number. Nothing can be matched
  // against the requested face 1, so no block is skipped.
  EXPECT_EQ(cf.face_nos, std::vector<int>{0});
  EXPECT_EQ(cf.skip_face, std::vector<bool>{false});
  core::kal_close(cf.unit_read);
  write_file(packed_version(90));
  cf = reader(1);
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << terminal();
  EXPECT_EQ(cf.face_nos, std::vector<int>{0});
  EXPECT_EQ(cf.edge_nos, std::vector<int>{0});
  EXPECT_EQ(cf.skip_edge, std::vector<bool>{false});
}

TEST_F(CurrentFile, EmptyHeaderLeavesEmptyLists) {
  Pack p;
  p.ch("KALMO_CURRENTS V9.3", 32);
  p.i4(3);
  p.b += "po1";
  for (int v : {1, 1, 0, 0, 0}) p.i4(v);
  p.r8(kTwoPi * 1e9 / kLight);
  p.ch("", 32);
  write_file(p.b);
  CurFile cf = reader(1);
  source("po1").beam_names = {""};
  ASSERT_EQ(current_file_header(obj_, slot_, cf), 0) << terminal();
  // Face 1 and edge 1 were asked for, yet a file that holds none is accepted and the requests are
  // replaced by empty lists. Only a list that has entries but lacks the requested face is an
  // error.
  EXPECT_TRUE(cf.face_nos.empty());
  EXPECT_TRUE(cf.edge_nos.empty());
  EXPECT_TRUE(cf.gap_nos.empty());
  EXPECT_EQ(cf.n_po_faces + cf.n_ptd_edges + cf.n_ptd_gaps, 0);
  EXPECT_EQ(cf.read_left, 0);
}

// ---- hostile files -----------------------------------------------------------------

// Reads a whole file as the field of stored currents will: 0, or 1 at the first failure.
int read_everything(int obj, int slot, CurFile cf) {
  // The control record is a copy, so the caller never learns the unit opened here; the tests close
  // it through kal_close_all.
  if (current_file_header(obj, slot, cf) != 0) return 1;
  fieldlib::field_type rec;
  // The buffers fit the packed_v93 fixture exactly: 3 points per partition, and 2 edge points with
  // 2 elements each.
  fieldlib::field_type_allocate(rec, 3, true);
  scatterers::PtdPoint pts;
  pts.allocate(2);
  PtdElem el;
  el.allocate(2, 2);
  for (int fb = 0; fb < cf.n_freq * cf.n_beams; ++fb) {
    for (int f = 0; f < cf.n_po_faces; ++f) {
      cf.block_mode = 1;
      if (current_file_surf(obj, cf, rec) != 0) return 1;
      cf.block_mode = 2;
      for (std::int64_t part = 0; part < cf.n_partitions; ++part) {
        if (current_file_surf(obj, cf, rec) != 0) return 1;
      }
    }
    for (int e = 0; e < cf.n_ptd_edges; ++e) {
      cf.block_mode = 1;
      if (current_file_edge(obj, cf, pts, el) != 0) return 1;
      // The edge header's counts come from the file and may exceed the arrays. They are compared
      // with the allocated sizes before mode 23 fills them.
      if (cf.n_points > pts.capacity || cf.n_elements > el.cap_elements) return 1;
      cf.block_mode = 23;
      cf.first = 1;
      cf.last = cf.n_points;
      cf.first_element = 1;
      cf.last_element = cf.n_elements;
      if (current_file_edge(obj, cf, pts, el) != 0) return 1;
    }
  }
  return 0;
}

TEST_F(CurrentFile, FileCutAnywhereIsRefused) {
  const std::string full = packed_v93("po1", {"first beam", "second"});
  write_file(full);
  CurFile whole = reader(2);
  whole.n_beams = 2;
  source("po1").beam_names = {"first beam", "second"};
  ASSERT_EQ(read_everything(obj_, slot_, whole), 0) << terminal();
  core::kal_close_all();
  // Every length short of the whole file, so every item boundary and inside every item.
  for (std::size_t n = 0; n < full.size(); ++n) {
    // Runs from the empty file to one byte short of the full 3987. The terminal is emptied at each
    // length, so every cut has to produce its own error text.
    write_file(full.substr(0, n));
    CurFile cf = reader(2);
    cf.n_beams = 2;
    source("po1").beam_names = {"first beam", "second"};
    EXPECT_EQ(read_everything(obj_, slot_, cf), 1) << "cut at " << n;
    const std::string t = terminal();
    EXPECT_THAT(t, HasSubstr("ERROR")) << "cut at " << n;
    core::kal_close_all();
  }
  // The header cut inside is reported as the end of the file, with its file name.
  write_file(full.substr(0, 50));
  // The cut at 50 falls inside the third count: the counts start at byte 39, after 32 + 4 + 3, and
  // the third takes bytes 47 to 50.
  CurFile cf = reader(2);
  EXPECT_EQ(current_file_header(obj_, slot_, cf), 1);
  const std::string t = terminal();
  EXPECT_THAT(t, HasSubstr("End-of-file encountered when reading file with currents"));
  EXPECT_THAT(t, HasSubstr("File name: " + path_.string()));
  EXPECT_FALSE(core::kal_unit_is_open(cf.unit_read));
}

TEST_F(CurrentFile, CorruptCountsAreRefusedBeforeUse) {
  const std::string full = packed_v93("po1", {"first beam", "second"});
  // Offsets of items in the fixture (name of 3 characters).
  const std::size_t n_freq_at = 32 + 4 + 3;
  // Comes to 39 + 20 + 8 + 16 + 64 = 147, where the first face header begins. From there last_at
  // is 275 and edge_at 603; a change to the fixture's layout must be followed in all of these
  // sums.
  const std::size_t body = n_freq_at + 20 + 8 + 16 + 64;  // counts, lists, wave numbers, beams
  const std::size_t last_at = body + 32 + 12 + 8 + 4 + 64 + 8;
  const std::size_t edge_at = body + 32 + 12 + 8 + 4 + 64 + (24 + 3 * (24 + 24 + 48)) + 24;
  auto with_i4 = [&](std::size_t at, std::int32_t v) {
    std::string b = full;
    // The shift is done on the unsigned value, so -1 gives four bytes of ff and the low byte goes
    // first, as in the file.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    return b;
  };
  auto with_i8 = [&](std::size_t at, std::int64_t v) {
    std::string b = full;
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xff);
    return b;
  };
  // Guards the offset sums: if they were off, the rows below would damage other items than the
  // ones they name.
  ASSERT_EQ(full.substr(edge_at, 4), "edge");
  struct Row {
    const char* what;
    std::string bytes;
    // A last point of 2^60 shows why the range check has to come before any size is computed:
    // times 24 bytes for a position it no longer fits in 64 bits.
    const char* message;
  } rows[] = {
      {"n_freq 2^31-1", with_i4(n_freq_at, std::numeric_limits<std::int32_t>::max()), "Corrupted current file"},
      {"negative beams", with_i4(n_freq_at + 4, -1), "Corrupted current file"},
      {"name length 133", with_i4(32, 133), "Corrupted current file"},
      {"last beyond max_points", with_i8(last_at, 4), "Corrupted current file"},
      {"last huge", with_i8(last_at, std::int64_t(1) << 60), "Corrupted current file"},
      {"n_elements huge", with_i4(edge_at + 36, 1 << 30), "Corrupted current file"},
      {"n_points negative", with_i4(edge_at + 32, -5), "Corrupted current file"},
      {"bad magic", "KALMO_CURRENTS V9.4" + full.substr(19), "Wrong format of currents file"},
  };
  for (const Row& row : rows) {
    write_file(row.bytes);
    CurFile cf = reader(2);
    cf.n_beams = 2;
    source("po1").beam_names = {"first beam", "second"};
    EXPECT_EQ(read_everything(obj_, slot_, cf), 1) << row.what;
    EXPECT_THAT(terminal(), HasSubstr(row.message)) << row.what;
    core::kal_close_all();
  }
}

// A value of a block that is not finite marks a damaged file: magnetic
// currents of a face of current type 3 and the wedge angle of a PTD point as
// much as the electric currents and positions.
TEST_F(CurrentFile, ValuesThatAreNotFiniteAreRefused) {
  const std::string full = packed_v93("po1", {"first beam", "second"}, 3);
  // Offsets of items in the fixture (name of 3 characters).
  const std::size_t body = 32 + 4 + 3 + 20 + 8 + 16 + 64;  // to the first face header
  // The first point value is at 147 + 120 + 24 = 291. The magnetic currents then begin at 291 +
  // 288 = 579, and the 8 bytes before them are the last imaginary part of the electric currents.
  const std::size_t points = body + 32 + 12 + 8 + 4 + 64 + 24;  // the values of the first block
  const std::size_t magnetic = points + 3 * (24 + 24 + 48);
  const std::size_t edge_at = magnetic + 3 * 48 + 24;
  // The wedge angle is item 12 of its point, so the 40 bytes of the edge header and 12 reals lie
  // before it: 747 + 40 + 96 = 883.
  const std::size_t wedge_at = edge_at + 32 + 8 + 12 * 8;  // the wedge angle of PTD point 1
  ASSERT_EQ(full.substr(edge_at, 4), "edge");
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  auto with_r8 = [&](std::size_t at, double v) {
    std::string b = full;
    std::memcpy(b.data() + at, &v, 8);
    return b;
  };
  struct Row {
    const char* what;
    std::string bytes;
    // The undamaged row expects 0. It shows that a face of current type 3 reads well, so the
    // refusals in the other rows are due to the one value changed.
    int status;
  } rows[] = {
      {"the file as written", full, 0},
      {"NaN magnetic current, first real part", with_r8(magnetic, nan), 1},
      {"infinite magnetic current, last imaginary part", with_r8(magnetic + 3 * 48 - 8, -inf), 1},
      {"NaN electric current of a face with magnetic currents", with_r8(magnetic - 8, nan), 1},
      {"NaN wedge angle", with_r8(wedge_at, nan), 1},
      {"infinite wedge angle", with_r8(wedge_at, inf), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    write_file(row.bytes);
    CurFile cf = reader(2);
    cf.n_beams = 2;
    source("po1").beam_names = {"first beam", "second"};
    EXPECT_EQ(read_everything(obj_, slot_, cf), row.status);
    const std::string t = terminal();
    if (row.status == 0) {
      EXPECT_THAT(t, Not(HasSubstr("ERROR")));
    } else {
      EXPECT_THAT(t, HasSubstr("Corrupted current file"));
    }
    core::kal_close_all();
  }
}

// ---- frequency lines ------------------------------------------------------------------

TEST(CurrentFileLines, FrequencyLines) {
  struct Row {
    int index;
    // The unit changes at each factor of 1000: 999 stays in Hz, and exactly 1e6 is 1.000 MHz, not
    // 1000.000 KHz. The index fills three columns and a longer one such as 1000 pushes the rest to
    // the right.
    double hz;
    const char* line;
  } rows[] = {
      {1, 10.0, " Frequency number  1 :  10.000 Hz"},
      {2, 5e9, " Frequency number  2 :   5.000 GHz"},
      {3, 1e6, " Frequency number  3 :   1.000 MHz"},
      {4, 1e12, " Frequency number  4 :   1.000 THz"},
      {5, 999.0, " Frequency number  5 : 999.000 Hz"},
      {6, 2.5e3, " Frequency number  6 :   2.500 KHz"},
      {1000, 1e9, " Frequency number1000 :   1.000 GHz"},
  };
  for (const Row& row : rows) {
    // The function gets a wave number and has to recover the frequency, so the rows at exact
    // powers of 1000 also check that rounding on the way does not drop them into the smaller unit.
    EXPECT_EQ(cur_file_frequency_line(row.index, kTwoPi * row.hz / kLight), row.line) << row.hz;
  }
}

}  // namespace
}  // namespace vexil::po::test
