// Spherical cut objects: creation defaults, the common attributes (file name
// rule, format, comment), the range rules (rounding, refused and oversized
// counts), completeness, messages and slots.
#include "fieldout/field_storage.hpp"

#include <gmock/gmock.h>

#include "fieldout/cut.hpp"
#include "fieldout_support.hpp"
#include "objman/obj_table.hpp"

namespace vexil::fieldout::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Fixture for tests that look at the stored record of a cut object after loading its text; the
// coordinate system cs is there for objects that refer to it.
class CutObject : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    ASSERT_EQ(load_objects("cs coor_sys ()"), 0);
  }
  // Dereferences the slot's record unchecked, so the named object must already exist. cut() relies
  // on this too and also needs cut_rec to be set.
  FieldStorageRecord& record(const std::string& name) { return *field_storage_record_at(slot_of(name)); }
  CutRecord& cut(const std::string& name) { return *record(name).cut_rec; }
  bool complete(const std::string& name) {
    // Starts false, so a query that leaves the flag alone counts as incomplete.
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
};

TEST_F(CutObject, CreationDefaults) {
  ASSERT_EQ(load_objects("c1 spherical_cut ()"), 0) << terminal();
  const CutRecord& c = cut("c1");
  EXPECT_EQ(c.cut_type, 1);
  EXPECT_EQ(c.theta_start, 0.0);
  EXPECT_EQ(c.theta_end, 1.0);
  // A count of -1 marks a range that has not been given, which is one reason the new object is not
  // complete although its theta limits have defaults.
  EXPECT_EQ(c.n_theta, -1);
  EXPECT_EQ(c.n_phi, -1);
  const FieldStorageRecord& r = record("c1");
  EXPECT_EQ(r.comment_text, "Field data in cuts");
  EXPECT_EQ(r.polarisation_code, 3);
  EXPECT_EQ(r.format_code, 2);
  EXPECT_EQ(r.kind_codes, (std::vector<int>{2, 2}));
  EXPECT_EQ(r.stored_field.near_far_flag, 2);
  EXPECT_FALSE(complete("c1"));
  // "set" recomputes the EDX classes also for a kalmo file.
  EXPECT_EQ(r.edi_desc.i_scanr_class, 28);
  EXPECT_TRUE(r.edi_desc.far_field);
}

TEST_F(CutObject, DefaultFileNames) {
  // Rows: object text, expected output file after the default-name rule.
  struct Row { const char* object; const char* file; } rows[] = {
      {"c1 spherical_cut (file_format: kalmo)", "c1.cut"},
      {"c1 spherical_cut (file_format: EDX)", "c1.edx"},
      {"c1 spherical_cut (file_format: edi)", "c1.edx"},
      {"c1 spherical_cut (file_format: kalmo, file_name: \"my file.cut\")", "my file.cut"},
      {"c1 spherical_cut (file_name: \"  \")", "c1.cut"},
  };
  for (const Row& row : rows) {
    // c1 is never deleted between rows, so each load updates the same object. The last row gives
    // no format and keeps kalmo from the row before, while its blank file name replaces "my
    // file.cut" and brings the default rule back.
    ASSERT_EQ(load_objects(row.object), 0) << terminal();
    FieldStorageRecord& r = record("c1");
    // Only a derived name is rebuilt; a name given in the object text has to stay as written.
    if (r.default_name) {
      ASSERT_EQ(field_storage_data_default_file_name(r), 0);
    }
    EXPECT_EQ(r.output_file, row.file) << row.object;
  }
  // A rename changes the derived name at the next use.
  ASSERT_EQ(objman::om_set_name(number_of("c1"), "renamed"), 0);
  // The object no longer goes by c1, but its record is still in slot 1, the first one handed out.
  FieldStorageRecord& r = *field_storage_record_at(1);
  ASSERT_EQ(field_storage_data_default_file_name(r), 0);
  EXPECT_EQ(r.output_file, "renamed.cut");
}

TEST_F(CutObject, CommonAttributesAndTheirRefusals) {
  ASSERT_EQ(load_objects("c1 spherical_cut (file_format: EDX)"), 0);
  EXPECT_THAT(result(), HasSubstr(" \n  The file format is : EDX\n"));
  EXPECT_EQ(load_objects("c1 spherical_cut (file_format: binary)"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Wrong file_format definition"));
  EXPECT_EQ(record("c1").format_code, 1);  // the earlier choice stays
  const std::string long_comment(150, 'x');
  ASSERT_EQ(load_objects("c1 spherical_cut (comment: \"" + long_comment + "\")"), 0);
  // The 150 characters are cut to 132 without the load being refused.
  EXPECT_EQ(record("c1").comment_text, std::string(132, 'x'));
  // Unknown message: one FATAL.
  EXPECT_EQ(send("c1", "get_nothing"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal message"));
}

TEST_F(CutObject, RangeCounts) {
  // Rows: count text, stored count (0: refused), the refusal, the echoed count.
  // A count of 2^31 or more is refused as too large (it was "Invalid theta
  // range"); a count wider than the echo's six columns is echoed in full (it
  // was "******"), narrower ones as before.
  const char* too_large = " The point count of theta_range is too large";
  // Counts round to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  // The last row rounds up to 2147483648, one more than a 32-bit int holds, so it is refused as
  // too large.
  struct Row { const char* np; int n; const char* message; const char* echo; } rows[] = {
      {"2.5", 3, "", "points     3\n"},
      {"3.49", 3, "", "points     3\n"},
      {"1", 1, "", "points     1\n"},
      {"999999", 999999, "", "points999999\n"},
      {"1000000", 1000000, "", "points1000000\n"},
      {"0.4", 0, " Invalid theta range", "points     0\n"},
      {"-2.5", 0, " Invalid theta range", "points    -3\n"},
      {"-1e12", 0, " Invalid theta range", ""},
      {"1e12", 0, too_large, ""},
      {"2147483648", 0, too_large, ""},
      {"2147483647.5", 0, too_large, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.np);
    const std::string text = std::string("c1 spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: ") +
                             row.np + "), phi_range: struct(start: 0, end: 90, np: 1))";
    const int failed = load_objects(text);
    const std::string t = terminal();
    if (row.n > 0) {
      EXPECT_EQ(failed, 0) << t;
      EXPECT_EQ(cut("c1").n_theta, row.n);
      EXPECT_TRUE(complete("c1"));
    } else {
      EXPECT_EQ(failed, 1);
      EXPECT_THAT(t, HasSubstr(row.message));
      EXPECT_FALSE(complete("c1"));
    }
    const std::string log = result();
    // A refused count that fits an int, such as 0 or -3, is still echoed. An empty echo stands for
    // a count outside that range, for which no theta line may appear at all.
    if (*row.echo != '\0') {
      EXPECT_THAT(log, HasSubstr(std::string(" Theta range : start   0.00000    end 180.00000    ") + row.echo));
    } else {
      EXPECT_THAT(log, Not(HasSubstr(" Theta range :")));
    }
    // Removes the object so that a count stored for one row cannot make the next row's object look
    // complete.
    ASSERT_EQ(send("c1", "delete"), 0) << terminal();
  }
  // Each count fits, the product does not: refused, never wrapped.
  EXPECT_EQ(load_objects("c1 spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: 50000), "
                         "phi_range: struct(start: 0, end: 90, np: 50000))"),
            1);
  // 50000 x 50000 is 2500000000, above the int limit of 2147483647, although either count alone is
  // accepted.
  EXPECT_THAT(terminal(), HasSubstr(" The point count of theta_range times phi_range is too large"));
  EXPECT_FALSE(complete("c1"));
}

TEST_F(CutObject, CompletenessAndReferences) {
  ASSERT_EQ(load_objects("c1 spherical_cut (theta_range: struct(start: 0, end: 180, np: 181), "
                         "phi_range: struct(start: 0, end: 90, np: 3))"),
            0);
  EXPECT_FALSE(complete("c1"));  // no coordinate system
  EXPECT_EQ(load_objects("c1 spherical_cut (coor_sys: ref())"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Missing value in attribute \"coor_sys\"."));
  // Only the reference is given here; the ranges from the first load are still stored, and
  // together they make the object complete.
  ASSERT_EQ(load_objects("c1 spherical_cut (coor_sys: ref(cs))"), 0);
  EXPECT_TRUE(complete("c1"));
  struct Row { const char* attribute; const char* text; } rows[] = {
      {"polarisation: elliptic", " Invalid polarisation"},
      {"e_h: b_field", " Invalid e_h"},
      {"cut_type: radial", " Invalid cut_type"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(load_objects(std::string("c1 spherical_cut (") + row.attribute + ")"), 1) << row.attribute;
    EXPECT_THAT(terminal(), HasSubstr(row.text));
    // A refused value leaves the object incomplete even though it was complete before the loop and
    // its ranges and reference are untouched.
    EXPECT_FALSE(complete("c1"));
  }
  // Valid values for the three refused attributes restore completeness. Keywords match in any
  // letter case, and the polarisation name is stored in lower case.
  ASSERT_EQ(load_objects("c1 spherical_cut (polarisation: Theta_Phi, e_h: H_FIELD, cut_type: conical)"), 0);
  const FieldStorageRecord& r = record("c1");
  EXPECT_EQ(r.polarisation_code, 1);
  EXPECT_EQ(r.polarisation_name, "theta_phi");
  EXPECT_EQ(r.e_h, 2);
  // The choice of field is held both in the record and in its stored field, and the two must
  // agree.
  EXPECT_EQ(r.stored_field.e_h, 2);
  EXPECT_EQ(cut("c1").cut_type, 2);
  EXPECT_TRUE(complete("c1"));
}

TEST_F(CutObject, SlotsGrowByTwentyAndAreReused) {
  std::string text;
  // Twenty objects fill the first block of slots exactly, so the next one, c21, forces the growth
  // to 40. The coordinate system takes no slot, as c21 landing in slot 21 shows.
  for (int i = 1; i <= 20; ++i) text += "c" + std::to_string(i) + " spherical_cut ()\n";
  ASSERT_EQ(load_objects(text), 0);
  EXPECT_EQ(field_storage_max_pointers(), 20);
  ASSERT_EQ(load_objects("c21 spherical_cut ()"), 0);
  EXPECT_EQ(field_storage_max_pointers(), 40);
  EXPECT_EQ(slot_of("c21"), 21);
  ASSERT_EQ(send("c3", "delete"), 0);
  ASSERT_EQ(load_objects("c22 spherical_cut ()"), 0);
  // The slot freed by deleting c3 is taken before the unused ones from 22 on, so a slot number
  // does not identify an object once it has been deleted.
  EXPECT_EQ(slot_of("c22"), 3);
}

}  // namespace
}  // namespace vexil::fieldout::test
