// Frequency objects of the four kinds: stored wavelengths and wave numbers, list
// texts, echo lines, refused lists, and the queries, also from parallel loops.
#include "basic/wavelength.hpp"

#include <gmock/gmock.h>
#include <omp.h>

#include <atomic>
#include <limits>

#include "basic/wavelength_queries.hpp"
#include "basic_support.hpp"
#include "core/cps.hpp"
#include "objman/obj_table.hpp"

namespace vexil::basic::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Looks objects up by name, because the tests create them from object text and never see the
// number directly.
class Wavelength : public BasicTest {
 protected:
  const WavelengthRecord& record(const std::string& name) {
    const WavelengthRecord* r = wavelength_record(number_of(name));
    EXPECT_NE(r, nullptr) << name;
    // Static because a reference to it is returned. A missing object then fails the expectation
    // above and the test goes on with an empty record instead of a null pointer.
    static const WavelengthRecord none;
    return r != nullptr ? *r : none;
  }
  bool complete(const std::string& name) {
    // Starts as false, so a lookup that leaves the flag alone reads as incomplete.
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
};

// The count is passed as text so that values such as "2.5" or "1e12" reach the reader exactly as
// written; the frequencies are written with six decimals.
std::string range(double start_ghz, double end_ghz, const std::string& count) {
  return "f frequency_range(frequency_range: struct(start: " + std::to_string(start_ghz) +
         " GHz, end: " + std::to_string(end_ghz) + " GHz, number_of_frequencies: " + count + "))";
}

TEST_F(Wavelength, FrequencyRangeOfTenToTwelveGigahertz) {
  ASSERT_EQ(load_objects(range(10, 12, "3")), 0);
  EXPECT_EQ(terminal(), "");
  const WavelengthRecord& r = record("f");
  EXPECT_EQ(r.n_freq, 3);
  // The steps are equal in frequency, not in wavelength: 10, 11 and 12 GHz, each divided into
  // 299792458 m/s. Wavelengths therefore fall as the index rises.
  EXPECT_THAT(r.wavelengths, ElementsAre(0.0299792458, 0.02725385981818182, 0.024982704833333334));
  ASSERT_EQ(r.wave_numbers.size(), 3u);
  EXPECT_EQ(r.wave_numbers[0], 6.283185307179586 / 0.0299792458);
  EXPECT_EQ(r.list_text, "start_frequency: 10.0000000000000 GHz, 12.0000000000000 GHz, 3");
  // The start and the step stay in the unit of the input, GHz, while the stored wavelengths are in
  // metres.
  EXPECT_EQ(r.first_value, 10.0);
  EXPECT_EQ(r.step, 1.0);
  EXPECT_TRUE(complete("f"));
  EXPECT_THAT(result(), HasSubstr(" \n  The frequency loop is defined by:\n"
                                  "    Start frequency: 10.0000000000000 GHz\n"
                                  "    End   frequency: 12.0000000000000 GHz\n"
                                  "    Number of frequencies: 3\n"));
  // The queries give the same values.
  int status = -1;
  const int n = number_of("f");
  EXPECT_EQ(freq_n(n, status), 3);
  // Indices count from 1, so 2 is the middle frequency, 11 GHz.
  EXPECT_EQ(wavelen_val(n, 2, status), 0.02725385981818182);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(wavenum_val(n, 3, status), 6.283185307179586 / 0.024982704833333334);
  // For an ascending frequency range the smallest wavelength is the last entry, so the minimum
  // cannot be read from the front of the list.
  EXPECT_EQ(wavelen_min_val(n, status), 0.024982704833333334);
  EXPECT_EQ(wavelen_max_val(n, status), 0.0299792458);
  std::string text;
  EXPECT_EQ(wavelength_freq_n_print(n, 1, text), 0);
  EXPECT_EQ(text, "10.0000 GHz");
  double first = 0, step = 0;
  int count = 0;
  EXPECT_EQ(wavelength_indices(n, first, step, count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(first, 10.0);
  EXPECT_EQ(step, 1.0);
  std::string pending;
  EXPECT_EQ(wavelength_meta_data(n, pending), 0);
  EXPECT_THAT(pending, HasSubstr("Name=\"Frequency\" Values=\"[10.0000000000000;12.0000000000000;3]\" "
                                 "Unit=\"GHz\""));
  // The list text cut or padded to the caller's length.
  EXPECT_EQ(wavelength_string(n, text, 17), 0);
  EXPECT_EQ(text, "start_frequency: ");
  // The full text has 62 characters, so 70 asks for eight blanks of padding, which the trim below
  // takes off again.
  EXPECT_EQ(wavelength_string(n, text, 70), 0);
  EXPECT_EQ(text.size(), 70u);
  EXPECT_EQ(core::trim_right(text), r.list_text);
}

TEST_F(Wavelength, WavelengthListAndItsTexts) {
  ASSERT_EQ(load_objects("w wavelength(wavelength_list: sequence(0.3 m, 600 mm))"), 0);
  const WavelengthRecord& r = record("w");
  // 600 mm is converted to metres, and the list text further down shows the converted values
  // without a unit, unlike a frequency list, which keeps each unit as given.
  EXPECT_THAT(r.wavelengths, ElementsAre(0.3, 0.6));
  EXPECT_THAT(r.wave_numbers, ElementsAre(20.943951023931955, 10.471975511965978));
  EXPECT_EQ(r.first_value, 0.3);
  // The step is the difference of the first two entries in metres, 0.6 - 0.3.
  EXPECT_EQ(r.step, 0.3);
  EXPECT_EQ(r.list_text, " 0.300000000000000 , 0.600000000000000 ,");
  EXPECT_THAT(result(), HasSubstr("  Frequency No.    1  Wavelength :   0.300000E+00\n"
                                  "  Frequency No.    2  Wavelength :   0.600000E+00\n"));
  EXPECT_TRUE(complete("w"));
  std::string pending;
  EXPECT_EQ(wavelength_meta_data(number_of("w"), pending), 0);
  // The meta data speaks of frequency even for a wavelength object: 299792458 / 0.3 is about
  // 0.9993 GHz.
  EXPECT_THAT(pending, HasSubstr("Values=\" 0.999308193333334, 0.499654096666667\" Unit=\"GHz\""));
}

TEST_F(Wavelength, FrequencyListAndWavelengthRange) {
  ASSERT_EQ(load_objects("l frequency(frequency_list: sequence(10 GHz, 12000 MHz))\n"
                         "r wavelength_range(wavelength_range: struct(start: 0.1 m, end: 0.2 m, "
                         "number_of_wavelengths: 5))"),
            0);
  const WavelengthRecord& l = record("l");
  // Each entry is converted with its own unit, so 12000 MHz counts as 1.2e10 Hz next to a value in
  // GHz.
  EXPECT_THAT(l.wavelengths, ElementsAre(0.0299792458, 299792458.0 / 1.2e10));
  // 12000 does not fit F9.4.
  EXPECT_EQ(l.list_text, " 10.0000 GHz, ********* MHz,");
  const WavelengthRecord& r = record("r");
  EXPECT_EQ(r.list_text, "start_wavelength: 0.100000000000000 m, 0.200000000000000 m, 5");
  ASSERT_EQ(r.n_freq, 5);
  EXPECT_DOUBLE_EQ(r.wavelengths[4], 0.2);
  // Here the steps are equal in wavelength: (0.2 - 0.1) / 4 = 0.025, since five points have four
  // intervals between them.
  EXPECT_DOUBLE_EQ(r.step, 0.025);
  const std::string echo = result();
  EXPECT_THAT(echo, HasSubstr("  Frequency No.    1  :   0.100000E+02 GHz\n"
                              "  Frequency No.    2  :   0.120000E+05 MHz\n"));
  EXPECT_THAT(echo, HasSubstr("  The wavelength range is defined by:\n"
                              "    Start wavelength: 0.100000000000000 m\n"));
}

TEST_F(Wavelength, RangeCounts) {
  struct Case {
    std::string count;
    int n_freq;       // -1: refused
    const char* fatal;
  };
  const Case cases[] = {
      {"1", 1, ""},
      {"2.5", 3, ""},
      {"0.4", -1, "Less than one frequency"},
      {"-2", -1, "Less than one frequency"},
      // Checked before it becomes an integer: no overflow, no huge list.
      {"1e12", -1, "Number of frequencies out of range"},
      {"3e9", -1, "Number of frequencies out of range"},
  };
  for (const Case& c : cases) {
    // Run by hand for each case so that "f" is created anew and the captured messages belong to
    // this count alone.
    SetUp();
    load_objects(range(10, 12, c.count));
    const std::string messages = terminal();
    if (c.n_freq > 0) {
      EXPECT_EQ(messages, "") << c.count;
      EXPECT_EQ(record("f").n_freq, c.n_freq) << c.count;
      // The first entry is the start frequency whatever the count, also for a count of 1, where
      // there is no interval to divide the range by.
      EXPECT_EQ(record("f").wavelengths.front(), 0.0299792458) << c.count;
      EXPECT_TRUE(complete("f"));
    } else {
      EXPECT_THAT(messages, HasSubstr(c.fatal)) << c.count;
      // A refused count leaves an empty record and an incomplete object, not a partly filled list.
      EXPECT_EQ(record("f").n_freq, 0) << c.count;
      EXPECT_TRUE(record("f").wavelengths.empty()) << c.count;
      EXPECT_FALSE(complete("f")) << c.count;
    }
    TearDown();
  }
}

TEST_F(Wavelength, DescendingRangeAndNonPositiveValues) {
  // An end below the start is allowed: the step becomes -1 GHz and the wavelengths rise instead of
  // fall.
  ASSERT_EQ(load_objects(range(12, 10, "3")), 0);
  EXPECT_THAT(record("f").wavelengths,
              ElementsAre(0.024982704833333334, 0.02725385981818182, 0.0299792458));

  // The status is not asserted because this load is meant to be refused; 0 GHz has no finite
  // wavelength.
  load_objects("l frequency(frequency_list: sequence(10 GHz, 0 GHz))");
  EXPECT_THAT(terminal(), HasSubstr("One or more frequencies are not positive"));
  EXPECT_FALSE(complete("l"));
  // One bad entry discards the whole list, the valid 10 GHz included.
  EXPECT_EQ(record("l").n_freq, 0);
  // The echo lines were written all the same.
  EXPECT_THAT(result(), HasSubstr("  Frequency No.    2  :   0.000000E+00 GHz\n"));

  load_objects("w wavelength(wavelength_list: sequence(0.3 m, -1 m))");
  EXPECT_THAT(terminal(), HasSubstr("One or more wavelengths are not positive"));
  EXPECT_FALSE(complete("w"));
}

TEST_F(Wavelength, SecondSetWithoutListKeepsIt) {
  ASSERT_EQ(load_objects(range(10, 12, "3")), 0);
  // The same name sends a second set to the existing object, this time with no attributes, so the
  // stored metres must be left as they are.
  ASSERT_EQ(load_objects("f frequency_range()"), 0);
  EXPECT_EQ(record("f").n_freq, 3);
  EXPECT_EQ(record("f").wavelengths[0], 0.0299792458);  // not converted twice
  EXPECT_TRUE(complete("f"));
}

TEST_F(Wavelength, NeverSetIsIncompleteAndDeleteFreesTheSlot) {
  ASSERT_EQ(load_objects("e wavelength()"), 0);
  EXPECT_FALSE(complete("e"));
  int status = -1;
  // An object without a list is not an error for the queries: the count is 0 and the status is 0.
  EXPECT_EQ(freq_n(number_of("e"), status), 0);
  EXPECT_EQ(status, 0);
  // With no entries the minimum comes back as the largest double, again with status 0, so a caller
  // has to look at the count before using it.
  EXPECT_EQ(wavelen_min_val(number_of("e"), status), std::numeric_limits<double>::max());
  EXPECT_EQ(status, 0);
  int slot = 0;
  objman::om_get_pointer(number_of("e"), slot);
  ASSERT_EQ(send("e", "delete"), 0);
  EXPECT_THAT(result(), HasSubstr("  *** Message    :  Object deleted"));
  ASSERT_EQ(load_objects("g wavelength()"), 0);
  int again = 0;
  objman::om_get_pointer(number_of("g"), again);
  // The slot freed by the delete is given to the next object, which therefore must not inherit
  // anything from the old record.
  EXPECT_EQ(again, slot);
  EXPECT_EQ(send("g", "frobnicate"), 1);
  EXPECT_THAT(terminal(), HasSubstr("invalid message"));
}

TEST_F(Wavelength, QueryFailures) {
  ASSERT_EQ(load_objects(range(10, 12, "3")), 0);
  const int n = number_of("f");
  int status = -1;
  // Object number 0 stands for no frequency and is answered quietly, while an unknown number such
  // as n + 50 further down is an error with a report.
  EXPECT_EQ(freq_n(0, status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(terminal(), "");
  // The valid indices are 1 to 3, so these two lie just outside at either end.
  for (int index : {0, 4}) {
    // The fallback values differ, 1.0 for a wavelength and 0.0 for a wave number, and both look
    // like ordinary numbers; only the status marks them as failures.
    EXPECT_EQ(wavelen_val(n, index, status), 1.0);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(terminal(), HasSubstr("Invalid frequency index."));
    EXPECT_EQ(wavenum_val(n, index, status), 0.0);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(terminal(), HasSubstr("Invalid frequency index."));
  }
  // Both start at 1 to show that a failed call sets them to zero.
  double f1 = 1, f2 = 1;
  EXPECT_EQ(wavelength_si_conversion(n, 4, f1, f2), 1);
  EXPECT_EQ(f1, 0.0);
  EXPECT_EQ(f2, 0.0);
  EXPECT_THAT(terminal(), HasSubstr("Invalid frequency index."));
  EXPECT_EQ(freq_n(n + 50, status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid object no."));
  std::string pending;
  EXPECT_EQ(wavelength_meta_data(0, pending), 0);
  EXPECT_THAT(pending, HasSubstr("No frequency"));
}

TEST_F(Wavelength, FrequencyTextsAndFactors) {
  ASSERT_EQ(load_objects("w wavelength(wavelength_list: sequence(1 m, 2.99792458e-7 m, 1e-9 m))\n"
                         "k frequency(frequency_list: sequence(10 GHz, 1000 Hz))"),
            0);
  // A wavelength object has no frequency unit of its own, so one is chosen by size: 1 m gives
  // 299.7925 MHz. THz is the largest, and 1e-9 m would be 299792.4580 THz, eleven characters in a
  // field of ten, hence the stars.
  const std::pair<int, const char*> rows[] = {
      {1, "299.7925 MHz"}, {2, "1000.0000 THz"}, {3, "********** THz"}};
  for (auto [i, expected] : rows) {
    std::string text;
    EXPECT_EQ(wavelength_freq_n_print(number_of("w"), i, text), 0);
    EXPECT_EQ(text, expected);
  }
  std::string text;
  EXPECT_EQ(wavelength_freq_n_print(number_of("k"), 2, text), 0);
  // A frequency list keeps the unit it was given, so this is not turned into 1 kHz.
  EXPECT_EQ(text, "1000.0000 Hz");
  double f1 = 0, f2 = 0;
  EXPECT_EQ(wavelength_si_conversion(number_of("k"), 1, f1, f2), 0);
  EXPECT_NEAR(f1, 5752.934729705254, 1e-9);
  EXPECT_NEAR(f2, 15.270697695764381, 1e-12);
}

TEST_F(Wavelength, QueriesInsideAParallelLoop) {
  ASSERT_EQ(load_objects(range(10, 12, "3")), 0);
  const int n = number_of("f");
  constexpr int kPoints = 20000;
  std::vector<double> k(kPoints);
  std::atomic<int> failures{0};
#pragma omp parallel for num_threads(4)
  for (int p = 0; p < kPoints; ++p) {
    int status = 0;
    const int count = freq_n(n, status);
    const int i = 1 + p % count;
    // A wave number times its own wavelength is 2π, so a value taken from another index by a
    // mixed-up thread would show in the product. Each pass writes only its own element; the shared
    // failure counter has to be atomic.
    k[p] = wavenum_val(n, i, status) * wavelen_val(n, i, status);
    if (status != 0) ++failures;
  }
  EXPECT_EQ(failures.load(), 0);
  for (double v : k) ASSERT_DOUBLE_EQ(v, 6.283185307179586);

  // Failures: every caller sees status 1, the report is given once.
  wavelength_query_reports_rearm();
  std::atomic<int> bad{0};
#pragma omp parallel for num_threads(4)
  for (int p = 0; p < 400; ++p) {
    int status = 0;
    // Index 7 lies beyond the three entries, so all 400 calls fail. The status is local to each
    // pass, which lets every caller see its own failure even when the report was already given.
    wavelen_val(n, 7, status);
    if (status == 1) ++bad;
  }
  EXPECT_EQ(bad.load(), 400);
  const std::string messages = terminal();
  std::size_t count = 0;
  for (std::size_t pos = 0; (pos = messages.find("Invalid frequency index.", pos)) != std::string::npos;
       ++pos) {
    ++count;
  }
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace vexil::basic::test
