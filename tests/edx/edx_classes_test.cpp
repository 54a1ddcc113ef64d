// The EDX class model: table size and room, lookups by code and synonym,
// sub-classes, inherited attributes, name lookups, scan axes and the dump.
#include "edx/edx_classes.hpp"

#include <fstream>
#include <sstream>

#include "edx/edx_errors.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;

class EdxClasses : public edi_test::EdiFiles {
 protected:
  void SetUp() override {
    EdiFiles::SetUp();
    ASSERT_EQ(edx_load_classes(), 0);
  }
};

TEST_F(EdxClasses, SeventyThreeClassesInRoomEightyBuiltOnce) {
  EXPECT_EQ(edx_class_count(), 73);
  EXPECT_EQ(edx_class_room(), 80);
  EXPECT_EQ(edx_load_classes(), 0);
  EXPECT_EQ(edx_class_count(), 73);
  // Table order: first, the end of the axes, the field kinds, last.
  EXPECT_EQ(edx_class_at(1).code, 4);
  EXPECT_EQ(edx_class_at(20).code, 25);
  EXPECT_EQ(edx_class_at(61).code, 83);
  EXPECT_EQ(edx_class_at(62).code, 85);
  EXPECT_EQ(edx_class_at(70).code, 84);
  EXPECT_EQ(edx_class_at(73).code, 87);
  EXPECT_EQ(edx_error_buffer_count(), 0);  // every parent of the table is a class
}

TEST_F(EdxClasses, FindByCodeOrSynonym) {
  struct Row { int code; int result; std::string name; } rows[] = {
      {142, 0, "ScanRange:ThetaPhi"}, {28, 0, "ScanRange:ThetaPhi"}, {153, 0, "ScanRange:Spectral"},
      {146, -1, ""}, {154, -1, ""}, {157, -1, ""}, {161, -1, ""}, {58, -1, ""}, {132, -1, ""}, {102, -1, ""}};
  for (const Row& r : rows) {
    int position = -5;
    EXPECT_EQ(edx_class_find(r.code, position), r.result) << r.code;
    if (r.result == 0)
      EXPECT_EQ(edx_name(edx_class_at(position).code), r.name) << r.code;
    else
      EXPECT_EQ(position, 0) << r.code;
  }
}

TEST_F(EdxClasses, DirectSubClassesOnly) {
  struct Row { int code, parent; bool marker, expected; } rows[] = {
      {142, 27, false, true}, {27, 27, false, false}, {27, 27, true, true}, {97, 83, false, false},
      {85, 83, false, true},  {84, 83, false, true},  {19, 18, false, true}, {86, 96, false, true},
      {28, 39, false, false}, {58, 58, true, false},  // no class 58: false even with the marker
  };
  for (const Row& r : rows) EXPECT_EQ(edx_is_subclass(r.code, r.parent, r.marker), r.expected) << r.code << " " << r.parent;
  const EdxClass& scan = edx_class_at(21);
  EXPECT_EQ(scan.subclasses, (std::vector<int>{28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 88, 89, 90, 91}));
  EXPECT_EQ(edx_register_sub_class(27, 160), 0);  // a sixteenth is ignored
  EXPECT_EQ(edx_class_at(21).subclasses.size(), 15u);
  EXPECT_EQ(edx_register_sub_class(160, 27), -1);
  int p = 0;
  ASSERT_EQ(edx_class_find(39, p), 0);
  EXPECT_EQ(edx_class_at(p).subclasses, (std::vector<int>{40, 41, 42, 43, 92, 93, 94, 95, 44, 45}));
}

TEST_F(EdxClasses, AttributesInheritedThroughTheFirstColon) {
  struct Row { int code, attribute, result, value; } rows[] = {
      {85, 79, 0, 80}, {97, 77, 0, 82}, {84, 81, 0, 4}, {83, 77, 0, 82}, {4, 2, -1, 0}, {85, 2, -1, 0},
      {160, 79, -1, 0}};
  for (const Row& r : rows) {
    int value = -9;
    EXPECT_EQ(edx_class_find_attribute(r.code, r.attribute, value), r.result) << r.code;
    EXPECT_EQ(value, r.value) << r.code;
  }
}

TEST_F(EdxClasses, NamesAndScanAxes) {
  struct Row { std::string name; int code; } rows[] = {
      {"Unit", 2}, {"unit", 0}, {" ", 1}, {"ScanRange:2D:KalmoElevationAzimuth", 157}, {"Field:Far   ", 85},
      {"+j \\omega t", 80}, {"\\theta", 119}, {"NoSuchName", 0}};
  for (const Row& r : rows) EXPECT_EQ(edx_names_index(r.name), r.code) << r.name;
  std::string name = "x";
  EXPECT_EQ(edx_names_get(162, name), -1);
  EXPECT_EQ(name, "");
  EXPECT_EQ(edx_names_get(97, name), 0);
  EXPECT_EQ(name, "Field:RadiationPattern");
  EXPECT_EQ(edx_var_name(28), "ScanRange_2D");
  EXPECT_EQ(edx_var_name(106), "Beam_Phi");
  EXPECT_EQ(edx_var_name(27), "");
  struct Scan { int code; bool scan; } scans[] = {{20, true}, {141, true}, {19, true}, {12, true}, {59, true},
                                                  {18, false}, {58, false}, {4, false}, {28, false}};
  for (const Scan& s : scans) EXPECT_EQ(is_scan_class(s.code), s.scan) << s.code;
}

TEST_F(EdxClasses, DumpOfFieldFar) {
  ASSERT_EQ(edx_write_classes(), 0);
  std::ifstream in("EDX_CLASSES.TXT");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto at = std::find(lines.begin(), lines.end(), "Class: Field:Far");
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {
      "Class: Field:Far",  "No. subclasses :  0",         "No. attributes :  0", "No. domains    :  0",
      "No. components :  0", "No. references :  1", "To Field:RadiationPattern", std::string(41, '=')};
  ASSERT_GE(lines.end() - at, 8);
  EXPECT_EQ(std::vector<std::string>(at, at + 8), expected);
  // A projection class lists its fixed values; a component class its types.
  std::ostringstream all;
  for (const std::string& l : lines) all << l << '\n';
  EXPECT_NE(all.str().find("Class: ProjectionComponents:Ludwig3\nNo. subclasses :  0\nNo. attributes :  0\n"
                           "No. domains    :  0\nNo. components :  0\nNo. references :  0\n"
                           "Fixed values :  3\nx1\nx2\nr\n"),
            std::string::npos);
  EXPECT_NE(all.str().find("Class: Field:RadiationPattern\nNo. subclasses :  0\nNo. attributes :  0\n"
                           "No. domains    :  5\nNo. components :  1\n(No component name)\n"
                           "   EDI type :  10\n   Dimension:   5\nNo. references :  0\n"),
            std::string::npos);
}

}  // namespace
