// scatterers/reflector.hpp — the reflector kind of the scatterer class (class
// path scatterer, single_face_scatterer, reflector): the part of an analytic
// surface above a rim in the xy-plane of its coordinate system, less an
// optional centre hole about the rim centre. Its class data, create, set and
// delete, and the surface evaluation z(x, y) with its derivatives.
//
// Main thread only: the module keeps the current reflector (the one last looked
// up), and the surface evaluation goes through the surfaces' one-object caches.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::scatterers {

struct ScattererRecord;

// Level-3 kind code of the reflector.
inline constexpr int kReflectorKind = 2;

struct ReflectorRecord {
  int n_extra_surfaces = 0;
  int surface_no = 0;                 // main surface ("surface"), 0 not set
  int rim_no = 0;                     // "rim", 0 not set
  int serration_rim_no = 0;           // inner serration rim, 0 none
  std::vector<int> extra_surface_nos; // surfaces added to the main one
  std::string serration_taper = "linear";  // "linear" or "cosine"
  double centre_hole_radius = 0.0;    // metres, 0 no hole
  double centre_hole_radius_sq = 0.0;
  std::string ray_trace_method = "simple";
};

// ---- class operations (reached through the scatterer dispatch, by record slot) ----
int reflector_create(int obj_no, int slot);
int reflector_del(int obj_no, int slot);
// Reads "coor_sys", "surface", "rim" and "centre_hole_radius" when given; an
// object lacking a reference stays incomplete.
int reflector_set(int obj_no, int slot);
// The reflector has no messages of its own: every word is refused.
int reflector_message(int obj_no, const std::string& message, const std::string& cls,
                      const std::string& name);
// Rim edges plus one for the centre hole (the last edge).
int reflector_no_edges(int slot, int& status);

// ---- the current reflector ----------------------------------------------------------
// Makes the record of the slot the current reflector; nullptr when the slot holds
// no reflector. sc gets the scatterer record.
ReflectorRecord* reflector_make_current(int slot, ScattererRecord** sc = nullptr);
ReflectorRecord* reflector_current();          // nullptr before any look-up
ScattererRecord* reflector_current_scatterer();
// The reflector record of an object number (made current); nullptr without one.
ReflectorRecord* reflector_of_object(int obj_no, int* slot = nullptr);

// ---- surface evaluation --------------------------------------------------------------
// values = z, dz/dx, dz/dy, d2z/dx2, d2z/dxdy, d2z/dy2 at (x, y) of the reflector's
// frame, summed over the main and the extra surfaces; order 0, 1 or 2 fills 1, 3
// or 6 values. same_object true works on the current reflector without a look-up.
int reflector_calc(int obj_no, double x, double y, int order, bool same_object,
                   std::array<double, 6>& values);
double reflector_zval(int obj_no, double x, double y, bool same_object, int& status);
bool reflector_plot(int obj_no);                        // surfaces and rim can be drawn
int reflector_rim_obj_no(int obj_no, int& status);
int reflector_surface_obj_nos(int obj_no, std::vector<int>& list);  // main surface first
float reflector_centre_hole_radius(int obj_no, int& status);

// ---- offered, not called by the system --------------------------------------------------
// Surface point (x, y, z) in the reflector frame, or in coordinate system coor_sys.
int reflector_point(int obj_no, int coor_sys, double x, double y, core::Vec3& point,
                    bool same_object);
// Point of the rim curve at polar angle phi, lifted onto the surface.
int reflector_rim_point(int obj_no, double phi, bool same_object, core::Vec3& point);
bool reflector_evaluation_outside_surface(int obj_no);
bool reflector_changed(int obj_no, int& status);
// True when a complete hole rim has one of 100 points outside the outer rim;
// text then names it.
bool hole_is_outside_rim(int obj_no, int outer_rim, const std::vector<int>& hole_rims,
                         std::string& text, int& status);

void reflector_reset_state();  // forgets the current reflector (tests)

}  // namespace vexil::scatterers
