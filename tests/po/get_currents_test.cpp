// The get-currents computation: PO currents of a plane wave on a flat
// reflector against J = 2c (n x H) with the incident field taken from the
// source at the stored points, the storage frame of an object with its own
// coordinate system, the order and size of the blocks, 1 thread against all,
// a failed run that leaves the previous file untouched and the timers
// balanced, and the set-up of faces and edges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "core/timer_tree.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "po/get_currents_run.hpp"
#include "po/po_currents_loops.hpp"
#include "po/po_object.hpp"
#include "file_size_limit.hpp"
#include "po_support.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using cplx = std::complex<double>;

// One block of stored currents as read back.
struct Block {
  std::vector<core::Vec3> points, normals;
  std::vector<core::CVec3> j;
};
struct Face {
  int po1 = 0, po2 = 0, max_points = 0;
  std::int64_t n_partitions = 0;
  std::vector<Block> blocks;
};

class GetCurrents : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "lam1 frequency(frequency_list: sequence(0.299792458 GHz))\n"
                           "lam12 frequency(frequency_list: sequence(0.299792458 GHz, 0.599584916 GHz))\n"
                           "down coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
                           "moved coor_sys(origin: struct(x: 1 m, y: -2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
                           "y_axis: struct(x: 0, y: 0, z: 1))\n"
                           "flat paraboloid(focal_length: 1e12 m)\n"
                           "plate reflector(coor_sys: ref(cs), surface: ref(flat), rim: ref(circle))\n"
                           "pw plane_wave(frequency: ref(lam1), coor_sys: ref(down), aperture_radius: 1 m)\n"
                           "pw12 plane_wave(frequency: ref(lam12), coor_sys: ref(down), aperture_radius: 1 m)\n"
                           "p po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n"
                           "p12 po_single_face_scatterer(frequency: ref(lam12), scatterer: ref(plate), method: po)\n"),
              0)
        << terminal();
    path_ = fs::temp_directory_path() / ("vexil_po_run_" + std::to_string(::getpid()) + ".cur");
    for (const char* name : {"p", "p12"}) current(name).currents_file = path_.string();
    terminal();
    result();
  }
  void TearDown() override {
    core::kal_close_all();
    fs::remove(path_);
    PoTest::TearDown();
  }
  int run(const std::string& po, const std::vector<std::string>& srcs) {
    std::vector<int> list;
    for (const std::string& s : srcs) list.push_back(number_of(s));
    return current_get_currents(number_of(po), static_cast<int>(list.size()), list);
  }
  std::string bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every face block of the file, frequencies and beams in file order.
  std::vector<Face> read_back(const std::string& po, int n_freq) {
    std::vector<Face> faces;
    CurFile cf;
    cf.read_flag = true;
    cf.check_flag = true;  // the file's counts and lists become the reader's
    cf.n_freq = n_freq;
    for (int i = 1; i <= n_freq; ++i) cf.wave_nos.push_back(kTwoPi * i);  // 1 m, 0.5 m
    cf.n_beams = 1;
    cf.n_po_faces = 1;
    cf.face_nos = {1};
    if (current_file_header(number_of(po), slot_of(po), cf) != 0) {
      ADD_FAILURE() << terminal();
      return faces;
    }
    EXPECT_EQ(cf.n_freq, n_freq);
    fieldlib::field_type rec;
    fieldlib::field_type_allocate(rec, kSizePo, true);
    for (int fb = 0; fb < cf.n_freq * cf.n_beams; ++fb) {
      for (int f = 0; f < cf.n_po_faces; ++f) {
        Face face;
        cf.block_mode = 1;
        if (current_file_surf(number_of(po), cf, rec) != 0) return faces;
        face.po1 = cf.po1;
        face.po2 = cf.po2;
        face.max_points = cf.max_points;
        face.n_partitions = cf.n_partitions;
        cf.block_mode = 2;
        for (std::int64_t part = 0; part < cf.n_partitions; ++part) {
          if (current_file_surf(number_of(po), cf, rec) != 0) return faces;
          Block b;
          b.points.assign(rec.points.begin(), rec.points.begin() + rec.n_points);
          b.normals.assign(rec.aux.begin(), rec.aux.begin() + rec.n_points);
          b.j.assign(rec.h.begin(), rec.h.begin() + rec.n_points);
          face.blocks.push_back(std::move(b));
        }
        faces.push_back(std::move(face));
      }
    }
    core::kal_close(cf.unit_read);
    return faces;
  }
  fs::path path_;
};

TEST_F(GetCurrents, PlaneWaveOnAFlatReflectorGivesTwoNCrossH) {
  current("p").po_data->po_counts = {6, 8};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::vector<Face> faces = read_back("p", 1);
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_FALSE(faces[0].blocks.empty());
  EXPECT_EQ(faces[0].po1, 6);
  EXPECT_EQ(faces[0].po2, 8);
  int checked = 0;
  for (const Block& b : faces[0].blocks) {
    // The incident field at the stored points, asked of the source afresh.
    const int n = static_cast<int>(b.points.size());
    fieldlib::field_type inc;
    fieldlib::field_type_allocate(inc, n, true);
    inc.n_points = n;
    inc.near_far_flag = 1;
    inc.n_aux = 1;
    inc.e_h = 3;
    for (int i = 0; i < n; ++i) {
      inc.points[i] = b.points[i];
      inc.aux[i] = b.normals[i];
    }
    ASSERT_EQ(sources::field(number_of("pw"), number_of("lam1"), 1, 1, {1, 0}, inc), 0) << terminal();
    for (int i = 0; i < n; ++i) {
      const core::Vec3& w = b.normals[i];
      // A flat plate: the weighted normal is w z, H along y.
      EXPECT_NEAR(w[0], 0.0, 1e-12 * std::abs(w[2]));
      EXPECT_NEAR(w[1], 0.0, 1e-12 * std::abs(w[2]));
      const cplx h0 = inc.h[i][1];
      EXPECT_NEAR(std::abs(inc.h[i][0]) + std::abs(inc.h[i][2]), 0.0, 1e-15);
      // At 1 m wavelength 2c = k^2 / (2 pi) = 2 pi: J = 2 pi (w x H) component by component.
      const cplx full[3] = {6.283185307179586 * (w[1] * inc.h[i][2] - w[2] * inc.h[i][1]),
                            6.283185307179586 * (w[2] * inc.h[i][0] - w[0] * inc.h[i][2]),
                            6.283185307179586 * (w[0] * inc.h[i][1] - w[1] * inc.h[i][0])};
      const cplx jx = -6.283185307179586 * w[2] * h0;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(std::abs(b.j[i][k] - full[k]), 0.0, 1e-13 * std::abs(jx)) << i;
      }
      // On the plate (slopes below 1e-12): J = -2 pi w H0 x.
      EXPECT_NEAR(std::abs(b.j[i][0] - jx), 0.0, 1e-13 * std::abs(jx)) << i;
      EXPECT_NEAR(std::abs(b.j[i][1]) + std::abs(b.j[i][2]), 0.0, 1e-11 * std::abs(jx)) << i;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

TEST_F(GetCurrents, MagneticCurrentsFormula) {
  // M = -2c (n x E) and J = 2c (n x H) for arbitrary vectors, against the cross
  // product written out here; the power is ½ Re(J . conj(E)) summed over points.
  fieldlib::field_type rec;
  fieldlib::field_type_allocate(rec, 3, true);
  const double c = 0.75;
  std::vector<core::CVec3> e0, h0;
  for (int i = 0; i < 3; ++i) {
    rec.aux[i] = {0.3 * i - 0.2, 1.0 - 0.1 * i, 0.5 + i};
    rec.e[i] = {cplx(1 + i, -2), cplx(0.5, i), cplx(-i, 0.25)};
    rec.h[i] = {cplx(-1, i), cplx(2 - i, 0.5), cplx(0.3, -i)};
    e0.push_back(rec.e[i]);
    h0.push_back(rec.h[i]);
  }
  std::vector<double> scratch;
  const double p = form_po_currents(rec, 3, c, true, true, true, scratch);
  double expected_power = 0.0;
  for (int i = 0; i < 3; ++i) {
    const auto& n = rec.aux[i];
    const core::CVec3 j{2 * c * (n[1] * h0[i][2] - n[2] * h0[i][1]), 2 * c * (n[2] * h0[i][0] - n[0] * h0[i][2]),
                        2 * c * (n[0] * h0[i][1] - n[1] * h0[i][0])};
    const core::CVec3 m{-2 * c * (n[1] * e0[i][2] - n[2] * e0[i][1]), -2 * c * (n[2] * e0[i][0] - n[0] * e0[i][2]),
                        -2 * c * (n[0] * e0[i][1] - n[1] * e0[i][0])};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(std::abs(rec.h[i][k] - j[k]), 0.0, 1e-14);
      EXPECT_NEAR(std::abs(rec.e[i][k] - m[k]), 0.0, 1e-14);
      expected_power += 0.5 * (j[k] * std::conj(e0[i][k])).real();
    }
  }
  EXPECT_NEAR(p, expected_power, 1e-13);
}

TEST_F(GetCurrents, OwnCoordinateSystemStoresInItsFrame) {
  current("p").po_data->po_counts = {4, 6};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::vector<Face> global = read_back("p", 1);
  source("p").coor_sys = number_of("moved");
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::vector<Face> local = read_back("p", 1);
  ASSERT_EQ(global.size(), 1u);
  ASSERT_EQ(local.size(), 1u);
  ASSERT_EQ(global[0].blocks.size(), local[0].blocks.size());
  core::Frame f;
  ASSERT_EQ(basic::coor_global(number_of("moved"), f), 0);
  for (std::size_t b = 0; b < global[0].blocks.size(); ++b) {
    const Block& g = global[0].blocks[b];
    const Block& l = local[0].blocks[b];
    ASSERT_EQ(g.points.size(), l.points.size());
    for (std::size_t i = 0; i < g.points.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        // Back to global axes: origin + x X + y Y + z Z, vectors without the origin.
        const double p = f.origin[k] + l.points[i][0] * f.x_axis[k] + l.points[i][1] * f.y_axis[k] +
                         l.points[i][2] * f.z_axis[k];
        const double n = l.normals[i][0] * f.x_axis[k] + l.normals[i][1] * f.y_axis[k] + l.normals[i][2] * f.z_axis[k];
        const cplx j = l.j[i][0] * f.x_axis[k] + l.j[i][1] * f.y_axis[k] + l.j[i][2] * f.z_axis[k];
        EXPECT_NEAR(p, g.points[i][k], 1e-12);
        EXPECT_NEAR(n, g.normals[i][k], 1e-15);
        EXPECT_NEAR(std::abs(j - g.j[i][k]), 0.0, 1e-12 * (1 + std::abs(g.j[i][k])));
      }
    }
  }
}

TEST_F(GetCurrents, BlocksComeFrequencyByFrequencyInPartitionsOfAtMostTenThousand) {
  current("p12").po_data->po_counts = {200, 300};
  ASSERT_EQ(run("p12", {"pw12"}), 0) << terminal();
  EXPECT_LT(currents_work().record.partition, 0);  // the last partition counter is negative
  const std::vector<Face> faces = read_back("p12", 2);
  ASSERT_EQ(faces.size(), 2u);
  for (const Face& f : faces) {
    EXPECT_GE(f.n_partitions, 2) << f.max_points;
    EXPECT_LE(f.max_points, kSizePo);
    for (const Block& b : f.blocks) EXPECT_LE(b.points.size(), static_cast<std::size_t>(kSizePo));
  }
  // The same points at both frequencies; J grows with k^2 (c) times the plane
  // wave's amplitude 2 / (k r), so by 2 from 1 to 2 (the phase aside).
  ASSERT_EQ(faces[0].blocks.size(), faces[1].blocks.size());
  EXPECT_EQ(faces[0].blocks[0].points, faces[1].blocks[0].points);
  EXPECT_NEAR(std::abs(faces[1].blocks[0].j[0][0]) / std::abs(faces[0].blocks[0].j[0][0]), 2.0, 1e-12);
  const std::string out = result();
  EXPECT_THAT(out, HasSubstr(" Data for Beam No. 1 and Frequency No. 1"));
  EXPECT_THAT(out, HasSubstr(" Data for Beam No. 1 and Frequency No. 2"));
}

TEST_F(GetCurrents, OneThreadAndAllThreadsWriteTheSameBytes) {
  current("p").po_data->po_counts = {120, 120};
  const int all = omp_get_max_threads();
  omp_set_num_threads(1);
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string one = bytes();
  omp_set_num_threads(std::max(all, 4));
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  omp_set_num_threads(all);
  EXPECT_TRUE(one == bytes());
  EXPECT_GT(one.size(), 100000u);
}

// A run takes the arrays of the set the run before left (a larger grid, other
// values): every sample is its own, so the file has the bytes of a first run.
TEST_F(GetCurrents, ARunOnTheArraysOfAnEarlierRunWritesTheBytesOfAFirstRun) {
  const int all = omp_get_max_threads();
  omp_set_num_threads(std::max(all, 4));
  current("p").po_data->po_counts = {20, 20};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string first = bytes();
  current("p").po_data->po_counts = {200, 210};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string larger = bytes();
  current("p").po_data->po_counts = {20, 20};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  omp_set_num_threads(all);
  EXPECT_GT(larger.size(), first.size());
  EXPECT_TRUE(bytes() == first);
}

// A face of many partitions, computed in passes of several partitions that
// follow the team (one to all threads) and streamed to the file or kept in
// memory (a 1 MB budget): the same file bytes and the same power every time.
TEST_F(GetCurrents, PassesOfManyPartitionsWriteTheSameBytesOnAnyTeamAndBudget) {
  current("p").po_data->po_counts = {300, 500};
  const int all = omp_get_max_threads();
  struct Case {
    int threads;      // 0: all
    std::size_t budget;  // bytes, 0 the default
  };
  const Case cases[] = {{1, 0}, {3, 0}, {4, 0}, {0, 0}, {1, 1 << 20}, {4, 1 << 20}, {0, 1 << 20}};
  std::string first_bytes, first_power;
  for (const Case& c : cases) {
    omp_set_num_threads(c.threads == 0 ? std::max(all, 4) : c.threads);
    current_set_set_budget(c.budget);
    terminal();
    const int status = run("p", {"pw"});
    omp_set_num_threads(all);
    current_set_set_budget(0);
    ASSERT_EQ(status, 0) << terminal();
    const std::string out = terminal();
    const auto at = out.find("Relative power hitting scatterer");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string power = out.substr(at, out.find('\n', at) - at);
    const std::string file = bytes();
    if (first_bytes.empty()) {
      first_bytes = file;
      first_power = power;
      const std::vector<Face> faces = read_back("p", 1);
      ASSERT_EQ(faces.size(), 1u);
      EXPECT_GE(faces[0].n_partitions, 9);  // passes of 3 and 4 partitions, the last one short
      continue;
    }
    EXPECT_TRUE(file == first_bytes) << "threads " << c.threads << ", budget " << c.budget;
    EXPECT_EQ(power, first_power) << "threads " << c.threads << ", budget " << c.budget;
  }
}

// A write of the file that fails (a file-size limit) ends the run with its
// reason, whether it fails in the first pass or in a later one, and whether
// the pass wrote its bytes itself (one thread, the last pass of a face) or
// left them to be written while the next pass ran; neither the file nor the
// partial one is left.
TEST_F(GetCurrents, AFailedWriteInAnyPassEndsTheRunAndLeavesNoFile) {
  // Some 9 MB: ten partitions of about 1 MB, in passes of three or four of them.
  current("p").po_data->po_counts = {300, 500};
  const int all = omp_get_max_threads();
  const fs::path partial = currents_partial_name(path_.string());
  for (int threads : {1, 3, 4, std::max(all, 4)}) {
    for (rlim_t limit : {rlim_t{100000}, rlim_t{3000000}, rlim_t{7000000}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, limit " << limit);
      fs::remove(path_);
      terminal();
      omp_set_num_threads(threads);
      int status = 0;
      {
        vexil::test::FileSizeLimit small(limit);
        ASSERT_TRUE(small.ok());
        status = run("p", {"pw"});
      }
      omp_set_num_threads(all);
      const std::string out = terminal();
      EXPECT_EQ(status, 1);
      EXPECT_THAT(out, testing::HasSubstr("Not able to write currents to file"));
      EXPECT_FALSE(fs::exists(path_));
      EXPECT_FALSE(fs::exists(partial));
    }
  }
  // With the limit gone the same run writes the whole file.
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  EXPECT_GT(fs::file_size(path_), 7000000u);
}

// Links at the file's names: one planted under the partial name is never
// written through (the run is refused, the file it points to and the old
// currents stay); a link under the file's own name is replaced by the new
// file, the file it pointed to stays.
TEST_F(GetCurrents, LinksAtTheFileNamesAreNeverWrittenThrough) {
  current("p").po_data->po_counts = {40, 40};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string old_currents = bytes();
  const fs::path users = path_.string() + ".users";
  { std::ofstream(users) << "the user's file"; }
  const fs::path partial = currents_partial_name(path_.string());
  fs::create_symlink(users, partial);
  terminal();
  EXPECT_EQ(run("p", {"pw"}), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in opening file for writing: " + partial.string()));
  EXPECT_TRUE(fs::is_symlink(partial));
  EXPECT_TRUE(bytes() == old_currents);
  fs::remove(partial);
  fs::remove(path_);
  fs::create_symlink(users, path_);
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  EXPECT_FALSE(fs::is_symlink(path_));
  EXPECT_TRUE(bytes() == old_currents);
  std::ifstream in(users);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's file");
  EXPECT_FALSE(fs::exists(partial));
  fs::remove(users);
}

// A writer held back until it is waited for (a slow disk): each pass encodes
// into the bytes the writer of the pass before is not writing, so the file is
// the one of a single thread, which writes its own.
TEST_F(GetCurrents, AHeldBackWriterStillWritesEveryPassAsComputed) {
  current("p").po_data->po_counts = {300, 300};  // six partitions: passes of 3 or 4
  const int all = omp_get_max_threads();
  omp_set_num_threads(1);
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string one = bytes();
  CurrentFileWriter::hold_back_for_test(true);
  for (int threads : {3, 4}) {
    omp_set_num_threads(threads);
    const int status = run("p", {"pw"});
    omp_set_num_threads(all);
    ASSERT_EQ(status, 0) << terminal();
    EXPECT_TRUE(bytes() == one) << threads << " threads";
  }
  CurrentFileWriter::hold_back_for_test(false);
}

// The team size set before a run is the one after it: passes beside a
// held-back writer run one thread short, and a GTD source evaluates its rays
// on one thread, inside the passes and in the PTD ray elements.
TEST_F(GetCurrents, TheTeamAfterARunIsTheOneBefore) {
  ASSERT_EQ(load_objects("feed_cs coor_sys(origin: struct(x: 0 m, y: 0 m, z: 2 m), x_axis: struct(x: 1, y: 0, z: 0), "
                         "y_axis: struct(x: 0, y: -1, z: 0))\n"
                         "feed simple_tapered_pattern(frequency: ref(lam1), coor_sys: ref(feed_cs), "
                         "taper_angle: 30, taper: sequence(-12, -12), polarisation: linear_x)\n"
                         "far_cs coor_sys(origin: struct(x: 4 m, y: 0 m, z: 1 m))\n"
                         "far reflector(coor_sys: ref(far_cs), surface: ref(flat), rim: ref(circle))\n"
                         "g single_reflector_gtd(frequency: ref(lam1), source: ref(feed), reflector: ref(far), "
                         "go: on, gtd: on, direct: on)\n"
                         "q po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                         "method: po_plus_ptd)\n"),
            0)
      << terminal();
  current("q").currents_file = path_.string();
  const int all = omp_get_max_threads();
  struct Case {
    const char* po;
    const char* source;
    std::array<int, 2> counts;
    bool held_back;
  } cases[] = {{"p", "pw", {300, 300}, true}, {"p", "g", {40, 40}, false}, {"q", "g", {40, 40}, true}};
  for (const Case& c : cases) {
    for (int threads : {core::n_threads + 2, core::n_threads + 4}) {
      SCOPED_TRACE(testing::Message() << c.po << " lit by " << c.source << ", " << threads << " threads");
      current(c.po).po_data->po_counts = {c.counts[0], c.counts[1]};
      current(c.po).po_data->total_ptd_points = 40;
      CurrentFileWriter::hold_back_for_test(c.held_back);
      omp_set_num_threads(threads);
      const int status = run(c.po, {c.source});
      const int after = omp_get_max_threads();
      omp_set_num_threads(all);
      CurrentFileWriter::hold_back_for_test(false);
      ASSERT_EQ(status, 0) << terminal();
      EXPECT_EQ(after, threads);
    }
  }
}

// The arrays a run takes over from the set it forgot are freed when the run
// ends, whichever way: kept in memory, written to its file only (a budget the
// set passes), or failed.
TEST_F(GetCurrents, ArraysKeptForReuseAreFreedAtTheEndOfEveryRun) {
  struct Case {
    const char* source;
    std::size_t budget;  // 0 the default
    int status;
  } cases[] = {{"pw", 0, 0}, {"pw", 1 << 16, 0}, {"pw12", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << ", budget " << c.budget);
    current("p").po_data->po_counts = {300, 300};  // six partitions
    ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
    ASSERT_GT(current_set_kept_bytes(), 0u);
    current("p").po_data->po_counts = {40, 40};  // one partition: five blocks not taken
    current_set_set_budget(c.budget);
    terminal();
    const int status = run("p", {c.source});
    current_set_set_budget(0);
    EXPECT_EQ(status, c.status) << terminal();
    EXPECT_EQ(current_set_reusable_bytes(), 0u);
  }
}

// A write of the file that fails once (as a disk may fail one write and take
// the next), wherever it falls: in the header, a face header, a pass written
// by the pass itself or by the writer while the next pass runs, or the last
// pass of a face: the run ends there with its reason, writes nothing more and
// leaves neither the file nor the partial file.
TEST_F(GetCurrents, AWriteThatFailsOnceEndsTheRunWhereItFails) {
  current("p12").po_data->po_counts = {300, 300};  // two frequencies of six partitions
  const int all = omp_get_max_threads();
  const fs::path partial = currents_partial_name(path_.string());
  for (int threads : {1, 3, 4}) {
    int nth = 1;
    for (;; ++nth) {
      SCOPED_TRACE(testing::Message() << threads << " threads, write " << nth << " fails");
      ASSERT_LT(nth, 100);
      fs::remove(path_);
      terminal();
      omp_set_num_threads(threads);
      core::kal_fail_write_for_test(nth);
      const int status = run("p12", {"pw12"});
      const int after = core::kal_writes_after_failure_for_test();
      core::kal_fail_write_for_test(0);
      omp_set_num_threads(all);
      const std::string out = terminal();
      if (after < 0) {  // every write made before the one to fail: the whole file
        EXPECT_EQ(status, 0) << out;
        break;
      }
      EXPECT_EQ(status, 1);
      EXPECT_THAT(out, HasSubstr(nth == 1 ? "Error in opening file for writing" : "Not able to write currents to file"));
      EXPECT_EQ(after, 0);
      EXPECT_FALSE(fs::exists(path_));
      EXPECT_FALSE(fs::exists(partial));
    }
    // Every write had its turn: the header, then each face header and block.
    std::int64_t writes = 1;
    for (const Face& face : read_back("p12", 2)) writes += 1 + face.n_partitions;
    EXPECT_GE(writes, 1 + 2 * (1 + 6));
    EXPECT_EQ(nth, writes + 1) << threads << " threads";
  }
}

// A writer thread the system cannot start (no memory for its stack) ends the
// run with a memory error of its own, not a fault of the program: the old
// file stays, no partial file is left and the error is no internal one.
TEST_F(GetCurrents, AWriterThreadTheSystemGivesNotEndsTheRunWithAMemoryError) {
  current("p").po_data->po_counts = {300, 300};  // six partitions: passes beside the writer
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string old_currents = bytes();
  const fs::path partial = currents_partial_name(path_.string());
  const int all = omp_get_max_threads();
  terminal();
  omp_set_num_threads(3);
  CurrentFileWriter::refuse_thread_for_test(true);
  const int status = run("p", {"pw"});
  CurrentFileWriter::refuse_thread_for_test(false);
  omp_set_num_threads(all);
  const std::string out = terminal();
  EXPECT_EQ(status, 1);
  EXPECT_THAT(out, HasSubstr("Could not allocate enough memory for the writer of the currents file"));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("internal error")));
  EXPECT_TRUE(bytes() == old_currents);
  EXPECT_FALSE(fs::exists(partial));
}

// The finished file takes its name by a rename, named or temporary, so it is
// a new file each run (a copy would write into the old one), nothing is left
// beside it, and a temporary one still goes at the end of the run.
TEST_F(GetCurrents, FinishedFileIsRenamedIntoPlaceNotCopied) {
  const fs::path here = fs::current_path();
  const fs::path work = fs::temp_directory_path() / ("vexil_po_rename_" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  current("p").po_data->po_counts = {40, 40};
  for (const char* name : {"named.cur", " "}) {
    current("p").currents_file = name;
    ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
    const std::string target = core::trim(current("p").currents_file);
    struct stat first{};
    ASSERT_EQ(::stat(target.c_str(), &first), 0) << target;
    ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
    struct stat second{};
    ASSERT_EQ(::stat(target.c_str(), &second), 0) << target;
    EXPECT_NE(first.st_ino, second.st_ino) << target;
    EXPECT_EQ(first.st_size, second.st_size) << target;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{target});
    if (core::is_t_file_name(target)) {
      std::string none;
      core::get_t_file_name(none, true);  // the end of the run
      EXPECT_FALSE(fs::exists(work / target));
    } else {
      fs::remove(work / target);
    }
  }
  fs::current_path(here);
  fs::remove_all(work);
}

TEST_F(GetCurrents, FailedRunKeepsThePreviousFileAndTheTimersBalanced) {
  current("p").po_data->po_counts = {10, 10};
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string before = bytes();
  ASSERT_FALSE(before.empty());
  core::timer_enable();
  int status = 0;
  core::vdt_make_tree(core::VdtInfo{"root"}, status);
  core::VdtNodeView top{};
  ASSERT_TRUE(core::vdt_current_view(top));
  // A second source whose field fails inside the partition loop: a PO object
  // without stored currents of its own.
  ASSERT_EQ(load_objects("q po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate))"), 0);
  EXPECT_EQ(run("p", {"pw", "q"}), 1);
  EXPECT_THAT(terminal(), HasSubstr("ERROR"));
  core::VdtNodeView after{};
  ASSERT_TRUE(core::vdt_current_view(after));
  EXPECT_EQ(after.text, top.text);
  EXPECT_TRUE(before == bytes());
  EXPECT_FALSE(fs::exists(path_.string() + ".partial"));
  core::vdt_kill_tree();
  core::timer_disable();
}

TEST_F(GetCurrents, BlankFileNameTakesANewTemporaryName) {
  const fs::path here = fs::current_path();
  const fs::path work = fs::temp_directory_path() / ("vexil_po_tmp_" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  // A user's file of the first temporary name is left alone.
  { std::ofstream(work / "tmp_0000") << "mine"; }
  current("p").currents_file = " ";
  EXPECT_EQ(run("p", {"pw"}), 0) << terminal();
  const std::string name = core::trim(current("p").currents_file);
  EXPECT_EQ(name.rfind("tmp_", 0), 0u) << name;
  EXPECT_NE(name, "tmp_0000");
  EXPECT_TRUE(fs::exists(work / name));
  std::ifstream mine(work / "tmp_0000");
  std::string text;
  mine >> text;
  EXPECT_EQ(text, "mine");
  fs::current_path(here);
  fs::remove_all(work);
}

TEST_F(GetCurrents, SetUpOfFacesAndEdges) {
  CurrentRecord& c = current("p");
  // All faces with earlier counts keep them on face 1.
  c.po_data->po_counts = {40, 60};
  ASSERT_EQ(po_get_cur_init(slot_of("p")), 0) << terminal();
  EXPECT_EQ(c.face_list, std::vector<int>{1});
  EXPECT_EQ(c.po_data->po_counts, (std::vector<int>{40, 60}));
  // All edges without PTD points: one edge of 0 points, kind "edge".
  EXPECT_EQ(c.po_data->n_ptd_edges, 1);
  EXPECT_EQ(c.po_data->ptd_counts, std::vector<int>{0});
  EXPECT_EQ(c.po_data->edge_kinds, std::vector<std::string>{"edge"});
  // An explicit face list with a second face.
  c.default_faces = false;
  c.face_list = {1, 2};
  c.face_count = 2;
  EXPECT_EQ(po_get_cur_init(slot_of("p")), 1);
  EXPECT_THAT(terminal(), HasSubstr(" PO requested for face    2 but the scatterer has only a single face."));
  // PTD points distributed over the one edge.
  c.default_faces = true;
  c.po_data->total_ptd_points = 30;
  ASSERT_EQ(po_get_cur_init(slot_of("p")), 0) << terminal();
  EXPECT_EQ(c.po_data->ptd_counts, std::vector<int>{30});
  // A listed edge beyond the scatterer's edges.
  c.po_data->all_edges = false;
  c.po_data->edge_list = {3};
  EXPECT_EQ(po_get_cur_init(slot_of("p")), 1);
  EXPECT_THAT(terminal(), HasSubstr(" PTD requested for edge    3 but the scatterer has only a single edge."));
}

TEST_F(GetCurrents, PoPlusPtdRunWritesEdgeBlocksAfterTheFaces) {
  current("p").method = kMethodPoPlusPtd;
  current("p").po_data->total_ptd_points = 20;
  current("p").po_data->po_counts = {4, 4};
  ASSERT_EQ(current_init(number_of("p")), 0);
  ASSERT_EQ(run("p", {"pw"}), 0) << terminal();
  // The face block first, then the rim's edge block with its 20 points, each
  // point on the rim circle of radius 1 m in the plate's plane z = 0.
  CurFile cf;
  cf.read_flag = true;
  cf.check_flag = true;
  cf.n_freq = 1;
  cf.wave_nos = {kTwoPi};
  cf.n_beams = 1;
  cf.n_po_faces = 1;
  cf.face_nos = {1};
  cf.n_ptd_edges = 1;
  cf.edge_nos = {1};
  ASSERT_EQ(current_file_header(number_of("p"), slot_of("p"), cf), 0) << terminal();
  EXPECT_EQ(cf.n_po_faces, 1);
  ASSERT_EQ(cf.n_ptd_edges, 1);
  fieldlib::field_type rec;
  fieldlib::field_type_allocate(rec, kSizePo, true);
  cf.block_mode = 1;
  ASSERT_EQ(current_file_surf(number_of("p"), cf, rec), 0) << terminal();
  cf.block_mode = 2;
  for (std::int64_t part = 0; part < cf.n_partitions; ++part) {
    ASSERT_EQ(current_file_surf(number_of("p"), cf, rec), 0) << terminal();
  }
  scatterers::PtdPoint pts;
  pts.allocate(1);
  PtdElem el;
  el.allocate(1, 1);
  cf.block_mode = 1;
  ASSERT_EQ(current_file_edge(number_of("p"), cf, pts, el), 0) << terminal();
  ASSERT_EQ(cf.n_points, 20);
  ASSERT_GE(cf.n_elements, 1);
  pts.allocate(cf.n_points);
  pts.n = cf.n_points;
  el.allocate(cf.n_points, cf.n_elements);
  cf.block_mode = 23;
  cf.first = 1;
  cf.last = cf.n_points;
  cf.first_element = 1;
  cf.last_element = cf.n_elements;
  ASSERT_EQ(current_file_edge(number_of("p"), cf, pts, el), 0) << terminal();
  for (int q = 0; q < cf.n_points; ++q) {
    const auto& r = pts.position[static_cast<std::size_t>(q)];
    EXPECT_NEAR(std::hypot(r[0], r[1]), 1.0, 1e-9) << q;  // rim radius; rounding only
    EXPECT_NEAR(r[2], 0.0, 1e-9) << q;
    // Normal incidence on the plate: the local incidence angle beta0 is 90 deg
    // and the wave hits the lit face; the stored currents are finite.
    const std::size_t at = el.at(q + 1, 1);
    EXPECT_NEAR(el.s0[at], kTwoPi / 4.0, 1e-9) << q;
    EXPECT_TRUE(std::isfinite(std::abs(el.c0[at])) && std::isfinite(std::abs(el.c1[at]))) << q;
  }
}

TEST_F(GetCurrents, SourceChecks) {
  struct Row {
    std::vector<std::string> sources;
    const char* text;
  } rows[] = {
      {{"pw12"}, " Inconsistent frequency reference in source and target objects"},
  };
  current("p").po_data->po_counts = {4, 4};
  for (const Row& row : rows) {
    EXPECT_EQ(run("p", row.sources), 1);
    EXPECT_THAT(terminal(), HasSubstr(row.text));
  }
}

TEST_F(GetCurrents, SpillOverOfAFocusFedParaboloidAgainstTheFeedPattern) {
  // Paraboloid f = 1 m, rim radius 1 m (f/D = 0.5, rim angle 2 atan(1/2)), the
  // feed at the focus looking at the vertex with -12 dB at the rim angle.
  const double theta0 = 2.0 * std::atan(0.5);
  ASSERT_EQ(load_objects("feed_cs coor_sys(origin: struct(x: 0 m, y: 0 m, z: 1 m), "
                         "x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
                         "feed simple_tapered_pattern(frequency: ref(f10), coor_sys: ref(feed_cs), "
                         "taper_angle: 53.13010235415598, taper: sequence(-12, -12))\n"
                         "pf po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl), method: po)\n"),
            0)
      << terminal();
  current("pf").currents_file = path_.string();
  current("pf").po_data->po_counts = {120, 160};
  result();
  ASSERT_EQ(run("pf", {"feed"}), 0) << terminal();
  const std::string out = result();
  const std::string tag = " Relative power hitting scatterer:    ";
  const auto at = out.find(tag);
  ASSERT_NE(at, std::string::npos) << out;
  const double hit = std::stod(out.substr(at + tag.size(), 20));
  // The feed's power inside the rim cone against its whole power, by a midpoint
  // rule over its far field on the sphere about its axis (-z): theta split at
  // the rim angle, phi uniform (the pattern is a low-order trigonometric
  // polynomial in phi, for which the uniform rule is exact).
  const int n_phi = 32, n_theta = 1500;
  auto power = [&](double t_from, double t_to) {
    fieldlib::field_type r;
    fieldlib::field_type_allocate(r, n_theta * n_phi);
    r.n_points = n_theta * n_phi;
    r.near_far_flag = 2;
    r.e_h = 1;
    const double dt = (t_to - t_from) / n_theta;
    for (int i = 0; i < n_theta; ++i) {
      const double t = t_from + (i + 0.5) * dt;
      for (int j = 0; j < n_phi; ++j) {
        const double ph = kTwoPi * j / n_phi;
        r.points[i * n_phi + j] = {std::sin(t) * std::cos(ph), std::sin(t) * std::sin(ph), -std::cos(t)};
      }
    }
    EXPECT_EQ(sources::field(number_of("feed"), number_of("f10"), 1, 1, {1, 0}, r), 0) << terminal();
    double sum = 0.0;
    for (int i = 0; i < n_theta; ++i) {
      const double t = t_from + (i + 0.5) * dt;
      for (int j = 0; j < n_phi; ++j) {
        const auto& e = r.e[i * n_phi + j];
        sum += (std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2])) * std::sin(t);
      }
    }
    return sum * dt * kTwoPi / n_phi;
  };
  const double inside = power(0.0, theta0);
  const double whole = inside + power(theta0, 3.141592653589793);
  const double spill = -10.0 * std::log10(inside / whole);
  // The printed spill-over carries 6 significant digits of the power.
  EXPECT_NEAR(-10.0 * std::log10(hit), spill, 0.01) << hit << " " << inside / whole;
  EXPECT_THAT(out, HasSubstr(" Spill-over: "));
}


TEST_F(GetCurrents, OnAxisFieldOfAFocusFedParaboloidAgainstTheApertureEfficiency) {
  // D = 20 wavelengths at 10 GHz (0.6 m), f/D = 0.5, the feed at the focus with
  // -12 dB at the rim angle theta0. On axis |E|^2 = (pi D / lambda)^2
  // cot^2(theta0 / 2) |int_0^theta0 sqrt(G_f) tan(theta / 2) dtheta|^2, G_f the
  // feed's directivity in the plane of its polarisation, found here by
  // quadrature of its own far field.
  const double lambda = 299792458.0 / 1e10, D = 20 * lambda, f = 0.5 * D;
  const double theta0 = 2.0 * std::atan(D / (4.0 * f));
  ASSERT_EQ(load_objects("feed_cs coor_sys(origin: struct(x: 0 m, y: 0 m, z: " + std::to_string(f) + " m), "
                         "x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
                         "dish20 paraboloid(focal_length: " + std::to_string(f) + " m)\n"
                         "rim20 elliptical_rim(half_axis: struct(x: " + std::to_string(D / 2) + " m, y: " +
                         std::to_string(D / 2) + " m))\n"
                         "refl20 reflector(coor_sys: ref(cs), surface: ref(dish20), rim: ref(rim20))\n"
                         "feed simple_tapered_pattern(frequency: ref(f10), coor_sys: ref(feed_cs), "
                         "taper_angle: " + std::to_string(theta0 * 180.0 / 3.141592653589793) + ", taper: sequence(-12, -12))\n"
                         "pa po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl20), method: po)\n"),
            0)
      << terminal();
  current("pa").currents_file = path_.string();
  current("pa").po_data->po_counts = {60, 120};
  ASSERT_EQ(run("pa", {"feed"}), 0) << terminal();
  fieldlib::field_type r = field_at({{0, 0, 1}}, 2);
  ASSERT_EQ(sources::field(number_of("pa"), number_of("f10"), 1, 1, {1, 0}, r), 0) << terminal();
  const double e2 = std::norm(r.e[0][0]) + std::norm(r.e[0][1]) + std::norm(r.e[0][2]);
  // The feed's far field about its axis (-z): total power by the midpoint rule,
  // the pattern in the plane phi = 0 and phi = 90 averaged (rotationally
  // symmetric taper: both planes alike).
  const int n_theta = 2000, n_phi = 32;
  fieldlib::field_type ff;
  fieldlib::field_type_allocate(ff, n_theta * n_phi);
  ff.n_points = n_theta * n_phi;
  ff.near_far_flag = 2;
  ff.e_h = 1;
  const double dt = 3.141592653589793 / n_theta;
  for (int i = 0; i < n_theta; ++i) {
    const double t = (i + 0.5) * dt;
    for (int j = 0; j < n_phi; ++j) {
      const double ph = kTwoPi * j / n_phi;
      ff.points[i * n_phi + j] = {std::sin(t) * std::cos(ph), std::sin(t) * std::sin(ph), -std::cos(t)};
    }
  }
  ASSERT_EQ(sources::field(number_of("feed"), number_of("f10"), 1, 1, {1, 0}, ff), 0);
  double total = 0.0;
  std::vector<double> g(n_theta, 0.0);
  for (int i = 0; i < n_theta; ++i) {
    const double t = (i + 0.5) * dt;
    double ring = 0.0;
    for (int j = 0; j < n_phi; ++j) {
      const auto& e = ff.e[i * n_phi + j];
      ring += std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2]);
    }
    g[i] = ring / n_phi;  // average over phi of |E|^2
    total += ring * std::sin(t) * dt * kTwoPi / n_phi;
  }
  double integral = 0.0;
  for (int i = 0; i < n_theta; ++i) {
    const double t = (i + 0.5) * dt;
    if (t > theta0) break;
    integral += std::sqrt(4.0 * 3.141592653589793 * g[i] / total) * std::tan(t / 2) * dt;
  }
  const double cot = 1.0 / std::tan(theta0 / 2);
  const double expected = std::pow(3.141592653589793 * D / lambda, 2) * cot * cot * integral * integral;
  // The far-field value is the coefficient of exp(-jkD)/(kD): |E|^2 is the gain
  // up to the normalisation of the feed's power, 4 pi / total.
  const double gain = e2 * 4.0 * 3.141592653589793 / total;
  EXPECT_NEAR(10 * std::log10(gain / expected), 0.0, 0.05) << gain << " " << expected;
}

}  // namespace
}  // namespace vexil::po::test
