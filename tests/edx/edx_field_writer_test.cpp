// The EDX variables of one complex field: the far-field cut set (golden
// document), near fields with beams and both components, and each failure.
#include "edx/edx_field_writer.hpp"

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "core/cps.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;
using vexil::fieldlib::edi_data;

// Fixture that hands a test one newly created file, with its handle in d_. The helpers variables()
// and refs() look at whatever file d_ names at that moment, so a test that works on a second file
// has to put that handle into d_ first.
class EdxFieldWriter : public edx_test::EdxFieldTest {
 protected:
  void SetUp() override {
    EdxFieldTest::SetUp();
    ASSERT_EQ(edi_test::open(d_, "field.edi", "new"), 0);
  }
  // A test that closes its file itself must set d_ to -1, or the handle would be closed a second
  // time here. The modified flag is cleared before the close, so a file left half built by a
  // failure case is closed as an unchanged one.
  void TearDown() override {
    if (d_ >= 0) {
      if (EDI::File* f = EDI::flat::file_of(d_)) f->modified = false;
      edi_test::close(d_);
    }
    EdxFieldTest::TearDown();
  }
  int d_ = -1;

  edi_data near_beams() const { return EdxFieldTest::near_beams("N1"); }
  // The count goes in as 0, leaving no room for entries, so the tiny name and length buffers
  // suffice; the count that comes back is the result.
  int variables() {
    int count = 0, cut = 0, lens[1];
    char names[8];
    edi_var_list(&d_, &count, names, lens, &cut, 8);
    return count;
  }
  // Names arrive in fixed slots of 64 characters without terminators, so lens gives the length to
  // cut: entry 2 starts at character 128. There is room for 12 references, so the queried field
  // must not have more.
  std::vector<std::string> refs(const std::string& name) {
    int count = 12, lens[12], cut = 0;
    std::string slots(12 * 64, ' ');
    edi_var_query_refs(&d_, name.data(), &count, slots.data(), lens, &cut, static_cast<int>(name.size()), 64);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(slots.substr(static_cast<std::size_t>(i) * 64, static_cast<std::size_t>(lens[i])));
    return out;
  }
  std::string error() { return vexil::core::trim_right(edx_error_msg_get()); }
};

TEST_F(EdxFieldWriter, FarFieldCutGolden) {
  // n is the domain capacity on entry and the number of domains on return, here 6 and then 4. A
  // status of 9 is neither success (0) nor failure (1), so a call that never sets it is noticed.
  int n = 6, status = 9;
  std::vector<int> sizes, classes;
  std::vector<std::string> domains;
  std::string e_name;
  edx_make_cmplx_field(d_, far_cut("SpherCut"), n, sizes, domains, classes, e_name, status);
  ASSERT_EQ(status, 0) << error();
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 4), (std::vector<int>{2, 3, 2, 2}));
  EXPECT_EQ(std::vector<std::string>(domains.begin(), domains.begin() + 4),
            (std::vector<std::string>{"SpherCut_Frequency", "SpherCut_Theta", "SpherCut_Phi",
                                      "SpherCut_ProjectionComponents"}));
  EXPECT_EQ(std::vector<int>(classes.begin(), classes.begin() + 4), (std::vector<int>{4, 12, 13, 53}));
  EXPECT_EQ(e_name, "SpherCut_RadiationPattern");
  // Four domains, the scan range, the pattern and the field itself make 7.
  EXPECT_EQ(variables(), 7);
  // Theta and phi are missing from the references because the scan range variable stands in their
  // place.
  EXPECT_EQ(refs("SpherCut_Field"),
            (std::vector<std::string>{"SpherCut_Frequency", "SpherCut_ScanRange_2D", "SpherCut_ProjectionComponents",
                                      "SpherCut_RadiationPattern"}));
  // The file must be closed before its bytes are compared.
  ASSERT_EQ(edi_test::close(d_), 0);
  d_ = -1;
  const std::string doc = edi_test::read_bytes("field.edi");
  EXPECT_EQ(edi_test::expat_check(doc), "");
  EXPECT_EQ(doc, edx_test::golden("far_cut.edi"));
}

TEST_F(EdxFieldWriter, NearFieldWithBeamsAndBothComponents) {
  int n = 6, status = 9;
  std::vector<int> sizes, classes;
  std::vector<std::string> domains;
  std::string e_name, h_name;
  edx_make_cmplx_field(d_, near_beams(), n, sizes, domains, classes, e_name, status, &h_name);
  ASSERT_EQ(status, 0) << error();
  EXPECT_EQ(n, 6);
  // Frequency, three axes, scan range, beam pointing, components, E, H and the field make 10.
  EXPECT_EQ(variables(), 10);
  EXPECT_EQ(sizes, (std::vector<int>{2, 2, 2, 2, 2, 3}));
  EXPECT_EQ(classes, (std::vector<int>{4, 7, 8, 9, 41, 50}));  // the polarisation class is written too
  EXPECT_EQ(refs("N1_Field"), (std::vector<std::string>{"N1_Frequency", "N1_ScanRange_3D", "N1_BeamPointing",
                                                        "N1_ProjectionComponents", "N1_E", "N1_H"}));
  int rank = 8, s[8];
  EXPECT_EQ(edi_var_query(&d_, "N1_H", &rank, s, 4), 0);
  EXPECT_EQ(rank, 6);
  double phis[2];
  const int two = 2, one = 1;
  // Reads two values of the second component, starting at element 1: the phi angles.
  ASSERT_EQ(edi_var_get_doubles(&d_, "N1_BeamPointing", &two, &one, &one, &two, phis, 15), 0);
  EXPECT_EQ(phis[0], 10);
  EXPECT_EQ(phis[1], 20);
  char cls[32];
  int len = 0;
  ASSERT_EQ(edi_var_query_class(&d_, "N1_Field", cls, &len, 8, 32), 0);
  EXPECT_EQ(std::string(cls, static_cast<std::size_t>(len)), "Field:Near");
}

// The expected variable count shows how far a call got, since variables created before a failure
// stay. Missing beam directions stop it after frequency, three axes and scan range (5); a missing
// H name stops it after beam pointing, components and E as well (8). Too small a capacity is
// refused before anything is created (0).
TEST_F(EdxFieldWriter, FailuresAndOtherComponentClasses) {
  struct Row {
    std::string what;
    int capacity;
    std::function<void(edi_data&)> change;
    bool h_name;
    int status, variables;
    std::string error;
  } rows[] = {
      {"pattern in the near field", 6, [](edi_data& e) { e.i_cmpnt_class = 97; }, true, 1, 7,
       "EDI RadiationPattern only if far field: Creation/updating of EDI var. failed!"},
      {"no component array", 6, [](edi_data& e) { e.i_cmpnt_class = 5; }, true, 0, 8, ""},
      {"beam directions missing", 6, [](edi_data& e) { e.beam_pointing.reset(); }, true, 1, 5,
       "Missing beam directions"},
      {"capacity 3", 3, [](edi_data&) {}, true, 1, 0, "DOMAIN buffer too small!"},
      {"capacity below the six domains", 5, [](edi_data&) {}, true, 1, 0, "DOMAIN buffer too small!"},
      {"H name missing", 6, [](edi_data&) {}, false, 1, 8, "Missing argument for H-field component name"},
      {"unknown frequency", 6, [](edi_data& e) { e.frequency = 4711; }, true, 1, 0,
       "Frequency: Creation/updating of EDI var. failed!"},
  };
  for (const Row& r : rows) {
    int d = -1;
    ASSERT_EQ(edi_test::open(d, "case.edi", "new"), 0);
    // Parks the fixture's file in d while the case's file takes its place in d_.
    std::swap(d, d_);
    edi_data e = near_beams();
    r.change(e);
    // A stale line is planted so that the count of 1 below proves the failing call discards
    // earlier messages.
    edivarutilerrbufadd("earlier line");
    int n = r.capacity, status = 9;
    std::vector<int> sizes, classes;
    std::vector<std::string> domains;
    std::string e_name, h_name;
    edx_make_cmplx_field(d_, e, n, sizes, domains, classes, e_name, status, r.h_name ? &h_name : nullptr);
    EXPECT_EQ(status, r.status) << r.what;
    EXPECT_EQ(variables(), r.variables) << r.what;
    if (r.status == 1) {
      EXPECT_EQ(edx_error_buffer_count(), 1) << r.what;  // only the failure's own line
      EXPECT_EQ(error(), r.error) << r.what;
    } else {
      EXPECT_EQ(refs("N1_Field").size(), 4u) << r.what;
    }
    edivarutilerrbufreset();
    // Restores the fixture's file for TearDown; d now holds the case's file, which is closed here.
    std::swap(d, d_);
    if (EDI::File* f = EDI::flat::file_of(d)) f->modified = false;
    EXPECT_EQ(edi_test::close(d), 0);
    terminal();
  }
}

// A tag of blanks counts as no tag and the prefix vanishes, except that the frequency variable
// keeps its underscore.
TEST_F(EdxFieldWriter, BlankTagGivesDefaultNames) {
  int n = 6, status = 9;
  std::vector<int> sizes, classes;
  std::vector<std::string> domains;
  std::string e_name;
  edx_make_cmplx_field(d_, far_cut("          "), n, sizes, domains, classes, e_name, status);
  ASSERT_EQ(status, 0) << error();
  EXPECT_EQ(std::vector<std::string>(domains.begin(), domains.begin() + 3),
            (std::vector<std::string>{"_Frequency", "Theta", "Phi"}));
  EXPECT_EQ(refs("Field"), (std::vector<std::string>{"_Frequency", "ScanRange_2D", "ProjectionComponents",
                                                     "RadiationPattern"}));
}

}  // namespace
