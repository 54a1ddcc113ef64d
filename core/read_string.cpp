// core/read_string.cpp — fields of a line by number, converted to reals or
// copied as texts.
#include "core/read_string.hpp"

#include <algorithm>

#include "core/cps.hpp"

namespace vexil::core {
namespace {

// Scans a line once, field by field, and passes each requested field to a store step that converts
// it to a real or copies its text. Both public routines size their output first and share this
// scan, so return codes and missing flags agree between them.
constexpr const char* kDelims = " ,";  // TAB is always a delimiter of the field scanner

std::string fit(const std::string& s, int width) {
  if (width <= 0) return s;
  std::string t = s.substr(0, static_cast<std::size_t>(width));
  t.resize(static_cast<std::size_t>(width), ' ');
  return t;
}

// Shared steps of read_string_values and read_string_free; store(i, text) fills entry i.
template <class Store>
int pick_fields(const std::string& line, int n, const std::vector<int>& field_numbers,
                std::vector<bool>& missing, Store store) {
  if (static_cast<int>(missing.size()) < std::max(n, 0)) missing.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) missing[i] = true;
  int maxf = 0;
  for (int i = 0; i < n; ++i) maxf = std::max(maxf, field_numbers[i]);
  if (n <= 0 || maxf <= 0) return 1;
  int pos = 1, len = 0;
  std::string word;
  for (int k = 1;; ++k) {
    next_substring_p_p(line, kDelims, pos, word, len);
    if (len <= 0) return k;
    int entry = -1;
    // The first entry asking for field k takes it, so a repeated number leaves its later entries
    // missing: requests {2, 2} fill entry 0 and return 3.
    for (int i = 0; i < n; ++i)
      if (field_numbers[i] == k) {
        entry = i;
        break;
      }
    if (entry >= 0) {
      // A refused field ends the scan with its entry still marked missing, and later fields are
      // not looked at.
      if (!store(entry, word)) return k;
      missing[entry] = false;
      // Only the first n flags count, since the caller's vector may be longer.
      if (std::none_of(missing.begin(), missing.begin() + n, [](bool m) { return m; })) return 0;
    }
    if (k >= maxf) return k + 1;
  }
}

}  // namespace

int read_string_values(const std::string& line, int n, const std::vector<int>& field_numbers,
                       std::vector<double>& values, std::vector<bool>& missing) {
  if (static_cast<int>(values.size()) < std::max(n, 0)) values.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) values[i] = 0.0;
  return pick_fields(line, n, field_numbers, missing, [&](int i, const std::string& text) {
    int status = 0;
    cps_to_real(text, values[i], status);
    if (status != 0) {
      // Resets whatever the failed conversion left, so a missing value reads 0.0.
      values[i] = 0.0;
      return false;
    }
    return true;
  });
}

int read_string_free(const std::string& line, int n, const std::vector<int>& field_numbers,
                     std::vector<std::string>& words, int width, std::vector<bool>& missing) {
  // Unlike the values above, words of entries that stay missing keep their earlier text.
  if (static_cast<int>(words.size()) < std::max(n, 0)) words.resize(static_cast<std::size_t>(n));
  return pick_fields(line, n, field_numbers, missing, [&](int i, const std::string& text) {
    words[i] = fit(text, width);
    return true;
  });
}

}  // namespace vexil::core
