// tests/scatterers/scatterers_support.cpp — the scatterer tests' fixture. The
// basic fixture is compiled in here as well, so that both folders share one.
#include "scatterers_support.hpp"

#include "basic/basic_support.cpp"  // NOLINT: the shared fixture of tests/basic
#include "basic/surface.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/rim.hpp"

namespace vexil::scatterers::test {

void ScatTest::SetUp() {
  BasicTest::SetUp();
  basic::surface_reset_records();
  rim_reset_records();
}

bool ScatTest::complete(const std::string& name) {
  bool flag = false;
  objman::om_is_complete(number_of(name), flag);
  return flag;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace vexil::scatterers::test
