// The current set and its file: the currents files of a PO and of a PO plus
// PTD run (two frequencies, two beams) are byte for byte the golden files and
// read back as a set write the same bytes again; a
// set built in memory (a Hertzian dipole and its magnetic dual, a uniformly
// lit disc) radiates the closed-form fields with no file at all; currents
// over the memory budget are streamed from the file and give the same field
// bit for bit, on one thread and on all.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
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
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "po" / "data";
};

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
    EXPECT_TRUE(file_bytes(files_[c.file]) == golden) << c.golden;
  }
}

TEST_F(CurrentSetFiles, FileReadAsASetWritesBackTheSameBytes) {
  for (const char* po : {"po", "both"}) {
    ASSERT_EQ(compute(po), 0) << terminal();
    const std::string written = file_bytes(current(po).currents_file);
    CurrentRecord& cur = current(po);
    CurFile cf;
    cf.n_freq = 2;
    cf.n_beams = 2;
    cf.wave_nos = {kTwoPi, kTwoPi * 1.5};
    cf.n_po_faces = cur.face_count;
    cf.face_nos = cur.face_list;
    cf.n_ptd_edges = cur.po_data->n_ptd_edges;
    cf.edge_nos = cur.po_data->edge_list;
    CurrentSet set;
    ASSERT_EQ(current_file_read_set(number_of(po), slot_of(po), cf, set), 0) << terminal();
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

}  // namespace
}  // namespace vexil::po::test
