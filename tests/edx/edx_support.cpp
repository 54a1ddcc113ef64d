// tests/edx/edx_support.cpp — the EDI and basic-class test helpers compiled
// once more for this folder, and the golden files of the EDX tests.
#include "edx_support.hpp"

#include "EDI/edi_support.cpp"
#include "basic/basic_support.cpp"
#include "core/machine.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"

namespace edx_test {
void EdxFieldTest::SetUp() {
  BasicTest::SetUp();
  files_.SetUp();
  ASSERT_EQ(vexil::basic::test::load_objects(
                "f frequency_range(frequency_range: struct(start: 10 GHz, end: 11 GHz, number_of_frequencies: 2))"),
            0);
  ASSERT_EQ(vexil::edx::edx_load_classes(), 0);
  vexil::edx::edivarutilerrbufreset();
}

void EdxFieldTest::TearDown() {
  files_.TearDown();
  BasicTest::TearDown();
}

vexil::fieldlib::edi_data EdxFieldTest::far_cut(const std::string& tag) const {
  vexil::fieldlib::edi_data e;
  e.frequency = vexil::basic::test::number_of("f");
  e.field_tag = tag;
  e.far_field = true;
  e.i_scan = {12, 13, 0};
  e.s_np = {3, 2, 0};
  e.s_start_edx = {-10, 0, 0};
  e.s_end_edx = {10, 90, 0};
  e.i_scanr_class = 28;
  e.i_polrz_class = 53;
  e.i_cmpnt_class = 97;
  return e;
}

vexil::fieldlib::edi_data EdxFieldTest::near_beams(const std::string& tag) const {
  vexil::fieldlib::edi_data e = far_cut(tag);
  e.far_field = false;
  e.i_scan = {7, 8, 9};
  e.s_np = {2, 2, 2};
  e.s_start_edx = {0, 0, 0};
  e.s_end_edx = {1, 1, 1};
  e.i_scanr_class = 32;
  e.i_polrz_class = 50;
  e.i_cmpnt_class = 132;
  e.beam_pointing_present = true;
  e.i_bmpt_class = 41;
  e.n_beams = 2;
  e.beam_pointing = std::vector<double>{1, 2, 10, 20};  // first coordinates, then second ones
  return e;
}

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
