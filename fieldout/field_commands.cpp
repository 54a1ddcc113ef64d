// fieldout/field_commands.cpp — the three field commands and the per-source step.
#include "fieldout/field_commands.hpp"

#include <vector>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "fieldout/field_computation.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/field_sum_file.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/object_reader.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

namespace {

// The constants of one command and its argument tree, kept for the run.
struct Command {
  const char* word;
  const char* task;
  const char* receipt;
  const char* tag;
  const char* closing;
  // Whether the first source is combined with the field already in the file; later sources are
  // added whatever this says.
  bool add_first;
  // Applied to every source of the command. With -1, subtraction is an addition of the negated
  // field and needs no path of its own.
  double factor;
  objio::object_structure tree;
  // Set only after the tree was built without error, so a failed build is tried again by the next
  // command and the reset deletes only trees that were built.
  bool built = false;
};
// The entry points below pick their entry by index, so the order get, add, subtract has to stay.
Command commands[3] = {
    {"get_field", "Get field", "Get_field message received", "FIELD_STORAGE_GET_FIELD",
     "Error in FIELD_STORAGE_GET_FIELD", false, 1.0, {}, false},
    {"add_field", "Add field", "Add_field message received", "FIELD_STORAGE_ADD_FIELD",
     "Error in FIELD_STORAGE_ADD_FIELD", true, 1.0, {}, false},
    {"subtract_field", "Subtract field", "Subtract_field message received", "FIELD_STORAGE_SUBTRACT_FIELD",
     "Error in FIELD_STORAGE_SUBTRACT_FIELD", true, -1.0, {}, false},
};

// Checks the whole source list before anything is computed, so a misspelt last source stops the
// command before the first field is started. The sources then go through get_field one by one, and
// the first failure ends the command.
int run_command(Command& c, int obj_no, const std::string& name) {
  const bool get = std::string(c.word) == "get_field";
  // While lsi_cui_compute is set, add and subtract do not count as tasks of their own; get always
  // does.
  if (get || !core::lsi_cui_compute) {
    core::task_increment();
    core::task_set_command(c.task);
  }
  if (get && core::lsi_cui_compute) core::write_screen("Computing field");
  auto fail = [&](const std::string& text) {
    basic::report_fatal(obj_no, c.tag, text);
    return 1;
  };
  const std::string word = c.word;
  if (!c.built) {
    if (objio::object_structure_build(c.word, objio::kTreeArguments, c.tree) != 0) return fail(c.closing);
    c.built = true;
  }
  objman::om_mess_log(obj_no, c.receipt);
  if (objio::object_input(name, c.tree) != 0) return fail("Object data does not exist");
  const std::string no_source = "No source has been specified in the " + word + " command.";
  // An absent attribute and an empty sequence are tested apart but give the same message.
  if (!objio::is_defined(c.tree, "source")) return fail(no_source);
  std::vector<double> values;
  std::vector<std::string> texts;
  int count = 0;
  if (objio::get_seq_att(c.tree, "source", values, texts, count) != 0) return fail(c.closing);
  if (count < 1) return fail(no_source);
  std::vector<int> list;
  for (int i = 0; i < count; ++i) {
    int n = 0;
    if (objman::om_get_no(core::trim(texts[i]), n) != 0) {
      return fail("The source specified in the " + word + " command does not exist.");
    }
    // A repeated source only draws warnings and stays in the list, so its field is added again
    // each time. One warning is given per earlier occurrence: for A, A, A the second gives one and
    // the third two.
    for (int earlier : list) {
      if (earlier == n) {
        objman::om_error(obj_no, c.tag, "WARNING",
                         "The same source is specified more than once in the " + word + " command.");
      }
    }
    list.push_back(n);
    core::write_log(" Source : " + core::trim(texts[i]));
  }
  // With several sources the sum stays in a temporary file until every source
  // has succeeded: a failing one leaves the old file as it was.
  FieldSumFile sum;
  if (list.size() > 1) {
    int slot = 0;
    FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
    // Without a record no sum is begun; get_field then meets the same missing record and reports
    // it.
    if (r != nullptr && sum.begin(*r, c.add_first) != 0) return fail(c.closing);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    // For get_field with sources A, B, C the flag runs false, true, true: A starts the field and B
    // and C are added to it.
    const bool add = i == 0 ? c.add_first : true;
    if (get_field(obj_no, list[i], {c.factor, 0.0}, add) != 0) return fail(c.closing);
  }
  // This also runs for a single source, where begin was skipped, so commit has to accept a sum
  // that was never begun.
  if (sum.commit() != 0) return fail(c.closing);
  return 0;
}

}  // namespace

int field_storage_get_field(int obj_no, const std::string& name) { return run_command(commands[0], obj_no, name); }
int field_storage_add_field(int obj_no, const std::string& name) { return run_command(commands[1], obj_no, name); }
int field_storage_subtract_field(int obj_no, const std::string& name) {
  return run_command(commands[2], obj_no, name);
}

// Each failing step reports under GET_FIELD; run_command then adds its own closing report, so one
// failure shows up at both levels.
int get_field(int obj_no, int source, std::complex<double> factor, bool add) {
  auto fail = [obj_no](const char* text) {
    basic::report_fatal(obj_no, "GET_FIELD", text);
    return 1;
  };
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  if (r == nullptr) return fail("Invalid object no.");
  if (field_storage_allocate(kPartitionLimit) != 0) return fail("Could not allocate memory");
  if (r->default_name && field_storage_data_default_file_name(*r) != 0) {
    return fail("Error in FIELD_STORAGE_DEFAULT_FILE_NAME");
  }
  // The empty test has to come first, because the first code is read right after it.
  if (r->kind_codes.empty() || (r->kind_codes[0] != kKindCut && r->kind_codes[0] != kKindGrid)) {
    return fail("Invalid class name");
  }
  if (fs_get_field(slot, source, factor, add) != 0) return fail("Error in GET_FIELD");
  return 0;
}

void field_commands_reset() {
  for (Command& c : commands) {
    // The flag is cleared together with the tree. If it stayed set, the next command would skip
    // the build and read its arguments into an empty structure.
    if (c.built) objio::object_delete(c.tree);
    c.tree = objio::object_structure{};
    c.built = false;
  }
}

}  // namespace vexil::fieldout
