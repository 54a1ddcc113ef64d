// scatterers/reflector_rays.cpp — the reflector's edge-diffraction search.
// This build has none: it refuses with a FATAL that says so, and the caller
// reports its own failure after it. The ray count of an edge search is answered.
#include "scatterers/reflector_rays.hpp"

#include "core/cps.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {

void DiffData::allocate(int n) {
  capacity = n;
  for (std::vector<core::Vec3>* v : {&points, &face1_dir1, &face1_dir2, &face2_dir1, &face2_dir2,
                                      &edge_tangent, &edge_normal})
    v->assign(static_cast<std::size_t>(n), core::Vec3{});
  for (std::vector<double>* v : {&face1_curv1, &face1_curv2, &face2_curv1, &face2_curv2, &edge_curvature})
    v->assign(static_cast<std::size_t>(n), 0.0);
}

int reflector_gtd_points(int obj_no, int /*slot*/, bool /*same_object*/, int /*edge*/, int /*source_kind*/,
                         int /*field_kind*/, const core::Vec3& /*source*/, const core::Vec3& /*field*/,
                         DiffData& diff) {
  diff.n_points = 0;
  return scat_fail(obj_no, "REFLECTOR_GTD_POINTS",
                   "The reflector GTD point search is not available in this build");
}

int reflector_n_rays_gtd(int obj_no, int slot, int /*unused*/, int& count) {
  const ReflectorRecord* refl = reflector_make_current(slot);
  std::string rim_class;
  if (refl == nullptr || objman::om_get_class(refl->rim_no, rim_class) != 0)
    return scat_fail(obj_no, "REFLECTOR_N_RAYS_GTD", "Wrong class of rim");
  rim_class = core::to_lower(core::trim(rim_class));
  count = rim_class == "rectangular_rim" || rim_class == "triangular_rim" ? 4 : 8;
  return 0;
}

}  // namespace vexil::scatterers
