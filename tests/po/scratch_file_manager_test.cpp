// Stored currents point by point: the count and the points of a plate's PO
// faces and PTD edge against the set the computation wrote, forward reading
// without rewinds, rewinds when a request goes back, rebuilds on new
// currents, the turn into global axes, the refused requests, the keys of a
// failed build forgotten, and the method check once per task; the stored
// points as rays: counts and starts through the source interface, the wanted
// ray records only, the dipole field of a PO point far and near, and a near
// point on a stored point refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/tasks.hpp"
#include "po/current_field.hpp"
#include "po/current_rays.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/scratch_file_manager.hpp"
#include "po_support.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class ScratchFile : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ptd_reset();
    scratch_file_reset();
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "both po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"
                           "other po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"),
              0)
        << terminal();
    for (const char* name : {"both", "other"}) {
      own_file(name, "vexil_scratch_test_");
      current(name).po_data->po_counts = {12, 16};
      current(name).po_data->total_ptd_points = 30;
    }
    ASSERT_EQ(compute("both"), 0) << terminal();
    const CurrentSet* kept = current_set_kept(number_of("both"));
    ASSERT_NE(kept, nullptr);
    set_ = *kept;
    core::task_increment();
    terminal();
  }
  void TearDown() override {
    scratch_file_reset();
    PoFilesTest::TearDown();
  }
  Answer ask(const std::string& name, std::int64_t point, int beam = 1, int freq_obj = 0) {
    return ask_stored({number_of(name), slot_of(name), freq_obj, 1, beam}, point);
  }
  std::int64_t face_points() const {
    std::int64_t n = 0;
    for (const FaceCurrents& f : set_.at(1, 1)->faces) {
      for (const FaceBlock& b : f.blocks) n += b.last - b.first + 1;
    }
    return n;
  }
  std::int64_t ptd_points() const {
    std::int64_t n = 0;
    for (const EdgeCurrents& e : set_.at(1, 1)->edges) n += e.n_points;
    return n;
  }
  CurrentSet set_;
};

TEST_F(ScratchFile, EveryStoredPointAnsweredInOrderWithoutARewind) {
  const std::int64_t n_po = face_points(), n_ptd = ptd_points();
  ASSERT_GT(n_po, 0);
  ASSERT_GT(n_ptd, 0);
  const Answer count = ask("both", 0);
  ASSERT_EQ(count.status, 0) << terminal();
  EXPECT_EQ(count.kind, 0);
  EXPECT_EQ(count.count, n_po + n_ptd);
  const auto before = scratch_file_counters();

  std::int64_t v = 0;
  const BeamCurrents& beam = *set_.at(1, 1);
  for (const FaceCurrents& f : beam.faces) {
    for (const FaceBlock& b : f.blocks) {
      for (int i = 0; i < static_cast<int>(b.last - b.first + 1); ++i) {
        const Answer a = ask("both", ++v);
        ASSERT_EQ(a.status, 0) << terminal();
        ASSERT_EQ(a.kind, 1) << v;
        EXPECT_DOUBLE_EQ(a.ak, set_.wave_nos[0]);
        if (b.size() == 0) continue;  // stored as all zero
        EXPECT_EQ(a.r[0], b.x[i]);
        EXPECT_EQ(a.r[1], b.y[i]);
        EXPECT_EQ(a.r[2], b.z[i]);
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(a.c[c], std::complex<double>(b.jr[c][i], b.ji[c][i])) << v;
          EXPECT_EQ(a.c[3 + c], std::complex<double>(0.0, 0.0)) << v;  // electric currents only
        }
      }
    }
  }
  for (const EdgeCurrents& e : beam.edges) {
    for (int p = 1; p <= e.n_points; ++p) {
      const Answer a = ask("both", ++v);
      ASSERT_EQ(a.status, 0) << terminal();
      ASSERT_EQ(a.kind, 2) << v;
      const auto i = static_cast<std::size_t>(p - 1);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(a.r[c], e.points.position[i][c]);
        EXPECT_EQ(a.r[3 + c], e.points.face_direction[i][c]);
        EXPECT_EQ(a.r[6 + c], e.points.face_normal[i][c]);
        EXPECT_EQ(a.r[9 + c], e.points.tangent[i][c]);
      }
      EXPECT_EQ(a.r[12], e.n_elements);
      EXPECT_EQ(a.r[13], 2.0);
      for (int w = 1; w <= e.n_elements; ++w) {
        const Answer el = ask("both", -w);
        ASSERT_EQ(el.status, 0);
        EXPECT_EQ(el.kind, 0);
        const std::size_t at = e.elements.at(p, w);
        EXPECT_EQ(el.r[0], e.elements.s0[at]);
        EXPECT_EQ(el.r[1], e.elements.s1[at]);
        EXPECT_EQ(el.r[2], e.elements.s2[at]);
        EXPECT_EQ(el.r[3], e.elements.s3[at]);
        EXPECT_EQ(el.c[0], e.elements.c0[at]);
        EXPECT_EQ(el.c[1], e.elements.c1[at]);
      }
    }
  }
  const Answer beyond = ask("both", v + 1);
  EXPECT_EQ(beyond.status, 0);
  EXPECT_EQ(beyond.kind, 0);
  const auto after = scratch_file_counters();
  EXPECT_EQ(after.builds, before.builds);
  EXPECT_EQ(after.rewinds, before.rewinds);
}

TEST_F(ScratchFile, TheKeptSetAnswersAsTheScratchFileDoes) {
  // Every point and element from the kept set (no scratch file read), then
  // from the scratch file once the set is forgotten: the same bits, in plain
  // and in turned axes.
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    scratch_file_reset();
    if (turned) source("both").coor_sys = number_of("down");
    ASSERT_EQ(compute("both"), 0) << terminal();
    ASSERT_NE(current_set_kept(number_of("both")), nullptr);
    const Answer count = ask("both", 0);
    ASSERT_EQ(count.status, 0) << terminal();
    ASSERT_EQ(count.count, face_points() + ptd_points());
    const auto before = scratch_file_counters();
    std::vector<Answer> from_set;
    for (std::int64_t v = 1; v <= count.count + 1; ++v) {
      from_set.push_back(ask("both", v));
      for (int w = 1; from_set.back().kind == 2 && w <= static_cast<int>(from_set.back().r[12]); ++w) {
        from_set.push_back(ask("both", -w));
      }
    }
    EXPECT_EQ(scratch_file_counters().reads, before.reads);
    current_set_forget();
    std::size_t i = 0;
    for (std::int64_t v = 1; v <= count.count + 1; ++v) {
      const Answer a = ask("both", v);
      ASSERT_EQ(a.status, 0) << terminal();
      const Answer& want = from_set[i++];
      ASSERT_EQ(a.kind, want.kind) << v;
      EXPECT_EQ(a.ak, want.ak);
      for (int k = 0; k < kReals; ++k) EXPECT_EQ(a.r[k], want.r[k]) << v << " " << k;
      for (int k = 0; k < kComplex; ++k) EXPECT_EQ(a.c[k], want.c[k]) << v << " " << k;
      for (int w = 1; a.kind == 2 && w <= static_cast<int>(a.r[12]); ++w) {
        const Answer el = ask("both", -w), &want_el = from_set[i++];
        for (int k = 0; k < 4; ++k) EXPECT_EQ(el.r[k], want_el.r[k]) << v << " " << w;
        for (int k = 0; k < 2; ++k) EXPECT_EQ(el.c[k], want_el.c[k]) << v << " " << w;
      }
    }
    EXPECT_GT(scratch_file_counters().reads, before.reads);
  }
}

TEST_F(ScratchFile, RepeatsReadNothingAndGoingBackRewinds) {
  current_set_forget();  // the points come through the scratch file
  ASSERT_EQ(ask("both", 0).status, 0);
  const auto built = scratch_file_counters();
  // A current scratch file never opens the currents file: its bytes go, its stamp stays.
  const auto size = fs::file_size(files_[0]);
  const auto written = fs::last_write_time(files_[0]);
  std::ofstream(files_[0], std::ios::binary | std::ios::trunc) << std::string(size, '\0');
  fs::last_write_time(files_[0], written);
  const Answer again = ask("both", 0);
  ASSERT_EQ(again.status, 0) << terminal();
  ASSERT_EQ(ask("both", 3).kind, 1);
  const auto read = scratch_file_counters();
  // Another point of the partition just read, earlier or later: no read.
  const Answer earlier = ask("both", 1), later = ask("both", 5);
  EXPECT_EQ(earlier.kind, 1);
  EXPECT_EQ(later.kind, 1);
  EXPECT_EQ(scratch_file_counters().reads, read.reads);
  // From the edge back to a face: one rewind, and the same answer as before.
  const Answer ptd = ask("both", again.count);
  EXPECT_EQ(ptd.kind, 2);
  const Answer back = ask("both", 1);
  EXPECT_EQ(back.kind, 1);
  EXPECT_EQ(back.c[0], earlier.c[0]);
  const auto now = scratch_file_counters();
  EXPECT_EQ(now.builds, built.builds);
  EXPECT_EQ(now.rewinds, read.rewinds + 1);
}

TEST_F(ScratchFile, NewCurrentsForceARebuild) {
  ASSERT_EQ(ask("both", 0).status, 0);
  const int builds = scratch_file_counters().builds;
  ASSERT_EQ(ask("both", 0).status, 0);
  EXPECT_EQ(scratch_file_counters().builds, builds);
  restamp(files_[0]);
  ASSERT_EQ(ask("both", 0).status, 0) << terminal();
  EXPECT_EQ(scratch_file_counters().builds, builds + 1);
  ASSERT_EQ(ask("both", 0).status, 0) << terminal();  // the new build holds
  EXPECT_EQ(scratch_file_counters().builds, builds + 1);
}

TEST_F(ScratchFile, ARotatedObjectAnswersInGlobalAxes) {
  const Answer plain = ask("both", 7), plain_ptd = ask("both", face_points() + 2);
  ASSERT_EQ(plain.kind, 1) << terminal();
  ASSERT_EQ(plain_ptd.kind, 2);
  source("both").coor_sys = number_of("down");  // axes x, -y, -z of the global system
  restamp(files_[0]);
  const Answer turned = ask("both", 7), turned_ptd = ask("both", face_points() + 2);
  ASSERT_EQ(turned.kind, 1) << terminal();
  const double sign[3] = {1, -1, -1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(turned.r[c], sign[c] * plain.r[c], 1e-12);
    EXPECT_NEAR(std::abs(turned.c[c] - sign[c] * plain.c[c]), 0.0, 1e-12 * std::abs(plain.c[0]) + 1e-300);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(turned_ptd.r[3 * k + c], sign[c] * plain_ptd.r[3 * k + c], 1e-12);
  }
}

TEST_F(ScratchFile, BadRequestsAreRefused) {
  const Answer wrong_freq = ask("both", 0, 1, number_of("f10"));
  EXPECT_EQ(wrong_freq.status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid frequency object"));
  const Answer no_beam = ask("both", 0, 0);
  EXPECT_EQ(no_beam.status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid beam No."));
  EXPECT_EQ(ask("both", 0, 1, number_of("lam1")).status, 0) << terminal();
}

TEST_F(ScratchFile, AFailedBuildForgetsTheRememberedCurrents) {
  const Answer good = ask("both", 4);
  ASSERT_EQ(good.kind, 1) << terminal();
  ASSERT_EQ(compute("other"), 0) << terminal();
  terminal();
  // A second beam that the file does not hold: the build fails after the
  // scratch file was emptied.
  source("other").n_beams = 2;
  EXPECT_EQ(ask("other", 1, 2).status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Beam not found"));
  // The scratch file no longer holds "both": the next request builds it anew.
  const int builds = scratch_file_counters().builds;
  const Answer again = ask("both", 4);
  ASSERT_EQ(again.status, 0) << terminal();
  EXPECT_EQ(scratch_file_counters().builds, builds + 1);
  EXPECT_EQ(again.c[0], good.c[0]);
}

TEST_F(ScratchFile, MethodWarningOncePerTask) {
  current("both").method = kMethodPo;  // the file holds PTD elements it will not use
  ASSERT_EQ(ask("both", 0).status, 0);
  EXPECT_THAT(terminal(), HasSubstr("PTD-elements exist in the cur-file but are not used."));
  restamp(files_[0]);
  ASSERT_EQ(ask("both", 0).status, 0);
  EXPECT_THAT(terminal(), Not(HasSubstr("PTD-elements")));
  core::task_increment();
  restamp(files_[0]);
  ASSERT_EQ(ask("both", 0).status, 0);
  EXPECT_THAT(terminal(), HasSubstr("PTD-elements exist in the cur-file but are not used."));
}

TEST_F(ScratchFile, MethodCheckTable) {
  struct Case {
    int method, ptd_part, faces, edges, gaps;
    const char* text;  // nullptr: no warning
  } cases[] = {
      {kMethodPoPlusPtd, 0, 0, 1, 0, "Field from PO-currents requested but no PO-currents exist in the cur-file."},
      {kMethodPoPlusPtd, 0, 1, 0, 0, "Field from PTD-elements requested but no PTD-elements exist in the cur-file."},
      {kMethodPo, 0, 1, 0, 1, "PTD-elements exist in the cur-file but are not used."},
      {kMethodPtd, 0, 1, 1, 0, "PO-currents exist in the cur-file but are not used."},
      {kMethodPtd, 1, 0, 1, 1, "PTD-elements for gaps exist in the cur-file but are not used."},
      {kMethodPoPlusPtd, 2, 1, 1, 1, "PTD-elements for edges exist in the cur-file but are not used."},
      {kMethodPoPlusPtd, 0, 0, 0, 0, nullptr},  // nothing stored at all
      {kMethodPo, 0, 0, 0, 0, nullptr},
      {kMethodPtd, 0, 0, 0, 0, nullptr},
      {kMethodPtd, 1, 0, 0, 1, nullptr},  // edges asked for, gaps only
      {kMethodPoPlusPtd, 0, 1, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    CurrentRecord cur;
    cur.method = c.method;
    cur.ptd_part = c.ptd_part;
    const bool warned = current_check_method(number_of("both"), cur, c.faces, c.edges, c.gaps);
    const std::string out = terminal();
    EXPECT_EQ(warned, c.text != nullptr) << c.method << " " << c.faces << c.edges << c.gaps;
    if (c.text != nullptr) {
      EXPECT_THAT(out, HasSubstr(c.text));
    }
  }
}


// ---- the stored points as rays ------------------------------------------------------
using sources::RayRecord;

TEST_F(ScratchFile, RaysAreCountedThroughTheSourceInterface) {
  source("both").ray_form = 1;  // a ray form of the current kind (no class sets one)
  int count = 4;
  ASSERT_EQ(sources::get_no_rays(number_of("both"), 1, 1, count), 0) << terminal();
  EXPECT_EQ(count, 4 + face_points() + ptd_points());
  // A target beyond the object's rays: the running index grows by its count.
  int running = 0, form = 0;
  core::Vec3 v{9, 9, 9};
  ASSERT_EQ(sources::ray_info(number_of("both"), 1, 1, 100000, running, form, v), 0);
  EXPECT_EQ(running, face_points() + ptd_points());
  EXPECT_EQ(form, 2);
  EXPECT_EQ(v, (core::Vec3{9, 9, 9}));
  // A target among them: its start point.
  running = 10;
  ASSERT_EQ(sources::ray_info(number_of("both"), 1, 1, 13, running, form, v), 0);
  EXPECT_EQ(running, 13);
  const Answer third = ask("both", 3);
  EXPECT_EQ(v, (core::Vec3{third.r[0], third.r[1], third.r[2]}));
}

TEST_F(ScratchFile, RayFieldFillsTheWantedRecordsOnly) {
  std::vector<RayRecord> rays(3);
  for (RayRecord& r : rays) r.field_kind = 2;
  int count = 0;
  ASSERT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, {1, 0}, 5, 3, count, {0, 0, 1}, rays), 0)
      << terminal();
  EXPECT_EQ(count, 7);
  for (int j = 0; j < 3; ++j) {
    const Answer a = ask("both", 5 + j);
    EXPECT_TRUE(rays[j].field_present);
    EXPECT_EQ(rays[j].ray_start, (core::Vec3{a.r[0], a.r[1], a.r[2]}));
  }
  // Already at the last wanted ray: nothing is looked at, not even the files
  // (gone, so any look would build anew and fail).
  fs::remove(files_[0]);
  const auto before = scratch_file_counters();
  std::vector<RayRecord> none(3);
  count = 7;
  EXPECT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, {1, 0}, 5, 3, count, {0, 0, 1}, none), 0);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(scratch_file_counters().builds, before.builds);
  EXPECT_FALSE(none[0].field_present);
}

TEST_F(ScratchFile, FarFieldOfAnElectricPoPoint) {
  const std::complex<double> f(0.5, -0.2);
  const core::Vec3 p{0.36, 0.48, 0.8};
  for (std::int64_t v : {1, 9, 40}) {
    const Answer a = ask("both", v);
    ASSERT_EQ(a.kind, 1);
    std::vector<RayRecord> rays(1);
    rays[0].field_kind = 2;
    int count = 0;  // the object's rays come first
    ASSERT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, f, static_cast<int>(v), 1, count, p,
                                rays),
              0);
    const std::complex<double> ph = std::exp(std::complex<double>(0, a.ak * (p[0] * a.r[0] + p[1] * a.r[1] + p[2] * a.r[2])));
    const std::complex<double> pj = p[0] * a.c[0] + p[1] * a.c[1] + p[2] * a.c[2];
    core::CVec3 e;
    double scale = 0.0;
    for (int c = 0; c < 3; ++c) {
      e[c] = std::complex<double>(0, 1) * f * ph * (p[c] * pj - a.c[c]);
      scale += std::norm(e[c]);
    }
    scale = std::sqrt(scale);
    ASSERT_GT(scale, 0.0);
    const core::CVec3 h{p[1] * e[2] - p[2] * e[1], p[2] * e[0] - p[0] * e[2], p[0] * e[1] - p[1] * e[0]};
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(std::abs(rays[0].e[c] - e[c]), 1e-12 * scale) << v << " " << c;
      EXPECT_LE(std::abs(rays[0].h[c] - h[c]), 1e-12 * scale) << v << " " << c;
    }
    EXPECT_EQ(rays[0].ray_dir, p);
  }
}

TEST_F(ScratchFile, NearPointOnAStoredPointIsRefused) {
  for (std::int64_t v : {std::int64_t{2}, face_points() + 3}) {  // a PO point and a PTD point
    const Answer a = ask("both", v);
    std::vector<RayRecord> rays(1);
    rays[0].field_kind = 1;
    int count = 0;  // the object's rays come first
    EXPECT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, {1, 0}, static_cast<int>(v), 1, count,
                                {a.r[0], a.r[1], a.r[2]}, rays),
              1);
    EXPECT_THAT(terminal(), HasSubstr("Field point on a stored current point"));
    EXPECT_EQ(rays[0].ray_dir, (core::Vec3{1, 0, 0}));
    EXPECT_EQ(rays[0].curv1, 1.0000000200408773e20);
    EXPECT_EQ(rays[0].curv2, 1.0000000200408773e20);
    for (int c = 0; c < 3; ++c) {
      EXPECT_TRUE(std::isfinite(std::abs(rays[0].e[c])) && std::isfinite(std::abs(rays[0].h[c])));
    }
  }
}

TEST_F(ScratchFile, NearFieldOfAPoPointIsItsDipoleField) {
  // Far away along a direction the near field is the far field times the
  // spherical wave: |E_near| k r -> |E_far| (up to terms in 1 / (k r)).
  const Answer a = ask("both", 11);
  ASSERT_EQ(a.kind, 1);
  const core::Vec3 p{0.0, 0.6, 0.8};
  const double dist = 1e7;
  const core::Vec3 P{a.r[0] + dist * p[0], a.r[1] + dist * p[1], a.r[2] + dist * p[2]};
  std::vector<RayRecord> near(1), far(1);
  near[0].field_kind = 1;
  far[0].field_kind = 2;
  int c1 = 0, c2 = 0;
  ASSERT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, {1, 0}, 11, 1, c1, P, near), 0);
  ASSERT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, {1, 0}, 11, 1, c2, p, far), 0);
  const double x = a.ak * dist;
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(std::abs(near[0].e[c]) * x, std::abs(far[0].e[c]), 1e-5 * (std::abs(far[0].e[c]) + 1e-30));
  }
  EXPECT_NEAR(near[0].curv1, 1.0 / dist, 1e-18);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(near[0].ray_dir[c], p[c], 1e-12);
  EXPECT_NEAR(core::dot(near[0].pdir1, near[0].ray_dir), 0.0, 1e-12);
  EXPECT_NEAR(core::dot(near[0].pdir2, near[0].pdir1), 0.0, 1e-12);
}

TEST_F(ScratchFile, AllRaysTogetherRadiateTheStoredCurrents) {
  // Far directions and near points: the sum over every ray of the object (PO
  // dipoles and PTD points) against the field of the stored currents.
  struct Case {
    core::Vec3 point;
    int kind;  // 2 far direction, 1 near point
  } cases[] = {{{0.0, 0.0, 1.0}, 2}, {{0.36, 0.48, 0.8}, 2}, {{0.3, -0.2, 5.0}, 1}, {{1.5, 0.4, -2.0}, 1}};
  for (const Case& k : cases) {
    fieldlib::field_type rec;
    fieldlib::field_type_allocate(rec, 1);
    rec.n_points = 1;
    rec.near_far_flag = k.kind;
    rec.e_h = 3;
    rec.points[0] = k.point;
    ASSERT_EQ(sources::field(number_of("both"), number_of("lam1"), 1, 1, {1, 0}, rec), 0) << terminal();
    const int n = static_cast<int>(face_points() + ptd_points());
    std::vector<RayRecord> rays(static_cast<std::size_t>(n));
    for (RayRecord& r : rays) r.field_kind = k.kind;
    int count = 0;
    ASSERT_EQ(current_ray_field(number_of("both"), slot_of("both"), 0, 1, 1, {1, 0}, 1, n, count, k.point, rays), 0)
        << terminal();
    core::CVec3 e{}, h{};
    for (const RayRecord& r : rays) {
      for (int c = 0; c < 3; ++c) e[c] += r.e[c], h[c] += r.h[c];
    }
    double se = 0.0, sh = 0.0;
    for (int c = 0; c < 3; ++c) se += std::norm(rec.e[0][c]), sh += std::norm(rec.h[0][c]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(std::abs(e[c] - rec.e[0][c]), 1e-12 * std::sqrt(se)) << k.kind << " " << c;
      EXPECT_LE(std::abs(h[c] - rec.h[0][c]), 1e-12 * std::sqrt(sh)) << k.kind << " " << c;
    }
  }
}

}  // namespace
}  // namespace vexil::po::test
