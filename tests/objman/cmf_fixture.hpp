// tests/objman/cmf_fixture.hpp — fixture of the command-file and compute tests:
// the class definitions of tests/run/data/cmf_classes.idl, an empty registry and
// stored-command table, an empty internal command queue, the switches of a
// console run, terminal capture and a scratch folder for command files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/command_queue.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_tree.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_manager.hpp"
#include "objman/stored_command.hpp"
#include "registry_support.hpp"

namespace vexil::objman::cmftest {

inline bool load_cmf_classes() {
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/run/data/cmf_classes.idl");
  return status == 0;
}

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CmfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_cmf_classes());
    test::show_all_messages();
    core::cui_file_open = false;
    core::lsi_background = false;
    core::lsi_spawned_by_gui = false;
    core::v9p_flag = false;
    core::cui_file_p.clear();
    om_manager_init();
    om_delete_all();
    function_reset_records();
    om_fnci_autoname_reset();
    core::delete_command_queue();
    core::kal_lsi_fatal_remove();
    dir_ = std::filesystem::temp_directory_path() /
           ("cmf_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    terminal_ = std::make_unique<test::Terminal>();
  }
  void TearDown() override {
    terminal_.reset();
    om_initialize_base();  // the test's objects have no class module records
    om_delete_all();
    core::delete_command_queue();
    core::v9p_flag = false;
    test::restore_messages();
    std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name)) << text;
    return file(name);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string messages() { return terminal_->text(); }
  // An object entry of the registry (no class module needed).
  int make(const std::string& name, const std::string& cls) {
    int n = 0;
    if (om_new(name, cls, ++record_, n) != 0) return 0;
    om_set_complete(n, true);
    return n;
  }
  // Number of a stored command, 0 when there is none.
  int command(const std::string& name) {
    int c = 0;
    return om_get_fnci_no(name, c) == 0 ? c : 0;
  }
  const FnciEntry& entry(const std::string& name) {
    static const FnciEntry none;
    const FnciEntry* e = om_fnci_entry(command(name));
    return e != nullptr ? *e : none;
  }
  // Text of a scalar argument of a stored command ("" when absent).
  std::string argument(const std::string& name, const std::string& attribute) {
    const objio::object_structure* tree = function_tree(command(name));
    if (tree == nullptr) return "";
    for (int i = 0; i < tree->n; ++i)
      if (tree->names[i] == attribute) {
        const objio::generic_element& g = tree->nodes[i].generic;
        if (g.type == objio::kGenString || g.type == objio::kGenReference) return g.text;
        return g.type == objio::kGenInteger ? std::to_string(g.int_value)
                                            : core::trim(std::to_string(g.real_value));
      }
    return "";
  }
  bool given(const std::string& name, const std::string& attribute) {
    const objio::object_structure* tree = function_tree(command(name));
    if (tree == nullptr) return false;
    for (int i = 0; i < tree->n; ++i)
      if (tree->names[i] == attribute) return tree->has_value[i] && tree->write_back[i];
    return false;
  }
  // Names of the stored commands in ascending number.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int c = 1; c <= om_max_fnci_index(); ++c) {
      std::string n;
      if (om_fnci_exists(c) && om_get_fnci_name(c, n) == 0) out.push_back(n);
    }
    return out;
  }
  // Lines of the internal command queue, emptied.
  std::vector<std::string> queued() {
    std::vector<std::string> out;
    while (!core::command_queue_is_empty()) {
      std::optional<std::string> line;
      core::get_command_from_queue(line);
      out.push_back(line.value_or("<unset>"));
    }
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<test::Terminal> terminal_;
  int record_ = 0;
};

}  // namespace vexil::objman::cmftest
