// sources/gtd_field.cpp — direct, GO and diffracted rays of a single-reflector
// GTD object, added into a field record or written as ray records.
#include "sources/gtd_field.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/tasks.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/gtd_lib.hpp"

namespace vexil::sources {
namespace {

constexpr const char* kTag = "SINGLE_REFL_GTD_FIELD";
constexpr double kEps = 9.999999682655225e-21;
// A diffraction point closer than this to the feed, relative to the size of the
// coordinates, is the feed's own position up to rounding.
constexpr double kSamePoint = 1e-9;
// An incident ray closer than this to the edge tangent (sin^2 of its angle)
// runs along the edge: the diffraction points that the edge search finds next
// to a feed on the edge, where the wedge coefficients have no finite value.
constexpr double kAlongEdge = 1e-8;
// Positions whose squared length stays below this keep every squared distance
// between them and the reflector finite.
constexpr double kMaxSquare = 1e300;
int warned_task = -1;
std::map<int, int> on_edge_warned;  // task of the last warning about a feed on an edge, by object

// Warns once per task and object that diffracted rays from the feed's own
// position are left out.
void warn_feed_on_edge(int obj_no) {
  const int task = core::get_time_task_no();
  auto [it, fresh] = on_edge_warned.try_emplace(obj_no, task);
  if (!fresh && it->second >= task) return;
  it->second = task;
  objman::om_error(obj_no, "GTD_FIELD_AND_RAY", "WARNING",
                   "Feed on a reflector edge: its diffracted rays from the feed point are left out.");
}

int fatal(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, kTag, text);
  return 1;
}

core::CVec3 conj(const core::CVec3& v) { return {std::conj(v[0]), std::conj(v[1]), std::conj(v[2])}; }

core::Vec3 unit_of(const core::Vec3& v) {
  core::Vec3 u{};
  double len = 0.0;
  int status = 0;
  core::vecuni(v, u, len, status);
  return u;
}

}  // namespace

int gtd_field_and_ray(int obj_no, int slot, int freq_obj, int freq_index, int beam_index,
                      std::complex<double> factor, bool ray_mode, fieldlib::field_type& record, int first,
                      int n_wanted, int& count, const core::Vec3& point, std::vector<RayRecord>& rays) {
  const int last_wanted = first + n_wanted - 1;
  if (ray_mode && count >= last_wanted) return 0;
  GtdRecord* g = gtd_record_at(slot);
  if (g == nullptr) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
  const int task = core::get_time_task_no();
  if (task > warned_task && g->go == 0 && g->gtd_edges == 0 && !g->direct) {
    objman::om_error(obj_no, "GTD_FIELD_AND_RAY", "WARNING", "No direct, GO or GTD rays selected. No field calculated.");
    warned_task = task;
  }
  int n_edges = 0;
  if (g->gtd_edges == -1 && get_edges(obj_no, slot, n_edges) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
  const std::vector<int> edges = g->gtd_edges != 0 ? g->edge_list : std::vector<int>{};
  if (g->go == 0 && edges.empty() && !g->direct) return 0;

  int n_points = 1, near_far = 1, n_aux = 0, e_h = 3;
  if (!ray_mode) {
    n_points = record.n_points;
    near_far = record.near_far_flag;
    n_aux = near_far == 1 ? record.n_aux : 0;
    e_h = record.e_h;
  } else if (!rays.empty()) {
    near_far = rays[0].field_kind == 3 ? 1 : rays[0].field_kind;
  }
  int status = 0;
  const double k = basic::wavenum_val(freq_obj, freq_index, status);
  if (status != 0) return fatal(obj_no, "Not able to get wavenumber");
  std::string cls;
  if (objman::om_get_class(g->reflector, cls) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
  cls = core::to_lower(core::trim(cls));
  if (cls == "reflector" && single_refl_ray_set(g->reflector, slot) != 0)
    return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
  if (cls == "aperture_in_screen") return fatal(obj_no, "GTD analysis is not possible for apertures in screens");
  std::string feed_class;
  if (objman::get_object_level_name(g->source, 2, feed_class) != 0 || core::to_lower(core::trim(feed_class)) != "feed")
    return fatal(obj_no, "Illegal source specified in the GTD object. Only feeds are allowed.");
  int flag = 0;
  if (ray_form(g->source, flag) != 0) return fatal(obj_no, "No rays from source in GO/GTD calculation");
  if (flag != 0) return fatal(obj_no, "No input rays or invalid input rays");
  int feed_rays = 0;
  if (get_no_rays(g->source, freq_index, beam_index, feed_rays) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
  int n_prop = 0;
  std::vector<scatterers::FaceProperty> props;
  if (scatterers::get_n_faces_prop(g->reflector, n_prop) != 0 ||
      scatterers::get_faces_prop(g->reflector, 1, n_prop, props) != 0)
    return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");

  std::vector<RayRecord> one(1);
  // The feed's ray r at a point (near form when near is true).
  auto feed_at = [&](int r, const core::Vec3& at, bool near_form, RayRecord& out) {
    one[0] = RayRecord{};
    one[0].field_kind = near_form ? 3 : near_far;
    one[0].k = k;
    int c = r - 1;
    if (ray_field(g->source, freq_obj, freq_index, beam_index, factor, r, 1, c, at, one) != 0) return 1;
    out = one[0];
    return 0;
  };
  bool shadow_same = false, go_same = false, gtd_same = false;
  scatterers::DiffData diff;
  for (int r = 1; r <= feed_rays; ++r) {
    int form = 0, c = 0;
    core::Vec3 vec{};
    if (ray_info(g->source, freq_index, beam_index, r, c, form, vec) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
    if (form != 2 && form != 3) return fatal(obj_no, "The input rays does not come from a point source or plane wave");
    const bool point_source = form == 2;
    if (point_source && !(core::dot(vec, vec) < kMaxSquare))
      return fatal(obj_no, "Feed position too far away: its squared distance is beyond the range of numbers");
    const int ray_kind = point_source ? 1 : 2;
    const int code = point_source ? near_far : near_far + 2;
    for (int i = 0; i < n_points; ++i) {
      const core::Vec3 p = ray_mode ? point : record.points[i];
      // Adds one contribution at point i (field mode) or fills the next ray slot.
      bool done = false;
      auto emit = [&](bool present, const core::CVec3& e, const core::CVec3& h, const core::Vec3& test,
                      const core::Vec3& start, const RayTube* tube, const RayRecord* whole) {
        if (!ray_mode) {
          if (!present) return;
          double sign = 1.0;
          if (n_aux > 0 && core::dot(record.aux[i], test) > 0.0) {
            if (n_aux > 1) return;
            sign = -1.0;
          }
          for (int j = 0; j < 3; ++j) {
            if (e_h != 2) record.e[i][j] += sign * e[j];
            if (e_h != 1) record.h[i][j] += sign * h[j];
          }
          return;
        }
        ++count;
        if (count < first) return;
        const std::size_t at = static_cast<std::size_t>(count - first);
        if (at < rays.size()) {
          RayRecord& out = rays[at];
          out.field_present = false;
          if (whole != nullptr) {
            out = *whole;
          } else if (present) {
            out.field_point = p;
            out.field_present = true;
            out.e = e;
            out.h = h;
            if (near_far == 1) {
              out.ray_start = start;
              const core::Vec3 d{p[0] - start[0], p[1] - start[1], p[2] - start[2]};
              out.ray_dir = core::vecmod(d) <= kEps ? core::Vec3{} : unit_of(d);
            } else {
              out.ray_dir = p;
            }
            if (tube != nullptr) {
              out.curv1 = tube->c1;
              out.curv2 = tube->c2;
              out.pdir1 = tube->x1;
              out.pdir2 = tube->x2;
            }
          }
        }
        if (count >= last_wanted) done = true;
      };
      bool shadowed = false;
      if ((g->go != 0 || g->direct) && code != 4) {
        core::Vec3 hit{};
        if (scatterers::shadow_point(g->reflector, shadow_same, 1, code, vec, p, hit, shadowed) != 0)
          return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
        shadow_same = true;
      }
      if (g->direct) {
        RayRecord d;
        if (!shadowed) {
          if (feed_at(r, p, near_far == 1, d) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
        }
        const bool present = !shadowed && d.field_present;
        emit(present, d.e, d.h, d.ray_dir, d.ray_start, nullptr, present ? &d : nullptr);
        if (done) return 0;
      }
      if (g->go != 0) {
        bool found = false;
        core::CVec3 er{}, hr{};
        RayTube reflected;
        core::Vec3 q{};
        if (!shadowed) {
          double ca = 0.0, cb = 0.0;
          core::Vec3 ua{}, ub{}, n{};
          if (scatterers::go_point(g->reflector, go_same, 1, ray_kind, near_far, vec, p, q, found, ca, cb, ua, ub, n) != 0)
            return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
          go_same = true;
          if (found) {
            RayRecord inc;
            if (feed_at(r, q, true, inc) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
            if (core::dot(inc.ray_dir, n) > 0.0) {
              ca = -ca;
              cb = -cb;
              ub = {-ub[0], -ub[1], -ub[2]};
            }
            const core::Vec3 src = point_source ? vec : core::Vec3{q[0] - vec[0], q[1] - vec[1], q[2] - vec[2]};
            const RayTube tube{inc.curv1, inc.curv2, inc.pdir1, inc.pdir2};
            const SurfaceFrame surface{ca, cb, ua, ub};
            found = inc.field_present &&
                    gorefl(k, src, q, near_far, p, conj(inc.e), tube, surface, er, hr, reflected) == 0;
            er = conj(er);
            hr = conj(hr);
          }
        }
        emit(found, er, hr, {p[0] - q[0], p[1] - q[1], p[2] - q[2]}, q, &reflected, nullptr);
        if (done) return 0;
      }
      for (int edge : edges) {
        int slots = 0;
        if (ray_mode && scatterers::n_rays_gtd(g->reflector, edge, slots) != 0)
          return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
        if (scatterers::gtd_points(g->reflector, gtd_same, edge, ray_kind, near_far, vec, p, diff) != 0)
          return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
        gtd_same = true;
        for (int j = 0; j < diff.n_points; ++j) {
          const core::Vec3& qd = diff.points[j];
          const core::Vec3& t = diff.edge_tangent[j];
          const core::Vec3 s_in =
              point_source ? unit_of({qd[0] - vec[0], qd[1] - vec[1], qd[2] - vec[2]}) : vec;
          // A point source on the edge has a diffraction point at distance zero,
          // where neither the incident ray nor its field exist, and the search
          // finds points next to it whose incident rays run along the edge.
          const double along = core::dot(s_in, t);
          const bool at_feed =
              point_source && (core::vecmod({qd[0] - vec[0], qd[1] - vec[1], qd[2] - vec[2]}) <=
                                   kSamePoint * std::max(core::vecmod(vec), core::vecmod(qd)) ||
                               1.0 - along * along < kAlongEdge);
          if (at_feed) warn_feed_on_edge(obj_no);
          RayRecord inc;
          if (!at_feed && feed_at(r, qd, true, inc) != 0) return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
          DiffractedField out;
          bool present = !at_feed && inc.field_present;
          if (present) {
            const core::Vec3 u = unit_of(core::cross(s_in, t));
            const double h = -2.0 * std::numbers::pi / (100.0 * k);
            RayRecord step;
            if (feed_at(r, {qd[0] + h * u[0], qd[1] + h * u[1], qd[2] + h * u[2]}, true, step) != 0)
              return fatal(obj_no, "Error in GTD_FIELD_AND_RAY");
            core::CVec3 de{};
            if (step.field_present)
              for (int c3 = 0; c3 < 3; ++c3) de[c3] = (step.e[c3] - inc.e[c3]) / h;
            EdgeFrame frame;
            frame.t = t;
            frame.ne = diff.edge_normal[j];
            frame.ke = diff.edge_curvature[j];
            frame.face1 = {diff.face1_curv1[j], diff.face1_curv2[j], diff.face1_dir1[j], diff.face1_dir2[j]};
            frame.face2 = {diff.face2_curv1[j], diff.face2_curv2[j], diff.face2_dir1[j], diff.face2_dir2[j]};
            const core::Vec3 src = point_source ? vec : core::Vec3{qd[0] - vec[0], qd[1] - vec[1], qd[2] - vec[2]};
            const RayTube tube{inc.curv1, inc.curv1, inc.pdir1, inc.pdir2};
            present = edgesp8(k, src, qd, near_far == 1, p, conj(inc.e), conj(de), tube, frame, out) == 0;
            out.e = conj(out.e);
            out.h = conj(out.h);
          }
          if (!ray_mode || j < slots)
            emit(present, out.e, out.h, {p[0] - qd[0], p[1] - qd[1], p[2] - qd[2]}, qd, &out.tube, nullptr);
          if (done) return 0;
        }
        // The edge's remaining ray slots carry no field.
        for (int j = diff.n_points; ray_mode && j < slots; ++j) {
          emit(false, {}, {}, {}, {}, nullptr, nullptr);
          if (done) return 0;
        }
      }
    }
  }
  return 0;
}

}  // namespace vexil::sources
