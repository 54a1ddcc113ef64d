// fieldlib/gauss_legendre.cpp — Gauss-Legendre rule of the integration grids and
// the share of PTD edge points among the edges in proportion to their lengths.
#include "fieldlib/gauss_legendre.hpp"

#include <cmath>
#include <new>

#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/object_reports.hpp"
#include "numlib/quadrature.hpp"

namespace vexil::fieldlib {
namespace {

constexpr int kMinPerEdge = 4;
constexpr const char* kTag = "DISTRIBUTE_POINTS";

// Work arrays kept between calls (main thread only): point count and spacing per edge.
std::vector<int> edge_count;
std::vector<double> edge_spacing;

}  // namespace

void grule(int n, double* x, double* w) {
  if (n < 1) return;
  numlib::grule(n, x, w);
}

int distribute_points(int obj_no, int total, int m, const double* lengths, int* counts) {
  try {
    edge_count.assign(static_cast<std::size_t>(m > 0 ? m : 0), 0);
    edge_spacing.assign(static_cast<std::size_t>(m > 0 ? m : 0), 0.0);
  } catch (const std::bad_alloc&) {
    core::object_report(obj_no, kTag, "FATAL", "Not able to allocate array(s)");
    return 1;
  }
  // Without a positive finite total length the shares are not defined.
  double sum = 0.0;
  bool valid = m >= 1;
  for (int i = 0; i < m && valid; ++i) {
    if (!std::isfinite(lengths[i]) || lengths[i] < 0.0) valid = false;
    sum += lengths[i];
  }
  if (!valid || !(sum > 0.0) || !std::isfinite(sum)) {
    core::object_report(obj_no, kTag, "FATAL", "Total length of the edges is zero or not valid.");
    return 1;
  }
  long long t = total;
  const long long minimum = static_cast<long long>(kMinPerEdge) * m;
  if (t < minimum) {
    core::write_log("Too few edge-points specified.");
    core::write_log("The number is changed to " + core::fmt_i(minimum, 10));
    t = minimum;
  }
  long long f = 0;
  for (int i = 0; i < m; ++i) {
    const double share = lengths[i] / sum * static_cast<double>(t);  // 0 <= share <= t
    int c = static_cast<int>(share);
    if (c < kMinPerEdge) c = kMinPerEdge;
    edge_count[i] = c;
    edge_spacing[i] = lengths[i] / c;
    f += c;
  }
  // Too many after the raise to 4: take from the densest edge above 4 (last on a tie).
  for (; f > t; --f) {
    int best = -1;
    for (int i = 0; i < m; ++i)
      if (edge_count[i] > kMinPerEdge && (best < 0 || edge_spacing[i] <= edge_spacing[best])) best = i;
    if (best < 0) break;
    --edge_count[best];
    edge_spacing[best] = lengths[best] / edge_count[best];
  }
  // Too few after truncation: give to the sparsest edge (first on a tie).
  for (; f < t; ++f) {
    int best = 0;
    for (int i = 1; i < m; ++i)
      if (edge_spacing[i] > edge_spacing[best]) best = i;
    ++edge_count[best];
    edge_spacing[best] = lengths[best] / edge_count[best];
  }
  for (int i = 0; i < m; ++i) counts[i] = edge_count[i];
  return 0;
}

}  // namespace vexil::fieldlib
