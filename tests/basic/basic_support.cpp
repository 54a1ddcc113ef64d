// tests/basic/basic_support.cpp — class definitions, a small object manager and
// captures for the class-module tests.
#include "basic_support.hpp"

#include <fstream>
#include <sstream>

#include "basic/coor_sys.hpp"
#include "basic/coor_sys_commands.hpp"
#include "basic/real_variable.hpp"
#include "basic/units_constants.hpp"
#include "basic/wavelength.hpp"
#include "basic/wavelength_queries.hpp"
#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objio/reference_stack.hpp"
#include "objman/class_levels.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"

namespace vexil::basic::test {

// Turns object text into live objects for the tests: the text goes through the subset parser into
// a shared item stream, and class modules are then sent messages while the stream stands at the
// right object. load_objects and run_command both use that stream, so each parses first, checks,
// and repositions it by name before sending. The fixture resets the global registry, record stores
// and message state, and points terminal and result output at temporary files that Capture reads
// back in pieces.
Capture::Capture() : file_(std::tmpfile()) {}
Capture::~Capture() {
  if (file_ != nullptr) std::fclose(file_);
}
// taken_ is the offset up to which text was already returned. After 100 bytes taken and 40 more
// written, the call reads bytes 100 to 139 and moves taken_ to 140.
std::string Capture::take() {
  std::fflush(file_);
  const long end = std::ftell(file_);
  std::string out(static_cast<std::size_t>(end - taken_), '\0');
  std::fseek(file_, taken_, SEEK_SET);
  if (end > taken_) out.resize(std::fread(out.data(), 1, out.size(), file_));
  // Writing must resume at the end: the next call takes the file position as the length, and a C
  // stream needs a seek between reading and writing.
  std::fseek(file_, 0, SEEK_END);
  taken_ = end;
  return out;
}

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}


int create(const std::string& name, const std::string& cls, int& n) {
  n = 0;
  return objman::om_message(n, name, core::to_lower(core::trim(cls)), "create", 'O');
}

// Records the references the check left on the stack.
void record_references() {
  // Popping until the stack reports empty also leaves it clean for the next object.
  for (;;) {
    std::string referrer, referrer_class, target, target_class;
    int member = 0;
    bool empty = false, add = false;
    objio::oscheck_ref_pop(referrer, referrer_class, member, target, target_class, empty, add);
    if (empty) return;
    int n = 0;
    if (objman::om_get_no(referrer, n) != 0) continue;
    bool legal = true;
    objman::om_set_refproper(n, member, target, add, legal);
  }
}

}  // namespace

std::string basic_class_definitions() {
  std::string kernel = read_file(std::string(VEXIL_SOURCE_DIR) + "/data/vexil.idl");
  // Returning early keeps the basic classes from being defined twice.
  if (kernel.find("class    coor_sys ") != std::string::npos) return kernel;
  // Without the newline the last kernel line and the first appended line would run together.
  if (!kernel.empty() && kernel.back() != '\n') kernel += '\n';
  return kernel + read_file(std::string(VEXIL_TEST_DATA) + "/basic/data/basic_classes.idl");
}

int number_of(const std::string& name) {
  int n = 0;
  return objman::om_get_no(name, n) == 1 ? 0 : n;
}

int send(const std::string& name, const std::string& message) {
  int n = number_of(name);
  std::string cls;
  objman::om_get_class(n, cls);
  return objman::om_message(n, name, core::trim(cls), message, 'O');
}

// The parser takes lines separated by "%&%".
std::string parser_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "%&%";
    } else {
      out += c;
    }
  }
  return out;
}

// Works in two passes, since checking and setting move the stream: names and classes are collected
// first, then each object is located again by name. A text that does not parse gives 1000, which
// stands apart from a small failure count.
int load_objects(const std::string& text) {
  if (objio::oql_subset_parser("", parser_text(text), "string") != 0) return 1000;
  std::vector<std::pair<std::string, std::string>> objects;
  objio::oql_rewind();
  for (;;) {
    std::string name, cls;
    int status = 0;
    objio::oql_nextconstr(name, status);
    if (status != 0 || name == objio::kEndOfStorage) break;
    objio::oql_next_item2(cls, status);
    objects.emplace_back(core::trim(name), core::trim(cls));
  }
  int failures = 0;
  for (const auto& [name, cls] : objects) {
    bool found = false;
    objio::oql_locateconstr(name, found);
    objio::oql_constr_start();
    std::string item, class_item;
    int status = 0;
    objio::oql_next_item2(item, status);
    objio::oql_next_item2(class_item, status);
    objio::oscheck_clear_stack();
    // An object that fails the check is neither created nor set, but the rest of the text is still
    // processed.
    if (objio::oscheck_obj_constr(name, cls, false, 'O') != 0) {
      ++failures;
      continue;
    }
    int n = 0;
    // A known name skips "create", so loading the same object again is a further "set" on it.
    if (objman::om_get_no(name, n) != 0 && create(name, cls, n) != 0) {
      ++failures;
      continue;
    }
    record_references();
    // The stream is put back to the start of the object, so that "set" reads the attributes from
    // there.
    objio::oql_locateconstr(name, found);
    objio::oql_constr_start();
    if (send(name, "set") != 0) ++failures;
  }
  // Runs once, after the whole text, and does not add to the failure count.
  real_variable_depending_incomplete();
  return failures;
}

// The command word doubles as the message name. Status 1000 means the text did not parse, 1001
// that the check refused it; other values come from the class module.
int run_command(const std::string& text) {
  if (objio::oql_subset_parser("", parser_text(text), "string") != 0) return 1000;
  objio::oql_rewind();
  std::string name, word;
  int status = 0;
  objio::oql_nextconstr(name, status);
  objio::oql_next_item2(word, status);
  name = core::trim(name);
  word = core::trim(word);
  objio::oscheck_clear_stack();
  if (objio::oscheck_obj_constr(name, word, false, 'C') != 0) return 1001;
  // References named in a command are dropped here, not recorded as load_objects does.
  objio::oscheck_clear_stack();
  bool found = false;
  objio::oql_locateconstr(name, found);
  objio::oql_constr_start();
  return send(name, word);
}

void BasicTest::SetUpTestSuite() {
  ASSERT_EQ(classdef::idl_parse_string(basic_class_definitions()), 0);
}

// Both captures must exist before the streams are pointed at them, and the constants are set up
// last, after the registry and record stores have been reset.
void BasicTest::SetUp() {
  core::lsi_reset_state();
  core::lsi_threshold_screen = -1;
  core::lsi_command_window_width = 300;
  terminal_ = std::make_unique<Capture>();
  result_ = std::make_unique<Capture>();
  core::lsi_set_terminal_stream(terminal_->file());
  core::lsi_set_result_stream(result_->file());
  core::tasks_reset_state();
  objman::om_initialize_base();
  objman::om_init_fnci_table();
  objman::fnci_init();
  objman::om_time_update_enable();
  objio::objio_input_flag_set(true);
  coor_sys_reset_records();
  coor_sys_commands_reset();
  wavelength_reset_records();
  real_variable_reset_records();
  constant_init();
}

std::string BasicTest::terminal() {
  std::string text = terminal_->take();
  core::kal_lsi_fatal_remove();
  return text;
}

void BasicTest::TearDown() {
  // The streams are detached first, because the captures close their files when they are
  // destroyed.
  core::lsi_set_terminal_stream(nullptr);
  core::lsi_set_result_stream(nullptr);
  core::lsi_reset_state();
  core::lsi_threshold_screen = 1;
  core::lsi_command_window_width = 80;
  objio::oql_stream_reset();
}

}  // namespace vexil::basic::test
