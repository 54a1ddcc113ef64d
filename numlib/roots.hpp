// numlib/roots.hpp — real roots of quadratics and Brent's bracketed root finder.
// No state: safe on any thread.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace vexil::numlib {

// Roots of a x^2 + b x + c = 0, x1 the larger in magnitude. Returns 0 real roots,
// 1 none (x1 = x2 = -b/2a, or 0 when b = 0), -1 when a = b = 0 (x1 = x2 = 0).
int eqn_2nd_deg(double a, double b, double c, double& x1, double& x2);
// Root of f in the bracket [a, b] by Brent's method. status 0: root returned,
// evaluations = calls of f; 1: f(a), f(b) of the same sign; 2: no convergence within
// max_evaluations calls. On 1 or 2 it returns a, message holds the reason and
// evaluations is unchanged. eps defaults to 1e-6.
double zero(double a, double b, const std::function<double(double)>& f, double tol,
            int max_evaluations, int& evaluations, int& status, std::string& message,
            std::optional<double> eps = std::nullopt);

}  // namespace vexil::numlib
