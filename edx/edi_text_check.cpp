// edx/edi_text_check.cpp — text search through the lines of a file.
#include "edx/edi_text_check.hpp"

#include "core/cps.hpp"
#include "core/file_units.hpp"

namespace vexil::edx {

int find_string_in_file(const std::string& file_name, const std::string& text, bool& found) {
  found = false;
  if (file_name.empty()) return 1;
  int unit = 0, status = 0;
  core::kal_open_read(file_name, "formatted", unit, status);
  if (status != 0) return 1;
  int result = 1;
  std::string line;
  for (;;) {
    int eof = 0;
    core::get_cps_eor(unit, line, eof, status);
    if (status != 0) break;
    if (eof != 0) {
      result = 0;
      break;
    }
    if (!text.empty() && line.find(text) != std::string::npos) {
      found = true;
      result = 0;
      break;
    }
  }
  core::kal_close(unit);
  return result;
}

int edi_file_check(const std::string& file_name, bool& found) {
  return find_string_in_file(file_name, "<Version>EDI Version", found);
}

}  // namespace vexil::edx
