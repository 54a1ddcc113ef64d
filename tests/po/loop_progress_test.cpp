// Progress of the PO loops (radiation integral far and near, PTD radiation,
// PO currents): with an injected clock whose time is a known cost per
// finished point, on one and on eight threads, the first estimate handed on
// is within a factor 1.5 of the final elapsed time, every estimate comes from
// the thread that called the loop, and the OpenMP schedule is left as found.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "po/cur_int.hpp"
#include "po/po_currents_loops.hpp"
#include "po/ptd_radiation_loops.hpp"

namespace vexil::po {
namespace {

using cd = std::complex<double>;

// The clock: cost per point times the points the watched loop finished,
// shared out over the team.
const core::LoopProgress* watched = nullptr;
double cost_per_point = 1e-3;
int team = 1;
double virtual_clock() {
  return watched == nullptr ? 0.0 : static_cast<double>(watched->finished()) * cost_per_point / team;
}

std::thread::id caller;
int foreign_estimates = 0;
std::vector<double> estimates;
void record(double estimate) {
  if (std::this_thread::get_id() != caller) ++foreign_estimates;
  estimates.push_back(estimate);
}

LoopTiming timing() {
  LoopTiming t;
  t.clock = &virtual_clock;
  t.sink = &record;
  t.watch = &watched;
  return t;
}

fieldlib::field_type points_record(int n, int near_far) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, n, true);
  r.n_points = n;
  r.near_far_flag = near_far;
  r.e_h = 3;
  for (int i = 0; i < n; ++i) {
    const double t = 1.2 * i / n, p = 0.37 * i, s = near_far == 1 ? 30.0 : 1.0;
    r.points[i] = {s * std::sin(t) * std::cos(p), s * std::sin(t) * std::sin(p), s * std::cos(t)};
  }
  return r;
}

FaceBlock samples(int m) {
  FaceBlock b;
  b.resize(m, false, true, false);
  b.last = m;
  for (int q = 0; q < m; ++q) {
    b.x[q] = std::cos(0.7 * q);
    b.y[q] = std::sin(1.3 * q);
    b.z[q] = 0.01 * q;
    b.jr[0][q] = 1.0;
    b.ji[1][q] = 0.5;
  }
  return b;
}

struct Loop {
  const char* name;
  int points;  // points of the loop
  std::function<void(const LoopTiming&)> run;
};

TEST(PoLoopProgress, FirstEstimateNearTheFinalTimeFromTheCallingThreadOnlyAndScheduleKept) {
  const std::array<cd, 4> free{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  const FaceBlock block = samples(400);
  // PTD: a straight edge of 40 points with one element each.
  scatterers::PtdPoint edge;
  edge.allocate(40);
  edge.n = 40;
  PtdElementBuffer elements;
  elements.allocate(40);
  elements.count = 40;
  for (int i = 0; i < 40; ++i) {
    edge.position[i] = {0.0, 0.0, 0.025 * i};
    edge.face_direction[i] = {1.0, 0.0, 0.0};
    edge.face_normal[i] = {0.0, 1.0, 0.0};
    edge.tangent[i] = {0.0, 0.0, 1.0};
    edge.wedge[i] = 2.0;
    edge.weight[i] = 0.025;
    elements.set(i, i + 1, 1.5707963267948966, 0.8, cd(0.025, 0.0), cd(0.0, 0.01), cd(1.0, 1.0));
  }
  const Loop loops[] = {
      {"far field", 4000, [&](const LoopTiming& t) {
         auto r = points_record(4000, 2);
         cur_int(block, FaceKind::face, free, 6.0, {1.0, 0.0}, r, nullptr, t);
       }},
      {"near field", 4000, [&](const LoopTiming& t) {
         auto r = points_record(4000, 1);
         cur_int(block, FaceKind::face, free, 6.0, {1.0, 0.0}, r, nullptr, t);
       }},
      {"PTD", 2000, [&](const LoopTiming& t) {
         auto r = points_record(2000, 2);
         core::LoopErrors errors;
         ptd_int(r, {1.0, 0.0}, "edge", edge, elements, 6.0, errors, t);
       }},
      {"PO currents", 400000, [&](const LoopTiming& t) {
         auto r = points_record(400000, 1);
         for (auto& a : r.aux) a = {0.0, 0.0, 1.0};
         for (auto& h : r.h) h = {cd(1.0, 0.0), cd(0.0, 1.0), cd(0.0)};
         std::vector<double> scratch;
         form_po_currents(r, 400000, 1.0, true, false, false, scratch, t);
       }},
  };
  const int all = omp_get_max_threads();
  caller = std::this_thread::get_id();
  for (const Loop& loop : loops) {
    for (int threads : {1, 8}) {
      omp_set_num_threads(threads);
      team = threads;
      omp_set_schedule(omp_sched_guided, 7);
      estimates.clear();
      foreign_estimates = 0;
      loop.run(timing());
      omp_sched_t kind;
      int chunk = 0;
      omp_get_schedule(&kind, &chunk);
      EXPECT_EQ(kind, omp_sched_guided) << loop.name << " " << threads;
      EXPECT_EQ(chunk, 7) << loop.name << " " << threads;
      EXPECT_EQ(watched, nullptr) << loop.name;
      ASSERT_FALSE(estimates.empty()) << loop.name << " " << threads;
      const double final_elapsed = loop.points * cost_per_point / team;
      EXPECT_LT(estimates.front(), 1.5 * final_elapsed) << loop.name << " " << threads;
      EXPECT_GT(estimates.front(), final_elapsed / 1.5) << loop.name << " " << threads;
      EXPECT_EQ(foreign_estimates, 0) << loop.name << " " << threads;
    }
  }
  omp_set_num_threads(all);
  omp_set_schedule(omp_sched_static, 0);
}

}  // namespace
}  // namespace vexil::po
