// objplot/obj_plot.hpp — base class of every plot object: the plot object
// record (plot status, member names with the "all" rule, class data of the
// plot class), the record table, the class's message routine and the entries
// the plot framework uses (draw one plot object, its box, its all-objects flag).
// The part of create, delete, set and draw that belongs to one plot class is
// handed to that class's module by the class name.
//
// Main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::objplot {

// Class data of the coordinate-system plot.
struct CoorSysPlotRecord {
  double axis_length = 0.0;            // metres; 0 or less: automatic
  double relative_arrow_length = 0.1;  // arrow head length / axis length
  double last_plot_size = 0.0;         // plot size of the last automatic length
};

// Class data of the reflector plot.
struct ReflectorPlotRecord {
  bool rim_plot = true;              // draws the rim and the centre-hole outline
  bool surface_plot = true;          // draws the shaded surface in ogl mode
  bool el_prop_plot = true;          // kept; nothing draws it
  int x_lines = 9;                   // grid lines of constant y
  int y_lines = 9;                   // grid lines of constant x
  int obsolete_phi_facets = 36;      // angular sectors of the DXF mesh (automatic below 3)
  int obsolete_rho_facets = 10;      // radial rings of the DXF mesh (automatic below 1)
};

// Extra data of the plane-wave ray plot: the rings of ray start points.
struct RayPlaneRecord {
  double rho_start = 0.0, rho_end = 0.0;  // metres
  int rho_points = 1;
};

// Class data of the three ray plots.
struct RayPlotRecord {
  std::unique_ptr<RayPlaneRecord> plane;  // rays_from_plane_waves only
  bool path_range_given = false;          // an accepted ray_path_range is stored
  double path_start = 0.0, path_end = 0.0;  // metres along the ray path
  double theta_start = 0.0, theta_end = 0.0;  // radians
  double phi_start = 0.0, phi_end = 0.0;      // radians
  int colour_shifts = -13;                // -15..15
  int theta_points = 1, phi_points = 1;
  std::string file_name = " ";            // ray data file; blank: none
};

// Class data of the plate plot.
struct PlatePlotRecord {
  bool rim_plot = true;      // rim outline; visible 3DFACE edges in DXF
  bool el_prop_plot = true;  // kept; nothing draws it
  bool normal_plot = false;  // the plate normal
  int s1_lines = 9;          // interior lines parallel to the first side
  int s2_lines = 9;          // interior lines parallel to the second side
};

// ---- source plots ------------------------------------------------------------
// Conical-horn data of a plot_feed_as_conical_horn object (metres).
struct FeedConeRecord {
  double radius_front = 0.0;
  double radius_middle = 0.0;
  double radius_back = 0.0;
  double length_front = 0.0;
  double length_back = 0.0;
  double length_centre = 0.0;  // z of the front on the feed's axis, sign kept
  int lines = 8;               // lines from back to front; scales the points around
};

// Class data of feed_plot and plot_feed_as_conical_horn objects.
struct FeedPlotRecord {
  std::unique_ptr<FeedConeRecord> cone;      // plot_feed_as_conical_horn only
  bool spherical_mode_sphere = false;
  bool rayleigh_sphere = false;
};

// Class data of plane_wave_plot objects.
struct PlaneWavePlotRecord {
  bool rim_plot = true;
  bool direction_plot = true;
  int lines = 4;  // spokes from the centre to the rim
};
// -------------------------------------------------------------------------------


// Class data of the output-points plot.
struct OutputPointsPlotRecord {
  double distance = 0.0;         // metres; 0 or less: automatic
  double last_plot_size = -1.0;  // plot size of the last automatic distance
};

// Class data of the GTD plot.
struct GtdPlotRecord {
  double path_start = 0.0;       // metres along each ray path
  double path_end = 1.0;
  int colour_shifts = -1;        // -15 .. 15
  std::string field_points;      // field output object, lower case; empty: not given
  bool path_given = false;       // a valid ray_path_range was read
};

struct PlotObjectRecord {
  bool plot_status = true;                   // plot status "on"; false: "off", not drawn
  int member_count = 0;
  std::vector<std::string> member_names{"all"};
  bool all_objects = true;                   // the member list is the single "all"
  // Class data, one reference per plot class family (filled by the class's create).
  std::unique_ptr<CoorSysPlotRecord> coor_sys_plot;
  std::unique_ptr<ReflectorPlotRecord> reflector_plot;
  std::unique_ptr<RayPlotRecord> ray_plot;
  std::unique_ptr<PlatePlotRecord> plate_plot;
  std::unique_ptr<FeedPlotRecord> feed_plot;            // also the conical-horn plots
  std::unique_ptr<PlaneWavePlotRecord> plane_wave_plot;
  std::unique_ptr<OutputPointsPlotRecord> output_points_plot;
  std::unique_ptr<GtdPlotRecord> gtd_plot;
  int obj_no = 0;
  std::vector<std::string> class_path;
  objio::object_structure attributes;
};

// Box of a plot object in global coordinates: x min, x max, y min, y max, z min, z max.
using PlotBox = std::array<double, 6>;

// Message routine of the root class "obj_plot": "create", "delete", "set" and
// the common messages; any other word or failure ends in "invalid message".
int obj_plot_message(int obj_no, const std::string& message);
int obj_plot_create(int& obj_no, const std::string& name, const std::string& cls);
int obj_plot_del(int obj_no, const std::string& name, const std::string& cls);
int obj_plot_set(int obj_no, const std::string& name, const std::string& cls);
int obj_plot_default(int obj_no, const std::string& name, const std::string& cls,
                     const std::string& message);
// Draws the plot object of record slot in the current plot mode.
int obj_plot_get_3d_plot(const std::string& cls, int slot, int& status);
// Box of what the plot object draws; found false when it gives none.
int obj_plot_limits(const std::string& cls, int slot, bool& found, PlotBox& box, int& status);
// Box of every complete member of the plot object (record slot) whose class is
// related_class or derives from it: the 8 corners of each member's own box in
// global coordinates. A member whose box fails or is not valid is left out.
int scatterer_plot_limits(int slot, const std::string& related_class, bool& found, PlotBox& box,
                          int& status);
// The all-objects flag of the plot object.
bool obj_plot_all_ref(int obj_no, int& status);

// Record table: the record of a slot (nullptr when free), of an object, the slot count.
PlotObjectRecord* obj_plot_record(int slot);
PlotObjectRecord* obj_plot_record_of(int obj_no, int& slot);
int obj_plot_max_pointers();
int set_pointer();
int del_pointer(int slot, int& status);
void obj_plot_reset_records();  // frees every record (a new run, tests)

}  // namespace vexil::objplot
