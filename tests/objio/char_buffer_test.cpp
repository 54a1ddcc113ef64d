// Tests of the setters' character buffer: first capacity, doubling, short texts,
// numbers as raw bytes, restart keeping the capacity.
#include <gtest/gtest.h>

#include <cstring>

#include "objio/char_buffer.hpp"

namespace vexil::objio {
namespace {

TEST(CharBuffer, OneLongAppendDoublesUntilItFits) {
  char_buf_release();
  char_buf_init();
  const int start = char_buf_capacity();
  ASSERT_EQ(start, 500);
  add_string_buf(std::string(1600, 'x'), 1600);
  EXPECT_EQ(char_buf_capacity(), 2000);
  EXPECT_EQ(get_pointer_pos(), 1600);
}

TEST(CharBuffer, GrowsByDoublingAndKeepsText) {
  char_buf_release();
  char_buf_init();
  EXPECT_EQ(char_buf_capacity(), 500);
  add_string_buf(std::string(500, 'a'), 500);
  EXPECT_EQ(char_buf_capacity(), 500);
  add_string_buf("b", 1);
  EXPECT_EQ(char_buf_capacity(), 1000);
  EXPECT_EQ(get_pointer_pos(), 501);
  EXPECT_EQ(char_buf_text(), std::string(500, 'a') + "b");
  // A restart keeps the grown capacity and empties the text.
  char_buf_init();
  EXPECT_EQ(char_buf_capacity(), 1000);
  EXPECT_EQ(get_pointer_pos(), 0);
}

TEST(CharBuffer, ShortTextAndNumbers) {
  char_buf_init();
  add_string_buf("abcd", 10);  // room for 10, 4 appended
  EXPECT_EQ(get_pointer_pos(), 4);
  add_num_buf(1.0);
  const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  ASSERT_EQ(get_pointer_pos(), 12);
  EXPECT_EQ(std::memcmp(char_buf_text().data() + 4, one, 8), 0);
  add_string_buf("zz", 0);
  add_cps_buf("zz", -3);
  EXPECT_EQ(get_pointer_pos(), 12);
  const int before = char_buf_capacity();
  realloc_buf();
  EXPECT_EQ(char_buf_capacity(), 2 * before);
  EXPECT_EQ(char_buf_text().substr(0, 4), "abcd");
}

}  // namespace
}  // namespace vexil::objio
