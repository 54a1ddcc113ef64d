// scatterers/rectangular_rim.cpp — the rectangular rim: set with echo lines and
// limits, the polar curve of the four sides, corners, edge spans, edge lengths
// and Gauss-Legendre points along one edge.
#include "scatterers/rectangular_rim.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scat_support.hpp"

namespace vexil::scatterers {
namespace {

// The rectangle of the last fresh evaluation, copied so that no freed record is reached.
struct RectangleConstants {
  // theta is the rim rotation and the angles are stored without it, so a polar angle must have
  // theta taken off before it is compared with them.
  double theta = 0.0, h_x = 0.0, h_y = 0.0;
  std::array<double, 4> angles{};
};
// Refilled by each rectangular_rim_calc call with same_object false. New rotation or side lengths
// from a later set reach it only through the next such call.
RectangleConstants saved;

// Reduces an angle into [0, 2 pi) by whole turns.
double reduce(double a) { return a - core::kTwoPi * std::floor(a / core::kTwoPi); }

// Corner k (0-based) of the record.
std::array<double, 2> corner(const RimRecord& r, int k) {
  // r_max is the half diagonal, so one angle and one radius give the corner. Both are filled by a
  // set that had its side lengths; before that the result has no meaning.
  const double a = r.rotation + r.rectangle_data->corner_angles[k];
  return {r.centre[0] + r.r_max * std::cos(a), r.centre[1] + r.r_max * std::sin(a)};
}

}  // namespace

int rectangular_rim_create(int obj_no, const std::string& name, const std::string& cls, int slot) {
  RimRecord* record = rim_record(slot);
  if (cls != "rectangular_rim" || record == nullptr)
    return scat_fail(obj_no, "RECTANGULAR_RIM_CREATE", "Incorrect class");
  record->rectangle_data = std::make_unique<RectangleData>();
  record->n_edges = 4;
  // The first kind code tells which rim kind the record holds; an empty list is left as it is.
  if (!record->kind_codes.empty()) record->kind_codes[0] = 4;
  core::mess_log(name, cls, "Object created");
  return 0;
}

int rectangular_rim_del(int obj_no, const std::string& cls, int slot) {
  RimRecord* record = rim_record(slot);
  // Drops the rectangle data only; the rim record itself stays. A second delete finds no data and
  // is reported as a failure.
  if (cls != "rectangular_rim" || record == nullptr || !record->rectangle_data)
    return scat_fail(obj_no, "RECTANGULAR_RIM_DEL", "Object not deleted");
  record->rectangle_data.reset();
  return 0;
}

int rectangular_rim_set(int obj_no, const std::string& name, const std::string& cls) {
  // Reports the text, marks the object incomplete and gives status 1, so every refused input below
  // leaves the object unusable until a good set.
  auto fail = [&](const std::string& text) {
    scat_fail(obj_no, "RECTANGULAR_RIM_SET", text);
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  if (cls != "rectangular_rim") return fail("Wrong class name");
  int slot = 0;
  RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr || !record->rectangle_data) return fail("Object number does not exist");
  core::mess_log(name, cls, "Definition of rectangular_rim");
  // Cleared before anything is read, so that an early return cannot leave limits of the former
  // rectangle marked as valid.
  record->limits_valid = false;
  if (const int read = rim_read_centre_rotation(*record); read != 0)
    return fail(read == 2 ? kRimSizeRefused : "Object not set");

  RectangleData& rect = *record->rectangle_data;
  std::vector<double> values;
  const int given = rim_read_pair(*record, "side_lengths",
                                  " The side lengths of the rectangle are defined by", values);
  // A negative result means the attribute was not in the input, and the former side lengths stay
  // in force. Any other result withdraws them first, so a refused pair does not leave the old
  // rectangle defined.
  if (given >= 0) rect.side_lengths_defined = false;
  if (given == 2) return fail(kRimSizeRefused);
  if (given > 0) return fail("Object not set");
  if (given == 0) {
    if (values[0] <= 0.0 || values[1] <= 0.0)
      return fail("Side lengths must be greater than zero in object: ");
    // Input is the full side lengths, the record keeps halves: 6 by 8 gives h_x = 3 and h_y = 4.
    rect.half_side_x = values[0] / 2.0;
    rect.half_side_y = values[1] / 2.0;
    rect.side_lengths_defined = true;
  }
  // Missing side lengths are no error: the object is marked incomplete and the status is still 0.
  if (!rect.side_lengths_defined) {
    if (objman::om_set_complete(obj_no, false) != 0)
      return fail("Not able to set object status as incomplete: " + name);
    return 0;
  }
  // Recomputed even when only the centre or rotation was given. For h_x = 3, h_y = 4, alpha is
  // 0.927 and the corners lie at 0.927, 2.214, 4.069 and 5.356 rad, ascending as the edge search
  // in rectangular_rim_calc needs. r_min is 3, the largest circle about the centre that fits
  // inside, and r_max is 5.
  const double alpha = std::atan2(rect.half_side_y, rect.half_side_x);
  rect.corner_angles = {alpha, core::kPi - alpha, alpha + core::kPi, core::kTwoPi - alpha};
  record->r_min = std::min(rect.half_side_x, rect.half_side_y);
  record->r_max = std::hypot(rect.half_side_x, rect.half_side_y);
  // The box is taken over the rotated corners, not the half sides: a square with half side 1
  // turned by pi/4 reaches 1.414 from its centre along x and y. The centre is added afterwards.
  double cx[4], cy[4];
  for (int k = 0; k < 4; ++k) {
    const double a = record->rotation + rect.corner_angles[k];
    cx[k] = record->r_max * std::cos(a);
    cy[k] = record->r_max * std::sin(a);
  }
  record->x_min = record->centre[0] + *std::min_element(cx, cx + 4);
  record->x_max = record->centre[0] + *std::max_element(cx, cx + 4);
  record->y_min = record->centre[1] + *std::min_element(cy, cy + 4);
  record->y_max = record->centre[1] + *std::max_element(cy, cy + 4);
  rim_echo_limits(*record);
  record->limits_valid = true;
  if (objman::om_set_complete(obj_no, true) != 0)
    return fail("Not able to set object status as complete: " + name);
  return 0;
}

int rectangular_rim_calc(int slot, double phi, int /*nder*/, bool same_object, double& rho,
                         double& drho, double& d2rho) {
  // With same_object true the slot is not looked at and the saved copy is used, so a fresh call
  // for the same rim must have come first.
  if (!same_object) {
    const RimRecord* record = rim_record(slot);
    if (record == nullptr || !record->rectangle_data)
      return scat_fail(0, "RECTANGULAR_RIM_CALC", "Object number does not exist");
    const RectangleData& rect = *record->rectangle_data;
    saved = {record->rotation, rect.half_side_x, rect.half_side_y, rect.corner_angles};
  }
  double psi = phi - saved.theta;
  if (psi < 0.0 || psi > core::kTwoPi) psi -= core::kTwoPi * std::floor(psi / core::kTwoPi);
  // The edge is the first one whose end corner lies beyond psi. Edge 1 straddles psi = 0, so
  // angles from the last corner up to 2 pi keep the starting value 1. With the corners at 0.927,
  // 2.214, 4.069 and 5.356, psi = 1.5 gives edge 2 and psi = 6 gives edge 1.
  int edge = 1;
  if (psi < saved.angles[3]) {
    for (int k = 0; k < 4; ++k) {
      if (psi < saved.angles[k]) {
        edge = k + 1;
        break;
      }
    }
  }
  const double s = std::sin(psi), c = std::cos(psi);
  // On the sides x = +-h_x the radius is h_x / cos(psi), and the derivatives follow with t =
  // tan(psi). The other two sides use h_y / sin(psi). Choosing by edge keeps the divisor away from
  // zero.
  if (edge == 1 || edge == 3) {
    const double t = s / c, f = saved.h_x / c;
    rho = f;
    drho = f * t;
    d2rho = (2.0 * t * t + 1.0) * f;
  } else {
    const double t = c / s, f = saved.h_y / s;
    rho = f;
    drho = -t * f;
    d2rho = (2.0 * t * t + 1.0) * f;
  }
  // On edges 3 and 4 the cosine or sine is negative, so the radius and both derivatives change
  // sign together.
  if (edge == 3 || edge == 4) {
    rho = -rho;
    drho = -drho;
    d2rho = -d2rho;
  }
  return 0;
}

int rectangular_rim_corners(int obj_no, std::array<std::array<double, 2>, 4>& corners) {
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr || !record->rectangle_data)
    return scat_fail(obj_no, "RECTANGULAR_RIM_CORNERS", "Object number does not exist");
  for (int k = 0; k < 4; ++k) corners[k] = corner(*record, k);
  return 0;
}

int rectangular_rim_section_angles(int obj_no, int edge, double& phi_start, double& phi_end) {
  int slot = 0;
  const RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr || !record->rectangle_data || edge < 1 || edge > 4)
    return scat_fail(obj_no, "RECTANGULAR_RIM_SECTION_ANGLES", "Pointer not found", true);
  const std::array<double, 4>& angles = record->rectangle_data->corner_angles;
  // The span ends at the edge's own corner and starts at the one before, corner 4 for edge 1.
  phi_end = reduce(record->rotation + angles[edge - 1]);
  phi_start = reduce(record->rotation + angles[edge == 1 ? 3 : edge - 2]);
  // Keeps the span ascending across zero, so phi_end may exceed 2 pi. An unrotated square has edge
  // 1 from 7 pi/4 to pi/4, returned as 7 pi/4 to 9 pi/4.
  if (phi_start > phi_end) phi_end += core::kTwoPi;
  return 0;
}

int rectangular_rim_length(int slot, double& total, std::vector<double>& lengths) {
  const RimRecord* record = rim_record(slot);
  if (record == nullptr || !record->rectangle_data)
    return scat_fail(0, "RECTANGULAR_RIM_LENGTH", "Object number does not exist");
  const double h_x = record->rectangle_data->half_side_x, h_y = record->rectangle_data->half_side_y;
  // Edge 1 lies at x = +h_x and so runs along y, which puts 2 h_y first. Half sides 3 and 4 give
  // 8, 6, 8, 6 and a total of 28.
  lengths.assign({2.0 * h_y, 2.0 * h_x, 2.0 * h_y, 2.0 * h_x});
  total = 4.0 * (h_x + h_y);
  return 0;
}

int rectangular_rim_int_points(int slot, int edge, int n, int nder, numlib::PointTable& points,
                               numlib::WeightArray& weights) {
  const char* tag = "RECTANGULAR_RIM_INT_POINTS";
  const RimRecord* record = rim_record(slot);
  const int obj_no = record == nullptr ? 0 : record->obj_no;
  if (record == nullptr || level_of(record->class_path, 2) != "rectangular_rim")
    return scat_fail(obj_no, tag, "Illegal class name");
  std::array<std::array<double, 2>, 4> corners;
  if (rectangular_rim_corners(obj_no, corners) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate rim corners.");
  // Same direction as the section angles, from the preceding corner to the edge's own; edge 1
  // starts at the last corner. The edge number must be 1 to 4, as it is used directly as an index.
  const std::array<double, 2>& start = corners[edge == 1 ? record->n_edges - 1 : edge - 2];
  const std::array<double, 2>& end = corners[edge - 1];
  if (numlib::int_points_line(n, nder, start.data(), end.data(), points, weights) != 0)
    return scat_fail(obj_no, tag,
                     "It was not possible to distribute integration points on rectangular rim.");
  return 0;
}

}  // namespace vexil::scatterers
