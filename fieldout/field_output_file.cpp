// fieldout/field_output_file.cpp — file dispatch of the field output objects.
#include "fieldout/field_output_file.hpp"

#include "basic/class_support.hpp"
#include "core/output_file_summary.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/cut_kalmo.hpp"
#include "fieldout/field_storage_edi.hpp"
#include "fieldout/grid.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/grid_kalmo.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

// Sends each file operation of a field output object to the writer for its format and kind. The
// format is looked at first, because an EDX object has a cut or grid kind as well; after that the
// kind picks the writer. One call per partition number drives opening, writing and closing, and
// the abandon path makes the same choice to drop a file after a failure. The cut and grid writers
// keep their state in module records that are not tied to a slot.
void field_storage_edx_summary_entry(int slot, int source) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !core::write_output_file_summary()) return;
  int file_type = 0;
  std::string meta;
  if (!r->kind_codes.empty() && r->kind_codes[0] == kKindGrid)
    grid_output_meta_data(slot, file_type, meta, source);
  else
    cut_output_meta_data(slot, file_type, meta, source);
  core::output_file_summary_meta_data() = meta;
  if (file_type != 0) core::add_to_output_file_summary(file_type, core::ofs_edx, r->obj_no, r->output_file);
  core::output_file_summary_meta_data().clear();
}

int field_storage_io_file(int slot, int partition, int freq_index, int beam_index, int mode,
                          fieldlib::field_type& record, int source) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr) return 1;
  int status = 0;
  if (r->format_code == kFormatEdx) {
    // The EDX writer reports its own failures; the summary entry follows the close.
    status = field_storage_io_file_edi(partition, freq_index, beam_index, record, slot, mode, source);
    // With 4 partitions, numbers 1 to 4 write and 5 closes, so the entry is made once, at the
    // close, and only if that went well.
    if (partition > r->partitions.n_partitions && status == 0) field_storage_edx_summary_entry(slot, source);
    return status;
  } else if (!r->kind_codes.empty() && r->kind_codes[0] == kKindCut) {
    status = cut_kalmo_io(slot, partition, mode, record, source);
    // Replaces any text already in error_mess, so the FATAL below names the file operation and not
    // the detail.
    if (status != 0) objman::error_mess = "Error in writing the cut file";
  } else if (!r->kind_codes.empty() && r->kind_codes[0] == kKindGrid) {
    status = grid_kalmo_io(slot, partition, mode, record, source);
    if (status != 0) objman::error_mess = "Error in writing the grid file";
  } else {
    objman::error_mess = "Illegal class.";
    status = 1;
  }
  if (status != 0) {
    basic::report_fatal(r->obj_no, "FIELD_STORAGE_IO_FILE", objman::error_mess);
    return 1;
  }
  return 0;
}

void field_storage_io_abandon(int slot) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r != nullptr && r->format_code == kFormatEdx) {
    field_storage_io_file_edi_abandon();  // the file keeps what it held before
    return;
  }
  // With no record, another format or no kind there is no file to drop, and the call does nothing.
  if (r == nullptr || r->format_code != kFormatKalmo || r->kind_codes.empty()) return;
  if (r->kind_codes[0] == kKindGrid) {
    fieldlib::grid_io& grid = grid_io_module();
    // The module record is reached without a slot, so this drops the grid file open in it,
    // whichever object that belongs to. The texts are cleared so that nothing of the dropped file
    // remains in the record.
    fieldlib::field_lib_io_grid_abandon(grid);
    grid.header_text.clear();
    grid.meta_data.clear();
    return;
  }
  if (r->kind_codes[0] != kKindCut) return;
  fieldlib::cut_io& io = cut_io_module();
  fieldlib::field_lib_io_cut_abandon(io);
  io.cut_angles.clear();
  io.meta_data.clear();
}

}  // namespace vexil::fieldout
