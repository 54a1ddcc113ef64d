// Text search through the lines of a file, and the EDI file check.
#include "edx/edi_text_check.hpp"

#include "edx/kal_edi_files.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;

class EdiTextCheck : public edi_test::EdiFiles {};

TEST_F(EdiTextCheck, EdiFilesAndOthers) {
  int d = -1, status = 9;
  std::string comment = "check";
  kal_edi_new_file(d, "field.edi", comment, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(edi_test::close(d), 0);
  // A cut file of the field library: text lines of numbers.
  edi_test::write_bytes("field.cut", "Field data\n   0.0000000000E+00   0.0000000000E+00  3  0  2  1\n");
  edi_test::write_bytes("empty.txt", "");
  struct Row { std::string file; int result; bool found; } rows[] = {
      {"field.edi", 0, true}, {"field.cut", 0, false}, {"empty.txt", 0, false},
      {"missing.edi", 1, false}, {"", 1, false}};
  for (const Row& r : rows) {
    bool found = !r.found;
    EXPECT_EQ(edi_file_check(r.file, found), r.result) << r.file;
    EXPECT_EQ(found, r.found) << r.file;
  }
}

TEST_F(EdiTextCheck, TextsAcrossLongLines) {
  // The text straddles the end of the first 80-character piece of a long line.
  const std::string line = std::string(76, '.') + "NEEDLE" + std::string(200, '.');
  edi_test::write_bytes("long.txt", "first\n" + line + "\nNEEDLE again\nlast without end");
  struct Row { std::string text; int result; bool found; } rows[] = {
      {"NEEDLE", 0, true}, {"first", 0, true}, {"without end", 0, true}, {"needle", 0, false},
      {"NEEDLE!", 0, false}, {"", 0, false}};
  for (const Row& r : rows) {
    bool found = !r.found;
    EXPECT_EQ(find_string_in_file("long.txt", r.text, found), r.result) << "[" << r.text << "]";
    EXPECT_EQ(found, r.found) << "[" << r.text << "]";
  }
}

}  // namespace
