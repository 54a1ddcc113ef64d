// core/file_kind.cpp — file-kind detection by a fixed sequence of content
// tests. Each test reads from the start of the file; any read failure or end
// of file inside a test only means that the test did not recognise the file.
#include "core/file_kind.hpp"

#include <cmath>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/command_tree.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_names.hpp"
#include "core/read_string.hpp"
#include "core/run_state.hpp"

namespace vexil::core {
namespace {

constexpr std::size_t kTextLine = 200;  // characters of a text line that are looked at

struct Detection {
  int kind = kFileKindUnknown;
  bool swe_direct = false;
  bool swe_by_interpolation = false;
  int status = 0;
};

// A number's integer part, held within the 32-bit range.
int to_int(double v) {
  if (!(v > -2.0e9)) return -2000000000;
  if (v > 2.0e9) return 2000000000;
  return static_cast<int>(v);
}

class Reader {
 public:
  explicit Reader(int unit) : unit_(unit) {}

  // The next line, cut to the characters that are looked at; false at the end
  // of the file or on a read error (read_error then tells which).
  bool text_line(std::string& line) {
    if (!whole_line(line)) return false;
    if (line.size() > kTextLine) line.resize(kTextLine);
    return true;
  }
  // The next line as lower-case text line.
  bool lower_line(std::string& line) {
    if (!text_line(line)) return false;
    line = to_lower(line);
    return true;
  }
  // A line longer than kMaxLine or the end of the prefix of kPrefix bytes ends
  // the look like the end of the file: detection reads a bounded prefix.
  bool whole_line(std::string& line) {
    if (consumed_ >= kPrefix) return false;
    const int rc = kal_read_line(unit_, line, kMaxLine);
    read_error = rc > 0 && rc != kLineTooLong;
    if (rc != 0) return false;
    const bool first_line = consumed_ == 0;
    consumed_ += line.size() + 1;
    text_file_line(line, first_line);
    return true;
  }
  // A list-directed read of kinds.size() values from the next line on, over
  // further lines when a line holds fewer; the rest of the last line is
  // skipped. kinds[i] 'i': an integer item, 'r': a real.
  bool free_numbers(const std::string& kinds, std::vector<double>& values) {
    values.clear();
    std::string line;
    while (values.size() < kinds.size()) {
      if (!whole_line(line)) return false;
      std::size_t pos = 0;
      while (values.size() < kinds.size()) {
        int rc = 0;
        if (kinds[values.size()] == 'i') {
          long long v = 0;
          rc = list_read_int(line, pos, v);
          if (rc == 0) values.push_back(static_cast<double>(v));
        } else {
          double v = 0.0;
          rc = list_read_real(line, pos, v);
          if (rc == 0) values.push_back(v);
        }
        if (rc == -1) break;   // the line holds no further value
        if (rc != 0) return false;
      }
    }
    return true;
  }
  void rewind() {
    kal_rewind(unit_);
    consumed_ = 0;
  }

  bool read_error = false;

 private:
  static constexpr std::size_t kMaxLine = 65536;
  static constexpr std::size_t kPrefix = std::size_t{16} << 20;
  std::size_t consumed_ = 0;

 public:

 private:
  int unit_;
};

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// Fields 1..n of a whole line, split at blanks, commas and TABs; missing[i]
// tells that field i + 1 was not there or no number (the fields after the
// first that is missing or no number count as missing too).
void line_fields(const std::string& line, int n, std::vector<double>& values,
                 std::vector<bool>& missing) {
  std::vector<int> numbers(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
  read_string_values(line, n, numbers, values, missing);
}

bool all_found(const std::vector<bool>& missing, int n) {
  for (int i = 0; i < n; ++i)
    if (missing[static_cast<std::size_t>(i)]) return false;
  return true;
}

void cut_test(Reader& in, Detection& d) {
  std::string comment, header;
  if (!in.text_line(comment) || !in.whole_line(header)) return;
  std::vector<double> v;
  std::vector<bool> missing;
  line_fields(header, 7, v, missing);
  if (!all_found(missing, 6)) return;
  const double start = v[0], increment = v[1];
  const int n_points = to_int(v[2]), polarisation = to_int(v[4]), cut_type = to_int(v[5]);
  const int n_comp = missing[6] ? 2 : to_int(v[6]);
  if (increment < 0.0 || n_points < 0 || polarisation < 1 || polarisation > 9) return;
  if ((cut_type != 1 && cut_type != 2) || (n_comp != 2 && n_comp != 3)) return;
  std::vector<double> first;
  if (!in.free_numbers(n_comp == 2 ? "rrrr" : "rrrrrr", first)) return;
  d.kind = n_comp == 2 ? kFileKindCutFar : kFileKindCutNear;
  if (polarisation <= 3) {
    d.swe_by_interpolation = true;
    if (cut_type == 1) {
      const double span = increment * (n_points - 1);
      if (std::fabs(start) < 1.0e-8 && span < 180.001) d.swe_direct = true;
      if (std::fabs(2.0 * start + span) < 1.0e-8) d.swe_direct = true;
    }
  }
}

void grid_test(Reader& in, Detection& d) {
  std::string line;
  do {
    if (!in.text_line(line)) return;
  } while (line.compare(0, 4, "++++") != 0);
  std::vector<double> v;
  if (!in.free_numbers("i", v) || v[0] != 1.0) return;
  if (!in.free_numbers("iiii", v)) return;
  const int n_beams = to_int(v[0]), polarisation = to_int(v[1]), n_comp = to_int(v[2]),
            grid_kind = to_int(v[3]);
  if (n_beams < 1 || polarisation < 1 || polarisation > 9) return;
  if ((n_comp != 2 && n_comp != 3) || grid_kind < 1 || grid_kind > 8) return;
  for (int b = 0; b < n_beams; ++b)
    if (!in.free_numbers("ii", v)) return;
  if (!in.free_numbers("rrrr", v)) return;
  if (v[0] > v[2] || v[1] > v[3]) return;  // first-x, first-y, last-x, last-y
  if (!in.free_numbers("iii", v)) return;
  const int n_columns = to_int(v[0]), n_rows = to_int(v[1]), limit_flag = to_int(v[2]);
  if (n_columns < 1 || n_rows < 1 || (limit_flag != 0 && limit_flag != 1)) return;
  int first_row_count = n_columns;
  if (limit_flag == 1) {
    if (!in.free_numbers("ii", v)) return;
    if (v[0] < 1.0 || v[1] < 0.0) return;
    first_row_count = to_int(v[1]);
  }
  if (first_row_count >= 1 && !in.free_numbers(n_comp == 2 ? "rrrr" : "rrrrrr", v)) return;
  d.kind = n_comp == 2 ? kFileKindGridFar : kFileKindGridNear;
  if (grid_kind != 2 && grid_kind != 3 && grid_kind != 8 && polarisation >= 1 && polarisation <= 3)
    d.swe_by_interpolation = true;
}

// Lower-case text lines until one contains word; false at the end of the file.
bool find_line(Reader& in, const char* word, std::string& line) {
  do {
    if (!in.lower_line(line)) return false;
  } while (!contains(line, word));
  return true;
}

// The next whole line gives fields 1 to 4.
bool four_fields(Reader& in) {
  std::string line;
  if (!in.whole_line(line)) return false;
  std::vector<double> v;
  std::vector<bool> missing;
  line_fields(line, 4, v, missing);
  return all_found(missing, 4);
}

void nsi2000_test(Reader& in, Detection& d) {
  std::string line;
  if (!find_line(in, "selected beam", line)) return;
  if (!in.lower_line(line) || !contains(line, "phi axis") || !contains(line, "frequency")) return;
  if (!in.lower_line(line) || !contains(line, "-")) return;
  if (!find_line(in, "pol data starts on next line", line)) return;
  if (!find_line(in, "pol data starts on next line", line)) return;
  if (four_fields(in)) d.kind = kFileKindNsi2000;
}

void mi3000_test(Reader& in, Detection& d) {
  std::string line;
  for (const char* word : {"filename", "step", "scan", "data_start"})
    if (!find_line(in, word, line)) return;
  if (four_fields(in)) d.kind = kFileKindMi3000;
}

void swe_test(Reader& in, Detection& d) {
  std::string line;
  std::vector<double> v;
  if (!in.text_line(line) || !in.text_line(line)) return;
  if (!in.free_numbers("iiii", v)) return;
  const int n_theta = to_int(v[0]), n_phi = to_int(v[1]), n_max = to_int(v[2]),
            m_max = to_int(v[3]);
  if (n_phi < 4 || n_theta < 3 || n_max < 1 || n_max > n_theta / 2) return;
  if (m_max < 0 || m_max > n_max) return;
  if (!in.text_line(line) || !in.free_numbers("rrrrr", v) || !in.free_numbers("rrrrr", v)) return;
  if (!in.text_line(line) || !in.text_line(line)) return;
  if (!in.free_numbers("ir", v) || v[0] != 0.0) return;
  if (in.free_numbers("rrrr", v)) d.kind = kFileKindSwe;
}

void edx_test(Reader& in, Detection& d) {
  std::string line;
  bool version = false, declarations = false;
  while (!(version && declarations)) {
    if (!in.lower_line(line)) return;
    const auto v = line.find("<version>");
    if (v != std::string::npos && line.find("edi version", v + 9) != std::string::npos) version = true;
    if (contains(line, "<declarations>")) declarations = true;
  }
  in.rewind();
  d.status = 1;
  int kind = 0;
  while (kind == 0) {
    if (!in.lower_line(line)) {
      if (!in.read_error) d.status = 0;  // the end of the file: no field variable
      return;
    }
    const auto var = line.find("<variable");
    if (var == std::string::npos) continue;
    const auto cls = line.find("class=", var);
    if (cls == std::string::npos) continue;
    const std::string after = line.substr(cls + 6);
    if (contains(after, "field:far")) kind = kFileKindEdxFar;
    else if (contains(after, "field:near")) kind = kFileKindEdxNear;
    else if (contains(after, "field:sphericalwaveexpansion")) kind = kFileKindEdxSwe;
  }
  d.kind = kind;
  if (kind == kFileKindEdxSwe) {
    d.status = 0;
    return;
  }
  in.rewind();
  bool scan_range = false, theta_phi = false, projection = false;
  while (in.lower_line(line)) {
    if (contains(line, "scanrange:thetaphi")) {
      scan_range = theta_phi = true;
    } else if (contains(line, "scanrange:uv") || contains(line, "scanrange:azimuthelevation") ||
               contains(line, "scanrange:elevationazimuth")) {
      scan_range = true;
      theta_phi = false;
    } else if (contains(line, "projectioncomponents:spherical") ||
               contains(line, "projectioncomponents:ludwig3") ||
               contains(line, "projectioncomponents:circular")) {
      projection = true;
    }
  }
  if (in.read_error) return;  // the document cannot be read to its end: status stays 1
  d.status = 0;
  if (projection && scan_range) {
    d.swe_by_interpolation = true;
    if (theta_phi) d.swe_direct = true;
  }
}

// The symbols at the start of an object file: names (a letter, then letters,
// digits, "." and "_") and single characters; blanks, "//" comments and
// nested "/* */" comments are skipped. "" at the end of what is read.
class ObjectSymbols {
 public:
  explicit ObjectSymbols(Reader& in) : in_(in) {}
  std::string next() {
    for (;;) {
      if (pos_ >= line_.size()) {
        if (!in_.whole_line(line_)) return {};
        pos_ = 0;
        continue;
      }
      const char c = line_[pos_];
      const char d = pos_ + 1 < line_.size() ? line_[pos_ + 1] : '\0';
      if (depth_ > 0) {
        const int step = (c == '*' && d == '/') ? -1 : (c == '/' && d == '*') ? 1 : 0;
        depth_ += step;
        pos_ += step != 0 ? 2 : 1;
      } else if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == '/' && d == '/') {
        pos_ = line_.size();
      } else if (c == '/' && d == '*') {
        depth_ = 1;
        pos_ += 2;
      } else if (letter(c)) {
        const std::size_t from = pos_;
        while (pos_ < line_.size() && (letter(line_[pos_]) || digit(line_[pos_]) ||
                                       line_[pos_] == '.' || line_[pos_] == '_'))
          ++pos_;
        return line_.substr(from, pos_ - from);
      } else {
        ++pos_;
        return std::string(1, c);
      }
    }
  }
  static bool is_name(const std::string& s) { return !s.empty() && letter(s[0]); }

 private:
  static bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  Reader& in_;
  std::string line_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// Object-file test: the first object begins "name class (" and goes on with
// ")" or an attribute name and ":".
bool object_file_test(Reader& in) {
  ObjectSymbols symbols(in);
  if (!ObjectSymbols::is_name(symbols.next()) || !ObjectSymbols::is_name(symbols.next()) ||
      symbols.next() != "(")
    return false;
  const std::string first = symbols.next();
  return first == ")" || (ObjectSymbols::is_name(first) && symbols.next() == ":");
}

// Command-file test: the first record the command interface would execute
// (records left-adjusted; empty ones and those beginning with "#" or "//"
// skipped) begins with a whole command word.
bool command_file_test(Reader& in, const std::string& command_definition_file) {
  std::string line;
  while (in.whole_line(line)) {
    const std::string record = trim_blanks_tabs(line);
    if (record.empty() || record[0] == '#' || record.rfind("//", 0) == 0) continue;
    const std::string word = to_upper(record.substr(0, record.find_first_of(" \t")));
    return word == "CUSTOMIZE" || cui_definition_has_command(command_definition_file, word);
  }
  return false;
}

}  // namespace

void kal_file_return_type(const std::string& file_name, int& kind, bool& swe_direct,
                          bool& swe_by_interpolation, int& status) {
  kind = kFileKindUnknown;
  swe_direct = false;
  swe_by_interpolation = false;
  status = 0;
  std::string refused;
  if (kal_file_exists(file_name) && check_input_file(file_name, refused) != 0) {
    kind = kFileKindNotOpened;  // not a regular file: never opened
    status = 1;
    return;
  }
  int unit = -1, st = 0;
  kal_open_read(file_name, "formatted", unit, st);
  if (st != 0) {
    kind = kFileKindNotOpened;
    status = 1;
    return;
  }
  Reader in(unit);
  Detection d;
  // The tests in their fixed order; the first that recognises the file ends it.
  for (int test = 0; test < 6 && d.kind == kFileKindUnknown && d.status == 0; ++test) {
    if (test > 0) in.rewind();
    switch (test) {
      case 0: cut_test(in, d); break;
      case 1: grid_test(in, d); break;
      case 2: nsi2000_test(in, d); break;
      case 3: mi3000_test(in, d); break;
      case 4: swe_test(in, d); break;
      default: edx_test(in, d); break;
    }
  }
  kal_close(unit);
  kind = d.kind;
  swe_direct = d.swe_direct;
  swe_by_interpolation = d.swe_by_interpolation;
  status = d.status;
}

int kal_file_run_input_kind(const std::string& file_name,
                            const std::string& command_definition_file) {
  std::string refused;
  if (!kal_file_exists(file_name) || check_input_file(file_name, refused) != 0)
    return kFileKindNotOpened;
  int unit = -1, st = 0;
  kal_open_read(file_name, "formatted", unit, st);
  if (st != 0) return kFileKindNotOpened;
  Reader in(unit);
  int kind = kFileKindUnknown;
  if (object_file_test(in)) {
    kind = kFileKindObjectFile;
  } else {
    in.rewind();
    if (command_file_test(in, command_definition_file)) kind = kFileKindCommandFile;
  }
  kal_close(unit);
  return kind;
}

// "files type": the kind of the file named by the argument text and whether a
// spherical-wave expansion can be made from it.
void prg_file_type(const std::string& file_name) {
  int kind = 0, status = 0;
  bool direct = false, by_interpolation = false;
  std::string refused;
  if (kal_file_exists(file_name) && check_input_file(file_name, refused) != 0) {
    status = 1;  // a pipe would block the read, a device never end
    if (!lsi_background) kal_lsi_send("PRG_FILE_TYPE", "FATAL", refused);
  } else {
    kal_file_return_type(file_name, kind, direct, by_interpolation, status);
  }
  std::string type_name = "Error", swe_word;
  if (status == 0) {
    switch (kind) {
      case kFileKindCutNear: type_name = "KALMO_CUT_NEAR_FIELD"; break;
      case kFileKindCutFar: type_name = "KALMO_CUT_FAR_FIELD"; break;
      case kFileKindGridNear: type_name = "KALMO_GRID_NEAR_FIELD"; break;
      case kFileKindGridFar: type_name = "KALMO_GRID_FAR_FIELD"; break;
      case kFileKindSwe: type_name = "KALMO_SWE"; break;
      case kFileKindEdxFar: type_name = "EDX_FAR_FIELD"; break;
      case kFileKindEdxNear: type_name = "EDX_NEAR_FIELD"; break;
      case kFileKindEdxSwe: type_name = "EDX_SWE"; break;
      case kFileKindNsi2000: type_name = "NSI2000_FAR_FIELD"; break;
      case kFileKindMi3000: type_name = "MI3000_FIELD"; break;
      default: type_name = "OTHER"; break;
    }
    if (kind == kFileKindSwe || kind == kFileKindEdxSwe) swe_word = "SWE_OK";
    else if (direct) swe_word = "SWE_DIRECT";
    else if (by_interpolation) swe_word = "SWE_BY_INTERPOLATION";
    else swe_word = "SWE_IMPOSSIBLE";
  }
  if (lsi_background) {
    std::string record = type_name + " " + swe_word;
    record.resize(50, ' ');
    answer_write(record.data(), record.size());
    chan_waiting_data = true;
  } else {
    lsi_threshold_screen = -1;
    kal_lsi_send("PRG_FILE_TYPE", "INFORMATION", "File type is " + type_name);
    lsi_threshold_screen = 1;
  }
}

}  // namespace vexil::core
