// fieldout/field_storage_in_file.cpp — reading a stored field back.
#include "fieldout/field_storage_in_file.hpp"

#include <algorithm>
#include <cerrno>
#include <array>
#include <complex>
#include <string>
#include <vector>

#include "EDI/edi.hpp"
#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/run_state.hpp"
#include "core/temp_files.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx/edx_field_check.hpp"
#include "edx/kal_edi_files.hpp"
#include "fieldout/cut_kalmo.hpp"
#include "fieldout/field_output_file.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/field_storage_edi.hpp"
#include "fieldout/grid_kalmo.hpp"
#include "fieldout/edi_field_file_state.hpp"
#include "objman/om_error.hpp"
#include "sources/source_interface.hpp"

namespace vexil::fieldout {
namespace {
// Reads a stored field back into a field record, one partition of one frequency and beam per call.
// The format and kind of the object choose between the text readers and the EDI reader. For EDI
// files partition 0 opens the file, checks its layout and leaves the file id, domain order and
// sizes in the shared state st; the reads of the later partitions depend on that state, and a
// number above the last partition closes the file. The temporary-file form takes the same path
// with the object's output name swapped for the duration of the call.
constexpr const char* kTagEdi = "FIELD_STORAGE_IN_FILE_EDI";
constexpr const char* kTagFile = "FIELD_STORAGE_IN_FILE";
constexpr const char* kTagTemp = "FIELD_STORAGE_In_temp_FILE";

// The EDI reader's own state, laid out as the writer's.
EdiFieldFileState st;

// Set when partition 0 has moved the file and used again by the later partitions, so one temporary
// read must end before the next begins.
std::string temp_file_name;

// The text also stays in objman::error_mess, where field_storage_in_temp_file picks it up for its
// own report. The return value 1 lets a caller report and leave in one statement.
int fail(int obj_no, const std::string& text) {
  objman::error_mess = text;
  basic::report_fatal(obj_no, kTagEdi, text);
  return 1;
}

// The EDI call takes the names as one string of equal slots, 132 characters each, the width given
// as its last argument. Shorter names are filled with blanks and longer ones cut; six names give
// 792 characters.
std::string slots(const std::vector<std::string>& names) {
  std::string s;
  for (std::string n : names) {
    n.resize(132, ' ');
    s += n;
  }
  return s;
}

void close_unchanged() {
  if (st.open) edx::edi_file_close_unchanged(st.file_id);
  st.open = false;
}

int open_edi(FieldStorageRecord& r, int source) {
  const int obj_no = r.obj_no;
  // st holds a single file id, so a file still open from an earlier read is closed before the id
  // is overwritten.
  close_unchanged();
  // Opened for reading only: a missing file is refused and nothing is created.
  const std::string name = core::trim_right(r.output_file);
  if (name.empty() || edi_file_open(&st.file_id, name.data(), "old", static_cast<int>(name.size()), 3) < 0) {
    // An empty name never reached the EDI reader, so there is no reason to ask it for.
    const std::string why = name.empty() ? "" : edi_open_failure_line();
    if (!why.empty()) objman::error_mess_add_lines = {why};
    return fail(obj_no, "Can't open existing EDX file");
  }
  st.open = true;
  // From here the file is open and a failure has to close it again. An empty text gives status 1
  // without another report, as after field_storage_add_check, which issues its own FATAL.
  auto fail_open = [&](const std::string& text) {
    close_unchanged();
    return text.empty() ? 1 : fail(obj_no, text);
  };
  edx::EdxFieldCheck check;
  check.field_var = " ";
  check.rank = 6;
  if (edx::edx_check_field_in_file(st.file_id, check) != 0)
    return fail_open(core::trim_right(edx::edx_error_msg_get(132)));
  st.far_field = check.far_field;
  // Both names lead to the one component variable found, so read_edi reads the same variable for
  // either value of e_h.
  st.comp_e = st.comp_h = check.component_var;
  st.n_components = check.n_components;
  st.rank = check.rank;
  fieldlib::edi_data& e = edif();
  // One beam is assumed unless a source supplies the count; the temporary-file form passes source
  // 0 and keeps 1.
  e.n_beams = 1;
  if (source > 0) {
    int freq_obj = 0, ray_form = 0, cs = 0;
    if (sources::source_info(source, freq_obj, e.n_beams, ray_form, cs) != 0) return fail_open("");
  }
  // This fills edif(), against which the next call compares the file, so the two can't change
  // places.
  if (field_storage_edi_classes(r, e) != 0) return fail_open("");
  if (field_storage_add_check(st.file_id, st.rank, check.domain_classes, check.sizes, check.domains) != 0)
    return fail_open("");
  st.domains = check.domains;
  st.n_sizes = check.sizes;
  // domain_swopper takes a permutation of six entries, so both lists are filled up to six, with
  // empty names and size 0. Afterwards they stand in the order component, column, line, then beam
  // and frequency: an entry 3 at the head of i_domains brings the file's third domain to the
  // front.
  st.domains.resize(6);
  st.n_sizes.resize(6, 0);
  domain_swopper(st.rank, e.i_domains, st.domains, st.n_sizes);
  st.l_domains.assign(6, 0);
  for (std::size_t i = 0; i < 6; ++i) st.l_domains[i] = core::len_trim(st.domains[i]);
  st.beam_pointing = e.beam_pointing_present;
  st.ic = 1;
  st.ix = 2;
  st.iy = 3;
  st.ib = 4;
  // Positions are 1-based. With beam pointing the beam is domain 4 and the frequency 5; without it
  // the frequency takes place 4, and read_edi leaves ib unused.
  st.ifr = st.beam_pointing ? 5 : 4;
  st.np_y = st.n_sizes[2];
  return 0;
}

int read_edi(FieldStorageRecord& r, int partition, int freq_index, int beam_index, fieldlib::field_type& record) {
  const int obj_no = r.obj_no;
  if (!st.open || partition < 1) return fail(obj_no, "Failed to get field components variable");
  // Start 1 and count 1 stand for a single entry in each domain that is not set below.
  std::array<int, 6> v_start{1, 1, 1, 1, 1, 1}, n_values{1, 1, 1, 1, 1, 1};
  v_start[static_cast<std::size_t>(st.ifr - 1)] = freq_index;
  if (st.beam_pointing) v_start[static_cast<std::size_t>(st.ib - 1)] = beam_index;
  n_values[static_cast<std::size_t>(st.ic - 1)] = st.n_components;
  const std::string dom = slots(st.domains);
  const std::size_t nc = static_cast<std::size_t>(st.n_components);
  const int part_size = r.partitions.max_points;
  std::vector<core::CVec3>& values = r.e_h == 1 ? record.e : record.h;
  const std::string var = core::trim_right(r.e_h == 1 ? st.comp_e : st.comp_h);
  const int one = 1;
  for (const EdiBlock& b : field_storage_edi_blocks(r, partition)) {
    v_start[static_cast<std::size_t>(st.ix - 1)] = b.c;
    n_values[static_cast<std::size_t>(st.ix - 1)] = b.e - b.c + 1;
    v_start[static_cast<std::size_t>(st.iy - 1)] = b.l;
    n_values[static_cast<std::size_t>(st.iy - 1)] = b.l1 - b.l + 1;
    const int n = (b.e - b.c + 1) * (b.l1 - b.l + 1);
    // Sized for a full partition from the start, so that smaller blocks don't make the buffer grow
    // step by step; it is never shrunk here.
    const std::size_t need = nc * static_cast<std::size_t>(std::max(part_size, n));
    if (st.add_field.size() < need) st.add_field.resize(need);
    // The record is not resized here: the caller must bring room for the whole partition, and this
    // is tested before the file is read.
    if (static_cast<std::size_t>(b.o - 1 + n) > values.size())
      return fail(obj_no, "Failed to get field components variable");
    // The values come back with the component running fastest: component k of point i is element
    // nc * i + k, so with three components point 2 starts at element 6. Components beyond the
    // third are read but not stored.
    if (edi_var_get_domain_dcomplexes(&st.file_id, var.data(), &one, &st.rank, dom.data(), st.l_domains.data(),
                                      v_start.data(), n_values.data(), reinterpret_cast<double*>(st.add_field.data()),
                                      static_cast<int>(var.size()), 132) != 0)
      return fail(obj_no, "Failed to get field components variable");
    // Only the stored components are filled; the others keep what the record held.
    for (int i = 0; i < n; ++i)
      for (std::size_t k = 0; k < nc && k < 3; ++k)
        values[static_cast<std::size_t>(b.o - 1 + i)][k] = st.add_field[nc * static_cast<std::size_t>(i) + k];
  }
  return 0;
}

}  // namespace

int field_storage_in_file_edi(int partition, int freq_index, int beam_index, fieldlib::field_type& record, int slot,
                              int source) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr) return 1;
  // Done once, while st.init is set: the EDX classes must be loaded before a file is opened.
  if (st.init) {
    st.init = false;
    st.add_field.clear();
    if (edx::edx_load_classes() < 0) {
      core::internal_error = true;
      return fail(r->obj_no, "Can't load EDX classes");
    }
  }
  if (partition == 0) return open_edi(*r, source);
  if (partition < 0 || partition <= r->partitions.n_partitions) return read_edi(*r, partition, freq_index, beam_index, record);
  if (!st.open) return 0;
  // Cleared before the close, so that a failing close is not tried again by the next open.
  st.open = false;
  const int c = edx::edi_file_close_unchanged(st.file_id);
  if (c != 0) {
    std::string text(132, ' ');
    int n = 0;
    edi_error(&st.file_id, &c, text.data(), &n, 132);
    text.resize(static_cast<std::size_t>(std::clamp(n, 0, 132)));
    objman::error_mess = text;
    return fail(r->obj_no, "Error from EDI:  " + text);
  }
  return 0;
}

int field_storage_in_file(int slot, int partition, int freq_index, int beam_index, fieldlib::field_type& record,
                          int source) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr) return 1;
  if (r->format_code == kFormatEdx) {
    // The EDI reader reports its own failures; the summary entry follows every close.
    const int status = field_storage_in_file_edi(partition, freq_index, beam_index, record, slot, source);
    if (partition > r->partitions.n_partitions) field_storage_edx_summary_entry(slot, source);
    return status;
  }
  const int kind = r->kind_codes.empty() ? 0 : r->kind_codes[0];
  int status = 0;
  switch (kind) {
    case kKindGrid:
      // Frequency, beam and source do not reach the text readers; slot, partition and file name
      // are all they get.
      status = grid_kalmo_in(slot, partition, r->output_file, record);
      if (status != 0) objman::error_mess = "Error in reading the grid file";
      break;
    case kKindCut:
      status = cut_kalmo_in(slot, partition, r->output_file, record);
      if (status != 0) objman::error_mess = "Error in reading the cut file";
      break;
    default:
      objman::error_mess = "Illegal class.";
      core::internal_error = true;
      status = 1;
      break;
  }
  if (status != 0) {
    basic::report_fatal(r->obj_no, kTagFile, objman::error_mess);
    return 1;
  }
  return 0;
}

int field_storage_in_temp_file(int slot, int partition, int freq_index, int beam_index, fieldlib::field_type& record) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr) return 1;
  if (partition == 0) {
    std::string name;
    if (core::get_t_file_name(name, false) != 0) {
      // No free temporary name is the folder's state, not a fault of the program.
      objman::error_mess_add_lines = {"Reason: " + core::t_file_name_error_text(errno)};
      basic::report_fatal(r->obj_no, kTagTemp,
                          "Can't move the field file " + core::trim_right(r->output_file) + " to a temporary file");
      return 1;
    }
    // Nothing may lose the stored field: it takes the temporary name together
    // with the record that puts it back under its own name at the end of the
    // run or at a signal (unless a new file took that name meanwhile).
    if (core::temp_file_move_in(r->output_file, name) != 0) {
      core::internal_error = true;
      basic::report_fatal(r->obj_no, kTagTemp,
                          "Can't move the field file " + core::trim_right(r->output_file) + " to a temporary file");
      return 1;
    }
    // Set only after the move has succeeded, so the name kept here belongs to a file that was
    // moved.
    temp_file_name = name;
  }
  const std::string own = r->output_file;
  // The reader takes the file name from the record. The object's own name goes back before the
  // status is looked at, so a failure can't leave the temporary name in the object.
  r->output_file = temp_file_name;
  const int status = field_storage_in_file(slot, partition, freq_index, beam_index, record, 0);
  r->output_file = own;
  if (status != 0) {
    core::internal_error = true;
    basic::report_fatal(r->obj_no, kTagTemp, objman::error_mess);
    return 1;
  }
  return 0;
}

}  // namespace vexil::fieldout
