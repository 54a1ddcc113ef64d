// objplot/reflector_grid_lines.cpp — grid lines of a reflector surface.
#include "objplot/reflector_grid_lines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/vectors.hpp"
#include "numlib/roots.hpp"
#include "numlib/temporary_storage.hpp"
#include "objman/om_error.hpp"
#include "objplot/reflector_outlines.hpp"
#include "objplot/reflector_plot.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/rim.hpp"

namespace vexil::objplot {
namespace {

using core::Vec3;
const char* kTag = "XY_LINES_REFL_PLOT";
// The most steps along a grid line per step of its chord.
constexpr double kMaxArcRefinement = 100.0;

// The rim radius at phi; a failed evaluation is reported under tag at once,
// sets failed and gives 0.
double rim_radius(ReflDrawing& dr, double phi, const char* tag, bool& failed) {
  double rho = 0, d1 = 0, d2 = 0;
  const int status = scatterers::rim_calc(dr.rim, phi, 0, dr.same_rim, rho, d1, d2);
  dr.same_rim = true;
  if (status != 0) {
    dr.mess = "Rim radius not found";
    objman::om_error(plot::stream().obj_plot_no, tag, "FATAL", dr.mess);
    failed = true;
    return 0.0;
  }
  return rho;
}

// One grid line: the rim angles of its ends found by the root search, drawn
// between them and beyond any further pair of crossings.
struct Line {
  bool along_x = true;   // an x line: y fixed, stepping in x
  double fixed = 0.0;    // y of an x line, x of a y line
  double offset = 0.0;   // fixed less the rim centre's coordinate
  double a = 0.0, b = 0.0;  // rim-angle interval of the search
  bool through_hole = false;
  double half_chord = 0.0;
  int other_lines = 0;
};

class GridLines {
 public:
  GridLines(ReflDrawing& dr, int& status) : dr_(dr), refl_(dr.refl), status_(status) {}

  // Setup; 1 after the report.
  int start() {
    if (scatterers::get_centre(dr_.rim, centre_) != 0) return fail(" Rim center not found");
    int hst = 0;
    r_h_ = scatterers::reflector_centre_hole_radius(refl_, hst);
    if (hst != 0) return fail(" Reflector centre hole not found");
    bool recomputed = false;
    if (scatterers::rim_limits(dr_.rim, limits_, recomputed) != 0)
      return fail(" Rim limits not found");
    dr_.same_rim = false;
    double rho0 = 0, d1 = 0, d2 = 0;
    const int rst = scatterers::rim_calc(dr_.rim, 0.0, 0, false, rho0, d1, d2);
    dr_.same_rim = true;
    if (rst != 0) return fail(" ");
    std::array<double, 6> v{};
    dr_.same_surface = false;
    const int zst = scatterers::reflector_calc(refl_, centre_[0] + rho0, centre_[1], 0, false, v);
    dr_.same_surface = true;
    if (zst != 0) return fail(" ");
    plot::stream().colour = 0;
    dr_.mess = " ";
    return 0;
  }

  // The x lines, then the y lines; 1 after the report.
  int all_lines(int x_lines, int y_lines) {
    if (lines(true, x_lines, y_lines) != 0) return 1;
    if (plot::stream().break_flag || over_limit()) return 0;
    return lines(false, y_lines, x_lines);
  }

  // The plot-file lines that all_lines writes through the line buffer: the
  // same searches and steps with the buffer's strips counted instead of
  // drawn, no break polled and no warning logged. The count stops once it
  // passes limit (lines then exceeds limit). 1 after the report.
  int count_lines(int x_lines, int y_lines, long long limit, long long& lines) {
    counting_ = true;
    counted_ = 0;
    buffered_ = 0;
    limit_ = limit;
    const int rc = all_lines(x_lines, y_lines);
    counting_ = false;
    if (buffered_ >= 2) counted_ += buffered_;  // the end step draws what is buffered
    lines = counted_;
    return rc;
  }

  int fail(const char* text) {
    if (text != nullptr) dr_.mess = text;
    refl_plot_fail(dr_, plot::stream().obj_plot_no, kTag, status_);
    return 1;
  }

 private:
  // The n lines of one direction (x lines: constant y), each stepped at the
  // crossings of the other lines; 1 after the report.
  int lines(bool along_x, int n, int other) {
    for (int i = 1; i <= n; ++i) {
      const Line line = along_x ? x_line(i, n, other) : y_line(i, n, other);
      if (draw(line) != 0) return 1;
      if (plot::stream().break_flag || over_limit()) return 0;
    }
    return 0;
  }

  // Counting, more lines than the limit are counted already.
  bool over_limit() const { return counting_ && counted_ > limit_; }

  // Line i of n at constant fixed, its offset from the rim centre c and its
  // passage through the centre hole.
  Line line_at(bool along_x, int i, int n, double lo, double hi, double c, int other) const {
    Line line;
    line.along_x = along_x;
    line.fixed = lo + i * (hi - lo) / (n + 1);
    line.offset = line.fixed - c;
    line.through_hole = r_h_ > 0.0 && std::fabs(line.offset) < r_h_;
    line.half_chord =
        line.through_hole ? std::sqrt(r_h_ * r_h_ - line.offset * line.offset) : 0.0;
    line.other_lines = other;
    return line;
  }

  // An x line and the rim-angle interval over its ends.
  Line x_line(int i, int n, int other) const {
    Line line = line_at(true, i, n, limits_.y_min, limits_.y_max, centre_[1], other);
    const double phi1 = std::atan2(line.offset, limits_.x_min - centre_[0]);
    const double phi2 = std::atan2(line.offset, limits_.x_max - centre_[0]);
    line.a = std::min(phi1, phi2) - 1e-5;
    line.b = std::max(phi1, phi2) + 1e-5;
    return line;
  }

  // A y line and the rim-angle interval over its ends, through phi = pi on the
  // left of the centre.
  Line y_line(int j, int n, int other) const {
    Line line = line_at(false, j, n, limits_.x_min, limits_.x_max, centre_[0], other);
    const double phi1 = std::atan2(limits_.y_min - centre_[1], line.offset);
    const double phi2 = std::atan2(limits_.y_max - centre_[1], line.offset);
    if (line.offset >= 0.0) {
      line.a = phi1;
      line.b = phi2;
    } else {
      line.a = phi2;
      line.b = phi1 + 2.0 * std::numbers::pi;
    }
    line.a -= 1e-5;
    line.b += 1e-5;
    return line;
  }

  // Surface height and slope along the line at the point; with fallback a failed
  // evaluation with derivatives is retried without them (slope then unknown).
  int surface(const Line& line, double along, bool fallback, double& z, double& slope,
              bool& slope_known) {
    const double x = line.along_x ? along : line.fixed;
    const double y = line.along_x ? line.fixed : along;
    std::array<double, 6> v{};
    int zst = scatterers::reflector_calc(refl_, x, y, 1, dr_.same_surface, v);
    dr_.same_surface = true;
    slope_known = zst == 0;
    if (zst != 0 && fallback) {
      zst = scatterers::reflector_calc(refl_, x, y, 0, dr_.same_surface, v);
    }
    z = v[0];
    slope = line.along_x ? v[1] : v[2];
    return zst;
  }

  // One point through the line buffer. Counting, the lines the buffer writes
  // are added up as add_point writes them: a strip goes out when a new one
  // starts and when the buffer is full, its last vertex then starting the next.
  int add(const Line& line, double along, double z, int pen) {
    if (counting_) {
      if (pen == plot::stream().ipen3) {
        counted_ += buffered_;
        buffered_ = 1;
      } else if (++buffered_ >= kLineBufferVertices) {
        counted_ += buffered_;
        buffered_ = 1;
      }
      return 0;
    }
    const Vec3 p = line.along_x ? Vec3{along, line.fixed, z} : Vec3{line.fixed, along, z};
    int ast = 0;
    add_point(dr_, p, pen, ast);
    return ast;
  }

  int draw(const Line& line) {
    const plot::PlotStream& s = plot::stream();
    const int centre_index = line.along_x ? 0 : 1;
    const double c = centre_[centre_index];
    bool failed = false;
    const std::function<double(double)> crossing =
        grid_crossing(dr_, line.along_x, line.offset, failed);
    double a = line.a;
    for (;;) {
      int iterations = 0, sst = 0;
      double root1 = 0, root2 = 0;
      std::string message;
      failed = false;
      solve2(a, line.b, 1e-5, crossing, 100, iterations, root1, root2, sst, message, &failed);
      if (sst == kSolve2EvaluationFailed) return fail(" Grid line not clipped at the rim");
      const bool more = sst == kSolve2MoreRoots;
      if (more) sst = 0;
      if (sst != 0) {
        if (!counting_) {
          core::write_log(message);
          core::write_log(" Warning: plot limits not found");
        }
        dr_.mess = " ";
        return 0;
      }
      double ends[2];
      const double roots[2] = {root1, root2};
      for (int k = 0; k < 2; ++k) {
        failed = false;
        const double rho = rim_radius(dr_, roots[k], kTag, failed);
        if (failed) return fail(" ");
        ends[k] = c + rho * (line.along_x ? std::cos(roots[k]) : std::sin(roots[k]));
      }
      const double lo = std::min(ends[0], ends[1]), hi = std::max(ends[0], ends[1]);
      const int m = grid_line_steps(hi - lo, s.accuracy, line.other_lines, s.view_resolution_index);
      const double delta = (hi - lo) / m;
      if (step_line(line, lo, hi, delta, c) != 0) return 1;
      if (s.break_flag || over_limit() || !more) return 0;
      a = root2 + 1e-5;
    }
  }

  int step_line(const Line& line, double lo, double hi, double delta, double c) {
    const plot::PlotStream& s = plot::stream();
    double along = lo, z = 0, slope = 0;
    bool slope_known = true;
    if (surface(line, along, true, z, slope, slope_known) != 0) return fail(" ");
    if (add(line, along, z, s.ipen3) != 0) return fail(" ");
    const double h = line.half_chord;
    bool in_hole = false;
    int counter = 0;
    for (bool last = false; !last;) {
      if (!counting_ && ++counter > 1000) {
        int pst = 0;
        plot::break_plot(pst);
        counter = 0;
        if (s.break_flag) return 0;
      }
      const double before = along - c;
      // Steps follow the arc length, but on a surface that rises almost
      // vertically they are kept above delta / kMaxArcRefinement, so that a
      // steep or degenerate surface cannot ask for endless steps.
      double step = slope_known ? delta / std::sqrt(1.0 + slope * slope) : delta;
      if (!(step >= delta / kMaxArcRefinement)) step = delta / kMaxArcRefinement;  // also NaN
      along += step;
      int pen = s.ipen2;
      if (line.through_hole) {
        const double offset = along - c;
        // Reaching the hole: also when one step jumps over its near edge.
        if (!in_hole && (std::fabs(offset) < h || (before <= -h && offset >= h))) {
          along = c - h;
          in_hole = true;
        } else if (in_hole && offset <= h) {
          continue;
        } else if (in_hole) {
          along = c + h;
          in_hole = false;
          pen = s.ipen3;
        }
      }
      if (along >= hi) {
        along = hi;
        last = true;
      }
      if (surface(line, along, line.along_x, z, slope, slope_known) != 0) return fail(" ");
      if (!line.along_x) slope_known = true;
      if (add(line, along, z, pen) != 0) return fail(" ");
      if (over_limit()) return 0;
    }
    return 0;
  }

  ReflDrawing& dr_;
  int refl_;
  int& status_;
  std::array<double, 2> centre_{};
  double r_h_ = 0.0;
  scatterers::RimLimits limits_;
  bool counting_ = false;   // the lines are counted (counted_), not drawn
  long long counted_ = 0;   // plot-file lines of the strips sent
  long long limit_ = 0;     // counting stops past this many lines
  int buffered_ = 0;        // vertices the line buffer would hold
};

}  // namespace

int grid_line_steps(double length, double accuracy, int other_lines, int resolution) {
  const double step = std::min(accuracy, length / 2.0);
  int m = step > 0.0 ? std::max(12, static_cast<int>(std::min(1e8, std::floor(length / step))))
                     : 12;
  if (other_lines < 1) return resolution * m;
  return resolution * (other_lines + 1) * std::max(3, m / (other_lines + 1));
}

std::function<double(double)> grid_crossing(ReflDrawing& dr, bool along_x, double offset,
                                            bool& failed) {
  if (along_x)
    return [&dr, offset, &failed](double phi) {
      return offset - rim_radius(dr, phi, "X_LINE_REFL_PLOT", failed) * std::sin(phi);
    };
  return [&dr, offset, &failed](double phi) {
    return offset - rim_radius(dr, phi, "Y_LINE_REFL_PLOT", failed) * std::cos(phi);
  };
}

void solve2(double a, double b, double tol, const std::function<double(double)>& f, int nmax,
            int& iterations, double& root1, double& root2, int& status, std::string& message,
            const bool* failed) {
  auto evaluation_failed = [&]() {
    if (failed == nullptr || !*failed) return false;
    status = kSolve2EvaluationFailed;
    message = "FUNCTION EVALUATION FAILED";
    return true;
  };
  status = 0;
  iterations = 0;
  root1 = a;
  root2 = b;
  const double fa = f(a);
  if (evaluation_failed()) return;
  const double fb = f(b);
  if (evaluation_failed()) return;
  if (fa * fb < 0.0) {
    status = kSolve2OddRoots;
    message = "OPPOSITE SIGN OF FUNCTIONS IN INTERVAL LIMITS";
    return;
  }
  int m = std::max(2, nmax / 5);
  for (;;) {
    int count = 0;
    int refine_status = 0;
    std::string refine_message;
    auto found = [&](double root) {
      ++count;
      if (count == 1) root1 = root;
      else if (count == 2) root2 = root;
    };
    if (fa == 0.0) found(a);
    const double width = (b - a) / m;
    double f_prev = fa;
    for (int k = 1; k <= m; ++k) {
      const double t = k == m ? b : a + k * width;
      const double fk = k == m ? fb : f(t);
      if (evaluation_failed()) return;
      if (fk == 0.0) {
        found(t);
      } else if (f_prev * fk < 0.0) {
        int evaluations = 0, zst = 0;
        std::string zmsg;
        const double root = numlib::zero(t - width, t, f, tol, nmax, evaluations, zst, zmsg);
        if (evaluation_failed()) return;
        iterations += evaluations;
        if (zst == 1) {
          status = kSolve2NoBracket;
          message = "EQUAL SIGN OF FUNCTIONS IN INTERVAL LIMITS";
          return;
        }
        if (zst != 0) {
          refine_status = kSolve2OddRoots;
          refine_message = zmsg;
        }
        found(root);
      }
      f_prev = fk;
    }
    if (count == 2) {
      status = refine_status;
      if (status != 0) message = refine_message;
      return;
    }
    if (count > 2) {
      status = kSolve2MoreRoots;
      message = "MORE THAN 2 ROOTS ARE FOUND";
      return;
    }
    if (m >= nmax) {
      status = kSolve2NotFound;
      message = "ROOTS NOT FOUND IN MAX ITERATIONS";
      return;
    }
    m = std::min(2 * m, nmax);
  }
}

void xy_lines_refl_plot_file_lines(ReflDrawing& dr, long long limit, long long& lines,
                                   int& status) {
  status = 0;
  lines = 0;
  const ReflectorPlotRecord& d = *dr.data;
  if (d.x_lines <= 0 && d.y_lines <= 0) return;
  GridLines grid(dr, status);
  if (grid.start() != 0) return;
  grid.count_lines(d.x_lines, d.y_lines, limit, lines);
}

void xy_lines_refl_plot(ReflDrawing& dr, int& status, bool lines_fit) {
  status = 0;
  dr.vertices_in_buffer = 0;
  const ReflectorPlotRecord& d = *dr.data;
  if (d.x_lines <= 0 && d.y_lines <= 0) return;
  int sst = 0;
  numlib::storage_alloc_short_real_vector_i(kLineBufferVertices, sst);
  GridLines lines(dr, status);
  if (sst != 0) {
    core::internal_error = true;
    lines.fail(" Insufficient temporary memory");
    return;
  }
  struct Release {
    ~Release() { numlib::storage_free_short_real_vector(); }
  } release;
  if (lines.start() != 0) return;
  // Lines that would take the plot file past its bound are refused before the first.
  const plot::PlotStream& s = plot::stream();
  if (!lines_fit && s.file_unit >= 0 && !s.dxf) {
    long long needed = 0;
    if (lines.count_lines(d.x_lines, d.y_lines, plot::kMaxPlotFileLines - s.file_lines, needed) != 0)
      return;
    if (!plot::plot_file_lines_fit(needed)) return;  // the writer refuses the plot
  }
  if (lines.all_lines(d.x_lines, d.y_lines) != 0) return;
  int fst = 0;
  flush_points(dr, fst);
  if (fst != 0) lines.fail(" ");
}

}  // namespace vexil::objplot
