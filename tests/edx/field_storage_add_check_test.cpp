// The check that the field of an existing EDI file (the golden far-field cut)
// has the rank, sizes, domains, scan ranges and frequencies of the field to be
// added, with the text of each refusal.
#include <gmock/gmock.h>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_field_check.hpp"
#include "edx_support.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/field_storage_edi.hpp"
#include "objman/om_error.hpp"

namespace {
using ::testing::HasSubstr;
using vexil::fieldlib::edi_data;

class AddCheck : public vexil::basic::test::BasicTest {
 protected:
  void SetUp() override {
    BasicTest::SetUp();
    files_.SetUp();
    ASSERT_EQ(vexil::basic::test::load_objects(
                  "f frequency_range(frequency_range: struct(start: 10 GHz, end: 11 GHz, number_of_frequencies: 2))\n"
                  "g frequency_range(frequency_range: struct(start: 10 GHz, end: 11.01 GHz, number_of_frequencies: 2))"),
              0);
    ASSERT_EQ(vexil::edx::edx_load_classes(), 0);
    edi_test::write_bytes("g.edi", edx_test::golden("far_cut.edi"));
    ASSERT_EQ(edi_test::open(d_, "g.edi", "old"), 0);
    check_.rank = 6;
    ASSERT_EQ(vexil::edx::edx_check_field_in_file(d_, check_), 0);
  }
  void TearDown() override {
    edi_test::close(d_);
    vexil::fieldout::edif() = edi_data{};
    files_.TearDown();
    BasicTest::TearDown();
  }
  edx_test::ScratchFiles files_;
  int d_ = -1;
  vexil::edx::EdxFieldCheck check_;
};

TEST_F(AddCheck, EachDifferenceIsRefused) {
  auto base = [] {
    edi_data e;
    e.frequency = vexil::basic::test::number_of("f");
    e.n_domains = 4;
    e.i_scan = {12, 13, 0};
    e.s_np = {3, 2, 0};
    e.s_start_edx = {-10, 0, 0};
    e.s_end_edx = {10, 90, 0};
    e.i_polrz_class = 53;
    return e;
  };
  struct Row { std::string what; std::function<void(edi_data&)> change; std::string text; } rows[] = {
      {"same field", [](edi_data&) {}, ""},
      {"rank", [](edi_data& e) { e.n_domains = 5; }, "Rank of field in file differs from field to be added"},
      {"sizes", [](edi_data& e) { e.s_np[0] = 4; }, "Unconsistent sizes between field in file  and field to be added"},
      {"domains", [](edi_data& e) { e.i_polrz_class = 52; },
       "Unconsistent domains between field in file  and field to be added"},
      {"scan start", [](edi_data& e) { e.s_start_edx[0] = -10.00001; },
       "Scan range of field in file differs from scan range of field to be added"},
      {"scan start within 1e-7", [](edi_data& e) { e.s_start_edx[0] = -10.0000001; }, ""},
      // Relative 1e-7 also applies near zero: only an exact zero matches a stored zero.
      {"tiny start against a stored zero", [](edi_data& e) { e.s_start_edx[1] = 1e-70; },
       "Scan range of field in file differs from scan range of field to be added"},
      {"zero start stored", [](edi_data& e) { e.s_start_edx[1] = 1e-13; },
       "Scan range of field in file differs from scan range of field to be added"},
      {"frequency", [](edi_data& e) { e.frequency = vexil::basic::test::number_of("g"); },
       "Frequency of field in file differs from frequency of field to be added"},
  };
  for (const Row& r : rows) {
    edi_data e = base();
    r.change(e);
    vexil::fieldout::edif() = e;
    const int status = vexil::fieldout::field_storage_add_check(d_, check_.rank, check_.domain_classes, check_.sizes,
                                                                check_.domains);
    EXPECT_EQ(status, r.text.empty() ? 0 : 1) << r.what;
    if (!r.text.empty()) {
      EXPECT_EQ(vexil::objman::error_mess, r.text) << r.what;
      EXPECT_THAT(terminal(), HasSubstr(r.text)) << r.what;
    }
  }
}

}  // namespace
