// objio/object_parser.hpp — the object-file parser: object text (a file, or text
// in memory with lines separated by "%&%") into the item stream (item_stream.hpp).
// Two passes: the first checks the syntax and counts sequence elements and table
// cells, the second stores the items. Main thread only; one parse at a time.
#pragma once
#include <string>
#include <vector>

namespace vexil::objio {

// Parses the named file (mode "file") or the text (any other mode, normally "string").
// Returns the status (also in status): 0 the stream holds the whole text; 1 failure,
// already reported, stream empty. The previous stream is discarded first.
int oql_subset_parser(const std::string& file_name, const std::string& text,
                      const std::string& mode, int& status);
inline int oql_subset_parser(const std::string& file_name, const std::string& text,
                             const std::string& mode) {
  int status = 0;
  return oql_subset_parser(file_name, text, mode, status);
}

// Reports a syntax error or warning from "PARSER"; only the first report of a parse
// is shown. name_flag: the second line shows the illegal name.
void oqlsbpar_error(const std::string& message, bool name_flag);

// The report given since the last parse began, as sent: class word ("FATAL",
// "WARNING") and its lines; empty when none was given (diagnostics and tests).
struct ParserReport {
  std::string class_word;
  std::vector<std::string> lines;
};
const ParserReport& oql_last_report();

// Resets the parser and the scanner and frees the item stream.
void oqlsbpar_init();

}  // namespace vexil::objio
