// fieldout/field_computation.cpp — the field computation of one source.
#include "fieldout/field_computation.hpp"

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "fieldlib/polarisation.hpp"
#include "fieldout/cut_edx.hpp"
#include "fieldout/field_output_file.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid.hpp"
#include "fieldout/grid_edx.hpp"
#include "fieldout/spherical_cut.hpp"
#include "objman/om_error.hpp"
#include "sources/source_interface.hpp"

namespace vexil::fieldout {

namespace {

// Computes the field of one source at the points of a cut or grid and passes it, partition by
// partition, to the output file. fs_get_field drives the run: it queries beams and partitions,
// opens the file, sizes the arrays, loops over frequencies, beams and partitions, and closes the
// file. A single field record is reused through all the loops, so each step must reset what the
// step before left in it. From the opening on, a failure inside the loops has to abandon the file
// and restore the record's frequency object.
int last_call_count = 0;  // of the last partition of the last computation (tests)
fieldlib::field_type last_partition;  // its points and field, as handed to the file (tests)

// An empty code list gives 0 instead of reading a first element that is not there.
int kind_of(const FieldStorageRecord& r) { return r.kind_codes.empty() ? 0 : r.kind_codes[0]; }

// One frequency, beam and partition: points, field, frame, basis, write.
int one_partition(int slot, FieldStorageRecord& r, int source, int freq_obj, int f, int b, int p, bool last,
                  std::complex<double> factor, int mode, const core::Frame& frame, fieldlib::field_type& data) {
  int surface = 0;
  if (field_storage_partition(slot, p, kPartitionLimit, surface, b, data) != 0) return 1;
  // Counts through all beams and partitions of one frequency and turns negative on the last call.
  // Two beams of three partitions give 1, 2, 3, 4, 5, -6.
  data.call_count += 1;
  if (last) data.call_count = -data.call_count;
  // The record still holds the field of the partition before, so the requested parts are zeroed
  // before the source is called: e for e_h 1, h for 2, both for 3.
  for (int i = 0; i < data.n_points; ++i) {
    if (data.e_h == 1 || data.e_h == 3) data.e[i] = core::CVec3{};
    if (data.e_h == 2 || data.e_h == 3) data.h[i] = core::CVec3{};
  }
  if (sources::field(source, freq_obj, f, b, factor, data) != 0) return 1;
  // The field is transformed with the object's frame before the polarisation step, which works on
  // the transformed components. Swapping the two would convert components that belong to other
  // axes.
  fieldlib::field_data_trans(data, frame.origin, frame.x_axis, frame.y_axis, frame.z_axis, 2, 1);
  // This case is tested before the kind, so it takes cuts and grids alike; all other combinations
  // use the conversion of their own kind.
  if (r.format_code == kFormatEdx && r.polarisation_code == 2) {
    int status = 0;
    fieldlib::edx_circ_polarisation_conv(data, status);
  } else if (kind_of(r) == kKindGrid) {
    grid_polarisation_conv(slot, data);
  } else {
    cut_polarisation_conv(slot, data, p);
  }
  return field_storage_io_file(slot, p, f, b, mode, data, source);
}

}  // namespace

// Cuts have no beam centres to prepare and succeed at once; grids pass the source on. A missing
// record is reported with object number 0.
int field_storage_beams(int slot, int source, int n_beams) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r != nullptr && kind_of(*r) == kKindCut) return 0;
  if (r != nullptr && kind_of(*r) == kKindGrid) return grid_beam_centres(slot, source, n_beams);
  basic::report_fatal(r != nullptr ? r->obj_no : 0, "FIELD_STORAGE_BEAMS", "Illegal class.");
  return 1;
}

int field_storage_partition(int slot, int partition, int limit, int& surface, int beam, fieldlib::field_type& record) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || (kind_of(*r) != kKindCut && kind_of(*r) != kKindGrid)) {
    basic::report_fatal(r != nullptr ? r->obj_no : 0, "FIELD_STORAGE_PARTITION", "Illegal class.");
    return 1;
  }
  // Copied before the split by kind, so cuts and grids both get them; one_partition relies on e_h
  // to know which fields to clear. The beam number is handed on for grids only.
  record.near_far_flag = r->near_far_flag;
  record.e_h = r->e_h;
  if (kind_of(*r) == kKindGrid) return grid_partition(slot, partition, limit, surface, beam, record);
  return cut_partition(slot, partition, limit, surface, record);
}

int fs_get_field_last_call_count() { return last_call_count; }
const fieldlib::field_type& fs_get_field_last_partition() { return last_partition; }

// Needs a valid slot; a slot without a record returns 1 with no report. Other failures are
// reported under FS_GET_FIELD.
int fs_get_field(int slot, int source, std::complex<double> factor, bool add) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr) return 1;
  const int obj_no = r->obj_no;
  auto fail = [obj_no](const char* text) {
    basic::report_fatal(obj_no, "FS_GET_FIELD", text);
    return 1;
  };
  if (r->default_name && field_storage_data_default_file_name(*r) != 0) {
    return fail("Error in FIELD_STORAGE_DEFAULT_FILE_NAME");
  }
  // The file routine gets 2 to add to the stored field and 3 to write a new one.
  const int mode = add ? 2 : 3;
  core::Frame frame;
  int freq_obj = 0, n_beams = 0, ray_form = 0, source_cs = 0, status = 0;
  if (basic::coor_global(r->coor_sys_no, frame) != 0 ||
      sources::source_info(source, freq_obj, n_beams, ray_form, source_cs) != 0) {
    core::internal_error = true;
    return fail("Internal error");
  }
  const int n_freq = basic::freq_n(freq_obj, status);
  if (status != 0) {
    core::internal_error = true;
    return fail("Internal error");
  }
  // A stored 0 means that no earlier frequency object is known, so any source is accepted. A new
  // field skips the check, since it replaces what was there.
  if (add && r->last_freq_obj != 0 && r->last_freq_obj != freq_obj) return fail("Frequency inconsistency of fields");
  // The frequency object of the field in the file: kept only once that field
  // is written and the file closed, so a later addition is checked against a
  // field that exists.
  const int previous_freq_obj = r->last_freq_obj;
  // Set this early, the value has to be put back on every failing path below: the two fail helpers
  // do so, and the closing step does it by hand.
  r->last_freq_obj = freq_obj;
  auto fail_before_open = [&](const char* text) {
    r->last_freq_obj = previous_freq_obj;
    return fail(text);
  };
  // The field record of this computation: points in, the source's field out.
  fieldlib::field_type data;
  int surface = 0;
  // Partition 0 is queried before the file is opened; the partition count and the largest
  // partition size are read from the record only after this.
  if (field_storage_beams(slot, source, n_beams) != 0 ||
      field_storage_partition(slot, 0, kPartitionLimit, surface, 1, data) != 0) {
    return fail_before_open("Error in FIELD_STORAGE_MANAGER");
  }
  // Partition 0 with frequency 0 and beam 0 is the opening call; the loops below use numbers from
  // 1.
  if (field_storage_io_file(slot, 0, 0, 0, mode, data, source) != 0) {
    return fail_before_open("Error in FIELD_STORAGE_MANAGER");
  }
  // From here a failure abandons the open file: nothing of this source stays.
  auto fail_open = [&](const char* text) {
    field_storage_io_abandon(slot);
    return fail_before_open(text);
  };
  // Sized once for the largest partition, so the same arrays serve every pass of the loops.
  if (field_storage_allocate(r->partitions.max_points) != 0 ||
      field_storage_allocate_field_data(r->partitions.max_points, data) != 0) {
    return fail_open("Error in FIELD_STORAGE_MANAGER");
  }
  data.aux.clear();  // field points carry no auxiliary vectors
  core::time_concat_dyn_out_short(n_freq, "$ No. of frequencies:");
  const int n_parts = r->partitions.n_partitions;
  for (int f = 1; f <= n_freq; ++f) {
    // Restarted here, so the count and its negative end mark belong to one frequency.
    data.call_count = 0;
    data.wave_number = basic::wavenum_val(freq_obj, f, status);
    if (status != 0) return fail_open("Error in FIELD_STORAGE_MANAGER");
    int timer = 0;
    core::block_timer_start_short(f, f, n_freq, timer, "Freq.");
    core::time_concat_dyn_out_short(n_beams, "$ No. of beams:");
    core::time_concat_dyn_out_short(r->n_points, "$ No. of field points:");
    for (int b = 1; b <= n_beams; ++b) {
      core::block_timer_start_short(b, b, n_beams, timer, "Beams");
      for (int p = 1; p <= n_parts; ++p) {
        core::block_timer_start_short(p, p, n_parts, timer);
        if (one_partition(slot, *r, source, freq_obj, f, b, p, b == n_beams && p == n_parts, factor, mode, frame,
                          data) != 0) {
          // Three timers are running at this point, for the partition, the beam and the frequency,
          // and each needs its own end before leaving.
          core::block_timer_end(timer);
          core::block_timer_end(timer);
          core::block_timer_end(timer);
          return fail_open("Error in FIELD_STORAGE_MANAGER");
        }
        core::block_timer_end(timer);
      }
      objman::om_mess_log(obj_no, "Field calculated");
      core::write_log(" Frequency No. : " + core::fmt_count(f, 5));
      core::write_log(" Beam No. : " + core::fmt_count(b, 5));
      core::block_timer_end(timer);
    }
    core::block_timer_end(timer);
  }
  core::time_end();
  // Kept before the closing call, so they describe the computed field even if closing fails.
  last_call_count = data.call_count;
  last_partition = data;
  // The number after the last partition is the closing call: with 4 partitions it is 5. On failure
  // only the frequency object is restored; the abandon call is not made here.
  if (field_storage_io_file(slot, n_parts + 1, 0, 0, mode, data, source) != 0) {
    r->last_freq_obj = previous_freq_obj;
    return fail("Error in FIELD_STORAGE_MANAGER");
  }
  return 0;
}

}  // namespace vexil::fieldout
