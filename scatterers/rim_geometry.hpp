// scatterers/rim_geometry.hpp — services of the rim class that need the curve
// at many angles or the rim's size as a whole: integration points along an
// edge, crossings of a line with the rim and with a circle, the inside test,
// edge lengths and the PO and PTD grid sizes a rim asks for at a wavelength.
//
// Main thread only: the crossing search keeps its parameters in process-wide
// state and evaluates the rim through the same-object state of rim.hpp.
#pragma once
#include <array>
#include <vector>

#include "numlib/int_points.hpp"

namespace vexil::scatterers {

// n points on edge `edge` of the rim (rows x, y and, for nder != 0, the
// derivatives by the edge parameter: arc length on a straight edge, the polar
// angle on a curved rim). Weight times |(dx, dy)| is the arc-length element.
int rim_int_points(int obj_no, int edge, int n, int nder, numlib::PointTable& points,
                   numlib::WeightArray& weights);
// The path for rims of one edge: equal steps in phi from phi = 0, weights 2 pi / n.
int single_edge_rim_int_points(int slot, int edge, int n, int nder, numlib::PointTable& points,
                               numlib::WeightArray& weights);

// Crossings of the line (x0, y0) + t (dx, dy) (relative to the rim centre, unit
// direction) with the rim inside the circle of radius sqrt(r2) about the centre.
// count >= 1 on entry searches only [t_lo, t_hi]; on return count is the number
// of crossings (0, 1, 2), [t_lo, t_hi] the part of the line inside the rim as far
// as found, inside whether the start of the searched interval lies inside.
// Status 1 after a FATAL (the interval is then not to be used).
int rim_hit(int obj_no, bool same_object, double x0, double y0, double r2, double dx, double dy,
            double& t_lo, double& t_hi, int& count, bool& inside);
// The crossing function f(t) = rho(phi(t))^2 - |p(t)|^2 of the current search.
double func_rim_hit(double t);
// Crossings of the line with the circle of radius sqrt(r2) about the origin of (x0, y0).
void circle_hit(double x0, double y0, double dx, double dy, double r2, double& t1, double& t2,
                int& count, bool& inside);
// Whether (x, y) lies inside the rim; with both x_rim and y_rim given and the point
// outside, the rim point on the ray from the centre through it. Returns the status.
int rim_inside_rim(int obj_no, double x, double y, bool& inside, double* x_rim = nullptr,
                   double* y_rim = nullptr);
// Lengths of the rim's edges in metres (one entry per edge) and their sum; a curved
// rim's entry is the arc length of the whole curve.
int rim_length(int obj_no, double& total, std::vector<double>& lengths);
// PO grid sizes at the wavelength (metres): for the rectangle the counts along x
// and y, 3.5 per wavelength of the sides; for a curved rim the radial and the
// azimuthal count, 2 per wavelength of the bounding-rectangle perimeter.
int rim_po_grid_limits(int obj_no, double wavelength, std::array<int, 2>& n);
// The same rules applied to lengths the caller holds (lengths[0] the total of a
// curved rim), and the PTD count of one edge.
int rim_po_grid_limit(int obj_no, double wavelength, std::array<int, 2>& n,
                      const std::vector<double>& lengths);
int rim_ptd_grid_limit(int obj_no, double wavelength, int edge, int& n,
                       const std::vector<double>& lengths);

// Outer boundary of an aperture slice: a rim object, else an ellipse of polar
// coefficients (rho = c sqrt(2 / (a + b cos 2 phi))) when c > 0, else a fixed radius.
struct SliceBoundary {
  int rim_obj_no = 0;
  double a = 0.0, b = 0.0, c = 0.0;
  double radius = 0.0;
};
// Mesh points of one azimuthal slice of an aperture between phi_1 and phi_2, in
// rows from the hole circle out to the boundary, spaced about `chord` apart with
// `order` points per cell side; appended to x and y. Status 1 after a FATAL.
int rim_mom_mesh_addphislice(const SliceBoundary& outer, double phi_1, double phi_2,
                             double hole_radius, double chord, int order, std::vector<double>& x,
                             std::vector<double>& y);

}  // namespace vexil::scatterers
