// tests/objman/om_fixture.hpp — fixture of the object-manager tests: the test
// class definitions of tests/run/data/om_classes.idl, a fresh registry with its
// class-module records, the run switches of a console run, terminal capture
// and a scratch folder for object files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <string>

#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/fnci_table.hpp"
#include "objman/foreign_objects.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_manager.hpp"
#include "objman/stored_command.hpp"
#include "registry_support.hpp"

namespace vexil::objman::omtest {

inline bool load_om_classes() {
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/run/data/om_classes.idl");
  return status == 0;
}

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class OmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_om_classes());
    test::show_all_messages();
    core::cui_file_open = false;
    core::lsi_background = false;
    core::lsi_spawned_by_gui = false;
    core::v9p_flag = false;
    core::lsi_cui_compute = false;
    core::cuifil_linnum = 0;
    core::lsi_kob_file_p.clear();
    om_manager_init();
    om_delete_all();
    foreign_reset_records();
    function_reset_records();
    om_fnci_autoname_reset();
    om_time_update_enable();
    cr_set_del_command() = false;
    core::kal_lsi_fatal_remove();
    dir_ = std::filesystem::temp_directory_path() /
           ("om_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    terminal_ = std::make_unique<test::Terminal>();
  }
  void TearDown() override {
    terminal_.reset();
    om_delete_all();
    core::cui_file_open = false;
    core::lsi_background = false;
    core::lsi_cui_compute = false;
    test::restore_messages();
    std::filesystem::remove_all(dir_);
  }
  // One request as the command loop gives it, after the last failure was handled.
  int request(const std::string& word, const std::string& arguments) {
    core::kal_lsi_fatal_remove();
    return object_manager(word, arguments);
  }
  int object(const std::string& line) { return request("object", line); }
  // Text written to the terminal since the last call.
  std::string out() {
    const std::string all = terminal_->text();
    const std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Existence status of a name: 0 created, -1 ghost or pending, 1 unknown.
  static int look(const std::string& name) {
    int n = 0;
    return om_get_no(name, n);
  }
  static int number(const std::string& name) {
    int n = 0;
    om_get_no(name, n);
    return n;
  }
  // Names of the objects the TO list of an object names, newest first.
  static std::string targets(const std::string& name) {
    std::string text;
    const ObjEntry* e = om_entry(number(name));
    if (e == nullptr) return text;
    for (const RefNode& r : e->to_list) {
      std::string t;
      om_get_name(r.number, t);
      text += (text.empty() ? "" : " ") + t;
    }
    return text;
  }

  std::filesystem::path dir_;
  std::unique_ptr<test::Terminal> terminal_;
  size_t seen_ = 0;
};

}  // namespace vexil::objman::omtest
