// EDX description record: defaults, release, deep copy, listing and SI factors.
#include "fieldlib/edi_data.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace vexil::fieldlib {
namespace {

// The label of a listing line: "EDI_DATA%" + name padded to 24 characters.
std::string L(const std::string& name) {
  // The prefix takes 9 of the 24 characters, so 15 are left for the name. FREQUENCY gets six
  // blanks after it. Since resize also cuts, a name of more than 15 characters would lose its end;
  // the longest one used here, POWER_INCLUDED, has 14.
  std::string l = "EDI_DATA%" + name;
  l.resize(24, ' ');
  return l;
}

TEST(EdiData, DefaultListing) {
  edi_data r;
  // These three fields are moved off their defaults so that the initialisation has something to
  // undo. The listing below must show 1 beam and F for both flags again.
  r.n_beams = 7;
  r.far_field = true;
  r.beam_pointing = std::vector<double>{1, 2};
  field_lib_io_edi_init(r);
  EXPECT_FALSE(r.beam_pointing.has_value());
  std::ostringstream out;
  field_lib_io_write(r, out);
  // The text starts with a blank because it follows the padded label directly, while the other
  // lines add that separator themselves.
  const std::string z3 = " 0.000000000000000E+000 0.000000000000000E+000 0.000000000000000E+000";
  const std::string expected =
      L("FREQUENCY") + " 0\n" +
      L("I_SCANR_CLASS") + " 0\n" +
      L("I_POLRZ_CLASS") + " 0\n" +
      L("I_CMPNT_CLASS") + " 0\n" +
      L("FIELD_TAG") + " " + std::string(10, ' ') + "\n" +
      L("GRID_SURF") + " 0\n" +
      L("I_SCAN") + " 0 0 0\n" +
      L("I_SCAN_SEQ") + " 1 2 3\n" +
      L("I_POLZ_SEQ") + " 1 2 3\n" +
      L("S_START") + z3 + "\n" +
      L("S_END") + z3 + "\n" +
      L("S_START_UN") + z3 + "\n" +
      L("S_END_UN") + z3 + "\n" +
      L("S_START_EDX") + z3 + "\n" +
      L("S_END_EDX") + z3 + "\n" +
      L("S_INC") + z3 + "\n" +
      L("S_NP") + " 0 0 0\n" +
      L("I_BMPT_CLASS") + " 0\n" +
      L("N_BEAMS") + " 1\n" +
      L("N_DOMAINS") + " 0\n" +
      L("I_DOMAINS") + " 0 0 0 0 0 0\n" +
      L("IFR") + " 1\n" +
      L("IB") + " 2\n" +
      L("IX") + " 3\n" +
      L("IY") + " 4\n" +
      L("IZ") + " 5\n" +
      L("IC") + " 6\n" +
      L("FAR_FIELD") + " F\n" +
      L("BEAM_POINTING") + " F\n" +
      L("POWER_INCLUDED") + " F\n";
  // Comparing the whole text also fixes the order of the lines and the number of blanks.
  EXPECT_EQ(out.str(), expected);
}

TEST(EdiData, RealsListedInFreeForm) {
  edi_data r;
  // The values lie on both sides of the change between fixed and exponent notation: 0.3 and -0.1
  // stay fixed while -0.001 gets an exponent. At the upper end 123456789012345 still fits with its
  // 15 digits, but 1e15 does not.
  r.s_start = {0.3, 10.0, -0.001};
  r.s_end = {1e15, 123456789012345.0, -0.1};
  std::ostringstream out;
  field_lib_io_write(r, out);
  const std::string s = out.str();
  EXPECT_NE(s.find("EDI_DATA%S_START         0.300000000000000 10.0000000000000 "
                   "-1.000000000000000E-003\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("EDI_DATA%S_END           1.000000000000000E+015 123456789012345. "
                   "-0.100000000000000\n"),
            std::string::npos)
      << s;
}

TEST(EdiData, FreeAndCopyOwnTheLists) {
  edi_data fresh;
  field_lib_io_edi_free(fresh);  // nothing allocated: nothing happens
  EXPECT_EQ(fresh.n_beams, 1);

  edi_data src;
  src.n_beams = 2;
  src.field_tag = "TAG_A     ";
  src.beam_pointing = std::vector<double>{0.1, 0.2, 0.3, 0.4};
  src.int_list = edi_int_list2{2, 1, {5, 6}};
  src.i_domains = {1, 2, 3, 4, 5, 6};
  edi_data dst;
  // The target holds a list that the source lacks, so the copy has to release it and not just skip
  // it.
  dst.real_list = std::vector<double>{9.0};
  field_lib_io_edi_copy(src, dst);
  EXPECT_EQ(dst.n_beams, 2);
  EXPECT_EQ(dst.field_tag, "TAG_A     ");
  EXPECT_EQ(dst.beam_pointing, src.beam_pointing);
  EXPECT_EQ(dst.int_list->values, src.int_list->values);
  EXPECT_FALSE(dst.real_list.has_value());  // the source has none: released
  (*src.beam_pointing)[0] = 7.0;
  EXPECT_EQ((*dst.beam_pointing)[0], 0.1);  // deep copy

  // Copying from a record without lists must also empty a target that has them from the previous
  // copy.
  edi_data no_lists;
  field_lib_io_edi_copy(no_lists, dst);
  EXPECT_FALSE(dst.beam_pointing.has_value());
  EXPECT_FALSE(dst.int_list.has_value());

  field_lib_io_edi_free(src);
  EXPECT_FALSE(src.beam_pointing || src.int_list || src.real_list);
  EXPECT_EQ(src.n_beams, 2);  // other fields untouched
}

TEST(EdiData, SiConversionFactors) {
  // The value -1 marks the outputs as untouched; a refused frequency must leave it in place.
  double fe = -1, fh = -1;
  int status = 0;
  field_lib_si_conversion2(0.0, fe, fh, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(fe, -1);
  field_lib_si_conversion2(-5.0, fe, fh, status);
  EXPECT_EQ(status, 1);
  // At this frequency 2 pi f / 299792458 is 1, so a wave number formed that way drops out of the
  // expected values. The two factors multiply to 2, since 27.449... is twice 13.724...
  field_lib_si_conversion2(299792458.0 / (2 * std::numbers::pi), fe, fh, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(fe, 27.44923727398525);
  EXPECT_DOUBLE_EQ(fh, 1.0 / 13.724618636992625);
}

}  // namespace
}  // namespace vexil::fieldlib
