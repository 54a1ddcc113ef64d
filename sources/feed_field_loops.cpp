// sources/feed_field_loops.cpp — the feed-field loop: the feed's E and H added at
// every point of a field record, one OpenMP iteration per point. The feed is
// resolved once on the main thread before the loop into a read-only
// description (kind, its record, theta_max) that the loop data carries; the
// loop body then only reads the loop data and writes its own point. Workers add
// the points they finished to the loop's progress; each thread has its own
// working arrays of the expansion route, grown before the loop; only the thread that
// entered the loop reads the clock and hands an estimate on. A failing point
// keeps its report in a LoopErrors; it is sent after the loop.
#include <omp.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/loop_errors.hpp"
#include "core/loop_policy.hpp"
#include "core/loop_progress.hpp"
#include "core/machine.hpp"
#include "sources/conical_feed.hpp"
#include "sources/feed.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"

namespace vexil::sources {

namespace {

constexpr double kTinyKr = 1e-20;          // spreading factor 0 below this k r

// The progress clock and estimate sink of the loop, and the test's per-point hook.
core::LoopClock progress_clock = &core::loop_wall_clock;
core::LoopEstimateSink progress_sink = &core::loop_estimate_to_timer_tree;
void (*after_point)(int) = nullptr;
FeedFieldLoopInfo last_loop;

// Everything the loop body reads, fixed before the loop.
struct LoopData {
  core::Frame f;
  double k = 0.0;
  double c_re = 0.0, c_im = 0.0;  // complex factor
  bool direction_mode = false;    // code 2: points are directions
  int eval_code = 1;
  bool read_aux = false;
  int n_aux = 0;
  int eh = 1;
  ResolvedFeed feed;
};

// Spherical (F_r, F_theta, F_phi) to global Cartesian, times the complex m,
// added into out; explicit real and imaginary parts.
inline void add_spherical(const LoopData& d, const std::complex<double> f[3], double st, double ct,
                          double sp, double cp, double m_re, double m_im, core::CVec3& out) {
  const double xr = st * cp * f[0].real() + ct * cp * f[1].real() - sp * f[2].real();
  const double xi = st * cp * f[0].imag() + ct * cp * f[1].imag() - sp * f[2].imag();
  const double yr = st * sp * f[0].real() + ct * sp * f[1].real() + cp * f[2].real();
  const double yi = st * sp * f[0].imag() + ct * sp * f[1].imag() + cp * f[2].imag();
  const double zr = ct * f[0].real() - st * f[1].real();
  const double zi = ct * f[0].imag() - st * f[1].imag();
  for (int j = 0; j < 3; ++j) {
    const double gr = xr * d.f.x_axis[j] + yr * d.f.y_axis[j] + zr * d.f.z_axis[j];
    const double gi = xi * d.f.x_axis[j] + yi * d.f.y_axis[j] + zi * d.f.z_axis[j];
    out[j] = {out[j].real() + (m_re * gr - m_im * gi), out[j].imag() + (m_re * gi + m_im * gr)};
  }
}

// One point: 0, or 1 with the fault.
inline int point_field(const LoopData& d, fieldlib::field_type& record, int i, SweWork& work,
                       PatternFault& fault) {
  const core::Vec3& pi = record.points[i];
  core::Vec3 p = pi;
  if (!d.direction_mode) p = {pi[0] - d.f.origin[0], pi[1] - d.f.origin[1], pi[2] - d.f.origin[2]};
  const double lx = core::dot(p, d.f.x_axis), ly = core::dot(p, d.f.y_axis), lz = core::dot(p, d.f.z_axis);
  double r = 0.0, theta = 0.0, phi = 0.0;
  core::recpol_d(lx, ly, lz, r, theta, phi);
  const double kr = d.k * r;
  double s = 0.0;
  if (d.read_aux) {
    const core::Vec3& a = record.aux[i];
    s = core::dot(a, d.f.x_axis) * lx + core::dot(a, d.f.y_axis) * ly + core::dot(a, d.f.z_axis) * lz;
  }
  std::complex<double> e[3], h[3];
  if (feed_pattern_eval(d.feed, kr, theta, phi, d.eval_code, d.eh, e, h, work, fault) != 0) return 1;
  double sign = 1.0;
  if (d.read_aux && s > 0.0) sign = d.n_aux == 1 ? -1.0 : 0.0;
  // Spreading factor e^{-jkr}/(kr) or far-field phase e^{+jk p.o}, times the factor.
  double m_re = 0.0, m_im = 0.0;
  if (d.direction_mode) {
    const double arg = d.k * core::dot(pi, d.f.origin);
    m_re = std::cos(arg);
    m_im = std::sin(arg);
  } else if (std::fabs(kr) >= kTinyKr) {
    m_re = std::cos(kr) / kr;
    m_im = -std::sin(kr) / kr;
  }
  const double t_re = sign * (d.c_re * m_re - d.c_im * m_im);
  const double t_im = sign * (d.c_re * m_im + d.c_im * m_re);
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  if (d.eh == 1 || d.eh == 3) add_spherical(d, e, st, ct, sp, cp, t_re, t_im, record.e[i]);
  if (d.eh == 2 || d.eh == 3) add_spherical(d, h, st, ct, sp, cp, t_re, t_im, record.h[i]);
  return 0;
}

int fatal(int obj_no, const char* text) {
  basic::report_fatal(obj_no, "FEED_FIELD", text);
  return 1;
}

}  // namespace

void feed_field_progress_hooks(core::LoopClock clock, core::LoopEstimateSink sink, void (*point_hook)(int)) {
  progress_clock = clock != nullptr ? clock : &core::loop_wall_clock;
  progress_sink = sink != nullptr ? sink : &core::loop_estimate_to_timer_tree;
  after_point = point_hook;
}

FeedFieldLoopInfo feed_field_last_loop() { return last_loop; }

int feed_field(int obj_no, int slot, int freq_obj, int freq_index, std::complex<double> factor,
               fieldlib::field_type& record) {
  SourceRecord* source = source_record_at(slot);
  if (source == nullptr || !source->feed_data) return fatal(obj_no, "Error in FEED_FIELD");
  if (feed_check_input(obj_no) != 0) return fatal(obj_no, "Error returned from subroutine");
  LoopData d;
  if (basic::coor_global(source->coor_sys, d.f) != 0) return fatal(obj_no, "Error in FEED_FIELD");
  d.direction_mode = record.near_far_flag == 2;
  d.eval_code = record.near_far_flag == 1 ? kNearField : kFarField;
  d.n_aux = record.n_aux;
  d.read_aux = record.near_far_flag == 1 && record.n_aux > 0 &&
               static_cast<int>(record.aux.size()) >= record.n_points;
  d.eh = record.e_h;
  d.c_re = factor.real();
  d.c_im = factor.imag();
  int status = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, status);
  if (status != 0) return fatal(obj_no, "Error in FEED_FIELD");
  d.k = core::kTwoPi / lambda;
  {
    PatternFault fault;
    if (feed_definition_resolve(source->feed_data->feed_def_obj, freq_obj, freq_index, d.feed, fault) != 0) {
      return report_pattern_fault(obj_no, fault);
    }
  }
  RombergWarning romberg;  // the loop's, sent after it
  d.feed.romberg_warning = &romberg;

  const int n = record.n_points;
  const int team = core::loop_team_size(n, core::kFeedPointsPerThread);
  // Working arrays of the expansion route, one set per thread, grown here so
  // that no point allocates.
  std::vector<SweWork> works(static_cast<std::size_t>(team));
  for (SweWork& work : works) {
    PatternFault fault;
    if (feed_pattern_work_reserve(d.feed, work, fault) != 0) {
      report_pattern_fault(obj_no, fault);
      return fatal(obj_no, "Error in FEED_FIELD");
    }
  }
  core::LoopProgress progress(n, progress_clock, progress_sink);
  std::atomic<int> loop_status{0};
  core::LoopErrors errors;
  void (*const hook)(int) = after_point;
  const core::ScheduleGuard schedule(core::kFeedPointSchedule);
#pragma omp parallel num_threads(team)
  {
    // The thread that entered the loop reads the clock; the others only count.
    const bool main_thread = omp_get_thread_num() == 0;
    const int threads = omp_get_num_threads();
    SweWork& work = works[static_cast<std::size_t>(omp_get_thread_num())];
#pragma omp for schedule(runtime)
    for (int i = 0; i < n; ++i) {
      if (loop_status.load(std::memory_order_relaxed) != 0) continue;
      PatternFault fault;
      if (point_field(d, record, i, work, fault) != 0) {
        loop_status.store(1, std::memory_order_relaxed);
        errors.record(i, 1, fault.tag != nullptr ? fault.tag : "FEED_FIELD", "FATAL",
                      fault.text != nullptr ? fault.text : "No field calculated");
        continue;
      }
      if (hook != nullptr) hook(i);
      progress.add();
      if (main_thread) progress.poll(threads);
    }
  }
  // The points went out in runs: the main thread may have missed its last chance.
  progress.finish();
  last_loop = FeedFieldLoopInfo{team, progress.estimates_made(), progress.first_estimate()};
  feed_pattern_send_warning(d.feed, source->feed_data->feed_def_obj);
  if (errors.failed()) {
    basic::report_fatal(obj_no, errors.routine().c_str(), errors.text());
    return fatal(obj_no, "Error in FEED_FIELD");
  }
  return 0;
}

}  // namespace vexil::sources
