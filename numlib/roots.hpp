// numlib/roots.hpp — real roots of quadratics, cubics in closed form, real roots
// of polynomials in an interval (Sturm sequence), and Brent's bracketed root
// finder. No state: safe on any thread.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexil::numlib {

// Roots of a x^2 + b x + c = 0, x1 the larger in magnitude. Returns 0 real roots,
// 1 none (x1 = x2 = -b/2a, or 0 when b = 0), -1 when a = b = 0 (x1 = x2 = 0).
int eqn_2nd_deg(double a, double b, double c, double& x1, double& x2);
// Roots of coef[0] + coef[1] x + coef[2] x^2 + coef[3] x^3 = 0. status 3: three
// real roots in ascending order (1e70 for a root lost to a lower degree);
// status 1: roots[0] real and roots[1] +- i roots[2] (roots[2] >= 0).
void eqn_3rd_deg(const double coef[4], double roots[3], int& status);
// Real roots in (xmin, xmax) of the polynomial of degree n with ascending
// coefficients coef(1..n+1) (divided in place by the largest magnitude); the
// degree drops while the leading coefficient is below 1e-10. xmin = xmax searches
// the whole real axis (degree 3 and more). count roots in roots, error estimates
// in errors (grown to n), below / above the roots outside. status 0; 1 coef does
// not hold n + 1 values; 2 roots holds fewer than n; 3 n < 0 or n > 49; 4 xmax < xmin.
void eqn_nth_deg(std::vector<double>& coef, double xmin, double xmax, int& below, int& count,
                 int& above, int& n, std::vector<double>& roots, std::vector<double>& errors,
                 int& status);
// The Sturm-sequence search of eqn_nth_deg for a(0..n) (ascending, a(n) != 0);
// count -1 when the sequence degenerates (a multiple root).
void eqn_nth_deg_harwell(const std::vector<double>& a, double xmin, double xmax, int& below,
                         int& count, int& above, int n, std::vector<double>& roots,
                         std::vector<double>& errors);
// Root of f in the bracket [a, b] by Brent's method. status 0: root returned,
// evaluations = calls of f; 1: f(a), f(b) of the same sign; 2: no convergence within
// max_evaluations calls. On 1 or 2 it returns a, message holds the reason and
// evaluations is unchanged. eps defaults to 1e-6.
double zero(double a, double b, const std::function<double(double)>& f, double tol,
            int max_evaluations, int& evaluations, int& status, std::string& message,
            std::optional<double> eps = std::nullopt);

}  // namespace vexil::numlib
