// numlib/index_sort.cpp — index quicksorts: median-of-three with one final
// insertion sort for numbers; texts go to the kernel's text sort (core/text_sort).
#include "numlib/index_sort.hpp"

#include <algorithm>
#include <utility>

#include "core/text_sort.hpp"

namespace vexil::numlib {
namespace {

// Enough for any int n: the longer part is pushed and the shorter one sorted first, so each
// pending level at least halves the range.
constexpr int kStack = 32;

template <class Key>
void numeric_sort(int n, const Key* keys, int* index) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) index[i] = i;
  auto key = [&](int pos) { return keys[index[pos]]; };
  // Parts of at most 9 positions are left unsorted here; the insertion sort at the end finishes
  // them.
  if (n > 9) {
    int stack_l[kStack], stack_r[kStack];
    int top = 0;
    int l = 0, r = n - 1;
    for (;;) {
      const int mid = (l + r) / 2;
      // Orders first, middle and last, so the ends hold keys on either side of the pivot and stop
      // both scans inside l..r.
      if (key(mid) < key(l)) std::swap(index[mid], index[l]);
      if (key(r) < key(l)) std::swap(index[r], index[l]);
      if (key(r) < key(mid)) std::swap(index[r], index[mid]);
      const Key pivot = key(mid);
      int i = l + 1, j = r - 1;
      for (;;) {
        while (key(i) < pivot) ++i;
        while (pivot < key(j)) --j;
        // Keys equal to the pivot stop both scans and are swapped, which keeps the parts balanced
        // when many keys are equal.
        if (i < j) {
          std::swap(index[i], index[j]);
          ++i;
          --j;
        } else {
          break;
        }
      }
      const int left_len = i - l, right_len = r - j;
      const bool left_long = left_len > 9, right_long = right_len > 9;
      if (left_long && right_long) {
        if (right_len >= left_len) {
          stack_l[top] = j + 1, stack_r[top] = r, ++top;
          r = i - 1;
        } else {
          stack_l[top] = l, stack_r[top] = i - 1, ++top;
          l = j + 1;
        }
      } else if (left_long) {
        r = i - 1;
      } else if (right_long) {
        l = j + 1;
      } else {
        if (top == 0) break;
        --top;
        l = stack_l[top];
        r = stack_r[top];
      }
    }
  }
  // Runs over the whole index, but the partitioning has already brought keys into their final
  // short part, so they move only a few places. For n up to 9 it does all the work.
  for (int i = 1; i < n; ++i) {
    const int v = index[i];
    int k = i - 1;
    while (k >= 0 && keys[v] < keys[index[k]]) {
      index[k + 1] = index[k];
      --k;
    }
    index[k + 1] = v;
  }
}

}  // namespace

void qsort(int n, const double* keys, int* index) { numeric_sort(n, keys, index); }

void qsort_i(int n, const int* keys, int* index) { numeric_sort(n, keys, index); }

void qsort_c(int n, const std::string* keys, int* index) { core::qsort_c(n, keys, index); }

}  // namespace vexil::numlib
