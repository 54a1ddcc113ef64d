// sources/source_interface.cpp — the source interface: answers from the source
// record or forwards to the kind chosen by the level-2 kind code the record
// holds (set once at creation from the class path).
#include "sources/source_interface.hpp"

#include <limits>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/loop_policy.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "objman/class_levels.hpp"
#include "objman/om_error.hpp"
#include "sources/current_kind.hpp"
#include "sources/feed.hpp"
#include "sources/gtd.hpp"
#include "sources/plane_wave.hpp"
#include "sources/source.hpp"

namespace vexil::sources {

namespace {

// A point closer than this to a point source has no ray (1e-20 in single precision).
constexpr double kSourcePointDistance = 9.999999682655225e-21;

// The level-2 kind code of the record (kKindNone without one).
int kind_of(const SourceRecord& record) {
  return record.level_kinds.empty() ? kKindNone : record.level_kinds[0];
}

// The kind's class name, for the messages.
const std::string& kind_name(const SourceRecord& record) {
  // An empty static string stands in when the record has no second level, so the returned
  // reference stays valid after the call. Otherwise it points into the record and lives only as
  // long as that record does.
  static const std::string none;
  return record.n_levels > 1 ? record.class_path[1] : none;
}

// Returning 1 here lets callers write "return fatal(...)" and so report and fail in one statement.
int fatal(int source, const char* tag, const std::string& text) {
  basic::report_fatal(source, tag, text);
  return 1;
}

std::string not_built(const std::string& kind) {
  return "The " + kind + " kind is not available in this build";
}

// The frequency check of field and ray_field: feeds accept any frequency object
// after an input check, every other kind only its own.
int check_frequency(int source, const SourceRecord& record, int freq_obj, const char* tag) {
  // The comparison is by object number. A feed asked for its own frequency passes here without an
  // input check; the check runs only when another frequency object is asked for.
  if (freq_obj == record.frequency) return 0;
  if (kind_of(record) == kKindFeed) {
    if (feed_check_input(source) != 0) return fatal(source, tag, "Not able to write error for feed.");
    return 0;
  }
  return fatal(source, tag, "Frequency inconsistency");
}

// The one-point record of ray_field, made once per run.
fieldlib::field_type& one_point_record() {
  // The static is initialised once, so ray_field does not allocate for every point. The same
  // storage is handed out each time, which means every call must reset what it reads or adds to,
  // and no two calls may use it at once.
  static fieldlib::field_type record = [] {
    fieldlib::field_type r;
    fieldlib::field_type_allocate(r, 1, false);
    return r;
  }();
  return record;
}

// Precondition: v has a length above zero, since it is divided by without a test. The one use in
// ray_field keeps that length at sqrt(2/3), about 0.82, or more.
core::Vec3 unit(const core::Vec3& v) {
  const double len = core::vecmod(v);
  return {v[0] / len, v[1] / len, v[2] / len};
}

}  // namespace

// Answers from the record, except for gtd, which fills the four outputs itself. For the other
// kinds the outputs are written only after the checks, so a refused source leaves the caller's
// variables as they were.
int source_info(int source, int& freq_obj, int& n_beams, int& ray_form, int& coor_sys) {
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "SOURCE_INFO", "Invalid object no.");
  const int kind = kind_of(*record);
  if (kind == kKindGtd) return gtd_source_info(source, slot, freq_obj, n_beams, ray_form, coor_sys);
  if (kind == kKindFeed && feed_check_input(source) != 0) {
    return fatal(source, "SOURCE_INFO", "Error in the feed definition.");
  }
  freq_obj = record->frequency;
  n_beams = record->n_beams;
  ray_form = record->ray_form;
  coor_sys = record->coor_sys;
  return 0;
}

// Multiplies in the source's own factor once, checks the frequency, then hands over to the kind.
// Feeds and plane waves do not receive the beam index, as their evaluators take none.
int field(int source, int freq_obj, int freq_index, int beam_index, std::complex<double> factor,
          fieldlib::field_type& record, int part) {
  int slot = 0;
  SourceRecord* src = source_record_of(source, slot);
  if (src == nullptr) return fatal(source, "FIELD", "Invalid object no.");
  // The kinds get the finished product: a factor of 2 on a source whose own factor is 0.5 arrives
  // as 1. A caller must therefore not multiply by the source's factor beforehand.
  const std::complex<double> c = factor * src->factor;
  if (check_frequency(source, *src, freq_obj, "FIELD") != 0) return 1;
  switch (kind_of(*src)) {
    case kKindFeed:
      return feed_field(source, slot, freq_obj, freq_index, c, record);
    case kKindPlaneWave:
      return plane_wave_field(source, slot, freq_obj, freq_index, c, record);
    case kKindCurrent:
      // The current kind is reached through a table of function pointers. A null entry means the
      // operation is not available, so it has to be tested before the call.
      if (current_kind().field == nullptr) return fatal(source, "FIELD", not_built(kind_name(*src)));
      if (current_kind().field(source, slot, freq_index, beam_index, c, record, part) != 0) {
        return fatal(source, "FIELD", "Error returned from subroutine");
      }
      return 0;
    case kKindGtd:
      return gtd_field(source, slot, freq_obj, freq_index, beam_index, c, record);
    // Also taken by a record without a second level, for which kind_of gives kKindNone.
    default:
      return fatal(source, "FIELD", "Illegal class name");
  }
}

// Adds to count instead of setting it, so a caller can sum over several sources after starting
// from 0. Point-source and plane-wave forms are settled from the record without asking the kind.
int get_no_rays(int source, int freq_index, int beam_index, int& count) {
  (void)freq_index;
  (void)beam_index;
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "GET_NO_RAYS", "Unable to get object pointer index");
  if (record->ray_form == kRaysNone) return fatal(source, "GET_NO_RAYS", "Source has no rays");
  if (record->ray_form == kRaysPointSource || record->ray_form == kRaysPlaneWave) {
    ++count;
    return 0;
  }
  const int kind = kind_of(*record);
  if (kind == kKindGtd) {
    if (gtd_get_no_rays(source, slot, freq_index, beam_index, count) != 0) {
      return fatal(source, "GET_NO_RAYS", "Error returned from subroutine");
    }
    return 0;
  }
  if (kind == kKindCurrent) {
    if (current_kind().get_no_rays == nullptr) return fatal(source, "GET_NO_RAYS", not_built(kind_name(*record)));
    if (current_kind().get_no_rays(source, slot, freq_index, beam_index, count) != 0) {
      return fatal(source, "GET_NO_RAYS", "Error returned from subroutine");
    }
    return 0;
  }
  ++count;
  return 0;
}

// Here flag is both input and output. A source without rays gives 1 with no report, so a return of
// 1 does not by itself mean that a FATAL was written.
int ray_form(int source, int& flag) {
  std::string root;
  if (objman::get_object_level_name(source, 1, root) != 0 || core::trim(root) != "source") {
    return fatal(source, "RAY_FORM", "Illegal class name");
  }
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "RAY_FORM", "Invalid object no.");
  if (record->ray_form == kRaysNone) return 1;
  // A flag that is already 1 stays 1, so a later source in a loop cannot bring it back to 0.
  if (flag == 1) return 0;
  // A gtd source is asked only when its ray form is neither point source nor plane wave; with one
  // of those two forms it gets flag 0 like any other kind.
  if (record->ray_form != kRaysPointSource && record->ray_form != kRaysPlaneWave &&
      kind_of(*record) == kKindGtd) {
    return gtd_ray_form(source, slot, flag);
  }
  flag = 0;
  return 0;
}

// Meant to be called for one source after another with the same count. With three one-ray sources,
// wanted 3 and count starting at 0, the first two calls only raise count to 2; the third raises it
// to 3 and fills form and vector.
int ray_info(int source, int freq_index, int beam_index, int wanted, int& count, int& form,
             core::Vec3& vector) {
  (void)freq_index;
  (void)beam_index;
  // The wanted ray belonged to an earlier source, so form and vector already hold the answer and
  // must not be overwritten.
  if (wanted <= count) return 0;
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "RAY_INFO", "Invalid object no.");
  if (record->ray_form == kRaysNone) return 1;
  if (record->ray_form != kRaysPointSource && record->ray_form != kRaysPlaneWave) {
    if (kind_of(*record) == kKindGtd) return gtd_ray_info(source, slot, freq_index, beam_index, wanted, count, form, vector);
    if (kind_of(*record) == kKindCurrent && current_kind().ray_info != nullptr) {
      return current_kind().ray_info(source, slot, freq_index, beam_index, wanted, count, form, vector);
    }
    return fatal(source, "RAY_INFO", "Invalid class name");
  }
  ++count;
  // The wanted ray lies in a later source. A return of 0 with count still below wanted tells the
  // caller that form and vector have not been set.
  if (count < wanted) return 0;
  form = record->ray_form;
  core::Frame frame;
  if (basic::coor_global(record->coor_sys, frame) != 0) {
    return fatal(source, "RAY_INFO", "Invalid source coordinate system");
  }
  // Both come from the global frame: the start point for a point source, the common direction of
  // travel for a plane wave.
  vector = form == kRaysPointSource ? frame.origin : frame.z_axis;
  return 0;
}

// Walks a list of sources the way ray_info does, but for a window of n rays. The caller sizes rays
// and sets field_kind and k in the entries beforehand, because both are read from the entry being
// filled.
int ray_field(int source, int freq_obj, int freq_index, int beam_index,
              std::complex<double> factor, int first, int n, int& count, const core::Vec3& point,
              std::vector<RayRecord>& rays, int part) {
  fieldlib::field_type& one = one_point_record();
  // The whole window lies behind the running count. With first 3 and n 2 the window is rays 3 and
  // 4, so a count of 4 ends the call here.
  if (first + n - 1 <= count) return 0;
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "RAY_FIELD", "Unable to get object pointer index");
  if (check_frequency(source, *record, freq_obj, "RAY_FIELD") != 0) return 1;
  if (record->ray_form == kRaysNone) return 1;
  if (record->ray_form != kRaysPointSource && record->ray_form != kRaysPlaneWave) {
    if (kind_of(*record) == kKindGtd) {
      if (gtd_ray_field(source, slot, freq_obj, freq_index, beam_index, factor, first, n, count, point, rays) != 0) {
        return fatal(source, "RAY_FIELD", "Error returned from subroutine");
      }
      return 0;
    }
    if (kind_of(*record) == kKindCurrent && current_kind().ray_field != nullptr) {
      // This path does not go through field, so the source's own factor has to be multiplied in
      // here.
      if (current_kind().ray_field(source, slot, freq_obj, freq_index, beam_index, factor * record->factor, first, n,
                                   count, point, rays) != 0) {
        return fatal(source, "RAY_FIELD", "Error returned from subroutine");
      }
      return 0;
    }
    return fatal(source, "RAY_FIELD", "Invalid class name");
  }
  // The ray is counted even when it lies before the window; otherwise the numbering of the
  // following sources would shift.
  ++count;
  if (count < first) return 0;
  // Zero-based place in the window: with first 3, the ray that brings count to 4 goes to entry 1.
  // The test above guarantees count >= first, so the difference cannot go negative before the
  // cast.
  const std::size_t entry = static_cast<std::size_t>(count - first);
  if (entry >= rays.size()) return fatal(source, "RAY_FIELD", "Too few ray records for the wanted rays");
  RayRecord& ray = rays[entry];
  const bool feed = kind_of(*record) == kKindFeed;

  core::Frame frame;
  if (basic::coor_global(record->coor_sys, frame) != 0) {
    return fatal(source, "RAY_FIELD", "Invalid source coordinate system");
  }
  // A point source has no ray to its own origin: refused before the kind is
  // evaluated, so no infinite spreading factor reaches the caller's record.
  const core::Vec3 d{point[0] - frame.origin[0], point[1] - frame.origin[1], point[2] - frame.origin[2]};
  const double r = core::vecmod(d);
  // For field_kind 2 the point is a direction, not a position, so its distance from the origin
  // means nothing and is not tested.
  if (record->ray_form == kRaysPointSource && ray.field_kind != 2 && r < kSourcePointDistance) {
    return fatal(source, "RAY_FIELD", "Field requested in source point");
  }

  one.n_points = 1;
  // Only feeds know the value 3; for the other kinds it is turned into 1, an ordinary near field.
  // The values 1 and 2 pass through unchanged.
  one.near_far_flag = ray.field_kind == 3 && !feed ? 1 : ray.field_kind;
  one.n_aux = 0;
  one.e_h = 3;
  one.medium_index = 0;  // free space
  one.wave_number = ray.k;
  one.points[0] = point;
  // field adds to E and H, and the record still holds the result of the previous call, so both
  // must be cleared before each evaluation.
  one.e[0] = core::CVec3{};
  one.h[0] = core::CVec3{};
  ray.field_point = point;
  int status = 0;
  {
    // One ray on one thread; the team size that was set before comes back
    // after (a pass of get_currents may run on a team one thread short).
    const core::TeamSizeGuard hold(1);
    // The plain factor is passed on because field multiplies by the source's own factor. Doing it
    // here as well would apply that factor twice: 0.5 would act as 0.25.
    status = field(source, freq_obj, freq_index, beam_index, factor, one, part);
  }
  if (status != 0) return fatal(source, "RAY_FIELD", "Error returned from subroutine");
  ray.e = one.e[0];
  ray.h = one.h[0];

  if (record->ray_form == kRaysPointSource) {
    ray.ray_start = frame.origin;
    if (ray.field_kind == 2) {
      // In the far case only start and direction are set; curvatures and principal directions keep
      // whatever the caller's entry held.
      ray.ray_dir = point;
    } else {
      ray.ray_dir = {d[0] / r, d[1] / r, d[2] / r};
      // The wavefront is a sphere of radius r about the source, so both curvatures are 1/r: 0.25
      // per metre at 4 m.
      ray.curv1 = ray.curv2 = 1.0 / r;
      // e_k: axis of the smallest absolute component (x before y before z on ties).
      int k = 0;
      // Crossing with the axis least aligned with the ray keeps the product well away from zero,
      // since the smallest squared component of a unit vector is at most 1/3. A ray along z ties
      // on x and y and picks x, giving pdir1 = y and pdir2 = -x.
      for (int j = 1; j < 3; ++j) {
        if (std::fabs(ray.ray_dir[j]) < std::fabs(ray.ray_dir[k])) k = j;
      }
      core::Vec3 ek{0.0, 0.0, 0.0};
      ek[k] = 1.0;
      ray.pdir1 = unit(core::cross(ray.ray_dir, ek));
      // Needs no normalising: ray_dir and pdir1 are perpendicular unit vectors.
      ray.pdir2 = core::cross(ray.ray_dir, ray.pdir1);
    }
  } else if (ray.field_kind == 2) {
    ray.ray_dir = point;
  } else {
    // s is how far the point lies along the direction of travel from the source origin. Stepping
    // back by s puts the ray start in the source's xy-plane: for an unrotated frame at the global
    // origin, point (1, 2, 5) gives s = 5 and start (1, 2, 0).
    const double s = core::dot(d, frame.z_axis);
    ray.ray_start = {point[0] - s * frame.z_axis[0], point[1] - s * frame.z_axis[1],
                     point[2] - s * frame.z_axis[2]};
    ray.ray_dir = frame.z_axis;
    ray.curv1 = ray.curv2 = 0.0;
    ray.pdir1 = frame.x_axis;
    ray.pdir2 = frame.y_axis;
  }
  // Set last, so a call that fails on the way does not mark the entry as holding a field.
  ray.field_present = true;
  return 0;
}

int get_beam_names(int source, std::vector<std::string>& names) {
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) {
    objman::error_mess = "Invalid object no.";
    return fatal(source, "GET_BEAM_NAMES", objman::error_mess);
  }
  // Names are compared without trailing blanks, and the sizes first, so the loop stays within both
  // lists. When all agree, the caller's list is kept, its own padding included.
  bool equal = names.size() == record->beam_names.size();
  for (std::size_t i = 0; equal && i < names.size(); ++i) {
    equal = core::trim_right(names[i]) == core::trim_right(record->beam_names[i]);
  }
  if (equal) return 0;
  // A negative beam count is taken as 0, as assign would otherwise be asked for a huge size. Beams
  // without a stored name get an empty string.
  const int n = std::max(record->n_beams, 0);
  names.assign(n, std::string());
  for (int i = 0; i < n && i < static_cast<int>(record->beam_names.size()); ++i) {
    names[i] = record->beam_names[i];
  }
  return 0;
}

// Gives a 1-based index and ignores trailing blanks on both sides. Of two equal names the first
// wins; when none matches, index is left unchanged.
int get_beam_index(int source, const std::string& name, int& index) {
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "GET_BEAM_INDEX", "Invalid object no.");
  for (int i = 0; i < record->n_beams && i < static_cast<int>(record->beam_names.size()); ++i) {
    if (core::trim_right(record->beam_names[i]) == core::trim_right(name)) {
      index = i + 1;
      return 0;
    }
  }
  return fatal(source, "GET_BEAM_INDEX", "Beam not found");
}

int source_get_factor(int source, std::complex<double>& factor) {
  std::string root;
  if (objman::get_object_level_name(source, 1, root) != 0 || core::trim(root) != "source") {
    return fatal(source, "SOURCE_GET_FACTOR", "Illegal class name");
  }
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "SOURCE_GET_FACTOR", "Unable to get object pointer index");
  factor = record->factor;
  return 0;
}

// Each of the four known kinds gives 1.0. A source with no second class level returns 0 without
// touching radius, so the caller should give it a value first.
int source_get_max_radius(int source, double& radius) {
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) return fatal(source, "SOURCE_GET_MAX_RADIUS", "Invalid object no.");
  if (record->n_levels <= 1 || record->level_kinds.empty()) return 0;
  const int code = record->level_kinds[0];
  if (code == kKindFeed || code == kKindPlaneWave || code == kKindCurrent || code == kKindGtd) {
    radius = 1.0;
    return 0;
  }
  return fatal(source, "SOURCE_GET_MAX_RADIUS", "Illegal class name");
}

// Has no status to return: an invalid source, or one with fewer than two beams, simply leaves
// meta_data unchanged.
void source_beam_meta_data(int source, std::string& meta_data) {
  if (source <= 0) return;
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr || record->n_beams < 2) return;
  core::meta_data_string_list("Beams", record->beam_names,
                              static_cast<int>(record->beam_names.size()), meta_data);
}

int source_get_plot_freq(int source, int& index) {
  int slot = 0;
  SourceRecord* record = source_record_of(source, slot);
  if (record == nullptr) {
    objman::error_mess = "Invalid object no.";
    return fatal(source, "SOURCE_GET_PLOT_FREQ", objman::error_mess);
  }
  index = record->plot_freq_index;
  return 0;
}

void source_plot_limits(bool& found, double& x_min, double& x_max, double& y_min, double& y_max,
                        double& z_min, double& z_max) {
  constexpr double big = std::numeric_limits<double>::max();
  found = false;
  // Starting from inverted limits lets the first box replace them through min and max. If no feed
  // reports a box they stay inverted, so found must be tested before the limits are used.
  x_min = y_min = z_min = big;
  x_max = y_max = z_max = -big;
  // Slots are numbered from 1 up to and including the maximum, and may be empty.
  for (int slot = 1; slot <= source_max_pointers(); ++slot) {
    const SourceRecord* record = source_record_at(slot);
    if (record == nullptr || kind_of(*record) != kKindFeed) continue;
    bool own = false;
    // Order of the box is x min, x max, y min, y max, z min, z max. Two boxes with x from -1 to 2
    // and from 0 to 5 combine to -1 to 5.
    double box[6] = {big, -big, big, -big, big, -big};
    feed_plot_limits(slot, own, box);
    if (!own) continue;
    found = true;
    x_min = std::min(x_min, box[0]);
    x_max = std::max(x_max, box[1]);
    y_min = std::min(y_min, box[2]);
    y_max = std::max(y_max, box[3]);
    z_min = std::min(z_min, box[4]);
    z_max = std::max(z_max, box[5]);
  }
}

}  // namespace vexil::sources
