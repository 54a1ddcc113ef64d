// Index sorts on sorted, reversed, constant and random keys around the thresholds.
#include "numlib/index_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace vexil::numlib;

namespace {

// Accepts any order among equal keys, so it also suits sorts that are not stable. The range checks
// come before seen is indexed. A failed ASSERT leaves this helper but not the calling test, whose
// loops go on.
template <class K, class Less>
void expect_permutation(const std::vector<K>& keys, const std::vector<int>& index, Less less, const std::string& what) {
  std::vector<int> seen(keys.size(), 0);
  for (int i : index) {
    ASSERT_GE(i, 0) << what;
    ASSERT_LT(i, static_cast<int>(keys.size())) << what;
    ++seen[i];
  }
  for (int s : seen) ASSERT_EQ(s, 1) << what;
  // Asks that no key is less than its predecessor; asking for the predecessor to be less would
  // reject ties.
  for (std::size_t i = 1; i < index.size(); ++i) ASSERT_FALSE(less(keys[index[i]], keys[index[i - 1]])) << what << " at " << i;
}

std::vector<int> sizes() { return {1, 2, 3, 8, 9, 10, 11, 12, 13, 25, 100, 1000, 4099}; }

}  // namespace

TEST(IndexSort, NumericKeys) {
  std::mt19937 gen(3);
  for (int n : sizes()) {
    std::vector<std::vector<double>> cases(5, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
      cases[0][i] = i;
      cases[1][i] = n - i;
      cases[2][i] = 4.0;
      cases[3][i] = std::uniform_real_distribution<double>(-1, 1)(gen);
      cases[4][i] = static_cast<double>(gen() % 5);  // many ties
    }
    for (std::size_t c = 0; c < cases.size(); ++c) {
      std::vector<int> index(n, -1);
      qsort(n, cases[c].data(), index.data());
      expect_permutation(cases[c], index, std::less<double>(), "real n=" + std::to_string(n) + " case " + std::to_string(c));
      std::vector<int> ikeys(n);
      // The cast cuts towards zero, so the random reals become integers from -1000 to 1000. With n
      // = 4099 there are at most 2001 different values, which forces ties.
      for (int i = 0; i < n; ++i) ikeys[i] = static_cast<int>(cases[c][i] * 1000);
      qsort_i(n, ikeys.data(), index.data());
      expect_permutation(ikeys, index, std::less<int>(), "int n=" + std::to_string(n) + " case " + std::to_string(c));
    }
  }
  int untouched = 42;
  // With no keys the null pointer must not be read and the index must not be written.
  qsort(0, nullptr, &untouched);
  EXPECT_EQ(untouched, 42);
}

TEST(IndexSort, TextKeysBlankPadded) {
  auto padded_less = [](const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    x.resize(std::max(a.size(), b.size()), ' ');
    y.resize(x.size(), ' ');
    return x < y;
  };
  std::mt19937 gen(11);
  for (int n : sizes()) {
    std::vector<std::vector<std::string>> cases(4, std::vector<std::string>(n));
    for (int i = 0; i < n; ++i) {
      char buf[16];
      // Six digits with leading zeros make text order agree with numeric order: obj000009 comes
      // before obj000010.
      std::snprintf(buf, sizeof buf, "obj%06d", i);
      cases[0][i] = buf;
      std::snprintf(buf, sizeof buf, "obj%06d", n - i);
      cases[1][i] = buf;
      cases[2][i] = "same";
      std::string s;
      // One to six characters, each with a code above the blank, so a padded short key sorts
      // before a longer one that begins with it.
      for (int k = 0, len = 1 + static_cast<int>(gen() % 6); k < len; ++k) s += static_cast<char>('A' + gen() % 40);
      cases[3][i] = s;
    }
    for (std::size_t c = 0; c < cases.size(); ++c) {
      std::vector<int> index(n, -1);
      qsort_c(n, cases[c].data(), index.data());
      expect_permutation(cases[c], index, padded_less, "text n=" + std::to_string(n) + " case " + std::to_string(c));
    }
  }
  // "ab" equals "ab  " and sorts before "ab!" only by the blank's code.
  const std::vector<std::string> keys = {"b", "ab ", "a", "ab!"};
  std::vector<int> index(4);
  qsort_c(4, keys.data(), index.data());
  // Key 2 comes first because its padding blank precedes the b of keys 1 and 3. Key 1 precedes key
  // 3 since code 32 is below 33.
  EXPECT_EQ(index, (std::vector<int>{2, 1, 3, 0}));
}
