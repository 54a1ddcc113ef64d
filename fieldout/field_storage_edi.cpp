// fieldout/field_storage_edi.cpp — the EDX writer of the field output objects.
#include "fieldout/field_storage_edi.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "EDI/edi.hpp"
#include "EDI/flat_support.hpp"
#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx/edx_field_check.hpp"
#include "edx/edx_field_writer.hpp"
#include "edx/kal_edi_files.hpp"
#include "fieldlib/cut_file.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/edi_field_file_state.hpp"
#include "fieldout/grid_edx.hpp"
#include "core/output_names.hpp"
#include "fieldout/cut_edx.hpp"
#include "fieldout/field_sum_file.hpp"
#include "objman/om_error.hpp"
#include "sources/source_interface.hpp"

namespace vexil::fieldout {
namespace {
constexpr const char* kTag = "FIELD_STORAGE_IO_FILE_EDI";

// State carried from the opening call through the partition calls to the closing one. There is a
// single instance, so one EDX field file can be in progress at a time.
struct WriterState : EdiFieldFileState {
  std::vector<std::complex<double>> field_local;
  std::string file_name;  // as opened: the reader's reasons name the file so
} st;

// Returns 1 so that a caller can report and leave in one statement.
int fail(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, kTag, text);
  return 1;
}

std::string edx_text() { return core::trim_right(edx::edx_error_msg_get(132)); }

// The buffer is preset to 132 blanks and cut to the length reported, which is capped at 132 so
// that the resize cannot lengthen it.
std::string edi_text(int d, int status) {
  std::string text(132, ' ');
  int n = 0;
  edi_error(&d, &status, text.data(), &n, 132);
  text.resize(static_cast<std::size_t>(std::min(n, 132)));
  return text;
}

// Lines and columns count from 1. The truncation lists are read just when the object is truncated;
// otherwise every line runs from 1 to row_length.
int line_first(const FieldStorageRecord& r, int l) {
  if (!r.truncation.truncated) return 1;
  return r.truncation.line_first[static_cast<std::size_t>(l - 1)];
}
int line_last(const FieldStorageRecord& r, int l) {
  if (!r.truncation.truncated) return r.partitions.row_length;
  return r.truncation.line_last[static_cast<std::size_t>(l - 1)];
}
// Fits the markers of the truncation lists: an empty line holds first 0 and last -1, and -1 < 0.
bool empty_line(const FieldStorageRecord& r, int l) { return line_last(r, l) < line_first(r, l); }

// Lays the names end to end in slots of equal width, as the EDI domain calls are given them.
// Shorter names are padded with blanks and longer ones cut.
std::string slots(const std::vector<std::string>& names, int width) {
  std::string s;
  for (std::string n : names) {
    n.resize(static_cast<std::size_t>(width), ' ');
    s += n;
  }
  return s;
}
}  // namespace

// Entry i of the result is the old entry perm[i], counted from 1: perm 3, 1, 2 turns A, B, C into
// C, A, B. The copies are needed because writing in place would overwrite entries still to be
// read. Entries beyond n stay as they are.
void domain_swopper(int n, const std::array<int, 6>& perm, std::vector<std::string>& names, std::vector<int>& sizes) {
  std::vector<std::string> t(static_cast<std::size_t>(n));
  std::vector<int> s(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(perm[static_cast<std::size_t>(i)] - 1);
    t[static_cast<std::size_t>(i)] = core::trim_right(names[k]);
    s[static_cast<std::size_t>(i)] = sizes[k];
  }
  for (int i = 0; i < n; ++i) {
    names[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)];
    sizes[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i)];
  }
}

// Any code other than 1 and 2 takes the class of linear polarisation, 53. The return value is 0 in
// every case.
int field_storage_polarization_class(const FieldStorageRecord& r, int& pol_class) {
  switch (r.polarisation_code) {
    case 1: pol_class = 52; break;
    case 2: pol_class = 56; break;
    default: pol_class = 53; break;
  }
  return 0;
}

// Fills the part common to all kinds first, then hands over to the grid or cut routine for the
// rest. The opening call relies on this having run before it makes a new variable or compares with
// a file, since both read the working description.
int field_storage_edi_classes(const FieldStorageRecord& r, fieldlib::edi_data& edi,
                              const std::optional<std::string>& tag) {
  edi.frequency = r.last_freq_obj;
  edi.field_tag = std::string(10, ' ');
  if (tag) edi.field_tag = *tag;
  edi.far_field = r.near_far_flag == 2;
  // The same two codes are tested when a file is opened: 87 tells an H field from the rest, and 97
  // makes both component names the same.
  edi.i_cmpnt_class = r.e_h == 2 ? 87 : 97;
  // A record of neither kind returns 0 with the polarisation class and the axes left from earlier
  // use.
  if (!r.grid_rec && !r.cut_rec) return 0;
  field_storage_polarization_class(r, edi.i_polrz_class);
  if (r.grid_rec) return grid_edi_classes(r, edi);
  return cut_edi_classes(r, edi, tag);
}

// Compares the file's field with the working description, which must already describe the field to
// be added. It reports its own refusals, so the caller needs no further message. The cheap tests
// of rank, sizes and classes come first, then the axis values are read.
int field_storage_add_check(int d, int rank, const std::vector<int>& classes, const std::vector<int>& sizes,
                            const std::vector<std::string>& names) {
  const fieldlib::edi_data& e = edif();
  auto refuse = [](const std::string& text) {
    objman::error_mess = text;
    core::kal_lsi_send("FIELD_STORAGE_ADD_CHECK", "FATAL", text);
    return 1;
  };
  if (rank != e.n_domains) return refuse("Rank of field in file differs from field to be added");
  int status = 0;
  const int n_freq = basic::freq_n(e.frequency, status);
  // The order is that of the file: frequency, the two scan axes, the beams where present,
  // polarisation. It is also why names[0] below is the frequency axis and names[1] and names[2]
  // are the scan axes. Without beams there are four entries, with them five.
  std::vector<std::pair<int, int>> expected = {{4, n_freq}, {e.i_scan[0], e.s_np[0]}, {e.i_scan[1], e.s_np[1]}};
  if (e.beam_pointing_present) expected.emplace_back(e.i_bmpt_class, e.n_beams);
  expected.emplace_back(e.i_polrz_class, 2);
  for (int i = 0; i < rank; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // The first half guards the indexing, in case the description has more domains than the list
    // built above.
    if (k >= expected.size() || sizes[k] != expected[k].second)
      return refuse("Unconsistent sizes between field in file  and field to be added");
    if (classes[k] != expected[k].first)
      return refuse("Unconsistent domains between field in file  and field to be added");
  }
  auto values = [&](const std::string& name, int n, std::vector<double>& v) {
    v.assign(static_cast<std::size_t>(n), 0.0);
    const int one = 1;
    std::string nm = core::trim_right(name);
    int r = edi_var_get_doubles(&d, nm.data(), &one, &one, &one, &n, v.data(), static_cast<int>(nm.size()));
    // A name not found as trimmed is tried once more with a NUL appended and counted in its
    // length. The read fails when both forms do.
    if (r != 0) {
      nm += '\0';
      r = edi_var_get_doubles(&d, nm.data(), &one, &one, &one, &n, v.data(), static_cast<int>(nm.size()));
    }
    if (r != 0) {
      core::kal_lsi_error_line_add(edi_text(d, r));
      refuse("Failed to fetch values of " + core::trim_right(name));
      return false;
    }
    // Needed before the tolerance tests: a comparison with NaN is false, so a NaN would pass there
    // as a match.
    for (double x : v)
      if (!std::isfinite(x)) {
        refuse("Non-finite value in " + core::trim_right(name) + " of the EDI file");
        return false;
      }
    return true;
  };
  std::vector<double> v;
  for (int j = 0; j < 2; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    if (!values(names[k + 1], expected[k + 1].second, v)) return 1;
    // The number of samples has been matched above, so here just the two ends of the axis are
    // compared, not the samples between them. The tolerance is relative: a start of -0.5 accepts
    // file values within 5e-8 of it.
    const double s = e.s_start_edx[k], en = e.s_end_edx[k], f = v.front(), l = v.back();
    bool bad = (std::abs(s) < 1e-60 && std::abs(s - f) > 1e-14) || (std::abs(en) < 1e-60 && std::abs(en - l) > 1e-14);
    bad = bad || std::abs(s - f) > 1e-7 * std::abs(s) || std::abs(en - l) > 1e-7 * std::abs(en);
    if (bad) return refuse("Scan range of field in file differs from scan range of field to be added");
  }
  if (!values(names[0], n_freq, v)) return 1;
  for (int i = 1; i <= n_freq; ++i) {
    // The program side supplies wavelengths, so each is turned into a frequency first. At 10 GHz
    // the tolerance of 1e-7 is 1 kHz.
    const double f = core::kSpeedOfLight / basic::wavelen_val(e.frequency, i, status);
    if (std::abs(f - v[static_cast<std::size_t>(i - 1)]) > 1e-7 * std::abs(f))
      return refuse("Frequency of field in file differs from frequency of field to be added");
  }
  return 0;
}

std::vector<EdiBlock> field_storage_edi_blocks(const FieldStorageRecord& r, int p) {
  const fieldlib::partition_data& pd = r.partitions;
  const std::size_t k = static_cast<std::size_t>(p - 1);
  int first_line = pd.start_row[k], first_col = pd.start_index[k];
  const int np_y = pd.n_rows;
  int last_line, last_col;
  if (p == pd.n_partitions) {
    // The last partition ends at the last point that exists.
    last_line = np_y;
    while (last_line > first_line && empty_line(r, last_line)) --last_line;
    last_col = line_last(r, last_line);
  } else {
    // The end of the partition follows from the start of the next one. If that begins at the first
    // point of its line, this one ends with the line before; otherwise both share the line and
    // this one stops a column earlier.
    const int ql = pd.start_row[k + 1], qc = pd.start_index[k + 1];
    if (qc == line_first(r, ql)) {
      last_line = ql - 1;
      last_col = line_last(r, last_line);
    } else {
      last_line = ql;
      last_col = qc - 1;
    }
  }
  std::vector<EdiBlock> blocks;
  int l = first_line, c = first_col, o = 1;
  while (l <= last_line) {
    if (empty_line(r, l) || (l == last_line && last_col < c)) {  // no points: no block
      ++l;
      if (l <= last_line) c = line_first(r, l);
      continue;
    }
    const int e = l == last_line ? last_col : line_last(r, l);
    int l1 = l;
    // Lines join the block while they start and end at the same columns. The last line is compared
    // by last_col, since the partition may stop in the middle of it.
    while (l1 + 1 <= last_line && line_first(r, l1 + 1) == c &&
           (l1 + 1 == last_line ? last_col : line_last(r, l1 + 1)) == e)
      ++l1;
    blocks.push_back({c, e, l, l1, o});
    // Offsets count existing points alone: skipped lines add nothing, so the field arrays must be
    // packed without gaps for them.
    o += (e - c + 1) * (l1 - l + 1);
    l = l1 + 1;
    if (l <= last_line) c = line_first(r, l);
  }
  return blocks;
}

void field_storage_io_file_edi_abandon() {
  // Without an open file this does nothing, so it can be called after any failure. A failed
  // partition call leaves the file open; this call then ends it.
  if (!st.open) return;
  if (EDI::File* f = EDI::flat::file_of(st.file_id)) f->modified = false;  // the old file stays as it was
  edi_file_close(&st.file_id);
  st.open = false;
}

// One routine for three steps, chosen by partition: 0 opens the file and sets up the axes, 1 to
// the number of partitions writes that part, and a higher number closes. Mode 3 makes a new file;
// any other mode adds to the field already in it. When adding, the values in record are changed
// too: they become the sums.
int field_storage_io_file_edi(int partition, int freq_index, int beam_index, fieldlib::field_type& record,
                              int slot, int mode, int source) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr) return 1;
  const int obj_no = r->obj_no;
  if (st.init) {
    st.init = false;
    st.field_local.clear();
    st.add_field.clear();
    if (edx::edx_load_classes() < 0) {
      core::internal_error = true;
      return fail(obj_no, "Can't load EDX classes");
    }
  }
  fieldlib::edi_data& e = edif();
  const int n_parts = r->partitions.n_partitions;
  if (partition == 0) {
    std::vector<int> file_classes, file_sizes;
    std::vector<std::string> file_names;
    // The file written is the one the name leads to (links followed); names that
    // must not be replaced are refused before anything is read or written.
    std::string name, refused;
    if (core::check_output_file(r->output_file, name, refused) != 0) return fail(obj_no, refused);
    st.file_name = name;
    if (mode == 3) {
      // The file is written at the close: a name the system refuses (a path or
      // folder entry too long) is refused now, before any field is computed,
      // with the reason on a line of its own.
      struct stat name_stat{};
      if (::lstat(name.c_str(), &name_stat) != 0 && errno == ENAMETOOLONG) {
        objman::error_mess_add_lines = {fieldlib::field_file::reason_line(ENAMETOOLONG)};
        return fail(obj_no, "Can't open new EDI file");
      }
      std::string comment = r->comment_text;
      int status = 0;
      edx::kal_edi_new_file(st.file_id, name, comment, status);
      if (status < 0) return fail(obj_no, "Can't open new EDI file");
      st.far_field = r->near_far_flag == 2;
    } else {
      if (edi_file_open(&st.file_id, name.data(), "unknown", static_cast<int>(name.size()), 7) < 0) {
        const std::string why = edi_open_failure_line();
        if (!why.empty()) objman::error_mess_add_lines = {why};
        return fail(obj_no, "Can't open existing EDX file");
      }
    }
    // Set before the checks that follow, because the abandon routine returns at once unless a file
    // is marked open.
    st.open = true;
    // The root folder is named as the user named the file (not a link's target,
    // nor the temporary file of a sum).
    if (EDI::File* f = EDI::flat::file_of(st.file_id))
      f->folder_name = core::trim_right(field_sum_file_shown_name(r->output_file));
    // Refusals from here to the end of the opening step pass through this, so that no file stays
    // open. An empty text means that the called routine gives no further text to report, and just
    // the status goes back.
    auto fail_open = [&](const std::string& text) {
      field_storage_io_file_edi_abandon();
      return text.empty() ? 1 : fail(obj_no, text);
    };
    if (mode != 3) {
      edx::EdxFieldCheck check;
      check.field_var = " ";
      check.rank = 6;
      if (edx::edx_check_field_in_file(st.file_id, check) != 0) return fail_open(edx_text());
      if ((check.component_class == 87) != (r->e_h == 2))
        return fail_open(r->e_h == 2 ? "The EDI file holds no H field" : "The EDI file holds an H field");
      st.far_field = check.far_field;
      // The file has one component variable, so both names point to it and the choice between E
      // and H at the write leads to the same place.
      st.comp_e = st.comp_h = check.component_var;
      st.n_components = check.n_components;
      st.rank = check.rank;
      file_classes = check.domain_classes;
      file_sizes = check.sizes;
      file_names = check.domains;
    }
    e.n_beams = 1;
    // Held as long long so that the product below cannot overflow an int. Each point counts twice,
    // for its two components: 1 million points with 5 frequencies and 5 beams give exactly 50
    // million and pass, a sixth beam does not. Without a source one frequency and one beam are
    // assumed.
    long long n_freq = 1;
    if (source > 0) {
      int freq_obj = 0, ray_form = 0, cs = 0, status = 0;
      if (sources::source_info(source, freq_obj, e.n_beams, ray_form, cs) != 0) return fail_open("");
      n_freq = std::max(1, basic::freq_n(freq_obj, status));
    }
    // Checked before the classes and axes are made: they are held whole in memory.
    if (static_cast<long long>(std::max(r->n_points, 1)) * n_freq * std::max(e.n_beams, 1) * 2 > kMaxEdiValues)
      return fail_open("Field too large for an EDI file");
    // Must come before both branches below: the new variable is built from this description, and
    // an existing one is checked against it.
    if (field_storage_edi_classes(*r, e) != 0) return fail_open("");
    if (mode == 3) {
      // Goes in as 6, the most domains handled here, and is taken back as the rank of the new
      // field.
      int n = 6, status = 0;
      std::vector<int> classes;
      edx::edx_make_cmplx_field(st.file_id, e, n, st.n_sizes, st.domains, classes, st.comp_e, status, &st.comp_h);
      if (status != 0) return fail_open(edx_text());
      // A radiation pattern is the one component variable, whichever field it holds.
      if (e.i_cmpnt_class == 97) st.comp_h = st.comp_e;
      st.rank = n;
      st.n_components = 2;
    } else {
      // Done while names and sizes are still in the file's order, which the check expects; they
      // are rearranged below.
      if (field_storage_add_check(st.file_id, st.rank, file_classes, file_sizes, file_names) != 0) return fail_open("");
      st.domains = file_names;
      st.n_sizes = file_sizes;
    }
    // Six slots whatever the rank, because the length loop and the packed name string run over
    // six.
    st.domains.resize(6);
    st.n_sizes.resize(6, 0);
    domain_swopper(st.rank, e.i_domains, st.domains, st.n_sizes);
    st.l_domains.assign(6, 0);
    for (std::size_t i = 0; i < 6; ++i) st.l_domains[i] = core::len_trim(st.domains[i]);
    // Positions, from 1, after the rearrangement: component, the two scan axes, beam, frequency.
    // Without beams the frequency moves up from 5 to 4 and the beam position is not used.
    st.ic = 1;
    st.ix = 2;
    st.iy = 3;
    st.ib = 4;
    st.ifr = 5;
    st.beam_pointing = e.beam_pointing_present;
    if (!st.beam_pointing) st.ifr = 4;
    st.np_y = st.n_sizes[2];
    return 0;
  }
  if (partition > n_parts) {
    // A close with nothing open succeeds, so closing again, or after an abandon, does no harm.
    if (!st.open) return 0;
    // Cleared before the close, so that a close that fails is not tried again.
    st.open = false;
    const int c = edi_file_close(&st.file_id);
    if (c != 0) {
      objman::error_mess = edi_text(st.file_id, c);
      return fail(obj_no, "Error from EDI:  " + objman::error_mess);
    }
    return 0;
  }
  if (!st.open) return fail(obj_no, "Failed to set E-field variable");
  // Start and extent of the box for each domain, all 1 at first. Frequency and beam stay one index
  // wide, so one call writes one frequency and beam; the component domain is always taken whole,
  // with extent 2.
  std::array<int, 6> v_start{1, 1, 1, 1, 1, 1}, n_values{1, 1, 1, 1, 1, 1};
  v_start[static_cast<std::size_t>(st.ifr - 1)] = freq_index;
  if (st.beam_pointing) v_start[static_cast<std::size_t>(st.ib - 1)] = beam_index;
  n_values[static_cast<std::size_t>(st.ic - 1)] = 2;
  const std::string dom = slots(st.domains, 132);
  const int part_size = r->partitions.max_points;
  const bool e_side = r->e_h == 1;
  // A reference into the caller's record, not a copy: the sums formed below remain there after the
  // call.
  std::vector<core::CVec3>& values = e_side ? record.e : record.h;
  const std::string var_w = core::trim_right(e_side ? st.comp_e : st.comp_h);
  const std::string var_r = var_w;
  const int one = 1;
  for (const EdiBlock& b : field_storage_edi_blocks(*r, partition)) {
    v_start[static_cast<std::size_t>(st.ix - 1)] = b.c;
    n_values[static_cast<std::size_t>(st.ix - 1)] = b.e - b.c + 1;
    v_start[static_cast<std::size_t>(st.iy - 1)] = b.l;
    n_values[static_cast<std::size_t>(st.iy - 1)] = b.l1 - b.l + 1;
    const int n = (b.e - b.c + 1) * (b.l1 - b.l + 1);
    if (mode != 3) {
      // Sized for the largest partition, so that later blocks seldom need it to grow.
      const std::size_t need = static_cast<std::size_t>(st.n_components) * static_cast<std::size_t>(std::max(part_size, n));
      if (st.add_field.size() < need) st.add_field.resize(need);
      // The box has 2 components per point in the file.
      if (edi_var_get_domain_dcomplexes(&st.file_id, var_r.data(), &one, &st.rank, dom.data(), st.l_domains.data(),
                                        v_start.data(), n_values.data(), reinterpret_cast<double*>(st.add_field.data()),
                                        static_cast<int>(var_r.size()), 132) != 0)
        return fail(obj_no, "Failed to get field components variable");
      // The whole block is tested before any of it is added, so a bad value leaves this block of
      // the record as it was. Blocks handled earlier in the same call have already been added and
      // written.
      for (int i = 0; i < 2 * n; ++i) {
        const std::complex<double> v = st.add_field[static_cast<std::size_t>(i)];
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
          return fail(obj_no, "Non-finite field value in the EDI file: " + st.file_name + ", variable " + var_r);
      }
      // Adds the first two components of each point; the third has no place in the file and is
      // left alone.
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k)
          values[static_cast<std::size_t>(b.o - 1 + i)][static_cast<std::size_t>(k)] +=
              st.add_field[static_cast<std::size_t>(2 * i + k)];
    }
    const std::size_t need = 2 * static_cast<std::size_t>(std::max(part_size, n));
    if (st.field_local.size() < need) st.field_local.resize(need);
    // The component runs fastest, matching its place as the first domain: component 1 of point 3,
    // both from 0, goes to entry 7.
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 2; ++k)
        st.field_local[static_cast<std::size_t>(2 * i + k)] = values[static_cast<std::size_t>(b.o - 1 + i)][static_cast<std::size_t>(k)];
    if (edi_var_set_domain_dcomplexes(&st.file_id, var_w.data(), &one, &st.rank, dom.data(), st.l_domains.data(),
                                      v_start.data(), n_values.data(), reinterpret_cast<const double*>(st.field_local.data()),
                                      static_cast<int>(var_w.size()), 132) != 0)
      return fail(obj_no, e_side ? "Failed to set E-field variable" : "Failed to set H-field variable");
  }
  return 0;
}

// Gives back the EDI library's text just when it names the file, and an empty string otherwise, in
// which case the caller adds no extra line. The reported length is held between 0 and the buffer
// size before the text is copied.
std::string edi_open_failure_line() {
  char text[512];
  int length = 0;
  edi_open_error(text, &length, static_cast<int>(sizeof text));
  const std::string why(text, static_cast<std::size_t>(std::max(0, std::min(length, static_cast<int>(sizeof text)))));
  // The reader's own reasons name the file (and the variable where there is one).
  if (why.find(" in the EDI file: ") != std::string::npos) return why;
  return "";
}

}  // namespace vexil::fieldout
