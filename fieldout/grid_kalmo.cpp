// fieldout/grid_kalmo.cpp — control record and header lines of the text grid
// file and the calls of the field library's grid file body.
#include "fieldout/grid_kalmo.hpp"

#include <algorithm>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid.hpp"
#include "fieldout/pattern_support.hpp"
#include "fieldout/grid_edx.hpp"
#include "fieldout/spherical_grid.hpp"
#include "objman/obj_table.hpp"

namespace vexil::fieldout {

namespace {

// Lives between the calls of grid_kalmo_io: the opening call fills it, and the partition and
// closing calls rely on what it left there. Opening a second file before the first is closed would
// overwrite the state of the first.
fieldlib::grid_io module_io;
// Limits both the frequency list asked for and the finished lines with their labels and name.
constexpr std::size_t kFrequencyLines = 600;

// The size test protects the access to the second kind code.
bool spherical(const FieldStorageRecord& r) {
  return r.n_levels > 2 && r.kind_codes.size() > 1 && r.kind_codes[1] == kKindSpherical;
}

// The scalar part of a control record from the object (the opening call).
void fill(const FieldStorageRecord& r, const GridRecord& g, int mode, fieldlib::grid_io& io) {
  // Limits go in as the user gave them, not in internal units. The header text and meta data are
  // emptied so that nothing from an earlier file remains; the beam lists and the file name are
  // left to the caller.
  io.mode = mode;
  io.in_unit = -1;
  io.out_unit = -1;
  io.object_number = r.obj_no;
  io.nx = g.n_x;
  io.ny = g.n_y;
  io.grid_type = g.grid_type;
  io.x_start = g.x_range_start;
  io.x_end = g.x_range_end;
  io.y_start = g.y_range_start;
  io.y_end = g.y_range_end;
  io.polarisation = r.polarisation_code;
  io.pol_coor_flag = r.pol_coor_sys_set;
  // A near_far_flag of 2, the far field, gives 2 components, and a flag of 1 gives 3.
  io.n_comp = 4 - r.near_far_flag;
  // Truncation code 1, rectangular, becomes 0 and code 2, elliptical, becomes 1.
  io.klimit = g.truncation - 1;
  io.append_header = true;  // each addition lists its source and frequency
  io.header_text.clear();
  io.meta_data.clear();
}

// The frequency lines ("$" before each) and the number of frequencies; 0, or 1 with reason.
int frequency_lines(const FieldStorageRecord& r, std::string& lines, int& n_frequencies, std::string& reason) {
  // Without a frequency object the count stays 1 and the call still succeeds, with a line that
  // says so.
  n_frequencies = 1;
  if (r.last_freq_obj == 0) {
    lines = "$Frequency object not specified in field_storage";
    return 0;
  }
  int status = 0;
  n_frequencies = basic::freq_n(r.last_freq_obj, status);
  if (status != 0) {
    reason = "Number of frequencies not found";
    return 1;
  }
  std::string text;
  if (frequency_list_text(r.last_freq_obj, text, static_cast<int>(kFrequencyLines)) != 0) {
    reason = "String of frequency object not found";
    return 1;
  }
  std::string name;
  if (objman::om_get_name(r.last_freq_obj, name) != 0) {
    reason = "Name of frequency object not found";
    return 1;
  }
  // The unit in the list text decides the labels: a text without "Hz" is taken as a list of
  // wavelengths.
  const bool frequency = text.find("Hz") != std::string::npos;
  lines = std::string(frequency ? "$FREQUENCY_NAME: " : "$WAVELENGTH_NAME: ") + core::trim(name) +
          (frequency ? "$FREQUENCY: " : "$WAVELENGTH: ") + core::trim_right(text);
  if (lines.size() > kFrequencyLines) lines.resize(kFrequencyLines);
  return 0;
}

// header_text of a new file (mode 3) or of an addition (mode 2); 0, or 1 with reason.
int compose_header(const FieldStorageRecord& r, int mode, int source, fieldlib::grid_io& io, std::string& reason,
                   bool& internal) {
  // Each "$" starts a new header line. On failure the flag internal tells the caller whether to
  // raise the internal error state: a source without a name does not, a failing frequency object
  // does.
  std::string text;
  if (mode == 3) text = "VERSION: KALMO-EM-FIELD-V0.1$" + core::trim_right(r.comment_text);
  if (source > 0) {
    std::string name;
    if (objman::om_get_name(source, name) != 0) {
      reason = "Illegal class.";
      internal = false;
      return 1;
    }
    std::string line = "SOURCE_FIELD_NAME: " + core::trim_right(name);
    // Cut before the "$" is put in front, so the line itself has at most 131 characters.
    if (line.size() > 131) line.resize(131);
    text += "$" + line;
  } else {
    text += "$SOURCE FIELD NAME IS UNKNOWN";
  }
  std::string lines;
  internal = true;
  if (frequency_lines(r, lines, io.n_freq, reason) != 0) return 1;
  io.header_text = text + lines;
  // A TAB inside a comment or a name ends a header line as "$" does.
  std::replace(io.header_text.begin(), io.header_text.end(), '\t', '$');
  return 0;
}

// Truncation lists in the layout of the grid file body.
fieldlib::truncation_data truncation_of(const FieldStorageRecord& r) {
  return {r.truncation.line_first, r.truncation.line_last};
}

}  // namespace

fieldlib::grid_io& grid_io_module() { return module_io; }

int grid_kalmo_io(int slot, int partition, int mode, fieldlib::field_type& record, int source) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->grid_rec) return 1;
  const GridRecord& g = *r->grid_rec;
  if (partition == 0) {
    fill(*r, g, mode, module_io);
    module_io.file_name = r->output_file;
    const fieldlib::edi_data& edi = r->edi_desc;
    // Beam offsets of the EDX description take precedence over those in the grid record. In
    // int_list the first n values are the x offsets and the next n the y offsets, so for n = 3 y
    // starts at index 3.
    if (edi.beam_pointing_present && edi.int_list) {
      const int n = edi.int_list->n1;
      module_io.n_beams = edi.n_beams;
      module_io.beam_ix.assign(edi.int_list->values.begin(), edi.int_list->values.begin() + n);
      module_io.beam_iy.assign(edi.int_list->values.begin() + n, edi.int_list->values.begin() + 2 * n);
    } else {
      module_io.n_beams = static_cast<int>(g.i_x.size());
      module_io.beam_ix = g.i_x;
      module_io.beam_iy = g.i_y;
    }
    std::string reason;
    bool internal = false;
    if (compose_header(*r, mode, source, module_io, reason, internal) != 0) {
      if (internal) core::internal_error = true;
      basic::report_fatal(r->obj_no, "GRID_KALMO_IO", reason);
      return 1;
    }
    // Set at the opening call alone; the later calls leave both flags of the record as they find
    // them.
    record.near_far_flag = r->stored_field.near_far_flag;
    record.e_h = r->stored_field.e_h;
    if (core::write_output_file_summary() && spherical(*r)) {
      spherical_grid_meta_data(slot, module_io.summary_type, source, module_io.meta_data);
    }
  }
  int status = 0;
  const fieldlib::truncation_data t = truncation_of(*r);
  // One call serves opening, writing and closing; the partition number tells the library which of
  // them is meant.
  fieldlib::field_lib_io_grid(partition, r->partitions, t, module_io, record, status);
  // The closing call empties the texts before the status is looked at, so they are gone even when
  // closing fails.
  if (partition > r->partitions.n_partitions) {
    module_io.header_text.clear();
    module_io.meta_data.clear();
  }
  if (status != 0) {
    basic::report_fatal(r->obj_no, "GRID_KALMO_IO", "Error in writing the grid file " + module_io.file_name);
    return 1;
  }
  return 0;
}

int grid_kalmo_in(int slot, int partition, const std::string& file_name, fieldlib::field_type& record) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->grid_rec) return 1;
  GridRecord& g = *r->grid_rec;
  // Reading keeps its state in the object's own control record, so it does not disturb a file
  // being written through module_io.
  fieldlib::grid_io& io = g.in_io;
  if (partition == 0) {
    fill(*r, g, 1, io);
    io.file_name = core::trim(file_name);
    // Stricter than writing, which accepts a missing frequency object and notes it in the header.
    if (r->last_freq_obj == 0) {
      basic::report_fatal(r->obj_no, "GRID_KALMO_IN", "Frequency object must be specified in field_storage");
      return 1;
    }
    std::string lines, reason;
    if (frequency_lines(*r, lines, io.n_freq, reason) != 0) {
      core::internal_error = true;
      basic::report_fatal(r->obj_no, "GRID_KALMO_IN", reason);
      return 1;
    }
    // Same layout as the header of a new file, except that no source line stands between the
    // comment and the frequency lines.
    io.header_text = "VERSION: KALMO-EM-FIELD-V0.1$" + core::trim_right(r->comment_text) + lines;
    if (core::write_output_file_summary() && spherical(*r)) {
      spherical_grid_meta_data(slot, io.summary_type, -1, io.meta_data);
    }
    // The shared EDX description is initialised before use, because grid_edi_classes further down
    // builds on the beam count and tag it finds there.
    fieldlib::field_lib_io_edi_init(edif());
    record.near_far_flag = r->stored_field.near_far_flag;
    record.e_h = r->stored_field.e_h;
  }
  int status = 0;
  const fieldlib::truncation_data t = truncation_of(*r);
  fieldlib::field_lib_io_grid(partition, r->partitions, t, io, record, status);
  if (partition > r->partitions.n_partitions) {
    io.header_text.clear();
    io.meta_data.clear();
  }
  if (status != 0) {
    basic::report_fatal(r->obj_no, "GRID_KALMO_IN", "Error in reading the grid file " + io.file_name);
    return 1;
  }
  if (partition == 0) {
    fieldlib::edi_data& edi = edif();
    edi.far_field = r->stored_field.near_far_flag == 2;
    // A negative count would turn into a huge size in the conversion, hence the lower bound of 0.
    const std::size_t n = static_cast<std::size_t>(std::max(io.n_beams, 0));
    g.x_beam.assign(n, 0.0);
    g.y_beam.assign(n, 0.0);
    g.i_x = io.beam_ix;
    g.i_y = io.beam_iy;
    // Set by hand so that a file with one beam also gets beam pointing data from grid_edi_classes,
    // which otherwise leaves them out for a single beam.
    edi.beam_pointing_present = true;
    edi.n_beams = io.n_beams;
    if (grid_edi_classes(*r, edi) == 0 && edi.beam_pointing_present && edi.beam_pointing) {
      const std::vector<double>& d = *edi.beam_pointing;
      const std::size_t rows = d.size() / 2;
      for (std::size_t b = 0; b < n && b < rows; ++b) {
        g.x_beam[b] = d[b];
        g.y_beam[b] = d[rows + b];
      }
    }
  }
  return 0;
}

}  // namespace vexil::fieldout
