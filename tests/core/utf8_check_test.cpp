#include <gtest/gtest.h>

#include "core/utf8_check.hpp"

using namespace vexil::core;

TEST(Utf8Check, Cases) {
  struct Row { std::string in; int valid; std::string repaired; };
  const Row rows[] = {
      {"plain ASCII", 1, "plain ASCII"},
      {"", 1, ""},
      {"caf\xC3\xA9", 1, "caf\xC3\xA9"},
      {"\xE9t\xE9", 0, "ete"},
      {"ab\xC3", 0, "abA"},
      {"x\xA9y", 0, "x*y"},
      {"\xF8\x88\x80\x80\x80", 1, "\xF8\x88\x80\x80\x80"},
      {"\xFC\x88\x80\x80\x80\x80", 1, "\xFC\x88\x80\x80\x80\x80"},
      {"\xE2\x82", 0, "a*"},            // cut-off 3-byte lead, then a stray continuation
      {"\xFE\xFF", 0, "*y"},
      {"M\xFCller", 0, "Muller"},
      {"\xC3\xA9\xE9", 0, "\xC3\xA9" "e"},
      {"\xF0\x9F\x98\x80ok", 1, "\xF0\x9F\x98\x80ok"},
      {"\xC0\x80", 1, "\xC0\x80"},      // overlong forms are accepted
  };
  for (const auto& r : rows) {
    std::string checked = r.in;
    EXPECT_EQ(check_utf8_string(checked, false), r.valid) << r.in;
    EXPECT_EQ(checked, r.in);
    std::string repaired = r.in;
    EXPECT_EQ(check_utf8_string(repaired, true), r.valid) << r.in;
    EXPECT_EQ(repaired, r.repaired) << r.in;
    EXPECT_EQ(check_utf8_string(repaired, false), 1) << r.in;
  }
  char text[] = "\xE9\xE9";
  EXPECT_EQ(check_utf8_string(text, 1, 1), 0);  // only the first byte is examined
  EXPECT_EQ(std::string(text), "e\xE9");
  EXPECT_EQ(check_utf8_string(text, 0, 1), 1);
  EXPECT_EQ(check_utf8_string(text, -3, 1), 1);
}

TEST(Utf8Check, LookAlikeTable) {
  struct Range { int from, to; char c; };
  const Range table[] = {
      {0x80, 0xBF, '*'}, {0xC0, 0xC6, 'A'}, {0xC7, 0xC7, 'C'}, {0xC8, 0xCB, 'E'},
      {0xCC, 0xCF, 'I'}, {0xD0, 0xD0, 'D'}, {0xD1, 0xD1, 'N'}, {0xD2, 0xD6, 'O'},
      {0xD7, 0xD7, '*'}, {0xD8, 0xD8, 'O'}, {0xD9, 0xDC, 'U'}, {0xDD, 0xDD, 'Y'},
      {0xDE, 0xDF, '*'}, {0xE0, 0xE6, 'a'}, {0xE7, 0xE7, 'c'}, {0xE8, 0xEB, 'e'},
      {0xEC, 0xEF, 'i'}, {0xF0, 0xF0, 'd'}, {0xF1, 0xF1, 'n'}, {0xF2, 0xF6, 'o'},
      {0xF7, 0xF7, '*'}, {0xF8, 0xF8, 'o'}, {0xF9, 0xFC, 'u'}, {0xFD, 0xFD, 'y'},
      {0xFE, 0xFE, '*'}, {0xFF, 0xFF, 'y'},
  };
  int covered = 0;
  for (const auto& r : table) {
    for (int b = r.from; b <= r.to; ++b, ++covered) {
      EXPECT_EQ(utf8_look_alike(static_cast<unsigned char>(b)), r.c) << std::hex << b;
      // Standing alone before an ASCII letter, every byte 0x80..0xFF is offending.
      std::string s = {static_cast<char>(b), 'z'};
      EXPECT_EQ(check_utf8_string(s, true), 0) << std::hex << b;
      EXPECT_EQ(s, std::string({r.c, 'z'})) << std::hex << b;
    }
  }
  EXPECT_EQ(covered, 128);
}

TEST(Utf8Check, MemorySize) {
  EXPECT_GT(avail_mem(), 0u);
  const std::uint64_t m = avail_mem();
  EXPECT_EQ(avail_mem_apple(), m > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m));
}
