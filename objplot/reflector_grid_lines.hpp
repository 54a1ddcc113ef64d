// objplot/reflector_grid_lines.hpp — a reflector surface drawn as grid lines
// of constant y (x_lines) and constant x (y_lines), equally spaced over the
// rim's extent, clipped at the rim by a root search on the rim angle and
// broken at the centre hole; the step along a line follows the surface slope.
//
// Main thread only: the plot stream and the scratch vectors of the pool.
#pragma once
#include <functional>
#include <string>

#include "objplot/reflector_plot.hpp"

namespace vexil::objplot {

// The grid lines of the reflector (and rim) of the drawing through the line
// buffer. With a plot file open their lines are counted first, and lines that
// do not fit are refused before the first is drawn (the plot stream's
// plot_file_too_long and break_flag set, status 0); lines_fit: the caller has
// counted them already (xy_lines_refl_plot_file_lines) and knows they fit.
void xy_lines_refl_plot(ReflDrawing& drawing, int& status, bool lines_fit = false);
// The plot-file lines xy_lines_refl_plot writes for the drawing, counted by
// its own searches and steps with nothing drawn; the count stops once it
// passes limit (lines then exceeds limit). Status 0, or 1 after the report.
void xy_lines_refl_plot_file_lines(ReflDrawing& drawing, long long limit, long long& lines,
                                   int& status);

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

// The crossing function of a grid line with the rim of the drawing at angle
// phi: the line's offset from the rim centre (y of an x line, x of a y line)
// less the rim's. A failed rim evaluation is reported and sets failed, which
// the caller clears before a search and hands to solve2. The function holds
// drawing and failed by reference.
std::function<double(double)> grid_crossing(ReflDrawing& drawing, bool along_x, double offset,
                                            bool& failed);

// Steps of a line of the given length: at least 12 of at most the accuracy,
// then a multiple of the other direction's line count + 1, times the resolution.
int grid_line_steps(double length, double accuracy, int other_lines, int resolution);

}  // namespace vexil::objplot
