// sources/source.cpp — the source class module: slot table of source records,
// create (undone completely when any step fails), delete, set and the
// forwarding of messages to the kind.
#include "sources/source.hpp"

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/current_kind.hpp"
#include "sources/feed.hpp"
#include "sources/gtd.hpp"
#include "sources/plane_wave.hpp"

namespace vexil::sources {

// Manages the life of source objects and passes their messages on to the right kind. A message is
// checked against the root class, then handled here or forwarded by the level-2 class. Each object
// joins an entry in the object table, a slot in the record store and an attribute tree inside that
// record; create builds all three and then calls the kind, while delete lets the kind go first.
// Set refreshes the tree from the input before the kind reads it. The record store is shared state
// that the kinds reach through the look-up routines at the end.
SourceRecord::SourceRecord() = default;
// Defined here, where the kind headers are included, because destroying the unique_ptr members
// needs the complete kind types and the class header only forward-declares them.
SourceRecord::~SourceRecord() = default;

namespace {

core::RecordStore<SourceRecord> records;
// Holds the create step at which source_create fails on purpose; 0 matches no step. The value
// stays in force until it is set again.
int fail_create_after = 0;

// Kind code of a level-2 class name.
int kind_code(const std::string& kind) {
  // The match is exact, so callers pass names already trimmed. An unknown name gives kKindNone,
  // which the switches below treat as an illegal class.
  if (kind == "feed") return kKindFeed;
  if (kind == "plane_wave") return kKindPlaneWave;
  if (kind == "current") return kKindCurrent;
  if (kind == "gtd") return kKindGtd;
  return kKindNone;
}

// The level-2 kind code the record holds (set at its create).
int record_kind(const SourceRecord& record) {
  // The list is empty when the class path has fewer than two names.
  return record.level_kinds.empty() ? kKindNone : record.level_kinds[0];
}

// Text of a kind that is declared but has no module in this build.
std::string not_built(const std::string& kind) {
  return "The " + kind + " kind is not available in this build";
}

// Ancestor class of cls at level, blanks removed; empty when the look-up fails.
std::string level_name(const std::string& cls, int level) {
  std::string name;
  if (objman::get_level_name(cls, level, name) != 0) return std::string();
  return core::trim(name);
}

// Reports the failure text with the operation's suffix, cut to the 80
// characters of a message line; 1.
int report_not_done(int obj_no, const char* tag, const std::string& text, const char* suffix) {
  // The cut comes after the suffix is added, so a long text costs the end of the suffix: 60
  // characters plus the 22 of " - object not created." make 82, and the final "d." is lost.
  std::string line = core::trim_right(text) + suffix;
  if (line.size() > 80) line.resize(80);
  basic::report_fatal(obj_no, tag, line);
  return 1;
}

// Undoes a create after the table entry was made: tree, slot and entry go.
void undo_create(int obj_no, int slot) {
  // The tree is reached through the record, so it must be deleted before the slot is freed. Object
  // number 0 means that there is no table entry to remove.
  if (SourceRecord* record = records.get(slot)) objio::object_delete(record->attributes);
  records.del_pointer(slot);
  if (obj_no != 0) objman::om_del(obj_no);
}

}  // namespace

int source_message(int obj_no, const std::string& message) {
  // An object being created has no number to look up yet, so its class comes from the pending
  // message; for other messages it comes from the registry.
  const bool create = core::trim_right(message) == "create";
  const std::string cls = create ? core::trim(objman::om_message_class()) : basic::registry_class(obj_no);
  auto report = [obj_no](const std::string& text) {
    basic::report_fatal(obj_no, "SOURCE_MESSAGE", text);
    return 1;
  };
  if (level_name(cls, 1) != "source") {
    core::internal_error = true;
    return report("Illegal class name");
  }
  // default_message decides the word used for branching, but the original message is what goes on
  // to source_default and the kinds.
  const std::string word = core::trim_right(basic::default_message(message));
  int status = 0;
  if (word == "create") {
    int n = 0;
    status = source_create(objman::om_message_name(), cls, n);
    // The new number is handed back through the object manager, because this routine returns only
    // a status.
    if (status == 0) objman::om_message_created(n);
  } else if (word == "delete") {
    status = source_del(obj_no);
  } else if (word == "set") {
    status = source_set(obj_no);
  } else if (word == "default") {
    status = source_default(obj_no, message);
  } else {
    const std::string kind = level_name(cls, 2);
    switch (kind_code(kind)) {
      case kKindFeed:
        status = feed_message(obj_no, basic::registry_name(obj_no), cls, message);
        break;
      case kKindCurrent:
        // The current kind is reached through a table of function pointers, and a null entry is
        // reported instead of called.
        if (current_kind().message == nullptr) return report(not_built(kind));
        status = current_kind().message(obj_no, basic::registry_name(obj_no), cls, message);
        break;
      case kKindGtd:
        status = gtd_message(obj_no, basic::registry_name(obj_no), cls, message);
        break;
      case kKindPlaneWave:
        return report("Illegal message");
      default:
        core::internal_error = true;
        return report("Illegal class name");
    }
  }
  // This line follows the reports that the failing routine made itself. For source_default without
  // a record it is the only report.
  if (status != 0) return report("Not able to execute message.");
  return 0;
}

int source_create(const std::string& name, const std::string& cls, int& obj_no) {
  obj_no = 0;
  const int slot = records.set_pointer();
  int entered = 0;
  // Every failure after the table entry undoes the whole create, so no later
  // message finds a record whose class path or tree is missing.
  auto fail = [&](const std::string& text) {
    // entered is captured by reference, so the report and the undo use the number as it stands at
    // the time of failure, and 0 if the table entry failed.
    report_not_done(entered, "SOURCE_CREATE", text, " - object not created.");
    undo_create(entered, slot);
    obj_no = 0;
    return 1;
  };
  auto injected = [](int step) { return fail_create_after == step; };
  if (objman::om_new(name, cls, slot, entered) != 0) {
    entered = 0;  // the entry (if any) is not ours: only the slot goes
    return fail("Object not created");
  }
  if (injected(1)) return fail("Object not created");
  SourceRecord& record = *records.get(slot);
  if (objio::object_structure_build(cls, objio::kTreeObject, record.attributes) != 0 || injected(2)) {
    return fail("Error returned from subroutine");
  }
  record.class_path.clear();
  if (objman::get_object_class_path(entered, record.class_path) != 0 || injected(3)) {
    return fail("Error returned from subroutine");
  }
  for (std::string& level : record.class_path) level = core::trim(level);
  record.n_levels = static_cast<int>(record.class_path.size());
  // A path of three names gives two codes. The lower limit of 0 keeps an empty path from asking
  // for a size of -1.
  record.level_kinds.assign(std::max(record.n_levels - 1, 0), kKindNone);
  if (injected(4)) return fail("Not able to allocate array(s)");
  // read_source_reference takes the object's name for its failure text from this number.
  record.obj_no = entered;
  const std::string kind = record.n_levels > 1 ? record.class_path[1] : std::string();
  const int code = kind_code(kind);
  // Delete and set pick the kind from this stored code, not from the class name.
  if (!record.level_kinds.empty()) record.level_kinds[0] = code;

  int status = 0;
  switch (code) {
    case kKindFeed:
      status = feed_create(entered, slot);
      break;
    case kKindPlaneWave:
      status = plane_wave_create(entered, slot);
      break;
    case kKindCurrent:
      if (current_kind().create == nullptr) return fail(not_built(kind));
      status = current_kind().create(entered, slot);
      break;
    case kKindGtd:
      status = gtd_create(entered, slot);
      break;
    default:
      return fail("Illegal class name");
  }
  if (status != 0) return fail("Error returned from subroutine");
  // The caller sees a number only after every step has succeeded; until then obj_no is 0.
  obj_no = entered;
  objman::om_mess_log(obj_no, "Object created");
  return 0;
}

int source_del(int obj_no) {
  auto fail = [obj_no](const std::string& text) {
    return report_not_done(obj_no, "SOURCE_DEL", text, " - object not deleted.");
  };
  int slot = 0;
  SourceRecord* record = source_record_of(obj_no, slot);
  if (record == nullptr) return fail("Illegal class name");
  int status = 0;
  switch (record_kind(*record)) {
    // The kind's data is released first, while record, tree and table entry still exist. If that
    // fails, those three are left in place.
    case kKindFeed:
      status = feed_del(obj_no, slot);
      break;
    case kKindPlaneWave:
      status = plane_wave_del(obj_no, slot);
      break;
    case kKindCurrent:
      if (current_kind().del == nullptr) return fail("Illegal class name");
      status = current_kind().del(obj_no, slot);
      break;
    case kKindGtd:
      status = gtd_del(obj_no, slot);
      break;
    default:
      return fail("Illegal class name");
  }
  if (status != 0) return fail("Error returned from subroutine");
  objman::om_mess_log(obj_no, "Object deleted");
  // The order matters: the tree lives in the record, and the slot holds the record. The first
  // failure stops the chain, so later parts stay, and the record pointer must not be used after
  // del_pointer.
  if (objio::object_delete(record->attributes) != 0 || records.del_pointer(slot) != 0 ||
      objman::om_del(obj_no) != 0) {
    return fail("Unable to delete object");
  }
  return 0;
}

int source_set(int obj_no) {
  auto fail = [obj_no](const std::string& text) {
    return report_not_done(obj_no, "SOURCE_SET", text, " - object not updated");
  };
  int slot = 0;
  SourceRecord* record = source_record_of(obj_no, slot);
  if (record == nullptr) return fail("Illegal class name");
  const std::string name = basic::registry_name(obj_no);
  // The input must reach the attribute tree before the kind's set runs, because the kind reads its
  // values from the tree.
  if (objio::object_input(name, record->attributes) != 0) return fail("Object data does not exist");
  objman::om_mess_log(obj_no, "New values in object");
  int status = 0;
  switch (record_kind(*record)) {
    case kKindFeed:
      status = feed_set(obj_no, slot, name);
      break;
    case kKindPlaneWave:
      status = plane_wave_set(obj_no, slot, name);
      break;
    case kKindCurrent:
      if (current_kind().set == nullptr) return fail("Illegal class name");
      status = current_kind().set(obj_no, slot);
      break;
    case kKindGtd:
      status = single_refl_gtd_set(obj_no, slot);
      break;
    default:
      return fail("Illegal class name");
  }
  if (status != 0) return fail("Error in subroutine");
  return 0;
}

int source_default(int obj_no, const std::string& message) {
  int slot = 0;
  SourceRecord* record = source_record_of(obj_no, slot);
  if (record == nullptr) return 1;
  return objio::object_default_message(basic::registry_name(obj_no), basic::registry_class(obj_no),
                                       message, record->attributes);
}

int set_pointer() { return records.set_pointer(); }
int del_pointer(int slot) { return records.del_pointer(slot); }

SourceRecord* source_record_of(int obj_no, int& slot) { return basic::object_record(records, obj_no, slot); }
SourceRecord* source_record_at(int slot) { return records.get(slot); }
int source_kind_code(int obj_no) {
  int slot = 0;
  // Only a created object is looked up: a failed look-up would name the object
  // in the registry's next "does not exist" report.
  const SourceRecord* record = objman::om_object_exists(obj_no) ? source_record_of(obj_no, slot) : nullptr;
  return record == nullptr ? kKindNone : record_kind(*record);
}
int source_max_pointers() { return records.max_pointers(); }
// Clears only the record store; the entries in the object table are not touched here.
void source_reset_records() { records.clear(); }
void source_fail_create_after(int step) { fail_create_after = step; }

}  // namespace vexil::sources
