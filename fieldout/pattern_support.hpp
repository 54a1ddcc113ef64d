// fieldout/pattern_support.hpp — pieces shared by the cut and grid pattern
// operations: the output written beside the target file and renamed over it,
// reading back and combining the values the old file held, scaling by the
// factor and laying out field rows for the file.
//
// Thread contract: main thread only, like the pattern operations that use it.
#pragma once
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::fieldout {

struct FieldStorageRecord;

// Opens the old field file of the pattern object p for reading, in its file
// form: 0 with unit and form (the trimmed file form) set, or 1 with unit -1
// and the reason in reason.
int open_pattern_file(const FieldStorageRecord& p, int& unit, std::string& form, std::string& reason);

// The copy of the old file (scratch), the output being written and its file
// beside the target: closed and the file removed on every way out.
struct OutputFiles {
  int scratch = -1;
  int out = -1;
  std::string temp;
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();
};

// Creates a file beside target_file and opens it for writing (text or
// unformatted). 0, or 1 with temp cleared / out -1 for what was not opened.
int open_output_beside(const std::string& target_file, bool text, std::string& temp, int& out);

// Closes out (set to -1) and renames temp over target_file (temp cleared),
// then records the output file summary for target_obj when summary_type is set. 0, 1 when
// closing failed, 2 when the rename failed.
int replace_with_output(int& out, std::string& temp, const std::string& target_file, int target_obj,
                        int summary_type, const std::string& meta);

// Multiplies every component of the first n field values by factor.
void scale_field(std::vector<core::CVec3>& w, int n, std::complex<double> factor);

// Reads `values` old values from unit, stored as single precision when single.
// Returns the read status.
int read_old_values(int unit, bool single, std::size_t values, std::vector<std::complex<double>>& old,
                    std::vector<std::complex<float>>& buffer);

// Combines the old values (n_comp a point) into the first n field values:
// "replace" keeps the old value where a point fell outside the pattern, any
// other process but "get" adds; no point inside keeps all old values.
void combine_old_values(std::vector<core::CVec3>& w, const std::vector<std::complex<double>>& old, int n, int n_comp,
                        const std::vector<bool>& inside, const std::string& process);

// Appends the two components of the first n values, one text row a point.
void append_text_rows(std::string& out, const std::vector<core::CVec3>& w, int n);

// The two components of the first n values in single precision.
std::vector<std::complex<float>> single_pairs(const std::vector<core::CVec3>& w, int n);

// The frequency object's list text for the FREQUENCY line of a grid file; an
// entry whose fixed form cannot hold its value (asterisks, or a zero for a
// frequency above zero) is written in the free real form, in the entry's unit,
// so that every frequency the object accepts is kept. 0, or 1 after a report.
int frequency_list_text(int freq_obj, std::string& text, int length = 0);

}  // namespace vexil::fieldout
