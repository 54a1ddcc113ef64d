// scatterers/reflector_limits.hpp — the reflector's bounding box, its inside
// tests, the PO and PTD grid limits at a wavelength, the admitted analysis
// methods and the serration queries. Main thread only.
#pragma once
#include <array>

#include "core/vectors.hpp"

namespace vexil::scatterers {

// Bounding box in the reflector frame, cached in the scatterer record until the
// reflector or anything it references changes.
int reflector_limits(int slot, std::array<double, 6>& box);
// Whether the point lies strictly within the centre hole (of the current reflector).
int reflector_inside_holes(int obj_no, const core::Vec3& point, bool point_is_global,
                           bool& inside, int* which_hole = nullptr);
bool reflector_inside_rim(int obj_no, bool same_object, double x, double y, int& status);
int refl_po_grid_limit(int slot, double wavelength, std::array<int, 2>& start,
                       std::array<int, 2>& limit);
int refl_ptd_grid_limit(int slot, double wavelength, int edge, int& limit);
bool reflector_analysis_method(int slot, int method, int& status);  // codes 1, 2, 4, 5
int reflector_serration_obj_no(int obj_no, int& status);
bool reflector_any_serrations(int obj_no);
int reflector_n_holes(int obj_no, int& status);

}  // namespace vexil::scatterers
