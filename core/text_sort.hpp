// core/text_sort.hpp — the index permutation that orders text keys ascending,
// without moving the keys. The one text sort of the kernel: the navigator's
// open/closed state table sorts its names with it, and the numerical library's
// index sorts forward to it for text keys.
#pragma once
#include <string>

namespace vexil::core {

// Positions are 0-based: on return keys[index[0]] <= ... <= keys[index[n-1]];
// n <= 0 writes nothing. Keys compare character by character by their
// (unsigned) character codes as blank-padded texts of equal length, so "a\t"
// sorts before "a" and "a" equals "a  ". A quicksort with a varying pivot
// position and straight insertion for short segments; not stable: equal keys
// come out in the order the partitions leave them.
void qsort_c(int n, const std::string* keys, int* index);

}  // namespace vexil::core
