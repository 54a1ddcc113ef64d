// objplot/ray_plot.cpp — the ray plot classes: class data, set with its echo
// lines, and the drawings of the fans and grids of rays with the ray data file.
#include "objplot/ray_plot.hpp"

#include <cmath>
#include <memory>

#include "basic/coor_sys.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_names.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "objplot/ray_plot_data.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "sources/feed.hpp"
#include "sources/plane_wave.hpp"
#include "sources/source_interface.hpp"

namespace vexil::objplot {
namespace {

// Object numbers of the drawing, kept between calls.
std::vector<int> ray_objects;

bool is_ray_class(const std::string& c) {
  return c == "rays_from_point_sources" || c == "rays_from_coordinate_systems" ||
         c == "rays_from_plane_waves";
}

int fatal(int obj_no, const char* tag, const std::string& text, int& status,
          bool internal = false) {
  return status = plot::plot_fatal(obj_no, tag, text, internal);
}

// A value fit for a count: finite and within the integer range.
bool count_value(double v) { return std::isfinite(v) && std::fabs(v) < 1e9; }

// Every ray is traced through the model and written to the plot and the ray
// file, so the counts are bounded: each range to kMaxPoints points, the rays
// of one object (points of the two ranges multiplied) to kMaxRays.
constexpr int kMaxPoints = 10000;
constexpr long long kMaxRays = 1000000;

std::string too_many(const std::string& attribute, long long largest,
                     const std::string& detail = "") {
  return attribute + ": the number of points is above the largest count allowed, " +
         std::to_string(largest) + detail;
}

// "theta_range" or "phi_range": start and end angle (degrees) and the number
// of points; fewer than three elements are refused.
int read_angle_range(objio::object_structure& tree, const char* attribute, const char* heading,
                     const char* invalid, double& start, double& end, int& points,
                     std::string& reason, bool& given) {
  given = objio::is_defined(tree, attribute);
  if (!given) return 0;
  std::vector<double> v;
  std::vector<std::string> texts;
  int n = 0;
  if (objio::get_seq_att(tree, attribute, v, texts, n) != 0) {
    reason = "Object not set";
    return 1;
  }
  if (n < 3 || static_cast<int>(v.size()) < 3 || !count_value(v[2])) {
    reason = n >= 3 && v.size() >= 3 && v[2] >= 1e9 ? too_many(attribute, kMaxPoints) : invalid;
    return 1;
  }
  const int np = static_cast<int>(std::lround(v[2]));
  core::write_log("");
  core::write_log(std::string(heading) + "start" + core::fmt_f(v[0], 10, 5) + "    end" +
                  core::fmt_f(v[1], 10, 5) + "    points" + core::fmt_count(np, 6));
  if (np < 1) {
    reason = invalid;
    return 1;
  }
  if (np > kMaxPoints) {
    reason = too_many(attribute, kMaxPoints);
    return 1;
  }
  start = v[0] * core::kDegree;
  end = v[1] * core::kDegree;
  points = np;
  return 0;
}

// A sequence of lengths read as written and in SI units; fewer than `needed`
// elements give `invalid`.
int read_lengths(objio::object_structure& tree, const char* attribute, int needed,
                 const char* invalid, std::vector<double>& written, std::vector<std::string>& units,
                 std::vector<double>& si, std::string& reason, bool& si_read) {
  int n = 0;
  si_read = false;
  if (objio::get_seq_un(tree, attribute, written, units, n) != 0 || n < needed ||
      static_cast<int>(written.size()) < needed) {
    reason = invalid;
    return 1;
  }
  units.resize(written.size());
  std::vector<std::string> texts;
  int m = 0;
  if (objio::get_seq_att(tree, attribute, si, texts, m) != 0 || m < needed ||
      static_cast<int>(si.size()) < needed) {
    reason = invalid;
    return 1;
  }
  si_read = true;
  return 0;
}

// A value as written in G14.6: its leading blanks kept, the trailing ones removed.
std::string g14(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

int read_path_range(objio::object_structure& tree, RayPlotRecord& d, std::string& reason) {
  if (!objio::is_defined(tree, "ray_path_range")) return 0;
  d.path_range_given = false;
  const char* kInvalid = " Invalid ray path range";
  std::vector<double> written, si;
  std::vector<std::string> units;
  bool si_read = false;
  const int st = read_lengths(tree, "ray_path_range", 2, kInvalid, written, units, si, reason,
                              si_read);
  if (st != 0 && written.size() < 2) return 1;
  core::write_log("");
  core::write_log(" Ray path range : ");
  core::write_log(" Start: " + g14(written[0]) + " " + core::trim(units[0]));
  core::write_log(" End  : " + g14(written[1]) + " " + core::trim(units[1]));
  if (!si_read) return 1;
  core::write_log("  and in SI units");
  core::write_log(" Start: " + core::fmt_g(si[0], 14, 6) + " meter");
  core::write_log(" End  : " + core::fmt_g(si[1], 14, 6) + " meter");
  if (!(si[0] >= 0.0 && si[0] < si[1]) || !std::isfinite(si[1])) {
    reason = kInvalid;
    return 1;
  }
  d.path_start = si[0];
  d.path_end = si[1];
  d.path_range_given = true;
  return 0;
}

int read_colour_shifts(objio::object_structure& tree, RayPlotRecord& d, std::string& reason) {
  if (!objio::is_defined(tree, "colour_shifts")) return 0;
  double v = 0;
  std::string text;
  if (objio::get_gen_att(tree, "colour_shifts", v, text) != 0 || std::isnan(v)) {
    reason = "Invalid colour shifts";
    return 1;
  }
  const double t = std::trunc(std::fmax(-1e9, std::fmin(1e9, v)));
  const long long n = static_cast<long long>(t);
  core::write_log(" number of colour shifts: " + std::to_string(n));
  d.colour_shifts = static_cast<int>(std::max(-15LL, std::min(15LL, n)));
  return 0;
}

int read_file_name(objio::object_structure& tree, RayPlotRecord& d, std::string& reason) {
  if (!objio::is_defined(tree, "file_name")) return 0;
  double unused = 0;
  std::string name;
  if (objio::get_gen_cp(tree, "file_name", 1, unused, name) != 0) {
    reason = "Object not set";
    return 1;
  }
  if (name.empty()) name = " ";
  core::adjustl_cps(name);
  core::write_log("");
  core::write_log(" File name : " + name);
  d.file_name = name;
  return 0;
}

// The ray data file of one drawing: written anew beside its name, the first
// failed write ends the drawing. The file takes its name only when the whole
// drawing went out (commit); on every other exit the old file stays as it was.
struct RayFile {
  int unit = -1;
  std::string name;
  core::FileReplace replace;
  bool failed() const { return unit >= 0 && core::kal_write_error(unit) != 0; }
  // 0, or 1 when the file could not be completed and put in place.
  int commit() {
    if (unit < 0) return 0;
    unit = -1;
    return replace.commit() != 0 ? 1 : 0;
  }
};

std::string e18(const core::Vec3& v) {
  return core::fmt_e(v[0], 18, 10) + core::fmt_e(v[1], 18, 10) + core::fmt_e(v[2], 18, 10);
}

core::Vec3 plot_vector(const core::Vec3& v) {
  core::Vec3 q{};
  core::vtrans_p_d(plot::plot_frame(), core::kVecToLocal, v, q);
  return q;
}

enum class RayKind { plane_wave, point_source, coor_sys };

// A member must be of the plotted kind: level 2 "plane_wave" or "feed", or a
// coordinate system. 0, or 1 with reason.
int check_kind(int obj_no, RayKind kind, std::string& reason) {
  std::string cls, name;
  if (objman::om_get_class(obj_no, cls) != 0) {
    reason = "Class name not found.";
    return 1;
  }
  const int level = kind == RayKind::coor_sys ? 1 : 2;
  if (objman::get_level_name(cls, level, name) != 0) {
    reason = "Invalid object no.";
    return 1;
  }
  const char* want = kind == RayKind::coor_sys     ? "coor_sys"
                     : kind == RayKind::plane_wave ? "plane_wave"
                                                   : "feed";
  if (core::trim(name) != want) {
    reason = "Invalid object in input";
    return 1;
  }
  return 0;
}

// Names of one ray drawing: its FATAL tag and the text of a failed object.
struct RayDrawing {
  RayKind kind;
  const char* tag;
  const char* not_plotted;
  int plot_no;
};

RayDrawing ray_drawing(RayKind kind) {
  const char* tag = kind == RayKind::plane_wave     ? "RAY_PLANE_PLOT_GET_3D_PLOT"
                    : kind == RayKind::point_source ? "RAY_PLOT_GET_3D_PLOT"
                                                    : "RAY_COOR_PLOT_GET_3D_PLOT";
  const char* not_plotted = kind == RayKind::coor_sys ? "no plot of ray path" : "Ray not plotted";
  return {kind, tag, not_plotted, plot::stream().obj_plot_no};
}

// The objects whose rays the plot object draws, into ray_objects. 0, or 1 after the report.
int collect_ray_objects(const RayDrawing& w, PlotObjectRecord& r, int& status) {
  std::string reason;
  if (w.kind == RayKind::plane_wave && r.all_objects) {
    int count = 0;
    if (all_objects_ray_plane(count, ray_objects) != 0)
      return fatal(w.plot_no, w.tag, "Not able to find all objects", status, true);
    ray_objects.resize(static_cast<std::size_t>(count));
  } else if (collect_members(r, w.kind == RayKind::coor_sys ? "coor_sys" : "feed", ray_objects,
                             reason) != 0) {
    if (reason != "Plotter object does not exist") reason = " ";
    return fatal(w.plot_no, w.tag, reason, status, true);
  }
  return 0;
}

// Opens the ray data file of the record, when it names one. The name is
// checked as every result file's: never one of the run's own files, nor the
// plot file this drawing goes to. 0, or 1 after the report.
int open_ray_file(const RayDrawing& w, const RayPlotRecord& d, RayFile& file, int& status) {
  if (w.kind == RayKind::plane_wave || core::trim(d.file_name).empty()) return 0;
  const plot::PlotStream& s = plot::stream();
  file.name = core::trim(d.file_name);
  std::string target, refused;
  if (core::check_output_file(file.name, target, refused) != 0)
    return fatal(w.plot_no, w.tag, refused, status);
  if (s.file_unit >= 0 && s.p_def_plot != nullptr &&
      (core::same_file(file.name, s.p_def_plot->output_file_name) ||
       core::same_file(target, s.p_def_plot->output_file_name)))
    return fatal(w.plot_no, w.tag, "The file " + file.name + " is the plot file being written",
                 status);
  int unit = 0;
  if (file.replace.open(target, false, unit) != 0) {
    core::kal_lsi_error_line_add(file.replace.error_text());
    return fatal(w.plot_no, w.tag, "Unable to open file: " + file.name, status);
  }
  file.unit = unit;
  return 0;
}

// Where the rays of one object start: its frame, the fan's origin (a feed's
// phase centre), the path start measured from there, the frequency of a
// source and the field its rays carry first. false when the object cannot
// give them.
struct RayOrigin {
  core::Frame frame;
  core::Vec3 origin{};
  double path_start = 0.0;
  int freq_obj = 0, freq_index = 0;
};

bool ray_origin(RayKind kind, int member, const RayPlotRecord& d, RayOrigin& o,
                core::CVec3& field) {
  o.path_start = d.path_start;
  if (kind == RayKind::coor_sys) {
    if (basic::coor_global(member, o.frame) != 0) return false;
    o.origin = o.frame.origin;
    field = {1.0, 1.0, 1.0};
    return true;
  }
  int beams = 0, form = 0, coor_sys = 0;
  core::Vec3 pc{};
  bool ok = sources::source_info(member, o.freq_obj, beams, form, coor_sys) == 0 &&
            sources::source_get_plot_freq(member, o.freq_index) == 0 &&
            basic::coor_global(coor_sys, o.frame) == 0;
  if (ok && kind == RayKind::plane_wave) {
    ok = sources::plane_wave_polarisation_info(member, field) == 0;
  } else if (ok) {
    ok = sources::feed_phase_centre(member, o.freq_obj, o.freq_index, pc) == 0;
  }
  if (!ok) return false;
  const core::Frame& f = o.frame;
  o.origin = f.origin;
  for (int c = 0; c < 3; ++c)
    o.origin[c] += pc[0] * f.x_axis[c] + pc[1] * f.y_axis[c] + pc[2] * f.z_axis[c];
  o.path_start = d.path_start - pc[2];
  return true;
}

enum class FanResult { drawn, object_failed, write_failed };

// Traces and draws the rays of one object: per azimuth the points of the inner
// range (rho on a plane wave, theta in a fan), each ray written to the file.
FanResult trace_fan(RayKind kind, int member, const RayPlotRecord& d, const RayOrigin& o,
                    core::CVec3& field, RayFile& file) {
  const core::Frame& frame = o.frame;
  const double dphi = d.phi_points >= 2 ? (d.phi_end - d.phi_start) / (d.phi_points - 1) : 0.0;
  const int inner = kind == RayKind::plane_wave ? d.plane->rho_points : d.theta_points;
  const double first = kind == RayKind::plane_wave ? d.plane->rho_start : d.theta_start;
  const double last = kind == RayKind::plane_wave ? d.plane->rho_end : d.theta_end;
  const double step = inner >= 2 ? (last - first) / (inner - 1) : 0.0;
  for (int i = 0; i < d.phi_points; ++i) {
    const double phi = d.phi_start + i * dphi;
    const double cp = std::cos(phi), sp = std::sin(phi);
    for (int j = 0; j < inner; ++j) {
      const double t = first + j * step;
      core::Vec3 start = o.origin, dir{};
      if (kind == RayKind::plane_wave) {
        for (int c = 0; c < 3; ++c) {
          start[c] += t * cp * frame.x_axis[c] + t * sp * frame.y_axis[c];
          dir[c] = frame.z_axis[c];
        }
      } else {
        const double st_ = std::sin(t), ct = std::cos(t);
        for (int c = 0; c < 3; ++c)
          dir[c] = st_ * cp * frame.x_axis[c] + st_ * sp * frame.y_axis[c] + ct * frame.z_axis[c];
        if (kind == RayKind::point_source &&
            sources::feed_polarisation_info(member, o.freq_obj, 1, dir, field) != 0)
          return FanResult::object_failed;
      }
      const core::Vec3 start_dir = dir;
      core::Vec3 end{};
      if (ray_path_plot(d, o.path_start, start, dir, field, d.colour_shifts, o.freq_obj,
                        o.freq_index, end) != 0)
        return FanResult::object_failed;
      if (file.unit >= 0) {
        core::kal_write_line(file.unit, core::fmt_count(j + 1, 4) + e18(plot_vector(start_dir)));
        core::kal_write_line(file.unit, e18(plot_vector(dir)));
        core::kal_write_line(file.unit, e18(plot::to_plot_point(end)));
        if (file.failed()) return FanResult::write_failed;
      }
    }
  }
  return FanResult::drawn;
}

// A failed object: dropped from a view update, else the drawing ends (true).
bool object_failed(const RayDrawing& w, int& status) {
  int caused = 0;
  plot::display_list_caused_error(caused);
  if (caused != 0) fatal(w.plot_no, w.tag, w.not_plotted, status);
  return caused != 0;
}

// The rays of one member not up to date in the display list. 0 to go on
// with the next member, 1 when the drawing ends (after the reports).
int draw_member_rays(const RayDrawing& w, const PlotObjectRecord& r, int member, RayFile& file,
                     core::CVec3& field, int& status) {
  const RayPlotRecord& d = *r.ray_plot;
  std::string reason;
  if (check_kind(member, w.kind, reason) != 0)
    return fatal(w.plot_no, w.tag, reason, status, reason != "Invalid object in input");
  if (plot::display_list_skip(member, false)) return 0;
  int st = 0;
  const std::vector<int> keys =
      w.kind == RayKind::plane_wave
          ? std::vector<int>{r.obj_no, r.obj_no, member}
          : std::vector<int>{r.obj_no, r.obj_no, member, plot::kItemDerived103};
  const bool current = plot::display_list_up2date(keys, st);
  if (st != 0) return fatal(w.plot_no, w.tag, " ", status);
  if (current) return 0;
  RayOrigin o;
  if (!ray_origin(w.kind, member, d, o, field)) return object_failed(w, status) ? 1 : 0;
  plot::d3_plot_object_name(o.origin, member, "RAY_plot", "Ray_from_");
  switch (trace_fan(w.kind, member, d, o, field, file)) {
    case FanResult::drawn:
      return 0;
    case FanResult::object_failed:
      return object_failed(w, status) ? 1 : 0;
    case FanResult::write_failed:
      return fatal(w.plot_no, w.tag, "Unable to write file: " + file.name, status);
  }
  return 0;
}

void draw_rays(RayKind kind, int slot, int& status) {
  const RayDrawing w = ray_drawing(kind);
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->ray_plot || (kind == RayKind::plane_wave && !r->ray_plot->plane))
    return (void)fatal(w.plot_no, w.tag, "Ray class name not found.", status, true);
  const RayPlotRecord& d = *r->ray_plot;
  if (kind != RayKind::plane_wave && d.path_end - d.path_start <= 0.0) return;
  if (collect_ray_objects(w, *r, status) != 0 || ray_objects.empty()) return;
  RayFile file;
  if (open_ray_file(w, d, file, status) != 0) return;
  plot::stream().colour = 13;
  // The field each ray carries; every object sets it before its first ray.
  core::CVec3 field{};
  for (int member : ray_objects)
    if (draw_member_rays(w, *r, member, file, field, status) != 0) return;
  if (file.failed() || file.commit() != 0)
    return (void)fatal(w.plot_no, w.tag, "Unable to write file: " + file.name, status);
}

}  // namespace

void ray_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "RAY_PLOT_CREATE";
  status = 0;
  const std::string c = core::trim(cls);
  PlotObjectRecord* r = obj_plot_record(slot);
  if (!is_ray_class(c)) return (void)fatal(obj_no, kTag, "Incorrect class", status);
  if (r == nullptr) return (void)fatal(obj_no, kTag, "Object not created", status);
  r->ray_plot = std::make_unique<RayPlotRecord>();
  if (c == "rays_from_plane_waves") {
    ray_plane_plot_create(obj_no, c, slot, status);
    if (status != 0) return;
  }
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0)
    return (void)fatal(obj_no, kTag, "Object not created", status);
  // Incomplete until a valid ray path range is given.
  if (objman::om_set_complete(obj_no, false) != 0)
    return (void)fatal(obj_no, kTag,
                       "Not able to set status as incomplete for object " + core::trim(name),
                       status);
  core::mess_log(core::trim_right(name), cls, "Object created");
}

void ray_plane_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (core::trim(cls) != "rays_from_plane_waves" || r == nullptr || !r->ray_plot)
    return (void)fatal(obj_no, "RAY_PLANE_PLOT_CREATE", "Incorrect class", status);
  r->ray_plot->plane = std::make_unique<RayPlaneRecord>();
}

void ray_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  status = 0;
  const std::string c = core::trim(cls);
  if (!is_ray_class(c)) return (void)fatal(obj_no, "RAY_PLOT_DEL", "Incorrect class", status);
  if (c == "rays_from_plane_waves") {
    ray_plane_plot_del(obj_no, c, slot, status);
    if (status != 0) return (void)fatal(obj_no, "RAY_PLOT_DEL", "Object not deleted", status);
  }
  if (PlotObjectRecord* r = obj_plot_record(slot)) r->ray_plot.reset();
}

void ray_plane_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  status = 0;
  if (core::trim(cls) != "rays_from_plane_waves")
    return (void)fatal(obj_no, "RAY_PLANE_PLOT_DEL", "Incorrect class", status);
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r != nullptr && r->ray_plot) r->ray_plot->plane.reset();
}

namespace {

// The attributes of a ray plot set; the object is complete once a valid
// ray_path_range is stored.
int read_ray_plot(int obj_no, const std::string& name, const std::string& c, PlotObjectRecord& r,
                  RayPlotRecord& d, objio::object_structure& tree, PlotSetOutcome& out) {
  std::string& reason = out.reason;
  bool inner_given = false, phi_given = false;
  const bool plane = c == "rays_from_plane_waves";
  if (plane) {
    int st = 0, slot = 0;
    const int rings_before = d.plane ? d.plane->rho_points : 0;
    obj_plot_record_of(obj_no, slot);
    ray_plane_plot_set(obj_no, name, c, slot, st);
    if (st != 0) {
      reason = "Object not set";
      return 1;
    }
    inner_given = d.plane->rho_points != rings_before;
  } else if (read_angle_range(tree, "theta_range", " Theta range : ", " Invalid theta range",
                              d.theta_start, d.theta_end, d.theta_points, reason,
                              inner_given) != 0) {
    return 1;
  }
  if (read_angle_range(tree, "phi_range", " Phi range : ", " Invalid phi range", d.phi_start,
                       d.phi_end, d.phi_points, reason, phi_given) != 0 ||
      read_path_range(tree, d, reason) != 0 ||
      read_objects(tree, "objects", " number of objects: ", r, reason, false, true) != 0 ||
      read_colour_shifts(tree, d, reason) != 0 || read_file_name(tree, d, reason) != 0)
    return 1;
  // The rays of one object: the points of the inner range times the azimuths.
  const std::string inner_name = plane ? "rho_range" : "theta_range";
  const int inner = plane ? d.plane->rho_points : d.theta_points;
  if (static_cast<long long>(inner) * d.phi_points > kMaxRays) {
    // The range of this input is named; the azimuths when both were given.
    const bool phi_named = phi_given || !inner_given;
    const std::string named = phi_named ? "phi_range" : inner_name;
    const std::string other = phi_named ? inner_name : "phi_range";
    const int other_points = phi_named ? inner : d.phi_points;
    reason = too_many(named, kMaxRays / other_points,
                      " with the " + std::to_string(other_points) + " points of " + other);
    return 1;
  }
  out.complete = d.path_range_given;
  return 0;
}

}  // namespace

void ray_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  const std::string c = core::trim(cls);
  auto steps = [&](PlotObjectRecord& r, RayPlotRecord& d, objio::object_structure& tree,
                   PlotSetOutcome& out) { return read_ray_plot(obj_no, name, c, r, d, tree, out); };
  PlotSetFrame frame{"RAY_PLOT_SET", "ray_plot", is_ray_class(c)};
  frame.class_first = false;
  status = plot_class_set(obj_no, name, cls, frame, &PlotObjectRecord::ray_plot, steps);
}

void ray_plane_plot_set(int obj_no, const std::string& name, const std::string& cls, int slot,
                        int& status) {
  const char* kTag = "RAY_PLANE_PLOT_SET";
  status = 0;
  core::mess_log(name, cls, "Definition of rays_from_plane_waves");
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->ray_plot || !r->ray_plot->plane)
    return (void)fatal(obj_no, kTag, "Object number does not exist", status);
  objio::object_structure& tree = r->attributes;
  if (!objio::is_defined(tree, "rho_range")) return;
  std::vector<double> written, si;
  std::vector<std::string> units;
  std::string reason;
  bool si_read = false;
  const int st = read_lengths(tree, "rho_range", 3, " Invalid rho_range", written, units, si,
                              reason, si_read);
  if (st != 0 && written.size() < 3) return (void)fatal(obj_no, kTag, reason, status);
  if (std::isfinite(written[2]) && written[2] >= 1e9)
    return (void)fatal(obj_no, kTag, too_many("rho_range", kMaxPoints), status);
  if (!count_value(written[2])) return (void)fatal(obj_no, kTag, " Invalid rho range", status);
  const int np = static_cast<int>(std::lround(written[2]));
  core::write_log("");
  core::write_log(" rho range : ");
  core::write_log(" Start : " + g14(written[0]) + " " + core::trim(units[0]));
  core::write_log(" End   : " + g14(written[1]) + " " + core::trim(units[1]));
  core::write_log(" Points: " + core::fmt_count(np, 6));
  if (!si_read) return (void)fatal(obj_no, kTag, reason, status);
  core::write_log("  and in SI units");
  core::write_log(" Start : " + g14(si[0]) + " meter");
  core::write_log(" End   : " + g14(si[1]) + " meter");
  if (np < 1) return (void)fatal(obj_no, kTag, " Invalid rho range", status);
  if (np > kMaxPoints) return (void)fatal(obj_no, kTag, too_many("rho_range", kMaxPoints), status);
  RayPlaneRecord& p = *r->ray_plot->plane;
  p.rho_start = si[0];
  p.rho_end = si[1];
  p.rho_points = np;
}

int all_objects_ray_plane(int& count, std::vector<int>& list) {
  const char* kTag = "ALL_OBJECTS_RAY_PLANE";
  const int plot_no = plot::stream().obj_plot_no;
  count = 0;
  int n = 0;
  int status = 0;
  if (objman::om_get_mem_derived("plane_wave", list, n) != 0) return fatal(plot_no, kTag, " ", status);
  list.resize(static_cast<std::size_t>(n));
  std::vector<int> kept;
  for (int obj : list) {
    if (obj == 0) continue;
    std::string level;
    if (objman::get_object_level_name(obj, 2, level) != 0 || core::trim(level) != "plane_wave")
      return fatal(plot_no, kTag, "Invalid class name", status);
    kept.push_back(obj);
  }
  list = kept;
  count = static_cast<int>(list.size());
  return 0;
}

void ray_plane_plot_get_3d_plot(int slot, int& status) {
  draw_rays(RayKind::plane_wave, slot, status);
}
void ray_plot_get_3d_plot(int slot, int& status) { draw_rays(RayKind::point_source, slot, status); }
void ray_coor_plot_get_3d_plot(int slot, int& status) {
  draw_rays(RayKind::coor_sys, slot, status);
}

}  // namespace vexil::objplot
