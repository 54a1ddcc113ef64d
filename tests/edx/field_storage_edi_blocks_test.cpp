// The rectangular blocks in which the EDX writer stores one partition of a cut
// or grid: partitions inside a line, across lines, truncated rows with
// different column ranges and empty rows.
#include "fieldout/field_storage_edi.hpp"

#include <gtest/gtest.h>

namespace {
using vexil::fieldout::EdiBlock;
using vexil::fieldout::FieldStorageRecord;

// A record of n_rows lines of row_length points, the partitions starting at
// the given (line, column) pairs, and optionally the first and last point of
// every line (0 and -1 for an empty line).
void shape(FieldStorageRecord& r, int n_rows, int row_length, const std::vector<std::pair<int, int>>& starts,
           const std::vector<std::pair<int, int>>& lines = {}) {
  r.partitions.n_rows = n_rows;
  r.partitions.row_length = row_length;
  r.partitions.n_partitions = static_cast<int>(starts.size());
  r.partitions.start_row.clear();
  r.partitions.start_index.clear();
  for (const auto& [l, c] : starts) {
    r.partitions.start_row.push_back(l);
    r.partitions.start_index.push_back(c);
  }
  r.truncation.truncated = !lines.empty();
  r.truncation.line_first.clear();
  r.truncation.line_last.clear();
  for (const auto& [f, l] : lines) {
    r.truncation.line_first.push_back(f);
    r.truncation.line_last.push_back(l);
  }
}

std::string text(const std::vector<EdiBlock>& blocks) {
  std::string s;
  for (const EdiBlock& b : blocks)
    s += "[" + std::to_string(b.c) + "-" + std::to_string(b.e) + " x " + std::to_string(b.l) + "-" +
         std::to_string(b.l1) + " @" + std::to_string(b.o) + "]";
  return s;
}

TEST(EdiBlocks, PartitionsOfFullLines) {
  FieldStorageRecord r;
  struct Row { std::vector<std::pair<int, int>> starts; int p; std::string blocks; } rows[] = {
      {{{1, 1}}, 1, "[1-10 x 1-4 @1]"},                                  // all lines, one block
      {{{1, 1}, {2, 4}, {2, 8}}, 2, "[4-7 x 2-2 @1]"},                     // inside one line
      {{{1, 1}, {1, 6}, {4, 3}}, 2, "[6-10 x 1-1 @1][1-10 x 2-3 @6][1-2 x 4-4 @26]"},  // three blocks
      {{{1, 1}, {1, 6}, {4, 3}}, 3, "[3-10 x 4-4 @1]"},                    // the last ends at the last point
      {{{1, 1}, {3, 1}}, 1, "[1-10 x 1-2 @1]"},                            // next starts a line
  };
  for (const Row& row : rows) {
    shape(r, 4, 10, row.starts);
    EXPECT_EQ(text(vexil::fieldout::field_storage_edi_blocks(r, row.p)), row.blocks) << row.blocks;
  }
}

TEST(EdiBlocks, TruncatedLinesAndEmptyRows) {
  FieldStorageRecord r;
  // An elliptical outline: rows 1 and 6 empty, the middle rows wider.
  const std::vector<std::pair<int, int>> lines = {{0, -1}, {3, 6}, {2, 7}, {2, 7}, {3, 6}, {0, -1}};
  struct Row { std::vector<std::pair<int, int>> starts; int p; std::string blocks; } rows[] = {
      {{{2, 3}}, 1, "[3-6 x 2-2 @1][2-7 x 3-4 @5][3-6 x 5-5 @17]"},  // no box for the empty rows
      {{{2, 3}, {4, 4}}, 1, "[3-6 x 2-2 @1][2-7 x 3-3 @5][2-3 x 4-4 @11]"},
      {{{2, 3}, {4, 4}}, 2, "[4-7 x 4-4 @1][3-6 x 5-5 @5]"},          // ends at the last point that exists
  };
  for (const Row& row : rows) {
    shape(r, 6, 8, row.starts, lines);
    const auto blocks = vexil::fieldout::field_storage_edi_blocks(r, row.p);
    EXPECT_EQ(text(blocks), row.blocks) << row.blocks;
    for (const EdiBlock& b : blocks) EXPECT_GE(b.e, b.c);  // never a zero-column box
  }
}

}  // namespace
