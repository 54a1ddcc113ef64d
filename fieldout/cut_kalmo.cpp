// fieldout/cut_kalmo.cpp — control record of the text cut file and the calls
// of the field library's cut file body.
#include "fieldout/cut_kalmo.hpp"

#include "basic/class_support.hpp"
#include "core/output_file_summary.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/spherical_cut.hpp"

namespace vexil::fieldout {

namespace {

// Drives the field library's cut file body through a sequence of partition numbers: 0 opens, the
// numbers up to n_partitions transfer data and a larger one closes. The opening call copies the
// object's settings into a control record and the near/far and field codes into the field record;
// later calls rely on that state, so it has to come first. Writing shares this single record,
// whereas reading uses the one inside each object's cut record.
fieldlib::cut_io module_io;

// The scalar part of a control record from the object (the opening call).
void fill(const FieldStorageRecord& r, const CutRecord& c, int mode, fieldlib::cut_io& io) {
  io.mode = mode;
  io.comment = r.comment_text;
  io.polarisation = r.polarisation_code;
  io.pol_coor_flag = r.pol_coor_sys_set;
  io.cut_type = c.cut_type;
  io.in_unit = -1;
  io.out_unit = -1;
  io.object_number = r.obj_no;
}

}  // namespace

fieldlib::cut_io& cut_io_module() { return module_io; }

int cut_kalmo_io(int slot, int partition, int mode, fieldlib::field_type& record, int source) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 1;
  if (partition == 0) {
    fill(*r, *r->cut_rec, mode, module_io);
    record.near_far_flag = r->stored_field.near_far_flag;
    record.e_h = r->stored_field.e_h;
    module_io.file_name = r->output_file;
    // Cleared first so that text of an earlier file cannot remain when no summary is requested or
    // the object is not a spherical cut.
    module_io.meta_data.clear();
    if (core::write_output_file_summary() && r->n_levels > 2 && r->kind_codes.size() > 1 &&
        r->kind_codes[1] == kKindSpherical) {
      spherical_cut_meta_data(slot, module_io.summary_type, source, module_io.meta_data);
    }
  }
  int status = 0;
  fieldlib::field_lib_io_cut(partition, r->partitions, module_io, record, status);
  // The angles and summary text are released before the status is looked at, so a failed closing
  // call drops them too. Until then cut_polarisation_conv can use the angles.
  if (partition > r->partitions.n_partitions) {
    module_io.cut_angles.clear();
    module_io.meta_data.clear();
  }
  if (status != 0) {
    basic::report_fatal(r->obj_no, "CUT_KALMO_IO", "Error in writing the cut file " + module_io.file_name);
    return 1;
  }
  return 0;
}

int cut_kalmo_in(int slot, int partition, const std::string& file_name, fieldlib::field_type& record) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 1;
  // The record belongs to the object, so a read does not disturb the control record of a file
  // being written.
  fieldlib::cut_io& io = r->cut_rec->read_io;
  if (partition == 0) {
    fill(*r, *r->cut_rec, 1, io);
    record.near_far_flag = r->stored_field.near_far_flag;
    record.e_h = r->stored_field.e_h;
    // The name is stored at opening; in later calls the argument serves the error message alone.
    io.file_name = file_name;
  }
  int status = 0;
  fieldlib::field_lib_io_cut(partition, r->partitions, io, record, status);
  if (partition > r->partitions.n_partitions) io.cut_angles.clear();
  if (status != 0) {
    basic::report_fatal(r->obj_no, "CUT_KALMO_IN", "Error in reading the cut file " + file_name);
    return 1;
  }
  return 0;
}

}  // namespace vexil::fieldout
