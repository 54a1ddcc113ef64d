// edx/edx_field_readers.cpp — the EDX field readers: whole-field readers A
// and B, the partial reader and the kernel's domain order.
#include "edx/edx_field_readers.hpp"

#include <algorithm>

#include "EDI/edi.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx/edx_field_check.hpp"
#include "edx/kal_edi_files.hpp"

namespace vexil::edx {
namespace {
using C = std::complex<double>;
// Reads field values from EDI files through three readers that each keep one file open in module
// state between calls, chosen by an action argument: open, then reads, then close. Opening runs
// the field check, copies its result into a Reader and hands the caller the axes, the domain codes
// and the description. A read turns the wanted domain order into names, first indices and counts,
// and EDI delivers the values in that order. Whole-field readers take the order from the caller,
// while the partial reader uses the fixed one of vexil_domain_order and cuts the scan grid into
// parts.
constexpr int width = 132;
constexpr const char* kNotOpened = "Attempt to get data from EDI file that couldn't be opened!";
constexpr const char* kFreqRange = "Requested frequency out of range";
constexpr const char* kBeamRange = "Requested beam index out of range";
constexpr const char* kFailedData = "Failed to get data from field variables. Error from EDI:";

int len(const std::string& s) { return static_cast<int>(s.size()); }
std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string edi_text(int d, int status) {
  std::string text(width, ' ');
  int n = 0;
  edi_error(&d, &status, text.data(), &n, width);
  text.resize(at(std::clamp(n, 0, width)));
  return text;
}

// The state one reader keeps between calls.
struct Reader {
  // Valid while opened is true; closing leaves the old number here, so test opened before using
  // it.
  int file_id = -1;
  bool opened = false;
  bool kept = false;  // opened as the kept input file of kal_edi_files
  std::string var_name, comp_var;
  int field_class = 0, scan_class = 0, comp_class = 0, polrz_class = 0;
  int n_components = 0;
  bool far_field = false, beam_pointing = false;
  int rank = 0;
  std::vector<int> sizes, classes, codes;  // file order; codes as handed to the caller
  std::vector<std::string> domains;
  int n_freq = 0, n_beam = 0;
  int sampling = 0;
  // The selection: domain names in the requested order, first indices, counts.
  std::vector<std::string> sel;
  // First indices count from 1, as EDI expects them, and both lists run parallel to sel.
  std::vector<int> vstart, vcount;
  // Positions of frequency and beam within sel, counted from 1. A 0 in i_fr also tells readers A
  // and B that the selection is still to be built.
  int i_fr = 0, j_bm = 0;
};
Reader reader_a, reader_b;

// The file goes back the way it was opened: a kept one through kal_edi_files, others directly.
// Clearing opened makes a second call harmless, which the error paths rely on. The result of the
// close is dropped.
void close_file(Reader& r) {
  if (r.opened) {
    if (r.kept) {
      int st = 0;
      kal_edi_file_close(r.file_id, st);
    } else {
      edi_file_close_unchanged(r.file_id);
    }
  }
  r.opened = false;
}

// Pushes on top of older lines without clearing them, so the newest line is this one. Returns 1 so
// that callers can fail and return in one statement.
int fail(int& status, const std::string& text) {
  edivarutilerrbufadd(text);
  status = 1;
  return 1;
}
// The text is complete before this function runs, so callers can fetch an EDI error text from the
// descriptor while it is still open.
int fail_closing(Reader& r, int& status, const std::string& text) {
  close_file(r);
  return fail(status, text);
}

// Values of component c of a rank-1 axis variable: its name tried first with
// a trailing NUL, then alone; the result of the last try.
int read_doubles(int d, const std::string& name, int n, int c, double* values) {
  const int one = 1;
  // The length handed over counts the NUL as part of the name; the second try drops it again.
  std::string nm = core::trim_right(name) + '\0';
  int r = edi_var_get_doubles(&d, nm.data(), &c, &one, &one, &n, values, len(nm));
  if (r != 0) {
    nm.pop_back();
    r = edi_var_get_doubles(&d, nm.data(), &c, &one, &one, &n, values, len(nm));
  }
  return r;
}

enum class Kind { other, frequency, scan, components, beam };

// Beam domains are recognised on request only. Reader A asks without them, so a beam axis would be
// Kind::other there.
Kind classify(int code, bool beams) {
  if (edx_is_subclass(code, 4, true)) return Kind::frequency;
  if (is_scan_class(code)) return Kind::scan;
  if (edx_is_subclass(code, 49)) return Kind::components;
  if (beams && edx_is_subclass(code, 39)) return Kind::beam;
  return Kind::other;
}

// Fixed slots laid end to end, blank padded: four names give 528 characters. The slot width must
// equal the one passed with them in read_selection.
std::string slots(const std::vector<std::string>& names) {
  std::string s;
  for (std::string n : names) {
    n.resize(at(width), ' ');
    s += n;
  }
  return s;
}

std::vector<int> lengths(const std::vector<std::string>& names) {
  std::vector<int> l;
  for (const std::string& n : names) l.push_back(core::len_trim(n));
  return l;
}

// Reads component 1 of the component variable over the selection.
int read_selection(const Reader& r, std::vector<C>& values) {
  // The room is the product of the counts: 2, 181, 37 and 1 give 13394 values. A negative count is
  // taken as 0.
  std::size_t n = 1;
  for (int k = 0; k < r.rank; ++k) n *= at(std::max(r.vcount[at(k)], 0));
  values.assign(n, C());
  const std::string var = core::trim_right(r.comp_var);
  const std::string dom = slots(r.sel);
  const std::vector<int> l = lengths(r.sel);
  const int one = 1;
  // std::complex<double> is guaranteed to lie in memory as a real and imaginary pair of doubles,
  // which makes the cast valid. The raw EDI status is returned, and values is already resized and
  // zeroed even when the read fails.
  return edi_var_get_domain_dcomplexes(&r.file_id, var.data(), &one, &r.rank, dom.data(), l.data(), r.vstart.data(),
                                       r.vcount.data(), reinterpret_cast<double*>(values.data()), len(var), width);
}

// The selection in the requested order: per position the first domain whose
// recorded code is the requested one; frequency and beam get one index.
void build_selection(Reader& r, const std::vector<int>& order, int freq_index, bool beam_rule) {
  // Example: file codes 4, 12, 13, 51 with sizes 5, 37, 181, 2, requested order 51, 13, 12, 4 and
  // frequency 3 give counts 2, 181, 37, 1 and first indices 1, 1, 1, 3. A position without a match
  // keeps an empty name and a count of 1.
  r.sel.assign(at(r.rank), std::string());
  r.vstart.assign(at(r.rank), 1);
  r.vcount.assign(at(r.rank), 1);
  r.j_bm = 0;
  for (int i = 0; i < r.rank; ++i) {
    const int want = i < static_cast<int>(order.size()) ? order[at(i)] : 0;
    for (int j = 0; j < r.rank; ++j) {
      if (r.codes[at(j)] != want) continue;
      r.sel[at(i)] = r.domains[at(j)];
      if (want == 4) {
        r.i_fr = i + 1;
        r.vstart[at(i)] = freq_index;
      } else if (beam_rule && edx_is_subclass(want, 39)) {
        r.j_bm = i + 1;
      } else {
        r.vcount[at(i)] = r.sizes[at(j)];
      }
      break;
    }
  }
}

// The close action of readers A and B: the selection goes, an open file is
// closed. The result of the close (0 when nothing was open).
int close_action(Reader& r) {
  // Dropping the selection and i_fr makes the next read build them afresh from its own order
  // argument.
  r.sel.clear();
  r.i_fr = 0;
  if (!r.opened) return 0;
  r.opened = false;
  return edi_file_close_unchanged(r.file_id);
}

enum class Mode { a, b, part };

// Open after the file is open: the check, the description in edi, the
// frequencies, axes and beam directions, the user text lines. 0 or 1.
int open_field(Reader& r, Mode mode, EdxFieldAxes& axes, int& frequency, int* beam, fieldlib::edi_data& edi,
               std::vector<std::string>* user_lines, int& status) {
  // Set before the check, since the failure paths below close the file through close_file, which
  // does nothing while opened is false.
  r.opened = true;
  EdxFieldCheck check;
  // Blank means no preferred field variable, and the 6 is the room for domains, the highest rank
  // the check accepts.
  check.field_var = " ";
  check.rank = 6;
  EdxCheckAsk ask;
  ask.polarisation = ask.beam_pointing = true;
  // Reader A does not ask for the value type, so it does not test for complex values either.
  ask.sampling = ask.complex_values = mode != Mode::a;
  if (edx_check_field_in_file(r.file_id, check, ask) != 0) {
    close_file(r);
    status = 1;
    // This general line goes on top of the specific one from the check; for reader A the specific
    // line is the newest.
    if (mode != Mode::a) edivarutilerrbufadd("Check of field in EDI file failed!");
    return 1;
  }
  r.var_name = check.field_var;
  r.field_class = check.field_class;
  r.scan_class = check.scan_range_class;
  r.comp_var = check.component_var;
  r.comp_class = check.component_class;
  r.n_components = check.n_components;
  r.rank = check.rank;
  // The check returns lists as long as the room of 6, so they are cut to the real rank.
  r.sizes.assign(check.sizes.begin(), check.sizes.begin() + r.rank);
  r.classes.assign(check.domain_classes.begin(), check.domain_classes.begin() + r.rank);
  r.domains.assign(check.domains.begin(), check.domains.begin() + r.rank);
  r.polrz_class = check.polarisation_class;
  r.far_field = check.far_field;
  r.beam_pointing = check.beam_pointing;
  r.sampling = check.sampling;
  if (mode == Mode::a) {
    if (r.beam_pointing) return fail_closing(r, status, "Beampointing not allowed for this field file");
    if (r.rank != 4) return fail_closing(r, status, "The field must depend on freq, theta and phi");
  } else if (mode == Mode::b) {
    // The rank is not tested here for reader B; read_checks does that at each read.
    if (!check.complex_values) return fail_closing(r, status, "Field must be rank 4,5 or 6 of type double complex");
  } else if (!check.complex_values || r.rank > 6) {
    return fail_closing(r, status, "Field must be max rank 6 of type double complex");
  }
  // Reader A leaves the members it does not set as the caller had them; the other two start from
  // an initialised description.
  if (mode != Mode::a) fieldlib::field_lib_io_edi_init(edi);
  edi.i_scanr_class = r.scan_class;
  edi.i_polrz_class = r.polrz_class;
  edi.i_cmpnt_class = r.comp_class;
  edi.far_field = r.far_field;
  edi.beam_pointing_present = r.beam_pointing;
  edi.n_domains = r.rank;
  axes.domain_codes.fill(0);
  axes.frequencies.clear();
  axes.scan1.clear();
  axes.scan2.clear();
  axes.scan3.clear();
  if (mode != Mode::a) edi.beam_pointing.reset();
  // The argument has two roles: an open returns the number of frequencies in it, a read takes the
  // wanted index from it. The beam argument works the same way.
  frequency = 0;
  if (beam) *beam = 0;
  std::vector<double>* scans[3] = {&axes.scan1, &axes.scan2, &axes.scan3};
  // Every failed open leaves nothing open, so that no later read finds a stale descriptor.
  auto read_failed = [&](int st) {
    const std::string text = edi_text(r.file_id, st);
    return fail_closing(r, status, mode == Mode::a ? "Error from EDI:  " + text : kFailedData + text);
  };
  int n_scan = 0;
  bool recognised_all = true;
  for (int i = 0; i < r.rank; ++i) {
    const int code = r.classes[at(i)], size = r.sizes[at(i)];
    const std::string& name = r.domains[at(i)];
    bool recognised = true;
    switch (classify(code, mode != Mode::a)) {
      case Kind::frequency: {
        // Stored as plain 4 even when the file has a subclass, because build_selection and
        // vexil_domain_order compare with 4 exactly.
        axes.domain_codes[at(i)] = 4;
        frequency = r.n_freq = size;
        axes.frequencies.assign(at(size), 0.0);
        if (int st = read_doubles(r.file_id, name, size, 1, axes.frequencies.data()); st != 0) return read_failed(st);
        break;
      }
      case Kind::scan: {
        axes.domain_codes[at(i)] = code;
        // Scan axes are numbered in file order. A fourth one has no place in the description and
        // counts as unrecognised.
        const int k = n_scan++;
        if (k >= 3) {
          recognised = false;
          break;
        }
        edi.s_np[at(k)] = size;
        edi.i_scan[at(k)] = code;
        // Reader A records size and code of a third scan axis but does not read its values, so
        // scan3 stays empty.
        if (mode == Mode::a && k == 2) break;
        std::vector<double>& v = *scans[k];
        v.assign(at(size), 0.0);
        if (int st = read_doubles(r.file_id, name, size, 1, v.data()); st != 0) return read_failed(st);
        // An empty axis has no first or last value, so its start, end and unit are left alone.
        if (mode == Mode::part && size > 0) {
          edi.s_start_edx[at(k)] = v.front();
          edi.s_end_edx[at(k)] = v.back();
          edi.scan_units[at(k)] = get_unit(name, 1);
        }
        break;
      }
      case Kind::components: axes.domain_codes[at(i)] = code; break;
      case Kind::beam: {
        axes.domain_codes[at(i)] = code;
        r.n_beam = size;
        if (beam) *beam = size;
        // Two pointing coordinates per beam, coordinate 1 of every beam first.
        std::vector<double> directions(2 * at(size), 0.0);
        // With 3 beams, coordinate 1 fills elements 0 to 2 and coordinate 2 elements 3 to 5.
        for (int c = 1; c <= 2 && size > 0; ++c)
          if (int st = read_doubles(r.file_id, name, size, c, directions.data() + at(c - 1) * at(size)); st != 0)
            return read_failed(st);
        edi.beam_pointing = std::move(directions);
        if (mode == Mode::part) {
          edi.n_beams = size;
          edi.i_bmpt_class = code;
        }
        break;
      }
      case Kind::other: recognised = false; break;
    }
    recognised_all = recognised_all && recognised;
  }
  // A private copy of the codes handed out, so later selections do not depend on what the caller
  // does with its axes.
  r.codes.assign(axes.domain_codes.begin(), axes.domain_codes.begin() + r.rank);
  // Reader A lets an unrecognised domain pass with code 0; the caller sees that in domain_codes.
  if (mode != Mode::a && !recognised_all) return fail_closing(r, status, "Illegal domain variable for field");
  if (user_lines && edx_get_users_text_lines(r.file_id, *user_lines) != 0) {
    if (mode == Mode::a) return fail_closing(r, status, "Can't get users text from field file");
    return fail_closing(r, status, "Can't retrive user lines from field file");
  }
  status = 0;
  return 0;
}

// Start of every open: the class model, a fresh state, the file name.
int open_start(Reader& r, const std::string& file_name, const std::string* fixed_name, std::string& name,
               int& status) {
  // Must come before the reset below, which forgets the descriptor and how the file was opened. An
  // open therefore ends the previous file even when the new open fails.
  close_file(r);
  // Needed before the field check, which resolves its class codes against the loaded model.
  if (edx_load_classes() < 0) {
    core::internal_error = true;
    return fail(status, "Can't load EDX classes");
  }
  r = Reader{};
  name = core::trim_right(file_name);
  if (name.empty() && fixed_name) name = core::trim_right(*fixed_name);
  if (name.empty()) return fail(status, "EDX_READ_FIELD - missing file name");
  return 0;
}

int open_plain(Reader& r, const std::string& name) {
  return edi_file_open(&r.file_id, name.data(), "old", len(name), 3);
}

// Checks of a read shared by reader B (rank last) and the partial reader
// (rank first); each refusal but the first closes the file. 0 or 1.
int read_checks(Reader& r, int freq_index, int beam_index, bool rank_first, const char* rank_text, int& status) {
  // The check order decides which message wins when several things are wrong, hence the rank_first
  // switch. The beam index is ignored for a field without beam pointing. After a refusal that
  // closes the file, a new open is needed before the next read.
  if (!r.opened) return fail(status, kNotOpened);
  const bool bad_rank = r.rank < 4 || r.rank > 6;
  if (rank_first && bad_rank) return fail_closing(r, status, rank_text);
  if (freq_index < 1 || freq_index > r.n_freq) return fail_closing(r, status, kFreqRange);
  if (r.beam_pointing && (beam_index < 1 || beam_index > r.n_beam)) return fail_closing(r, status, kBeamRange);
  if (bad_rank) return fail_closing(r, status, rank_text);
  return 0;
}

// ---- the partial reader ----
struct PartReader {
  Reader r;
  // The grid is n1 points along the second position of the selection by n2 along the third.
  // n_alloc is the number of points per part, n_alloc_f that of the whole grid.
  int n1 = 0, n2 = 0, n_alloc = 0, n_alloc_f = 0, nparts = 0;
  std::vector<C> ff, f_full;
} part;

// Buffers are emptied even when nothing is open, and that case reports 0. Other results of the
// close become 1.
void part_close(int& status) {
  PartReader& p = part;
  const bool was_open = p.r.opened;
  p.r.sel.clear();
  p.ff.clear();
  p.f_full.clear();
  p.r.opened = false;
  status = 0;
  if (was_open) {
    kal_edi_file_close(p.r.file_id, status);
    status = status != 0 ? 1 : 0;
  }
}

// The points a to b - 1 (grid order, from 0) as at most three boxes, read
// into consecutive columns of out (n_components rows). 0 or 1.
int part_read_boxes(PartReader& p, int a, int b, std::vector<C>& out, int& status) {
  // Example with rows of 5 points, a = 3 and b = 18: 2 points finish row 0, then rows 1 and 2 are
  // read as one box of 10, then 3 points start row 3, together 15. EDI reads rectangles, so a run
  // that starts or ends inside a row has to be split like this.
  Reader& r = p.r;
  const int nc = r.n_components;
  std::vector<C> box;
  int q = a;
  while (q < b) {
    const int row = q / p.n1, col = q % p.n1;
    int cols, rows;
    if (col != 0 || b - q < p.n1) {
      cols = std::min(p.n1 - col, b - q);  // rest of a row, or the start of the last row
      rows = 1;
    } else {
      cols = p.n1;
      rows = (b - q) / p.n1;  // complete rows
    }
    // Positions 1 and 2, counted from 0, hold the two scan axes because vexil_domain_order put
    // them there. The grid counts from 0 and EDI from 1, hence the added 1.
    r.vstart[1] = col + 1;
    r.vcount[1] = cols;
    r.vstart[2] = row + 1;
    r.vcount[2] = rows;
    if (int st = read_selection(r, box); st != 0) return fail_closing(r, status, kFailedData + edi_text(r.file_id, st));
    const std::size_t n = at(cols) * at(rows) * at(nc);
    // Components vary fastest, so the box for point q starts at (q - a) * nc: with a = 3, q = 5
    // and 2 components that is element 4.
    std::copy(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(n),
              out.begin() + static_cast<std::ptrdiff_t>(at(q - a) * at(nc)));
    q += cols * rows;
  }
  return 0;
}

// Copies points (nc components each) into the caller's columns of rows rows.
void put_columns(const C* from, int n_points, int nc, int rows, EdxFieldArray& field, int first_column) {
  // When rows exceeds nc, the surplus entries of each column keep what the caller had in them.
  for (int i = 0; i < n_points; ++i)
    for (int c = 0; c < nc; ++c)
      field.values[at(first_column + i) * at(rows) + at(c)] = from[at(i) * at(nc) + at(c)];
}

}  // namespace

std::string get_unit(const std::string&, int) { return "   "; }

// Gives the order components, first scan axis, second scan axis, radial axis (near field), beam
// (if present), frequency, whatever the order in the file. For a far field of scan class 28 with
// file codes 4, 12, 13 and a component class, the positions are 4, 3, 2 and 1.
void vexil_domain_order(int n, const std::vector<int>& sizes, const std::vector<int>& codes,
                        const std::vector<std::string>& names, bool far_field, bool beam_pointing, int scan_class,
                        std::array<std::string, 6>& ordered, std::array<int, 6>& counts, int& status) {
  // One row serves the scan classes a and b; pos2 and pos3 are the domain codes that go to the
  // second and third position, radial those accepted as radial axis.
  struct Row {
    int a, b, pos2, pos3;
    std::array<int, 3> radial;
  };
  static const Row table[] = {
      {28, 34, 13, 12, {59, 18, 19}}, {29, 37, 21, 22, {59, 18, 19}}, {30, 35, 14, 15, {59, 18, 19}},
      {31, 36, 16, 17, {59, 18, 19}}, {32, 32, 7, 8, {9, 18, 19}},    {33, 33, 13, 9, {58, 18, 20}},
  };
  status = 1;
  const Row* row = nullptr;
  for (const Row& t : table)
    if (scan_class == t.a || scan_class == t.b) row = &t;
  if (!row) return;
  status = 0;
  // With beam pointing, h is the beam position, and the frequency follows at h + 1: 4 and 5 in a
  // far field, 5 and 6 in a near field. Without it, h is the last position before the frequency.
  const int h = 3 + (beam_pointing ? 1 : 0) + (far_field ? 0 : 1);
  for (int i = 0; i < n; ++i) {
    const int code = codes[at(i)];
    int k = 0;
    if (edx_is_subclass(code, 49, true)) k = 1;
    else if (code == row->pos2) k = 2;
    else if (code == row->pos3) k = 3;
    else if (!far_field && std::find(row->radial.begin(), row->radial.end(), code) != row->radial.end()) k = 4;
    else if (code == 39) k = beam_pointing ? h : 0;
    else if (beam_pointing && edx_is_subclass(code, 39)) k = h;
    else if (code == 4) k = h + 1;
    // One domain without a position refuses the whole order; entries placed before it stay
    // written, so the results count only with status 0.
    if (k == 0) {
      status = 1;
      return;
    }
    ordered[at(k - 1)] = names[at(i)];
    counts[at(k - 1)] = sizes[at(i)];
  }
}

// Reader A, for fields of rank 4 without beam pointing. After an open, axes.domain_codes tells the
// caller which codes it can put into order for the reads.
void edx_read_1freq_4dfield(const std::string& file_name, int action, EdxFieldAxes& axes, int& frequency,
                            fieldlib::edi_data& edi, const std::array<int, 4>& order, EdxFieldArray& field,
                            int& status, const std::string* fixed_name, std::vector<std::string>* user_lines) {
  Reader& r = reader_a;
  status = 0;
  switch (action) {
    case kEdxOpen: {
      std::string name;
      if (open_start(r, file_name, fixed_name, name, status) != 0) return;
      if (open_plain(r, name) < 0) {
        // A failed open gives -1 and no message here, in contrast to the 1 with a message of the
        // other failures.
        status = -1;
        return;
      }
      open_field(r, Mode::a, axes, frequency, nullptr, edi, user_lines, status);
      return;
    }
    case kEdxRead: {
      // Without an open (or after a close) the descriptor may belong to another file by now.
      if (!r.opened) {
        fail(status, kNotOpened);
        return;
      }
      if (frequency < 1 || frequency > r.n_freq) {
        fail_closing(r, status, kFreqRange);
        return;
      }
      // The order argument counts at the first read after an open; later reads reuse that
      // selection and move the frequency index only.
      if (r.i_fr == 0) {
        build_selection(r, std::vector<int>(order.begin(), order.end()), frequency, false);
      } else {
        r.vstart[at(r.i_fr - 1)] = frequency;
      }
      field.extents.assign(r.vcount.begin(), r.vcount.end());
      // A failed read leaves the file open, so another read or a close can follow; reader B closes
      // it in the same case.
      if (read_selection(r, field.values) != 0) fail(status, "Failed to get field components variable");
      return;
    }
    case kEdxClose:
      if (int st = close_action(r); st != 0) fail(status, "Error from EDI:  " + edi_text(r.file_id, st));
      return;
    default: fail(status, "EDX_READ_FIELD - illegal action");
  }
}

// Reader B, for complex fields of rank 4 to 6 with or without beam pointing. Values go to field4,
// field5 or field6 by the rank of the field, and the other two arrays are left untouched.
void edx_read_field_dcmplx_456d_1f_1b(const std::string& file_name, int action, EdxFieldAxes& axes,
                                      int& frequency, int& beam, fieldlib::edi_data& edi,
                                      const std::vector<int>& order, EdxFieldArray& field4, EdxFieldArray& field5,
                                      EdxFieldArray& field6, int& status, const std::string* fixed_name,
                                      std::vector<std::string>* user_lines) {
  Reader& r = reader_b;
  status = 0;
  // Reads and closes empty the axis vectors, so a caller has to take over what the open delivered
  // before its next call.
  if (action != kEdxOpen) {
    axes.frequencies.clear();
    axes.scan1.clear();
    axes.scan2.clear();
    axes.scan3.clear();
  }
  switch (action) {
    case kEdxOpen: {
      std::string name;
      if (open_start(r, file_name, fixed_name, name, status) != 0) return;
      if (open_plain(r, name) < 0) {
        fail(status, "Can't open field data (EDI) file!");
        return;
      }
      open_field(r, Mode::b, axes, frequency, &beam, edi, user_lines, status);
      return;
    }
    case kEdxRead: {
      if (read_checks(r, frequency, beam, false, "Field must be rank 4,5 or 6 of type double complex", status) != 0) return;
      if (r.i_fr == 0) build_selection(r, order, frequency, true);
      // Set at each read, since a selection kept from an earlier one still holds the old frequency
      // and beam.
      if (r.i_fr > 0) r.vstart[at(r.i_fr - 1)] = frequency;
      if (r.beam_pointing && r.j_bm > 0) r.vstart[at(r.j_bm - 1)] = beam;
      EdxFieldArray& field = r.rank == 4 ? field4 : r.rank == 5 ? field5 : field6;
      field.extents.assign(r.vcount.begin(), r.vcount.end());
      if (int st = read_selection(r, field.values); st != 0)
        fail_closing(r, status, kFailedData + edi_text(r.file_id, st));
      return;
    }
    case kEdxClose:
      if (close_action(r) != 0) status = 1;  // without a message
      return;
    default: fail(status, "EDX_READ_FIELD - illegal action");
  }
}

// Action 0 opens and hands back the number of parts in action; 1 up to that number reads a part;
// other values close. The caller's grid limits first and last matter with whole_grid only, where
// part 1 covers the grid and the points inside the limits are returned.
void edx_get_field_part_dcmplx(const std::string& file_name, int& action, EdxFieldAxes& axes, int& frequency,
                               int& beam, fieldlib::edi_data& edi, int points_per_part, EdxFieldArray& field,
                               int& n_points, bool whole_grid, const std::vector<int>& first,
                               const std::vector<int>& last, int& status, std::vector<std::string>* user_lines,
                               const std::string* fixed_name) {
  PartReader& p = part;
  Reader& r = p.r;
  status = 0;
  if (action == 0) {
    std::string name;
    if (open_start(r, file_name, fixed_name, name, status) != 0) return;
    // Replaces the whole state, of which r is a member; open_start has already closed the old
    // file, so no descriptor is lost.
    p = PartReader{};
    int st = 0;
    kal_edi_file_open(name, "old", 1, r.file_id, st);
    if (st != 0) {
      fail(status, st == 1 ? "EDX file not found" : "Can't open field data (EDX) file!");
      return;
    }
    // Has to precede open_field, whose failure paths choose the kind of close by this flag.
    r.kept = true;
    if (open_field(r, Mode::part, axes, frequency, &beam, edi, user_lines, status) != 0) return;
    std::array<std::string, 6> ordered;
    std::array<int, 6> counts{1, 1, 1, 1, 1, 1};
    int order_status = 0;
    vexil_domain_order(r.rank, r.sizes, r.codes, r.domains, r.far_field, r.beam_pointing,
                       r.scan_class, ordered, counts, order_status);
    if (order_status != 0) {
      fail_closing(r, status, "Illegal domain variable for field");
      return;
    }
    // A radial axis of several points would need room for them at every point.
    if (!r.far_field && counts[3] != 1) {
      fail_closing(r, status, "Near field must have one point on its radial axis");
      return;
    }
    // The selection is fixed for the life of the file; reads change just first indices and counts.
    r.sel.assign(ordered.begin(), ordered.begin() + r.rank);
    r.vcount.assign(counts.begin(), counts.begin() + r.rank);
    r.vstart.assign(at(r.rank), 1);
    p.n1 = counts[1];
    p.n2 = counts[2];
    n_points = p.n1 * p.n2;
    if (whole_grid) {
      p.n_alloc_f = p.n1 * p.n2;
      p.f_full.assign(at(r.n_components) * at(p.n_alloc_f), C());
      n_points = 0;
      // Limits are inclusive and per row: first 1 and 10 with last 5 and 12 give 5 + 3 = 8 points.
      // A row whose last lies below its first adds none, nor does a row without an entry in both
      // lists.
      for (int j = 0; j < p.n2; ++j)
        if (at(j) < first.size() && at(j) < last.size()) n_points += std::max(last[at(j)] - first[at(j)] + 1, 0);
    }
    p.n_alloc = points_per_part;
    // Without a part size no parts exist: nparts stays 0, and a later positive action closes the
    // file instead of reading.
    if (p.n_alloc <= 0) return;
    // Rounded up, so 1000 points in parts of 300 make 4 parts.
    p.nparts = (n_points + p.n_alloc - 1) / p.n_alloc;
    action = p.nparts;
    p.ff.assign(at(r.n_components) * at(p.n_alloc), C());
    return;
  }
  // A part number is a read also when nothing is open, so that it is refused as such.
  if (action < 1 || (r.opened && action > p.nparts)) {
    part_close(status);
    return;
  }
  if (read_checks(r, frequency, beam, true, "Field must be max rank 6 of type double complex", status) != 0) return;
  const int nc = r.n_components;
  // The caller can ask for more rows than the field has components by presetting the first extent;
  // an array without extents gets exactly nc rows.
  const int rows = field.extents.empty() ? nc : field.extents[0];
  if (rows < nc) {
    fail(status, "Field array has fewer rows than the field has components");
    return;
  }
  // vexil_domain_order puts the frequency last and the beam just before it, so counting from the
  // end works for each rank.
  r.vstart[at(r.rank - 1)] = frequency;
  r.vcount[at(r.rank - 1)] = 1;
  if (r.beam_pointing) {
    r.vstart[at(r.rank - 2)] = beam;
    r.vcount[at(r.rank - 2)] = 1;
  }
  const int total = p.n1 * p.n2;
  const int n = whole_grid ? p.n_alloc_f : p.n_alloc;
  // Cut at the grid size, so the last part can be shorter: part 4 of 1000 points by 300 runs from
  // 900 to 1000, which is 100 points.
  const int a = std::min((action - 1) * n, total), b = std::min(action * n, total);
  std::vector<C>& into = whole_grid ? p.f_full : p.ff;
  if (into.size() < at(std::max(b - a, 0)) * at(nc)) into.resize(at(b - a) * at(nc));
  if (part_read_boxes(p, a, b, into, status) != 0) return;
  if (whole_grid) {
    int kept = 0;
    for (int pass = 0; pass < 2; ++pass) {  // count, then copy into room for the kept points
      if (pass == 1) {
        // The array grows when needed but does not shrink, so the extents, not the size of values,
        // tell how many columns are valid.
        if (field.values.size() < at(rows) * at(kept)) field.values.resize(at(rows) * at(kept));
        field.extents = {rows, kept};
        kept = 0;
      }
      for (int q = a; q < b; ++q) {
        // The limits count points from 1 but their lists are indexed by row from 0: with rows of 5
        // points, q = 7 is point 3 of row 1.
        const int i = q % p.n1 + 1, j = q / p.n1;
        if (at(j) >= first.size() || at(j) >= last.size() || i < first[at(j)] || i > last[at(j)]) continue;
        // Kept points are packed without gaps, so the column number is the running count and not
        // the grid position.
        if (pass == 1) put_columns(into.data() + at(q - a) * at(nc), 1, nc, rows, field, kept);
        ++kept;
      }
    }
    n_points = kept;
    return;
  }
  n_points = b - a;
  if (field.values.size() < at(rows) * at(n_points)) field.values.resize(at(rows) * at(n_points));
  field.extents = {rows, n_points};
  put_columns(into.data(), n_points, nc, rows, field, 0);
}

}  // namespace vexil::edx
