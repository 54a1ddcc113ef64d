// scatterers/elliptical_rim.hpp — the rim kind `elliptical_rim` (kind code 1):
// an ellipse (a circle for equal half axes) about its centre, rotated by the
// rim rotation. Create, delete and set with their echo lines and limits, and
// the polar curve rho(phi) with two derivatives.
// Main thread only: the evaluation keeps the constants of the last fresh call.
// ellipse_rho is the curve itself over constants copied once (safe in parallel
// loops): the evaluation and the parallel grid loops share it.
#pragma once
#include <cmath>
#include <string>
#include <vector>

namespace vexil::scatterers {

struct EllipseData {
  double half_axis_x = 0.0;        // a, metres, along the rotated x direction
  double half_axis_y = 0.0;        // b, metres
  bool half_axes_defined = false;  // valid half axes have been read
};

// Constants of one ellipse: rotation, a^2 + b^2, a b, b^2 - a^2, and its object.
struct EllipseConstants {
  double theta = 0.0, sum = 0.0, product = 0.0, difference = 0.0;
  int obj_no = 0;
};

// rho(phi) with nder derivatives; false (nothing set) where the internal RQ is
// not positive. Reads only its arguments.
inline bool ellipse_rho(const EllipseConstants& e, double phi, int nder, double& rho, double& drho,
                        double& d2rho) {
  const double psi = phi - e.theta;
  const double s = std::sin(2.0 * psi), c = std::cos(2.0 * psi);
  const double r = e.sum + e.difference * c;
  if (r <= 0.0) return false;
  const double q = 2.0 / r;
  rho = e.product * std::sqrt(q);
  if (nder != 0) drho = 0.5 * rho * e.difference * s * q;
  if (nder != 0 && nder != 1) d2rho = rho * e.difference * (c + 0.75 * e.difference * s * s * q) * q;
  return true;
}

// The constants of the elliptical rim in record slot `slot` (main thread);
// false when it has no valid half axes.
bool elliptical_rim_constants(int slot, EllipseConstants& e);

int elliptical_rim_create(int obj_no, const std::string& name, const std::string& cls, int slot);
int elliptical_rim_del(int obj_no, const std::string& cls, int slot);
// Reads "centre", "rotation" and "half_axis" when given; complete once valid half
// axes were read; a refused value fails the set and leaves the object incomplete.
int elliptical_rim_set(int obj_no, const std::string& name, const std::string& cls);
int elliptical_rim_calc(int slot, double phi, int nder, bool same_object, double& rho,
                        double& drho, double& d2rho);
// Fixed seed answer: values (0.0, 0.7), flag_1 true, number 0, pair (0.0, 0.6), flag_2 true.
int elliptical_rim_s_values_to_include_in_seed(int slot, int& count, std::vector<double>& values,
                                               bool& flag_1, int& number, double pair[2],
                                               bool& flag_2);

}  // namespace vexil::scatterers
