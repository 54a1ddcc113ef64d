// scatterers/reflector_go.hpp — the geometrical-optics reflection point of a
// reflector: the point of the surface inside the rim where the optical path
// from the source to the field is stationary, found by a trust-region Newton
// iteration on the rim-plane coordinates (with a 21 x 21 scan of start points
// by method), or by a closed formula on a plane; the surface frame and
// principal curvatures at a point; and the search method of a reflector.
//
// Main thread only: the set-up of the last call with same_object false (the
// reflector, its rim centre and size, the surface values) serves later calls.
#pragma once
#include <array>
#include <string>

#include "core/vectors.hpp"

namespace vexil::scatterers {

// Source kind 1 a point, else a direction of incidence; field kind 2 a
// direction, else a point (reflector frame). found false with status 0: no
// reflection point; the last point examined and its frame are still written
// by the iterative search.
int reflector_go_point(int obj_no, int slot, bool same_object, int face, int source_kind,
                       int field_kind, const core::Vec3& source, const core::Vec3& field,
                       core::Vec3& go_point, bool& found, double& k1, double& k2, core::Vec3& e1,
                       core::Vec3& e2, core::Vec3& n);
// Unit normal, principal curvatures (negative for a surface curving towards +z)
// and directions from z, dz/dx, dz/dy, d2z/dx2, d2z/dxdy, d2z/dy2.
void cursur(const std::array<double, 6>& values, double& k1, double& k2, core::Vec3& e1, core::Vec3& e2,
            core::Vec3& n);
// True when the reflector's only surface is of class "plane".
int reflector_planar_face(int slot, int face, bool& planar);
// Stores the search method ("simple", "advanced", "automatic"; checked by the search).
int reflector_ray_tracing_set(int obj_no, const std::string& word);

}  // namespace vexil::scatterers
