// scatterers/scatterer_geometry.hpp — the geometric services the physical-optics
// side asks of a scatterer: the PO integration grid of a face one partition at a
// time, the PTD points of an edge, edge and strip lengths, the bounding box, the
// normal at a point, the grid limits at a wavelength and the admitted analysis
// methods. Each looks the object up, hands the work to its kind and carries the
// kind's local results into global coordinates.
//
// Main thread only (the kinds evaluate rims and surfaces through one-object
// caches). The grid records are filled here and then only read, so a parallel
// loop may read them afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::scatterers {

// One partition of the PO grid of a face, owned by the caller. Points and the
// area-weighted normals (unit normal times the area the point stands for) are
// kept as structure of arrays; entries 0 .. count - 1 hold the partition last
// filled, in global coordinates after po_grid.
struct PoGridData {
  int kind = 1;                      // 1 face, 2 gap
  int capacity = 0;                  // most points of one partition (set by the caller)
  bool advanced_mesh = false;        // advanced-mesh request of the set-up call
  std::int64_t n_points = 0;         // points of the face grid
  std::int64_t n_partitions = 0;
  std::vector<std::array<std::int64_t, 2>> bounds;  // first, last point (1-based) per partition
  std::vector<double> x, y, z;       // metres
  std::vector<double> nx, ny, nz;    // square metres
  void allocate(int points);         // sizes the six arrays and sets the capacity
  // Points of partition p (1-based): last - first + 1.
  std::int64_t count(std::int64_t p) const { return bounds[p - 1][1] - bounds[p - 1][0] + 1; }
};

// The PTD integration points of one edge, owned by the caller; entries 0 .. n - 1.
struct PtdPoint {
  int capacity = 0;
  int n = 0;                                // points wanted, set by the caller
  std::vector<core::Vec3> position;         // metres
  std::vector<core::Vec3> face_direction;   // in the face, across the edge, into the face
  std::vector<core::Vec3> face_normal;      // edge tangent x face direction
  std::vector<core::Vec3> tangent;          // edge running direction
  std::vector<double> wedge;                // 2.0 on single-face scatterers
  std::vector<double> weight;               // metres; they add up to the edge length
  void allocate(int points);                // sizes the arrays and sets the capacity
};

// Set-up (partition 0: counts and bounds, no points) or one partition p >= 1 of
// the face grid. first_count 0 gives an empty face at once. kind "face" or "gap".
int po_grid(int obj_no, int face, int first_count, int second_count, std::int64_t partition,
            PoGridData& grid, const std::string& kind = "face", bool advanced = false);
// The points of partitions p_first .. p_last of the face grid that partition 0
// set up, side by side into points and normals (the global frame, the values
// po_grid gives), made on a team in one go where the scatterer's kind allows
// it (the reflector's polar grid of an elliptical rim over one paraboloid or
// hyperboloid). 0 done; 1 failed, reported as po_grid reports; -1 nothing done
// and nothing reported (another kind, or a point that fails): the caller asks
// po_grid for the partitions one by one. Main thread.
int po_grid_range(int obj_no, std::int64_t p_first, std::int64_t p_last, const PoGridData& grid,
                  core::Vec3* points, core::Vec3* normals);
// The grid.n points of an edge in global coordinates; single-face scatterers
// accept only element class "edge" and element kind "edge".
int ptd_points(int obj_no, int edge, PtdPoint& points, const std::string& element_class = "edge",
               const std::string& element_kind = "edge");
// Points first..last (1-based) between a base frame and a frame given in it:
// mode 1 base to local, mode 2 local to base, other modes leave them.
int ptd_points_trans(PtdPoint& points, int first, int last, const core::Frame& frame, int mode);
// Lengths of the two PTD strips at a point of an edge (reflectors: -1, -1, flag -1).
int scatterer_strip_lengths(int obj_no, int edge, const core::Vec3& point,
                            const core::Vec3& edge_direction, double strip_angle,
                            bool same_object, double& length_a, double& length_b, int& strip_flag);
// Number of edges and the length of each in metres.
int scatterer_edge_lengths(int obj_no, int& n_edges, std::vector<double>& lengths);
// Bounding box in the scatterer's own frame (cached until the object or anything
// it references changes). limits_valid: the record's flag; global: coor_sys is 0.
int scatterer_limits(int obj_no, std::array<double, 6>& box, bool* limits_valid = nullptr,
                     bool* global = nullptr);
// Unit normal of the face at a global point, as a global vector.
int scatterer_normal(int obj_no, bool same_object, int face, const core::Vec3& point,
                     core::Vec3& normal);
// Start and limit counts of the PO grid of a face at the wavelength (metres).
int scatterer_po_grid_limit(int obj_no, const std::string& po_id, double wavelength, int face,
                            std::array<int, 2>& start, std::array<int, 2>& limit, int& form);
// Start (10) and limit count of the PTD points of an edge at the wavelength.
int scatterer_ptd_grid_limit(int obj_no, double wavelength, int edge, int& start, int& limit,
                             int& form);
// Whether the scatterer admits the analysis method code (1 PO and PTD on a face, 6 gap PTD ...).
bool scatterer_analysis_method(int obj_no, int method, int& status);

}  // namespace vexil::scatterers
