// core/text_sort.cpp — a quicksort of text keys through an index permutation:
// the pivot position moves through the segment with a varying fraction, short
// segments are sorted by straight insertion at once.
#include "core/text_sort.hpp"

#include <algorithm>
#include <utility>

namespace vexil::core {
namespace {

constexpr int kStack = 32;  // pending segments; the larger part is pushed, so 32 suffice

// a < b as blank-padded texts of equal length, by character code.
bool text_less(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb;
  }
  return false;
}

}  // namespace

void qsort_c(int n, const std::string* keys, int* index) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) index[i] = i;
  auto gt = [&](int pos, const std::string& t) { return text_less(t, keys[index[pos]]); };
  auto lt = [&](int pos, const std::string& t) { return text_less(keys[index[pos]], t); };
  int stack_i[kStack], stack_j[kStack];
  int top = 0;
  double r = 0.375;
  int i = 0, j = n - 1;
  std::string t;  // copy of the pivot key
  enum class Step { start, partition, check, next } step = Step::start;
  for (;;) {
    switch (step) {
      case Step::start:
        if (i >= j) {
          step = Step::next;
          break;
        }
        if (r <= 0.5898437) r += 0.0390625;
        else r -= 0.21875;
        step = Step::partition;
        break;
      case Step::partition: {
        const int p = i + static_cast<int>((j - i) * r);
        t = keys[index[p]];
        if (gt(i, t)) {
          std::swap(index[i], index[p]);
          t = keys[index[p]];
        }
        if (lt(j, t)) {
          std::swap(index[j], index[p]);
          t = keys[index[p]];
          if (gt(i, t)) {
            std::swap(index[i], index[p]);
            t = keys[index[p]];
          }
        }
        int l = j, k = i;
        for (;;) {
          do --l; while (gt(l, t));
          do ++k; while (lt(k, t));
          if (k <= l) std::swap(index[k], index[l]);
          else break;
        }
        if (l - i > j - k) {
          stack_i[top] = i, stack_j[top] = l, ++top;
          i = k;
        } else {
          stack_i[top] = k, stack_j[top] = j, ++top;
          j = l;
        }
        step = Step::check;
        break;
      }
      case Step::check:
        if (j - i >= 11) {
          step = Step::partition;
        } else if (i == 0) {
          step = Step::start;
        } else {
          // Straight insertion; the entry before the segment is not greater than any in it.
          for (int a = i + 1; a <= j; ++a) {
            const int v = index[a];
            int b = a - 1;
            while (b >= i - 1 && text_less(keys[v], keys[index[b]])) {
              index[b + 1] = index[b];
              --b;
            }
            index[b + 1] = v;
          }
          step = Step::next;
        }
        break;
      case Step::next:
        if (top == 0) return;
        --top;
        i = stack_i[top];
        j = stack_j[top];
        step = Step::check;
        break;
    }
  }
}

}  // namespace vexil::core
