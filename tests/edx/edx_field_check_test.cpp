// Recognition of the field of an existing EDI file: the golden far-field cut
// is accepted; each refusal gives its result and its one message.
#include "edx/edx_field_check.hpp"

#include <functional>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "core/cps.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;

class EdxFieldCheckTest : public edi_test::EdiFiles {
 protected:
  void SetUp() override {
    EdiFiles::SetUp();
    ASSERT_EQ(edx_load_classes(), 0);
  }
  void TearDown() override {
    if (d_ >= 0) {
      if (EDI::File* f = EDI::flat::file_of(d_)) f->modified = false;
      edi_test::close(d_);
    }
    EdiFiles::TearDown();
  }
  // The golden far-field cut, opened.
  void open_golden() {
    edi_test::write_bytes("g.edi", edx_test::golden("far_cut.edi"));
    ASSERT_EQ(edi_test::open(d_, "g.edi", "old"), 0);
  }
  void put_attr(const std::string& v, const std::string& a, const std::string& value) {
    const int one = 1, a_len = static_cast<int>(a.size());
    edi_var_remove_attrs(&d_, v.data(), &one, a.data(), &a_len, static_cast<int>(v.size()), a_len);  // replace
    ASSERT_EQ(edi_var_put_attr(&d_, v.data(), a.data(), value.data(), static_cast<int>(v.size()),
                               static_cast<int>(a.size()), static_cast<int>(value.size())), 0);
  }
  void put_class(const std::string& v, const std::string& c) {
    ASSERT_EQ(edi_var_put_class(&d_, v.data(), c.data(), static_cast<int>(v.size()), static_cast<int>(c.size())), 0);
  }
  void copy_field(const std::string& to, const std::string& cls) {  // a rank-0 container like the field
    const int rank = 0;
    ASSERT_EQ(edi_var_put(&d_, to.data(), &rank, nullptr, static_cast<int>(to.size())), 0);
    put_class(to, cls);
    put_attr(to, "SpaceTypeAxis", "Space");
    put_attr(to, "TimeDependency", "+j \\omega t");
    put_attr(to, "TimeTypeAxis", "Frequency");
    const std::string refs = "SpherCut_FrequencySpherCut_ScanRange_2DSpherCut_ProjectionComponentsSpherCut_RadiationPattern";
    const int lens[4] = {18, 21, 29, 25}, n = 4;
    std::string slots;
    std::size_t at = 0;
    for (int l : lens) {
      std::string s = refs.substr(at, static_cast<std::size_t>(l));
      at += static_cast<std::size_t>(l);
      s.resize(40, ' ');
      slots += s;
    }
    ASSERT_EQ(edi_var_put_refs(&d_, to.data(), &n, slots.data(), lens, static_cast<int>(to.size()), 40), 0);
  }
  int d_ = -1;
};

TEST_F(EdxFieldCheckTest, AcceptsTheWrittenCut) {
  open_golden();
  EdxFieldCheck c;
  c.field_var = " ";
  c.rank = 6;
  EdxCheckAsk ask;
  ask.polarisation = ask.beam_pointing = ask.sampling = ask.complex_values = true;
  ASSERT_EQ(edx_check_field_in_file(d_, c, ask), 0) << edx_error_msg_get();
  EXPECT_TRUE(c.far_field);
  EXPECT_EQ(c.field_var, "SpherCut_Field");
  EXPECT_EQ(c.field_class, 85);
  EXPECT_EQ(c.scan_range_class, 28);
  EXPECT_EQ(c.component_var, "SpherCut_RadiationPattern");
  EXPECT_EQ(c.component_class, 97);
  EXPECT_EQ(c.n_components, 2);
  EXPECT_EQ(c.rank, 4);
  EXPECT_EQ(std::vector<int>(c.sizes.begin(), c.sizes.begin() + 4), (std::vector<int>{2, 3, 2, 2}));
  EXPECT_EQ(c.domains, (std::vector<std::string>{"SpherCut_Frequency", "SpherCut_Theta", "SpherCut_Phi",
                                                 "SpherCut_ProjectionComponents"}));
  EXPECT_EQ(std::vector<int>(c.domain_classes.begin(), c.domain_classes.begin() + 4),
            (std::vector<int>{4, 12, 13, 53}));
  EXPECT_EQ(c.polarisation_class, 53);
  EXPECT_FALSE(c.beam_pointing);
  EXPECT_EQ(c.sampling, 160);
  EXPECT_TRUE(c.complex_values);
}

TEST_F(EdxFieldCheckTest, CasesAndTheirTexts) {
  struct Row {
    std::string what;
    std::function<void()> change;
    int room, result;
    std::string message, field_var;
  } rows[] = {
      {"class in other case", [&] { put_class("SpherCut_Field", "field:far"); }, 6, 0, "", "SpherCut_Field"},
      {"named like the class", [&] { copy_field("Field:Far", ""); put_class("SpherCut_Field", "Other"); }, 6, 0,
       "", "Field:Far"},
      {"A before B", [&] { copy_field("B", "Field:Far"); copy_field("A", "Field:Far"); }, 6, 0, "", "A"},
      {"far before near", [&] { copy_field("AA_near", "Field:Near"); }, 6, 0, "", "SpherCut_Field"},
      {"time dependency", [&] { put_attr("SpherCut_Field", "TimeDependency", "+j/omegat"); }, 6, -1,
       "KALMO fields can't handle value of attribute TimeDependency", ""},
      {"missing attribute",
       [&] {
         const int n = 1, l = 12;
         edi_var_remove_attrs(&d_, "SpherCut_Field", &n, "TimeTypeAxis", &l, 14, 12);
       },
       6, -1, "Missing attribute TimeTypeAxis in EDI varaible SpherCut_Field!", ""},
      {"synonym scan range", [&] { put_class("SpherCut_ScanRange_2D", "ScanRange:2D:Spherical"); }, 6, -1,
       "Field_storage can't handle selected scan_range", ""},
      {"room 3 for rank 4", [] {}, 3, 1, "Provided arrays too small for EDI query.", ""},
      {"no field", [&] { put_class("SpherCut_Field", "Other"); }, 6, -1, "No field found in EDI file", ""},
      {"component class unknown", [&] { put_class("SpherCut_RadiationPattern", "Unknown"); }, 6, -1,
       "Field component class not handled by EDX utility!", ""},
  };
  for (const Row& r : rows) {
    open_golden();
    r.change();
    edivarutilerrbufadd("earlier line");
    EdxFieldCheck c;
    c.rank = r.room;
    EXPECT_EQ(edx_check_field_in_file(d_, c), r.result) << r.what;
    if (r.result == 0) {
      EXPECT_EQ(c.field_var, r.field_var) << r.what;
      EXPECT_EQ(edx_error_buffer_count(), 1) << r.what;  // untouched on success
    } else {
      EXPECT_EQ(edx_error_buffer_count(), 1) << r.what;
      EXPECT_EQ(vexil::core::trim_right(edx_error_msg_get()), r.message) << r.what;
      if (r.what == "synonym scan range") {
        EXPECT_EQ(c.scan_range_class, 0);
      }
    }
    edivarutilerrbufreset();
    if (EDI::File* f = EDI::flat::file_of(d_)) f->modified = false;
    edi_test::close(d_);
    d_ = -1;
  }
}

TEST_F(EdxFieldCheckTest, RanksOfFarAndNearFields) {
  // A rank-6 component array: refused in a far field, accepted in a near field.
  for (bool far : {true, false}) {
    ASSERT_EQ(edi_test::open(d_, "r.edi", "new"), 0);
    auto axis = [&](const std::string& name, const std::string& cls) {
      const int rank = 1, size = 1;
      ASSERT_EQ(edi_var_put(&d_, name.data(), &rank, &size, static_cast<int>(name.size())), 0);
      put_class(name, cls);
    };
    const std::vector<std::string> names = {"F", "X", "Y", "Z", "B", "P"};
    const std::vector<std::string> classes = {"Frequency", "X", "Y", "Z", "BeamPointing:ThetaPhi",
                                              "ProjectionComponents:Cartesian"};
    for (std::size_t i = 0; i < names.size(); ++i) axis(names[i], classes[i]);
    axis("S", far ? "ScanRange:ThetaPhi" : "ScanRange:XYZ");
    const int six = 6, sizes[6] = {1, 1, 1, 1, 1, 1}, lens[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(edi_var_put_domains(&d_, "E", &six, sizes, &six, "FXYZBP", lens, 1, 1), 0);
    put_class("E", far ? "Field:RadiationPattern" : "FieldComponents:E");
    const int zero = 0, n = 3, rl[3] = {1, 1, 1};
    ASSERT_EQ(edi_var_put(&d_, "W", &zero, nullptr, 1), 0);
    put_class("W", far ? "Field:Far" : "Field:Near");
    put_attr("W", "SpaceTypeAxis", "Space");
    put_attr("W", "TimeDependency", "+j \\omega t");
    put_attr("W", "TimeTypeAxis", "Frequency");
    ASSERT_EQ(edi_var_put_refs(&d_, "W", &n, "FSE", rl, 1, 1), 0);
    EdxFieldCheck c;
    c.rank = 6;
    EXPECT_EQ(edx_check_field_in_file(d_, c), far ? -1 : 0) << far;
    if (far)
      EXPECT_EQ(vexil::core::trim_right(edx_error_msg_get()),
                "KALMO's EDI implementation only accepts far field EDI variable of rank 3, 4 or 5");
    else
      EXPECT_EQ(c.rank, 6);
    if (EDI::File* f = EDI::flat::file_of(d_)) f->modified = false;
    edi_test::close(d_);
    d_ = -1;
  }
}

TEST_F(EdxFieldCheckTest, ClassOfAVariableAndVariablesOfAClass) {
  open_golden();
  struct Row { std::string name; int result, code; } rows[] = {
      {"SpherCut_Theta", 0, 12}, {"SpherCut_Field", 0, 85}, {"Field:Near", 0, 84} /* no variable: by its name */,
      {"nothing", -1, 0}};
  for (const Row& r : rows) {
    int code = -5;
    EXPECT_EQ(edx_var_query_class(d_, r.name, code), r.result) << r.name;
    EXPECT_EQ(code, r.code) << r.name;
  }
  int count = 0;
  std::vector<std::string> names = {"old"};
  EXPECT_EQ(edx_var_list_class(d_, 12, count, names, "not_there"), 0);
  EXPECT_EQ(names, std::vector<std::string>{"SpherCut_Theta"});  // never unfilled names
  EXPECT_EQ(edx_var_list_class(d_, 84, count, names), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(edx_var_list_class(777, 84, count, names), -1);
  EXPECT_EQ(vexil::core::trim_right(edx_error_msg_get()), "EDI FILE_ID  777: Attempt to get var list failed");
}

}  // namespace
