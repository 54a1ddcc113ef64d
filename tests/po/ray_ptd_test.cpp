// PTD elements of a source whose field comes as rays: a po object with 25000
// stored points (its ray form set in the source record) lights one PTD point;
// its rays are fetched in batches of 10000 through the current kind's ray
// entry, and each of the 25000 element records written reads back as the
// incidence angles and w (E . t), w (H . t) of that ray's dipole field alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "po/current.hpp"
#include "po/current_file.hpp"
#include "po/current_rays.hpp"
#include "po/get_currents_run.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/ray_ptd_elements.hpp"
#include "po/scratch_file_manager.hpp"
#include "po_support.hpp"
#include "sources/current_kind.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;
using cplx = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr int kStored = 25000;
// Partitions of the source's one face (type 3: electric and magnetic currents).
constexpr std::int64_t kParts[][2] = {{1, 9000}, {9001, 18000}, {18001, 25000}};

core::Vec3 position(int i) { return {-1.0 + 0.01 * (i % 200), -0.6 + 0.01 * (i / 200), 0.001 * (i % 7)}; }
core::CVec3 electric(int i) { return {cplx(1.0, 1e-4 * i), cplx(0.5, -0.3), cplx(-2e-5 * i, 0.2)}; }
core::CVec3 magnetic(int i) { return {cplx(0.1, 0.0), cplx(-1e-5 * i, 0.4), cplx(0.3, -0.1)}; }

// The source's own factor, which its rays carry.
const cplx kSourceFactor(0.6, -0.8);

double lam1_k() { return kTwoPi * 0.299792458e9 / kLight; }

// The ray-field calls that reach the current kind: first ray, count, running index.
struct Call {
  int first, n, count;
};
std::vector<Call> calls;
int counted_ray_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, cplx factor, int first,
                      int n, int& count, const core::Vec3& point, std::vector<sources::RayRecord>& rays) {
  calls.push_back({first, n, count});
  return current_ray_field(obj_no, slot, freq_obj, freq_index, beam_index, factor, first, n, count, point, rays);
}

double get_r8(const std::string& b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

class RayPtd : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ptd_reset();
    ray_ptd_reset();
    scratch_file_reset();
    calls.clear();
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "src po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n"
                           "tgt po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: ptd)\n"),
              0)
        << terminal();
    const std::string tag = std::to_string(::getpid());
    source_file_ = fs::temp_directory_path() / ("vexil_ray_ptd_src_" + tag + ".cur");
    elements_file_ = fs::temp_directory_path() / ("vexil_ray_ptd_el_" + tag + ".bin");
    current("src").currents_file = source_file_.string();
    ASSERT_EQ(current_init(number_of("src")), 0) << terminal();
    write_source_file();
    source("src").ray_form = 1;  // a ray form of the current kind (no class sets one)
    source("src").factor = kSourceFactor;
    saved_ = sources::current_kind();
    sources::CurrentKindRoutines counting = saved_;
    counting.ray_field = &counted_ray_field;
    sources::source_install_current_kind(counting);
  }
  void TearDown() override {
    sources::source_install_current_kind(saved_);
    scratch_file_reset();
    ray_ptd_reset();
    core::kal_close_all();
    fs::remove(source_file_);
    fs::remove(elements_file_);
    PoTest::TearDown();
  }
  void write_source_file() {
    const CurrentRecord& cur = current("src");
    Pack p;
    p.ch("KALMO_CURRENTS V9.3", 32);
    p.i4(3);
    p.b += "src";
    for (int v : {1, 1, cur.face_count, 0, 0}) p.i4(v);
    for (int i = 0; i < cur.face_count; ++i) p.i4(cur.face_list[static_cast<std::size_t>(i)]);
    p.r8(lam1_k());
    p.ch(source("src").beam_names.empty() ? "" : source("src").beam_names[0], 32);
    for (int f = 0; f < cur.face_count; ++f) {
      p.ch("face", 32);
      p.i4(3);
      p.i4(100);
      p.i4(250);
      p.i8(f == 0 ? 3 : 0);
      p.i4(f == 0 ? 9000 : 0);
      for (int c = 0; c < 4; ++c) p.c16({1.0, 0.0});
      if (f != 0) continue;
      for (const auto& part : kParts) {
        p.i8(part[0]);
        p.i8(part[1]);
        p.l4(false);
        p.l4(true);  // no normals
        for (std::int64_t i = part[0]; i <= part[1]; ++i) for (double x : position(static_cast<int>(i))) p.r8(x);
        for (std::int64_t i = part[0]; i <= part[1]; ++i) for (cplx c : electric(static_cast<int>(i))) p.c16(c);
        for (std::int64_t i = part[0]; i <= part[1]; ++i) for (cplx c : magnetic(static_cast<int>(i))) p.c16(c);
      }
    }
    std::ofstream(source_file_, std::ios::binary).write(p.b.data(), static_cast<std::streamsize>(p.b.size()));
  }
  // ray_ptd at the one point of pts for source src with rays of its own; the
  // element records written, as bytes.
  std::string run_ray_ptd(const scatterers::PtdPoint& pts, int n_rays, double la, double lb, int& status) {
    CurrentsRun run;
    run.slot = slot_of("tgt");
    run.obj_no = number_of("tgt");
    run.n_sources = 1;
    run.sources = {number_of("src")};
    run.freq_obj = number_of("lam1");
    run.freq_index = 1;
    run.beam_index = 1;
    run.k = lam1_k();
    run.current = &current("tgt");
    run.po_data = current("tgt").po_data.get();
    CurrentsWork& w = currents_work();
    w.ray_output = {true};
    w.n_rays = {n_rays};
    w.cf = CurFile{};
    int unit = 0, open_status = 0;
    core::kal_open_write(elements_file_.string(), "unformatted", "UNKNOWN", unit, open_status, false, false, -100);
    EXPECT_EQ(open_status, 0);
    w.cf.unit_write = unit;
    w.cf.write_flag = true;
    status = ray_ptd(run, pts, 1, 1, 1, true, true, la, lb);
    core::kal_close(unit);
    std::ifstream in(elements_file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  sources::CurrentKindRoutines saved_;
  fs::path source_file_, elements_file_;
};

// One PTD point above the source's points, its edge frame tilted.
scatterers::PtdPoint lit_point(double weight) {
  scatterers::PtdPoint pts;
  pts.allocate(1);
  pts.n = 1;
  const double a = 0.7;
  pts.position[0] = {0.1, 0.05, 0.7};
  pts.face_direction[0] = {1.0, 0.0, 0.0};
  pts.face_normal[0] = {0.0, std::cos(a), std::sin(a)};
  pts.tangent[0] = {0.0, -std::sin(a), std::cos(a)};
  pts.weight[0] = weight;
  return pts;
}

TEST_F(RayPtd, TwentyFiveThousandRaysInThreeBatchesGiveOneElementEach) {
  int n_rays = 0;
  ASSERT_EQ(sources::get_no_rays(number_of("src"), 1, 1, n_rays), 0) << terminal();
  ASSERT_EQ(n_rays, kStored);
  const double w = 0.037, la = 0.11, lb = 0.22;
  const scatterers::PtdPoint pts = lit_point(w);
  int status = -1;
  const std::string bytes = run_ray_ptd(pts, n_rays, la, lb, status);
  ASSERT_EQ(status, 0) << terminal();

  // Three calls of the kind's ray field: rays 1-10000, 10001-20000, 20001-25000.
  ASSERT_EQ(calls.size(), 3u);
  const int want[3][2] = {{1, 10000}, {10001, 10000}, {20001, 5000}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(calls[static_cast<std::size_t>(c)].first, want[c][0]);
    EXPECT_EQ(calls[static_cast<std::size_t>(c)].n, want[c][1]);
    EXPECT_EQ(calls[static_cast<std::size_t>(c)].count, 0);
  }
  // The stored points were read forward once.
  EXPECT_EQ(scratch_file_counters().rewinds, 0);

  // 25000 element records of 64 bytes: beta0, phi0, LA, LB, w (E . t), w (H . t).
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kStored) * 64u);
  const core::Vec3 P = pts.position[0], f1 = pts.face_direction[0], f2 = pts.face_normal[0], t = pts.tangent[0];
  const double k = lam1_k();
  const cplx j(0.0, 1.0);
  double worst_e = 0.0, worst_h = 0.0, worst_angle = 0.0;
  for (int i = 1; i <= kStored; ++i) {
    // The dipole field of stored point i alone at P, times the source's factor.
    const core::Vec3 rp = position(i);
    const core::Vec3 R{P[0] - rp[0], P[1] - rp[1], P[2] - rp[2]};
    const double dist = std::sqrt(core::dot(R, R));
    const core::Vec3 u{R[0] / dist, R[1] / dist, R[2] / dist};
    const double x = k * dist, y = 1.0 / x;
    const cplx c2(-y * y, y * y * y - y), c3(3 * y * y, y - 3 * y * y * y), c1(y * y, y);
    const core::CVec3 J = electric(i), M = magnetic(i);
    const cplx uj = u[0] * J[0] + u[1] * J[1] + u[2] * J[2], um = u[0] * M[0] + u[1] * M[1] + u[2] * M[2];
    const core::CVec3 uxm{u[1] * M[2] - u[2] * M[1], u[2] * M[0] - u[0] * M[2], u[0] * M[1] - u[1] * M[0]};
    const core::CVec3 jxu{J[1] * u[2] - J[2] * u[1], J[2] * u[0] - J[0] * u[2], J[0] * u[1] - J[1] * u[0]};
    const cplx g = kSourceFactor * std::exp(-j * x);
    cplx et = 0.0, ht = 0.0;
    double scale_e = 0.0, scale_h = 0.0;
    for (int c = 0; c < 3; ++c) {
      const cplx e = g * (c2 * J[c] + c3 * u[c] * uj + c1 * uxm[c]);
      const cplx h = g * (c2 * M[c] + c3 * u[c] * um + c1 * jxu[c]);
      et += w * e * t[c];
      ht += w * h * t[c];
      scale_e += std::norm(w * e);
      scale_h += std::norm(w * h);
    }
    // Incidence: the negated direction of propagation, in the edge frame.
    const core::Vec3 d{-u[0], -u[1], -u[2]};
    const double lz = core::dot(t, d);
    const double beta0 = std::acos(std::max(-1.0, std::min(1.0, lz)));
    double phi0 = std::atan2(core::dot(f2, d), core::dot(f1, d));
    if (phi0 < 0.0) phi0 += 2.0 * kPi;

    const std::size_t at = static_cast<std::size_t>(i - 1) * 64u;
    worst_angle = std::max({worst_angle, std::fabs(get_r8(bytes, at) - beta0), std::fabs(get_r8(bytes, at + 8) - phi0)});
    ASSERT_EQ(get_r8(bytes, at + 16), la) << i;
    ASSERT_EQ(get_r8(bytes, at + 24), lb) << i;
    const cplx e_t(get_r8(bytes, at + 32), get_r8(bytes, at + 40));
    const cplx h_t(get_r8(bytes, at + 48), get_r8(bytes, at + 56));
    worst_e = std::max(worst_e, std::abs(e_t - et) / std::sqrt(scale_e));
    worst_h = std::max(worst_h, std::abs(h_t - ht) / std::sqrt(scale_h));
  }
  EXPECT_LE(worst_angle, 1e-12);
  EXPECT_LE(worst_e, 1e-12);
  EXPECT_LE(worst_h, 1e-12);

  // The currents-file reader takes the records as the 25000 elements of one PTD point.
  CurFile cf;
  int unit = 0, open_status = 0;
  core::kal_open_read(elements_file_.string(), "unformatted", unit, open_status);
  ASSERT_EQ(open_status, 0);
  cf.unit_read = unit;
  cf.read_flag = true;
  cf.version = kVersion93;
  cf.block_mode = 3;
  cf.first = 1;
  cf.first_element = 1;
  cf.last_element = kStored;
  PtdElem el;
  el.allocate(1, kStored);
  scatterers::PtdPoint none;
  ASSERT_EQ(current_file_edge(number_of("tgt"), cf, none, el), 0) << terminal();
  core::kal_close(unit);
  for (int i = 1; i <= kStored; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1) * 64u, k = el.at(1, i);
    ASSERT_EQ(el.s0[k], get_r8(bytes, at)) << i;
    ASSERT_EQ(el.s3[k], lb) << i;
    ASSERT_EQ(el.c0[k], cplx(get_r8(bytes, at + 32), get_r8(bytes, at + 40))) << i;
    ASSERT_EQ(el.c1[k], cplx(get_r8(bytes, at + 48), get_r8(bytes, at + 56))) << i;
  }
}

TEST_F(RayPtd, ASourceWithoutRaysWritesNothing) {
  int status = -1;
  const std::string bytes = run_ray_ptd(lit_point(0.5), 0, 0.1, 0.1, status);
  EXPECT_EQ(status, 0) << terminal();
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace vexil::po::test
