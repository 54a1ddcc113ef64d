// tests/objio/writer_buffer_test.cpp — the writer's output line: wrapping at 110
// characters, the no-wrap flag, line-break markers on files and the console, and
// the text buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/writer_buffer.hpp"
#include "reader_fixture.hpp"
#include "scratch_folder.hpp"

namespace vexil::objio {
namespace {

using Lines = std::vector<std::string>;

// Runs the writes against a fresh file unit and returns the file's records.
template <typename F>
Lines records_of(F&& writes) {
  // A static in a template exists once per instantiation, and each lambda has its own type.
  // Different lambdas therefore all start at 1 and use the same file name, which is why the old
  // file is removed before opening.
  static int calls = 0;
  const std::string path = test::scratch_file("writer_buffer_" + std::to_string(++calls) + ".txt");
  std::remove(path.c_str());
  int unit = 0, status = 0;
  core::kal_open_write(path, "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  EXPECT_EQ(status, 0);
  writes(unit);
  // Closed before the file is read back, so that records still held by the unit reach it.
  core::kal_close(unit);
  Lines lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class WriterBufferTest : public ::testing::Test {
 protected:
  // The pending output line outlives a single test. Text left over from one test would otherwise
  // be put in front of the next one's first piece.
  void SetUp() override { write_buf_discard(); }
  void TearDown() override { write_buf_discard(); }
};

TEST_F(WriterBufferTest, PiecesWrapBeforeTheLimitAndAreNeverSplit) {
  const std::string hundred(100, 'a');
  struct Row {
    std::size_t piece;
    bool no_wrap;
    Lines want;
  };
  // After 100 characters, a piece of 10 fills the line to exactly 110 and stays; a piece of 11
  // would make 111 and starts a new line. With no_wrap set, the piece is joined whatever its
  // length.
  const std::vector<Row> rows = {
      {10, false, {hundred + std::string(10, 'b')}},
      {11, false, {hundred, std::string(11, 'b')}},
      {11, true, {hundred + std::string(11, 'b')}},
      {300, true, {hundred + std::string(300, 'b')}},
  };
  for (const Row& row : rows) {
    const Lines got = records_of([&](int unit) {
      write_buf(hundred, unit);
      write_buf(std::string(row.piece, 'b'), unit, row.no_wrap);
      flush_buf(unit);
    });
    EXPECT_EQ(got, row.want) << row.piece << " " << row.no_wrap;
  }
  // One piece longer than a line on an empty line stays whole.
  EXPECT_EQ(records_of([](int unit) {
              write_buf(std::string(120, 'c'), unit);
              flush_buf(unit);
            }),
            Lines{std::string(120, 'c')});
}

TEST_F(WriterBufferTest, MarkersEndLinesInFiles) {
  struct Row {
    std::vector<std::string> pieces;
    Lines want;
  };
  // A marker with no text before it writes no empty record, so two in a row give nothing. An
  // incomplete "%&" is ordinary text, and trailing blanks are kept in files.
  const std::vector<Row> rows = {
      {{"/* c */", "%&%"}, {"/* c */"}},
      {{"%&%%&%"}, {}},
      {{"a", "%&%", "b"}, {"a", "b"}},
      {{"x%&"}, {"x%&"}},
      {{"trailing  "}, {"trailing  "}},
      {{"%", "&%y"}, {"y"}},  // a marker across two pieces is still a marker
  };
  for (const Row& row : rows) {
    const Lines got = records_of([&](int unit) {
      for (const std::string& p : row.pieces) write_buf(p, unit);
      flush_buf(unit);
    });
    EXPECT_EQ(got, row.want) << row.pieces[0];
  }
  // The 110 limit counts the markers although they are not written.
  const Lines got = records_of([](int unit) {
    write_buf(std::string(100, 'a') + "%&%", unit);
    write_buf(std::string(8, 'b'), unit);
    flush_buf(unit);
  });
  EXPECT_EQ(got, (Lines{std::string(100, 'a'), std::string(8, 'b')}));
}

TEST_F(WriterBufferTest, MarkerInsideAValueTextIsText) {
  const Lines got = records_of([](int unit) {
    write_buf("  label : ", unit);
    // Written as a literal, the marker characters belong to the value and do not end the line; the
    // markers in the next piece do.
    write_buf_literal("\"p%&%q\"", unit);
    write_buf(",%&%// c%&%", unit);
    flush_buf(unit);
  });
  EXPECT_EQ(got, (Lines{"  label : \"p%&%q\",", "// c"}));
}

TEST_F(WriterBufferTest, EmptyFlushWritesNothing) {
  EXPECT_TRUE(records_of([](int unit) {
                // Flushing an empty line must not even produce an empty record.
                flush_buf(unit);
                flush_buf(unit);
              }).empty());
  init_buf();
  flush_buf(kWriteToTextBuffer);
  EXPECT_EQ(text_buffer_pos(), 0u);
}

TEST_F(WriterBufferTest, FixedTextsArePaddedOrCut) {
  EXPECT_EQ(records_of([](int unit) {
              // "ab" is padded to five characters, "abcdef" is cut to three, and width 0 adds
              // nothing, which gives "ab   abc".
              write_buf_fixed("ab", 5, unit);
              write_buf_fixed("abcdef", 3, unit);
              write_buf_fixed("x", 0, unit);
              flush_buf(unit);
            }),
            Lines{"ab   abc"});
}

TEST_F(WriterBufferTest, ConsoleLinesDropTrailingBlanks) {
  core::lsi_reset_state();
  // Must exist before the first console write, because it redirects the message system's terminal
  // stream to its own temporary file.
  reader_test::Terminal terminal;
  write_buf("a  %&%b  ", kWriteToConsole);
  flush_buf(kWriteToConsole);
  write_buf("c", -5);  // any code below 1 except -1 is the console
  flush_buf(-5);
  // Each console line starts with one blank, and the blanks before a marker or a flush are
  // dropped, unlike in files.
  EXPECT_EQ(terminal.text(), " a\n b\n c\n");
}

TEST_F(WriterBufferTest, TextBufferKeepsMarkersAndGrowsByDoubling) {
  init_buf();
  // Holds only while nothing in this process has made the buffer grow, since init_buf leaves an
  // existing buffer's capacity alone.
  EXPECT_EQ(text_buffer_capacity(), 500u);
  write_buf("/* c */%&%", kWriteToTextBuffer);
  flush_buf(kWriteToTextBuffer);
  write_buf("ab", kWriteToTextBuffer);
  flush_buf(kWriteToTextBuffer);
  write_buf("cd", kWriteToTextBuffer);
  flush_buf(kWriteToTextBuffer);
  // In the text buffer a marker stays as plain characters, and a flush adds no separator, so "ab"
  // and "cd" become "abcd".
  EXPECT_EQ(text_buffer(), "/* c */%&%abcd");

  init_buf();  // a second call only resets the position
  EXPECT_EQ(text_buffer_pos(), 0u);
  EXPECT_EQ(text_buffer_capacity(), 500u);
  // 450 + 120 = 570 characters exceed the capacity of 500, so one doubling to 1000 is enough.
  const std::string first(450, 'x'), line(120, 'y');
  text_buffer_append(first);
  write_buf(line, kWriteToTextBuffer);
  flush_buf(kWriteToTextBuffer);
  EXPECT_EQ(text_buffer_capacity(), 1000u);
  // The text stored before the growth must survive it unchanged.
  EXPECT_EQ(text_buffer(), first + line);
}

}  // namespace
}  // namespace vexil::objio
