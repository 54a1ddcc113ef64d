// tests/fieldout/fieldout_support.hpp — set-up of the field output tests: the
// class-module harness of tests/basic with fresh field storage records and a
// fresh field record of the module.
#pragma once
#include <filesystem>
#include <string>

#include "basic/basic_support.hpp"

namespace vexil::fieldout::test {

using basic::test::load_objects;
using basic::test::number_of;
using basic::test::send;

// The whole file, byte for byte ("" when missing).
std::string read_text(const std::filesystem::path& path);

class FieldoutTest : public basic::test::BasicTest {
 protected:
  void SetUp() override;
  // Slot of a field storage object (0 when it has none).
  int slot_of(const std::string& name);
};

}  // namespace vexil::fieldout::test
