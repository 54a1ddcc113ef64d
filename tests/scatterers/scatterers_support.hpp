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

// Number of times part occurs in text.
int count_of(const std::string& text, const std::string& part);

}  // namespace vexil::scatterers::test
