// tests/sources/sources_support.cpp — the class-module harness of tests/basic
// compiled into the source tests, and the source set-up on top of it.
#include "sources_support.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include "basic/basic_support.cpp"  // the shared harness itself, not a copy
#include "classdef/idl_query.hpp"
#include "basic/surface.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/source.hpp"

namespace vexil::sources::test {

fieldlib::field_type make_record(int n, int near_far, int n_aux) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, n, n_aux > 0);
  r.n_points = n;
  r.near_far_flag = near_far;
  r.n_aux = n_aux;
  r.e_h = 3;
  return r;
}

// Depends only on the index and holds no random numbers, so two calls with equal arguments give
// identical points and loop results can be compared directly.
fieldlib::field_type spread_record(int n, int near_far) {
  fieldlib::field_type r = make_record(n, near_far);
  for (int i = 0; i < n; ++i) {
    const double t = 3e-4 * i, p = 0.0017 * i;
    // Code 2 gives unit vectors at polar angle t and azimuth p: i = 1000 has t = 0.3 and p = 1.7
    // rad. Other codes give positions whose z cycles through 0 to 0.049 every 50 points.
    r.points[i] = near_far == 2 ? core::Vec3{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)}
                                : core::Vec3{0.01 * std::sin(p), 0.02 * std::cos(t), 0.001 * (i % 50)};
  }
  return r;
}

// GoogleTest runs this once for each suite using the fixture, so derived fixtures such as
// FeedPower and SweField each parse the definitions again.
void SourcesTest::SetUpTestSuite() {
  std::ifstream in(std::string(VEXIL_TEST_DATA) + "/sources/data/source_test_classes.idl");
  std::stringstream extra;
  extra << in.rdbuf();
  ASSERT_EQ(classdef::idl_parse_string(basic::test::basic_class_definitions() + extra.str()), 0);
}

void SourcesTest::SetUp() {
  BasicTest::SetUp();
  // These calls reset state held outside the fixture object, which a fresh fixture per test would
  // not clear.
  source_reset_records();
  source_fail_create_after(0);
}

// SetUp does not call this; a test that needs these records cleared calls it itself.
void reset_gtd_models() {
  basic::surface_reset_records();
  scatterers::rim_reset_records();
  scatterers::scatterer_reset_records();
  scatterers::scatterer_rays_reset();
  scatterers::reflector_shadow_reset();
  scatterers::reflector_gtd_reset();
  gtd_reset_records();
}

}  // namespace vexil::sources::test
