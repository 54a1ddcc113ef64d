// tests/scatterers/scatterers_support.cpp — the scatterer tests' fixture. The
// basic fixture is compiled in here as well, so that both folders share one.
#include "scatterers_support.hpp"

#include "basic/basic_support.cpp"  // NOLINT: the shared fixture of tests/basic
#include "basic/surface.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/parallelogram_grid.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/reflector_po_grid.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers::test {

// One object per line. The x axis of "moved" is global y and its y axis is global z, so its z axis
// is global x.
const char* const kModel =
    "cs coor_sys()\n"
    "moved coor_sys(origin: struct(x: 1 m, y: -2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
    "y_axis: struct(x: 0, y: 0, z: 1))\n"
    "dish paraboloid(focal_length: 1 m)\n"
    "flat paraboloid(focal_length: 1e12 m)\n"
    "circle elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))\n"
    "ellipse elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))\n"
    "box rectangular_rim(side_lengths: struct(x: 3 m, y: 1 m))\n";

// The base fixture comes first. The records and grids freed after it live outside the fixture
// object, so without these calls one test would meet what another left behind.
void ScatTest::SetUp() {
  BasicTest::SetUp();
  basic::surface_reset_records();
  rim_reset_records();
  scatterer_reset_records();
  reflector_po_grid_reset();
  parallelogram_grid_reset();
  parallelogram_shadow_reset();
  scatterer_rays_reset();
  reflector_shadow_reset();
  reflector_gtd_reset();
}

// The flag starts false, so a query that leaves it alone reads as incomplete.
bool ScatTest::complete(const std::string& name) {
  bool flag = false;
  objman::om_is_complete(number_of(name), flag);
  return flag;
}

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs three
// times in "aaaa". An empty part gives the text length plus one.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace vexil::scatterers::test
