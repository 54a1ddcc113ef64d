// scatterers/test_points.cpp — the start grid of every face as test points.
#include "scatterers/test_points.hpp"

#include "basic/wavelength_queries.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

// Walks the faces of a scatterer, asks for each one's starting sample counts at the shortest
// wavelength, and appends the grid points partition by partition to the caller's list. A failure
// ends the walk at once, but points appended before it stay in the list, so only the return value
// tells whether the list is complete.
int test_points(int obj_no, int frequency_obj_no, std::vector<core::Vec3>& list) {
  auto fail = [obj_no]() { return scat_fail(obj_no, "TEST_POINTS", "Error in TEST_POINTS"); };
  int slot = 0;
  const ScattererRecord* record = scatterer_object_record(obj_no, slot);
  if (record == nullptr || level_of(record->class_path, 1) != "scatterer") return fail();
  int status = 0;
  const int faces = no_faces(obj_no, status);
  if (status != 0 || faces == 0) return fail();
  PoGridData grid;
  grid.allocate(1000);
  for (int face = 1; face <= faces; ++face) {
    const double wavelength = basic::wavelen_min_val(frequency_obj_no, status);
    std::array<int, 2> start{}, limit{};
    int form = 0;
    if (status != 0 || scatterer_po_grid_limit(obj_no, "face", wavelength, face, start, limit, form) != 0)
      return fail();
    // Partition 0 is requested first because the reserve and the loop below read n_points and
    // n_partitions from the grid.
    if (po_grid(obj_no, face, start[0], start[1], 0, grid, "face", true) != 0) return fail();
    list.reserve(list.size() + static_cast<std::size_t>(grid.n_points));
    for (std::int64_t p = 1; p <= grid.n_partitions; ++p) {
      if (po_grid(obj_no, face, start[0], start[1], p, grid, "face", true) != 0) return fail();
      for (std::int64_t i = 0; i < grid.count(p); ++i) list.push_back({grid.x[i], grid.y[i], grid.z[i]});
    }
  }
  return 0;
}

}  // namespace vexil::scatterers
