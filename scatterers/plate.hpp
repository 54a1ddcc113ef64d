// scatterers/plate.hpp — the plate kinds of the scatterer class: the class
// levels plate (face normal, corners, edge lengths), parallelogram (one corner
// P0 and the side vectors a and b) and rectangular_plate (the user's corner_1,
// corner_2 and opp_point turned into a rectangle). Their message, create,
// delete and set routines, and the plate answers of every scatterer operation
// the single-face level hands to a plate: class checks, then the parallelogram
// routines (scatterers/parallelogram_grid.hpp, parallelogram_shadow.hpp) or an
// answer of its own (edges, limits, analysis methods, grid limits).
//
// All coordinates are metres in the scatterer's own coordinate system.
// Main thread only: the strip lengths remember the kind of their last call.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

struct ScattererRecord;

// Kind code of the plate at class level 3 (the reflector has 2 there), and of
// the parallelogram (level 4) and the rectangular plate (level 5).
inline constexpr int kPlateKind = 1;

struct RectangularPlateRecord {
  core::Vec3 corner_1{}, corner_2{}, opp_point{};  // metres
  std::array<bool, 3> given{};                     // a value was accepted, in that order
};

// Corner P0 and side vectors; edge 1 is a at P0, edge 2 b at P0 + a, edge 3
// opposite edge 1, edge 4 b at P0; a x b points along the plate normal.
struct ParallelogramRecord {
  core::Vec3 p0{}, a{}, b{};
  std::unique_ptr<RectangularPlateRecord> rectangle;
};

struct PlateRecord {
  core::Vec3 normal{0.0, 0.0, 1.0};
  std::unique_ptr<ParallelogramRecord> parallelogram;
  int n_corners = 0;
  std::array<core::Vec3, 4> corners{};      // P0, P0 + a, P0 + a + b, P0 + b
  std::array<double, 4> edge_lengths{};     // edge k from corner k to corner k + 1
  bool small_warned = false;                // the too-small warning was given since the last set
};

// The plate data of a scatterer record; nullptr when it has none.
PlateRecord* plate_data(ScattererRecord* sc);
// Plate and parallelogram of a record slot; nullptr when the slot holds no parallelogram.
ParallelogramRecord* parallelogram_of_slot(int slot, PlateRecord** plate = nullptr,
                                           ScattererRecord** sc = nullptr);

// ---- class levels (status 0, or 1 after the reports of each level) ------------------
// The plate classes have no messages of their own: every word is refused by the
// lowest level it reaches.
int plate_message(int obj_no, const std::string& name, const std::string& cls,
                  const std::string& message);
int parallelogram_message(int obj_no, const std::string& name, const std::string& cls,
                          const std::string& message);
int rectangular_plate_message(int obj_no, const std::string& name, const std::string& cls,
                              const std::string& message);
int plate_create(int obj_no, int slot);
int parallelogram_create(int obj_no, int slot);
int rectangular_plate_create(int obj_no, int slot);
int plate_del(int obj_no, int slot);
int parallelogram_del(int obj_no, int slot);
int rectangular_plate_del(int obj_no, int slot);
// Reads the attributes given in the latest input and builds the geometry; an
// object lacking "coor_sys" or one of the points stays incomplete, silently.
int plate_set(int obj_no, int slot);
int parallelogram_set(int obj_no, int slot);
int rectangular_plate_set(int obj_no, int slot);

// ---- operations the single-face level hands to a plate ------------------------------
int plate_no_edges(int slot, int& status);  // 4
// Box over the corners into the scatterer record, limits valid, tolerance 1e-12
// times the largest extent.
int plate_limits(int slot);
int plate_po_grid(int slot, int nx, int ny, std::int64_t partition, PoGridData& grid);
int plate_ptd_points(int obj_no, int slot, int edge, PtdPoint& points);
// The parallelogram's strip length as both lengths (point and direction global).
int plate_strip_lengths(int obj_no, int slot, int edge, const core::Vec3& point,
                        const core::Vec3& edge_direction, double strip_angle, bool same_object,
                        double& length_a, double& length_b);
int plate_edge_lengths(int obj_no, int slot, std::vector<double>& lengths);
int plate_shadow_point(int slot, bool same_object, int pnt_dir, const core::Vec3& first,
                       const core::Vec3& second, core::Vec3& hit, bool& hit_flag,
                       bool start_offset = false);
// Largest useful counts at the wavelength (metres): 3.5 points per wavelength
// of edge 1 and edge 2, resp. of the given edge (1..4), cut towards zero.
int plate_po_grid_limit(int slot, double wavelength, std::array<int, 2>& limit);
int plate_ptd_grid_limit(int slot, double wavelength, int edge, int& limit);
// Codes 1, 2, 4 and 5; 3 only without faces with electrical properties.
bool plate_analysis_method(int slot, int method, int& status);

}  // namespace vexil::scatterers
