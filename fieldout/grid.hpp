// fieldout/grid.hpp — the grid kind of field_storage: field points on a grid
// of directions, regular in two coordinates x and y whose meaning depends on
// the grid type (direction cosines, azimuth and elevation, phi and theta).
// Its record, create / delete / set, the summary entries, one row of points
// with all beams combined, the beam offsets of a source, the partitions of
// the points, the test points and the default beam names. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldlib/grid_file.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// Grid type codes.
inline constexpr int kGridUv = 1;
inline constexpr int kGridElOverAz = 4;
inline constexpr int kGridElAndAz = 5;
inline constexpr int kGridAzOverEl = 6;
inline constexpr int kGridThetaPhi = 7;
inline constexpr int kGridStdAzOverEl = 9;
inline constexpr int kGridStdElOverAz = 10;

inline constexpr int kTruncRectangular = 1;
inline constexpr int kTruncElliptical = 2;

struct GridRecord {
  std::string length_unit = "m";
  double x_start = 0.0, x_end = 1.0;  // internal units: radians, plain numbers for uv
  double y_start = 0.0, y_end = 1.0;
  double x_range_start = 0.0, x_range_end = 1.0;  // as given: degrees, plain for uv
  double y_range_start = 0.0, y_range_end = 1.0;
  int n_x = -1, n_y = -1;  // -1 not given
  double near_distance = 0.0;
  int surface_type = 2;    // sphere of directions
  int check_kind = 2;
  int grid_type = 0;
  int truncation = kTruncRectangular;
  int n_file_beams = 0;    // beams read from the beam grid file
  int n_info_beams = 1;
  std::vector<double> x_beam{0.0}, y_beam{0.0};  // beams of the beam grid file, internal units
  std::string beam_grid_file = " ";
  std::vector<std::string> beam_names{std::string()};
  int beam_grid_type = 0;
  std::vector<int> i_x{0}, i_y{0};  // per source beam: offset in grid steps
  fieldlib::grid_io in_io;          // reading the object's grid file back
};

int grid_create(const std::string& level3, int slot);
int grid_del(int slot);
int grid_set(int slot);
// Summary file type and Parameter lines of a spherical grid; source -1 when absent.
void grid_output_meta_data(int slot, int& file_type, std::string& meta_data, int source = -1);
void grid_get_check_data(int slot, double& near_distance, int& check_kind);
// Row |call_count| of the grid with the grids of all file beams combined, global axes.
int grid_info(int slot, fieldlib::field_type& record);
int grid_specific_header(int, int);

// Internal limits from the given ones (degrees to radians except for uv).
void grid_internal_limits(GridRecord& g);
// Step of count equidistant values over [start, end]; the span for one value.
double grid_step(double start, double end, int count);
// The offset of a beam centre in grid steps, value / step rounded half away
// from zero (0 when step is 0); false where it is no int (the set of the grid
// refuses such a beam grid file, so a false answer is an internal error).
bool grid_offset(double value, double step, int& offset);
// The beam centres of a beam grid file x_beam, y_beam (internal units) of the
// grid's current ranges as offsets; "" when each fits, else the refusal.
std::string grid_beam_offsets_refusal(GridRecord& g, int obj_no);
// Inside the ellipse of an elliptical truncation, given (x - xc) b and
// (y - yc) a for the half-axes a, b; points on the ellipse, the four touching
// points among them, belong to it however their coordinates round.
bool grid_in_ellipse(double dx_b, double dy_a, double a, double b);
// Direction of (x, y) (internal units) for the grid type: 0, 1 a uv point with
// 1 - u*u - v*v below -1e-15, 2 an unknown grid type.
int grid_direction(int grid_type, double x, double y, core::Vec3& d);

// Offsets in grid steps of each of the n_beams beams of source (by beam name
// in the beam grid file, else 0) into i_x, i_y.
int grid_beam_centres(int slot, int source, int n_beams);
// Partition 0 builds the truncation and partition tables (at most size points
// each, size <= 0 all); partition k >= 1 the directions of partition k of beam
// `beam` (0 none) in field_data, global axes. surface_type out.
int grid_partition(int slot, int partition, int size, int& surface_type, int beam = 0);
// The same into the caller's record instead of field_data.
int grid_partition(int slot, int partition, int size, int& surface_type, int beam, fieldlib::field_type& points);
int grid_partition_util(FieldStorageRecord& record, GridRecord& grid, int kind3, int partition, int size,
                        int beam, fieldlib::field_type& points);

// The 5 x 5 sample over the grid's limits in the object's frame; uv points off
// the unit sphere are dropped.
int grid_test_points(int slot, std::vector<core::Vec3>& points, int& near_far_flag);
// Default beam names: B "beam_<i>" when a field was written, else A x B "group_of_grids_<i>".
int grid_beam_names(int slot, int count_a, int count_b, int skip);

}  // namespace vexil::fieldout
