// fieldlib/polarisation.hpp — changes of the polarisation basis of a field
// record, point by point and in place. E is converted when e_h is not 2, H when
// e_h is not 1. Point numbers (first, last) count from 1.
//
// Thread contract: no state: safe from any thread on records or point ranges of
// its own.
#pragma once
#include <optional>

#include "fieldlib/field_record.hpp"

namespace vexil::fieldlib {

// Cartesian -> Ludwig-3 co-polar, cross-polar, radial for points first..last
// (defaults 1..n); phi (radians) gives the azimuth used on the -z axis.
void cocx(field_type& record, std::optional<double> phi = std::nullopt,
          std::optional<int> first = std::nullopt, std::optional<int> last = std::nullopt);
// Cartesian -> cylindrical (phi, z, rho) components about the z axis.
void polar_cyl(field_type& record);
// A component pair -> the quantity of polarisation code 1..10; angle_mode 1 takes
// psi from the argument, otherwise from the azimuth of each point.
void polar(field_type& record, int code, int angle_mode, double psi,
           std::optional<int> first = std::nullopt, std::optional<int> last = std::nullopt);
// Undoes codes 1 and 2 of polar; true when the record now holds a linear pair.
bool polar_co_cx(field_type& record, int code, int angle_mode, double psi);
// Cartesian -> right-hand circular, left-hand circular, radial; status is set to 0.
void edx_circ_polarisation_conv(field_type& record, int& status);

}  // namespace vexil::fieldlib
