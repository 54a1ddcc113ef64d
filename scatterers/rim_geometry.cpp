// scatterers/rim_geometry.cpp — edge integration points, line crossings, the
// inside test, lengths, grid sizes and the aperture-slice mesh of a rim.
#include "scatterers/rim_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "numlib/roots.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scat_support.hpp"

namespace vexil::scatterers {
namespace {

// Parameters of the current crossing search, read by func_rim_hit.
struct RimHitType {
  // Handed unchanged to each rim_calc of the search, the very first one included, so the caller of
  // rim_hit decides whether the same-object state already belongs to obj_no.
  bool same_object = false;
  int obj_no = 0;
  // func_rim_hit can only raise this flag; the assignment in rim_hit clears it for each new
  // search. It exists because the crossing function returns a plain value and has no other way to
  // report a failed evaluation.
  int status = 0;
  double x0 = 0.0, y0 = 0.0, dx = 0.0, dy = 0.0;
};
// One instance serves the process, so func_rim_hit has a meaning only for the search that rim_hit
// set up last. Two searches must not be interleaved.
RimHitType rim_hit_type;

// An empty code list gives 0. Callers treat a code other than kRectangularRim as a curved rim with
// one edge.
int kind_of(const RimRecord& record) {
  return record.kind_codes.empty() ? 0 : record.kind_codes[0];
}

// Arc length of a curved rim: the periodic trapezoid rule on sqrt(rho^2 + rho'^2),
// doubled until two successive sums agree to 1e-13 (geometric convergence for the
// smooth periodic integrand).
int curve_length(int obj_no, double& length) {
  auto element = [obj_no](double phi, bool same, double& v) {
    double rho = 0.0, r1 = 0.0, r2 = 0.0;
    if (rim_calc(obj_no, phi, 1, same, rho, r1, r2) != 0) return 1;
    v = std::sqrt(rho * rho + r1 * r1);
    return 0;
  };
  int n = 32;
  double h = core::kTwoPi / n, sum = 0.0, v = 0.0;
  for (int j = 0; j < n; ++j) {
    // Only the very first sample asks for a fresh look-up of the rim; later samples reuse the
    // state it left.
    if (element(j * h, j > 0, v) != 0) return 1;
    sum += v;
  }
  length = sum * h;
  // The last pass starts from n = 65536 and ends with a sum of 131072 samples; if the tolerance is
  // still not met, that sum is the result and the status stays 0.
  for (; n < (1 << 17); n *= 2, h /= 2.0) {
    double added = 0.0;
    for (int j = 0; j < n; ++j) {
      // These are the midpoints of the present n intervals, the only new samples of the doubled
      // rule. With the old sum they make 2n samples, hence the step h / 2 below: from n = 32, 32
      // midpoints are added and 64 samples are summed.
      if (element((j + 0.5) * h, true, v) != 0) return 1;
      added += v;
    }
    sum += added;
    const double refined = sum * h / 2.0;
    const bool converged = std::fabs(refined - length) <= 1e-13 * refined;
    // Assigned only after the comparison, which needs the previous sum. For a circle of radius R
    // both sums are 2 pi R up to rounding, so the first doubling ends the loop.
    length = refined;
    if (converged) break;
  }
  return 0;
}

// Edge lengths on which the PO grid count is based: the sides of the rectangle,
// or the bounding-rectangle perimeter of a curved rim (its limits, evaluated once
// with a fresh look-up when they are not valid).
int grid_basis_lengths(int obj_no, std::vector<double>& lengths) {
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, "RIM_LENGTH", "Object number does not exist");
  double total = 0.0;
  if (kind_of(*record) == kRectangularRim) {
    if (rectangular_rim_length(slot, total, lengths) != 0)
      return scat_fail(obj_no, "RIM_LENGTH", "Not able to calculate length of rim.");
    return 0;
  }
  RimLimits l;
  bool fresh = false;
  if (rim_limits(obj_no, l, fresh) != 0)
    return scat_fail(obj_no, "RIM_LENGTH", "New rim limits not found");
  // One entry, as po_counts expects for a curved rim. Limits of -1 to 1 in x and -0.5 to 0.5 in y
  // give 2 * (2 + 1) = 6.
  lengths.assign(1, 2.0 * ((l.x_max - l.x_min) + (l.y_max - l.y_min)));
  return 0;
}

// Counts of the PO grid from basis lengths; the curved rim's radial count is the
// single-precision quotient by 2.4.
void po_counts(bool rectangle, double wavelength, const std::vector<double>& lengths,
               std::array<int, 2>& n) {
  if (rectangle) {
    // The indices cross over: entry 1 of the lengths sets n[0] and entry 0 sets n[1]. Sides {10,
    // 20} at wavelength 1 give n = {70, 35}.
    n[0] = grid_limit_count(3.5 * lengths[1] / wavelength);
    n[1] = grid_limit_count(3.5 * lengths[0] / wavelength);
    return;
  }
  n[1] = grid_limit_count(2.0 * lengths[0] / wavelength);
  // Precision matters where the quotient is near a whole number: 120 / 2.4f comes out just below
  // 50 and truncates to 49, while double precision would give 50. A count of INT_MAX still yields
  // a quotient of about 8.9e8, which fits an int.
  const float quotient = static_cast<float>(n[1]) / 2.4f;
  n[0] = static_cast<int>(quotient);
}

// The crossing between two samples by the zero finder on [a, b] when f changes sign. 0 no crossing, 1 found (in t), -1 failure reported.
int bracket_crossing(double a, double fa, double b, double fb, double tol, double& t) {
  // A value of exactly zero would count as positive here. It does not arrive, because scan returns
  // at a zero sample and rim_hit deals with a zero at the starting end itself.
  if ((fa < 0.0) == (fb < 0.0)) return 0;
  int evaluations = 0, status = 0;
  std::string message;
  // The finder writes t even when it fails, so t may be used only after a return of 1.
  t = numlib::zero(a, b, func_rim_hit, tol, 20, evaluations, status, message);
  if (status == 0) return 1;
  // A search that did not converge has no crossing to offer: reported, not accepted.
  scat_fail(rim_hit_type.obj_no, "RIM_HIT", message);
  return -1;
}

// Samples 20 steps from `from` towards `to` (the 20th is `to` itself) for the first crossing.
int scan(double from, double f_from, double to, double tol, double& t) {
  double prev = from, f_prev = f_from;
  for (int i = 1; i <= 20; ++i) {
    // The last sample is `to` itself and not a rounded sum, so a sign change right up to the end
    // of the interval is seen.
    const double ti = i == 20 ? to : from + i * (to - from) / 20.0;
    const double fi = func_rim_hit(ti);
    const double lo = std::min(prev, ti), hi = std::max(prev, ti);
    // The scan may run downwards, but the bracket is passed in ascending order with its values
    // swapped to match. From 10 towards 0 the first step is ti = 9.5, so lo = 9.5 carries fi and
    // hi = 10 carries f_prev.
    const double f_lo = prev < ti ? f_prev : fi, f_hi = prev < ti ? fi : f_prev;
    if (fi == 0.0) {
      t = ti;
      return 1;
    }
    const int found = bracket_crossing(lo, f_lo, hi, f_hi, tol, t);
    if (found != 0) return found;
    prev = ti;
    f_prev = fi;
  }
  return 0;
}

}  // namespace

int rim_int_points(int obj_no, int edge, int n, int nder, numlib::PointTable& points,
                   numlib::WeightArray& weights) {
  const char* tag = "RIM_INT_POINTS";
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  // The class path is compared with a lower-case literal, so the record must hold its path in
  // lower case.
  if (record == nullptr || level_of(record->class_path, 1) != "rim")
    return scat_fail(obj_no, tag, "Illegal class.", true);
  if (rim_edge_refused(obj_no, tag, edge, record->n_edges) != 0) return 1;
  if (n < 1) return scat_fail(obj_no, tag, "Illegal input sent to routine.", true);
  const int status = kind_of(*record) == kRectangularRim
                         ? rectangular_rim_int_points(slot, edge, n, nder, points, weights)
                         : single_edge_rim_int_points(slot, edge, n, nder, points, weights);
  return status == 0 ? 0 : scat_fail(obj_no, tag, "No rim parameters calculated");
}

int single_edge_rim_int_points(int slot, int edge, int n, int nder, numlib::PointTable& points,
                               numlib::WeightArray& weights) {
  const char* tag = "SINGLE_EDGE_RIM_INT_POINTS";
  const RimRecord* record = rim_record(slot);
  const int obj_no = record == nullptr ? 0 : record->obj_no;
  if (record == nullptr || n < 1 || edge != 1)
    return scat_fail(obj_no, tag, "Illegal input sent to routine.", true);
  const double h = core::kTwoPi / n;
  numlib::int_points_array_allocation(n, points, weights);
  for (int j = 1; j <= n; ++j) {
    // The angles run from 0 to 2 pi - h; the closing point is left out because it repeats phi = 0.
    // For n = 4 they are 0, pi/2, pi and 3 pi/2, each with weight pi/2.
    const double phi = (j - 1) * h;
    double rho = 0.0, r1 = 0.0, r2 = 0.0;
    if (rim_calc(obj_no, phi, nder, j > 1, rho, r1, r2) != 0)
      return scat_fail(obj_no, tag, "Not able to calculate rim point.");
    // The columns are first filled in polar form (phi, rho and its derivatives).
    // int_points_curve_rp then turns the same table into points about the rim centre, so it must
    // run after the loop is complete.
    points(1, j) = phi;
    points(2, j) = rho;
    points(3, j) = r1;
    points(4, j) = r2;
    weights(j) = h;
  }
  if (numlib::int_points_curve_rp(n, nder, record->centre.data(), points) != 0)
    return scat_fail(obj_no, tag, "It was not possible to distribute integration points on rim.");
  return 0;
}

// Positive inside the rim, zero on it and negative outside: with rho = 2 the point (1, 0) gives 4
// - 1 = 3. rim_hit reads these signs directly.
double func_rim_hit(double t) {
  const double px = rim_hit_type.x0 + t * rim_hit_type.dx;
  const double py = rim_hit_type.y0 + t * rim_hit_type.dy;
  // At the centre itself the point has no polar angle, so the direction of the line supplies one;
  // the value is then rho squared.
  const double phi = px == 0.0 && py == 0.0 ? std::atan2(rim_hit_type.dy, rim_hit_type.dx)
                                            : std::atan2(py, px);
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(rim_hit_type.obj_no, phi, 0, rim_hit_type.same_object, rho, r1, r2) != 0) {
    rim_hit_type.status = 1;
    scat_fail(rim_hit_type.obj_no, "FUNC_RIM_HIT", "No rim parameters calculated");
    // Zero looks like a crossing and stops scan at its next test. The raised status then makes
    // rim_hit fail, so the false crossing is not returned as a result.
    return 0.0;
  }
  return rho * rho - (px * px + py * py);
}

int rim_hit(int obj_no, bool same_object, double x0, double y0, double r2, double dx, double dy,
            double& t_lo, double& t_hi, int& count, bool& inside) {
  // For a unit direction, s is the parameter of the point nearest the centre and d - s * s the
  // squared distance of the line from it. From (-5, 0) along +x with r2 = 4: s = 5, the distance
  // is 0, h = 2, and the circle is cut at t = 3 and t = 7.
  const double s = -(x0 * dx + y0 * dy);
  const double d = x0 * x0 + y0 * y0;
  const bool start_in = r2 > d;
  // No hit when the start is outside and the line leads away from the centre, or when the line
  // does not enter the circle.
  if ((!start_in && s <= 0.0) || d - s * s >= r2) {
    count = 0;
    inside = false;
    return 0;
  }
  const double h = std::sqrt(r2 - (d - s * s));
  double t_a = start_in ? 0.0 : s - h;
  double t_b = s + h;
  // The interval is widened slightly so that a rim touching the circle is still crossed inside it:
  // 3 to 7 becomes 2.99998 to 7.00002. The lower end never goes below 0, the start of the line.
  const double m = 1e-4 * (t_b - t_a) / 20.0;
  t_b += m;
  if (!start_in) t_a = std::max(0.0, t_a - m);
  // count is still an input here: with a positive value the caller's interval is intersected with
  // the circle's, otherwise it is replaced.
  if (count <= 0) {
    t_lo = t_a;
    t_hi = t_b;
  } else {
    if (t_a >= t_hi || t_lo >= t_b) {
      count = 0;
      inside = false;
      return 0;
    }
    t_lo = std::max(t_lo, t_a);
    t_hi = std::min(t_hi, t_b);
  }
  const double tolerance = 1e-4 * (t_hi - t_lo) / 20.0;
  // Must precede the first func_rim_hit below, which reads its line and object from here; it also
  // clears the failure flag.
  rim_hit_type = {same_object, obj_no, 0, x0, y0, dx, dy};
  count = 0;
  inside = false;

  // exit_search says whether the far end still has to be examined, check_end whether both ends
  // have been moved to crossings and may have met.
  bool exit_search = true;
  bool check_end = true;
  const double f_lo = func_rim_hit(t_lo);
  if (f_lo == 0.0) {
    count = 1;
  } else if (f_lo > 0.0) {
    inside = true;
  } else {
    double t = 0.0;
    // The start is outside, so the forward scan looks for the entry. A negative result has already
    // been reported by bracket_crossing.
    const int found = scan(t_lo, f_lo, t_hi, tolerance, t);
    if (found < 0) return 1;
    if (found > 0) {
      ++count;
      t_lo = std::max(t_lo, t);
      if (t_lo >= t_hi) exit_search = check_end = false;
    }
  }
  if (exit_search) {
    const double f_hi = func_rim_hit(t_hi);
    if (f_hi == 0.0) {
      ++count;
    } else if (f_hi > 0.0) {
      // The far end still lies inside the rim, so it is no crossing and must not be merged with
      // the entry below.
      check_end = false;
    } else {
      double t = 0.0;
      // Scanning back from the far end gives the last crossing, which bounds the part inside the
      // rim from above.
      const int found = scan(t_hi, f_hi, t_lo, tolerance, t);
      if (found < 0) return 1;
      if (found > 0) {
        t_hi = std::min(t_hi, t);
        ++count;
      }
    }
    // When both scans land on the same point, as at a touch, the entry and the exit are one
    // crossing and not two.
    if (check_end && t_lo >= t_hi) count = 1;
  }
  if (rim_hit_type.status != 0) return scat_fail(obj_no, "RIM_HIT", "Function value not found");
  // Without a crossing, t_lo is left at whichever end has the smaller |f|. These are new
  // evaluations, which is why the status is tested again afterwards.
  if (count == 0 && std::fabs(func_rim_hit(t_lo)) > std::fabs(func_rim_hit(t_hi))) t_lo = t_hi;
  if (rim_hit_type.status != 0) return scat_fail(obj_no, "RIM_HIT", "Function value not found");
  return 0;
}

void circle_hit(double x0, double y0, double dx, double dy, double r2, double& t1, double& t2,
                int& count, bool& inside) {
  const double d = x0 * x0 + y0 * y0;
  const double s = -(x0 * dx + y0 * dy);
  inside = r2 > d;
  // A line that only touches the circle counts as a miss, and t1 and t2 are then left as they
  // were.
  if ((!inside && s <= 0.0) || r2 <= d - s * s) {
    count = 0;
    return;
  }
  const double h = std::sqrt(r2 - (d - s * s));
  t2 = s + h;
  if (inside) {
    // From inside only t2 is a crossing; t1 = 0 marks the start. From (1, 0) along +x with r2 = 4:
    // s = -1, h = 2 and t2 = 1.
    count = 1;
    t1 = 0.0;
  } else {
    count = 2;
    t1 = s - h;
  }
}

int rim_inside_rim(int obj_no, double x, double y, bool& inside, double* x_rim, double* y_rim) {
  const char* tag = "RIM_INSIDE_RIM";
  // Preset before anything can fail, so inside is true after an error as well; the status has to
  // be tested first.
  inside = true;
  const bool want_point = x_rim != nullptr && y_rim != nullptr;
  if (want_point) *x_rim = *y_rim = 0.0;
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Object number does not exist");
  // The bounding box can only settle that a point is outside, and only while the limits are valid.
  // It is skipped when the rim point is wanted, since that needs rho.
  if (record->limits_valid && !want_point &&
      (x > record->x_max || x < record->x_min || y > record->y_max || y < record->y_min)) {
    inside = false;
    return 0;
  }
  std::array<double, 2> centre{};
  if (get_centre(obj_no, centre) != 0) return scat_fail(obj_no, tag, "Rim center not found");
  const double u = x - centre[0], v = y - centre[1];
  // The centre has no polar angle and counts as inside; the rim point stays at (0, 0).
  if (u * u + v * v <= 0.0) return 0;
  const double phi = std::atan2(v, u);
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(obj_no, phi, 0, false, rho, r1, r2) != 0)
    return scat_fail(obj_no, tag, "Rim distance not found");
  // A point exactly on the rim counts as inside. For centre (1, 0) and rho = 2, the point (5, 0)
  // is outside and its rim point is (3, 0).
  if (u * u + v * v > rho * rho) inside = false;
  if (!inside && want_point) {
    *x_rim = centre[0] + rho * std::cos(phi);
    *y_rim = centre[1] + rho * std::sin(phi);
  }
  return 0;
}

int rim_length(int obj_no, double& total, std::vector<double>& lengths) {
  const char* tag = "RIM_LENGTH";
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Object number does not exist");
  if (kind_of(*record) == kRectangularRim) {
    if (rectangular_rim_length(slot, total, lengths) != 0)
      return scat_fail(obj_no, tag, "Not able to calculate length of rim.");
    return 0;
  }
  // A local result keeps the caller's total and lengths untouched when the integration fails.
  double length = 0.0;
  if (curve_length(obj_no, length) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate length of rim.");
  lengths.assign(1, length);
  total = length;
  return 0;
}

int rim_po_grid_limits(int obj_no, double wavelength, std::array<int, 2>& n) {
  const char* tag = "RIM_PO_GRID_LIMITS";
  std::vector<double> lengths;
  if (grid_basis_lengths(obj_no, lengths) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate length of rim.", true);
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Not able to get object pointer", true);
  po_counts(kind_of(*record) == kRectangularRim, wavelength, lengths, n);
  return 0;
}

int rim_po_grid_limit(int obj_no, double wavelength, std::array<int, 2>& n,
                      const std::vector<double>& lengths) {
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  const bool rectangle = record != nullptr && kind_of(*record) == kRectangularRim;
  // po_counts reads two entries for a rectangle and one for a curved rim, without checks of its
  // own.
  if (record == nullptr || lengths.size() < (rectangle ? 2u : 1u))
    return scat_fail(obj_no, "RIM_PO_GRID_LIMIT", "Error in RIM_PO_GRID_LIMIT", true);
  // A curved rim's result depends on which length is passed. For a circle of radius 1 at
  // wavelength 0.5, the arc length 6.283 gives an azimuthal count of 25, while the bounding
  // perimeter 8 used by rim_po_grid_limits gives 32.
  po_counts(rectangle, wavelength, lengths, n);
  return 0;
}

int rim_ptd_grid_limit(int obj_no, double wavelength, int edge, int& n,
                       const std::vector<double>& lengths) {
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  // Edges are numbered from 1, and lengths must have an entry for the one asked for.
  if (record == nullptr || edge < 1 || edge > static_cast<int>(lengths.size()))
    return scat_fail(obj_no, "RIM_PTD_GRID_LIMIT", "Error in RIM_PTD_GRID_LIMIT", true);
  const double per_wavelength = kind_of(*record) == kRectangularRim ? 3.5 : 2.0;
  n = grid_limit_count(per_wavelength * lengths[edge - 1] / wavelength);
  return 0;
}

// ---- aperture-slice mesh -------------------------------------------------------

namespace {

// Direction vectors of the azimuths of one slice, kept and enlarged between calls.
std::vector<double> slice_cos, slice_sin;

// rho = c sqrt(2 / (a + b cos 2 phi)): an ellipse by its polar coefficients.
double ellipse(double a, double b, double c, double phi) {
  // For half axes A and B along phi = 0 and 90 degrees, a = A^2 + B^2, b = B^2 - A^2 and c = A B.
  // With A = 2 and B = 1 these are 5, -3 and 2, giving 2 at 0 and 1 at 90 degrees.
  return c * std::sqrt(2.0 / (a + b * std::cos(2.0 * phi)));
}

void cyl2cart(double r, double c, double s, double& x, double& y) {
  x = r * c;
  y = r * s;
}

int outer_radius(const SliceBoundary& outer, double phi, bool same, double& r) {
  if (outer.rim_obj_no != 0) {
    double r1 = 0.0, r2 = 0.0;
    return rim_calc(outer.rim_obj_no, phi, 0, same, r, r1, r2);
  }
  r = outer.c > 0.0 ? ellipse(outer.a, outer.b, outer.c, phi) : outer.radius;
  return 0;
}

// Points of one azimuth from the hole circle out to the boundary: `rows` steps.
void radialloop(double r_in, double r_out, int rows, double c, double s, std::vector<double>& x,
                std::vector<double>& y) {
  // Both ends are included, so rows + 1 points are appended; rows must be at least 1 because it
  // divides.
  for (int i = 0; i <= rows; ++i) {
    double px = 0.0, py = 0.0;
    cyl2cart(r_in + (r_out - r_in) * i / rows, c, s, px, py);
    x.push_back(px);
    y.push_back(py);
  }
}

}  // namespace

int rim_mom_mesh_addphislice(const SliceBoundary& outer, double phi_1, double phi_2,
                             double hole_radius, double chord, int order, std::vector<double>& x,
                             std::vector<double>& y) {
  const char* tag = "ADD_PHI_SLICE";
  const int obj_no = outer.rim_obj_no;
  // The negated comparisons also refuse a NaN chord or angle.
  if (!(chord > 0.0) || order < 1 || !(phi_2 > phi_1))
    return scat_fail(obj_no, tag, "Illegal input sent to routine.");
  double r_1 = 0.0, r_2 = 0.0;
  // The order matters: phi_1 makes the fresh look-up, and every later call relies on the state it
  // leaves.
  if (outer_radius(outer, phi_1, false, r_1) != 0 || outer_radius(outer, phi_2, true, r_2) != 0)
    return scat_fail(obj_no, tag, "No rim parameters calculated");
  if (r_1 <= hole_radius || r_2 <= hole_radius)
    return scat_fail(obj_no, tag, "Radius of center hole is too large");
  // The chord c at radius r spans the angle acos(1 - (c/r)^2 / 2).
  const double r_max = std::max(r_1, r_2);
  // No chord is longer than the diameter; without the cap at 2 the acos argument would fall below
  // -1.
  const double q = std::min(chord / r_max, 2.0);
  const double step = std::acos(1.0 - q * q / 2.0);
  // A quarter turn with r_max = 1 and chord = 0.5 has a step of 0.505, so 3.1 rounds up to 4
  // cells; with order = 2 that makes 8 steps and 9 azimuths.
  const int n_phi = std::max(1, static_cast<int>(std::ceil((phi_2 - phi_1) / step))) * order;
  // The tables never shrink, so their size may exceed this slice's count and the loops go by
  // n_phi.
  if (static_cast<int>(slice_cos.size()) < n_phi + 1) {
    slice_cos.resize(n_phi + 1);
    slice_sin.resize(n_phi + 1);
  }
  for (int k = 0; k <= n_phi; ++k) {
    const double phi = phi_1 + (phi_2 - phi_1) * k / n_phi;
    slice_cos[k] = std::cos(phi);
    slice_sin[k] = std::sin(phi);
  }
  for (int k = 0; k <= n_phi; ++k) {
    const double phi = phi_1 + (phi_2 - phi_1) * k / n_phi;
    double r_out = 0.0;
    if (outer_radius(outer, phi, true, r_out) != 0)
      return scat_fail(obj_no, tag, "No rim parameters calculated");
    // The boundary may dip below the hole radius between the two ends, so each azimuth is tested.
    // Points of earlier azimuths stay in x and y after a failure.
    if (r_out <= hole_radius) return scat_fail(obj_no, tag, "Radius of center hole is too large");
    // The row count follows the local radius, so azimuths of a non-circular boundary can
    // contribute different numbers of points.
    const int rows = std::max(1, static_cast<int>(std::ceil((r_out - hole_radius) / chord))) * order;
    radialloop(hole_radius, r_out, rows, slice_cos[k], slice_sin[k], x, y);
  }
  return 0;
}

}  // namespace vexil::scatterers
