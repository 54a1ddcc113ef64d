// objplot/gtd_ray_plot.cpp — direct, GO and diffracted rays of a
// single-reflector GTD object as line segments.
#include "objplot/gtd_ray_plot.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "core/vectors.hpp"
#include "objman/obj_table.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/source_interface.hpp"

namespace vexil::objplot {
namespace {

using core::Vec3;

// Draws the direct, reflected and diffracted rays of a single-reflector GTD object toward each
// field point of one direction record. single_refl_gtd_plot collects the edges, the source rays
// and the source's system into a RayContext, then asks the scatterer services for shadowing,
// reflection points and diffraction points. direct_ray_plot and ray_plot turn the results into
// segments clipped to the path range, and both draw through segment. The flag for the object's
// name is module state, so that passes over several partitions label the object once.
constexpr const char* kTag = "SINGLE_REFL_GTD_PLOT";
constexpr int kFace = 1;
constexpr int kFreqIndex = 1;

// Diffraction points of the plot, kept between calls.
scatterers::DiffData diff_points;
// The object's name has not yet been written with its first segment.
bool name_pending = true;

Vec3 along(const Vec3& p, double t, const Vec3& d) {
  return {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
}
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// What one call draws with: the object, its source (point S or direction of
// propagation d with the origin of the source's system), the path range.
struct RayContext {
  int obj_no = 0;
  bool point_source = true;
  Vec3 source{};         // S, or d for a plane wave
  Vec3 source_origin{};  // origin of the source's coordinate system
  bool near = true;      // field points are positions
  // Limits of the drawn part, as path lengths. For scattered rays they are counted along the whole
  // path, through the scattering point.
  double a = 0.0, b = 1.0;
  // Makes a direct ray run to path length b even when the field point lies nearer.
  bool negative_end = false;
  int colour_shifts = -1;
};

// One segment; the first of the object names it with label. 0, or 1.
int segment(const RayContext& c, const Vec3& p1, const Vec3& p2, const char* label) {
  if (name_pending) {
    plot::d3_plot_object_name(p1, c.obj_no, label);
    // Cleared on the first segment actually drawn, not on the first ray tried, since clipping may
    // leave early rays without a segment.
    name_pending = false;
  }
  int st = 0;
  plot::line_3d_plot(p1, p2, " ", " ", st);
  return st;
}

void advance_colour() {
  int& colour = plot::stream().colour;
  // Cycles through 1 to 15: 7 becomes 8, 15 goes back to 1, and 0 or less also becomes 1.
  colour = colour >= 15 || colour < 1 ? 1 : colour + 1;
}

// The direct ray from the source toward field point p.
int direct_ray_plot(const RayContext& c, const Vec3& p) {
  Vec3 p1{}, p2{};
  if (c.point_source && c.near) {
    const Vec3 v = minus(p, c.source);
    const double dist = core::vecmod(v);
    // A field point nearer than the start of the range has nothing to show. The second test covers
    // a point on the source itself, which has no direction to divide out.
    if (dist < c.a || !(dist > 0.0)) return 0;
    const Vec3 u{v[0] / dist, v[1] / dist, v[2] / dist};
    p1 = along(c.source, c.a, u);
    // With a = 1 and b = 10, a field point at distance 4 gives the segment from 1 to 4 and one at
    // distance 20 gives 1 to 10.
    p2 = dist > c.b || c.negative_end ? along(c.source, c.b, u) : p;
  } else if (c.point_source) {
    // For far field points p is itself the direction, so the ray always extends to b.
    p1 = along(c.source, c.a, p);
    p2 = along(c.source, c.b, p);
  } else if (c.near) {
    // A plane wave has no source point, so the range is measured backward from the field point
    // against the direction of propagation.
    p1 = along(p, -c.a, c.source);
    p2 = along(p, -c.b, c.source);
  } else {
    return 0;  // a plane wave toward a direction has no segment to draw
  }
  if (segment(c, p1, p2, "single_reflector_gtd plot") != 0) {
    plot::plot_fatal(plot::stream().obj_plot_no, "DIRECT_RAY_PLOT", "end line not plotted");
    return 1;
  }
  return 0;
}

// A ray scattered at x toward field point p: the incident leg from the
// source, then the scattered leg, both clipped to the path range.
int ray_plot(const RayContext& c, const Vec3& x, const Vec3& p) {
  auto fail = [](const char* text) {
    plot::plot_fatal(plot::stream().obj_plot_no, "_RAY_PLOT", text, true);
    return 1;
  };
  Vec3 start{}, dir{};
  double l1 = 0.0;
  if (c.point_source) {
    const Vec3 v = minus(x, c.source);
    l1 = core::vecmod(v);
    start = c.source;
    dir = l1 > 0.0 ? Vec3{v[0] / l1, v[1] / l1, v[2] / l1} : Vec3{};
  } else {
    // For a plane wave the path starts on the plane through the source's origin normal to the
    // direction of propagation. l1 is signed and is negative when x lies ahead of that plane.
    l1 = core::dot(c.source, minus(x, c.source_origin));
    start = along(x, -l1, c.source);
    dir = c.source;
  }
  const double s0 = std::max(c.a, 0.0);
  if (l1 >= c.a) {
    const double s1 = std::min(l1, c.b);
    if (s1 > s0 && segment(c, along(start, s0, dir), along(start, s1, dir), "single_gtd plot") != 0)
      return fail("line not plotted");
  }
  // Done between the two legs, so they differ in colour. It also happens when clipping removed one
  // of them.
  if (c.colour_shifts >= 1) advance_colour();
  // The range ends before the scattering point, so no scattered leg is left.
  if (l1 > c.b) return 0;
  // The scattered leg runs from path length max(a, l1) to its end.
  Vec3 out{};
  double end = c.b;
  if (c.near) {
    const Vec3 v = minus(p, x);
    const double l2 = core::vecmod(v);
    // A field point that coincides with x gives no direction for the scattered leg.
    if (!(l2 > 0.0)) return 0;
    out = {v[0] / l2, v[1] / l2, v[2] / l2};
    end = std::min(c.b, l1 + l2);
  } else {
    out = p;
  }
  // Subtracting l1 below turns path lengths into distances from x. With l1 = -2 and a = 0 the
  // scattered leg begins 2 beyond x, where the path length reaches zero.
  const double from = std::max(c.a, l1);
  if (!(end > from)) return 0;
  if (segment(c, along(x, from - l1, out), along(x, end - l1, out), "single_gtd plot") != 0)
    return fail("end line not plotted");
  return 0;
}

}  // namespace

int single_refl_gtd_plot(int obj_no, fieldlib::field_type& field, double path_start,
                         double path_end, int colour_shifts, int& status) {
  status = 0;
  auto refuse = [&](const char* text, bool internal = false) {
    return status = plot::plot_fatal(obj_no, kTag, text, internal);
  };
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0) return refuse("single_reflector_gtd object name not found");
  int slot = 0;
  sources::GtdRecord* g = nullptr;
  if (objman::om_get_pointer(obj_no, slot) == 0) g = sources::gtd_record_at(slot);
  if (g == nullptr) return refuse("Object number does not exist");
  int n_edges = 0;
  if (sources::get_edges(obj_no, slot, n_edges) != 0)
    return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
  std::vector<int> edges;
  // The value -1 takes the first n_edges entries, never more than the list holds: 4 of a list of
  // 6. Any other nonzero value takes the whole list, and 0 leaves diffraction out.
  if (g->gtd_edges == -1)
    edges.assign(g->edge_list.begin(), g->edge_list.begin() + std::min<std::size_t>(n_edges, g->edge_list.size()));
  else if (g->gtd_edges != 0)
    edges = g->edge_list;
  // With no kind of ray asked for, the call succeeds before the reflector or the source is
  // consulted.
  if (g->go == 0 && edges.empty() && !g->direct) return 0;

  std::string refl_class;
  if (objman::om_get_class(g->reflector, refl_class) != 0) return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
  if (core::to_lower(core::trim(refl_class)) == "reflector" && sources::single_refl_ray_set(g->reflector, slot) != 0)
    return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
  int n_prop = 0;
  if (scatterers::get_n_faces_prop(g->reflector, n_prop) != 0) return refuse("Error in SINGLE_REFL_GTD_PLOT", true);

  int flag = 0;
  if (sources::ray_form(g->source, flag) != 0) return refuse("No rays from source in GO/GTD calculation", true);
  if (flag != 0) return refuse("No input rays or invalid input rays");
  int freq_obj = 0, n_beams = 0, form_code = 0, coor_sys = 0;
  if (sources::source_info(g->source, freq_obj, n_beams, form_code, coor_sys) != 0)
    return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
  // The origin of the source's system fixes where the path length of a plane wave is zero.
  core::Frame frame;
  if (basic::coor_global(coor_sys, frame) != 0) return refuse("Invalid coordinate system", true);
  // A caller that keeps no count leaves 0 here and is treated as making a first pass.
  if (field.call_count == 0) field.call_count = 1;
  // The absolute value matters: an object drawn in one pass arrives with -1 and still needs its
  // name. Later passes leave the flag alone, so the name is not repeated.
  if (std::abs(field.call_count) <= 1) name_pending = true;
  if (n_beams < 1) return 0;

  RayContext c;
  c.obj_no = obj_no;
  c.near = field.near_far_flag == 1;
  c.a = path_start;
  c.b = std::abs(path_end);
  c.negative_end = path_end < 0.0;
  c.colour_shifts = colour_shifts;
  c.source_origin = frame.origin;
  // Each flag is false for the first query of its kind in this call and true for the following
  // ones; they start afresh with every call.
  bool shadow_same = false, go_same = false, gtd_same = false;
  for (int beam = 1; beam <= n_beams; ++beam) {
    int n_rays = 0;
    if (sources::get_no_rays(g->source, kFreqIndex, beam, n_rays) != 0)
      return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
    for (int r = 1; r <= n_rays; ++r) {
      int count = 0, form = 0;
      Vec3 vec{};
      if (sources::ray_info(g->source, kFreqIndex, beam, r, count, form, vec) != 0)
        return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
      if (form != 2 && form != 3) return refuse("The input rays does not come from a point source or plane wave");
      c.point_source = form == 2;
      c.source = vec;
      const int ray_kind = c.point_source ? 1 : 2;
      const int near_far = c.near ? 1 : 2;
      // Numbers the four cases: 1 point source and near point, 2 point source and far direction, 3
      // plane wave and near point, 4 plane wave and far direction.
      const int code = c.point_source ? near_far : near_far + 2;
      for (int i = 0; i < field.n_points; ++i) {
        int st = 0;
        plot::break_plot(st);
        // The break is polled at every field point. The flag stays set in the stream, where
        // gtd_get_3d_plot reads it to stop its own loops.
        if (plot::stream().break_flag) return 0;
        const Vec3& p = field.points[static_cast<std::size_t>(i)];
        bool shadowed = false;
        // Case 4 skips the test and counts as not shadowed; its direct ray draws nothing anyway,
        // but a reflected one is still looked for.
        if ((g->go != 0 || g->direct) && code != 4) {
          Vec3 hit{};
          if (scatterers::shadow_point(g->reflector, shadow_same, kFace, code, vec, p, hit, shadowed) != 0)
            return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
          shadow_same = true;
        }
        // A shadowed field point still gets its direct ray when the face count n_prop is above
        // zero.
        if (g->direct && (!shadowed || n_prop > 0) && direct_ray_plot(c, p) != 0)
          return refuse("No Direct Ray plot");
        // A reflected ray is sought only for field points that are not shadowed, and drawn only if
        // a reflection point is found.
        if (g->go != 0 && !shadowed) {
          Vec3 q{}, e1{}, e2{}, n{};
          bool found = false;
          double k1 = 0.0, k2 = 0.0;
          if (scatterers::go_point(g->reflector, go_same, kFace, ray_kind, near_far, vec, p, q, found, k1, k2,
                                   e1, e2, n) != 0)
            return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
          go_same = true;
          if (found && ray_plot(c, q, p) != 0) return refuse("No Ray plot");
        }
        // Edges are tried whether or not the field point is shadowed, and one edge may give
        // several diffraction points, each with its own ray.
        for (int edge : edges) {
          if (scatterers::gtd_points(g->reflector, gtd_same, edge, ray_kind, near_far, vec, p, diff_points) != 0)
            return refuse("Error in SINGLE_REFL_GTD_PLOT", true);
          gtd_same = true;
          for (int j = 0; j < diff_points.n_points; ++j)
            if (ray_plot(c, diff_points.points[static_cast<std::size_t>(j)], p) != 0) return refuse("No Ray plot");
        }
      }
    }
  }
  return 0;
}

}  // namespace vexil::objplot
