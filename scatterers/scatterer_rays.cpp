// scatterers/scatterer_rays.cpp — shadow point, hits, ray response, reflection
// and diffraction points at the scatterer level, and the small ray geometry.
#include "scatterers/scatterer_rays.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "basic/coor_sys.hpp"
#include "core/chan_interface.hpp"
#include "core/cps.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/single_face_scat.hpp"

namespace vexil::scatterers {
namespace {

// Object and global frame of the last shadow_point call.
struct Remembered {
  int slot = 0;
  core::Frame frame;
};
// Written only after both the record and the frame were found, so a failed look-up leaves the
// earlier object remembered.
Remembered shadow_last;

// Object, frame and transform modes of the last go_point / gtd_points call.
struct RememberedSearch {
  int obj_no = 0;
  int slot = 0;
  core::Frame frame;
  int source_mode = core::kPointToLocal;
  int field_mode = core::kPointToLocal;
  // Set just before the reflector is called. While it is false, a same-object call has no frame to
  // work in and answers with nothing found.
  bool called = false;
};
// Two separate memories, so go_point and gtd_points calls can alternate without one changing the
// object or frame the other relies on.
RememberedSearch go_last, gtd_last;

// The created scatterers, listed again by every hit search.
std::vector<int> hit_list;

// Local forms of the two ray inputs by pnt_dir.
void ray_to_local(const core::Frame& f, int pnt_dir, const core::Vec3& first, const core::Vec3& second,
                  core::Vec3& l1, core::Vec3& l2) {
  // A point goes through the point transform, a direction through the vector transform, which
  // leaves out the shift of the origin. Mode 1 gives point and point, mode 2 point and direction,
  // mode 3 direction and point.
  const int m1 = pnt_dir == kRayDirectionPoint ? core::kVecToLocal : core::kPointToLocal;
  const int m2 = pnt_dir == kRayTwoPoints || pnt_dir == kRayDirectionPoint ? core::kPointToLocal
                                                                            : core::kVecToLocal;
  core::vtrans_p_d(f, m1, first, l1);
  core::vtrans_p_d(f, m2, second, l2);
}

double distance(const core::Vec3& a, const core::Vec3& b) {
  core::Vec3 d{};
  core::vecdif(a, b, d);
  return core::vecmod(d);
}

// Passed to search_hits and hit_normal as their fail argument, so that shared code reports under
// the name of the routine that was called.
int hit_fail(const char* text) {
  return scat_fail(0, "SCATTERER_HIT", text, true);
}

// The nearest hit over the listed objects; best_obj 0 when none. With first_hit
// the first hit ends the search.
int search_hits(const std::vector<int>& objects, int count, bool first_hit, int pnt_dir,
                const core::Vec3& first, const core::Vec3& second, bool start_offset,
                core::Vec3& best_point, int& best_obj, int& best_face,
                int (*fail)(const char*)) {
  // Object 0 is the mark for no hit. In that case best_point and best_face stay unwritten, so
  // callers must test best_obj before they read them.
  best_obj = 0;
  double best = 0.0;
  for (int k = 0; k < count; ++k) {
    const int obj = objects[static_cast<std::size_t>(k)];
    std::string name, cls;
    if (objman::om_get_name(obj, name) != 0) return fail("object does not exist");
    if (objman::om_get_class(obj, cls) != 0) return fail("Invalid object no.");
    int status = 0;
    const int faces = no_faces(obj, status);
    if (status != 0) return fail("number of faces not found");
    // Faces are numbered from 1, and the loop relies on starting there: the call for face 1 is the
    // one that looks the object up.
    for (int f = 1; f <= faces; ++f) {
      core::Vec3 point{};
      bool hit = false;
      // Face 1 passes same_object false, which stores slot and frame in shadow_last; the further
      // faces reuse them and save the look-up. No other shadow_point call may come between the
      // faces of one object.
      if (shadow_point(obj, f > 1, f, pnt_dir, first, second, point, hit, start_offset) != 0)
        return fail("shadow point not found");
      if (!hit) continue;
      const double d = distance(point, first);
      // The test on best_obj lets the first hit in whatever its distance, since best starts at 0.
      // With distances 5, 3 and 3 the third hit wins, because an equal distance replaces the
      // earlier one.
      if (best_obj == 0 || d <= best) {
        best = d;
        best_obj = obj;
        best_face = f;
        best_point = point;
      }
      // Comes after the hit has been recorded, so the early return still hands over object, face
      // and point.
      if (first_hit) return 0;
    }
  }
  return 0;
}

// Global unit normal of the hit face at a global point; its reports name fail's routine.
int hit_normal(int obj_no, int face, const core::Vec3& point, core::Vec3& normal,
               int (*fail)(const char*)) {
  int slot = 0;
  const ScattererRecord* record = scatterer_object_record(obj_no, slot);
  // Kind code 1 is what single_face_scat_create writes, and the normal is computed by the
  // single-face level, so an object with another code is refused here.
  if (record == nullptr || level_of(record->class_path, 1) != "scatterer" || record->kind_codes.empty() ||
      record->kind_codes[0] != 1) {
    // Two reports are given for one failure: the cause under SCATTERER_NORMAL, then the
    // consequence under the caller's own name.
    scat_fail(obj_no, "SCATTERER_NORMAL", "Illegal class name", true);
    return fail("scatterer normal not found");
  }
  core::Frame f;
  if (basic::coor_global(record->coor_sys, f) != 0) {
    scat_fail(obj_no, "SCATTERER_NORMAL", "Invalid coordinate system");
    return fail("scatterer normal not found");
  }
  core::Vec3 local{}, n{};
  // The single-face level evaluates the surface at local x and y, so the global hit point has to
  // be brought into the scatterer's frame first.
  core::vtrans_p_d(f, core::kPointToLocal, point, local);
  if (single_face_scat_normal(slot, false, face, local, n) != 0) {
    scat_fail(obj_no, "SCATTERER_NORMAL", "Not able to calculate the scatterer normal.");
    return fail("scatterer normal not found");
  }
  // The normal is a direction, so it is turned back without the shift of the origin; the point
  // transform would spoil its unit length.
  core::vtrans_p_d(f, core::kVecToBase, n, normal);
  return 0;
}

int hits_fail(const char* text) {
  return scat_fail(0, "SCATTERERS_HIT", text, true);
}

// Look-up of a reflector for go_point and gtd_points: class, record, frame and
// the transform modes of source and field; 1 after the report under tag.
int search_setup(int obj_no, int source_kind, int field_kind, const char* tag, RememberedSearch& last) {
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return scat_fail(obj_no, tag, "Invalid object No.");
  // Trimmed and lower-cased before the comparison, so blanks around the name or capitals in it do
  // not matter. Plates are refused: reflection and edge points are computed here for reflectors
  // alone.
  if (core::to_lower(core::trim(cls)) != "reflector") return scat_fail(obj_no, tag, "Invalid class name");
  int slot = 0;
  const ScattererRecord* record = scatterer_object_record(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Invalid object No.");
  if (basic::coor_global(record->coor_sys, last.frame) != 0)
    return scat_fail(obj_no, tag, "Invalid coordinate system");
  last.obj_no = obj_no;
  last.slot = slot;
  // The modes are kept with the frame, so a same-object call uses the kinds of the call that did
  // the look-up. Source and field may move between such calls, but their kinds must stay the same.
  last.source_mode = source_kind == 1 ? core::kPointToLocal : core::kVecToLocal;
  last.field_mode = field_kind == 2 ? core::kVecToLocal : core::kPointToLocal;
  return 0;
}

}  // namespace

int shadow_point(int obj_no, bool same_object, int face, int pnt_dir, const core::Vec3& first,
                 const core::Vec3& second, core::Vec3& hit, bool& hit_flag, bool start_offset) {
  const char* tag = "SHADOW_POINT";
  hit_flag = false;
  // With same_object the slot and frame of the previous look-up are used and obj_no serves only
  // for the reports. The caller must therefore have made a full call for this very object just
  // before.
  if (!same_object) {
    int slot = 0;
    const ScattererRecord* record = scatterer_object_record(obj_no, slot);
    if (record == nullptr || level_of(record->class_path, 1) != "scatterer")
      return scat_fail(obj_no, tag, "Illegal class name", true);
    core::Frame f;
    if (basic::coor_global(record->coor_sys, f) != 0) return scat_fail(obj_no, tag, "Invalid coordinate system");
    shadow_last = {slot, f};
  }
  // The record is fetched by slot on each call, also with same_object, because only the slot is
  // remembered. A slot without a record then ends in a report and not in the use of an old
  // pointer.
  const ScattererRecord* record = scatterer_record(shadow_last.slot);
  if (record == nullptr || record->kind_codes.empty() || record->kind_codes[0] != 1)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  core::Vec3 l1{}, l2{}, local_hit{};
  ray_to_local(shadow_last.frame, pnt_dir, first, second, l1, l2);
  bool found = false;
  // Works entirely in the scatterer's frame. The flag same_object is passed on, so the lower level
  // is told as well that the object has not changed.
  if (single_face_scat_shadow_point(shadow_last.slot, same_object, face, pnt_dir, l1, l2, local_hit, found,
                                    start_offset) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the shadow point of the scatterer.");
  if (!found) return 0;
  core::Vec3 global{};
  core::vtrans_p_d(shadow_last.frame, core::kPointToBase, local_hit, global);
  // Written before the tolerance test, so a crossing that is then rejected still leaves its point
  // here. Callers have to go by hit_flag, as search_hits does.
  hit = global;
  // The comparison is strict: with a tolerance of 0.001, a crossing 0.0005 or exactly 0.001 away
  // from first gives false.
  hit_flag = distance(global, first) > record->tolerance;
  return 0;
}

int scatterer_hit(int pnt_dir, const core::Vec3& first, const core::Vec3& second, core::Vec3& hit,
                  core::Vec3& normal, int& hit_flag, int& obj_no, int& face, bool start_offset) {
  hit_flag = 0;
  obj_no = 0;
  int count = 0;
  objman::om_get_mem_derived("scatterer", hit_list, count);
  // Having no scatterers at all is a valid state and counts as nothing hit, not as an error.
  if (count == 0) return 0;
  core::Vec3 best_point{};
  int best_obj = 0, best_face = 0;
  // The count is passed separately and limits the loop, so the search does not depend on the size
  // of hit_list.
  if (search_hits(hit_list, count, false, pnt_dir, first, second, start_offset, best_point, best_obj,
                  best_face, hit_fail) != 0)
    return 1;
  if (best_obj == 0) return 0;
  hit = best_point;
  obj_no = best_obj;
  face = best_face;
  // The flag is set last. When the normal fails, hit, obj_no and face are already written but
  // hit_flag is still 0.
  if (hit_normal(best_obj, best_face, best_point, normal, hit_fail) != 0) return 1;
  hit_flag = 1;
  return 0;
}

int scatterers_hit(const std::vector<int>& objects, bool nearest, int pnt_dir, const core::Vec3& first,
                   const core::Vec3& second, core::Vec3& hit, core::Vec3& normal,
                   core::Vec3& reflected, int& side, int& hit_flag, int& obj_no, int& face,
                   int& answer, bool start_offset) {
  hit_flag = 0;
  obj_no = 0;
  answer = 0;
  // All objects are checked before the search starts. An invalid number is thus reported even when
  // a first-hit search would have stopped before reaching it.
  for (int obj : objects) {
    std::string cls;
    if (!objman::om_object_exists(obj)) return hits_fail("Scatterer object does not exist");
    if (objman::om_get_class(obj, cls) != 0) return hits_fail("Invalid object no.");
  }
  core::Vec3 best_point{};
  int best_obj = 0, best_face = 0;
  if (search_hits(objects, static_cast<int>(objects.size()), !nearest, pnt_dir, first, second, start_offset,
                  best_point, best_obj, best_face, hits_fail) != 0)
    return 1;
  if (best_obj == 0) return 0;
  // With nearest true the answer stays 0, hit or no hit; the caller then learns the outcome from
  // hit_flag and obj_no.
  if (!nearest) answer = 100;
  hit = best_point;
  obj_no = best_obj;
  face = best_face;
  if (hit_normal(best_obj, best_face, best_point, normal, hits_fail) != 0) return 1;
  core::Vec3 r{};
  // Builds r, the direction in which the ray travels, from the three input forms. It is not scaled
  // to unit length, so with two points the reflected vector is as long as their distance.
  if (pnt_dir == kRayTwoPoints) {
    core::vecdif(second, first, r);
  } else if (pnt_dir == kRayPointDirection) {
    r = second;
  } else {
    // Here the ray runs from the point against the given direction, hence the minus signs.
    r = {-first[0], -first[1], -first[2]};
  }
  // Component of r along the normal. A ray (0, 0, -1) on a face with normal (0, 0, 1) gives rn =
  // -1, side 1 and the reflected direction (0, 0, 1).
  const double rn = core::dot(r, normal);
  // A ray that just grazes the face has rn = 0 and is counted to side -1.
  side = rn < 0.0 ? 1 : -1;
  // Subtracting the normal component twice reverses it and keeps the tangential part. This holds
  // only for a unit normal, which hit_normal delivers.
  reflected = {r[0] - 2.0 * rn * normal[0], r[1] - 2.0 * rn * normal[1], r[2] - 2.0 * rn * normal[2]};
  hit_flag = 1;
  return 0;
}

int scatterer_ray_respons(int obj_no, const core::Vec3& direction, const core::CVec3& field,
                          RayResponseRecord& response) {
  const char* tag = "SCATTERER_RAY_RESPONS";
  // The normal is an input although it sits in the output record: the caller must have filled it
  // with the unit normal of the hit before this call.
  const core::Vec3& n = response.normal;
  const double rn = core::dot(direction, n);
  response.side = rn < 0.0 ? 1 : -1;
  response.reflected_direction = {direction[0] - 2.0 * rn * n[0], direction[1] - 2.0 * rn * n[1],
                                  direction[2] - 2.0 * rn * n[2]};
  // Preset with the incident field; the real value follows at the end. After a failed property
  // look-up the record therefore still shows the field unreflected.
  response.reflected_field = field;
  response.incident_field = field;
  response.factor = 1.0;
  response.conducting = true;
  response.code_1 = response.code_2 = response.code_3 = 0;
  int count = 0;
  if (get_n_faces_prop(obj_no, count) != 0) return scat_fail(obj_no, tag, "Unable to check electrical properties", true);
  if (count != 0) {
    std::vector<FaceProperty> list;
    int n_prop = 0;
    if (get_faces_prop(obj_no, 1, n_prop, list) != 0)
      return scat_fail(obj_no, tag, "Unable to get electrical properties", true);
  }
  // The normal is real, so the plain sum without a conjugate gives the complex normal component of
  // the field.
  const std::complex<double> ne = field[0] * n[0] + field[1] * n[1] + field[2] * n[2];
  // Keeps the normal component and reverses the tangential one, so that incident and reflected
  // field cancel along the conductor. With n = (0, 0, 1) and E = (1, 0, 2), ne is 2 and the result
  // is (-1, 0, 2).
  for (int c = 0; c < 3; ++c) response.reflected_field[c] = 2.0 * ne * n[c] - field[c];
  return 0;
}

int go_point(int obj_no, bool same_object, int face, int source_kind, int field_kind,
             const core::Vec3& source, const core::Vec3& field, core::Vec3& point, bool& found,
             double& k1, double& k2, core::Vec3& e1, core::Vec3& e2, core::Vec3& n) {
  const char* tag = "GO_POINT";
  found = false;
  if (!same_object) {
    if (search_setup(obj_no, source_kind, field_kind, tag, go_last) != 0) return 1;
  } else if (!go_last.called) {
    // No look-up has been followed by a search yet, so there is no object to continue with. This
    // is answered as not found, without a report.
    return 0;
  }
  core::Vec3 s{}, f{};
  core::vtrans_p_d(go_last.frame, go_last.source_mode, source, s);
  core::vtrans_p_d(go_last.frame, go_last.field_mode, field, f);
  // Set before the outcome is known: a search that fails or finds nothing still permits
  // same-object calls afterwards.
  go_last.called = true;
  // Without a reflection point the outputs stay as the reflector left them (its frame).
  if (reflector_go_point(go_last.obj_no, go_last.slot, same_object, face, source_kind, field_kind, s, f, point,
                         found, k1, k2, e1, e2, n) != 0)
    return scat_fail(obj_no, tag, "Reflector GO point not found");
  if (!found) return 0;
  // Input and output are the same variable in these four calls, so vtrans_p_d has to read its
  // input in full before it writes. The curvatures k1 and k2 are scalars and do not change with
  // the frame.
  core::vtrans_p_d(go_last.frame, core::kPointToBase, point, point);
  core::vtrans_p_d(go_last.frame, core::kVecToBase, e1, e1);
  core::vtrans_p_d(go_last.frame, core::kVecToBase, e2, e2);
  core::vtrans_p_d(go_last.frame, core::kVecToBase, n, n);
  return 0;
}

int gtd_points(int obj_no, bool same_object, int edge, int source_kind, int field_kind,
               const core::Vec3& source, const core::Vec3& field, DiffData& diff) {
  const char* tag = "GTD_POINTS";
  if (!same_object) {
    if (search_setup(obj_no, source_kind, field_kind, tag, gtd_last) != 0) return 1;
  } else if (!gtd_last.called) {
    // The count is what tells the caller how many entries are valid, so it must be cleared here;
    // an earlier result left in diff would otherwise be taken for a new one.
    diff.n_points = 0;
    return 0;
  }
  core::Vec3 s{}, f{};
  core::vtrans_p_d(gtd_last.frame, gtd_last.source_mode, source, s);
  core::vtrans_p_d(gtd_last.frame, gtd_last.field_mode, field, f);
  gtd_last.called = true;
  if (reflector_gtd_points(gtd_last.obj_no, gtd_last.slot, same_object, edge, source_kind, field_kind, s, f,
                           diff) != 0)
    return scat_fail(obj_no, tag, "Reflector GTD point not found");
  const core::Frame& fr = gtd_last.frame;
  // The points and the six direction lists run in parallel, one entry per diffraction point, so
  // each list must hold at least n_points entries.
  for (int i = 0; i < diff.n_points; ++i) {
    core::vtrans_p_d(fr, core::kPointToBase, diff.points[i], diff.points[i]);
    for (std::vector<core::Vec3>* v : {&diff.face1_dir1, &diff.face1_dir2, &diff.face2_dir1, &diff.face2_dir2,
                                        &diff.edge_tangent, &diff.edge_normal})
      core::vtrans_p_d(fr, core::kVecToBase, (*v)[i], (*v)[i]);
  }
  return 0;
}

int n_rays_gtd(int obj_no, int& count) {
  const char* tag = "N_RAYS_GTD";
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return scat_fail(obj_no, tag, "Invalid object No.");
  if (core::to_lower(core::trim(cls)) != "reflector") return scat_fail(obj_no, tag, "Invalid class name");
  int slot = 0;
  // Only the slot is needed. No frame is fetched and gtd_last is not touched, so the count can be
  // asked for between same-object calls of gtd_points.
  if (scatterer_object_record(obj_no, slot) == nullptr) return scat_fail(obj_no, tag, "Invalid object No.");
  return reflector_n_rays_gtd(obj_no, slot, count);
}

int box_hit(const core::Vec3& point, const core::Vec3& direction, double xmin, double xmax,
            double ymin, double ymax, double zmin, double zmax, double& entry, double& exit) {
  const double lo[3] = {xmin, ymin, zmin}, hi[3] = {xmax, ymax, zmax};
  bool constrained = false;
  // Treats the box as three slabs and intersects the parameter intervals the ray spends in each.
  // From (0, 0, 0) along (1, 0, 0), an x slab from 1 to 3 gives entry 1 and exit 3; the start
  // lying within the y and z slabs adds no limit, and the answer is 2.
  for (int a = 0; a < 3; ++a) {
    const double p = point[a], d = direction[a];
    // Outside the slab and not moving towards it. The equality covers a ray parallel to the slab,
    // so the division below is reached only with d different from 0.
    if (p < lo[a] && d <= 0.0) return 0;
    if (p > hi[a] && d >= 0.0) return 0;
    if (d == 0.0) continue;  // inside the slab, parallel to it
    const double t1 = (lo[a] - p) / d, t2 = (hi[a] - p) / d;
    // With a negative d the upper face is met first, so the two parameters are put in order here.
    const double near = std::min(t1, t2), far = std::max(t1, t2);
    // The first slab that limits the ray sets the interval, since entry and exit have no value of
    // their own before. Both may be written even when the answer turns out to be 0.
    if (!constrained) {
      entry = near;
      exit = far;
      constrained = true;
    } else {
      entry = std::max(entry, near);
      exit = std::min(exit, far);
    }
    if (entry > exit) return 0;
  }
  // Reached without a limit only when the direction is the zero vector and the point lies within
  // all three slabs.
  if (!constrained) return 0;
  if (exit < 0.0) return 0;
  // A start exactly on a face with the ray going inwards has entry 0 and counts as a box ahead.
  return entry < 0.0 ? 1 : 2;
}

int cylindre_hit(const core::Vec3& axis_point, const core::Vec3& axis, double half_length,
                 double radius, const core::Vec3& ray_point, const core::Vec3& ray, bool cap_low,
                 bool cap_high, double& entry, double& exit, int& n_crossings) {
  n_crossings = 0;
  // Frame of the cross-section: u, v across the axis, axis along it.
  core::Vec3 helper = std::abs(axis[0]) < 0.9 ? core::Vec3{1.0, 0.0, 0.0} : core::Vec3{0.0, 1.0, 0.0};
  core::Vec3 u{}, v{};
  double len = 0.0;
  int status = 0;
  core::vecuni(core::cross(axis, helper), u, len, status);
  if (status != 0) return scat_fail(0, "CYLINDRE_HIT", "Zero vector of V");
  v = core::cross(axis, u);
  core::Vec3 q{};
  core::vecdif(ray_point, axis_point, q);
  // Ray point and direction are expressed in the cylinder's frame, where the mantle is x² + y² =
  // radius² and the caps lie at z = ± half_length.
  const double qx = core::dot(q, u), qy = core::dot(q, v), qz = core::dot(q, axis);
  const double dx = core::dot(ray, u), dy = core::dot(ray, v), dz = core::dot(ray, axis);
  std::vector<double> ts;
  const double a = dx * dx + dy * dy;
  if (a > 0.0) {  // the mantle; a ray parallel to the axis never crosses it
    // Quadratic in t for the distance radius from the axis. Radius 1 and a ray from (-3, 0, 0)
    // along x with the axis along z give a = 1, b = -6, c = 8, a discriminant of 4 and the
    // crossings t = 2 and t = 4.
    const double b = 2.0 * (qx * dx + qy * dy), c = qx * qx + qy * qy - radius * radius;
    const double disc = b * b - 4.0 * a * c;
    if (disc >= 0.0) {
      const double r = std::sqrt(disc);
      for (double t : {(-b - r) / (2.0 * a), (-b + r) / (2.0 * a)})
        if (std::abs(qz + t * dz) <= half_length) ts.push_back(t);
    }
  }
  // A ray square to the axis never reaches the cap planes, and dividing by dz would fail.
  if (dz != 0.0) {
    const double caps[2] = {-half_length, half_length};
    const bool on[2] = {cap_low, cap_high};
    for (int k = 0; k < 2; ++k) {
      if (!on[k]) continue;
      const double t = (caps[k] - qz) / dz;
      const double x = qx + t * dx, y = qy + t * dy;
      if (x * x + y * y <= radius * radius) ts.push_back(t);
    }
  }
  std::sort(ts.begin(), ts.end());
  // Drops a repeated parameter, as from a tangent ray with two equal roots or a ray through the
  // rim that counts for mantle and cap. It removes neighbours that are exactly equal, so the sort
  // has to come first.
  ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
  n_crossings = static_cast<int>(ts.size());
  // Without crossings entry and exit keep the caller's values; with a single one both are the
  // same. Negative parameters, behind the ray point, are kept.
  if (!ts.empty()) {
    entry = ts.front();
    exit = ts.back();
  }
  return 0;
}

void mirror_point_in_plane(const core::Vec3& point, const core::Vec3& plane_point,
                           const core::Vec3& normal, core::Vec3& image, bool& flag) {
  core::Vec3 r{};
  core::vecdif(point, plane_point, r);
  // Signed distance from the plane, provided normal has unit length. For the point (0, 0, 3) and
  // the plane z = 1 it is 2, and the image is (0, 0, -1).
  const double d = core::dot(r, normal);
  flag = d != 0.0;
  image = {point[0] - 2.0 * d * normal[0], point[1] - 2.0 * d * normal[1], point[2] - 2.0 * d * normal[2]};
}

void diff_point_in_straight_line(const core::Vec3& start, const core::Vec3& end, bool restrict,
                                 int source_kind, const core::Vec3& source, const core::Vec3& field,
                                 core::Vec3& point, bool& found, bool clamp, double* excess) {
  found = false;
  if (excess != nullptr) *excess = 0.0;
  core::Vec3 seg{}, u{};
  double length = 0.0;
  int status = 0;
  core::vecdif(end, start, seg);
  core::vecuni(seg, u, length, status);
  // Start and end coincide, so the edge has no direction and no point is found.
  if (status != 0) return;
  // Axial position and distance from the line of a point.
  auto split = [&](const core::Vec3& p, double& s, double& rho) {
    core::Vec3 r{};
    core::vecdif(p, start, r);
    s = core::dot(r, u);
    rho = core::vecmod({r[0] - s * u[0], r[1] - s * u[1], r[2] - s * u[2]});
  };
  double s_f = 0.0, rho_f = 0.0, s = 0.0;
  split(field, s_f, rho_f);
  if (source_kind == 1) {
    double s_s = 0.0, rho_s = 0.0;
    split(source, s_s, rho_s);
    // Source and field both lie on the line, where the angles are undefined. Otherwise, a source
    // at s = 0 with distance 1 and a field at s = 4 with distance 3 give s = 4 / 4 = 1.
    if (rho_s + rho_f == 0.0) return;
    // Equal angles: (s - s_s) / rho_s = (s_f - s) / rho_f.
    s = (s_s * rho_f + s_f * rho_s) / (rho_s + rho_f);
  } else {
    core::Vec3 d{};
    double dl = 0.0;
    // The direction of incidence need not have unit length, but a zero vector ends the search.
    core::vecuni(source, d, dl, status);
    if (status != 0) return;
    const double c = core::dot(d, u);
    // Incidence along the edge itself. The root below would be zero, or would be taken of a
    // negative number if rounding lifts c above 1.
    if (std::abs(c) >= 1.0) return;
    // The diffracted ray leaves at the incident angle: (s_f - s) / rho_f = c / sqrt(1 - c^2).
    s = s_f - rho_f * c / std::sqrt(1.0 - c * c);
  }
  const double over = s < 0.0 ? -s : (s > length ? s - length : 0.0);
  if (over > 0.0) {
    // Written before the choice below, so the caller gets the excess also when the point is
    // refused. A length of 2 and s = 3 give 1 / 2 = 0.5.
    if (excess != nullptr) *excess = over / length;
    // Clamp takes precedence over restrict. With neither set, the point on the extended line is
    // returned as found.
    if (clamp) {
      s = s < 0.0 ? 0.0 : length;
    } else if (restrict) {
      return;
    }
  }
  point = {start[0] + s * u[0], start[1] + s * u[1], start[2] + s * u[2]};
  found = true;
}

int send_mesh_hash_mismatch(int obj_no) {
  const std::int32_t record[4] = {999, 1, 4, obj_no};
  // The integers go out as 16 raw bytes, so the receiver must read them with the same width and
  // byte order.
  if (core::chan_write(core::chan_number, record, sizeof record) != 0)
    return scat_fail(obj_no, "SEND_MESH_HASH_MISMATCH", "Not able to send the mesh notice to the front end");
  return 0;
}

void scatterer_rays_reset() {
  // Clears all state kept between calls. Afterwards each routine needs a full call with
  // same_object false before the flag can be used again.
  shadow_last = Remembered{};
  go_last = RememberedSearch{};
  gtd_last = RememberedSearch{};
  hit_list.clear();
}

}  // namespace vexil::scatterers
