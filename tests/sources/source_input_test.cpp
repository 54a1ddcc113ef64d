// The word attributes of the source kinds through read_choice: the echo line
// in each of its forms with and without the empty lines around it, the word
// cut to a width before it is matched, the code of the matching choice and the
// reasons of a word that is none of the choices and of a missing attribute.
#include "sources/source_input.hpp"

#include <gmock/gmock.h>

#include <string>

#include "objio/attribute_getters.hpp"
#include "sources/source.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys ()\n";

constexpr Choice kAxes[] = {{"x", 1}, {"y", 2}, {"z", 3}};
constexpr Choice kTypes[] = {{"electric", 1}, {"magnetic", 2}};

class SourceInput : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
  }
  // The attribute tree of a dipole with the given attributes (its set may
  // refuse them; the tree keeps what was given).
  objio::object_structure& dipole_tree(const std::string& name, const std::string& more) {
    load_objects(name + " hertzian_dipole (frequency: ref(f10), coor_sys: ref(cs), " + more + ")");
    int slot = 0;
    SourceRecord* record = source_record_of(number_of(name), slot);
    EXPECT_NE(record, nullptr) << terminal();
    return record->attributes;
  }
};

TEST_F(SourceInput, ReadChoiceEchoesMatchesAndRefuses) {
  const ChoiceRead given{"orientation", " The orientation is along : ", "no axis"};
  const ChoiceRead right{.attribute = "orientation",
                         .label = " Axis : ",
                         .no_choice = "no axis",
                         .echo = ChoiceRead::given_right,
                         .blank_before = false};
  const ChoiceRead lowered{.attribute = "orientation",
                           .label = " axis : ",
                           .no_choice = "no axis",
                           .echo = ChoiceRead::lowered,
                           .blank_before = false,
                           .blank_after = true};
  const ChoiceRead cut{.attribute = "dipole_type",
                       .label = " type : ",
                       .no_choice = "no type",
                       .echo = ChoiceRead::lowered,
                       .blank_before = false,
                       .width = 8};
  const ChoiceRead uncut{"dipole_type", " The dipole type is : ", "no type"};
  struct Row {
    const char* attributes;
    const ChoiceRead* spec;
    bool axes;
    int status;
    const char* word;    // lower case, cut
    int code;            // -1: left as it was
    const char* lines;   // the result file after the read
    const char* reason;  // "" on success
  };
  const Row rows[] = {
      {"orientation: Y", &given, true, 0, "y", 2, " \n  The orientation is along : Y\n", ""},
      {"orientation: w", &given, true, 1, "w", -1, " \n  The orientation is along : w\n", "no axis"},
      {"orientation: Z", &right, true, 0, "z", 3, "  Axis : Z\n", ""},
      {"orientation: X", &lowered, true, 0, "x", 1, "  axis : x\n \n", ""},
      {"dipole_type: Electrical", &cut, false, 0, "electric", 1, "  type : electric\n", ""},
      {"dipole_type: Electrical", &uncut, false, 1, "electrical", -1,
       " \n  The dipole type is : Electrical\n", "no type"},
      {"dipole_type: MAGNETIC", &uncut, false, 0, "magnetic", 2, " \n  The dipole type is : MAGNETIC\n", ""},
  };
  int index = 0;
  for (const Row& row : rows) {
    const std::string name = "d" + std::to_string(index++);
    objio::object_structure& tree = dipole_tree(name, row.attributes);
    result();
    std::string word, reason;
    int code = -1;
    const int status = row.axes ? read_choice(tree, *row.spec, kAxes, word, code, reason)
                                : read_choice(tree, *row.spec, kTypes, word, code, reason);
    EXPECT_EQ(status, row.status) << row.attributes;
    EXPECT_EQ(word, row.word) << row.attributes;
    EXPECT_EQ(code, row.code) << row.attributes;
    EXPECT_EQ(result(), row.lines) << row.attributes;
    EXPECT_EQ(reason, row.reason) << row.attributes;
  }
}

TEST_F(SourceInput, ReadChoiceOfAnAttributeThatCannotBeReadGivesItsReason) {
  objio::object_structure& tree = dipole_tree("d", "orientation: x");
  result();
  const ChoiceRead spec{.attribute = "no_such_attribute",
                        .label = " Axis : ",
                        .no_choice = "no axis",
                        .read_failed = "Error returned from subroutine"};
  std::string word, reason;
  int code = -1;
  EXPECT_EQ(read_choice(tree, spec, kAxes, word, code, reason), 1);
  EXPECT_EQ(reason, "Error returned from subroutine");
  EXPECT_EQ(code, -1);
  EXPECT_EQ(result(), "");  // nothing echoed
}

TEST(SourceInputChoices, PolarisationCodes) {
  const std::string words[] = {"linear_x", "linear_y", "rhc", "lhc"};
  int expected = 1;
  for (const std::string& word : words) {
    bool found = false;
    for (const Choice& choice : kPolarisationChoices) {
      if (word == choice.word) {
        EXPECT_EQ(choice.code, expected) << word;
        found = true;
      }
    }
    EXPECT_TRUE(found) << word;
    ++expected;
  }
}

}  // namespace
}  // namespace vexil::sources::test
