// numlib/bessel.hpp — Bessel functions J and Y of integer order and real
// argument. Pure and re-entrant: safe inside parallel loops.
#pragma once
#include <array>

namespace vexil::numlib {

// jn = (J(n-1)(x), J(n)(x), J(n+1)(x)); n <= 0 gives (-J1, J0, J1).
void besm(double x, int n, std::array<double, 3>& jn);
// yn = (Y(n-1)(x), Y(n)(x), Y(n+1)(x)) for x > 0; n <= 0 gives (-Y1, Y0, Y1).
void neum(double x, int n, std::array<double, 3>& yn);
// J0(x) and J1(x).
void b01(double x, double& j0, double& j1);
// J0, J1, Y0 and Y1 at x > 0.
void by01(double x, double& j0, double& j1, double& y0, double& y1);

}  // namespace vexil::numlib
