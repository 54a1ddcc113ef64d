// tests/fieldout/fieldout_support.cpp — the class-module harness of tests/basic
// compiled into the field output tests, and their own set-up.
#include "fieldout_support.hpp"

#include "basic/basic_support.cpp"  // the shared harness itself, not a copy
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "sources/source.hpp"

namespace vexil::fieldout::test {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void FieldoutTest::SetUp() {
  BasicTest::SetUp();
  field_storage_reset_records();
  field_storage_data_reset();
  sources::source_reset_records();
}

int FieldoutTest::slot_of(const std::string& name) {
  int slot = 0;
  return field_storage_record_of(number_of(name), slot) != nullptr ? slot : 0;
}

}  // namespace vexil::fieldout::test
