// po/ptd_radiation_loops.hpp — equivalent edge currents of PTD and their
// radiation. ptd_eec_hp (half-plane, both faces) and ptd_eec_wedge (one face of
// a wedge of exterior angle N pi) give the edge contribution of one element as
// the coefficients of the observation direction's beta and phi unit vectors:
// a closed-form edge term minus a strip term built from the complex Fresnel
// function and the strip length across the edge. ptd_int adds the field of a
// buffer of elements of one edge to every point of a field record.
//
// ptd_alpha, ptd_incidence_angles, ptd_eec_hp and ptd_eec_wedge are pure
// functions: safe inside parallel loops. ptd_int is main-thread only: it opens
// its own parallel region over the field points with no more threads than the
// element-point pairs fill (each iteration writes only its own point; no
// allocation, lock or message inside); workers count their finished points and
// the team's main thread alone hands on the time estimate.
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "core/loop_errors.hpp"
#include "po/loop_timing.hpp"
#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::po {

// 1.0e-4 and 2.0e-4 as single-precision values, and 5 degrees.
inline constexpr double kPtdEps = 9.999999747378752e-05;
inline constexpr double kPtdEps2 = 0.00019999999494757503;
inline constexpr double kPtdDelta = 0.08726646259971647;

// Buffer of PTD elements of one edge, structure of arrays; entries 0 .. count - 1.
// index is the PTD point index (from 1) stored as a real; i0 = w (E . t),
// m0 = w (H . t) in real and imaginary parts; la, lb the strip lengths.
struct PtdElementBuffer {
  int capacity = 0;
  int count = 0;
  std::vector<double> index, beta0, phi0;
  std::vector<double> i0_re, i0_im, m0_re, m0_im, la, lb;
  void allocate(int elements);  // sizes every array for elements entries
  // Sets entry j (0-based) from the stored values.
  void set(int j, double point_index, double b0, double p0, std::complex<double> i0,
           std::complex<double> m0, std::complex<double> strips);
};

// The diffraction angle alpha of the argument x (x <= 1): arccos x for x >= -1,
// else pi - j ln|x - sqrt(x^2 - 1)|; a real part below eps lowers the imaginary
// part by sqrt(eps^2 - Re^2) so that alpha never vanishes.
std::complex<double> ptd_alpha(double x, double eps);

// Spherical angles of a direction given in the edge frame (x, y, tangent):
// beta0 from the tangent in [0, pi], phi0 from x towards y in [0, 2 pi); both 0
// on the tangent or for the zero vector.
void ptd_incidence_angles(const core::Vec3& local, double& beta0, double& phi0);

// Half-plane pair (R1 beta-hat, R2 phi-hat coefficients); L the strip argument
// (strip length times k sin^2 beta0; negative: edge term only).
void ptd_eec_hp(double beta0, double phi0, double beta, double phi, double L,
                std::complex<double> i0, std::complex<double> m0, std::complex<double>& r1,
                std::complex<double>& r2);
// Pair of one face of a wedge of exterior angle N pi.
void ptd_eec_wedge(double N, double beta0, double phi0, double beta, double phi, double L,
                   std::complex<double> i0, std::complex<double> m0, std::complex<double>& r1,
                   std::complex<double>& r2);

// Adds the field of the elements.count buffered elements of one edge (kind word
// "edge", "wedge", "narrow_strip", "wide_gap" or "narrow_gap"; any other word
// adds nothing) to E and/or H of the record's n_points points, with the factor
// (k / 4 pi) factor. A point index outside 1 .. points.n fails before the loop;
// a near-field point on a PTD point (rho = 0) is recorded in errors and the
// element left out there. Returns 0, or the status errors holds (the caller
// reports it on the main thread).
int ptd_int(fieldlib::field_type& record, std::complex<double> factor, const std::string& kind,
            const scatterers::PtdPoint& points, const PtdElementBuffer& elements, double k,
            core::LoopErrors& errors, const LoopTiming& timing = {});
// Element code of a kind word: 2 "edge", "wedge", "narrow_strip"; 1 "wide_gap";
// 3 "narrow_gap"; 0 any other word.
int ptd_element_code(const std::string& kind);

}  // namespace vexil::po
