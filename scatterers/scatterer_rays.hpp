// scatterers/scatterer_rays.hpp — the ray services of the scatterers: where a
// ray meets a scatterer (shadow point), which scatterer a ray meets first and
// with which normal (hit), how a ray and its field leave a hit point (ray
// response), and for reflectors the reflection point, the edge-diffraction
// points and the number of diffracted rays. Inputs and answers are global; the
// kinds work in the scatterer's own frame. Also small ray geometry: a ray
// against a box or a cylinder, the mirror image of a point in a plane, the
// diffraction point on a straight segment, and the front end's notice of a
// changed mesh.
//
// Main thread only: shadow point, reflection point and edge points remember
// the object and frame of their last call for calls with the same-object flag.
#pragma once
#include <complex>
#include <vector>

#include "core/vectors.hpp"
#include "scatterers/reflector_go.hpp"
#include "scatterers/reflector_gtd.hpp"

namespace vexil::scatterers {

// Ray description: 1 two points (from point 1 through point 2), 2 point 1 and
// direction 2, 3 direction 1 and point 2 (the ray runs from the point against
// the direction).
inline constexpr int kRayTwoPoints = 1;
inline constexpr int kRayPointDirection = 2;
inline constexpr int kRayDirectionPoint = 3;

// The response at a hit point that the ray-path plots keep for each hit: the
// normal (written by the plot from scatterer_hit), the field leaving the hit and
// the incident field, the reflected direction, the side (1 when the ray meets
// the face against its normal, else -1), and the values of a perfectly
// conducting face (factor 1, flag true, three codes 0).
struct RayResponseRecord {
  core::Vec3 normal{};
  core::CVec3 reflected_field{};
  core::CVec3 incident_field{};
  core::Vec3 reflected_direction{};
  int side = 0;
  double factor = 1.0;
  bool conducting = true;
  int code_1 = 0, code_2 = 0, code_3 = 0;
};

// Whether the ray meets face `face` of the scatterer; the hit point (global) is
// written on a hit only. A hit within the scatterer's tolerance of input 1 is
// not a hit: a ray is not shadowed by the point it starts from.
int shadow_point(int obj_no, bool same_object, int face, int pnt_dir, const core::Vec3& first,
                 const core::Vec3& second, core::Vec3& hit, bool& hit_flag, bool start_offset = false);
// The nearest hit over all scatterers (of equally near ones the later in the
// registry's order) with its global unit normal; hit_flag 1 or 0, object 0
// when nothing is hit.
int scatterer_hit(int pnt_dir, const core::Vec3& first, const core::Vec3& second, core::Vec3& hit,
                  core::Vec3& normal, int& hit_flag, int& obj_no, int& face, bool start_offset = false);
// The same over the listed scatterers. nearest false: the first hit ends the
// search with answer 100. Gives also the reflected direction and the side code.
int scatterers_hit(const std::vector<int>& objects, bool nearest, int pnt_dir, const core::Vec3& first,
                   const core::Vec3& second, core::Vec3& hit, core::Vec3& normal,
                   core::Vec3& reflected, int& side, int& hit_flag, int& obj_no, int& face,
                   int& answer, bool start_offset = false);
// Reflected direction r - 2(r.n)n and field 2(n.E)n - E at a hit of a
// perfectly conducting face, with n the record's normal.
int scatterer_ray_respons(int obj_no, const core::Vec3& direction, const core::CVec3& field,
                          RayResponseRecord& response);
// The reflection point of a reflector for a source (kind 1 point, else
// direction of incidence) and a field (kind 2 direction, else point), with the
// principal curvatures and directions and the normal there; all global.
int go_point(int obj_no, bool same_object, int face, int source_kind, int field_kind,
             const core::Vec3& source, const core::Vec3& field, core::Vec3& point, bool& found,
             double& k1, double& k2, core::Vec3& e1, core::Vec3& e2, core::Vec3& n);
// The diffraction points of one edge of a reflector, global.
int gtd_points(int obj_no, bool same_object, int edge, int source_kind, int field_kind,
               const core::Vec3& source, const core::Vec3& field, DiffData& diff);
// The most diffraction points one gtd_points call can give for any edge of the reflector.
int n_rays_gtd(int obj_no, int& count);

// The ray point + t direction against an axis-aligned box: 0 no hit, 1 the
// point is inside (the exit lies ahead), 2 the box lies ahead.
int box_hit(const core::Vec3& point, const core::Vec3& direction, double xmin, double xmax,
            double ymin, double ymax, double zmin, double zmax, double& entry, double& exit);
// Crossings (parameters along the unit ray direction) of the ray with the
// cylinder of the radius around the axis point +- half length along the unit
// axis; the end caps count when their switches are set.
int cylindre_hit(const core::Vec3& axis_point, const core::Vec3& axis, double half_length,
                 double radius, const core::Vec3& ray_point, const core::Vec3& ray, bool cap_low,
                 bool cap_high, double& entry, double& exit, int& n_crossings);
// Image of the point in the plane; flag false (image = point) for a point in the plane.
void mirror_point_in_plane(const core::Vec3& point, const core::Vec3& plane_point,
                           const core::Vec3& normal, core::Vec3& image, bool& flag);
// The point of the line through the segment where incident and diffracted ray
// make equal angles with it; source kind 1 a point, 2 a direction of
// incidence. restrict: a point outside the segment is not found; clamp: it is
// moved to the nearer end. excess: how far beyond the segment it lay, as a
// fraction of the segment length (0 inside).
void diff_point_in_straight_line(const core::Vec3& start, const core::Vec3& end, bool restrict,
                                 int source_kind, const core::Vec3& source, const core::Vec3& field,
                                 core::Vec3& point, bool& found, bool clamp = false,
                                 double* excess = nullptr);
// Appends the record 999, 1, 4, obj_no (four 32-bit integers) to the front
// end's send buffer.
int send_mesh_hash_mismatch(int obj_no);

void scatterer_rays_reset();  // forgets the remembered objects (tests)

}  // namespace vexil::scatterers
