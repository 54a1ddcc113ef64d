// sources/feed_field_loops.cpp — the feed-field loop: the feed's E and H added at
// every point of a field record, one OpenMP iteration per point. The pattern is
// resolved once on the main thread before the loop; the loop body then only
// reads (frame, k, factor, resolved pattern) and writes its own point. A failing
// point keeps its report in a LoopErrors; it is sent after the loop.
#include <omp.h>

#include <atomic>
#include <cmath>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/loop_errors.hpp"
#include "core/machine.hpp"
#include "core/tasks.hpp"
#include "sources/feed.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"

namespace vexil::sources {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kTinyKr = 1e-20;          // spreading factor 0 below this k r
constexpr double kEstimateLimit = 4.0;     // seconds: estimates below it move the checkpoint on

int estimate_point = 0;   // of the latest loop
double estimate = 0.0;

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
  int feed_def = 0;
  int freq_obj = 0, freq_index = 0;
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
inline int point_field(const LoopData& d, fieldlib::field_type& record, int i,
                       std::atomic<bool>& repeat, PatternFault& fault) {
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
  if (feed_definition_calc(d.feed_def, d.freq_obj, d.freq_index, kr, theta, phi, d.eval_code, d.eh,
                           repeat, e, h, fault) != 0) {
    return 1;
  }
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

int feed_field_estimate_point() { return estimate_point; }
double feed_field_estimate() { return estimate; }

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
  d.feed_def = source->feed_data->feed_def_obj;
  d.freq_obj = freq_obj;
  d.freq_index = freq_index;
  d.c_re = factor.real();
  d.c_im = factor.imag();
  int status = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, status);
  if (status != 0) return fatal(obj_no, "Error in FEED_FIELD");
  d.k = kTwoPi / lambda;

  const int n = record.n_points;
  std::atomic<int> checkpoint{std::min(std::max(n, 5), 100)};
  std::atomic<int> loop_status{0};
  std::atomic<bool> repeat{false};
  std::atomic<int> estimated_at{0};
  std::atomic<double> estimated{0.0};
  const double t0 = omp_get_wtime();

  // The serial evaluation on the feed axis resolves the feed definition, so the
  // loop below only takes the repeat path.
  {
    std::complex<double> e[3], h[3];
    PatternFault fault;
    if (feed_definition_calc(d.feed_def, freq_obj, freq_index, 1e10, 0.0, 0.0, kFarField, d.eh, repeat,
                             e, h, fault) != 0) {
      return report_pattern_fault(obj_no, fault);
    }
  }

  core::LoopErrors errors;
#pragma omp parallel for schedule(dynamic, 1)
  for (int i = 0; i < n; ++i) {
    if (loop_status.load(std::memory_order_relaxed) != 0) continue;
    PatternFault fault;
    if (point_field(d, record, i, repeat, fault) != 0) {
      loop_status.store(1, std::memory_order_relaxed);
      errors.record(i, 1, fault.tag != nullptr ? fault.tag : "FEED_FIELD", "FATAL",
                    fault.text != nullptr ? fault.text : "No field calculated");
      continue;
    }
    // Progress checkpoints: only the iteration of the checkpoint reads the clock.
    const int c = checkpoint.load(std::memory_order_relaxed);
    if (i + 1 == c) {
      const double total = (omp_get_wtime() - t0) * n / c;
      if (total < kEstimateLimit && c < n) {
        checkpoint.store(std::min(10 * c, n), std::memory_order_relaxed);
      } else {
        estimated.store(total, std::memory_order_relaxed);
        estimated_at.store(c, std::memory_order_relaxed);
        checkpoint.store(0, std::memory_order_relaxed);
      }
    }
  }

  estimate_point = estimated_at.load();
  estimate = estimated.load();
  if (errors.failed()) {
    basic::report_fatal(obj_no, errors.routine().c_str(), errors.text());
    return fatal(obj_no, "Error in FEED_FIELD");
  }
  if (estimate_point > 0) {
    // The estimate goes to the timer of the current block from the main thread.
    // Without an open timed block there is nothing to estimate for: the field
    // itself is complete, so that is no failure of the loop.
    core::block_set_estimated_time(estimate, status);
    if (status == 0) core::time_estimator_write(status);
  }
  return 0;
}

}  // namespace vexil::sources
