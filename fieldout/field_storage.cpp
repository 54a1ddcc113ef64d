// fieldout/field_storage.cpp — the field_storage class module: slot table,
// create, set of the common attributes (file name, format, comment) with the
// kind's own set, delete, and the derived output file name.
#include "fieldout/field_storage.hpp"

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/field_commands.hpp"
#include "fieldout/grid.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

// Keeps the records of the field output objects and carries out the messages sent to them. A
// message arrives with an object number, which is turned into a slot of the record table; the cut
// and grid modules are then called with that slot for their share of create, set, delete and info.
// Methods return 0 or 1, and most failures are reported as a FATAL under the method's own tag. A
// record must be created before the others can find it, and delete gives back both its slot and
// its object number.
FieldStorageRecord::FieldStorageRecord() { fieldlib::field_lib_io_edi_init(edi_desc); }
FieldStorageRecord::~FieldStorageRecord() = default;

namespace {

// One table for cuts and grids alike. A slot is an index into it and is not the object number.
core::RecordStore<FieldStorageRecord> records;
constexpr std::size_t kCommentLength = 132;

// Returns 1 so that a caller can report and fail in a single return statement.
int fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
  return 1;
}

int level2_code(const FieldStorageRecord& r) { return r.kind_codes.empty() ? 0 : r.kind_codes[0]; }

// Applies the attributes in turn. reason and internal are outputs for the caller's FATAL and are
// set ahead of a step, so a plain return 1 already carries them. Nothing is rolled back: after a
// wrong file_format, a file name given in the same command stays changed.
int set_steps(FieldStorageRecord& r, int slot, std::string& reason, bool& internal) {
  objio::object_structure& tree = r.attributes;
  internal = true;
  reason = "Illegal class name";
  if (objio::object_input(basic::registry_name(r.obj_no), tree) != 0) return 1;
  objman::om_mess_log(r.obj_no, "New values in object");
  // An attribute that is not defined in the tree leaves the record's value as it was; this holds
  // for the format and the comment too.
  if (objio::is_defined(tree, "file_name")) {
    r.default_name = false;
    double unused = 0.0;
    std::string text;
    if (objio::get_gen_cp(tree, "file_name", 1, unused, text) != 0) return 1;
    text = core::trim_left(text);
    // A blank name is accepted: it is stored as a single blank, and default_name is set again to
    // mark that the user chose none.
    if (core::trim(text).empty()) {
      text = " ";
      r.default_name = true;
    }
    r.output_file = text;
    core::write_log(" File name : " + text);
  }
  // From here on failures count as input errors, apart from an unknown kind at the end.
  internal = false;
  if (objio::is_defined(tree, "file_format")) {
    double unused = 0.0;
    std::string word;
    if (objio::get_gen_att(tree, "file_format", unused, word) != 0) {
      reason = " Invalid file_format attribute";
      return 1;
    }
    core::write_log(" ");
    core::write_log(" The file format is : " + core::trim(word));
    const std::string lower = core::to_lower(core::trim(word));
    // Both words select the same format, in upper or lower case.
    if (lower == "edi" || lower == "edx") {
      r.format_code = kFormatEdx;
    } else if (lower == "kalmo") {
      r.format_code = kFormatKalmo;
    } else {
      reason = "Wrong file_format definition";
      return 1;
    }
  }
  if (objio::is_defined(tree, "comment")) {
    double unused = 0.0;
    std::string text;
    if (objio::get_gen_cp(tree, "comment", 1, unused, text) != 0) {
      reason = "Illegal specification of comment";
      return 1;
    }
    text = core::trim(text);
    if (text.size() > kCommentLength) text.resize(kCommentLength);
    r.comment_text = text;
  }
  // The kind's own set runs last, when the common attributes are already in the record.
  if (r.n_levels >= 2) {
    if (level2_code(r) == kKindCut) {
      if (cut_set(slot) != 0) {
        reason = "Error in subroutine";
        return 1;
      }
    } else if (level2_code(r) == kKindGrid) {
      if (grid_set(slot) != 0) {
        reason = "Error in subroutine";
        return 1;
      }
    } else {
      internal = true;
      reason = "Illegal class name";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int field_storage_message(int obj_no, const std::string& message) {
  const std::string word = core::trim_right(basic::default_message(message));
  int status = 0;
  if (word == "create") {
    int n = 0;
    // Name and class come from the message state, as there is no object number yet. The new number
    // is announced only on success.
    status = field_storage_create(objman::om_message_name(), core::trim(objman::om_message_class()), n);
    if (status == 0) objman::om_message_created(n);
  } else if (word == "set") {
    status = field_storage_set(obj_no);
  } else if (word == "delete") {
    status = field_storage_del(obj_no);
  } else if (word == "get_field") {
    status = field_storage_get_field(obj_no, basic::registry_name(obj_no));
  } else if (word == "add_field") {
    status = field_storage_add_field(obj_no, basic::registry_name(obj_no));
  } else if (word == "subtract_field") {
    status = field_storage_subtract_field(obj_no, basic::registry_name(obj_no));
  } else if (word == "default") {
    // Gets the message as it came in, not the word worked out above.
    status = field_storage_default(obj_no, message);
  } else {
    int slot = 0;
    const FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
    const int code = r != nullptr ? level2_code(*r) : 0;
    core::internal_error = true;
    // The text depends on the object: a known kind means the message was wrong, otherwise the
    // object or its class was.
    return fatal(obj_no, "FIELD_STORAGE_MESSAGE",
                 code == kKindCut || code == kKindGrid ? "Illegal message" : "Illegal class name");
  }
  // For create, set and delete this is a second FATAL, after the one under the method's own tag.
  if (status != 0) return fatal(obj_no, "FIELD_STORAGE_MESSAGE", "Error in subroutine called from FIELD_STORAGE_MESSAGE");
  return 0;
}

// obj_no is 0 until every step has succeeded, so a caller never gets the number of a half-built
// object.
int field_storage_create(const std::string& name, const std::string& cls, int& obj_no) {
  obj_no = 0;
  // The slot is taken first because the registry stores it with the new object; if the
  // registration fails, the slot is given back.
  const int slot = records.set_pointer();
  int n = 0;
  if (objman::om_new(name, cls, slot, n) != 0) {
    records.del_pointer(slot);
    return fatal(0, "FIELD_STORAGE_CREATE", "Object not created");
  }
  FieldStorageRecord& r = *records.get(slot);
  r.class_path.clear();
  if (objman::get_object_class_path(n, r.class_path) != 0) {
    return fatal(n, "FIELD_STORAGE_CREATE", "Not able to initialize class path.");
  }
  // The kind is found by exact comparison below, so blanks around a level name would make it
  // unknown.
  for (std::string& level : r.class_path) level = core::trim(level);
  r.obj_no = n;
  r.n_levels = static_cast<int>(r.class_path.size());
  // One code for each level below the first, starting at 0: a path of three levels gives two
  // codes, and index 0 belongs to class_path[1].
  r.kind_codes.assign(std::max(r.n_levels - 1, 0), 0);
  r.stored_field.near_far_flag = 2;
  r.stored_field.e_h = 1;
  const std::string kind = r.n_levels > 1 ? r.class_path[1] : std::string();
  const std::string level3 = r.n_levels > 2 ? r.class_path[2] : std::string();
  // Any other second level, or none, counts as a failure. The kind's create gets only the third
  // level and the slot, so what it needs of the object must already be in the record.
  const int created = kind == "cut" ? cut_create(level3, slot) : kind == "grid" ? grid_create(level3, slot) : 1;
  if (created != 0) {
    return fatal(n, "FIELD_STORAGE_CREATE", "Object not created");
  }
  if (objio::object_structure_build(cls, objio::kTreeObject, r.attributes) != 0) {
    return fatal(n, "FIELD_STORAGE_CREATE", "Object not created");
  }
  objman::om_mess_log(n, "Object created");
  obj_no = n;
  return 0;
}

int field_storage_set(int obj_no) {
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  std::string reason = "Illegal class name";
  bool internal = true;
  // For an unknown object number set_steps does not run, and the preset reason and internal flag
  // are reported.
  if (r != nullptr && set_steps(*r, slot, reason, internal) == 0) return 0;
  if (internal) core::internal_error = true;
  return fatal(obj_no, "FIELD_STORAGE_SET", reason);
}

int field_storage_del(int obj_no) {
  auto fail = [obj_no]() { return fatal(obj_no, "FIELD_STORAGE_DEL", "Object not deleted"); };
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  if (r == nullptr || r->n_levels < 2) return fail();
  // For a cut only cut_del decides; for other codes the object must be a grid and grid_del must
  // succeed. The kind's part goes first, while the record still exists.
  if (level2_code(*r) == kKindCut ? cut_del(slot) != 0 : level2_code(*r) != kKindGrid || grid_del(slot) != 0) {
    return fail();
  }
  fieldlib::field_lib_io_edi_free(r->edi_desc);
  objman::om_mess_log(obj_no, "Object deleted");
  if (objio::object_delete(r->attributes) != 0) return fail();
  // The slot is released before the object number, and only if that works is the number removed. r
  // must not be used after this.
  if (records.del_pointer(slot) != 0 || objman::om_del(obj_no) != 0) return fail();
  return 0;
}

// Returns 1 without a FATAL when the object is unknown; field_storage_message then reports the
// failure.
int field_storage_default(int obj_no, const std::string& message) {
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  if (r == nullptr) return 1;
  return objio::object_default_message(basic::registry_name(obj_no), basic::registry_class(obj_no), message,
                                       r->attributes);
}

int set_pointer() { return records.set_pointer(); }
int del_pointer(int slot) { return records.del_pointer(slot); }

// The format decides before the kind. A grid object named dish gets "dish.edx" in the EDX format
// and "dish.grd" otherwise, and a cut gets "dish.cut". On failure the old name stays.
int field_storage_data_default_file_name(FieldStorageRecord& record) {
  std::string extension;
  if (record.format_code == kFormatEdx) {
    extension = ".edx";
  } else if (level2_code(record) == kKindGrid) {
    extension = ".grd";
  } else if (level2_code(record) == kKindCut) {
    extension = ".cut";
  } else {
    return fatal(record.obj_no, "FIELD_STORAGE_DATA_DEFAULT_FILE_NAME", "Illegal class.");
  }
  record.output_file = basic::registry_name(record.obj_no) + extension;
  return 0;
}

int field_storage_default_file_name(int slot) {
  FieldStorageRecord* r = records.get(slot);
  if (r == nullptr) return 1;
  return field_storage_data_default_file_name(*r);
}

// Copies the common sizes and flags of the stored field, then lets the kind add its own part. The
// points and field values are not copied here, and after a failure in the kind's part the record
// has already been changed.
int field_storage_info(int obj_no, fieldlib::field_type& record) {
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  if (r == nullptr) return fatal(obj_no, "FIELD_STORAGE_INFO", "Invalid object no.");
  record.n_points = r->stored_field.n_points;
  record.near_far_flag = r->stored_field.near_far_flag;
  record.n_aux = r->stored_field.n_aux;
  record.e_h = r->stored_field.e_h;
  record.medium_index = r->stored_field.medium_index;
  const int code = level2_code(*r);
  if (code != kKindCut && code != kKindGrid) return fatal(obj_no, "FIELD_STORAGE_INFO", "Invalid class name");
  if ((code == kKindCut ? cut_info(slot, record) : grid_info(slot, record)) != 0) {
    return fatal(obj_no, "FIELD_STORAGE_INFO", "Error in subroutine");
  }
  return 0;
}

// Finds the record through the object number and also returns its slot; field_storage_record_at is
// for callers that already have the slot.
FieldStorageRecord* field_storage_record_of(int obj_no, int& slot) {
  return basic::object_record(records, obj_no, slot);
}
FieldStorageRecord* field_storage_record_at(int slot) { return records.get(slot); }
int field_storage_max_pointers() { return records.max_pointers(); }
// Empties the record table only; the object registry is not touched here. Record pointers obtained
// earlier must not be used afterwards.
void field_storage_reset_records() { records.clear(); }

}  // namespace vexil::fieldout
