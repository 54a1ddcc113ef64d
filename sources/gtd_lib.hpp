// sources/gtd_lib.hpp — the ray-optics formulas of the single-reflector GTD:
// the GO reflection of an astigmatic ray tube at a curved surface or a plane,
// the curvatures of a reflected tube, the field diffracted by a curved edge
// between two curved faces with the uniform wedge diffraction coefficients and
// their slope terms, the caustic correction of a diffracted ray and the
// derivative of a reflected direction along an edge.
//
// These routines use the time factor exp(-i omega t): callers pass conjugated
// incident fields and conjugate the results back; the wedge coefficients are
// returned conjugated. Pure functions: safe on any thread.
#pragma once
#include <complex>

#include "core/vectors.hpp"

namespace vexil::sources {

using cd = std::complex<double>;

// A ray tube: principal curvatures (signed, 1/m) and unit principal directions.
struct RayTube {
  double c1 = 0.0, c2 = 0.0;
  core::Vec3 x1{}, x2{};
};

// A surface point: principal curvatures and directions (normal ua x ub).
struct SurfaceFrame {
  double ka = 0.0, kb = 0.0;
  core::Vec3 ua{}, ub{};
};

// GO reflection at Q of the tube from source point s: code 1 field point P, 2
// far direction P. Status 1 (nothing written) when a direction cannot be formed.
int gorefl(double k, const core::Vec3& s, const core::Vec3& q, int code, const core::Vec3& p,
           const core::CVec3& e, const RayTube& incident, const SurfaceFrame& surface, core::CVec3& er,
           core::CVec3& hr, RayTube& reflected);
// Curvatures of the tube reflected at A: kind 1 direction b, kind 2 towards point b.
void refro(const core::Vec3& a, int kind, const core::Vec3& b, const RayTube& incident,
           const SurfaceFrame& surface, RayTube& reflected, cd& caustic);

// Uniform wedge coefficients (soft s, hard h), slope terms (p) and boundary-
// corrected values (b), all conjugated; index: the term nearest a boundary
// with the sign of its distance (0 none).
struct WedgeCoefficients {
  cd ds, dsp, dsb, dspb, dh, dhp, dhb, dhpb;
  int index = 0;
};
WedgeCoefficients wgmsl8(double phi_i, double phi, double sin_beta0, double alpha, double li, double lr1,
                         double lr2, double ci, double cr1, double cr2, bool near, double s, double k);
// J0(l) over its large-argument form, by the leading terms of its polynomial
// approximation (the caustic factor for l < 1).
double caustic_ratio(double l);
// Caustic correction of a diffracted ray (1 without one, 0 at a degenerate tube).
double caucor8(double k, const core::Vec3& si, const core::Vec3& sd, bool near, double q, double s,
               const core::Vec3& ne, double ke, double sin2_beta0, double cos_beta0);
// Rate of change of a reflected direction along an edge.
core::Vec3 crrefl8(const core::Vec3& a, double m, const core::Vec3& b, const core::Vec3& c,
                   const core::Vec3& d, const core::Vec3& e, double u, double v);

// The edge of a diffraction point: unit tangent, unit normal and curvature,
// and the two faces.
struct EdgeFrame {
  core::Vec3 t{}, ne{};
  double ke = 0.0;
  SurfaceFrame face1, face2;
};
struct DiffractedField {
  core::CVec3 e{}, e_slope{}, h{};
  core::CVec3 eb{}, eb_slope{}, hb{};  // with the boundary-corrected coefficients
  int index = 0;
  RayTube tube;                        // of the diffracted ray
};
// Field diffracted at qd towards P (near: a point, else a direction) of the
// incident field e with derivative de along the edge. Status 1 when a
// direction cannot be formed.
int edgesp8(double k, const core::Vec3& s, const core::Vec3& qd, bool near, const core::Vec3& p,
            const core::CVec3& e, const core::CVec3& de, const RayTube& incident, const EdgeFrame& edge,
            DiffractedField& out);

// GO reflection at Q in a plane of unit normal n (code 1 field point, 2 direction).
int field_reflection_in_plane(double k, const core::Vec3& s, int code, const core::Vec3& q,
                              const core::Vec3& p, const core::CVec3& e, const RayTube& incident,
                              const core::Vec3& n, core::CVec3& er, core::CVec3& hr, RayTube& reflected);

}  // namespace vexil::sources
