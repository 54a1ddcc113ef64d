// tests/objman/registry_support.cpp — shared set-up of the registry tests.
#include "registry_support.hpp"

#include "classdef/idl_query.hpp"
#include "core/lsi_capture.hpp"  // tests/core: the text of a capture file
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::objman::test {

bool load_registry_classes() {
  // The static local parses on the first call only; later calls return that first result, so a
  // failed parse stays failed for the whole process.
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objman/data/registry.idl");
  return status == 0;
}

bool load_command_classes() {
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objman/data/cmd_classes.idl");
  return status == 0;
}

void show_all_messages() {
  core::lsi_reset_state();
  core::lsi_threshold_screen = -1;
  core::lsi_command_window_width = 300;
}

void restore_messages() {
  core::lsi_reset_state();
  // These values must follow the reset and match what tests outside this fixture expect, since the
  // message state is shared by the whole process.
  core::lsi_threshold_screen = 1;
  core::lsi_command_window_width = 80;
}

int attr(const std::string& cls, const std::string& attribute) {
  bool found = false;
  std::string current;
  classdef::idl_find_class(cls, found, current);
  // The lookups share one current node: the class is found first, then its members are entered,
  // and the index read at the end is that of the attribute found there.
  if (!found || classdef::idl_goto_members() != 0) return 0;
  int code = 0, status = 0;
  classdef::idl_find_attribute(attribute, code, status, current);
  if (status != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

int sequence_element(const std::string& cls, const std::string& attribute) {
  // Relies on attr() leaving the attribute as the current node, so entering members once more
  // reaches the element node of the sequence.
  if (attr(cls, attribute) == 0 || classdef::idl_goto_members() != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

Terminal::Terminal() {
  file_ = std::tmpfile();
  core::lsi_set_terminal_stream(file_);
}

Terminal::~Terminal() {
  // Detached before the close, so the message system never holds a closed stream.
  core::lsi_set_terminal_stream(nullptr);
  if (file_ != nullptr) std::fclose(file_);
}

std::string Terminal::text() {
  // If the temporary file could not be opened, the result is an empty string.
  return file_ == nullptr ? std::string() : ::vexil::test::read_all(file_);
}

void RegistryTest::SetUp() {
  ASSERT_TRUE(load_registry_classes());
  show_all_messages();
  om_initialize_base();
  om_set_fnci_hooks(FnciHooks{});
  om_time_update_enable();
  record_ = 0;
}

void RegistryTest::TearDown() { restore_messages(); }

int RegistryTest::make(const std::string& name, const std::string& cls) {
  int n = 0;
  core::kal_lsi_fatal_remove();
  // The record index is raised before the call, so the first object gets 1 and a failed creation
  // still uses up its index.
  if (om_new(name, cls, ++record_, n) != 0) return 0;
  return n;
}

}  // namespace vexil::objman::test
