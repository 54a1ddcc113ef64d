// objplot/reflector_grid_lines.hpp — a reflector surface drawn as grid lines
// of constant y (x_lines) and constant x (y_lines), equally spaced over the
// rim's extent, clipped at the rim by a root search on the rim angle and
// broken at the centre hole; the step along a line follows the surface slope.
//
// Main thread only: module state of the reflector plot and the scratch vectors.
#pragma once
#include <functional>
#include <string>

namespace vexil::objplot {

// The grid lines of the reflector (rim of the module state) through the line buffer.
void xy_lines_refl_plot(int refl_obj_no, int& status);

// Statuses of solve2.
inline constexpr int kSolve2OddRoots = 2;       // also: a refinement did not converge
inline constexpr int kSolve2NotFound = 3;
inline constexpr int kSolve2MoreRoots = 4;
inline constexpr int kSolve2NoBracket = 5;
inline constexpr int kSolve2EvaluationFailed = 6;  // *failed was set by f
// The first two roots of f in [a, b]: a scan of max(2, nmax / 5) subintervals,
// doubled up to nmax while fewer than two roots are seen; each sign change is
// refined to tol. failed (optional) is read after every evaluation of f: when
// set, the search ends at once with kSolve2EvaluationFailed.
void solve2(double a, double b, double tol, const std::function<double(double)>& f, int nmax,
            int& iterations, double& root1, double& root2, int& status, std::string& message,
            const bool* failed = nullptr);

// The crossing functions of an x line (offset y_rim) and a y line (offset
// x_rim) with the rim at angle phi; a failed rim evaluation is reported and
// marks the search as failed.
double x_line_refl_plot(double phi);
double y_line_refl_plot(double phi);
// Set by a crossing function whose rim evaluation failed; its caller clears it
// before a search and hands it to solve2.
bool& grid_crossing_failed();

// Steps of a line of the given length: at least 12 of at most the accuracy,
// then a multiple of the other direction's line count + 1, times the resolution.
int grid_line_steps(double length, double accuracy, int other_lines, int resolution);

}  // namespace vexil::objplot
