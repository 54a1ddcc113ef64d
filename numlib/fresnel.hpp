// numlib/fresnel.hpp — Fresnel-integral functions of edge diffraction.
// Pure functions over constant tables: safe inside parallel loops.
#pragma once
#include <complex>

namespace vexil::numlib {

// Modified Fresnel function G(x) = e^(i pi/4)/sqrt(pi) e^(i x^2) int_x^inf e^(-i u^2) du.
std::complex<double> mfres(double x);
// Transition function T(x) = 2i sqrt|x| e^(i|x|) int_sqrt|x|^inf e^(-i u^2) du; conjugated for x < 0.
std::complex<double> fk(double x);
// 1 when x >= 0, else 0 (NaN gives 0).
double fstep(double x);
// 1 when x >= 0, else -1 (NaN gives -1).
double fsign(double x);

}  // namespace vexil::numlib
