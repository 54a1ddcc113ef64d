// objplot/field_points_plot.cpp — polylines through the field points of cuts
// and grids.
#include "objplot/field_points_plot.hpp"

#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "core/vectors.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/grid.hpp"
#include "objman/obj_table.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::objplot {
namespace {

// Turns the stored directions of a cut or a grid into polylines, each direction scaled by the
// drawing radius. field_get_3d_plot picks the cut or the grid routine from the record's kind; both
// fetch the record, put its coordinate system in force and then hand their points one by one to a
// LineWriter, which chooses the pen and names the object once. The coordinate system has to be set
// before the first point, because the vertices are given in the object's own system. Refusals go
// through plot_fatal into status, while a user break returns with status 0.
constexpr int kPointsPerBreakPoll = 1000;
constexpr int kLinesPerBreakPoll = 100;
// Keeps grid points whose ellipse test comes out as exactly zero, which a plain comparison with 0
// would drop.
constexpr double kEllipseTolerance = 1e-20;

// Start and end are both points, so n points span n - 1 steps: 0 to 180 in 181 points gives 1. A
// single point has index 0 only, so its step has no effect; the branch keeps the division away
// from zero.
double step_of(double start, double end, int count) {
  return count >= 2 ? (end - start) / (count - 1) : end - start;
}

core::Vec3 scaled(const core::Vec3& d, double r) { return {d[0] * r, d[1] * r, d[2] * r}; }

// Class and record of a field output object of the wanted kind; nullptr with
// the refusal text otherwise.
fieldout::FieldStorageRecord* record_for_plot(int obj_no, const char*& text) {
  // The class itself is not used further; the lookup only refuses object numbers without one.
  // Whether the record holds a cut or a grid is left to the callers, which test cut_rec or
  // grid_rec.
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) {
    text = "Illegal class.";
    return nullptr;
  }
  int slot = 0;
  fieldout::FieldStorageRecord* r = fieldout::field_storage_record_of(obj_no, slot);
  if (r == nullptr) text = "Invalid object no.";
  return r;
}

// Draws a sequence of vertices as lines: the very first vertex of the whole
// drawing carries the object's name, the first of a later line is an
// unlabelled start, the others continue; a line's last vertex is repeated
// with the end pen.
class LineWriter {
 public:
  explicit LineWriter(int obj_no) : obj_no_(obj_no) {}
  void begin_line() { in_line_ = false; }
  int point(const core::Vec3& p) {
    plot::PlotStream& s = plot::stream();
    int st = 0;
    if (first_) {
      // Outside DXF this call also stands for the start of the line, as the next vertex follows
      // with the continuing pen.
      plot::d3_plot_object_name(p, obj_no_, "output plot");
      first_ = false;
      // In DXF the label is a closed one-vertex polyline: the line itself
      // starts a polyline of its own, so that its vertices are not left
      // outside any polyline.
      if (s.dxf) plot::point_3d_plot(p, s.ipen3, " ", " ", st);
    } else if (!in_line_) {
      plot::point_3d_plot(p, s.ipen3, " ", " ", st);
    } else {
      plot::point_3d_plot(p, s.ipen2, " ", " ", st);
    }
    in_line_ = true;
    last_ = p;
    return st;
  }
  // A line that received no vertex, such as a grid line wholly outside the ellipse, ends without
  // any output.
  int end_line() {
    if (!in_line_) return 0;
    int st = 0;
    plot::point_3d_plot(last_, plot::stream().ipen1, " ", " ", st);
    in_line_ = false;
    return st;
  }

 private:
  int obj_no_;
  // Never set back, so one writer has to serve a whole drawing; a writer per line would repeat the
  // name on each line.
  bool first_ = true;
  bool in_line_ = false;
  core::Vec3 last_{};
};

// The user's break, polled through the plot stream.
bool break_asked() {
  int st = 0;
  plot::break_plot(st);
  return plot::stream().break_flag;
}

}  // namespace

int cut_get_3d_plot(double radius, int obj_no, int& status) {
  const char* kTag = "CUT_GET_3D_PLOT";
  status = 0;
  auto refuse = [&](const char* text) { return status = plot::plot_fatal(obj_no, kTag, text); };
  const char* text = nullptr;
  fieldout::FieldStorageRecord* r = record_for_plot(obj_no, text);
  if (r == nullptr) return refuse(text);
  if (!r->cut_rec) return refuse("Invalid object no.");
  int st = 0;
  plot::coor_3d_plot(r->coor_sys_no, st);
  if (st != 0) return refuse("Eror in generating new plotter def coor sys");
  const fieldout::CutRecord& c = *r->cut_rec;
  const bool polar = c.cut_type == fieldout::kCutPolar;
  // A polar cut holds phi and runs through theta, any other cut holds theta and runs through phi.
  // With n_theta = 181 and n_phi = 3 a polar object gives 3 lines of 181 points, otherwise 181
  // lines of 3.
  const int n_cuts = polar ? c.n_phi : c.n_theta;
  const int n_per_cut = polar ? c.n_theta : c.n_phi;
  // An empty cut object is no error: nothing is drawn and status stays 0.
  if (n_cuts < 1 || n_per_cut < 1) return 0;
  const double d_theta = step_of(c.theta_start, c.theta_end, c.n_theta);
  const double d_phi = step_of(c.phi_start, c.phi_end, c.n_phi);
  LineWriter line(obj_no);
  long long count = 0;
  for (int j = 0; j < n_cuts; ++j) {
    line.begin_line();
    for (int i = 0; i < n_per_cut; ++i) {
      ++count;
      // The count runs on across the cuts, so that many short cuts are polled as often as one long
      // one.
      if (count % kPointsPerBreakPoll == 0 && break_asked()) return 0;
      // The angles are stored in degrees. Each is computed from its index rather than by repeated
      // addition, so rounding does not build up along a cut.
      const double theta = (c.theta_start + (polar ? i : j) * d_theta) * core::kDegree;
      const double phi = (c.phi_start + (polar ? j : i) * d_phi) * core::kDegree;
      const core::Vec3 d{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                         std::cos(theta)};
      if (line.point(scaled(d, radius)) != 0) return refuse("No 3D plot");
    }
    if (line.end_line() != 0) return refuse("No 3D plot");
  }
  return 0;
}

int grid_get_3d_plot(double radius, int obj_no, int& status) {
  const char* kTag = "GRID_GET_3D_PLOT";
  status = 0;
  auto refuse = [&](const char* text) { return status = plot::plot_fatal(0, kTag, text); };
  const char* text = nullptr;
  fieldout::FieldStorageRecord* r = record_for_plot(obj_no, text);
  if (r == nullptr) return refuse(text);
  if (!r->grid_rec) return refuse("Invalid object no.");
  int st = 0;
  plot::coor_3d_plot(r->coor_sys_no, st);
  if (st != 0) return refuse("Eror in generating new plotter def coor sys");
  fieldout::GridRecord& g = *r->grid_rec;
  // Counts and limits are read only after this call, so the lines follow the record as the call
  // leaves it.
  fieldout::grid_internal_limits(g);
  const int nx = g.n_x, ny = g.n_y;
  if (nx < 1 || ny < 1) return 0;
  const double dx = step_of(g.x_start, g.x_end, nx);
  const double dy = step_of(g.y_start, g.y_end, ny);
  const bool elliptical = g.truncation == fieldout::kTruncElliptical;
  const double xc = 0.5 * (g.x_start + g.x_end), yc = 0.5 * (g.y_start + g.y_end);
  // Half axes of the ellipse inscribed in the grid's limits, centred on (xc, yc).
  const double a = 0.5 * (g.x_end - g.x_start), b = 0.5 * (g.y_end - g.y_start);
  LineWriter line(obj_no);
  // One grid point: skipped outside the truncation, else drawn. 0, or 1 with text.
  auto draw_point = [&](int i, int j) {
    const double x = g.x_start + i * dx, y = g.y_start + j * dy;
    if (elliptical) {
      // The ellipse equation multiplied by (a b) squared, so that a half axis of zero needs no
      // division. With a = b = 1 about the origin, the corner (1, 1) gives 1 + 1 - 1 = 1 and is
      // skipped, while (1, 0) gives 0 and is drawn. This comes before grid_direction, so skipped
      // UV corners cannot cause its refusal.
      const double u = (x - xc) * b, v = (y - yc) * a;
      if (!(u * u + v * v - (a * b) * (a * b) < kEllipseTolerance)) return 0;
    }
    core::Vec3 d{};
    const int code = fieldout::grid_direction(g.grid_type, x, y, d);
    if (code != 0) {
      text = code == 1 ? "UV grid point where U*U+V*V > 1" : "grid type not found";
      return 1;
    }
    if (line.point(scaled(d, radius)) != 0) {
      text = "No 3D plot";
      return 1;
    }
    return 0;
  };
  int line_no = 0;
  // The first pass holds the x index and runs through y, the second holds y and runs through x;
  // each drawn point is therefore visited twice. An ellipse is convex, so the points kept on one
  // line are neighbours and no line bridges a gap.
  for (int pass = 0; pass < 2; ++pass) {
    const int outer = pass == 0 ? nx : ny;
    const int inner = pass == 0 ? ny : nx;
    for (int k = 0; k < outer; ++k) {
      ++line_no;
      if (line_no % kLinesPerBreakPoll == 0 && break_asked()) return 0;
      line.begin_line();
      for (int m = 0; m < inner; ++m) {
        if (draw_point(pass == 0 ? k : m, pass == 0 ? m : k) != 0) return refuse(text);
      }
      if (line.end_line() != 0) return refuse("No 3D plot");
    }
  }
  return 0;
}

int field_get_3d_plot(double radius, int obj_no, int& status) {
  const char* kTag = "FIELD_GET_3D_PLOT";
  status = 0;
  int slot = 0;
  const fieldout::FieldStorageRecord* r = fieldout::field_storage_record_of(obj_no, slot);
  if (r == nullptr) return status = plot::plot_fatal(obj_no, kTag, "Illegal class.");
  // The kind code is read only when the record has at least two levels and a code is present;
  // otherwise 0 is used.
  const int kind = r->n_levels >= 2 && !r->kind_codes.empty() ? r->kind_codes[0] : 0;
  int st = 0;
  if (kind == fieldout::kKindCut) {
    cut_get_3d_plot(radius, obj_no, st);
  } else if (kind == fieldout::kKindGrid) {
    grid_get_3d_plot(radius, obj_no, st);
  } else {
    return status = plot::plot_fatal(obj_no, kTag, "Illegal class.");
  }
  // The called routine has already reported its own reason; this second message adds the
  // dispatching step.
  if (st != 0) return status = plot::plot_fatal(obj_no, kTag, " Error in output plot");
  return 0;
}

}  // namespace vexil::objplot
