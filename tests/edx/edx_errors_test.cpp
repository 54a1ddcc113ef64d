// The EDX error buffer (growth, order, width, reset) and the user text lines
// of an EDI file header.
#include "edx/edx_errors.hpp"

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;

TEST(EdxErrorBuffer, GrowsAndPopsNewestFirst) {
  edivarutilerrbufreset();
  for (int i = 1; i <= 11; ++i) edivarutilerrbufadd("message " + std::to_string(i));
  EXPECT_EQ(edx_error_buffer_count(), 11);
  EXPECT_EQ(edx_error_buffer_room(), 20);
  for (int i = 11; i >= 1; --i) {
    std::string expected = "message " + std::to_string(i);
    expected.resize(80, ' ');
    EXPECT_EQ(edx_error_msg_get(), expected);
  }
  EXPECT_EQ(edx_error_msg_get(), std::string(80, ' '));  // the twelfth pop
  EXPECT_EQ(edx_error_buffer_count(), 0);
}

TEST(EdxErrorBuffer, LinesAreEightyCharacters) {
  edivarutilerrbufreset();
  const std::string long_text = std::string(79, 'a') + "bcdefghijklmnopqrstuvw";  // 101 characters
  edivarutilerrbufadd(long_text);
  EXPECT_EQ(edx_error_msg_get(132), long_text.substr(0, 80) + std::string(52, ' '));
  edivarutilerrbufadd("short");
  EXPECT_EQ(edx_error_msg_get(3), "sho");
}

TEST(EdxErrorBuffer, ResetEmptiesAndTheNextPushIsLineOne) {
  edivarutilerrbufreset();
  for (const char* t : {"a", "b", "c"}) edivarutilerrbufadd(t);
  edivarutilerrbufreset();
  EXPECT_EQ(edx_error_msg_get(1), " ");
  edivarutilerrbufadd("after");
  EXPECT_EQ(edx_error_buffer_count(), 1);
  EXPECT_EQ(edx_error_msg_get(5), "after");
}

class UserTextLines : public edi_test::EdiFiles {};

TEST_F(UserTextLines, AcceptsLinesThatAreNotBlankAndLongerThanOne) {
  struct Row {
    std::vector<std::string> header;
    std::vector<std::string> expected;
  } rows[] = {
      {{}, {}},
      {{"Comment", " ", "X"}, {"Comment"}},
      {{"only line"}, {"only line"}},  // a single line is returned too
      {{"X"}, {}},
      {{"first", std::string(1200, 'L')}, {"first", std::string(1000, 'L')}},
  };
  for (const Row& r : rows) {
    int d = -1;
    ASSERT_EQ(edi_test::open(d, "t.edi", "new"), 0);
    if (!r.header.empty()) {
      ASSERT_EQ(edi_test::put_text(d, r.header, std::vector<int>(r.header.size(), 0)), 0);
    }
    std::vector<std::string> lines = {"old"};
    EXPECT_EQ(edx_get_users_text_lines(d, lines), 0);
    if (r.header.empty())
      EXPECT_EQ(lines, std::vector<std::string>{"old"});  // nothing to return: untouched
    else
      EXPECT_EQ(lines, r.expected) << r.header.front();
    if (EDI::File* f = EDI::flat::file_of(d)) f->modified = false;
    EXPECT_EQ(edi_test::close(d), 0);
  }
  std::vector<std::string> lines = {"kept"};
  EXPECT_EQ(edx_get_users_text_lines(999, lines), 1);  // no such descriptor
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

}  // namespace
