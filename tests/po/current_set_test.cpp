// The current set and its file: the currents files of a PO and of a PO plus
// PTD run (two frequencies, two beams) are byte for byte the golden files and
// read back as a set write the same bytes again; a
// set built in memory (a Hertzian dipole and its magnetic dual, a uniformly
// lit disc) radiates the closed-form fields with no file at all; currents
// over the memory budget are streamed from the file and give the same field
// bit for bit, on one thread and on all.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "po/current_field.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "sources/source_interface.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po_support.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CurrentSetFiles : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ptd_reset();
    current_field_reset();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "lam12 frequency(frequency_list: sequence(0.299792458 GHz, 0.449688687 GHz))\n"
                           "tilt coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -0.9, z: 0.1))\n"
                           "flat paraboloid(focal_length: 1e12 m)\n"
                           "plate reflector(coor_sys: ref(cs), surface: ref(flat), rim: ref(circle))\n"
                           "pw plane_wave(frequency: ref(lam12), coor_sys: ref(tilt), aperture_radius: 1 m)\n"
                           "po po_single_face_scatterer(frequency: ref(lam12), scatterer: ref(plate), method: po)\n"
                           "both po_single_face_scatterer(frequency: ref(lam12), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"),
              0)
        << terminal();
    // Two beams of the source, named.
    source("pw").n_beams = 2;
    source("pw").beam_names = {"first", "second"};
    for (const char* name : {"po", "both"}) {
      own_file(name, "vexil_curset_");
      current(name).po_data->po_counts = {9, 14};
      current(name).po_data->total_ptd_points = 30;
    }
  }
  // Reads the object's currents file (two frequencies, two beams) as a set.
  int read_set(const std::string& po, CurrentSet& set) {
    CurrentRecord& cur = current(po);
    CurFile cf;
    cf.n_freq = 2;
    cf.n_beams = 2;
    cf.wave_nos = {kTwoPi, kTwoPi * 1.5};
    cf.n_po_faces = cur.face_count;
    cf.face_nos = cur.face_list;
    cf.n_ptd_edges = cur.po_data->n_ptd_edges;
    cf.edge_nos = cur.po_data->edge_list;
    return current_file_read_set(number_of(po), slot_of(po), cf, set);
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "po" / "data";
};

// Values of two sets read from files agree within a relative 1e-11 of each
// array's largest magnitude; counts, numbers, kinds and names exactly.
template <class T>
void expect_close(const std::vector<T>& a, const std::vector<T>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  double scale = 0.0;
  for (const T& v : a) scale = std::max(scale, std::abs(v));
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_LE(std::abs(a[i] - b[i]), 1e-11 * scale) << what << " [" << i << "]";
  }
}

// Vectors against the largest magnitude of any component, so a component
// that is zero but for rounding is held to the vectors' scale.
[[maybe_unused]] void expect_close(const std::vector<core::Vec3>& a, const std::vector<core::Vec3>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  double scale = 0.0;
  for (const auto& v : a) {
    for (int c = 0; c < 3; ++c) scale = std::max(scale, std::abs(v[c]));
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_LE(std::abs(a[i][c] - b[i][c]), 1e-11 * scale) << what << " [" << i << "] component " << c;
    }
  }
}

[[maybe_unused]] void expect_sets_close(const CurrentSet& a, const CurrentSet& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.n_freq, b.n_freq);
  EXPECT_EQ(a.n_beams, b.n_beams);
  EXPECT_EQ(a.face_nos, b.face_nos);
  EXPECT_EQ(a.edge_nos, b.edge_nos);
  EXPECT_EQ(a.gap_nos, b.gap_nos);
  EXPECT_EQ(a.beam_names, b.beam_names);
  expect_close(a.wave_nos, b.wave_nos, "wave numbers");
  ASSERT_EQ(a.beams.size(), b.beams.size());
  for (std::size_t n = 0; n < a.beams.size(); ++n) {
    const BeamCurrents& x = a.beams[n];
    const BeamCurrents& y = b.beams[n];
    const std::string beam = "beam entry " + std::to_string(n);
    ASSERT_EQ(x.faces.size(), y.faces.size()) << beam;
    for (std::size_t f = 0; f < x.faces.size(); ++f) {
      const FaceCurrents& p = x.faces[f];
      const FaceCurrents& q = y.faces[f];
      const std::string face = beam + " face " + std::to_string(f);
      EXPECT_EQ(p.kind, q.kind) << face;
      EXPECT_EQ(std::tie(p.current_type, p.po1, p.po2, p.max_points, p.n_partitions),
                std::tie(q.current_type, q.po1, q.po2, q.max_points, q.n_partitions))
          << face;
      expect_close(std::vector<std::complex<double>>(p.coef.begin(), p.coef.end()),
                   std::vector<std::complex<double>>(q.coef.begin(), q.coef.end()), face + " coefficients");
      ASSERT_EQ(p.blocks.size(), q.blocks.size()) << face;
      for (std::size_t k = 0; k < p.blocks.size(); ++k) {
        const FaceBlock& u = p.blocks[k];
        const FaceBlock& v = q.blocks[k];
        const std::string block = face + " block " + std::to_string(k);
        EXPECT_EQ(std::tie(u.first, u.last, u.all_zero), std::tie(v.first, v.last, v.all_zero)) << block;
        expect_close(u.x, v.x, block + " x");
        expect_close(u.y, v.y, block + " y");
        expect_close(u.z, v.z, block + " z");
        expect_close(u.nx, v.nx, block + " nx");
        expect_close(u.ny, v.ny, block + " ny");
        expect_close(u.nz, v.nz, block + " nz");
        for (int c = 0; c < 3; ++c) {
          expect_close(u.jr[c], v.jr[c], block + " Jr");
          expect_close(u.ji[c], v.ji[c], block + " Ji");
          expect_close(u.mr[c], v.mr[c], block + " Mr");
          expect_close(u.mi[c], v.mi[c], block + " Mi");
        }
      }
    }
    ASSERT_EQ(x.edges.size(), y.edges.size()) << beam;
    for (std::size_t e = 0; e < x.edges.size(); ++e) {
      const EdgeCurrents& p = x.edges[e];
      const EdgeCurrents& q = y.edges[e];
      const std::string edge = beam + " edge " + std::to_string(e);
      EXPECT_EQ(std::tie(p.kind, p.number, p.n_points, p.n_elements),
                std::tie(q.kind, q.number, q.n_points, q.n_elements))
          << edge;
      expect_close(p.points.position, q.points.position, edge + " positions");
      expect_close(p.points.face_direction, q.points.face_direction, edge + " face directions");
      expect_close(p.points.face_normal, q.points.face_normal, edge + " face normals");
      expect_close(p.points.tangent, q.points.tangent, edge + " tangents");
      expect_close(p.points.wedge, q.points.wedge, edge + " wedges");
      expect_close(p.points.weight, q.points.weight, edge + " weights");
      expect_close(p.elements.s0, q.elements.s0, edge + " s0");
      expect_close(p.elements.s1, q.elements.s1, edge + " s1");
      expect_close(p.elements.s2, q.elements.s2, edge + " s2");
      expect_close(p.elements.s3, q.elements.s3, edge + " s3");
      expect_close(p.elements.c0, q.elements.c0, edge + " c0");
      expect_close(p.elements.c1, q.elements.c1, edge + " c1");
    }
  }
}

// The golden files are written by the reference build (no fused multiply-add).
// A build that fuses rounds the last bit of some currents differently, so
// there the written and the golden file are compared as the sets they hold:
// layout and counts exactly, values within rounding.
TEST_F(CurrentSetFiles, RunsWriteTheGoldenFiles) {
  const struct {
    const char* object;
    std::size_t file;
    const char* golden;
  } cases[] = {{"po", 0, "currents_po.cur"}, {"both", 1, "currents_po_ptd.cur"}};
  for (const auto& c : cases) {
    ASSERT_EQ(compute(c.object), 0) << terminal();
    const std::string golden = file_bytes(data_ / c.golden);
    ASSERT_FALSE(golden.empty()) << c.golden;
    const std::string written = file_bytes(files_[c.file]);
#ifndef __FMA__
    EXPECT_TRUE(written == golden) << c.golden;
#else
    ASSERT_EQ(written.size(), golden.size()) << c.golden;
    CurrentRecord& cur = current(c.object);
    CurrentSet ours, theirs;
    ASSERT_EQ(read_set(c.object, ours), 0) << terminal();
    const std::string kept = cur.currents_file;
    own_file(c.object, "vexil_curset_golden_");
    {
      std::ofstream out(cur.currents_file, std::ios::binary);
      out << golden;
    }
    ASSERT_EQ(read_set(c.object, theirs), 0) << terminal();
    cur.currents_file = kept;
    expect_sets_close(ours, theirs);
#endif
  }
}

TEST_F(CurrentSetFiles, FileReadAsASetWritesBackTheSameBytes) {
  for (const char* po : {"po", "both"}) {
    ASSERT_EQ(compute(po), 0) << terminal();
    const std::string written = file_bytes(current(po).currents_file);
    CurrentRecord& cur = current(po);
    CurrentSet set;
    ASSERT_EQ(read_set(po, set), 0) << terminal();
    ASSERT_EQ(set.beams.size(), 4u);
    EXPECT_EQ(set.name, po);
    EXPECT_EQ(set.beam_names, (std::vector<std::string>{"first", "second"}));
    const BeamCurrents& last = *set.at(2, 2);
    ASSERT_EQ(last.faces.size(), 1u);
    EXPECT_EQ(last.faces[0].blocks.size(), static_cast<std::size_t>(last.faces[0].n_partitions));
    EXPECT_EQ(last.edges.size(), std::string(po) == "both" ? 1u : 0u);
    // The set written to a file of its own.
    const std::string kept = cur.currents_file;
    own_file(po, "vexil_curset_copy_");
    ASSERT_EQ(current_file_write_set(number_of(po), slot_of(po), set, true), 0) << terminal();
    EXPECT_TRUE(file_bytes(cur.currents_file) == written) << po;
    cur.currents_file = kept;
  }
}

// Far-field directions in the plane of azimuth phi.
fieldlib::field_type directions(const std::vector<double>& theta, double phi) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, static_cast<int>(theta.size()));
  r.n_points = static_cast<int>(theta.size());
  r.near_far_flag = 2;
  r.e_h = 3;
  for (std::size_t i = 0; i < theta.size(); ++i) {
    r.points[i] = {std::sin(theta[i]) * std::cos(phi), std::sin(theta[i]) * std::sin(phi), std::cos(theta[i])};
  }
  return r;
}

using cplx = std::complex<double>;
const cplx j1{0.0, 1.0};

cplx along(const core::CVec3& v, const core::Vec3& d) { return v[0] * d[0] + v[1] * d[1] + v[2] * d[2]; }

// A block's memory is what its arrays hold, room not in use included: a
// block made in the arrays of a larger one counts them whole, so that the
// budget of a set sees what it holds.
TEST(CurrentSetBlocks, BytesCountTheArraysRoomAsWell) {
  FaceBlock block;
  block.resize(10, true, true, false);
  EXPECT_EQ(block.bytes(), 12u * 10 * sizeof(double));  // positions, normals, J in real and imaginary parts
  block.reserve(1000, true, true, true);
  block.resize_for_overwrite(10, true, true, false);
  EXPECT_EQ(block.size(), 10);
  EXPECT_EQ(block.bytes(), (12u * 1000 + 6u * 1000) * sizeof(double));
}

TEST(CurrentSetField, DipoleAndItsDualInOneSetGiveTheClosedForm) {
  // Face 1: J = z at the origin; face 2: M = z at the origin. Far field (per
  // unit factor): J gives E = j sin(theta) theta-hat, M gives E = -j sin(theta) phi-hat.
  BeamCurrents beam;
  for (int type : {1, 2}) {
    FaceCurrents face;
    face.current_type = type;
    face.n_partitions = 1;
    face.max_points = 1;
    FaceBlock b;
    b.resize(1, false, type == 1, type == 2);
    b.last = 1;
    (type == 1 ? b.jr : b.mr)[2][0] = 1.0;
    face.blocks.push_back(b);
    beam.faces.push_back(face);
  }
  const std::vector<double> theta{0.3, 1.0, 1.5707963267948966, 2.5};
  const double phi = 0.7;
  auto rec = directions(theta, phi);
  ASSERT_EQ(current_set_field(0, beam, 2.0, {1.0, 0.0}, rec), 0);
  for (std::size_t i = 0; i < theta.size(); ++i) {
    const double t = theta[i];
    const core::Vec3 th{std::cos(t) * std::cos(phi), std::cos(t) * std::sin(phi), -std::sin(t)};
    const core::Vec3 ph{-std::sin(phi), std::cos(phi), 0.0};
    EXPECT_NEAR(std::abs(along(rec.e[i], th) - j1 * std::sin(t)), 0.0, 1e-12) << t;
    EXPECT_NEAR(std::abs(along(rec.e[i], ph) + j1 * std::sin(t)), 0.0, 1e-12) << t;
  }
}

TEST(CurrentSetField, UniformDiscGivesTheAiryPattern) {
  // J = x-hat over a disc of radius a = 2 (k = 2 pi: two wavelengths), sampled
  // by the polar midpoint rule in two partitions. Its far field is
  // E . theta-hat = -j I cos(theta) cos(phi), I = pi a^2 2 J1(v) / v, v = k a sin(theta).
  const double a = 2.0, k = 6.283185307179586;
  const int nr = 60, np = 120;
  FaceCurrents face;
  face.n_partitions = 2;
  face.max_points = nr * np / 2;
  for (int part = 0; part < 2; ++part) {
    FaceBlock b;
    b.resize(nr * np / 2, false, true, false);
    b.first = 1 + part * nr * np / 2;
    b.last = (part + 1) * nr * np / 2;
    int q = 0;
    for (int ir = part * nr / 2; ir < (part + 1) * nr / 2; ++ir) {
      const double r = (ir + 0.5) * a / nr;
      for (int ip = 0; ip < np; ++ip, ++q) {
        const double p = (ip + 0.5) * 6.283185307179586 / np;
        b.x[q] = r * std::cos(p);
        b.y[q] = r * std::sin(p);
        b.jr[0][q] = r * (a / nr) * (6.283185307179586 / np);
      }
    }
    face.blocks.push_back(b);
  }
  BeamCurrents beam;
  beam.faces.push_back(face);
  std::vector<double> theta;
  for (int i = 0; i <= 40; ++i) theta.push_back(i * 0.02);
  auto rec = directions(theta, 0.0);
  ASSERT_EQ(current_set_field(0, beam, k, {1.0, 0.0}, rec), 0);
  const double peak = 3.141592653589793 * a * a;
  for (std::size_t i = 0; i < theta.size(); ++i) {
    const double v = k * a * std::sin(theta[i]);
    const double airy = v < 1e-12 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, v) / v;
    const core::Vec3 th{std::cos(theta[i]), 0.0, -std::sin(theta[i])};
    const cplx expected = -j1 * peak * airy * std::cos(theta[i]);
    EXPECT_NEAR(std::abs(along(rec.e[i], th) - expected) / peak, 0.0, 1e-4) << theta[i];
  }
}

class CurrentSetStreaming : public CurrentSetFiles {
 protected:
  void TearDown() override {
    current_set_set_budget(0);
    current_field_reset();
    CurrentSetFiles::TearDown();
  }
  // The field of the object's currents, frequency 2, beam 2, at a cut of 91 directions.
  fieldlib::field_type field(const std::string& po) {
    std::vector<double> theta;
    for (int i = 0; i <= 90; ++i) theta.push_back(i * 0.0349);
    auto r = directions(theta, 0.4);
    current_field_reset();  // each request loads again
    EXPECT_EQ(sources::field(number_of(po), number_of("lam12"), 2, 2, {0.5, -1.0}, r), 0) << terminal();
    return r;
  }
};

TEST_F(CurrentSetStreaming, StreamedAndInMemoryFieldsAreBitIdenticalOnOneAndAllThreads) {
  const int all = omp_get_max_threads();
  for (const char* po : {"po", "both"}) {
    // 25 000 points a beam: three partitions, about 1.8 MB of samples.
    current(po).po_data->po_counts = {150, 170};
    current(po).po_data->total_ptd_points = 200;
    ASSERT_EQ(compute(po), 0) << terminal();
    // From the set the run left, then from the file loaded whole, then
    // streamed from the file under a budget of 1 MB.
    std::vector<fieldlib::field_type> results;
    for (int path = 0; path < 3; ++path) {
      if (path == 1) current_set_forget();
      current_set_set_budget(path == 2 ? std::size_t{1} << 20 : 0);
      for (int threads : {1, std::max(all, 4)}) {
        omp_set_num_threads(threads);
        results.push_back(field(po));
        EXPECT_EQ(current_field_streamed(), path == 2) << po << " " << path;
      }
    }
    omp_set_num_threads(all);
    for (std::size_t i = 1; i < results.size(); ++i) {
      EXPECT_TRUE(results[i].e == results[0].e) << po << " " << i;
      EXPECT_TRUE(results[i].h == results[0].h) << po << " " << i;
    }
    double peak = 0.0;
    for (const auto& v : results[0].e) peak = std::max(peak, std::abs(v[0]) + std::abs(v[1]));
    EXPECT_GT(peak, 1.0) << po;
  }
}

// The set a run kept is radiated where it stands: the field's load holds no
// blocks of it, in the global frame and in a tilted one (blocks moved to the
// global frame a batch at a time), and gives the field of the file bit for
// bit. A load from the file gets what the budget leaves beside a kept set of
// another object: the two together stay within the budget, streamed when the
// rest is too small, with the same field.
TEST_F(CurrentSetStreaming, AKeptSetIsRadiatedInPlaceAndTheBudgetBoundsKeptAndLoadedTogether) {
  const int all = omp_get_max_threads();
  for (const int tilted : {0, 1}) {
    source("po").coor_sys = tilted ? number_of("tilt") : 0;
    current("po").po_data->po_counts = {150, 170};
    current("po").po_data->total_ptd_points = 200;
    current("both").po_data->po_counts = {120, 150};
    current("both").po_data->total_ptd_points = 200;
    ASSERT_EQ(compute("po"), 0) << terminal();
    ASSERT_NE(current_set_kept(number_of("po")), nullptr);
    std::vector<fieldlib::field_type> results;
    for (int threads : {1, std::max(all, 4)}) {
      omp_set_num_threads(threads);
      results.push_back(field("po"));
      EXPECT_EQ(current_field_loaded_bytes(), 0u) << tilted;
      EXPECT_FALSE(current_field_streamed()) << tilted;
    }
    omp_set_num_threads(all);
    // The same field from the file, loaded whole.
    current_set_forget();
    results.push_back(field("po"));
    const std::size_t whole = current_field_loaded_bytes();
    EXPECT_GT(whole, 0u) << tilted;
    // Another object's set kept beside the load: a budget with room for the
    // beam loads it whole, one with room for half of it streams.
    ASSERT_EQ(compute("both"), 0) << terminal();
    const std::size_t kept = current_set_kept_bytes();
    ASSERT_GT(kept, 0u);
    for (const std::size_t room : {whole + 4096, whole / 2}) {
      current_set_set_budget(kept + room);
      results.push_back(field("po"));
      EXPECT_EQ(current_field_streamed(), room < whole) << tilted << " " << room;
      EXPECT_LE(current_set_kept_bytes() + current_field_loaded_bytes(), kept + room) << tilted;
      EXPECT_EQ(current_set_kept_bytes(), kept);
    }
    current_set_set_budget(0);
    for (std::size_t i = 1; i < results.size(); ++i) {
      EXPECT_TRUE(results[i].e == results[0].e && results[i].h == results[0].h) << tilted << " " << i;
    }
    double peak = 0.0;
    for (const auto& v : results[0].e) peak = std::max(peak, std::abs(v[0]) + std::abs(v[1]));
    EXPECT_GT(peak, 1.0) << tilted;
  }
}

// A request after the kept set was forgotten or replaced loads again, never
// radiating what the view of the old set pointed at.
TEST_F(CurrentSetStreaming, AViewOfAKeptSetEndsWithTheSet) {
  current("po").po_data->po_counts = {40, 50};
  ASSERT_EQ(compute("po"), 0) << terminal();
  std::vector<double> theta;
  for (int i = 0; i <= 30; ++i) theta.push_back(i * 0.05);
  auto request = [&]() {
    auto r = directions(theta, 0.4);
    EXPECT_EQ(sources::field(number_of("po"), number_of("lam12"), 2, 2, {0.5, -1.0}, r), 0) << terminal();
    return r;
  };
  current_field_reset();
  const auto first = request();
  const int copies = current_field_copies();
  const auto again = request();
  EXPECT_EQ(current_field_copies(), copies);  // the view is reused
  current_set_forget();
  const auto from_file = request();
  EXPECT_EQ(current_field_copies(), copies + 1);
  EXPECT_GT(current_field_loaded_bytes(), 0u);
  EXPECT_TRUE(first.e == again.e && first.e == from_file.e && first.h == from_file.h);
}

}  // namespace
}  // namespace vexil::po::test
