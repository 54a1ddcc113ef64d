// tests/scatterers/scatterers_support.hpp — fixture of the scatterer and rim
// tests: the basic class-module fixture (kernel class definitions, fresh
// registry, captured terminal and result file, objects read from object-file
// text) with the scatterer, rim and surface records freed as well.
#pragma once
#include <string>

#include "basic/basic_support.hpp"

namespace vexil::scatterers::test {

using basic::test::load_objects;
using basic::test::number_of;
using basic::test::send;

class ScatTest : public basic::test::BasicTest {
 protected:
  void SetUp() override;
  // Completeness of the named object in the registry.
  static bool complete(const std::string& name);
};

// A model of the reflector tests: coordinate systems "cs" (global axes) and
// "moved" (shifted and turned), the paraboloids "dish" (f = 1 m) and "flat"
// (f = 1e12 m: heights and slopes below 1e-12 on these rims), the rims
// "circle" (radius 1 m), "ellipse" (2 m by 1 m) and "box" (3 m by 1 m).
extern const char* const kModel;

// Number of times part occurs in text.
int count_of(const std::string& text, const std::string& part);

}  // namespace vexil::scatterers::test
