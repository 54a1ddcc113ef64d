// numlib/index_sort.hpp — index permutations that order keys ascending,
// without moving the keys. Positions are 0-based: on return
// keys[index[0]] <= keys[index[1]] <= ... <= keys[index[n-1]]. n <= 0 writes nothing.
#pragma once
#include <string>

namespace vexil::numlib {

// Real keys (quicksort with a final insertion sort; not stable).
void qsort(int n, const double* keys, int* index);
// Integer keys (same algorithm).
void qsort_i(int n, const int* keys, int* index);
// Text keys compared as blank-padded texts of equal length by character code.
void qsort_c(int n, const std::string* keys, int* index);

}  // namespace vexil::numlib
