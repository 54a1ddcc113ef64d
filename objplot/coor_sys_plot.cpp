// objplot/coor_sys_plot.cpp — the coordinate-system plot class.
#include "objplot/coor_sys_plot.hpp"

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_faces.hpp"
#include "plot/plot_lines.hpp"

namespace vexil::objplot {
namespace {

const char* kClass = "coor_sys_plot";

// Returns nothing, so the void functions below can leave with "return report(...)"; the caller
// sees the failure through status, which takes the result of plot_fatal.
void report(int obj_no, const char* tag, const std::string& text, int& status,
            bool internal = false) {
  status = plot::plot_fatal(obj_no, tag, text, internal);
}

// The point p + t d. t is a distance only if d has unit length; a negative t steps backwards, as
// the arrow heads do from the tip.
Vec3 along(const Vec3& p, double t, const Vec3& d) {
  return {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
}

std::string name_of(int obj_no) { return basic::registry_name(obj_no); }

}  // namespace

// Create, delete and set all pass the same member pointer, coor_sys_plot, which is the part of the
// record coor_plot_get_3d_plot requires before it draws.
void coor_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_create(obj_no, cls, kClass, "COOR_PLOT_CREATE", slot, &PlotObjectRecord::coor_sys_plot,
                    true, status);
}

void coor_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_delete(obj_no, cls, kClass, "COOR_PLOT_DEL", slot, &PlotObjectRecord::coor_sys_plot, status);
}

namespace {

// The attributes of a coor_sys_plot set.
int read_coor_plot(PlotObjectRecord& r, CoorSysPlotRecord& data, objio::object_structure& tree,
                   PlotSetOutcome& out) {
  // Returns 0, or 1 with the cause in reason; plot_class_set receives this function as its reader.
  std::string& reason = out.reason;
  bool given = false;
  double length = 0;
  if (read_length(tree, "axis_length", " Length of coordinate system axis : ",
                  "  and in SI units                 : ", length, given, reason) != 0)
    return 1;
  // Without the attribute the record keeps its value. A length that is not positive makes
  // coor_plot_get_3d_plot choose one from the plot size.
  if (given) data.axis_length = length;
  if (objio::is_defined(tree, "relative_arrow_length")) {
    double v = 0;
    std::string text;
    if (objio::get_gen_att(tree, "relative_arrow_length", v, text) != 0) {
      reason = "Object not set";
      return 1;
    }
    core::write_log("");
    core::write_log(" Length of arrow head relative to coordinate system axis: " +
                    core::fmt_g(v, 14, 6));
    // Only a warning: the value is stored all the same. With an axis of 2 and a value of 1.5 the
    // head is 3 long, so its base lies 1 behind the origin; a negative value gives no head.
    if (v < 0.0 || v > 1.0) {
      core::kal_lsi_error_line_add("The relative length of the arrow head");
      core::kal_lsi_error_line_add("  is normally a positive number lesser than 1.");
      core::kal_lsi_error_line_add("-");
      core::kal_lsi_send("coor_sys_plot", "WARNING", " ");
    }
    data.relative_arrow_length = v;
  }
  return read_objects(tree, "objects", " number of coordinate systems to be plotted : ", r, reason);
}

}  // namespace

void coor_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  status = plot_class_set(obj_no, name, cls, {"COOR_PLOT_SET", kClass, core::trim(cls) == kClass},
                          &PlotObjectRecord::coor_sys_plot, read_coor_plot);
}

// Only origins count, so the axes may reach outside the box. valid stays false when no member
// yields an origin, and box is then left untouched.
void coor_plot_limits(int slot, bool& valid, PlotBox& box, int& status) {
  const char* kTag = "COOR_PLOT_LIMITS";
  const int plot_no = plot::stream().obj_plot_no;
  status = 0;
  valid = false;
  PlotObjectRecord* r = obj_plot_record(slot);
  std::vector<int> members;
  std::string reason;
  if (r == nullptr) return report(plot_no, kTag, "Plotter object does not exist", status, true);
  if (collect_members(*r, "coor_sys", members, reason) != 0)
    return report(plot_no, kTag, reason, status, true);
  bool first = true;
  for (int m : members) {
    bool complete = false;
    objman::om_is_complete_recursive(m, complete);
    if (!complete) continue;
    basic::Frame g;
    if (basic::coor_global(m, g) != 0) {
      // During a view update a member without a global frame is passed over without an error
      // status.
      status = core::lsi_update_view_in_progress ? 0 : 1;
      continue;
    }
    status = 0;
    const Vec3& o = g.origin;
    if (first) {
      // Order is min, max per coordinate, and the first origin fills both. Origins (1,2,3) and
      // (4,0,3) end as {1,4,0,2,3,3}.
      box = {o[0], o[0], o[1], o[1], o[2], o[2]};
      first = false;
      valid = true;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      box[2 * k] = std::min(box[2 * k], o[k]);
      box[2 * k + 1] = std::max(box[2 * k + 1], o[k]);
    }
  }
}

void coor_plot_get_3d_plot(int slot, int& status) {
  const char* kTag = "COOR_PLOT_GET_3D_PLOT";
  const char* kText = "Coordinate system not plotted";
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->coor_sys_plot) return report(plot_no, kTag, kText, status, true);
  CoorSysPlotRecord& data = *r->coor_sys_plot;
  double length = data.axis_length;
  bool changed = false;
  // Written as a negation so that NaN also selects the automatic length. A plot size of 10 gives
  // nice_number(1.2).
  if (!(length > 0.0)) {
    length = basic::nice_number(0.12 * s.plot_size);
    // Only an automatic length depends on the plot size, so a fixed length never invalidates the
    // stored drawings here. The comparison must precede the update of last_plot_size, or a change
    // would go unnoticed.
    changed = data.last_plot_size != s.plot_size;
  }
  data.last_plot_size = s.plot_size;
  const double head = length * data.relative_arrow_length;

  std::vector<int> members;
  std::string reason;
  if (collect_members(*r, "coor_sys", members, reason) != 0)
    return report(plot_no, kTag, kText, status, true);
  for (int m : members) {
    if (plot::display_list_skip(m)) continue;
    // Keyed by plot object and member, so one system shown by two plot objects has separate
    // entries.
    const std::vector<int> keys{r->obj_no, m};
    int st = 0;
    // Must come before the up-to-date test, which could otherwise keep axes of the old length.
    if (changed) plot::display_list_mark_derived_as_invalid(keys, st);
    if (plot::display_list_up2date(keys, st)) continue;
    basic::Frame g;
    int failed = basic::coor_global(m, g);
    if (failed == 0) {
      if (s.dxf)
        coor_plot_get_dxf_plot(name_of(m), length, g.origin, g.x_axis, g.y_axis, g.z_axis);
      else
        coor_plot_get_xyz_plot(name_of(m), length, head, g.origin, g.x_axis, g.y_axis, g.z_axis,
                               failed);
    }
    // Reached by a missing frame as well as by a failed drawing. If display_list_caused_error
    // leaves st at 0, the loop goes on with the next member.
    if (failed != 0) {
      st = 0;
      plot::display_list_caused_error(st);
      if (st != 0) return report(plot_no, kTag, kText, status);
    }
  }
}

void coor_plot_get_xyz_plot(const std::string& name, double length, double head, const Vec3& o,
                            const Vec3& x, const Vec3& y, const Vec3& z, int& status) {
  const char* kTag = "COOR_PLOT_GET_XYZ_PLOT";
  plot::PlotStream& s = plot::stream();
  status = 0;
  struct Axis {
    const Vec3* a;
    const Vec3* b;
    const Vec3* c;
    int colour;
  };
  // Cyclic order: the first vector is the axis drawn, the other two span its arrow head. The
  // second entry draws y with a head spread along z and x.
  const Axis axes[3] = {{&x, &y, &z, 12}, {&y, &z, &x, 10}, {&z, &x, &y, 9}};
  for (int k = 0; k < 3; ++k) {
    const Axis& ax = axes[k];
    s.colour = ax.colour;
    const Vec3 tip = along(o, length, *ax.a);
    int st = 0;
    // ipen3 starts a new line at the origin and ipen2 draws to the tip. The name goes with the x
    // axis only, so it appears once per system.
    plot::point_xyz_plot(o, s.ipen3, st, k == 0 ? name : std::string());
    if (st == 0) plot::point_xyz_plot(tip, s.ipen2, st);
    if (st != 0) {
      plot::set_ipen_xyz_lines();
      return report(s.obj_plot_no, kTag, "point not plotted", status, true);
    }
    // A zero or negative head leaves the bare axis.
    if (!(head > 0.0)) continue;
    // Two filled triangles crossing along the axis, outside xyz mode only; the outline below is
    // drawn in both modes. A head of 1 has a base 0.4 wide.
    if (!s.xyz) {
      const Vec3 c = along(tip, -head, *ax.a);
      const double w = 0.2 * head;
      plot::ogl_triangle_plot(tip, along(c, -w, *ax.b), along(c, w, *ax.b));
      plot::ogl_triangle_plot(tip, along(c, -w, *ax.c), along(c, w, *ax.c));
    }
    arrow_xyz_plot(*ax.a, *ax.b, *ax.c, tip, head, st);
    if (st != 0) {
      plot::set_ipen_xyz_lines();
      return report(s.obj_plot_no, kTag, "Arrow head not plotted", status, true);
    }
  }
  plot::set_ipen_xyz_lines();
}

void arrow_xyz_plot(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& tip, double head,
                    int& status) {
  const plot::PlotStream& s = plot::stream();
  const Vec3 centre = along(tip, -head, a);
  const double w = 0.2 * head;
  status = 0;
  for (const Vec3* side : {&b, &c}) {
    // A closed loop from the base centre. For tip (0,0,5), head 1, a = z and side = x it runs
    // (0,0,4), (0.2,0,4), (0,0,5), (-0.2,0,4), (0,0,4).
    const Vec3 pts[5] = {centre, along(centre, w, *side), tip, along(centre, -w, *side), centre};
    // The first failure also suppresses the second loop, since status is tested before each point.
    for (int i = 0; i < 5 && status == 0; ++i)
      plot::point_xyz_plot(pts[i], i == 0 ? s.ipen3 : s.ipen2, status);
  }
  if (status != 0) {
    status = plot::plot_fatal(s.obj_plot_no, "ARROW_XYZ_PLOT", "arrow tip not plotted", true);
  }
}

// Draws no arrow heads and reports no status, so the caller's failure flag stays 0 on this path.
void coor_plot_get_dxf_plot(const std::string& name, double length, const Vec3& o, const Vec3& x,
                            const Vec3& y, const Vec3& z) {
  plot::line_dxf_plot(o, along(o, length, x), 1, name, "coordinate_plot");
  plot::line_dxf_plot(o, along(o, length, y), 3, name, " ");
  plot::line_dxf_plot(o, along(o, length, z), 5, name, " ");
}

}  // namespace vexil::objplot
