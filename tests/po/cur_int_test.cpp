// The radiation integral of stored currents: a Hertzian dipole far and near
// against its closed-form field, the far field as the limit of the near
// field, the magnetic dual, media with free-space constants, the choice of
// loop body, the auxiliary-vector rule, a point on a sample, 1 thread
// against all on 10^4 samples x 10^4 points, and the blocks of one call
// against one call per block.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "po/cur_int.hpp"

namespace vexil::po {
namespace {

using cplx = std::complex<double>;
using Media = std::array<cplx, 4>;
const Media kFree{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
constexpr double kPi = 3.141592653589793;
const cplx j1{0.0, 1.0};

fieldlib::field_type points_record(const std::vector<core::Vec3>& pts, int near_far, int e_h) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, static_cast<int>(pts.size()), true);
  r.n_points = static_cast<int>(pts.size());
  r.near_far_flag = near_far;
  r.e_h = e_h;
  for (std::size_t i = 0; i < pts.size(); ++i) r.points[i] = pts[i];
  return r;
}

// One sample at the origin: J (in h) and / or M (in e).
fieldlib::field_type dipole(core::CVec3 j, core::CVec3 m, int e_h) {
  fieldlib::field_type c;
  fieldlib::field_type_allocate(c, 1, true);
  c.n_points = 1;
  c.e_h = e_h;
  c.points[0] = {0, 0, 0};
  c.aux[0] = {0, 0, 1};
  c.h[0] = j;
  c.e[0] = m;
  return c;
}

// The samples of a record (positions, normals in aux, J in h, M in e; its e_h
// tells the currents: 2 electric, 1 magnetic, 3 both) radiated as one face block.
void radiate(const char* kind, fieldlib::field_type& rec, cplx factor, const fieldlib::field_type& cur,
             double k, const Media& media, core::LoopErrors* errors = nullptr) {
  FaceBlock block;
  if (cur.e_h >= 1 && cur.e_h <= 3) {
    face_block_from_record(cur, cur.n_points, cur.e_h == 2 ? 1 : cur.e_h == 1 ? 2 : 3, true, block);
  } else {
    block.resize(cur.n_points, true, false, false);  // no currents
  }
  block.last = cur.n_points;
  cur_int(block, face_kind_of(kind), media, k, factor, rec, errors);
}

struct Dir {
  double theta, phi;
  core::Vec3 u() const {
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
  }
  core::Vec3 t() const {
    return {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
  }
  core::Vec3 p() const { return {-std::sin(phi), std::cos(phi), 0.0}; }
};

cplx along(const core::CVec3& v, const core::Vec3& d) { return v[0] * d[0] + v[1] * d[1] + v[2] * d[2]; }

const std::vector<Dir> kDirs = {{0.3, 0.2}, {1.0, 2.0}, {kPi / 2, -1.0}, {2.5, 4.0}};

TEST(CurInt, HertzianDipoleFarField) {
  std::vector<core::Vec3> pts;
  for (const Dir& d : kDirs) pts.push_back(d.u());
  auto rec = points_record(pts, 2, 3);
  radiate("face", rec, {1, 0}, dipole({0, 0, 1}, {}, 2), 2.0, kFree);
  for (std::size_t i = 0; i < kDirs.size(); ++i) {
    const Dir& d = kDirs[i];
    // E = j sin(theta) theta-hat, H = r x E = j sin(theta) phi-hat.
    EXPECT_NEAR(std::abs(along(rec.e[i], d.t()) - j1 * std::sin(d.theta)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(along(rec.e[i], d.u())) + std::abs(along(rec.e[i], d.p())), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(along(rec.h[i], d.p()) - j1 * std::sin(d.theta)), 0.0, 1e-12);
  }
  // The magnetic dual: E = -j sin(theta) phi-hat, H = j sin(theta) theta-hat.
  auto dual = points_record(pts, 2, 3);
  radiate("face", dual, {1, 0}, dipole({}, {0, 0, 1}, 1), 2.0, kFree);
  for (std::size_t i = 0; i < kDirs.size(); ++i) {
    const Dir& d = kDirs[i];
    EXPECT_NEAR(std::abs(along(dual.e[i], d.p()) + j1 * std::sin(d.theta)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(along(dual.h[i], d.t()) - j1 * std::sin(d.theta)), 0.0, 1e-12);
  }
}

// Near field of the unit z-directed Hertzian dipole at the origin (the units of
// cur_int) at polar angle theta and distance s = k r: E_r, E_theta and H_phi.
struct DipoleNear {
  cplx er, et, hp;
};
DipoleNear dipole_near(double theta, double s) {
  const cplx e = std::exp(-j1 * s);
  return {2.0 * std::cos(theta) * (1.0 / (s * s) - j1 / (s * s * s)) * e,
          std::sin(theta) * (j1 / s + 1.0 / (s * s) - j1 / (s * s * s)) * e,
          std::sin(theta) * (j1 / s + 1.0 / (s * s)) * e};
}

TEST(CurInt, HertzianDipoleNearField) {
  const double k = 2.0 * kPi;  // 1 m wavelength
  for (double dist : {0.05, 0.3, 2.0}) {
    std::vector<core::Vec3> pts;
    for (const Dir& d : kDirs) {
      const core::Vec3 u = d.u();
      pts.push_back({dist * u[0], dist * u[1], dist * u[2]});
    }
    auto rec = points_record(pts, 1, 3);
    radiate("face", rec, {1, 0}, dipole({0, 0, 1}, {}, 2), k, kFree);
    auto dual = points_record(pts, 1, 3);
    radiate("face", dual, {1, 0}, dipole({}, {0, 0, 1}, 1), k, kFree);
    for (std::size_t i = 0; i < kDirs.size(); ++i) {
      const Dir& d = kDirs[i];
      const auto [er, et, hp] = dipole_near(d.theta, k * dist);
      const double scale = std::abs(er) + std::abs(et) + std::abs(hp);
      EXPECT_NEAR(std::abs(along(rec.e[i], d.u()) - er), 0.0, 1e-12 * scale) << dist;
      EXPECT_NEAR(std::abs(along(rec.e[i], d.t()) - et), 0.0, 1e-12 * scale) << dist;
      EXPECT_NEAR(std::abs(along(rec.h[i], d.p()) - hp), 0.0, 1e-12 * scale) << dist;
      // Dual: H of the magnetic dipole is E of the electric one, E = -H.
      EXPECT_NEAR(std::abs(along(dual.h[i], d.u()) - er), 0.0, 1e-12 * scale) << dist;
      EXPECT_NEAR(std::abs(along(dual.e[i], d.p()) + hp), 0.0, 1e-12 * scale) << dist;
    }
  }
}

TEST(CurInt, NearFieldFarAwayIsTheFarFieldTimesTheSphericalWave) {
  const double k = 2.0 * kPi, D = 1e5;
  const core::CVec3 j{cplx(0.3, 1), cplx(-1, 0.2), cplx(0.5, 0)};
  const core::CVec3 m{cplx(0, 1), cplx(0.4, 0), cplx(-0.2, 0.7)};
  fieldlib::field_type cur;
  fieldlib::field_type_allocate(cur, 2, true);
  cur.n_points = 2;
  cur.e_h = 3;
  cur.points = {{0.1, -0.2, 0.05}, {-0.3, 0.1, 0.2}};
  cur.h = {j, m};
  cur.e = {m, j};
  std::vector<core::Vec3> far_pts, near_pts;
  for (const Dir& d : kDirs) {
    const core::Vec3 u = d.u();
    far_pts.push_back(u);
    near_pts.push_back({D * u[0], D * u[1], D * u[2]});
  }
  auto far = points_record(far_pts, 2, 3);
  auto near = points_record(near_pts, 1, 3);
  radiate("face", far, {1, 0}, cur, k, kFree);
  radiate("face", near, {1, 0}, cur, k, kFree);
  const cplx wave = std::exp(-j1 * k * D) / (k * D);
  for (std::size_t i = 0; i < kDirs.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      // Terms of order 1/(kD)^2 and the sample extent a^2 / D remain: 1e-5 relative.
      EXPECT_NEAR(std::abs(near.e[i][c] - far.e[i][c] * wave), 0.0, 1e-4 * std::abs(wave));
      EXPECT_NEAR(std::abs(near.h[i][c] - far.h[i][c] * wave), 0.0, 1e-4 * std::abs(wave));
    }
  }
}

TEST(CurInt, MediaWithFreeSpaceConstantsGiveTheFreeSpaceField) {
  const core::CVec3 j{cplx(0, 1), cplx(1, 0), cplx(0.5, 0.5)};
  const core::CVec3 m{cplx(0.2, 0), cplx(0, -1), cplx(1, 0)};
  for (int near_far : {1, 2}) {
    std::vector<core::Vec3> pts;
    for (const Dir& d : kDirs) {
      const core::Vec3 u = d.u();
      pts.push_back(near_far == 1 ? core::Vec3{2 * u[0], 2 * u[1], 2 * u[2]} : u);
    }
    auto free_rec = points_record(pts, near_far, 3);
    radiate("face", free_rec, {1, 0}, dipole(j, m, 3), 3.0, kFree);
    for (int medium : {1, 2}) {
      auto rec = points_record(pts, near_far, 3);
      rec.medium_index = medium;
      radiate("face", rec, {1, 0}, dipole(j, m, 3), 3.0, kFree);
      const double sign = medium == 1 ? 1.0 : -1.0;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(std::abs(rec.e[i][c] - sign * free_rec.e[i][c]), 0.0, 1e-12) << near_far << medium;
          EXPECT_NEAR(std::abs(rec.h[i][c] - sign * free_rec.h[i][c]), 0.0, 1e-12) << near_far << medium;
        }
      }
    }
  }
}

TEST(CurInt, LoopSelection) {
  struct Row {
    int near_far, medium, currents, e_h;
    const char* kind;
    bool e_changes, h_changes;
  } rows[] = {
      {2, 0, 2, 1, "face", true, false},     {2, 0, 2, 2, "face", false, true},
      {2, 0, 1, 3, "face", true, true},      {2, 1, 2, 3, "face", false, false},
      {2, 2, 3, 3, "face", true, true},      {2, 1, 3, 3, "wide_gap  ", true, true},
      {1, 0, 2, 1, "face", true, false},     {1, 0, 1, 2, "face", false, true},
      {1, 0, 3, 3, "wide_gap", true, true},  {1, 1, 3, 3, "wide_gap", false, false},
      {1, 2, 1, 3, "face", false, false},    {1, 0, 3, 4, "face", false, false},
      {1, 0, 0, 3, "face", false, false},
  };
  for (const Row& row : rows) {
    auto rec = points_record({{0.3, 0.4, 2.0}}, row.near_far, row.e_h);
    if (row.near_far == 2) rec.points[0] = {0.6, 0.0, 0.8};
    rec.medium_index = row.medium;
    auto cur = dipole({cplx(1, 0), 0, 0}, {0, cplx(0, 1), 0}, row.currents);
    cur.aux[0] = {0.3, 0.0, 0.9};
    radiate(row.kind, rec, {1, 0}, cur, 5.0, kFree);
    const bool e = std::abs(rec.e[0][0]) + std::abs(rec.e[0][1]) + std::abs(rec.e[0][2]) > 0;
    const bool h = std::abs(rec.h[0][0]) + std::abs(rec.h[0][1]) + std::abs(rec.h[0][2]) > 0;
    EXPECT_EQ(e, row.e_changes) << row.near_far << " " << row.medium << " " << row.currents << " " << row.e_h << " " << row.kind;
    EXPECT_EQ(h, row.h_changes) << row.near_far << " " << row.medium << " " << row.currents << " " << row.e_h << " " << row.kind;
  }
}

TEST(CurInt, EmptyRecordAndDoubling) {
  auto empty = points_record({}, 2, 3);
  radiate("face", empty, {1, 0}, dipole({0, 0, 1}, {}, 2), 2.0, kFree);
  EXPECT_TRUE(empty.e.empty());
  auto once = points_record({{0.6, 0.0, 0.8}}, 2, 3);
  auto twice = once;
  const auto cur = dipole({0, cplx(1, 1), 1}, {}, 2);
  radiate("face", once, {0.5, -2}, cur, 2.0, kFree);
  radiate("face", twice, {0.5, -2}, cur, 2.0, kFree);
  radiate("face", twice, {0.5, -2}, cur, 2.0, kFree);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(twice.e[0][c], 2.0 * once.e[0][c]);
}

TEST(CurInt, AuxiliaryVectorsFlipOrSkipTheSamplesBehind) {
  // Two samples either side of the plane z = 0 through the point; a = +z.
  fieldlib::field_type cur;
  fieldlib::field_type_allocate(cur, 2, true);
  cur.n_points = 2;
  cur.e_h = 2;
  cur.points = {{0, 0, -1}, {0, 0, 1}};
  cur.h = {core::CVec3{1, 0, 0}, core::CVec3{1, 0, 0}};
  auto field_of = [&](int n_aux, int which) {
    auto rec = points_record({{0.2, 0.1, 0.0}}, 1, 2);
    rec.n_aux = n_aux;
    rec.aux[0] = {0, 0, 1};
    fieldlib::field_type one = cur;
    if (which >= 0) {
      one.n_points = 1;
      one.points = {cur.points[which]};
    }
    radiate("face", rec, {1, 0}, one, 3.0, kFree);
    return rec.h[0];
  };
  const core::CVec3 below = field_of(0, 0), above = field_of(0, 1);  // (r - r') . a > 0 for the sample below
  const core::CVec3 sign = field_of(1, -1), skip = field_of(2, -1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(std::abs(sign[c] - (above[c] - below[c])), 0.0, 1e-13);
    EXPECT_NEAR(std::abs(skip[c] - above[c]), 0.0, 1e-13);
  }
}

TEST(CurInt, PointOnASampleIsFlaggedWithoutInfOrNan) {
  auto rec = points_record({{0, 0, 0}, {0, 0, 1}}, 1, 3);
  core::LoopErrors errors;
  radiate("face", rec, {1, 0}, dipole({0, 0, 1}, {}, 2), 2.0, kFree, &errors);
  EXPECT_TRUE(errors.failed());
  EXPECT_EQ(errors.index(), 0);
  for (const auto& v : rec.e) for (const auto& c : v) EXPECT_TRUE(std::isfinite(c.real()) && std::isfinite(c.imag()));
  // The other point, on the dipole's axis at k r = 2, has the dipole's radial
  // near field and nothing else.
  const cplx er = dipole_near(0.0, 2.0).er;
  EXPECT_NEAR(std::abs(rec.e[1][2] - er), 0.0, 1e-12 * std::abs(er));
  EXPECT_NEAR(std::abs(rec.e[1][0]) + std::abs(rec.e[1][1]), 0.0, 1e-12 * std::abs(er));
  for (const cplx& c : rec.h[1]) EXPECT_NEAR(std::abs(c), 0.0, 1e-12 * std::abs(er));
}

// m samples with random positions near the plane z = 0, J and M (and, with
// normals, normals near z) from the seed.
fieldlib::field_type random_currents(int m, unsigned seed, bool normals) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  fieldlib::field_type cur;
  fieldlib::field_type_allocate(cur, m, true);
  cur.n_points = m;
  cur.e_h = 3;
  for (int q = 0; q < m; ++q) {
    cur.points[q] = {u(gen), u(gen), 0.1 * u(gen)};
    if (normals) cur.aux[q] = {0.1 * u(gen), 0.1 * u(gen), 1.0};
    for (int c = 0; c < 3; ++c) {
      cur.h[q][c] = {u(gen), u(gen)};
      cur.e[q][c] = {u(gen), u(gen)};
    }
  }
  return cur;
}

// n far-field directions and n near-field points 5 m out along them.
void test_points(int n, std::vector<core::Vec3>& far_pts, std::vector<core::Vec3>& near_pts) {
  for (int i = 0; i < n; ++i) {
    const double t = 1.5 * i / n, p = 0.37 * i;
    const core::Vec3 d{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    far_pts.push_back(d);
    near_pts.push_back({5 * d[0], 5 * d[1], 5 * d[2] + 0.5});
  }
}

TEST(CurInt, OneThreadAndAllThreadsAreBitIdentical) {
  const int n = 10000, m = 10000;
  const auto cur = random_currents(m, 7, false);
  std::vector<core::Vec3> far_pts, near_pts;
  test_points(n, far_pts, near_pts);
  const int all = omp_get_max_threads();
  for (const auto* pts : {&far_pts, &near_pts}) {
    const int near_far = pts == &far_pts ? 2 : 1;
    omp_set_num_threads(1);
    auto one = points_record(*pts, near_far, 3);
    radiate("face", one, {1, 0}, cur, 6.0, kFree);
    omp_set_num_threads(std::max(all, 4));
    auto many = points_record(*pts, near_far, 3);
    radiate("face", many, {1, 0}, cur, 6.0, kFree);
    omp_set_num_threads(all);
    bool same = true;
    for (int i = 0; i < n; ++i) same = same && one.e[i] == many.e[i] && one.h[i] == many.h[i];
    EXPECT_TRUE(same) << near_far;
  }
}

// The loop bodies under the setting that forces the generic build (or not).
struct GenericBodies {
  explicit GenericBodies(bool on) {
    if (on) setenv("VEXIL_GENERIC_LOOPS", "1", 1);
    else unsetenv("VEXIL_GENERIC_LOOPS");
  }
  ~GenericBodies() { unsetenv("VEXIL_GENERIC_LOOPS"); }
};

TEST(CurInt, WideAndGenericBodiesAgreeAndEachIsTheSameOnOneAndAllThreads) {
  if (!cur_int_wide_body()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
  {
    const GenericBodies generic(true);
    EXPECT_FALSE(cur_int_wide_body());
  }
  const int n = 600, m = 3000;
  const auto cur = random_currents(m, 11, true);
  std::vector<core::Vec3> far_pts, near_pts;
  test_points(n, far_pts, near_pts);
  // The cases of the radiation tests: far and near, plain and wide-gap faces,
  // auxiliary vectors that flip or skip, and medium 1.
  struct Case {
    const std::vector<core::Vec3>* pts;
    int near_far;
    const char* kind;
    int n_aux, medium;
  } cases[] = {{&far_pts, 2, "face", 0, 0},  {&far_pts, 2, "wide_gap", 0, 0}, {&far_pts, 2, "face", 0, 1},
               {&near_pts, 1, "face", 0, 0}, {&near_pts, 1, "wide_gap", 0, 0}, {&near_pts, 1, "face", 1, 0},
               {&near_pts, 1, "face", 2, 0}, {&near_pts, 1, "face", 0, 1}};
  const Media media{{{2.0, 0.1}, {1.0, 0}, {1, 0}, {1, 0}}};
  const int all = omp_get_max_threads();
  for (const Case& c : cases) {
    auto field = [&](bool generic, int threads) {
      const GenericBodies bodies(generic);
      omp_set_num_threads(threads);
      auto rec = points_record(*c.pts, c.near_far, 3);
      rec.n_aux = c.n_aux;
      rec.medium_index = c.medium;
      for (auto& a : rec.aux) a = {0.0, 0.0, -1.0};
      radiate(c.kind, rec, {1, 0}, cur, 6.0, c.medium == 0 ? kFree : media);
      omp_set_num_threads(all);
      return rec;
    };
    const auto generic_one = field(true, 1), generic_all = field(true, std::max(all, 4));
    const auto wide_one = field(false, 1), wide_all = field(false, std::max(all, 4));
    EXPECT_TRUE(generic_one.e == generic_all.e && generic_one.h == generic_all.h) << c.kind << c.near_far;
    EXPECT_TRUE(wide_one.e == wide_all.e && wide_one.h == wide_all.h) << c.kind << c.near_far;
    double largest = 0.0, worst = 0.0;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) largest = std::max({largest, std::abs(generic_one.e[i][k]), std::abs(generic_one.h[i][k])});
    }
    ASSERT_GT(largest, 0.0) << c.kind << c.near_far;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        worst = std::max({worst, std::abs(wide_one.e[i][k] - generic_one.e[i][k]),
                          std::abs(wide_one.h[i][k] - generic_one.h[i][k])});
      }
    }
    // Relative to the largest value of the field: the sums differ by the
    // fused multiply-adds of the wide build only.
    EXPECT_LT(worst / largest, 1e-13) << c.kind << " " << c.near_far << " " << c.n_aux << " " << c.medium;
  }
}

// Blocks radiated together in one region give what block-by-block calls give,
// bit for bit, on one thread and on all: far and near, plain and wide-gap faces
// (the wide-gap far body hands out points one at a time), and a face whose
// blocks include an all-zero block and one with other currents, which splits
// the call into runs.
TEST(CurInt, BlocksOfOneCallAreBitIdenticalToOneCallPerBlockOnAnyTeam) {
  const int n = 700;
  std::vector<core::Vec3> far_pts, near_pts;
  test_points(n, far_pts, near_pts);
  auto block_of = [](int m, unsigned seed, int current_type) {
    const auto cur = random_currents(m, seed, true);
    FaceBlock b;
    face_block_from_record(cur, m, current_type, true, b);
    b.last = m;
    return b;
  };
  std::vector<FaceBlock> blocks;
  for (int b = 0; b < 6; ++b) blocks.push_back(block_of(1500 + 300 * b, 20 + b, 3));
  FaceBlock zero;
  zero.all_zero = true;
  std::vector<FaceBlock> mixed = {block_of(2000, 31, 1), zero, block_of(1700, 32, 1), block_of(1800, 33, 3),
                                  block_of(1200, 34, 1)};
  struct Case {
    const std::vector<core::Vec3>* pts;
    int near_far;
    const char* kind;
    const std::vector<FaceBlock>* blocks;
  } cases[] = {{&far_pts, 2, "face", &blocks},     {&near_pts, 1, "face", &blocks},
               {&far_pts, 2, "wide_gap", &blocks}, {&near_pts, 1, "wide_gap", &blocks},
               {&far_pts, 2, "face", &mixed},      {&near_pts, 1, "face", &mixed}};
  const int all = omp_get_max_threads();
  for (const Case& c : cases) {
    std::vector<const FaceBlock*> list;
    for (const FaceBlock& b : *c.blocks) list.push_back(&b);
    auto field = [&](bool together, int threads) {
      omp_set_num_threads(threads);
      auto rec = points_record(*c.pts, c.near_far, 3);
      if (together) {
        cur_int_blocks(list.data(), static_cast<int>(list.size()), face_kind_of(c.kind), kFree, 6.0, {0.5, 1.5}, rec);
      } else {
        for (const FaceBlock* b : list) cur_int(*b, face_kind_of(c.kind), kFree, 6.0, {0.5, 1.5}, rec);
      }
      omp_set_num_threads(all);
      return rec;
    };
    const auto apart = field(false, 1);
    for (int threads : {1, std::max(all, 4)}) {
      const auto together = field(true, threads);
      EXPECT_TRUE(together.e == apart.e && together.h == apart.h) << c.kind << " " << c.near_far << " " << threads;
    }
    double peak = 0.0;
    for (const auto& v : apart.e) peak = std::max(peak, std::abs(v[0]));
    EXPECT_GT(peak, 0.0) << c.kind << " " << c.near_far;
  }
}

}  // namespace
}  // namespace vexil::po
