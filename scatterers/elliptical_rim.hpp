// scatterers/elliptical_rim.hpp — the rim kind `elliptical_rim` (kind code 1):
// an ellipse (a circle for equal half axes) about its centre, rotated by the
// rim rotation. Create, delete and set with their echo lines and limits, and
// the polar curve rho(phi) with two derivatives.
// Main thread only: the evaluation keeps the constants of the last fresh call.
#pragma once
#include <string>
#include <vector>

namespace vexil::scatterers {

struct EllipseData {
  double half_axis_x = 0.0;        // a, metres, along the rotated x direction
  double half_axis_y = 0.0;        // b, metres
  bool half_axes_defined = false;  // valid half axes have been read
};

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
