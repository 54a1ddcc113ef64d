// scatterers/reflector_shadow.hpp — the first crossing of a ray with the
// reflector face: the surface z(x, y) inside the rim and outside the centre
// hole. The ray is clipped by the reflector's box and by the rim, a sign change
// of the height of the surface above the ray is bracketed (with a scan of 2, 4,
// 8 and 11 subdivisions when the ends do not show one) and refined by regula
// falsi and then Newton steps of the given surface-derivative order.
//
// Main thread only: the reflector, its box, the accuracy and the derivative
// order of the last call with same_object false are kept for later calls.
#pragma once
#include "core/vectors.hpp"

namespace vexil::scatterers {

// |pnt_dir| 1: segment from point first to point second; 2: half-line from
// point first along direction second; 3: half-line from point second along
// -first. A negative pnt_dir takes and gives global vectors. accuracy is
// relative to the largest extent of the box (E, the absolute accuracy); order
// 0, 1 or 2. With start_offset a crossing inside the centre hole does not end
// the search, and an accepted crossing is moved back onto the start side of
// the surface. A crossing within 2E of the start is no hit.
int reflector_shadow_point(int slot, bool same_object, int pnt_dir, const core::Vec3& first,
                           const core::Vec3& second, int max_iterations, double accuracy, int order,
                           core::Vec3& hit, bool& hit_flag, bool start_offset = false);
// Height of the current reflector's surface above the point (0 when it cannot be evaluated).
double c_value(const core::Vec3& point);
void reflector_shadow_reset();  // forgets the kept reflector (tests)

}  // namespace vexil::scatterers
