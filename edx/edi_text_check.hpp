// edx/edi_text_check.hpp — whether a text file holds a piece of text on one of
// its lines, and whether it is an EDI file (its version stamp line).
// Result 0: read up to the text or the end; 1: no name, the file cannot be
// opened or a line cannot be read (found is then false).
// Thread contract: main-thread only (file units of the kernel).
#pragma once
#include <string>

namespace vexil::edx {

int find_string_in_file(const std::string& file_name, const std::string& text, bool& found);
int edi_file_check(const std::string& file_name, bool& found);  // looks for "<Version>EDI Version"

}  // namespace vexil::edx
