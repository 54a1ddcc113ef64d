// po/current_file.cpp — byte layouts of the currents file and its checked reader.
#include "po/current_file.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>
#include <system_error>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "po/current.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "sources/source.hpp"

namespace vexil::po {

// Reads and writes the binary currents file: a header with counts, number lists, wave numbers and
// beam names, then for each beam its face blocks followed by its edge blocks. CurFile carries the
// units, the flags, the counts and the bytes left from call to call, and nothing seeks, so callers
// must take blocks strictly in file order, header first. The header read also fills the shared
// work lists, and a V8.x face header fills the shared old_face counts that the block reads after
// it use up. Sizes taken from the file are tested against the bytes left before memory is sized
// with them, and damaged values end in a FATAL and status 1. CurrentFileWriter moves blocks that
// are already encoded to the file on a thread of its own.
void PtdElem::allocate(int points, int elements) {
  cap_points = std::max(points, 0);
  cap_elements = std::max(elements, 0);
  // Both factors are widened before the product, so that a large table does not overflow int. A
  // negative count has become 0 by now and gives empty arrays. Earlier contents are lost, since
  // assign sets each entry to zero.
  const std::size_t n = static_cast<std::size_t>(cap_points) * static_cast<std::size_t>(cap_elements);
  s0.assign(n, 0.0);
  s1.assign(n, 0.0);
  s2.assign(n, 0.0);
  s3.assign(n, 0.0);
  c0.assign(n, 0.0);
  c1.assign(n, 0.0);
}

namespace {

// Longest object name in characters. write_header cuts a longer name to this length and
// read_header takes a longer stored length for damage, so lowering it would make existing files
// with long names unreadable.
constexpr int kMaxName = 132;
constexpr int kBeamName = 32;
constexpr const char* kTryDeleting = "Try deleting the file and recompute the currents";

// ---- item encoding ----------------------------------------------------------------
// The low `bytes` bytes of v, lowest first, at p.
inline void store_u(char* p, std::uint64_t v, int bytes) {
  // On a little-endian machine the low bytes of v already lie first in memory, so a plain copy
  // gives the file's order. The other branch shifts them out one at a time: 0x0102 in two bytes
  // becomes 02 01 on either kind of machine.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, static_cast<std::size_t>(bytes));
  } else {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xffu);
  }
}
void put_u(std::string& out, std::uint64_t v, int bytes) {
  char b[8];
  store_u(b, v, bytes);
  out.append(b, static_cast<std::size_t>(bytes));
}
inline char* store_r8(char* p, double v) {
  store_u(p, std::bit_cast<std::uint64_t>(v), 8);
  return p + 8;
}
void put_i4(std::string& out, int v) { put_u(out, static_cast<std::uint32_t>(v), 4); }
void put_i8(std::string& out, std::int64_t v) { put_u(out, static_cast<std::uint64_t>(v), 8); }
void put_r8(std::string& out, double v) { put_u(out, std::bit_cast<std::uint64_t>(v), 8); }
// A complex number takes 16 bytes, real part first, which is the order Reader::c16 and get_complex
// expect.
void put_c16(std::string& out, std::complex<double> v) {
  put_r8(out, v.real());
  put_r8(out, v.imag());
}
// Gives exactly n characters: a longer text is cut and a shorter one filled with blanks. The field
// has no length in front of it, so a reader finds the next item only because this width never
// varies.
void put_chars(std::string& out, const std::string& text, int n) {
  std::string t = text.substr(0, static_cast<std::size_t>(n));
  t.resize(static_cast<std::size_t>(n), ' ');
  out += t;
}

// Reader of one unit that counts what is left of the file.
class Reader {
 public:
  // Holds a reference to the CurFile, so several short-lived readers share one count of bytes
  // left, while the status belongs to one reader alone. An error is sticky: after it reads give 0
  // or blanks without touching the file, which lets callers read several fields and test ok() once
  // before using them.
  Reader(CurFile& cf) : cf_(cf) {}
  int status() const { return status_; }  // 0, -1 end of file, positive read error
  bool ok() const { return status_ == 0; }
  // False (status end of file) when n more bytes cannot be in the file.
  bool fits(std::int64_t n) {
    if (status_ != 0) return false;
    // A negative read_left means that the file's size is unknown. The test against the remaining
    // length is then left out and a short file shows up only through the status of the read
    // itself.
    if (n < 0 || (cf_.read_left >= 0 && n > cf_.read_left)) {
      status_ = -1;
      return false;
    }
    return true;
  }
  bool bytes(void* data, std::size_t n) {
    if (status_ != 0) return false;
    if (!fits(static_cast<std::int64_t>(n))) return false;
    status_ = core::kal_read_bytes(cf_.unit_read, data, n);
    // The count goes down only after a full read, so read_left stays equal to what lies ahead of
    // the unit's position. A read that went past this class would make the later size checks too
    // generous.
    if (status_ == 0 && cf_.read_left >= 0) cf_.read_left -= static_cast<std::int64_t>(n);
    return status_ == 0;
  }
  std::uint64_t u(int n) {
    unsigned char b[8] = {};
    if (!bytes(b, static_cast<std::size_t>(n))) return 0;
    std::uint64_t v = 0;
    // Builds the value from the highest byte down, whatever the byte order of the machine: the
    // bytes 02 01 give first 0x01, then 0x0102.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  }
  // The four bytes arrive without a sign, and the step through a 32-bit signed type brings it
  // back: FF FF FF FF becomes 4294967295 and then -1. Negative counts from a damaged file can
  // therefore be seen and refused by the callers.
  int i4() { return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(u(4)))); }
  std::int64_t i8() { return static_cast<std::int64_t>(u(8)); }
  double r8() { return std::bit_cast<double>(u(8)); }
  std::complex<double> c16() {
    const double re = r8();
    return {re, r8()};
  }
  // Only the lowest bit counts, so a logical stored as 1 and one stored as -1, as
  // current_file_encode_block writes it, both read as true.
  bool l4() { return (u(4) & 1u) != 0; }
  std::string chars(int n) {
    std::string s(static_cast<std::size_t>(n), ' ');
    if (n > 0 && !bytes(s.data(), s.size())) return std::string(static_cast<std::size_t>(n), ' ');
    return s;
  }

 private:
  CurFile& cf_;
  int status_ = 0;
};

int write_out(const CurFile& cf, const std::string& bytes) {
  return core::kal_write_bytes(cf.unit_write, bytes.data(), bytes.size());
}

// ---- reader work lists (process-wide, one file at a time) ------------------------
struct HeaderWork {
  std::string stored_name;
  std::vector<int> face_nos, edge_nos, gap_nos;
  // One flag for each entry of the number list above, in file order. False means that the entry is
  // used, and this is what remains when no selection is made.
  std::vector<bool> skip_face, skip_edge, skip_gap;
  std::vector<double> wave_nos;
  std::vector<std::string> beam_names;
};
HeaderWork work;

// Point counts of the present V8.x face, block counter and running index.
struct OldFaceWork {
  std::vector<int> counts;
  int block = 0;
  std::int64_t running = 0;
};
OldFaceWork old_face;

std::string lower_padded(const std::string& s, std::size_t n) {
  std::string t = core::to_lower(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

std::string quoted(const std::string& name) { return "\"" + core::trim_right(name) + "\""; }

// Compares the full 32 characters, blanks included, so a known text followed by anything else is
// refused. A result of 0 stands for an unknown format. The codes are compared with < and >=
// elsewhere, so a new version needs a code above the existing ones.
int version_of(const std::string& magic) {
  static const struct {
    const char* text;
    int code;
  } versions[] = {{"KALMO_CURRENTS V8.0", kVersion80}, {"KALMO_CURRENTS V8.1", kVersion81},
                  {"KALMO_CURRENTS V9.0", kVersion90}, {"KALMO_CURRENTS V9.1", kVersion91},
                  {"KALMO_CURRENTS V9.2", kVersion92}, {"KALMO_CURRENTS V9.3", kVersion93}};
  for (const auto& v : versions) {
    std::string padded = v.text;
    padded.resize(32, ' ');
    if (magic == padded) return v.code;
  }
  return 0;
}

bool old_version(int version) { return version < kVersion90; }

// True when none of the n values is an infinity or a NaN: x * 0 is a zero for
// a finite x and NaN otherwise, and a sum holding a NaN stays NaN (exact
// without fast-math, which this file does not use). One pass over the block,
// eight sums side by side so that the vectorised adds do not wait on each other.
bool all_finite(const double* v, std::size_t n) {
  double lanes[8] = {};
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
#pragma omp simd
    for (int j = 0; j < 8; ++j) lanes[j] += v[i + j] * 0.0;
  }
  double sum = 0.0;
  // The last n % 8 values are left over from the blocks of eight: for n = 11 the loop above takes
  // 8 and this one 3. For n = 0 the sum stays zero and the result is true, so absent arrays pass
  // the check.
  for (; i < n; ++i) sum += v[i] * 0.0;
  for (double x : lanes) sum += x;
  return sum == 0.0;
}
bool all_finite(const std::vector<double>& v) { return all_finite(v.data(), v.size()); }

// The frequency in Hz of wave number k in rad/m.
double frequency_of(double k) { return k * core::kSpeedOfLight / (2.0 * core::kPi); }

// ---- header read --------------------------------------------------------------------
struct HeaderContext {
  int obj_no = 0;
  int task = 0;
  std::string obj_name;
  std::string file_name;
  CurrentRecord* current = nullptr;
  sources::SourceRecord* source = nullptr;
};

void warn(const HeaderContext& h, const std::string& text, std::vector<std::string> lines) {
  // The extra lines travel through a global of the message module, so they are set directly before
  // the call that reports the message.
  objman::error_mess_add_lines = std::move(lines);
  objman::om_error(h.obj_no, "CURRENT_FILE_HEADER", "WARNING", text);
}

int header_fatal(const HeaderContext& h, const std::string& text, std::vector<std::string> lines = {}) {
  objman::error_mess_add_lines = std::move(lines);
  basic::report_fatal(h.obj_no, "CURRENT_FILE_HEADER", text);
  return 1;
}

std::string num(long long v) { return std::to_string(v); }

int corrupted(const HeaderContext& h) {
  return header_fatal(h, "Corrupted current file  " + quoted(h.file_name) + " detected", {kTryDeleting});
}

// Tells a file that ends too early from a failing read by the sign of the reader's status. A size
// test refused by Reader::fits also sets -1 and so is reported as an end of file.
int read_failure(const HeaderContext& h, const Reader& r) {
  if (r.status() < 0) {
    return header_fatal(h, "End-of-file encountered when reading file with currents",
                        {kTryDeleting, "File name: " + core::trim_right(h.file_name)});
  }
  return header_fatal(h, "Error encountered when reading file with currents");
}

// Looks each wanted number up in the file's list; the first position found is used.
int select(const HeaderContext& h, const std::vector<int>& wanted, int n_wanted, const std::vector<int>& file,
           std::vector<bool>& skip, const char* text, const char* line) {
  std::fill(skip.begin(), skip.end(), true);
  for (int i = 0; i < n_wanted && i < static_cast<int>(wanted.size()); ++i) {
    const int number = wanted[static_cast<std::size_t>(i)];
    auto at = std::find(file.begin(), file.end(), number);
    if (at == file.end()) return header_fatal(h, text, {std::string(line) + num(number)});
    skip[static_cast<std::size_t>(at - file.begin())] = false;
  }
  return 0;
}

// Decides which stored faces, edges and gaps are used. From V9.1 on the file names them and the
// request in cf is looked up in its lists. A V8.x file has no such lists, so its contents are used
// as a whole according to the method, with a warning at most once per task. Needs cf to hold the
// request still, not the file's lists.
int selection_checks(const HeaderContext& h, CurFile& cf, int version) {
  CurrentRecord& cur = *h.current;
  int& version_task = cur.header_warning_tasks[kWarnVersion];
  const int n_faces = static_cast<int>(work.face_nos.size());
  const int n_edges = static_cast<int>(work.edge_nos.size());
  if (old_version(version)) {
    if (h.task <= version_task) return 0;
    const std::string faces = "Number of faces with PO in the file:  " + num(n_faces);
    const std::string edges = "Number of edges with PTD in the file: " + num(n_edges);
    std::vector<std::string> lines;
    if (cur.method == 1) {
      // The class path is looked at only when it has five levels, which keeps the index 4 inside
      // it. For this class no warning is given if the file has no PTD edges, but the task is still
      // marked as dealt with.
      const bool exempt = h.source->n_levels == 5 && h.source->class_path[4] == "strut_analysis_circ_cross";
      lines = {"All the PO currents in the file are used independent of",
               "the settings in the attributes of the PO-object."};
      if (n_edges > 0) {
        lines.push_back("The PTD elements are not used.");
      } else if (exempt) {
        version_task = h.task;
        return 0;
      }
      lines.push_back(faces);
    } else if (cur.method == 2) {
      lines = {"All the PTD elements in the file are used independent of",
               "the settings in the attributes of the PO-object."};
      if (n_faces > 0) lines.push_back("The PO currents are not used.");
      lines.push_back(edges);
    } else if (cur.method == 3) {
      lines = {"All the PO currents and PTD elements in the file are used independent of",
               "the settings in the attributes of the PO-object.", faces, edges};
    } else {
      return 0;
    }
    warn(h, " An old version of the currents file is used as input.", lines);
    version_task = h.task;
    return 0;
  }
  // V9.0 stores no number lists, so there is nothing to look up. The skip flags keep the value
  // false set by read_header, and every block of the file is used.
  if (version == kVersion90) return 0;
  // Method 1 uses the PO currents, method 2 the PTD elements and method 3 both. A kind that the
  // method does not use keeps its skip flags at true, and its numbers are not looked up, so an
  // absent one causes no FATAL.
  const bool po = cur.method == 1 || cur.method == 3;
  const bool ptd = cur.method == 2 || cur.method == 3;
  if (n_faces > 0) {
    std::fill(work.skip_face.begin(), work.skip_face.end(), true);
    if (po && select(h, cf.face_nos, cf.n_po_faces, work.face_nos, work.skip_face,
                     " PO requested on a face, which is not found in the current file.",
                     "Number of requested PO face: ") != 0) {
      return 1;
    }
  }
  if (n_edges > 0) {
    std::fill(work.skip_edge.begin(), work.skip_edge.end(), true);
    // ptd_part 0 selects edges and gaps, 1 only edges and 2 only gaps. With 2 the edges remain
    // skipped without a look at the requested numbers.
    if (ptd && (cur.ptd_part == 0 || cur.ptd_part == 1) &&
        select(h, cf.edge_nos, cf.n_ptd_edges, work.edge_nos, work.skip_edge,
               " PTD requested for an edge, which is not found in the current file.",
               "Number of requested PTD edges: ") != 0) {
      return 1;
    }
  }
  if (!work.gap_nos.empty()) {
    std::fill(work.skip_gap.begin(), work.skip_gap.end(), true);
    if (ptd && (cur.ptd_part == 0 || cur.ptd_part == 2) &&
        select(h, cf.gap_nos, cf.n_ptd_gaps, work.gap_nos, work.skip_gap,
               " PTD requested for a gap, which is not found in the current file.",
               "Number of requested PTD gaps: ") != 0) {
      return 1;
    }
  }
  return 0;
}

// True when the object's wave numbers match the file's within a relative 1e-4.
bool check_waveno(const std::vector<double>& file, const std::vector<double>& object, int count) {
  if (count == 0) return true;
  if (file.empty() || file[0] == 0.0) return false;
  for (int i = 0; i < count; ++i) {
    const double kf = file[static_cast<std::size_t>(i)];
    const double ko = i < static_cast<int>(object.size()) ? object[static_cast<std::size_t>(i)] : 0.0;
    // The difference is measured against the file's value. For 100 in the file, 100.005 in the
    // object gives 5e-5 and passes, while 100.02 gives 2e-4 and fails. A wave number the object
    // lacks counts as 0 and gives 1, which also fails. The division relies on the positive values
    // that read_header enforces.
    if (std::abs(kf - ko) / kf > 1e-4) return false;
  }
  return true;
}

// Settles which wave numbers the run goes on with. A V8.x file stores a count but no values, so
// the object's count and values stay in cf. From V9.0 on the file wins in both, with a warning if
// they differ, and cf is changed even when the warning was already given for this task.
void frequency_checks(const HeaderContext& h, CurFile& cf, int version, int file_count) {
  int& task = h.current->header_warning_tasks[kWarnFrequency];
  const std::vector<std::string> count_lines = {
      "Number of frequencies in object: " + num(cf.n_freq),
      "Number of frequencies in file  : " + num(file_count)};
  if (old_version(version)) {
    if (file_count != cf.n_freq && h.task > task) {
      auto lines = count_lines;
      lines.push_back("Proceeding with frequencies found in object (see log file)");
      warn(h, " Current file was not created with the present source object", lines);
      task = h.task;
      cur_file_write_frequencies(cf.wave_nos, 1, cf.n_freq, 3);
    }
    return;
  }
  if (file_count == cf.n_freq) {
    if (!check_waveno(work.wave_nos, cf.wave_nos, file_count) && h.task > task) {
      warn(h, " Frequencies found in file do not match the present source object",
           {"Proceeding with frequencies found in file (see log file)"});
      task = h.task;
      cur_file_write_frequencies(work.wave_nos, 1, file_count, 3);
    }
  } else {
    if (h.task > task) {
      auto lines = count_lines;
      lines.push_back("Proceeding with frequencies found in file (see log file)");
      warn(h, " Current file was not created with the present source object", lines);
      task = h.task;
      cur_file_write_frequencies(work.wave_nos, 1, file_count, 3);
    }
    cf.n_freq = file_count;
  }
  cf.wave_nos = work.wave_nos;
}

void beam_checks(const HeaderContext& h, CurFile& cf, int file_count) {
  int& task = h.current->header_warning_tasks[kWarnBeam];
  std::vector<std::string>& names = h.source->beam_names;
  if (file_count == cf.n_beams) {
    // The task is compared once, before the loop, so that one header read can warn about several
    // beams even though the first warning already updates the task number.
    if (h.task <= task || file_count < 1) return;
    for (int i = 0; i < file_count; ++i) {
      std::string mine = i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : "";
      // The object's name is cut and padded to the 32 characters a file can hold. Without this a
      // longer name would differ from its own stored form.
      mine = mine.substr(0, std::min<std::size_t>(mine.size(), kBeamName));
      mine.resize(kBeamName, ' ');
      const std::string& stored = work.beam_names[static_cast<std::size_t>(i)];
      if (stored.substr(0, kBeamName) != mine) {
        warn(h, " Beam name found in file do not match beam names of the object",
             {"Name of beam number " + num(i + 1) + " :" + stored.substr(0, kBeamName)});
        task = h.task;
      }
    }
    return;
  }
  if (h.task > task) {
    warn(h, " Current file was not created with the present source object",
         {"Number of beams in object: " + num(cf.n_beams), "Number of beams in file: " + num(file_count),
          "Proceeding with beams found in file"});
    task = h.task;
  }
  // The list gets the file's length, with empty names at first. read_header fills the names in
  // right after this, because a list that is not empty is replaced there by the names from the
  // file.
  names.assign(static_cast<std::size_t>(file_count), std::string());
}

// Reads the items in file order and checks each group before the next depends on it. Without
// check_flag only the version, the beam count and the source's beam names are taken over, and the
// rest stays in the work lists. cf is filled as the read goes on, so after a return of 1 it can be
// partly changed and must not be used.
int read_header(const HeaderContext& h, CurFile& cf) {
  Reader r(cf);
  const std::string magic = r.chars(32);
  if (!r.ok()) return read_failure(h, r);
  const int version = version_of(magic);
  if (version == 0) {
    return header_fatal(h, "Wrong format of currents file " + quoted(h.file_name), {kTryDeleting});
  }
  cf.version = version;
  // Stored name.
  int length = 32;
  if (!old_version(version)) {
    length = r.i4();
    if (!r.ok()) return read_failure(h, r);
    // Tested before the name is read, since the length from the file sizes the string and a
    // negative one would turn into a huge size.
    if (length > kMaxName || length < 0) return corrupted(h);
  }
  work.stored_name = r.chars(length);
  if (!r.ok()) return read_failure(h, r);
  int& name_task = h.current->header_warning_tasks[kWarnName];
  if (h.task > name_task && !core::lsi_background) {
    // The object's name is cut to the stored length before the comparison, so a name of 40
    // characters still matches the 32 that a V8.x file keeps. Upper and lower case count as equal.
    // This warning does not depend on check_flag.
    const std::string mine = lower_padded(h.obj_name.substr(0, std::min<std::size_t>(h.obj_name.size(),
                                                                                    static_cast<std::size_t>(length))),
                                          kMaxName);
    if (mine != lower_padded(work.stored_name, kMaxName)) {
      warn(h, "Current file was not created with the present source object",
           {"Name of source object: " + core::trim_right(h.obj_name),
            "Name of object in file: " + core::trim_right(work.stored_name)});
      name_task = h.task;
    }
  }
  // Counts.
  const int n_freq = r.i4();
  const int n_beams = r.i4();
  const int n_faces = r.i4();
  const int n_edges = r.i4();
  const int n_gaps = old_version(version) ? 0 : r.i4();
  if (!r.ok()) return read_failure(h, r);
  if (n_freq < 0 || n_beams < 0 || n_faces < 0 || n_edges < 0 || n_gaps < 0) return corrupted(h);
  // Everything the counts announce must fit into the rest of the file.
  const bool lists = version >= kVersion91;
  // Worked out in 64 bits, so that large counts from a damaged file cannot overflow. A V9.1 file
  // with 2 faces, 1 edge, no gaps, 3 frequencies and 1 beam needs 4 * 3 + 8 * 3 + 32 = 68 bytes.
  // The lists below are sized only after this test.
  const std::int64_t needed = (lists ? 4LL * (static_cast<std::int64_t>(n_faces) + n_edges + n_gaps) : 0) +
                              (old_version(version) ? 0 : 8LL * n_freq) + 32LL * n_beams;
  if (cf.read_left >= 0 && needed > cf.read_left) return corrupted(h);
  work.face_nos.assign(static_cast<std::size_t>(n_faces), 0);
  work.edge_nos.assign(static_cast<std::size_t>(n_edges), 0);
  work.gap_nos.assign(static_cast<std::size_t>(n_gaps), 0);
  work.skip_face.assign(static_cast<std::size_t>(n_faces), false);
  work.skip_edge.assign(static_cast<std::size_t>(n_edges), false);
  work.skip_gap.assign(static_cast<std::size_t>(n_gaps), false);
  if (lists) {
    for (int& n : work.face_nos) n = r.i4();
    for (int& n : work.edge_nos) n = r.i4();
    for (int& n : work.gap_nos) n = r.i4();
    if (!r.ok()) return read_failure(h, r);
  }
  if (cf.check_flag) {
    // The selection must run before the assignments below: until then cf.face_nos, cf.edge_nos and
    // cf.gap_nos hold the numbers the object asks for, and afterwards they hold the file's lists,
    // with the skip flags in the same order. Before V9.1 the lists have the right length, but
    // their numbers stay 0.
    if (h.current->po_data && selection_checks(h, cf, version) != 0) return 1;
    cf.face_nos = work.face_nos;
    cf.skip_face = work.skip_face;
    cf.edge_nos = work.edge_nos;
    cf.skip_edge = work.skip_edge;
    cf.gap_nos = work.gap_nos;
    cf.skip_gap = work.skip_gap;
    cf.n_po_faces = n_faces;
    cf.n_ptd_edges = n_edges;
    cf.n_ptd_gaps = n_gaps;
  }
  work.wave_nos.assign(static_cast<std::size_t>(old_version(version) ? 0 : n_freq), 0.0);
  for (double& k : work.wave_nos) k = r.r8();
  if (!r.ok()) return read_failure(h, r);
  // A wave number that is not finite and positive, or whose frequency is no
  // finite number, cannot come from a run: the file was changed or damaged,
  // and its fields would be NaN or conjugate.
  for (double k : work.wave_nos) {
    const double f = frequency_of(k);
    // Written as a negated comparison so that a NaN, for which k > 0 is false, is caught too. The
    // frequency is tested as well because a finite k near 1e305 overflows to infinity when it is
    // multiplied by the speed of light.
    if (!(k > 0.0) || !all_finite(&f, 1)) return corrupted(h);
  }
  if (cf.check_flag) frequency_checks(h, cf, version, n_freq);
  work.beam_names.assign(static_cast<std::size_t>(n_beams), std::string());
  for (std::string& b : work.beam_names) {
    b = r.chars(kBeamName);
    b.resize(kMaxName, ' ');
  }
  if (!r.ok()) return read_failure(h, r);
  if (cf.check_flag) beam_checks(h, cf, n_beams);
  cf.n_beams = n_beams;
  std::vector<std::string>& names = h.source->beam_names;
  // A source that has no beam names is not given any. Otherwise its names are replaced by the
  // file's, which is why beam_checks has to compare them before this point.
  if (!names.empty()) {
    names.clear();
    for (const std::string& b : work.beam_names) names.push_back(core::trim_right(b));
  }
  return 0;
}

int write_header(const HeaderContext& h, CurFile& cf) {
  std::string out;
  put_chars(out, kCurrentsMagic, 32);
  std::string name = core::trim_right(h.obj_name);
  // The length is written in front of the name, so the name needs no padding, but it may not
  // exceed what read_header accepts.
  if (name.size() > static_cast<std::size_t>(kMaxName)) name.resize(kMaxName);
  put_i4(out, static_cast<int>(name.size()));
  out += name;
  put_i4(out, cf.n_freq);
  put_i4(out, cf.n_beams);
  put_i4(out, cf.n_po_faces);
  put_i4(out, cf.n_ptd_edges);
  put_i4(out, cf.n_ptd_gaps);
  auto put_list = [&out](const std::vector<int>& list, int n) {
    // Exactly n numbers are written, with 0 where the list is shorter. The counts are already in
    // the output, so a missing entry would shift everything that follows for the reader.
    for (int i = 0; i < n; ++i) put_i4(out, i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : 0);
  };
  put_list(cf.face_nos, cf.n_po_faces);
  put_list(cf.edge_nos, cf.n_ptd_edges);
  put_list(cf.gap_nos, cf.n_ptd_gaps);
  for (int i = 0; i < cf.n_freq; ++i) {
    put_r8(out, i < static_cast<int>(cf.wave_nos.size()) ? cf.wave_nos[static_cast<std::size_t>(i)] : 0.0);
  }
  const std::vector<std::string>& beams = h.source->beam_names;
  for (int i = 0; i < cf.n_beams; ++i) {
    put_chars(out, i < static_cast<int>(beams.size()) ? beams[static_cast<std::size_t>(i)] : "", kBeamName);
  }
  // The header is built in memory and handed over in one write. The flush is tested together with
  // it, so a failure of either one ends here, before blocks are added.
  if (write_out(cf, out) != 0 || core::kal_flush(cf.unit_write) != 0) {
    return header_fatal(h, "Error in opening file for writing: " + core::trim_right(h.file_name));
  }
  return 0;
}

// ---- face blocks ----------------------------------------------------------------
int surf_fatal(int obj_no, const std::string& text, bool internal = false) {
  if (internal) core::internal_error = true;
  basic::report_fatal(obj_no, "CURRENT_FILE_SURF", text);
  return 1;
}

// Leaves the description of the next face in cf, where current_file_read_block takes the version
// and max_points from it. The type says which currents the points carry: 1 electric, 2 magnetic, 3
// both. Files before V9.2 have no coefficients, and the face then keeps four times 1.
int read_face_header(int obj_no, CurFile& cf) {
  Reader r(cf);
  cf.face_coef.fill({1.0, 0.0});
  if (old_version(cf.version)) {
    const int n = r.i4();
    const int type = r.i4();
    if (!r.ok()) return surf_fatal(obj_no, "Not able to read currents from file");
    // The count list must fit into the rest of the file before it is sized: n partitions need 4 *
    // n bytes, worked out in 64 bits.
    if (n < 0 || !r.fits(4LL * n) || type < 1 || type > 3) {
      return surf_fatal(obj_no, "Corrupted current file");
    }
    old_face.counts.assign(static_cast<std::size_t>(n), 0);
    int largest = 0;
    for (int& c : old_face.counts) {
      c = r.i4();
      if (c < 0) return surf_fatal(obj_no, "Corrupted current file");
      largest = std::max(largest, c);
    }
    if (!r.ok()) return surf_fatal(obj_no, "Not able to read currents from file");
    cf.current_type = type;
    cf.n_partitions = n;
    // A V8.x file does not store the largest partition, so it is taken from the counts. The later
    // test of a block against max_points then holds by itself.
    cf.max_points = largest;
    cf.kind = "face";
    cf.po1 = cf.po2 = 0;
    old_face.block = 0;
    old_face.running = 0;
    return 0;
  }
  std::string kind = r.chars(32);
  const int type = r.i4();
  const int po1 = r.i4();
  const int po2 = r.i4();
  const std::int64_t parts = cf.version >= kVersion93 ? r.i8() : r.i4();
  const int max_points = r.i4();
  std::array<std::complex<double>, 4> coef{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  if (cf.version >= kVersion92) {
    for (auto& c : coef) c = r.c16();
  }
  if (!r.ok()) return surf_fatal(obj_no, "Not able to read currents from file");
  // Smallest size of one block, which is its header alone: two indices and two logicals, 8 + 8 + 4
  // + 4 bytes from V9.3 on and 4 + 4 + 4 + 4 before. With 240 bytes left a V9.3 face can thus
  // announce at most 10 partitions, which bounds what a caller allocates for them.
  const std::int64_t block_bytes = cf.version >= kVersion93 ? 24 : 16;
  if (type < 1 || type > 3 || parts < 0 || max_points < 0 ||
      (cf.read_left >= 0 && parts > cf.read_left / block_bytes)) {
    return surf_fatal(obj_no, "Corrupted current file");
  }
  cf.kind = core::trim_right(kind);
  cf.current_type = type;
  cf.po1 = po1;
  cf.po2 = po2;
  cf.n_partitions = parts;
  cf.max_points = max_points;
  cf.face_coef = coef;
  return 0;
}

// ---- edge blocks ----------------------------------------------------------------
int edge_fatal(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, "CURRENT_FILE_EDGE", text);
  return 1;
}

std::int64_t point_bytes(int version) { return version == kVersion80 ? 96 : 104; }
// Two reals and two complex numbers give 16 + 32 = 48 bytes, and s2 and s3 add 16 after V8.0. Must
// agree with read_elements.
std::int64_t element_bytes(int version) { return version == kVersion80 ? 48 : 64; }

// Fills entry p, counted from 1, of the caller's arrays. V8.0 stores no wedge value, so 2.0 is put
// in without reading anything.
void read_point(Reader& r, const CurFile& cf, scatterers::PtdPoint& pts, std::int64_t p) {
  const std::size_t i = static_cast<std::size_t>(p - 1);
  for (double& x : pts.position[i]) x = r.r8();
  for (double& x : pts.face_direction[i]) x = r.r8();
  for (double& x : pts.face_normal[i]) x = r.r8();
  for (double& x : pts.tangent[i]) x = r.r8();
  pts.wedge[i] = cf.version == kVersion80 ? 2.0 : r.r8();
}

void write_point(std::string& out, const scatterers::PtdPoint& pts, std::int64_t p) {
  const std::size_t i = static_cast<std::size_t>(p - 1);
  for (double x : pts.position[i]) put_r8(out, x);
  for (double x : pts.face_direction[i]) put_r8(out, x);
  for (double x : pts.face_normal[i]) put_r8(out, x);
  for (double x : pts.tangent[i]) put_r8(out, x);
  put_r8(out, pts.wedge[i]);
}

// Reads the elements first_element to last_element of point p, and reads nothing if the range is
// empty. For V8.0 the two values that the file lacks are set to -1 and no bytes are taken for
// them.
void read_elements(Reader& r, const CurFile& cf, PtdElem& el, int p) {
  for (int e = cf.first_element; e <= cf.last_element; ++e) {
    const std::size_t k = el.at(p, e);
    el.s0[k] = r.r8();
    el.s1[k] = r.r8();
    if (cf.version == kVersion80) {
      el.s2[k] = -1.0;
      el.s3[k] = -1.0;
    } else {
      el.s2[k] = r.r8();
      el.s3[k] = r.r8();
    }
    el.c0[k] = r.c16();
    el.c1[k] = r.c16();
  }
}

// Writes the same order of fields that read_elements expects from a file later than V8.0. A change
// here needs the same change there and in element_bytes.
void write_elements(std::string& out, const CurFile& cf, const PtdElem& el, int p) {
  for (int e = cf.first_element; e <= cf.last_element; ++e) {
    const std::size_t k = el.at(p, e);
    put_r8(out, el.s0[k]);
    put_r8(out, el.s1[k]);
    put_r8(out, el.s2[k]);
    put_r8(out, el.s3[k]);
    put_c16(out, el.c0[k]);
    put_c16(out, el.c1[k]);
  }
}

}  // namespace

// Opens the units that the flags ask for and then handles the header. With both flags set the read
// comes first, so the header written afterwards uses the counts and lists that a checked read has
// put into cf. After success the units stay open for the blocks, and closing them is up to the
// caller.
int current_file_header(int obj_no, int slot, CurFile& cf, bool no_summary) {
  HeaderContext h;
  h.obj_no = obj_no;
  h.task = core::get_time_task_no();
  if (objman::om_get_name(obj_no, h.obj_name) != 0) {
    return header_fatal(h, "Illegal class name");
  }
  h.obj_name = core::trim_right(h.obj_name);
  h.source = sources::source_record_at(slot);
  h.current = current_record_at(slot);
  if (h.source == nullptr || h.current == nullptr) return header_fatal(h, "Illegal class name");
  h.file_name = core::trim(h.current->currents_file);
  // The run's temporary file is found where it was made.
  const std::string path = core::temp_file_path(h.file_name);
  bool opened = false;
  auto fail = [&]() {
    if (opened) {
      core::kal_close(cf.unit_read);
      cf.unit_read = 0;
    }
    return 1;
  };
  if (cf.read_flag) {
    if (h.file_name.empty()) return header_fatal(h, "File with currents does not exist");
    int unit = 0, status = 0;
    core::kal_open_read(path, "unformatted", unit, status);
    if (status != 0) return header_fatal(h, "Error in opening file for reading: " + h.file_name);
    cf.unit_read = unit;
    opened = true;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Starts the count of bytes left, from which each read of the header and the blocks is taken
    // off. If the size cannot be found, -1 switches the length checks off instead of refusing the
    // file.
    cf.read_left = ec ? -1 : static_cast<std::int64_t>(size);
  }
  if (cf.write_flag) {
    int unit = 0, status = 0;
    if (cf.write_fd >= 0) {
      core::kal_open_write_descriptor(cf.write_fd, path, "unformatted", unit, status);
      cf.write_fd = -1;  // the unit's now, or closed
    } else {
      core::kal_open_write(path, "unformatted", "UNKNOWN", unit, status, false, false,
                           no_summary ? -100 : core::ofs_currents_standard, core::ofs_bin, obj_no);
    }
    if (status != 0) {
      header_fatal(h, "Error in opening file for writing: " + h.file_name);
      return fail();
    }
    cf.unit_write = unit;
  }
  if (cf.read_flag && read_header(h, cf) != 0) return fail();
  if (cf.write_flag && write_header(h, cf) != 0) return fail();
  return 0;
}

// Serves callers that work on a field record. Block mode 1 handles a face header and mode 2 one
// partition. If both flags are set, the item is read and then written, so repeated calls copy a
// face from one file to the other while the record holds the partition in between.
int current_file_surf(int obj_no, CurFile& cf, fieldlib::field_type& record) {
  if (cf.block_mode == 1) {
    FaceCurrents face;
    // A read leaves the face header in cf, which a write then writes.
    if (cf.read_flag && current_file_read_face(obj_no, cf, face) != 0) return 1;
    if (!cf.write_flag) return 0;
    face = FaceCurrents{cf.kind, cf.current_type, cf.po1, cf.po2, cf.max_points, cf.face_coef, cf.n_partitions, {}};
    return current_file_write_face(obj_no, cf, face);
  }
  if (cf.block_mode != 2) return surf_fatal(obj_no, "Internal error: Illegal input parameters send to routine", true);
  const bool electric = cf.current_type != 2, magnetic = cf.current_type != 1;
  if (cf.read_flag) {
    // The block into the record: positions in points, normals in aux, J in h, M in e.
    FaceBlock block;
    if (current_file_read_block(obj_no, cf, cf.current_type, true, block) != 0) return 1;
    const std::int64_t n = block.last - block.first + 1;
    // The count comes from the file and the record from the caller, so the arrays that will be
    // filled are measured first. The current arrays are not tested here for an all-zero block,
    // which brings no currents to copy.
    if (n > record.capacity || n > static_cast<std::int64_t>(record.points.size()) ||
        (block.normals() && static_cast<std::int64_t>(record.aux.size()) < n) ||
        (!block.all_zero && electric && static_cast<std::int64_t>(record.h.size()) < n) ||
        (!block.all_zero && magnetic && static_cast<std::int64_t>(record.e.size()) < n)) {
      return surf_fatal(obj_no, "Corrupted current file");
    }
    const int m = static_cast<int>(n);
    record.n_points = m;
    // Such a block carries no positions in the file. The whole current arrays are set to zero, and
    // the record's points and normals keep their earlier values.
    if (block.all_zero) {
      const core::CVec3 zero{};
      if (electric) std::fill(record.h.begin(), record.h.end(), zero);
      if (magnetic) std::fill(record.e.begin(), record.e.end(), zero);
    } else {
      for (int i = 0; i < m; ++i) {
        record.points[i] = {block.x[i], block.y[i], block.z[i]};
        if (block.normals()) record.aux[i] = {block.nx[i], block.ny[i], block.nz[i]};
        for (int c = 0; c < 3; ++c) {
          if (electric) record.h[i][c] = {block.jr[c][i], block.ji[c][i]};
          if (magnetic) record.e[i][c] = {block.mr[c][i], block.mi[c][i]};
        }
      }
    }
  }
  if (cf.write_flag) {
    const std::int64_t n = cf.last - cf.first + 1;
    // A count of 0, with last = first - 1, is accepted. After a read in the same call, first and
    // last are the ones that current_file_read_block has put into cf.
    if (n < 0 || n > static_cast<std::int64_t>(record.points.size())) {
      return surf_fatal(obj_no, "Internal error: Illegal input parameters send to routine", true);
    }
    FaceBlock block;
    face_block_from_record(record, static_cast<int>(n), cf.current_type, !cf.no_normals, block);
    block.first = cf.first;
    block.last = cf.last;
    if (current_file_write_block(obj_no, cf, cf.current_type, block) != 0) return 1;
  }
  return 0;
}

// Block mode 1 handles the edge header, 2 the data of a single point, 3 the elements of a single
// point and 23 a range of points with their elements. Mode 23 stores each point directly followed
// by its elements, so calls of mode 2 and 3 in turn, point after point, give the same bytes.
int current_file_edge(int obj_no, CurFile& cf, scatterers::PtdPoint& points, PtdElem& elements) {
  const int mode = cf.block_mode;
  if (mode != 1 && mode != 2 && mode != 3 && mode != 23) {
    return edge_fatal(obj_no, "Internal error: Illegal input parameters send to routine");
  }
  if (mode == 1) {
    if (cf.read_flag) {
      Reader r(cf);
      std::string kind = "edge";
      if (!old_version(cf.version)) kind = r.chars(32);
      const int n_points = r.i4();
      const int n_elements = r.i4();
      if (!r.ok()) return edge_fatal(obj_no, "Not able to read currents from file");
      // Bytes needed by one point with its elements: 104 + 5 * 64 = 424 for five elements in a
      // file after V8.0. A negative element count is taken as 0 here only to keep the size
      // positive, and is refused just below.
      const std::int64_t per_point =
          point_bytes(cf.version) + static_cast<std::int64_t>(std::max(n_elements, 0)) * element_bytes(cf.version);
      if (n_points < 0 || n_elements < 0 ||
          (cf.read_left >= 0 && n_points > 0 && per_point > 0 && n_points > cf.read_left / per_point)) {
        return edge_fatal(obj_no, "Corrupted current file");
      }
      cf.kind = core::trim_right(kind);
      cf.n_points = n_points;
      cf.n_elements = n_elements;
    }
    if (cf.write_flag) {
      std::string out;
      put_chars(out, cf.kind, 32);
      put_i4(out, cf.n_points);
      put_i4(out, cf.n_elements);
      if (write_out(cf, out) != 0) return edge_fatal(obj_no, "Not able to write currents to file");
    }
    return 0;
  }
  // The point and element ranges must lie inside the caller's records.
  const std::int64_t first = cf.first;
  const std::int64_t last = mode == 23 ? cf.last : cf.first;
  const bool with_points = mode == 2 || mode == 23;
  const bool with_elements = mode == 3 || mode == 23;
  // Points and elements count from 1, and last = first - 1 is an empty range. The read and write
  // steps below index the arrays without further tests, so a range outside them has to be stopped
  // here.
  if (first < 1 || last < first - 1 ||
      (with_points && last > static_cast<std::int64_t>(points.position.size())) ||
      (with_points && last > static_cast<std::int64_t>(points.wedge.size())) ||
      (with_elements && (cf.first_element < 1 || cf.last_element > elements.cap_elements ||
                         last > elements.cap_points))) {
    return edge_fatal(obj_no, "Internal error: Illegal input parameters send to routine");
  }
  const int n_el = with_elements ? std::max(cf.last_element - cf.first_element + 1, 0) : 0;
  if (cf.read_flag) {
    Reader r(cf);
    const std::int64_t per_point = (with_points ? point_bytes(cf.version) : 0) + n_el * element_bytes(cf.version);
    // Tests the whole range before the first point is stored, so a file that is too short leaves
    // the caller's arrays untouched when its length is known.
    if (!r.fits(per_point * (last - first + 1))) return edge_fatal(obj_no, "Not able to read currents from file");
    for (std::int64_t p = first; p <= last; ++p) {
      if (with_points) read_point(r, cf, points, p);
      if (with_elements) read_elements(r, cf, elements, static_cast<int>(p));
    }
    if (!r.ok()) return edge_fatal(obj_no, "Not able to read currents from file");
    // As for a point block: a value that is not finite marks a damaged file.
    bool finite = true;
    for (std::int64_t p = first; p <= last && finite; ++p) {
      const auto i = static_cast<std::size_t>(p - 1);
      if (with_points) {
        finite = all_finite(points.position[i].data(), 3) && all_finite(points.face_direction[i].data(), 3) &&
                 all_finite(points.face_normal[i].data(), 3) && all_finite(points.tangent[i].data(), 3) &&
                 all_finite(&points.wedge[i], 1);
      }
      if (with_elements && n_el > 0 && finite) {
        // Takes n_el values in a row from the place of the first element, so it relies on at()
        // keeping the elements of one point side by side. The complex arrays are checked as plain
        // reals, twice as many.
        const std::size_t k = elements.at(static_cast<int>(p), cf.first_element);
        const auto m = static_cast<std::size_t>(n_el);
        finite = all_finite(&elements.s0[k], m) && all_finite(&elements.s1[k], m) && all_finite(&elements.s2[k], m) &&
                 all_finite(&elements.s3[k], m) && all_finite(reinterpret_cast<const double*>(&elements.c0[k]), 2 * m) &&
                 all_finite(reinterpret_cast<const double*>(&elements.c1[k]), 2 * m);
      }
    }
    if (!finite) return edge_fatal(obj_no, "Corrupted current file");
  }
  if (cf.write_flag) {
    std::string out;
    for (std::int64_t p = first; p <= last; ++p) {
      if (with_points) write_point(out, points, p);
      if (with_elements) write_elements(out, cf, elements, static_cast<int>(p));
    }
    if (write_out(cf, out) != 0) return edge_fatal(obj_no, "Not able to write currents to file");
  }
  return 0;
}

std::string cur_file_frequency_line(int index, double k) {
  const double f = frequency_of(k);
  static const struct {
    double scale;
    const char* unit;
  } units[] = {{1e12, " THz"}, {1e9, " GHz"}, {1e6, " MHz"}, {1e3, " KHz"}};
  double value = f;
  const char* unit = " Hz";
  for (const auto& u : units) {
    // The unit in which the value shows as at least 1.000, so that a value that
    // is 1 up to rounding keeps its unit instead of overflowing the next one.
    if (std::round(f / u.scale * 1000.0) >= 1000.0) {
      value = f / u.scale;
      unit = u.unit;
      break;
    }
  }
  return " Frequency number" + core::fmt_count(index, 3) + " : " + core::fmt_f(value, 7, 3) + unit;
}

// Destination 1 writes to the screen and the LSI output, 2 to the log and 3 to both. The indices
// count from 1. A range outside the list, or an empty one, prints nothing and reports no error, so
// the header checks can call it with a count of 0.
void cur_file_write_frequencies(const std::vector<double>& wave_nos, int first, int last,
                                int destination) {
  if (first < 1 || last < first || last > static_cast<int>(wave_nos.size())) return;
  if (destination < 1 || destination > 3) return;
  auto emit = [destination](const std::string& line) {
    if (destination == 1 || destination == 3) {
      core::write_screen(line);
      core::write_lsi(line);
    }
    if (destination == 2 || destination == 3) core::write_log(line);
  };
  for (int i = first; i <= last; ++i) emit(cur_file_frequency_line(i, wave_nos[static_cast<std::size_t>(i - 1)]));
  emit(" ");
}

// ---- the serialisation of a current set ----------------------------------------------
namespace {

double get_r8(const char* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);  // the file's byte order: one load
  } else {
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  }
  return std::bit_cast<double>(v);
}

// n triples of reals, point by point, into three arrays.
const char* get_triples(const char* p, std::int64_t n, std::vector<double>& a, std::vector<double>& b,
                        std::vector<double>& c) {
  for (std::int64_t i = 0; i < n; ++i, p += 24) {
    a[static_cast<std::size_t>(i)] = get_r8(p);
    b[static_cast<std::size_t>(i)] = get_r8(p + 8);
    c[static_cast<std::size_t>(i)] = get_r8(p + 16);
  }
  return p;
}

// n complex triples, point by point, into real and imaginary arrays.
const char* get_complex(const char* p, std::int64_t n, std::array<std::vector<double>, 3>& re,
                        std::array<std::vector<double>, 3>& im) {
  for (std::int64_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c, p += 16) {
      re[c][static_cast<std::size_t>(i)] = get_r8(p);
      im[c][static_cast<std::size_t>(i)] = get_r8(p + 8);
    }
  }
  return p;
}

// Looks at the currents only, not at positions. A negative zero counts as zero and a NaN does not,
// so a damaged block is never shortened to a zero block. Arrays without entries count as zero.
bool zero_block(const FaceBlock& b) {
  for (int c = 0; c < 3; ++c) {
    for (const auto* v : {&b.jr[c], &b.ji[c], &b.mr[c], &b.mi[c]}) {
      for (double x : *v) {
        if (x != 0.0) return false;
      }
    }
  }
  return true;
}

}  // namespace

// Puts into cf what the object asks for: wave numbers, faces, edges and numbers of frequencies and
// beams. It has to run before a checked header read, which compares the file with these values and
// then replaces them. Gaps are not requested, and a wave number that cannot be found gives 1
// without a message.
int current_file_request(int slot, int n_freq, CurFile& cf) {
  const sources::SourceRecord* src = sources::source_record_at(slot);
  const CurrentRecord* cur = current_record_at(slot);
  if (src == nullptr || cur == nullptr) return 1;
  int status = 0;
  cf.wave_nos.assign(static_cast<std::size_t>(std::max(n_freq, 0)), 0.0);
  for (int i = 1; i <= n_freq; ++i) {
    cf.wave_nos[static_cast<std::size_t>(i - 1)] = basic::wavenum_val(src->frequency, i, status);
    if (status != 0) return 1;
  }
  cf.face_nos = cur->face_list;
  cf.n_po_faces = cur->face_count;
  cf.edge_nos.clear();
  cf.n_ptd_edges = 0;
  if (cur->po_data) {
    cf.edge_nos = cur->po_data->edge_list;
    cf.n_ptd_edges = cur->po_data->n_ptd_edges;
  }
  cf.gap_nos.clear();
  cf.n_ptd_gaps = 0;
  cf.n_freq = n_freq;
  cf.n_beams = src->n_beams;
  return 0;
}

// With check the file is compared with the request that the caller has placed in cf, and cf then
// describes the file. The read unit stays open on success, and is closed already if 1 is returned.
int current_file_read_header(int obj_no, int slot, CurFile& cf, bool check) {
  cf.read_flag = true;
  cf.write_flag = false;
  cf.check_flag = check;
  return current_file_header(obj_no, slot, cf, true);
}

int current_file_write_header(int obj_no, int slot, CurFile& cf, bool no_summary) {
  cf.read_flag = false;
  cf.write_flag = true;
  return current_file_header(obj_no, slot, cf, no_summary);
}

// Only the description of the face is read. The caller must then read exactly n_partitions blocks,
// since they lie between this header and the next item of the file. Old blocks in face are
// dropped.
int current_file_read_face(int obj_no, CurFile& cf, FaceCurrents& face) {
  if (read_face_header(obj_no, cf) != 0) return 1;
  face.kind = cf.kind;
  face.current_type = cf.current_type;
  face.po1 = cf.po1;
  face.po2 = cf.po2;
  face.max_points = cf.max_points;
  face.coef = cf.face_coef;
  face.n_partitions = cf.n_partitions;
  face.blocks.clear();
  return 0;
}

// Writes the layout that read_face_header expects from V9.3 on: an eight-byte partition count and
// the four coefficients. The version in cf has no influence. The partition count is written as
// given, so the caller has to follow with that many blocks.
int current_file_write_face(int obj_no, CurFile& cf, const FaceCurrents& face) {
  std::string out;
  put_chars(out, face.kind, 32);
  put_i4(out, face.current_type);
  put_i4(out, face.po1);
  put_i4(out, face.po2);
  put_i8(out, face.n_partitions);
  put_i4(out, face.max_points);
  for (auto c : face.coef) put_c16(out, c);
  if (write_out(cf, out) != 0) return surf_fatal(obj_no, "Not able to write currents to file");
  return 0;
}

// Reads the next partition into separate component arrays. The current type must be the one from
// the face header, because it decides how many bytes a point takes: with a wrong type every later
// item would be read from the wrong place. Indices from first to last are also left in cf.
int current_file_read_block(int obj_no, CurFile& cf, int current_type, bool keep_normals, FaceBlock& block) {
  Reader r(cf);
  bool all_zero = false;
  bool no_normals = true;
  if (old_version(cf.version)) {
    if (old_face.block >= static_cast<int>(old_face.counts.size())) {
      return surf_fatal(obj_no, "Corrupted current file");
    }
    // V8.x blocks take their indices from the counts of the face header. Counts of 3 and 5 give
    // the points 1 to 3 and then 4 to 8.
    const int count = old_face.counts[static_cast<std::size_t>(old_face.block++)];
    cf.first = old_face.running + 1;
    old_face.running += count;
    cf.last = old_face.running;
  } else {
    if (cf.version >= kVersion93) {
      cf.first = r.i8();
      cf.last = r.i8();
    } else {
      cf.first = r.i4();
      cf.last = r.i4();
    }
    all_zero = r.l4();
    no_normals = r.l4();
    if (!r.ok()) return surf_fatal(obj_no, "Not able to read currents from file");
  }
  const std::int64_t n = cf.last - cf.first + 1;
  // n is checked before anything is sized or read with it.
  if (cf.last < cf.first - 1 || n > cf.max_points) return surf_fatal(obj_no, "Corrupted current file");
  block.first = cf.first;
  block.last = cf.last;
  block.all_zero = all_zero;
  // For a zero block the header is all there is in the file. The index range is kept, while the
  // arrays are made empty, so users of the block have to look at all_zero before they touch them.
  if (all_zero) {
    block.resize(0, false, false, false);
    return 0;
  }
  const bool normals = cf.version >= kVersion90 && !no_normals;
  const bool electric = current_type != 2;
  const bool magnetic = current_type != 1;
  // Positions take 24 bytes, normals 24, and each kind of current 48. A point with normals and
  // electric currents thus needs 96, and 100 such points 9600 bytes. The same sum stands in
  // current_file_block_size.
  const std::int64_t per_point = 24 + (normals ? 24 : 0) + (electric ? 48 : 0) + (magnetic ? 48 : 0);
  if (cf.read_left >= 0 && n > cf.read_left / per_point) return surf_fatal(obj_no, "Corrupted current file");
  std::vector<char> bytes(static_cast<std::size_t>(n * per_point));
  if (!r.bytes(bytes.data(), bytes.size())) return surf_fatal(obj_no, "Not able to read currents from file");
  const int m = static_cast<int>(n);
  block.resize(m, normals && keep_normals, electric, magnetic);
  const char* p = get_triples(bytes.data(), n, block.x, block.y, block.z);
  if (normals) {
    if (keep_normals) p = get_triples(p, n, block.nx, block.ny, block.nz);
    else p += 24 * n;
  }
  if (electric) p = get_complex(p, n, block.jr, block.ji);
  if (magnetic) get_complex(p, n, block.mr, block.mi);
  // A value that is not finite was never written by a run: the block is
  // damaged, and radiating it would give NaN fields.
  bool finite = all_finite(block.x) && all_finite(block.y) && all_finite(block.z) && all_finite(block.nx) &&
                all_finite(block.ny) && all_finite(block.nz);
  for (int c = 0; c < 3 && finite; ++c) {
    finite = all_finite(block.jr[c]) && all_finite(block.ji[c]) && all_finite(block.mr[c]) && all_finite(block.mi[c]);
  }
  if (!finite) return surf_fatal(obj_no, "Corrupted current file");
  return 0;
}

namespace {

// A block with normals is written in full even if its currents are zero, unless it is already
// marked, because the short form would lose its positions and normals. The size and the encoding
// both ask this function, so they cannot disagree about the form.
bool block_all_zero(const FaceBlock& block) { return block.all_zero || (!block.normals() && zero_block(block)); }

}  // namespace

// The exact number of bytes that current_file_encode_block will write: 24 for the block header
// and, unless the block is zero, the data of its points. Ten points with magnetic currents and no
// normals need 24 + 10 * 72 = 744.
std::size_t current_file_block_size(int current_type, const FaceBlock& block) {
  if (block_all_zero(block)) return 24;
  const bool electric = current_type != 2, magnetic = current_type != 1;
  const std::size_t per_point = 24 + (block.normals() ? 24 : 0) + (electric ? 48 : 0) + (magnetic ? 48 : 0);
  const std::int64_t n = std::max<std::int64_t>(block.last - block.first + 1, 0);
  return 24 + static_cast<std::size_t>(n) * per_point;
}

// Writes the V9.3 form of a block to p, which must have room for current_file_block_size bytes.
// Nothing is checked here, so current_file_block_fits has to hold first. It touches only the block
// and the buffer, not a file unit or shared data.
void current_file_encode_block(int current_type, const FaceBlock& block, char* p) {
  const std::int64_t n = block.last - block.first + 1;
  const bool electric = current_type != 2, magnetic = current_type != 1;
  const bool no_normals = !block.normals();
  const bool all_zero = block_all_zero(block);
  store_u(p, static_cast<std::uint64_t>(block.first), 8);
  store_u(p + 8, static_cast<std::uint64_t>(block.last), 8);
  store_u(p + 16, static_cast<std::uint32_t>(all_zero ? -1 : 0), 4);
  store_u(p + 20, static_cast<std::uint32_t>(no_normals ? -1 : 0), 4);
  p += 24;
  if (all_zero) return;
  // The data are stored by kind, and within a kind point by point: first the positions, then the
  // normals, then the electric and the magnetic currents. current_file_read_block takes them apart
  // in this order.
  for (std::int64_t i = 0; i < n; ++i) {
    p = store_r8(p, block.x[i]);
    p = store_r8(p, block.y[i]);
    p = store_r8(p, block.z[i]);
  }
  if (!no_normals) {
    for (std::int64_t i = 0; i < n; ++i) {
      p = store_r8(p, block.nx[i]);
      p = store_r8(p, block.ny[i]);
      p = store_r8(p, block.nz[i]);
    }
  }
  auto put_currents = [&](const std::array<std::vector<double>, 3>& re, const std::array<std::vector<double>, 3>& im) {
    for (std::int64_t i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) {
        p = store_r8(p, re[c][i]);
        p = store_r8(p, im[c][i]);
      }
    }
  };
  if (electric) put_currents(block.jr, block.ji);
  if (magnetic) put_currents(block.mr, block.mi);
}

// Tells whether the index range agrees with the arrays and the arrays needed for the type are
// there. The encoder runs through last - first + 1 entries without looking at the sizes, so a
// block that fails here would be read past its end. A zero block needs no arrays.
bool current_file_block_fits(int current_type, const FaceBlock& block) {
  const std::int64_t n = block.last - block.first + 1;
  const bool electric = current_type != 2, magnetic = current_type != 1;
  // A block of no points (a face too small to carry any) has no arrays to check.
  if (n == 0 && block.size() == 0) return true;
  return n >= 0 && (block.all_zero || (n == block.size() && (!electric || block.electric()) &&
                                       (!magnetic || block.magnetic())));
}

int current_file_write_encoded(int obj_no, CurFile& cf, const char* bytes, std::size_t n) {
  if (core::kal_write_bytes(cf.unit_write, bytes, n) != 0) {
    return surf_fatal(obj_no, "Not able to write currents to file");
  }
  return 0;
}

namespace {
std::atomic<bool> writers_held_back{false};
std::atomic<bool> thread_start_refused{false};
}  // namespace

void CurrentFileWriter::hold_back_for_test(bool on) { writers_held_back.store(on); }
void CurrentFileWriter::refuse_thread_for_test(bool on) { thread_start_refused.store(on); }

// The thread has to be joined before the object goes, since destroying a running std::thread ends
// the program. A write error is not reported on this path, so callers who need the status call
// wait first.
CurrentFileWriter::~CurrentFileWriter() { finish(); }

// Lets a held-back thread go and then waits for its end. The release must come first, or the join
// would wait for a thread that is itself waiting. Calling it without a thread, or twice, does no
// harm.
void CurrentFileWriter::finish() {
  released_.store(true);
  released_.notify_one();
  if (thread_.joinable()) thread_.join();
}

// Writes the first n parts in order on a thread and returns at once. The parts are used by
// reference, so they must neither change nor go away until wait has returned, and nothing else may
// write to the unit in that time. An earlier run is waited for, but its failure is cleared here,
// so wait must be called before the next start.
int CurrentFileWriter::start(int obj_no, const CurFile& cf, const std::vector<std::string>& parts, int n) {
  finish();
  const int unit = cf.unit_write;
  n = std::min(n, static_cast<int>(parts.size()));
  failed_ = 0;
  released_.store(!writers_held_back.load());
  try {
    if (thread_start_refused.load())
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    thread_ = std::thread([this, unit, &parts, n] {
      // Blocks as long as the flag is false. Normally start has already set it to true. When a
      // test holds the writers back, the thread stands here until finish releases it.
      released_.wait(false);
      for (int i = 0; i < n; ++i) {
        const std::string& part = parts[static_cast<std::size_t>(i)];
        if (core::kal_write_bytes(unit, part.data(), part.size()) != 0) {
          // Stops at the first failing part, so nothing is written after a gap. The flag is read
          // in wait only after the join, which makes the value visible there without further
          // locking.
          failed_ = 1;
          return;
        }
      }
    });
  } catch (const std::system_error&) {
    // The system gave no thread (no memory for its stack, or no more threads
    // allowed): a lack of resources, which ends the command as any allocation
    // that fails does.
    return surf_fatal(obj_no, "Could not allocate enough memory for the writer of the currents file");
  }
  return 0;
}

// Ends the run and turns a failed write into the FATAL. The message is given here, on the caller's
// thread, and not by the writer. The flag is cleared, so a second call returns 0.
int CurrentFileWriter::wait(int obj_no) {
  finish();
  if (failed_ == 0) return 0;
  failed_ = 0;
  return surf_fatal(obj_no, "Not able to write currents to file");
}

int current_file_write_block(int obj_no, CurFile& cf, int current_type, const FaceBlock& block) {
  if (!current_file_block_fits(current_type, block)) {
    return surf_fatal(obj_no, "Internal error: Illegal input parameters send to routine", true);
  }
  // One buffer, kept from block to block so that a long run does not map and
  // unmap a fresh one each time (main thread only, as the file units).
  static std::string out;
  out.resize(current_file_block_size(current_type, block));
  current_file_encode_block(current_type, block, out.data());
  return current_file_write_encoded(obj_no, cf, out.data(), out.size());
}

// Reads an edge in two steps, because the sizes in the header are needed to allocate the arrays
// for the data. The write flag is off meanwhile, since current_file_edge would otherwise also
// write each item, and it is set back on every path.
int current_file_read_edge(int obj_no, CurFile& cf, EdgeCurrents& edge) {
  cf.block_mode = 1;
  const bool write = cf.write_flag;
  cf.write_flag = false;
  int status = current_file_edge(obj_no, cf, edge.points, edge.elements);
  if (status == 0) {
    edge.kind = cf.kind;
    edge.n_points = cf.n_points;
    edge.n_elements = cf.n_elements;
    edge.chunks.clear();
    // An edge without points has nothing after its header, so the second step is left out and the
    // point and element arrays stay as they were.
    if (edge.n_points > 0) {
      edge.points.allocate(edge.n_points);
      edge.points.n = edge.n_points;
      edge.elements.allocate(edge.n_points, edge.n_elements);
      cf.block_mode = 23;
      cf.first = 1;
      cf.last = edge.n_points;
      cf.first_element = 1;
      cf.last_element = edge.n_elements;
      status = current_file_edge(obj_no, cf, edge.points, edge.elements);
    }
  }
  cf.write_flag = write;
  return status;
}

// The counterpart of current_file_read_edge: the header, then all points with their elements. The
// read flag has to be off, as a read would come first in current_file_edge and overwrite the edge,
// which is const for the caller.
int current_file_write_edge(int obj_no, CurFile& cf, const EdgeCurrents& edge) {
  cf.block_mode = 1;
  const bool read = cf.read_flag;
  cf.read_flag = false;
  cf.kind = edge.kind;
  cf.n_points = edge.n_points;
  cf.n_elements = edge.n_elements;
  // The edge's records are only read here.
  auto& points = const_cast<scatterers::PtdPoint&>(edge.points);
  auto& elements = const_cast<PtdElem&>(edge.elements);
  int status = current_file_edge(obj_no, cf, points, elements);
  if (status == 0 && edge.n_points > 0) {
    cf.block_mode = 23;
    cf.first = 1;
    cf.last = edge.n_points;
    cf.first_element = 1;
    cf.last_element = edge.n_elements;
    status = current_file_edge(obj_no, cf, points, elements);
  }
  cf.read_flag = read;
  return status;
}

// Closes the read unit however the scope is left. Setting the number to 0 keeps a second guard or
// a later close from touching a unit that may by then belong to another file.
CurFileReadGuard::~CurFileReadGuard() {
  if (cf_.unit_read > 0) core::kal_close(cf_.unit_read);
  cf_.unit_read = 0;
}

// Loads a whole file into memory. The caller has to fill cf with its request first, as the header
// is read with the checks on. Every stored face and edge is read, also those marked to be skipped,
// because the file can only be read forwards. The skip flags stay in cf and are not copied to the
// set. After a failure the set may be partly filled.
int current_file_read_set(int obj_no, int slot, CurFile& cf, CurrentSet& set) {
  if (current_file_read_header(obj_no, slot, cf, true) != 0) return 1;
  // Made only after the header was read, since a failing header call has closed the unit itself.
  // From here on each return closes it.
  const CurFileReadGuard closer(cf);
  // Gap blocks would lie among the others, and no routine here can read them. Going on would take
  // their bytes for the next face.
  if (cf.n_ptd_gaps > 0) return surf_fatal(obj_no, "PTD gap blocks cannot be read");
  set = CurrentSet{};
  set.obj_no = obj_no;
  set.version = cf.version;
  set.name = core::trim_right(work.stored_name);
  set.n_freq = cf.n_freq;
  set.n_beams = cf.n_beams;
  set.face_nos = cf.face_nos;
  set.edge_nos = cf.edge_nos;
  set.gap_nos = cf.gap_nos;
  set.wave_nos = cf.wave_nos;
  for (const std::string& b : work.beam_names) set.beam_names.push_back(core::trim_right(b));
  // One entry for each pair of frequency and beam, in the order of the file: 3 frequencies and 2
  // beams give 6 entries.
  set.beams.assign(static_cast<std::size_t>(std::max(cf.n_freq, 0)) * static_cast<std::size_t>(std::max(cf.n_beams, 0)),
                   BeamCurrents{});
  for (BeamCurrents& beam : set.beams) {
    beam.faces.resize(static_cast<std::size_t>(cf.n_po_faces));
    for (FaceCurrents& face : beam.faces) {
      if (current_file_read_face(obj_no, cf, face) != 0) return 1;
      // The partition count was compared with the length of the file in the face header, so a
      // damaged count does not lead to a huge allocation here when that length is known.
      face.blocks.resize(static_cast<std::size_t>(face.n_partitions));
      for (FaceBlock& block : face.blocks) {
        if (current_file_read_block(obj_no, cf, face.current_type, true, block) != 0) return 1;
      }
    }
    beam.edges.resize(static_cast<std::size_t>(cf.n_ptd_edges));
    for (EdgeCurrents& edge : beam.edges) {
      if (current_file_read_edge(obj_no, cf, edge) != 0) return 1;
    }
  }
  return 0;
}

// Writes the set in the order that current_file_read_set reads it. The counts in the header come
// from the number lists, so each beam must hold as many faces and edges as these lists have
// entries, and each face as many blocks as n_partitions says.
int current_file_write_set(int obj_no, int slot, const CurrentSet& set, bool no_summary) {
  CurFile cf;
  cf.n_freq = set.n_freq;
  cf.n_beams = set.n_beams;
  cf.face_nos = set.face_nos;
  cf.edge_nos = set.edge_nos;
  cf.gap_nos = set.gap_nos;
  cf.n_po_faces = static_cast<int>(set.face_nos.size());
  cf.n_ptd_edges = static_cast<int>(set.edge_nos.size());
  cf.n_ptd_gaps = static_cast<int>(set.gap_nos.size());
  cf.wave_nos = set.wave_nos;
  if (current_file_write_header(obj_no, slot, cf, no_summary) != 0) return 1;
  int status = 0;
  for (const BeamCurrents& beam : set.beams) {
    for (const FaceCurrents& face : beam.faces) {
      status = current_file_write_face(obj_no, cf, face);
      for (const FaceBlock& block : face.blocks) {
        if (status == 0) status = current_file_write_block(obj_no, cf, face.current_type, block);
      }
      // The status passes through the loops: after a failure the remaining blocks and edges are
      // not written, and the beam loop ends below. The unit is still closed.
      if (status != 0) break;
    }
    for (const EdgeCurrents& edge : beam.edges) {
      if (status == 0) status = current_file_write_edge(obj_no, cf, edge);
    }
    if (status != 0) break;
  }
  // The close runs whatever the status is, and its own result counts as well, because data held in
  // a buffer may fail to reach the disk only then. An earlier error is not reported a second time.
  if (core::kal_close(cf.unit_write) != 0 && status == 0) {
    status = surf_fatal(obj_no, "Not able to write currents to file");
  }
  return status;
}

// Forgets the lists of the last header and the counts of the last V8.x face. Must not be called
// between a V8.x face header and its blocks, which would then be reported as corrupted.
void current_file_reset() {
  work = HeaderWork{};
  old_face = OldFaceWork{};
}

}  // namespace vexil::po
