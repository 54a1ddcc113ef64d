// scatterers/rim.hpp — the class module of `rim`, the outlines of reflectors: a
// closed curve in the xy-plane of the reflector's coordinate system, seen from
// its centre in polar form rho(phi). One record per rim object; the kind
// (elliptical_rim, rectangular_rim) is chosen by the rim kind code.
//
// Main thread only. The evaluations keep a process-wide same-object state: a
// call with same_object true works on the rim of the last fresh evaluation
// (of any rim), without a registry look-up.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"
#include "scatterers/elliptical_rim.hpp"
#include "scatterers/rectangular_rim.hpp"

namespace vexil::scatterers {

// Rim kind codes (element 1 of the kind codes; the "BEFORE code" of the reports).
inline constexpr int kEllipticalRim = 1;
inline constexpr int kRectangularRim = 4;

struct RimRecord {
  int n_edges = 0;                          // 1 ellipse, 4 rectangle
  std::array<double, 2> centre{0.0, 0.0};   // metres, reflector frame
  double rotation = 0.0;                    // radians
  double r_min = 0.0, r_max = 0.0;          // distance range from the centre
  double x_min = 0.0, x_max = 0.0, y_min = 0.0, y_max = 0.0;  // extent, centre included
  bool limits_valid = false;                // the six limits belong to the attributes
  std::unique_ptr<EllipseData> ellipse_data;
  std::unique_ptr<RectangleData> rectangle_data;
  int obj_no = 0;
  int n_levels = 0;
  std::vector<int> kind_codes;              // n_levels - 1 entries; [0] the rim kind code
  std::vector<std::string> class_path;      // lower case, "rim" first
  objio::object_structure attributes;
};

// The six limits of a rim, metres.
struct RimLimits {
  double r_min = 0.0, r_max = 0.0, x_min = 0.0, x_max = 0.0, y_min = 0.0, y_max = 0.0;
};

// ---- class module --------------------------------------------------------------
// Message routine: "create", "delete", "set", "input_file_changed" and the common
// messages ("default"); every other word is an "invalid message". 0, or 1.
int rim_message(int obj_no, const std::string& message);
int rim_create(const std::string& name, const std::string& cls, int& obj_no);
int rim_del(int obj_no, const std::string& name, const std::string& cls);
int rim_set(int obj_no, const std::string& name, const std::string& cls);
int rim_input_file_changed(int obj_no);
int rim_default(int obj_no, const std::string& name, const std::string& cls,
                const std::string& message);

// ---- curve -----------------------------------------------------------------------
// rho and its derivatives by phi at the absolute polar angle phi about the centre;
// nder 0 rho only, 1 also drho, 2 both (the rectangle always gives all three).
// Failures are reported from "RIM_CALC"; returns the status.
int rim_calc(int obj_no, double phi, int nder, bool same_object, double& rho, double& drho,
             double& d2rho, int edge = 0);
// Rim point at the normalised parameter t (phi = 2 pi t) and its derivatives by t.
int rim_calc_xy(int obj_no, double t, int nder, bool same_object, std::array<double, 2>& xy,
                std::array<double, 2>& dxy, std::array<double, 2>& d2xy, int edge = 0);

// ---- queries (value with status out; status 1 after the FATAL) ---------------------
int rim_no_edges(int obj_no, int& status);
bool rim_is_advanced(int obj_no, int& status);           // always false
int rim_no_breaks(int obj_no, int& status);              // 4 for the rectangle, else 0
int rim_no_corner_points(int obj_no, int& status);       // 4 for the rectangle, else 0
int rim_corner_points(int obj_no, std::array<std::array<double, 2>, 4>& corners);
int rim_get_shape(int obj_no, int& status);              // 0 smooth, else the kind code
bool rim_straight(int obj_no, int edge, int& status);    // true for the rectangle
bool rim_plot();                                         // true; draws nothing
int get_centre(int obj_no, std::array<double, 2>& centre);
// The constants of an elliptical rim's curve for ellipse_rho (main thread);
// false, and nothing reported, for any other rim or one without valid half axes.
bool rim_ellipse_constants(int obj_no, EllipseConstants& constants);
int get_rotation(int obj_no, double& rotation);          // radians
// The stored limits; new_limits true when they were not valid at the call.
int rim_limits(int obj_no, RimLimits& limits, bool& new_limits);
// Polar-angle span of an edge (phi_start < phi_end), and the same divided by 2 pi.
int rim_section_angles(int obj_no, int edge, double& phi_start, double& phi_end);
int rim_section_t(int obj_no, int edge, double& t_start, double& t_end);

// ---- shared by the kinds' set routines ------------------------------------------
// Largest length of a rim's sizes and centre: the limits, areas and edge
// integrals derived from them stay ordinary numbers.
inline constexpr double kMaxRimSize = 1e30;
inline constexpr const char* kRimSizeRefused = "Rim sizes beyond 1.0E+30 m or rotation beyond 1.0E+06 degrees: ";

// Reads, echoes and stores "centre" and "rotation" when given (limits then invalid).
// Returns 1 when an attribute cannot be read, 2 when a value is beyond kMaxRimSize
// (rotation: 10^6 degrees).
int rim_read_centre_rotation(RimRecord& record);
// Reads and echoes a pair attribute of two lengths along x and y when given (the
// heading line, the values as written, then " and in SI units"); values gets them
// in metres, the record is not changed. -1 when not given, 0 read, 1 when it cannot be read,
// 2 when a value is beyond kMaxRimSize.
int rim_read_pair(RimRecord& record, const char* attribute, const char* heading,
                  std::vector<double>& values);
// Writes the echo blocks of the radii, x and y limits of the record.
void rim_echo_limits(const RimRecord& record);

// The internal FATAL of tag for an edge number below 1 or (with n_edges >= 0)
// above n_edges; 0 when the edge is accepted.
int rim_edge_refused(int obj_no, const char* tag, int edge, int n_edges);

// ---- records ----------------------------------------------------------------------
RimRecord* rim_record(int slot);                     // nullptr when the slot is unused
RimRecord* rim_object_record(int obj_no, int& slot); // nullptr when the object has none
int rim_max_pointers();
void rim_reset_records();                            // frees every record (tests)

}  // namespace vexil::scatterers
