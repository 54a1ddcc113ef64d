// tests/sources/sources_support.hpp — set-up of the source tests: the class-module
// harness of tests/basic (kernel classes, registry, object loading, captures)
// with fresh source records, field records for the tests and the analytic
// constants the checks use.
#pragma once
#include <complex>
#include <string>

#include "basic/basic_support.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::sources::test {

using basic::test::load_objects;
using basic::test::number_of;
using basic::test::send;

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kLight = 299792458.0;

// A record of n points with E and H cleared: near/far code, E/H code 3, aux
// vectors when n_aux > 0.
fieldlib::field_type make_record(int n, int near_far, int n_aux = 0);
// A record of n points spread over directions (near_far 2) or over positions
// within a few centimetres of the origin (near_far 1), for comparing loops.
fieldlib::field_type spread_record(int n, int near_far);

class SourcesTest : public basic::test::BasicTest {
 protected:
  static void SetUpTestSuite();  // kernel classes plus tests/sources/data/source_test_classes.idl
  void SetUp() override;
};

// Forgets the surfaces, rims, scatterers and GTD objects of an earlier test,
// with the scatterers' ray, shadow and GTD caches.
void reset_gtd_models();

}  // namespace vexil::sources::test
