// The frequency axis of a frequency object as an EDI variable, read back.
#include "edx/frequency_export.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "EDI/edi_files.hpp"
#include "edx/kal_edi_store.hpp"
#include "edx_support.hpp"
#include "numlib/temporary_storage.hpp"

namespace {
using namespace vexil::edx;
using ::testing::HasSubstr;

class FrequencyExport : public vexil::basic::test::BasicTest {
 protected:
  void SetUp() override {
    BasicTest::SetUp();
    files_.SetUp();
  }
  void TearDown() override {
    files_.TearDown();
    BasicTest::TearDown();
  }
  edx_test::ScratchFiles files_;
};

TEST_F(FrequencyExport, FrequenciesInHertzReadBack) {
  ASSERT_EQ(vexil::basic::test::load_objects(
                "f frequency_range(frequency_range: struct(start: 10 GHz, end: 12 GHz, number_of_frequencies: 3))"),
            0);
  const int f = vexil::basic::test::number_of("f");
  int d = -1;
  ASSERT_EQ(edi_test::open(d, "freq.edi", "new"), 0);
  int status = 9;
  std::string used;
  wavelength_edi_put(f, d, status, std::nullopt, &used);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(used, "f");  // the object's name without a given one
  EXPECT_FALSE(vexil::numlib::real_locked);
  wavelength_edi_put(f, d, status, std::string("Frequency  "), &used);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(used, "Frequency");
  int n = 0;
  std::vector<double> hz;
  kal_edi_get_real_1d_array(d, "Frequency", n, hz, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 3);
  const double expected[3] = {1e10, 1.1e10, 1.2e10};
  for (int i = 0; i < 3; ++i)  // c / (c / f): a few roundings of the wavelength
    EXPECT_LE(std::abs(hz[static_cast<std::size_t>(i)] - expected[i]), 1e-15 * expected[i]) << i;
  std::string found;
  kal_edi_find_variable_from_class(d, 2, found, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(edi_test::close(d), 0);
  EXPECT_EQ(terminal(), "");
}

TEST_F(FrequencyExport, Failures) {
  ASSERT_EQ(vexil::basic::test::load_objects(
                "f frequency_range(frequency_range: struct(start: 10 GHz, end: 12 GHz, number_of_frequencies: 3))"),
            0);
  int d = -1;
  ASSERT_EQ(edi_test::open(d, "freq.edi", "new"), 0);
  int status = 0;
  wavelength_edi_put(4711, d, status);
  EXPECT_EQ(status, 1);
  // The registry turns "Object number does not exist" of a ghost into its own line.
  const std::string ghost = terminal();
  EXPECT_THAT(ghost, HasSubstr("Error message due to ghost object"));
  EXPECT_THAT(ghost, HasSubstr("does not exist"));
  // A failing EDI store reports the library's text and gives the scratch array back.
  wavelength_edi_put(vexil::basic::test::number_of("f"), 999, status);
  EXPECT_EQ(status, 1);
  char text[80];
  int len = 0, bad = 999, code = -6;
  edi_error(&bad, &code, text, &len, 80);
  EXPECT_THAT(terminal(), HasSubstr("Message from object f:\n " + std::string(text, static_cast<std::size_t>(len))));
  EXPECT_FALSE(vexil::numlib::real_locked);
  EXPECT_EQ(edi_test::close(d), 0);
}

}  // namespace
