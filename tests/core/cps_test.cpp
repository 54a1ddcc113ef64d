// Text utilities: scanning, conversion, editing, whole-record reads.
#include "core/cps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.hpp"

namespace vexil::core {
namespace {

// Checks the text utilities with tables of inputs and expected outputs: token scanning, number
// conversion, trimming, searching, editing and the reading and writing of records. Positions in
// these functions count from 1, and 0 stands for not found or out of range. Output variables often
// start with values that no correct call returns, so a result that was not written shows up as a
// failure. The record tests go through file units: they write or open a file, read it line by line
// and check that the end is reported after the last line.
struct Token { std::string word; int len; int pos; };

std::vector<Token> scan_all_p_p(const std::string& text, const std::string& delims) {
  std::vector<Token> out;
  int pos = 1;
  // The position is carried from call to call until a length of 0 comes back. The limit of 20
  // keeps a scan that fails to advance from running for ever. The closing empty result is stored
  // too, so a text with two tokens gives three entries.
  for (int guard = 0; guard < 20; ++guard) {
    std::string word;
    int len = -5;
    next_substring_p_p(text, delims, pos, word, len);
    out.push_back({word, len, pos});
    if (len == 0) break;
  }
  return out;
}

TEST(Cps, TokenScanningWalksText) {
  const auto t = scan_all_p_p("  ab,,cd ", " ,");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].word, "ab");
  // After a token the position rests on the delimiter that ended it: "ab" fills 3 and 4, so the
  // result is 5. The last scan starts at 9, inside the text, finds nothing and stops at 10, one
  // past the end.
  EXPECT_EQ(t[0].pos, 5);
  EXPECT_EQ(t[1].word, "cd");
  EXPECT_EQ(t[1].pos, 9);
  EXPECT_EQ(t[2].len, 0);
  EXPECT_EQ(t[2].pos, 10);
  EXPECT_EQ(t[2].word, "");

  // TAB always splits, even when the set holds only a comma.
  const auto tab = scan_all_p_p("a\tb,c", ",");
  ASSERT_EQ(tab.size(), 4u);
  EXPECT_EQ(tab[0].word, "a");
  EXPECT_EQ(tab[1].word, "b");
  EXPECT_EQ(tab[2].word, "c");
  EXPECT_EQ(tab[2].pos, 6);  // ran to the end
  EXPECT_EQ(tab[3].len, 0);
  // Here the scan before ended at 6 in a text of 5 characters. Starting there is out of range,
  // which gives 0, unlike a scan that starts inside the text and runs off its end.
  EXPECT_EQ(tab[3].pos, 0);  // position beyond the end
}

TEST(Cps, TokenScanningBadPositionsAndFixedTokens) {
  struct Row { int pos_in; int pos_out; int len; };
  // The text has 6 characters, so 0, -3 and 7 all lie outside it. They give the same answer:
  // position 0 and length 0.
  for (const Row& r : {Row{0, 0, 0}, Row{-3, 0, 0}, Row{7, 0, 0}}) {
    int pos = r.pos_in, len = 9;
    std::string word = "old";
    next_substring_c_c("abcdef", " ", pos, word, len);
    EXPECT_EQ(pos, r.pos_out);
    EXPECT_EQ(len, r.len);
  }
  // A fixed token of capacity 3: cut, position past the whole token.
  int pos = 1, len = 0;
  std::string word;
  next_substring_c_c("abcdef", " ", pos, word, len, 3);
  EXPECT_EQ(word, "abc");
  // The length counts the characters kept, 3, and not the 6 of the token in the text. The position
  // still passes all 6, so the cut part does not come back as a token of its own.
  EXPECT_EQ(len, 3);
  EXPECT_EQ(pos, 7);
  // A shorter token is padded with the first delimiter.
  pos = 1;
  next_substring_p_c("x;y", ";,", pos, word, len, 4);
  EXPECT_EQ(word, "x;;;");
  // The length leaves out the padding. A caller needs it to tell the token from the fill, because
  // the fill is itself a delimiter.
  EXPECT_EQ(len, 1);
  EXPECT_EQ(pos, 2);
  // No token: filled with the first delimiter, length 0.
  pos = 1;
  next_substring_p_c("   ", " ", pos, word, len, 4);
  EXPECT_EQ(word, "    ");
  EXPECT_EQ(len, 0);
  EXPECT_EQ(pos, 4);
}

TEST(Cps, RealConversion) {
  struct Row { std::string text; double value; int status; };
  const std::vector<Row> rows = {
      {"  -1.5e2 x", -150.0, 0}, {"12.5 mm", 12.5, 0}, {"abc", 0.0, -1}, {"", 0.0, -1},
      {"   ", 0.0, -1},         {".5", 0.5, 0},       {"+3d2", 300.0, 0}, {"7,8", 7.0, 0},
  };
  for (const Row& r : rows) {
    double v = 99;
    int st = 99;
    cps_to_real(r.text, v, st);
    EXPECT_EQ(st, r.status) << r.text;
    EXPECT_DOUBLE_EQ(v, r.value) << r.text;
  }
  double v = 99;
  int st = 0;
  // A malformed number must give some status other than 0; the value is left unchecked.
  cps_to_real("1.2.3", v, st);
  EXPECT_NE(st, 0);
  // Only the first 132 characters count.
  cps_to_real(std::string(131, ' ') + "12", v, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST(Cps, IntegerConversion) {
  struct Row { std::string text; int value; int status; };
  // The first word must be an integer that fits: "4.5" and 99999999999 both fail with status 1.
  // The value is compared on success alone, so nothing is promised about it after a failure.
  for (const Row& r : {Row{" 42 x", 42, 0}, Row{"-7", -7, 0}, Row{"", 0, 1}, Row{"4.5", 0, 1},
                       Row{"99999999999", 0, 1}, Row{"x", 0, 1}}) {
    int v = 0, st = -9;
    cps_to_integer(r.text, v, st);
    EXPECT_EQ(st, r.status) << r.text;
    if (st == 0) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
}

TEST(Cps, ExtNumberRecognisesWholeLiterals) {
  // Kind 1 is an integer, 2 a real and 0 no number, and the value that does not belong to the kind
  // is 0. The whole text must be the literal, so a blank anywhere makes it kind 0. 3000000000 is
  // too large for a 32-bit int and comes back as a real.
  struct Row { std::string text; int kind; int ivalue; double rvalue; };
  const std::vector<Row> rows = {
      {"42", 1, 42, 0},     {"-4.2D3", 2, 0, -4200}, {"+.5", 2, 0, 0.5}, {" 42", 0, 0, 0},
      {"4 2", 0, 0, 0},     {"e5", 0, 0, 0},         {"5.", 2, 0, 5},    {".5", 2, 0, 0.5},
      {"5e3", 2, 0, 5000},  {".", 0, 0, 0},          {"5e", 0, 0, 0},    {"", 0, 0, 0},
      {"1e+2", 2, 0, 100},  {"--1", 0, 0, 0},        {"3000000000", 2, 0, 3e9},
      // Beyond the range of doubles: no number (it was read as infinity).
      {"1e400", 0, 0, 0},   {"-1d999", 0, 0, 0},
  };
  for (const Row& r : rows) {
    int kind = -1, iv = -1;
    double rv = -1;
    ext_number(r.text, kind, iv, rv);
    EXPECT_EQ(kind, r.kind) << r.text;
    EXPECT_EQ(iv, r.ivalue) << r.text;
    EXPECT_DOUBLE_EQ(rv, r.rvalue) << r.text;
  }
}

TEST(Cps, IntochTable) {
  struct Row { long long v; int n; std::string text; int count; };
  const std::vector<Row> rows = {
      {12345, 5, "12345", 5}, {-12345, 5, "-----", -1}, {-7, 2, "-7", 2},
      {0, 3, "0  ", 1},       {42, 6, "42    ", 2},     {123, 2, "--", -1},
  };
  for (const Row& r : rows) {
    std::string t;
    testing::internal::CaptureStdout();
    const int c = intoch(r.v, t, r.n);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(t, r.text) << r.v;
    EXPECT_EQ(c, r.count) << r.v;
    // The warning goes to standard output, and the capture shows that it appears exactly when the
    // conversion fails.
    EXPECT_EQ(out.empty(), c >= 0) << r.v;
  }
  std::string t(5, ' ');
  testing::internal::CaptureStdout();
  // Without a width argument the present size of the string, 5, is the limit.
  intoch(-12345, t);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n ***  FUNCTION INTOCH. Warning\n\n"
            "      Length of STRING too short to hold INTNUM\n"
            "      INTEGER number   :      -12345\n"
            "      Length of STRING :           5\n\n"
            "      INTNUM was NOT converted\n");
}

// Trimmed and fixed-width copies: tabs count as blanks only for trim_blanks_tabs.
TEST(Cps, TrimmedAndFixedWidthCopies) {
  struct Row { std::string in, right, left, both, blanks_tabs; };
  const Row rows[] = {
      {"", "", "", "", ""},
      {"   ", "", "", "", ""},
      {"  ab c  ", "  ab c", "ab c  ", "ab c", "ab c"},
      {"\t a\t ", "\t a\t", "\t a\t ", "\t a\t", "a"},
      {" \t\t ", " \t\t", "\t\t ", "\t\t", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(trim_right(r.in), r.right) << '"' << r.in << '"';
    EXPECT_EQ(trim_left(r.in), r.left) << '"' << r.in << '"';
    EXPECT_EQ(trim(r.in), r.both) << '"' << r.in << '"';
    EXPECT_EQ(trim_blanks_tabs(r.in), r.blanks_tabs) << '"' << r.in << '"';
  }
  EXPECT_EQ(fixed_text("abc", 5), "abc  ");
  EXPECT_EQ(fixed_text("abcdef", 4), "abcd");
  EXPECT_EQ(fixed_text("", 3), "   ");
  EXPECT_EQ(fixed_text("ab  ", 0), "");
}

TEST(Cps, CompareSearchAndEdit) {
  // Trailing blanks do not count in a comparison, so an empty text equals three blanks. Leading
  // blanks and letter case do count.
  EXPECT_TRUE(cps_eq_chs("abc  ", "abc"));
  EXPECT_FALSE(cps_eq_chs("abc", "ABC"));
  EXPECT_FALSE(cps_eq_chs("abc", " abc"));
  EXPECT_TRUE(cps_eq_chs("", "   "));
  EXPECT_EQ(index_cps_chs("a.b.c", "."), 2);
  EXPECT_EQ(index_cps_chs("a.b.c", ".", true), 4);
  // An empty search text counts as not found, where std::string::find would report a match at the
  // start.
  EXPECT_EQ(index_cps_chs("a.b.c", ""), 0);
  EXPECT_EQ(index_cps_chs("", "a"), 0);
  // Matches do not overlap: "aaaa" holds "aa" at 1 and 3, and the one at 2 is not counted.
  EXPECT_EQ(count_substring("aaaa", "aa"), 2);
  EXPECT_EQ(nxtnbl("  ab  ", 1), 3);
  EXPECT_EQ(nxtnbl("  ab  ", 5), 0);
  EXPECT_EQ(len_trim_cps(" a  "), 2);

  std::string s = "keep";
  // A range that runs backwards, 4 to 2, or past the end, 2 to 7 in six characters, leaves the
  // target unchanged; it is not clipped. The range 2 to 4 is valid and includes both ends.
  cps_ass_cps_sub(s, "abcdef", 4, 2);
  EXPECT_EQ(s, "keep");
  cps_ass_cps_sub(s, "abcdef", 2, 7);
  EXPECT_EQ(s, "keep");
  cps_ass_cps_sub(s, "abcdef", 2, 4);
  EXPECT_EQ(s, "bcd");
  concat_cps_cpssub(s, "xyz", 3, 3);
  EXPECT_EQ(s, "bcdz");
  concat_cps_cpssub(s, "xyz", 0, 1);
  EXPECT_EQ(s, "bcdz");

  // The target keeps its size of 5 through these assignments: shorter text is padded with blanks
  // and longer text is cut.
  std::string fixed(5, '#');
  chs_ass_cps(fixed, "ab");
  EXPECT_EQ(fixed, "ab   ");
  chs_ass_cps(fixed, "abcdefgh");
  EXPECT_EQ(fixed, "abcde");
  chs_ass_cps_sub(fixed, "0123456", 2, 3);
  EXPECT_EQ(fixed, "12   ");

  std::string b = " a b  c ";
  // The blanks taken out are added again at the end, so the string keeps its 8 characters while
  // the result counts the 3 that are not blank.
  EXPECT_EQ(rmvblnks_cps(b), 3);
  EXPECT_EQ(b, "abc     ");
  std::string l = "   xy";
  int count = 0, status = 9;
  rmvlbl(l, count, status);
  EXPECT_EQ(l, "xy   ");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(status, 0);
  std::string blanks(5, ' ');
  rmvlbl(blanks, count, status);
  EXPECT_EQ(count, 5);
  // A text of blanks alone gives status -1, and the count is then its whole length.
  EXPECT_EQ(status, -1);
  std::string a = "  q r";
  adjustl_cps(a);
  EXPECT_EQ(a, "q r  ");
  std::string c = "MiXed 1\t";
  upcase_cps(c);
  EXPECT_EQ(c, "MIXED 1\t");
  locase_cps(c);
  EXPECT_EQ(c, "mixed 1\t");
  std::string r = "abcde";
  // Source and target are the same string here, so the reversal must work in place. It covers the
  // first 4 characters, and the "e" stays where it is.
  revstr(r, r, 4);
  EXPECT_EQ(r, "dcbae");
}

TEST(Cps, WholeRecordReads) {
  int unit = 0, status = -1;
  kal_open_read(std::string(VEXIL_TEST_DATA) + "/core/data/records.txt", "FORMATTED", unit, status);
  ASSERT_EQ(status, 0);
  std::string s;
  int eof = 9, len = -1;
  get_cps_eor(unit, s, eof, status, &len);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(len, 200);
  EXPECT_EQ(s, std::string(200, 'x'));
  get_cps_eor(unit, s, eof, status, &len);
  EXPECT_EQ(eof, 0);
  // An empty record has length 0 but leaves eof at 0, so the length alone must not be used to
  // detect the end of the file.
  EXPECT_EQ(len, 0);
  EXPECT_TRUE(s.empty());
  get_cps_eor(unit, s, eof, status, &len);  // last line without a line end
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(s, "last line without newline");
  get_cps_eor(unit, s, eof, status, &len);
  EXPECT_EQ(eof, -1);
  // The end of the file is reported through eof, with the status still 0. An error works the other
  // way round, as the read from the closed unit shows below.
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(kal_close(unit), 0);
  // A unit that is not open reports a failure, not an end of file.
  get_cps_eor(unit, s, eof, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(eof, 0);
}

// An unset string differs from an empty one where it matters: it writes
// nothing (status -999), stays unset when an empty text or an unset string is
// added, and becomes one blank on request; an empty but set string stays set.
TEST(Cps, UnsetDiffersFromEmpty) {
  const std::string name = testing::TempDir() + "/cps_unset.txt";
  int unit = 0, status = -1;
  kal_open_write(name, "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  ASSERT_EQ(status, 0);
  Cps unset;
  Cps empty = std::string();
  EXPECT_EQ(put_cps(unit, unset), -999);
  EXPECT_EQ(put_cps(unit, empty), 0);  // an empty line
  EXPECT_EQ(put_cps(unit, Cps("x"), "NO"), 0);
  kal_close(unit);
  kal_open_read(name, "FORMATTED", unit, status);
  std::string line;
  // The first line read is the empty one. Had the unset string written a record, there would be
  // one empty line more before the "x".
  EXPECT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "x");
  EXPECT_EQ(kal_read_line(unit, line), -1);
  kal_close(unit, true);

  // The same string goes through every state in turn: unset, empty, unset again, one blank, then
  // text. The order matters, since a step starts from what the one before it left.
  Cps s;
  concat_cps_chs(s, "");
  EXPECT_FALSE(s.has_value());
  concat_cps_cps(s, unset);
  EXPECT_FALSE(s.has_value());
  EXPECT_EQ(len_cps(s), 0);
  cps_ass_chs(s, "");
  ASSERT_TRUE(s.has_value());  // assigned an empty text: set, length 0
  EXPECT_EQ(len_cps(s), 0);
  cps_ass_cps(s, unset);
  EXPECT_FALSE(s.has_value());
  set_blank_if_not_associated(s);
  EXPECT_EQ(s, Cps(" "));
  concat_cps_chs(s, "ab  ");
  // The blank from the step before and the four characters of "ab  " make 5, because the trailing
  // blanks are kept. Without them the length is 3.
  EXPECT_EQ(len_cps(s), 5);
  EXPECT_EQ(len_trim_cps(s), 3);
  Cps t;
  concat_cps_cps(t, s);
  EXPECT_EQ(t, s);
}

TEST(Cps, PutCpsAdvancesOnlyWhenAsked) {
  const std::string name = testing::TempDir() + "/cps_put.txt";
  int unit = 0, status = -1;
  kal_open_write(name, "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(put_cps(unit, "Enter: ", "NO"), 0);
  // The word is accepted with blanks after it. The prompt was written with "NO", so "abc"
  // continues its line and then ends it.
  EXPECT_EQ(put_cps(unit, "abc", "ADVANCE  "), 0);
  // An empty text that advances still writes a record, which is read back as an empty second line.
  EXPECT_EQ(put_cps(unit, "", "ADVANCE"), 0);
  kal_close(unit);
  kal_open_read(name, "FORMATTED", unit, status);
  ASSERT_EQ(status, 0);
  std::string line;
  EXPECT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "Enter: abc");
  EXPECT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(kal_read_line(unit, line), -1);
  kal_close(unit, true);
}

}  // namespace
}  // namespace vexil::core
