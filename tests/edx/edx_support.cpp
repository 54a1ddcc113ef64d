// tests/edx/edx_support.cpp — the EDI and basic-class test helpers compiled
// once more for this folder, and the golden files of the EDX tests.
#include "edx_support.hpp"

#include "EDI/edi_support.cpp"
#include "basic/basic_support.cpp"
#include "core/machine.hpp"

namespace edx_test {
std::string user_name() {
  std::string name;
  int status = 0;
  vexil::core::kal_get_username(name, status);
  return name;
}

std::string golden(const std::string& name) {
  std::string text = edi_test::read_bytes(std::string(VEXIL_TEST_DATA) + "/edx/data/" + name);
  const std::string mark = "@USER@";
  for (std::size_t p; (p = text.find(mark)) != std::string::npos;) text.replace(p, mark.size(), user_name());
  return text;
}
}  // namespace edx_test
