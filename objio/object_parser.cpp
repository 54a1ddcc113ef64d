// objio/object_parser.cpp — the grammar of object-file text over the scanner's
// symbols. The first pass checks the syntax and counts the elements of every
// sequence and the cells of every table; the second pass stores the items, each
// sequence and table led by the count found in the first pass.
#include "objio/object_parser.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_scanner.hpp"

namespace vexil::objio {
namespace {

ScanState& st = scan_state();

long sequence_no = 0;
long table_no = 0;
std::vector<long> no_sequence_elem;
std::vector<long> no_table_elem;
ParserReport last_report;

void send_block(const std::string& first, const std::string& second) {
  last_report.class_word = "FATAL";
  last_report.lines = {first, second};
  core::kal_lsi_block("PARSER", "FATAL", first, "append");
  core::kal_lsi_block(" ", " ", second, "flush");
}

using core::trim_right;

std::string cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

bool is_string_class() {
  return st.kind == Sym::namestring || st.kind == Sym::unitidstring || st.kind == Sym::anystring;
}

// Count arrays grow by doubling as sequence or table numbers exceed them.
long& count_slot(std::vector<long>& counts, long no) {
  if (static_cast<size_t>(no) >= counts.size()) counts.resize(std::max(counts.size() * 2, static_cast<size_t>(no) + 1), 0);
  return counts[static_cast<size_t>(no)];
}

// The current token as written, taking the comment; a quoted token's text is
// marked so that no reader takes it for a comment.
void store_value(std::string text) {
  if (st.doub_quote_flag)
    oql_store_quoted_pstr(text);
  else
    oql_store_pstr(text);
}
void store_lower(const std::string& text) { oql_store_cstr(text, "locase"); }
void store_marker(const char* text) {                             // closing marker, comment waits
  std::string t = text;
  oql_store_put(t);
}

// Steps over the "(" that opens a list, or reports it missing. true when the
// construct must stop there.
bool left_parenthesis() {
  if (st.kind == Sym::lparen)
    nextsymbol();
  else
    oqlsbpar_error("Missing left parenthesis", false);
  return st.icode != 0;
}

// The name of an attribute or struct field and its optional ":". true when the
// construct must stop there.
bool attribute_name() {
  if (st.kind != Sym::namestring) {
    oqlsbpar_error("Illegal attribute name", true);
    return true;
  }
  if (st.s_p) store_lower(st.namestring);
  nextsymbol();
  if (st.kind == Sym::colon) nextsymbol();
  return st.icode > 0;
}

// Steps over the current "," and any that follow it. true when reading failed.
bool skip_commas() {
  do {
    nextsymbol();
    if (st.icode > 0) return true;
  } while (st.kind == Sym::comma);
  return false;
}

void number_construct();
void reference();
void struct_construct();
void sequence();
void table();

void number_construct() {
  if (st.s_p) {
    oql_store_cstr("string");
    store_value(st.namestring);
  }
  nextsymbol();
  if (st.icode > 0) return;
  if (st.kind == Sym::namestring || st.kind == Sym::unitidstring) {
    if (st.s_p) store_value(st.namestring);
    nextsymbol();
    if (st.icode > 0) return;
  }
  if (st.s_p) store_marker("generic_end");
}

// The end marker of a reference lets a comment behind the ")" wait for the next
// item, as the end marker of a number does: the readers drop a comment that
// stands inside a value, and this one belongs to what follows the value.
void reference() {
  if (st.s_p) oql_store_cstr("reference");
  nextsymbol();
  if (st.icode > 0) return;
  if (left_parenthesis()) return;
  if (st.kind == Sym::namestring) {
    if (st.s_p) {
      std::string prefix;
      if (oql_prefix_on_input()) oql_name_prefix_get(prefix);
      store_value(prefix + st.namestring);
      store_marker("generic_end");
    }
    nextsymbol();
    if (st.icode > 0) return;
    if (st.kind == Sym::rparen)
      nextsymbol();
    else
      oqlsbpar_error("Missing right parenthesis", false);
  } else if (st.kind == Sym::rparen) {
    if (st.s_p) {
      store_value(" ");
      store_marker("generic_end");
    }
    nextsymbol();
  } else {
    oqlsbpar_error("Reference to illegal object name", true);
  }
}

// One field of a struct: name, optional ":", value (no struct, no sequence).
void struct_attrib() {
  if (attribute_name()) return;
  if (st.kind == Sym::number || is_string_class())
    number_construct();
  else if (st.kind == Sym::kw_ref)
    reference();
  else if (st.kind == Sym::kw_table)
    table();
  else
    oqlsbpar_error("Illegal struct attribute", false);
}

void struct_construct() {
  if (st.s_p) oql_store_cstr("struct_begin");
  nextsymbol();
  if (st.icode > 0) return;
  if (left_parenthesis()) return;
  for (;;) {
    struct_attrib();
    if (st.icode != 0) return;
    if (st.kind != Sym::comma) break;
    if (skip_commas()) return;
    if (st.kind == Sym::rparen) break;
  }
  if (st.kind != Sym::rparen) {
    oqlsbpar_error("Missing or illegal attrb. separator", false);
    return;
  }
  if (st.s_p) store_marker("struct_end");
  nextsymbol();
}

// A sequence element: scalar, struct, reference or table.
void element_construct() {
  if (st.kind == Sym::number || is_string_class())
    number_construct();
  else if (st.kind == Sym::kw_struct)
    struct_construct();
  else if (st.kind == Sym::kw_ref)
    reference();
  else if (st.kind == Sym::kw_table)
    table();
  else
    oqlsbpar_error("Illegal struct attribute", false);
}

void sequence() {
  ++sequence_no;
  const long no = sequence_no;
  if (st.s_p) {
    oql_store_cstr("sequence_begin");
    oql_store_in(count_slot(no_sequence_elem, no));
  }
  nextsymbol();
  if (st.icode > 0) return;
  if (left_parenthesis()) return;
  if (st.kind == Sym::rparen) {
    if (!st.s_p) count_slot(no_sequence_elem, no) = 0;
  } else {
    long count = 1;
    element_construct();
    if (st.icode != 0) return;
    for (;;) {
      while (st.kind == Sym::comma) {
        nextsymbol();
        if (st.icode > 0) return;
        if (st.kind == Sym::comma || st.kind == Sym::rparen) continue;
        ++count;
        element_construct();
        if (st.icode != 0) return;
      }
      if (st.kind == Sym::rparen) break;
      oqlsbpar_error("Missing element separator", false);
      return;
    }
    if (!st.s_p) count_slot(no_sequence_elem, no) = count;
  }
  if (st.s_p) store_marker("sequence_end");
  nextsymbol();
}

void table() {
  ++table_no;
  const long no = table_no;
  if (st.s_p) {
    oql_store_cstr("table_begin");
    oql_store_in(count_slot(no_table_elem, no));
  }
  nextsymbol();
  if (st.icode > 0) return;
  if (left_parenthesis()) return;
  long count = 0;
  while (st.icode < 1) {
    if (st.kind == Sym::number || is_string_class()) {
      if (st.s_p) {
        store_value(st.namestring);
        if (st.newline_flag) oql_store_cstr(kNewLineItem);
      }
      ++count;
      nextsymbol();
      while (st.icode < 1 && st.kind == Sym::comma) nextsymbol();
    } else {
      if (st.kind == Sym::rparen) {
        nextsymbol();
        if (st.icode == 0 && st.s_p) store_marker("table_end");
      } else {
        oqlsbpar_error("Missing right parenthesis", false);
      }
      break;
    }
  }
  if (!st.s_p) count_slot(no_table_elem, no) = count;
}

// Attribute: name, optional ":", value.
void attribute() {
  if (attribute_name()) return;
  if (st.kind == Sym::number || is_string_class())
    number_construct();
  else if (st.kind == Sym::kw_struct)
    struct_construct();
  else if (st.kind == Sym::kw_sequence)
    sequence();
  else if (st.kind == Sym::kw_ref)
    reference();
  else if (st.kind == Sym::kw_table)
    table();
  else
    oqlsbpar_error("Illegal attribute construct", false);
}

// The attribute list of an object, from "(" to the closing ")" (left current).
void object_data() {
  if (left_parenthesis()) return;
  if (st.kind == Sym::namestring) {
    for (;;) {
      attribute();
      if (st.icode != 0) return;
      if (st.kind == Sym::comma) {
        if (skip_commas()) return;
        if (st.kind == Sym::rparen) break;
        continue;
      }
      if (st.kind != Sym::rparen) oqlsbpar_error("Missing or illegal separator", false);
      break;
    }
  } else if (st.kind != Sym::rparen) {
    oqlsbpar_error("Illegal attribute name", true);
    return;
  }
  if (st.kind != Sym::rparen) oqlsbpar_error("Missing right parenthesis", false);
}

void object_constructor() {
  st.icode = 0;
  if (st.kind != Sym::namestring) {
    oqlsbpar_error("Illegal object name", true);
    return;
  }
  if (st.s_p) oql_store_object(st.namestring);
  nextsymbol();
  if (st.icode > 0) return;
  if (st.kind == Sym::equals) {
    nextsymbol();
    if (st.icode > 0) return;
  }
  if (st.kind != Sym::namestring) {
    oqlsbpar_error("Illegal class name", true);
    return;
  }
  if (st.s_p) store_lower(st.namestring);
  nextsymbol();
  if (st.icode > 0) return;
  object_data();
  if (st.s_p) oql_store_cstr("end_of_object");
}

// Frees the working buffers; a comment begun and not yet stored becomes the last item.
void oql_deallocate() {
  if (oql_comment_flag() && !oql_comment_buffer().empty())
    oql_store_comment();
  else
    oql_comment_clear();
  no_sequence_elem.clear();
  no_sequence_elem.shrink_to_fit();
  no_table_elem.clear();
  no_table_elem.shrink_to_fit();
  scanner_close();
}

}  // namespace

const ParserReport& oql_last_report() { return last_report; }

void oqlsbpar_init() {
  last_report = ParserReport{};
  scanner_reset();
  sequence_no = 0;
  table_no = 0;
  no_sequence_elem.assign(400, 0);
  no_table_elem.assign(20, 0);
  oql_stream_reset();
}

void oqlsbpar_error(const std::string& message, bool name_flag) {
  if (st.error_issued) return;
  st.error_issued = true;
  // Line numbers keep all their digits; four columns at least.
  char num[32];
  std::snprintf(num, sizeof num, "%4ld", st.input_lineno);
  const std::string line_no = num;

  const size_t colon = message.find(':');
  if (message.find("Warning") != std::string::npos) {
    std::string text = colon == std::string::npos ? message : message.substr(colon + 1);
    last_report.class_word = "WARNING";
    last_report.lines = {cut(text + " near line " + line_no, 79)};
    core::kal_lsi_send("PARSER", "WARNING", last_report.lines[0]);
    return;
  }

  std::string first = trim_right(message);
  if (st.file_input) first += " in or preceding line " + line_no;
  first = cut(first, 79);
  std::string second;
  const std::string current = trim_right(st.name);
  const std::string previous = trim_right(st.last_name);
  if (name_flag) {
    second = "Illegal name was: " + cut(current, 61);
  } else if (st.file_input && !previous.empty() && !current.empty()) {
    second = std::string(17, ' ') + "- look near '" + previous;
    if (second.size() < 70) second += "' and '" + current + "'";
    if (second.size() >= 79) {
      second.resize(79);
      second[78] = '\'';
    }
  } else {
    second = " ";
  }
  send_block(first, second);
  st.icode = 1;
}

int oql_subset_parser(const std::string& file_name, const std::string& text, const std::string& mode,
                      int& status) {
  oqlsbpar_init();
  st.s_p = false;
  st.comment_level = 0;
  oql_tempfile_status_set(0);
  const std::string mode_word = trim_right(mode);

  if (mode_word == "file") {
    st.file_input = true;
    const int open_status = scanner_open_file(file_name);
    if (open_status != 0) {
      st.error_issued = true;
      if (open_status == 2) {
        send_block("KOB file does not exist!", "File name:" + trim_right(file_name));
      } else {
        send_block("Cannot open ", "KOB file " + file_name);
      }
      status = 1;
      st.icode = 0;
      st.input_lineno = 0;
      oql_deallocate();
      return status;
    }
  } else {
    st.file_input = false;
    oql_copy_uistring(text);
    st.input_lineno = 1;
  }

  for (;;) {
    nextsymbol();
    if (st.icode != 0) {
      if (st.s_p || st.icode == 1) break;
      // End of the first pass: scan the same text again and store.
      scanner_rewind();
      if (!st.file_input) st.input_lineno = 1;
      oql_tempfile_status_set(1);
      st.s_p = true;
      sequence_no = 0;
      table_no = 0;
      st.icode = 0;
      st.comment_level = 0;
      continue;
    }
    object_constructor();
    if (st.icode == 2 || st.icode == 3) {
      oqlsbpar_error("Unexpected End Of " + mode_word + " encountered", false);
      st.icode = 1;
      break;
    }
    if (st.icode == 1) break;
  }

  st.input_lineno = 0;
  status = (st.icode == 2 || st.icode == 3) ? 0 : 1;
  if (status != 0) {
    oql_store_kill();
    oql_tempfile_status_set(0);
  }
  oql_deallocate();
  if (status != 0) oql_comment_clear();
  return status;
}

}  // namespace vexil::objio
