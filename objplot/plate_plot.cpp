// objplot/plate_plot.cpp — plate plot class and the parallelogram drawing.
#include "objplot/plate_plot.hpp"

#include <memory>
#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_faces.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::objplot {
namespace {

// Draws parallelogram plates, either as members of a plot object or from geometry handed in by a
// caller. For a plot object the path runs from the member list through class and display-list
// checks to plate_plot, then parallelogram_plot, which sets the plate's coordinate system and
// reads its corner and sides. There the path splits: DXF mode writes entities and returns, other
// modes go on to the line and face drawing. Colours, pens and mode flags live in the shared plot
// stream, so the order of the calls matters.
const char* kClass = "plate_plot";

// Plates of the drawing, kept between calls.
std::vector<int> plates;

int fatal(int obj_no, const char* tag, const std::string& text, int& status,
          bool internal = false) {
  return status = plot::plot_fatal(obj_no, tag, text, internal);
}

// Returns p + t·v; the default t of 1 gives the plain sum used for the corners.
core::Vec3 add(const core::Vec3& p, const core::Vec3& v, double t = 1.0) {
  return {p[0] + t * v[0], p[1] + t * v[1], p[2] + t * v[2]};
}

// Tip of the drawn normal: from P0 along n, a fifth of the two side lengths.
core::Vec3 normal_tip(const core::Vec3& n, const core::Vec3& p0, const core::Vec3& a,
                      const core::Vec3& b) {
  // With a unit normal and sides of length 3 and 2, the tip lies (3 + 2) / 5 = 1 from p0.
  return add(p0, n, (core::vecmod(a) + core::vecmod(b)) / 5.0);
}

void dxf_parallelogram(bool rim, bool normal, const std::string& layer, const core::Vec3& n,
                       const core::Vec3& p0, const core::Vec3& a, const core::Vec3& b) {
  // The corners run round the outline: p0, p0 + a, p0 + a + b, p0 + b. Swapping the last two would
  // make the edges cross.
  plot::dxf_3dface_plot(p0, add(p0, a), add(add(p0, a), b), add(p0, b), rim, 0, layer,
                        "parallelogram plot");
  if (normal) plot::line_dxf_plot(p0, normal_tip(n, p0, a, b), 6, layer, " ");
}

std::string object_name(int obj_no) {
  std::string name;
  objman::om_get_name(obj_no, name);
  return core::trim(name);
}

}  // namespace

void para_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "PARA_PLOT_CREATE";
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  // A slot without a record gets the same text as a wrong class, unlike plot_class_create, which
  // reports it as "Object not created".
  if (core::trim(cls) != kClass || r == nullptr)
    return (void)fatal(obj_no, kTag, "Incorrect class", status);
  // Any class data already in the slot is freed and replaced, so the settings return to their
  // defaults.
  r->plate_plot = std::make_unique<PlatePlotRecord>();
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0)
    return (void)fatal(obj_no, kTag, "Object not created", status);
  if (objman::om_set_complete(obj_no, true) != 0)
    return (void)fatal(obj_no, kTag,
                       "Not able to set status as complete for object " + core::trim(name), status);
  core::mess_log(core::trim_right(name), cls, "Object created");
}

void para_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_delete(obj_no, cls, kClass, "PARA_PLOT_DEL", slot, &PlotObjectRecord::plate_plot, status);
}

void para_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  auto steps = [](PlotObjectRecord& r, PlatePlotRecord& d, objio::object_structure& tree,
                  PlotSetOutcome& out) {
    const char* kDefault = " default value 9 is used";
    std::string& reason = out.reason;
    // Reading stops at the first failure; settings read before it stay stored. The 9 replaces a
    // negative count only, so an attribute left out keeps its present value.
    const bool failed =
        read_switch(tree, "rim_plot", " Rim plot is : ", "Wrong rim plot definition", d.rim_plot,
                    reason) != 0 ||
        read_switch(tree, "el_prop_plot", " El_prop_plot is : ", "Wrong el_prop plot definition",
                    d.el_prop_plot, reason) != 0 ||
        read_switch(tree, "normal_plot", " Normal plot is : ", "Wrong normal plot definition",
                    d.normal_plot, reason) != 0 ||
        read_count(tree, "s1_lines", " Lines along 1st side : ", 9, d.s1_lines, reason, kDefault) != 0 ||
        read_count(tree, "s2_lines", " Lines along 2nd side : ", 9, d.s2_lines, reason, kDefault) != 0 ||
        read_objects(tree, "objects", " Number of plates to be plotted : ", r, reason) != 0;
    return failed ? 1 : 0;
  };
  PlotSetFrame frame{"PARA_PLOT_SET", "parallelogram_plot", core::trim(cls) == kClass};
  // With class_first false the heading is logged and the record checked before the class name, so
  // a wrong class still leaves a "Definition of" line in the log.
  frame.class_first = false;
  status = plot_class_set(obj_no, name, cls, frame, &PlotObjectRecord::plate_plot, steps);
}

void para_plot_get_3d_plot(int slot, int& status) {
  const char* kTag = "PARA_PLOT_GET_3D_PLOT";
  const int plot_no = plot::stream().obj_plot_no;
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->plate_plot)
    return (void)fatal(plot_no, kTag, "Plotter object does not exist", status);
  const PlatePlotRecord& d = *r->plate_plot;
  std::string reason;
  if (collect_members(*r, "plate", plates, reason) != 0) {
    // Only the reason for an unknown member name is shown; the text for a failed "all" lookup is
    // blanked.
    if (reason != "Plotter object does not exist") reason = " ";
    return (void)fatal(plot_no, kTag, reason, status);
  }
  for (int plate : plates) {
    std::string level, cls;
    // Named members can be of any class, so each is checked here; one that is not a plate ends the
    // whole drawing instead of being passed over.
    if (objman::get_object_level_name(plate, 3, level) != 0 || core::trim(level) != "plate")
      return (void)fatal(plot_no, kTag, "Invalid object in input", status);
    if (objman::om_get_class(plate, cls) != 0)
      return (void)fatal(plot_no, kTag, "Class name not found", status);
    // Comes before the display-list calls, so a triangular plate never has a list queried or
    // started on its behalf.
    if (core::trim(cls) == "triangular_plate") continue;
    if (plot::display_list_skip(plate)) continue;
    int st = 0;
    // The key pairs plot object and plate, so the same plate in two plot objects has separate
    // lists.
    const bool current = plot::display_list_up2date({r->obj_no, plate}, st);
    if (st != 0) return (void)fatal(plot_no, kTag, "Display list not updated", status);
    if (current) continue;
    if (plate_plot(plate, d.rim_plot, d.el_prop_plot, d.normal_plot, d.s1_lines, d.s2_lines) != 0) {
      int caused = 0;
      // A plate that fails does not by itself stop the loop: the next one is drawn unless this
      // call returns non-zero.
      plot::display_list_caused_error(caused);
      if (caused != 0) return (void)fatal(plot_no, kTag, "Plate not plotted", status);
    }
  }
}

// Draws with the record's settings but takes the geometry as given. Unlike parallelogram_plot it
// sets no coordinate system, so the caller's points must already be in drawing coordinates.
void para_plot_get_xyz_plot(int slot, int plate_obj, const core::Vec3& normal,
                            const core::Vec3& p0, const core::Vec3& s1, const core::Vec3& s2,
                            int& status) {
  status = 0;
  const PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->plate_plot)
    return (void)fatal(plot::stream().obj_plot_no, "PARA_PLOT_GET_XYZ_PLOT",
                       "Plotter object does not exist", status);
  const PlatePlotRecord& d = *r->plate_plot;
  status = parallelogram_plot_get_xyz_plot(plate_obj, d.rim_plot, d.normal_plot, d.s1_lines,
                                           d.s2_lines, normal, p0, s1, s2);
}

void para_plot_get_dxf_plot(int slot, const std::string& layer, const core::Vec3& normal,
                            const core::Vec3& p0, const core::Vec3& s1, const core::Vec3& s2) {
  const PlotObjectRecord* r = obj_plot_record(slot);
  // There is no status argument, so a slot without plate data simply draws nothing. The line
  // counts of the record play no part in DXF output.
  if (r == nullptr || !r->plate_plot) return;
  dxf_parallelogram(r->plate_plot->rim_plot, r->plate_plot->normal_plot, layer, normal, p0, s1,
                    s2);
}

int plate_plot(int obj_no, bool rim, bool el_prop, bool normal, int s1_lines, int s2_lines) {
  const char* kTag = "PLATE_PLOT";
  int status = 0;
  if (!objman::om_object_exists(obj_no))
    return fatal(obj_no, kTag, "Object number does not exist", status);
  std::vector<std::string> path;
  // The length test must come first, as it guards path[2] and path[3]. These zero-based entries
  // are levels 3 and 4 of the class path.
  if (objman::get_object_class_path(obj_no, path) != 0 || path.size() < 4 ||
      core::trim(path[2]) != "plate" || core::trim(path[3]) != "parallelogram")
    return fatal(obj_no, kTag, "Illegal class name", status, true);
  return parallelogram_plot(obj_no, rim, el_prop, normal, s1_lines, s2_lines);
}

int parallelogram_plot(int obj_no, bool rim, bool el_prop, bool normal, int s1_lines,
                       int s2_lines) {
  (void)el_prop;  // nothing is drawn for the electrical properties
  const char* kTag = "PARALLELOGRAM_PLOT_GET_3D_PLOT";
  int status = 0;
  std::string level;
  if (objman::get_object_level_name(obj_no, 4, level) != 0 || core::trim(level) != "parallelogram")
    return fatal(obj_no, kTag, "Illegal class name", status);
  int coor_sys = 0, st = 0;
  core::Frame frame;
  if (scatterers::scatterer_coor_sys(obj_no, coor_sys, &frame) != 0)
    return fatal(obj_no, kTag, "Invalid coordinate system", status);
  // Points are given in the plate's own system, so the frame has to be set before anything is
  // drawn; otherwise they would be placed in whatever system was current.
  plot::coor_3d_plot(coor_sys, st);
  if (st != 0)
    return fatal(obj_no, kTag, "Error in generating new plotter def coordinate system", status);
  core::Vec3 p0{}, a{}, b{};
  // This failure returns 1 with no report written here.
  if (scatterers::parallelogram_info(obj_no, p0, a, b) != 0) return status = 1;
  // The plate normal: a x b points along it.
  core::Vec3 n{}, c = core::cross(a, b);
  double length = 0;
  core::vecuni(c, n, length, st);
  // When vecuni reports failure the z axis stands in, so the plate is still drawn and the normal
  // line still has a direction.
  if (st != 0) n = {0.0, 0.0, 1.0};
  if (plot::stream().dxf) {
    dxf_parallelogram(rim, normal, object_name(obj_no), n, p0, a, b);
    return 0;
  }
  return parallelogram_plot_get_xyz_plot(obj_no, rim, normal, s1_lines, s2_lines, n, p0, a, b);
}

int parallelogram_plot_get_xyz_plot(int obj_no, bool rim, bool normal, int s1_lines,
                                    int s2_lines, const core::Vec3& n, const core::Vec3& p0,
                                    const core::Vec3& a, const core::Vec3& b) {
  plot::PlotStream& s = plot::stream();
  // The destructor restores the xyz pens on every way out, including the early and failing
  // returns, because ogl mode changes the pens further down.
  struct Pens {
    ~Pens() { plot::set_ipen_xyz_lines(); }
  } pens;
  s.colour = 0;
  // Nothing requested means no name label either. In ogl mode, asking for any one of the four is
  // enough to draw the filled face as well.
  if (!rim && !normal && s1_lines < 1 && s2_lines < 1) return 0;
  int status = 0, st = 0;
  const std::string step_rim = "parallelogram rim plot";
  const std::string step_face =
      s.ogl ? "parallelogram plot as triangles" : "parallelogram plot as lines";
  auto failed = [&](const std::string& step) { return fatal(obj_no, "PARALLELOGRAM_PLOT_GET_3D_PLOT", step, status); };
  plot::d3_plot_object_name(p0, obj_no);
  const core::Vec3 c2 = add(p0, a), c3 = add(c2, b), c4 = add(p0, b);
  if (rim) {
    // Each call overwrites st, so the codes are gathered in e; otherwise a late success would hide
    // an earlier failure.
    int e = 0;
    // ipen3 starts a new line at a point and ipen2 draws on to the next. The outline returns to p0
    // to close.
    plot::point_xyz_plot(p0, s.ipen3, st);
    e |= st;
    for (const core::Vec3& q : {c2, c3, c4, p0}) {
      plot::point_xyz_plot(q, s.ipen2, st);
      e |= st;
    }
    if (e != 0) return failed(step_rim);
  }
  if (normal) {
    s.colour = 13;
    int e = 0;
    plot::point_xyz_plot(p0, s.ipen3, st);
    e |= st;
    plot::point_xyz_plot(normal_tip(n, p0, a, b), s.ipen2, st);
    e |= st;
    if (e != 0) return failed(step_rim);
  }
  // Undoes colour 13 of the normal, so face and interior lines take colour 0.
  s.colour = 0;
  int e = 0;
  plot::point_xyz_plot(p0, s.ipen3, st);
  e |= st;
  if (s.ogl) {
    plot::ogl_3dface_plot(p0, c2, c3, c4);
    // Switches the pens for the interior lines, which read s.ipen3 and s.ipen2 afresh at each
    // call.
    plot::set_ipen_ogl_lines();
  }
  // Lines run parallel to a and are spaced evenly along b. With s1_lines = 3 the fractions are
  // 1/4, 2/4 and 3/4, so none falls on the rim; a count of 0 skips the loop. The cast avoids
  // integer division, which would make every fraction 0.
  for (int i = 1; i <= s1_lines; ++i) {
    const core::Vec3 q = add(p0, b, static_cast<double>(i) / (s1_lines + 1));
    plot::point_xyz_plot(q, s.ipen3, st);
    e |= st;
    plot::point_xyz_plot(add(q, a), s.ipen2, st);
    e |= st;
  }
  // The same spacing with the sides exchanged: 9 lines lie at 0.1 to 0.9 of a and run parallel to
  // b.
  for (int i = 1; i <= s2_lines; ++i) {
    const core::Vec3 q = add(p0, a, static_cast<double>(i) / (s2_lines + 1));
    plot::point_xyz_plot(q, s.ipen3, st);
    e |= st;
    plot::point_xyz_plot(add(q, b), s.ipen2, st);
    e |= st;
  }
  // Tested once after both loops, so a failed point does not stop the remaining lines from being
  // attempted.
  if (e != 0) return failed(step_face);
  return 0;
}

}  // namespace vexil::objplot
