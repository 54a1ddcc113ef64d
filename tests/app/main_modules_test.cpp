// tests/app/main_modules_test.cpp — the start-up registration: the basic
// class modules own their root classes, and a second call changes nothing.
#include "app/main_modules.hpp"

#include <gtest/gtest.h>

#include "basic/coor_sys.hpp"
#include "basic/real_variable.hpp"
#include "basic/surface.hpp"
#include "basic/wavelength.hpp"
#include "objman/class_modules.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::app {
namespace {

TEST(MainModules, BasicClassModulesOwnTheirRootClasses) {
  install_modules();  // the test main did it already: a repeat is harmless
  struct Row {
    const char* root;
    objman::ClassMessageRoutine routine;
  };
  const Row rows[] = {
      {"coor_sys", &basic::coor_sys_message},
      {"surface", &basic::surface_message},
      {"wavelength", &basic::wavelength_message},
      {"real_variable", &basic::real_variable_message},
      {"scatterer", &scatterers::scatterer_message},
      {"rim", &scatterers::rim_message},
      {"no_such_root", nullptr},  // no module: foreign
      {"paraboloid", nullptr},  // a kind below "surface", not a root
  };
  for (const Row& row : rows) EXPECT_EQ(objman::om_class_module(row.root), row.routine) << row.root;
}

}  // namespace
}  // namespace vexil::app
