// core/read_string.hpp — numbers and texts picked out of one line by field
// number. Fields are runs of characters other than blank, comma and TAB,
// numbered from 1. The one field picker of the kernel: the file-kind tests use
// it, and the numerical library's line readers forward to it.
#pragma once
#include <string>
#include <vector>

namespace vexil::core {

// Converts the fields named in field_numbers[0..n-1] into values[i] (missing[i] false
// when filled); values and missing are resized to n when smaller. Returns 0 when every
// entry was filled, the field number where the line ended or a conversion failed, the
// largest requested number + 1 when some entry stayed unfilled, or 1 for no positive request.
int read_string_values(const std::string& line, int n, const std::vector<int>& field_numbers,
                       std::vector<double>& values, std::vector<bool>& missing);
// The same, copying the field texts (cut or blank-padded to width; width 0: as they stand).
int read_string_free(const std::string& line, int n, const std::vector<int>& field_numbers,
                     std::vector<std::string>& words, int width, std::vector<bool>& missing);

}  // namespace vexil::core
