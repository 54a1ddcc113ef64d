// numlib/read_numbers.hpp — picking numbers out of one line of text. Fields are
// runs of characters other than blank, comma and TAB; they are numbered from 1.
// Main thread only (read_line keeps its last message and I/O status).
#pragma once
#include <string>
#include <vector>

namespace vexil::numlib {

// Last message of read_line ("End of file" or "Not able to allocate array") and the
// I/O status of its last record.
const std::string& read_line_message();
int read_line_iostat();

// Converts the fields named in field_numbers[0..n-1] into values[i] (missing[i] false
// when filled); values and missing are resized to n when smaller. Returns 0 when every
// entry was filled, the field number where the line ended or a conversion failed, the
// largest requested number + 1 when some entry stayed unfilled, or 1 for no positive request.
int read_string_values(const std::string& line, int n, const std::vector<int>& field_numbers,
                       std::vector<double>& values, std::vector<bool>& missing);
// The same, copying the field texts (cut or blank-padded to width; width 0: as they stand).
int read_string_free(const std::string& line, int n, const std::vector<int>& field_numbers,
                     std::vector<std::string>& words, int width, std::vector<bool>& missing);
// Reads one record from unit and converts every field: n fields, values, conversion
// status per field (0 converted), words (80 characters). Returns 0, -1 at the end of
// the file or for an empty record, 1 when the arrays cannot be allocated.
int read_line(int unit, int& n, std::vector<double>& values, std::vector<int>& conversion,
              std::vector<std::string>& words);
// Reads the first n numbers of a line (256 characters); returns 0, or the index
// (1-based) of the first number that does not read (that one and the later ones are 0).
int read_line_values(const std::string& line, int n, std::vector<double>& values,
                     std::vector<bool>& missing);
// Reads the next number of text: last_position (1-based) of its last character,
// error 1 for a malformed or too long number, end 1 when the text holds no number.
void rdlstr(const std::string& text, double& value, int& last_position, int& error, int& end);
// Reads n numbers in a row; bad[i] marks one that did not read. Returns 0, or the index
// (1-based) of the first number beyond the end of the text.
int rdastr(const std::string& text, int n, std::vector<double>& values, std::vector<bool>& bad);

}  // namespace vexil::numlib
