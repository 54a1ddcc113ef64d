// sources/gtd_field.cpp — direct, GO and diffracted rays of a single-reflector
// GTD object, added into a field record or written as ray records.
//
// Three layers: the set-up (the object's data, the selected edges, the wave
// number and the checks of reflector and feed, once per call), one routine per
// ray family at one feed ray and one field point, and the sink that adds a
// contribution into the field record or writes it as the next ray record.
#include "sources/gtd_field.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/tasks.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/gtd_lib.hpp"
#include "sources/source.hpp"

namespace vexil::sources {
namespace {

constexpr const char* kTag = "SINGLE_REFL_GTD_FIELD";
// The text of every failure of a step this routine calls.
constexpr const char* kError = "Error in GTD_FIELD_AND_RAY";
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

core::Vec3 minus(const core::Vec3& a, const core::Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

core::Vec3 unit_of(const core::Vec3& v) {
  core::Vec3 u{};
  double len = 0.0;
  int status = 0;
  core::vecuni(v, u, len, status);
  return u;
}

// How the scatterer named as reflector takes part, by its kind codes: a
// reflector gets the object's ray-trace word, a class below reflector (an
// aperture in a screen) has no GTD analysis, any other object is traced as it is.
enum class ReflectorUse { kAsItIs, kReflector, kAperture };

ReflectorUse reflector_use(int reflector) {
  int slot = 0;
  const scatterers::ScattererRecord* sc = scatterers::scatterer_object_record(reflector, slot);
  if (sc == nullptr || sc->kind_codes.size() < 2 || sc->kind_codes[1] != scatterers::kReflectorKind)
    return ReflectorUse::kAsItIs;
  return sc->n_levels > 3 ? ReflectorUse::kAperture : ReflectorUse::kReflector;
}

// What every ray of one call reads: the object and its feed, the selected
// edges, the field form and the wave number. Made once, before the loops.
struct GtdSetup {
  int obj_no = 0;
  int slot = 0;
  int freq_obj = 0, freq_index = 0, beam_index = 0;
  std::complex<double> factor;
  const GtdRecord* g = nullptr;
  std::vector<int> edges;  // the selected edges, empty without GTD rays
  int n_points = 1;        // field points of the record (1 in ray mode)
  int near_far = 1;        // 1 near field, 2 far field
  double k = 0.0;
  int feed_rays = 0;
};

// What the reflector searches carry from one search to the next (the same
// object), and the buffers of the feed's rays and the diffraction points.
struct GtdScratch {
  bool shadow_same = false, go_same = false, gtd_same = false;
  scatterers::DiffData diff;
  std::vector<RayRecord> one = std::vector<RayRecord>(1);
};

// One ray of the feed: its start point (point source) or direction (plane wave).
struct FeedRay {
  int r = 0;
  core::Vec3 vec{};
  bool point_source = true;
  int ray_kind = 1;  // 1 point source, 2 plane wave
  int code = 1;      // field form of the searches: near_far, plus 2 for a plane wave
};

// One ray's contribution at a field point. `whole` is a complete ray record
// (the direct ray), written as it is in ray mode.
struct Contribution {
  bool present = false;
  core::CVec3 e{}, h{};
  core::Vec3 test{};   // field mode: tested against the point's aux vector
  core::Vec3 start{};  // the ray's start point
  const RayTube* tube = nullptr;
  const RayRecord* whole = nullptr;
};

// Where the contributions go: added into the record's E/H at the point (field
// mode), or written as the next ray record (ray mode: rays first..last_wanted
// of the list, count the rays so far).
struct GtdSink {
  bool ray_mode;
  fieldlib::field_type& record;
  int n_aux, e_h, near_far, first, last_wanted;
  int& count;
  std::vector<RayRecord>& rays;

  // Takes the contribution at point i (p); true once the last wanted ray is written.
  bool add(int i, const core::Vec3& p, const Contribution& c) {
    if (!ray_mode) {
      if (!c.present) return false;
      double sign = 1.0;
      if (n_aux > 0 && core::dot(record.aux[i], c.test) > 0.0) {
        if (n_aux > 1) return false;
        sign = -1.0;
      }
      for (int j = 0; j < 3; ++j) {
        if (e_h != 2) record.e[i][j] += sign * c.e[j];
        if (e_h != 1) record.h[i][j] += sign * c.h[j];
      }
      return false;
    }
    ++count;
    if (count < first) return false;
    const std::size_t at = static_cast<std::size_t>(count - first);
    if (at < rays.size()) write_ray(rays[at], p, c);
    return count >= last_wanted;
  }

  void write_ray(RayRecord& out, const core::Vec3& p, const Contribution& c) const {
    out.field_present = false;
    if (c.whole != nullptr) {
      out = *c.whole;
      return;
    }
    if (!c.present) return;
    out.field_point = p;
    out.field_present = true;
    out.e = c.e;
    out.h = c.h;
    if (near_far == 1) {
      out.ray_start = c.start;
      const core::Vec3 d = minus(p, c.start);
      out.ray_dir = core::vecmod(d) <= kEps ? core::Vec3{} : unit_of(d);
    } else {
      out.ray_dir = p;
    }
    if (c.tube != nullptr) {
      out.curv1 = c.tube->c1;
      out.curv2 = c.tube->c2;
      out.pdir1 = c.tube->x1;
      out.pdir2 = c.tube->x2;
    }
  }
};

// The object's record and its selected rays; any false when none is selected
// (warned once per task).
int select_rays(GtdSetup& s, bool& any) {
  GtdRecord* g = gtd_record_at(s.slot);
  if (g == nullptr) return fatal(s.obj_no, kError);
  s.g = g;
  const int task = core::get_time_task_no();
  if (task > warned_task && g->go == 0 && g->gtd_edges == 0 && !g->direct) {
    objman::om_error(s.obj_no, "GTD_FIELD_AND_RAY", "WARNING",
                     "No direct, GO or GTD rays selected. No field calculated.");
    warned_task = task;
  }
  int n_edges = 0;
  if (g->gtd_edges == -1 && get_edges(s.obj_no, s.slot, n_edges) != 0) return fatal(s.obj_no, kError);
  s.edges = g->gtd_edges != 0 ? g->edge_list : std::vector<int>{};
  any = g->go != 0 || !s.edges.empty() || g->direct;
  return 0;
}

// The wave number, the reflector's ray-trace word and the checks of reflector
// and feed; the feed's ray count.
int prepare(GtdSetup& s) {
  const GtdRecord& g = *s.g;
  int status = 0;
  s.k = basic::wavenum_val(s.freq_obj, s.freq_index, status);
  if (status != 0) return fatal(s.obj_no, "Not able to get wavenumber");
  if (!objman::om_object_exists(g.reflector)) return fatal(s.obj_no, kError);
  switch (reflector_use(g.reflector)) {
    case ReflectorUse::kReflector:
      if (single_refl_ray_set(g.reflector, s.slot) != 0) return fatal(s.obj_no, kError);
      break;
    case ReflectorUse::kAperture:
      return fatal(s.obj_no, "GTD analysis is not possible for apertures in screens");
    case ReflectorUse::kAsItIs:
      break;
  }
  if (source_kind_code(g.source) != kKindFeed)
    return fatal(s.obj_no, "Illegal source specified in the GTD object. Only feeds are allowed.");
  int flag = 0;
  if (ray_form(g.source, flag) != 0) return fatal(s.obj_no, "No rays from source in GO/GTD calculation");
  if (flag != 0) return fatal(s.obj_no, "No input rays or invalid input rays");
  if (get_no_rays(g.source, s.freq_index, s.beam_index, s.feed_rays) != 0) return fatal(s.obj_no, kError);
  int n_prop = 0;
  std::vector<scatterers::FaceProperty> props;
  if (scatterers::get_n_faces_prop(g.reflector, n_prop) != 0 ||
      scatterers::get_faces_prop(g.reflector, 1, n_prop, props) != 0)
    return fatal(s.obj_no, kError);
  return 0;
}

// Ray r of the feed: a point source or a plane wave within reach.
int feed_ray(const GtdSetup& s, int r, FeedRay& ray) {
  int form = 0, c = 0;
  ray.r = r;
  if (ray_info(s.g->source, s.freq_index, s.beam_index, r, c, form, ray.vec) != 0) return fatal(s.obj_no, kError);
  if (form != 2 && form != 3) return fatal(s.obj_no, "The input rays does not come from a point source or plane wave");
  ray.point_source = form == 2;
  if (ray.point_source && !(core::dot(ray.vec, ray.vec) < kMaxSquare))
    return fatal(s.obj_no, "Feed position too far away: its squared distance is beyond the range of numbers");
  ray.ray_kind = ray.point_source ? 1 : 2;
  ray.code = ray.point_source ? s.near_far : s.near_far + 2;
  return 0;
}

// The feed's ray r at a point (near form when near_form is true).
int feed_at(const GtdSetup& s, GtdScratch& w, int r, const core::Vec3& at, bool near_form, RayRecord& out) {
  w.one[0] = RayRecord{};
  w.one[0].field_kind = near_form ? 3 : s.near_far;
  w.one[0].k = s.k;
  int c = r - 1;
  if (ray_field(s.g->source, s.freq_obj, s.freq_index, s.beam_index, s.factor, r, 1, c, at, w.one) != 0) return 1;
  out = w.one[0];
  return 0;
}

// The feed's own ray to p, unless the reflector blocks it.
int direct_ray(const GtdSetup& s, GtdScratch& w, const FeedRay& ray, int i, const core::Vec3& p, bool shadowed,
               GtdSink& sink, bool& done) {
  RayRecord d;
  if (!shadowed && feed_at(s, w, ray.r, p, s.near_far == 1, d) != 0) return fatal(s.obj_no, kError);
  const bool present = !shadowed && d.field_present;
  Contribution c{present, d.e, d.h, d.ray_dir, d.ray_start, nullptr, present ? &d : nullptr};
  done = sink.add(i, p, c);
  return 0;
}

// The ray reflected by the surface towards p, when a reflection point exists.
int go_ray(const GtdSetup& s, GtdScratch& w, const FeedRay& ray, int i, const core::Vec3& p, bool shadowed,
           GtdSink& sink, bool& done) {
  const int reflector = s.g->reflector;
  bool found = false;
  core::CVec3 er{}, hr{};
  RayTube reflected;
  core::Vec3 q{};
  if (!shadowed) {
    double ca = 0.0, cb = 0.0;
    core::Vec3 ua{}, ub{}, n{};
    if (scatterers::go_point(reflector, w.go_same, 1, ray.ray_kind, s.near_far, ray.vec, p, q, found, ca, cb, ua,
                             ub, n) != 0)
      return fatal(s.obj_no, kError);
    w.go_same = true;
    if (found) {
      RayRecord inc;
      if (feed_at(s, w, ray.r, q, true, inc) != 0) return fatal(s.obj_no, kError);
      if (core::dot(inc.ray_dir, n) > 0.0) {
        ca = -ca;
        cb = -cb;
        ub = {-ub[0], -ub[1], -ub[2]};
      }
      const core::Vec3 src = ray.point_source ? ray.vec : minus(q, ray.vec);
      const RayTube tube{inc.curv1, inc.curv2, inc.pdir1, inc.pdir2};
      const SurfaceFrame surface{ca, cb, ua, ub};
      found = inc.field_present &&
              gorefl(s.k, src, q, s.near_far, p, conj(inc.e), tube, surface, er, hr, reflected) == 0;
      er = conj(er);
      hr = conj(hr);
    }
  }
  Contribution c{found, er, hr, minus(p, q), q, &reflected, nullptr};
  done = sink.add(i, p, c);
  return 0;
}

// The ray diffracted at diffraction point j of the last edge search towards p;
// present false for a point at the feed or whose incident ray runs along the
// edge (warned), or without an incident field.
int edge_point_ray(const GtdSetup& s, GtdScratch& w, const FeedRay& ray, int j, const core::Vec3& p,
                   DiffractedField& out, bool& present) {
  const scatterers::DiffData& diff = w.diff;
  const core::Vec3& vec = ray.vec;
  const core::Vec3& qd = diff.points[j];
  const core::Vec3& t = diff.edge_tangent[j];
  const core::Vec3 s_in = ray.point_source ? unit_of(minus(qd, vec)) : vec;
  // A point source on the edge has a diffraction point at distance zero,
  // where neither the incident ray nor its field exist, and the search
  // finds points next to it whose incident rays run along the edge.
  const double along = core::dot(s_in, t);
  const bool at_feed = ray.point_source && (core::vecmod(minus(qd, vec)) <=
                                                kSamePoint * std::max(core::vecmod(vec), core::vecmod(qd)) ||
                                            1.0 - along * along < kAlongEdge);
  if (at_feed) warn_feed_on_edge(s.obj_no);
  RayRecord inc;
  if (!at_feed && feed_at(s, w, ray.r, qd, true, inc) != 0) return fatal(s.obj_no, kError);
  present = !at_feed && inc.field_present;
  if (!present) return 0;
  const core::Vec3 u = unit_of(core::cross(s_in, t));
  const double h = -2.0 * std::numbers::pi / (100.0 * s.k);
  RayRecord step;
  if (feed_at(s, w, ray.r, {qd[0] + h * u[0], qd[1] + h * u[1], qd[2] + h * u[2]}, true, step) != 0)
    return fatal(s.obj_no, kError);
  core::CVec3 de{};
  if (step.field_present)
    for (int c3 = 0; c3 < 3; ++c3) de[c3] = (step.e[c3] - inc.e[c3]) / h;
  EdgeFrame frame;
  frame.t = t;
  frame.ne = diff.edge_normal[j];
  frame.ke = diff.edge_curvature[j];
  frame.face1 = {diff.face1_curv1[j], diff.face1_curv2[j], diff.face1_dir1[j], diff.face1_dir2[j]};
  frame.face2 = {diff.face2_curv1[j], diff.face2_curv2[j], diff.face2_dir1[j], diff.face2_dir2[j]};
  const core::Vec3 src = ray.point_source ? vec : minus(qd, vec);
  const RayTube tube{inc.curv1, inc.curv1, inc.pdir1, inc.pdir2};
  present = edgesp8(s.k, src, qd, s.near_far == 1, p, conj(inc.e), conj(de), tube, frame, out) == 0;
  out.e = conj(out.e);
  out.h = conj(out.h);
  return 0;
}

// The rays diffracted at the points of every selected edge towards p. In ray
// mode each edge fills its n_rays_gtd slots, the slots without a point empty.
int diffracted_rays(const GtdSetup& s, GtdScratch& w, const FeedRay& ray, int i, const core::Vec3& p,
                    GtdSink& sink, bool& done) {
  const int reflector = s.g->reflector;
  for (int edge : s.edges) {
    int slots = 0;
    if (sink.ray_mode && scatterers::n_rays_gtd(reflector, slots) != 0) return fatal(s.obj_no, kError);
    if (scatterers::gtd_points(reflector, w.gtd_same, edge, ray.ray_kind, s.near_far, ray.vec, p, w.diff) != 0)
      return fatal(s.obj_no, kError);
    w.gtd_same = true;
    for (int j = 0; j < w.diff.n_points; ++j) {
      DiffractedField out;
      bool present = false;
      if (edge_point_ray(s, w, ray, j, p, out, present) != 0) return 1;
      const core::Vec3& qd = w.diff.points[j];
      if (!sink.ray_mode || j < slots) done = sink.add(i, p, {present, out.e, out.h, minus(p, qd), qd, &out.tube, nullptr});
      if (done) return 0;
    }
    for (int j = w.diff.n_points; sink.ray_mode && j < slots; ++j) {
      done = sink.add(i, p, Contribution{});
      if (done) return 0;
    }
  }
  return 0;
}

// Every selected ray of feed ray `ray` at field point i (p).
int rays_at_point(const GtdSetup& s, GtdScratch& w, const FeedRay& ray, int i, const core::Vec3& p, GtdSink& sink,
                  bool& done) {
  const GtdRecord& g = *s.g;
  bool shadowed = false;
  if ((g.go != 0 || g.direct) && ray.code != 4) {
    core::Vec3 hit{};
    if (scatterers::shadow_point(g.reflector, w.shadow_same, 1, ray.code, ray.vec, p, hit, shadowed) != 0)
      return fatal(s.obj_no, kError);
    w.shadow_same = true;
  }
  if (g.direct) {
    if (direct_ray(s, w, ray, i, p, shadowed, sink, done) != 0) return 1;
    if (done) return 0;
  }
  if (g.go != 0) {
    if (go_ray(s, w, ray, i, p, shadowed, sink, done) != 0) return 1;
    if (done) return 0;
  }
  return diffracted_rays(s, w, ray, i, p, sink, done);
}

}  // namespace

int gtd_field_and_ray(int obj_no, int slot, int freq_obj, int freq_index, int beam_index,
                      std::complex<double> factor, bool ray_mode, fieldlib::field_type& record, int first,
                      int n_wanted, int& count, const core::Vec3& point, std::vector<RayRecord>& rays) {
  const int last_wanted = first + n_wanted - 1;
  if (ray_mode && count >= last_wanted) return 0;
  GtdSetup s;
  s.obj_no = obj_no;
  s.slot = slot;
  s.freq_obj = freq_obj;
  s.freq_index = freq_index;
  s.beam_index = beam_index;
  s.factor = factor;
  bool any = false;
  if (select_rays(s, any) != 0) return 1;
  if (!any) return 0;
  int n_aux = 0, e_h = 3;
  if (!ray_mode) {
    s.n_points = record.n_points;
    s.near_far = record.near_far_flag;
    n_aux = s.near_far == 1 ? record.n_aux : 0;
    e_h = record.e_h;
  } else if (!rays.empty()) {
    s.near_far = rays[0].field_kind == 3 ? 1 : rays[0].field_kind;
  }
  if (prepare(s) != 0) return 1;

  GtdScratch w;
  GtdSink sink{ray_mode, record, n_aux, e_h, s.near_far, first, last_wanted, count, rays};
  for (int r = 1; r <= s.feed_rays; ++r) {
    FeedRay ray;
    if (feed_ray(s, r, ray) != 0) return 1;
    for (int i = 0; i < s.n_points; ++i) {
      const core::Vec3 p = ray_mode ? point : record.points[i];
      bool done = false;
      if (rays_at_point(s, w, ray, i, p, sink, done) != 0) return 1;
      if (done) return 0;
    }
  }
  return 0;
}

}  // namespace vexil::sources
