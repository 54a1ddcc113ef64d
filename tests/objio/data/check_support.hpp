// tests/objio/data/check_support.hpp — shared set-up of the object-checker tests:
// the test class definitions, a fresh registry and message state, terminal and
// log capture, and a check run the way the object manager runs one.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_parser.hpp"
#include "objio/reference_stack.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio::test {

// Everything written to one capture file while it lives.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    const long end = std::ftell(file_);
    std::rewind(file_);
    std::string out(static_cast<size_t>(end), '\0');
    if (end > 0) out.resize(std::fread(out.data(), 1, out.size(), file_));
    std::fseek(file_, 0, SEEK_END);
    return out;
  }
  void clear() {
    std::fflush(file_);
    std::fclose(file_);
    file_ = std::tmpfile();
  }

 private:
  std::FILE* file_;
};

// A message block as the terminal shows it: head, lines, closing blank lines.
inline std::string block(const std::string& head, const std::vector<std::string>& lines) {
  std::string out = " " + head + "\n";
  for (const auto& l : lines) out += " " + l + "\n";
  return out + " \n \n";
}

// The same block as the log file holds it.
inline std::string log_block(const std::string& head, const std::vector<std::string>& lines) {
  std::string out = head + " \n";
  for (const auto& l : lines) out += l + " \n";
  return out + " \n \n";
}

// One popped reference entry as text: referrer|class|id|target|target class|add.
inline std::vector<std::string> pop_all() {
  std::vector<std::string> out;
  for (;;) {
    std::string r, rc, t, tc;
    int id = 0;
    bool empty = false, add = false;
    oscheck_ref_pop(r, rc, id, t, tc, empty, add);
    if (empty) return out;
    out.push_back(r + "|" + rc + "|" + std::to_string(id) + "|" + t + "|" + tc + "|" +
                  (add ? "add" : "set"));
  }
}

// Node index of a member of a class or command (path of names, "" for none).
inline int member_index(const std::string& cls, const std::vector<std::string>& path,
                        bool command = false) {
  bool found = false;
  std::string proper;
  if (command) {
    std::string owner;
    classdef::idl_find_function(cls, owner, found);
  } else {
    classdef::idl_find_class(cls, found, proper);
  }
  if (!found) return 0;
  for (const auto& name : path) {
    if (classdef::idl_goto_members() != 0) return 0;
    int code = 0, status = 0;
    classdef::idl_find_attribute(name, code, status, proper);
    if (status != 0) return 0;
  }
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

class CheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/check_classes.idl"), 0);
  }
  void SetUp() override {
    core::lsi_reset_state();
    core::lsi_threshold_screen = -1;
    core::lsi_command_window_width = 300;
    core::lsi_set_terminal_stream(terminal_.file());
    objman::om_initialize_base();
    oscheck_foreign_att_warning() = false;
    oscheck_clear_stack();
  }
  void TearDown() override {
    core::lsi_set_terminal_stream(nullptr);
    core::lsi_reset_state();
    core::lsi_threshold_screen = 1;
    core::lsi_command_window_width = 80;
  }

 public:
  // Parses text and checks its first object or command as the object manager does:
  // the object item and the class item read, then the check.
  int check(const std::string& text, bool required = true, char kind = 'O') {
    EXPECT_EQ(oql_subset_parser("", text, "string"), 0) << text;
    std::string item, cls;
    int rs = 0;
    oql_next_item2(item, rs);
    oql_next_item2(cls, rs);
    core::kal_lsi_fatal_remove();
    return oscheck_obj_constr(item.substr(7), cls, required, kind);
  }
  // The items of the stream from the first attribute up to "end_of_object".
  static std::vector<std::string> attribute_items() {
    std::vector<std::string> all = oql_store_items(), out;
    for (size_t i = 2; i < all.size() && all[i] != "end_of_object"; ++i) out.push_back(all[i]);
    return out;
  }
  int make(const std::string& name, const std::string& cls, int state) {
    int n = 0;
    objman::om_new(name, cls, state, n);
    core::kal_lsi_fatal_remove();
    return n;
  }
  std::string terminal() { return terminal_.text(); }
  // Starts the terminal capture afresh.
  void reset_terminal() {
    terminal_.clear();
    core::lsi_set_terminal_stream(terminal_.file());
  }
  Capture terminal_;
};

}  // namespace vexil::objio::test
