// The edge-current step: PTD elements of a plane wave on the rim of a flat
// reflector written as an edge block and read back (uniform field along the
// rim as w (E . t) and w (H . t), the incidence angles of a normal wave, the
// weights summing to the rim length), an edge of no points, a kind word the
// step refuses, and the stored edge radiated in chunks or left out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>

#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "po/current_file.hpp"
#include "po/get_currents_run.hpp"
#include "po/po_object.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/current_field.hpp"
#include "po/current_set.hpp"
#include "po_support.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using cplx = std::complex<double>;
constexpr double kPi = 3.141592653589793;

class PtdEdge : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ptd_reset();
    current_field_reset();
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "p po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: ptd)\n"),
              0)
        << terminal();
    path_ = fs::temp_directory_path() / ("vexil_ptd_edge_" + std::to_string(::getpid()) + ".cur");
    current("p").currents_file = path_.string();
  }
  void TearDown() override {
    core::kal_close_all();
    fs::remove(path_);
    PoTest::TearDown();
  }
  // Sets up the object's edges with n PTD points, opens the currents file with
  // its header and runs the edge step for the plane wave. Returns ptd's status.
  int run_edge_step(int n, const std::string& kind = "edge", std::vector<bool> as_rays = {false}) {
    CurrentRecord& c = current("p");
    c.po_data->total_ptd_points = n;
    c.po_data->po_counts = {4, 4};
    EXPECT_EQ(po_get_cur_init(slot_of("p")), 0) << terminal();
    c.po_data->ptd_counts = {n};
    c.po_data->edge_kinds = {kind};
    CurrentsRun run;
    run.slot = slot_of("p");
    run.obj_no = number_of("p");
    run.n_sources = static_cast<int>(as_rays.size());
    run.sources.assign(as_rays.size(), number_of("pw"));
    run.freq_obj = number_of("lam1");
    run.freq_index = 1;
    run.beam_index = 1;
    run.k = 2.0 * kPi;
    run.current = &c;
    run.po_data = c.po_data.get();
    CurrentsWork& w = currents_work();
    w.ray_output = as_rays;
    w.n_rays.assign(as_rays.size(), 0);
    for (std::size_t s = 0; s < as_rays.size(); ++s) {
      if (as_rays[s]) {
        EXPECT_EQ(sources::get_no_rays(run.sources[s], 1, 1, w.n_rays[s]), 0);
      }
    }
    if (w.record.capacity < kSizePo) fieldlib::field_type_allocate(w.record, kSizePo, true);
    w.cf = CurFile{};
    CurFile& cf = w.cf;
    cf.write_flag = true;
    cf.n_freq = 1;
    cf.n_beams = 1;
    cf.n_ptd_edges = 1;
    cf.edge_nos = {1};
    cf.wave_nos = {2.0 * kPi};
    EXPECT_EQ(current_file_header(run.obj_no, run.slot, cf, true), 0) << terminal();
    w.file_open = true;  // the edges go to the file opened here
    w.keep = false;
    const int status = ptd(run);
    w.file_open = false;
    core::kal_close(cf.unit_write);
    return status;
  }
  // Reads the edge block back.
  bool read_edge(CurFile& cf, scatterers::PtdPoint& pts, PtdElem& el) {
    cf = CurFile{};
    cf.read_flag = true;
    cf.check_flag = true;
    cf.n_freq = 1;
    cf.n_beams = 1;
    cf.n_ptd_edges = 1;
    cf.edge_nos = {1};
    cf.wave_nos = {2.0 * kPi};
    if (current_file_header(number_of("p"), slot_of("p"), cf) != 0) return false;
    cf.block_mode = 1;
    if (current_file_edge(number_of("p"), cf, pts, el) != 0) return false;
    if (cf.n_points == 0) return true;
    pts.allocate(cf.n_points);
    pts.n = cf.n_points;
    el.allocate(cf.n_points, cf.n_elements);
    cf.block_mode = 23;
    cf.first = 1;
    cf.last = cf.n_points;
    cf.first_element = 1;
    cf.last_element = cf.n_elements;
    return current_file_edge(number_of("p"), cf, pts, el) == 0;
  }
  // The field of the object's stored currents at the far directions (factor f).
  int stored_field(fieldlib::field_type& rec, cplx f) {
    current_field_reset();
    return sources::field(number_of("p"), number_of("lam1"), 1, 1, f, rec);
  }
  fs::path path_;
};

fieldlib::field_type far_directions() {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, 4);
  r.n_points = 4;
  r.near_far_flag = 2;
  r.e_h = 3;
  const double dirs[4][2] = {{0.3, 0.2}, {1.0, 1.7}, {2.2, 3.0}, {0.8, 5.0}};
  for (int i = 0; i < 4; ++i) {
    r.points[i] = {std::sin(dirs[i][0]) * std::cos(dirs[i][1]), std::sin(dirs[i][0]) * std::sin(dirs[i][1]),
                   std::cos(dirs[i][0])};
  }
  for (auto& v : r.e) v = {};
  for (auto& v : r.h) v = {};
  return r;
}

TEST_F(PtdEdge, PlaneWaveOnTheRimOfAFlatPlate) {
  const int n = 24;
  ASSERT_EQ(run_edge_step(n), 0) << terminal();
  CurFile cf;
  scatterers::PtdPoint pts;
  PtdElem el;
  ASSERT_TRUE(read_edge(cf, pts, el)) << terminal();
  EXPECT_EQ(cf.kind, "edge");
  ASSERT_EQ(cf.n_points, n);
  ASSERT_EQ(cf.n_elements, 1);
  // The file keeps no weights (they are in the amplitudes): ask the scatterer.
  scatterers::PtdPoint rule;
  rule.allocate(n);
  rule.n = n;
  ASSERT_EQ(scatterers::ptd_points(current("p").scatterer, 1, rule), 0) << terminal();
  // The field of a plane wave normal to the plate is uniform on it, so
  // I0 / w = a . t and M0 / w = b . t with fixed complex vectors a, b in the
  // plate's plane: a and b are fitted by least squares and every point must
  // follow them.
  double sum_w = 0.0;
  cplx sxx = 0, sxy = 0, syy = 0;
  cplx ia[2] = {0, 0}, mb[2] = {0, 0};
  for (int i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    const core::Vec3& t = pts.tangent[u];
    const double w = rule.weight[u];
    sum_w += w;
    EXPECT_LT(std::abs(rule.position[u][0] - pts.position[u][0]) + std::abs(rule.position[u][1] - pts.position[u][1]), 1e-12);
    const std::size_t k = el.at(i, 1);
    // Normal incidence from +z: beta0 = pi/2 from the tangent, and phi0 on
    // the side of the face normal that faces the wave (pi/2 or 3 pi/2).
    EXPECT_NEAR(el.s0[k], kPi / 2, 1e-9) << i;
    const double expect_phi0 = pts.face_normal[u][2] > 0 ? kPi / 2 : 1.5 * kPi;
    EXPECT_NEAR(el.s1[k], expect_phi0, 1e-9) << i;
    EXPECT_GE(el.s1[k], 0.0);
    EXPECT_LT(el.s1[k], 2 * kPi);
    // Reflectors have no strips.
    EXPECT_EQ(el.s2[k], -1.0);
    EXPECT_EQ(el.s3[k], -1.0);
    sxx += t[0] * t[0];
    sxy += t[0] * t[1];
    syy += t[1] * t[1];
    ia[0] += t[0] * el.c0[k] / w;
    ia[1] += t[1] * el.c0[k] / w;
    mb[0] += t[0] * el.c1[k] / w;
    mb[1] += t[1] * el.c1[k] / w;
  }
  // 1e-6: the rim length from the point weights of the edge rule.
  EXPECT_NEAR(sum_w, 2 * kPi, 1e-6);
  const cplx det = sxx * syy - sxy * sxy;
  const cplx a[2] = {(syy * ia[0] - sxy * ia[1]) / det, (sxx * ia[1] - sxy * ia[0]) / det};
  const cplx b[2] = {(syy * mb[0] - sxy * mb[1]) / det, (sxx * mb[1] - sxy * mb[0]) / det};
  const double na = std::sqrt(std::norm(a[0]) + std::norm(a[1]));
  const double nb = std::sqrt(std::norm(b[0]) + std::norm(b[1]));
  ASSERT_GT(na, 0.0);
  for (int i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    const core::Vec3& t = pts.tangent[u];
    const std::size_t k = el.at(i, 1);
    // 1e-9: rounding of a uniform field and of unit tangents.
    EXPECT_LT(std::abs(el.c0[k] / rule.weight[u] - (a[0] * t[0] + a[1] * t[1])), 1e-9 * na) << i;
    EXPECT_LT(std::abs(el.c1[k] / rule.weight[u] - (b[0] * t[0] + b[1] * t[1])), 1e-9 * nb) << i;
  }
  // E and H of a plane wave are orthogonal and, with H carried times the
  // free-space impedance, equally strong.
  EXPECT_LT(std::abs(a[0] * std::conj(b[0]) + a[1] * std::conj(b[1])), 1e-9 * na * nb);
  EXPECT_NEAR(na / nb, 1.0, 1e-9);
}

TEST_F(PtdEdge, EdgeWithoutPointsWritesOnlyItsHeader) {
  ASSERT_EQ(run_edge_step(0), 0) << terminal();
  CurFile cf;
  scatterers::PtdPoint pts;
  PtdElem el;
  ASSERT_TRUE(read_edge(cf, pts, el)) << terminal();
  EXPECT_EQ(cf.n_points, 0);
  EXPECT_EQ(cf.n_elements, 1);
  // Nothing follows the edge header.
  EXPECT_EQ(cf.read_left, 0);
}

TEST_F(PtdEdge, EdgeLongerThanTheFieldRecordGrowsItsArrays) {
  // 12000 points exceed the run's 10000-point field record: points, E and H
  // all grow, and every point gets its element.
  const int n = 12000;
  ASSERT_EQ(run_edge_step(n), 0) << terminal();
  EXPECT_GE(currents_work().record.capacity, n);
  EXPECT_GE(static_cast<int>(currents_work().record.e.size()), n);
  CurFile cf;
  scatterers::PtdPoint pts;
  PtdElem el;
  ASSERT_TRUE(read_edge(cf, pts, el)) << terminal();
  ASSERT_EQ(cf.n_points, n);
  EXPECT_NEAR(el.s0[el.at(n, 1)], kPi / 2, 1e-9);
  EXPECT_NE(std::abs(el.c0[el.at(n, 1)]) + std::abs(el.c1[el.at(n, 1)]), 0.0);
}

TEST_F(PtdEdge, RaySourceGivesTheElementsOfItsFieldPerRay) {
  // The plane wave once through its field and once through its one ray: every
  // point is written as its geometry followed by the field's element set and
  // the ray's, and the two agree (the ray runs along the power flow).
  const int n = 10;
  ASSERT_EQ(run_edge_step(n, "edge", {false, true}), 0) << terminal();
  CurFile cf;
  scatterers::PtdPoint pts;
  PtdElem el;
  ASSERT_TRUE(read_edge(cf, pts, el)) << terminal();
  ASSERT_EQ(cf.n_points, n);
  ASSERT_EQ(cf.n_elements, 2);
  for (int i = 1; i <= n; ++i) {
    const std::size_t f = el.at(i, 1), r = el.at(i, 2);
    // 1e-12: the same field reached through two routes.
    EXPECT_NEAR(el.s0[r], el.s0[f], 1e-12) << i;
    EXPECT_NEAR(el.s1[r], el.s1[f], 1e-12) << i;
    EXPECT_EQ(el.s2[r], el.s2[f]) << i;
    EXPECT_EQ(el.s3[r], el.s3[f]) << i;
    EXPECT_LT(std::abs(el.c0[r] - el.c0[f]), 1e-12 * (std::abs(el.c0[f]) + std::abs(el.c1[f]))) << i;
    EXPECT_LT(std::abs(el.c1[r] - el.c1[f]), 1e-12 * (std::abs(el.c0[f]) + std::abs(el.c1[f]))) << i;
  }
}

TEST_F(PtdEdge, KindWordOtherThanEdgeOrWedgeFails) {
  EXPECT_EQ(run_edge_step(6, "gap"), 1);
}

TEST_F(PtdEdge, StoredElementsRadiatedInChunksEqualOnePass) {
  // More elements than one chunk of the radiation loop holds.
  const int n = kPtdChunk + 7;
  ASSERT_EQ(run_edge_step(n), 0) << terminal();
  // All elements at once, straight from the currents file.
  CurFile rf;
  scatterers::PtdPoint pts;
  PtdElem el;
  ASSERT_TRUE(read_edge(rf, pts, el)) << terminal();
  core::kal_close(rf.unit_read);
  PtdElementBuffer all;
  all.allocate(n);
  all.count = n;
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = el.at(i, 1);
    all.set(i - 1, i, el.s0[k], el.s1[k], el.c0[k], el.c1[k], {el.s2[k], el.s3[k]});
  }
  auto direct = far_directions();
  core::LoopErrors errors;
  ASSERT_EQ(ptd_int(direct, {0.5, -1.0}, "edge", pts, all, 2.0 * kPi, errors), 0);
  // The stored field: loaded with the listing (once per task), radiated in two chunks.
  core::task_increment();
  result();
  auto chunked = far_directions();
  ASSERT_EQ(stored_field(chunked, {0.5, -1.0}), 0) << terminal();
  // The result file's lines start with the carriage-control blank.
  EXPECT_THAT(result(), HasSubstr("    Edge No.     PTD1\n          1     10007\n \n"));
  double scale = 0.0;
  for (const auto& v : direct.e) {
    for (const cplx& c : v) scale = std::max(scale, std::abs(c));
  }
  ASSERT_GT(scale, 0.0);
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) {
      // 1e-12: the chunks sum the same terms in other groups.
      EXPECT_LT(std::abs(chunked.e[i][c] - direct.e[i][c]), 1e-12 * scale) << i << c;
      EXPECT_LT(std::abs(chunked.h[i][c] - direct.h[i][c]), 1e-12 * scale) << i << c;
    }
  }
}

TEST_F(PtdEdge, EdgeLeftOutIsNotRadiated) {
  ASSERT_EQ(run_edge_step(12), 0) << terminal();
  // Gaps only: the file's edge is left out.
  current("p").ptd_part = 2;
  auto rec = far_directions();
  ASSERT_EQ(stored_field(rec, 1.0), 0) << terminal();
  for (const auto& v : rec.e) {
    for (const cplx& c : v) EXPECT_EQ(c, cplx(0.0));
  }
}

}  // namespace
}  // namespace vexil::po::test
