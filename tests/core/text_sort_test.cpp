// The kernel's text sort: blank-padded comparison by unsigned character code,
// characters below blank included, around the insertion-sort threshold.
#include "core/text_sort.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vexil::core {
namespace {

std::vector<std::string> sorted(const std::vector<std::string>& keys) {
  std::vector<int> index(keys.size(), -1);
  qsort_c(static_cast<int>(keys.size()), keys.data(), index.data());
  std::vector<std::string> out;
  for (int i : index) out.push_back(keys.at(static_cast<std::size_t>(i)));
  return out;
}

TEST(TextSort, BlankPaddedByCharacterCode) {
  // A character below blank sorts before the end of a shorter text (which
  // counts as blanks); a character above 127 after every ASCII one.
  EXPECT_EQ(sorted({"a b", "a", "a\t", "", "a\x01z", "a\xe9", "a\x7f"}),
            (std::vector<std::string>{"", "a\x01z", "a\t", "a", "a b", "a\x7f", "a\xe9"}));
  // Trailing blanks do not count: "x" and "x  " are equal keys.
  const std::vector<std::string> equal = sorted({"x  ", "w", "x", "x\x1f"});
  EXPECT_EQ(equal[0], "w");
  EXPECT_EQ(equal[1], "x\x1f");
  EXPECT_EQ(equal[2].substr(0, 1) + equal[3].substr(0, 1), "xx");
}

TEST(TextSort, ControlCharactersAcrossTheThresholds) {
  std::mt19937 gen(5);
  for (int n : {2, 11, 12, 13, 40, 500}) {
    std::vector<std::string> keys(static_cast<std::size_t>(n));
    for (std::string& k : keys) {
      k = "frame";
      for (int c = 0, len = static_cast<int>(gen() % 3); c < len; ++c)
        k += static_cast<char>(gen() % 3 == 0 ? 1 + gen() % 31 : ' ' + gen() % 3);
    }
    const std::vector<std::string> out = sorted(keys);
    for (std::size_t i = 1; i < out.size(); ++i) {
      std::string a = out[i - 1], b = out[i];
      a.resize(8, ' ');
      b.resize(8, ' ');
      ASSERT_LE(a, b) << "n=" << n << " at " << i;
    }
  }
  int untouched = 42;
  qsort_c(0, nullptr, &untouched);
  EXPECT_EQ(untouched, 42);
}

}  // namespace
}  // namespace vexil::core
