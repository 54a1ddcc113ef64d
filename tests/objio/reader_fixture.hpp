// tests/objio/reader_fixture.hpp — shared set-up of the object-reader tests: the
// reader class definitions, a fresh registry, item streams built item by item,
// real variables with values, and the terminal text of the messages.
#pragma once
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classdef/idl_query.hpp"
#include "core/lsi_capture.hpp"  // tests/core: the text of a capture file
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_reader.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio::reader_test {

using Items = std::vector<std::string>;

// Parses tests/objio/data/reader_classes.idl once per process.
inline bool load_reader_classes() {
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/reader_classes.idl");
  return status == 0;
}

// Node index of an attribute of a class (0 when absent).
inline int member_id(const std::string& cls, const std::string& attribute) {
  bool found = false;
  std::string proper;
  classdef::idl_find_class(cls, found, proper);
  if (!found || classdef::idl_goto_members() != 0) return 0;
  int code = 0, status = 0;
  classdef::idl_find_attribute(attribute, code, status, proper);
  if (status != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

// Node index of the element node of a sequence attribute (0 when absent).
inline int sequence_element(const std::string& cls, const std::string& attribute) {
  if (member_id(cls, attribute) == 0 || classdef::idl_goto_members() != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

// Replaces the item stream by exactly these items, ready to be read.
inline void set_stream(const Items& items) {
  oql_stream_reset();
  for (const std::string& text : items) {
    std::string copy = text;
    oql_store_put(copy);
  }
  oql_tempfile_status_set(1);
}

// The items of one object of class cls holding the given attribute items.
inline Items object_items(const std::string& name, const std::string& cls, const Items& body) {
  Items items{"object " + name, cls};
  items.insert(items.end(), body.begin(), body.end());
  items.push_back("end_of_object");
  return items;
}

// Scalar items: "string", text, "generic_end".
inline Items scalar(const std::string& attribute, const std::string& text) {
  return {attribute, "string", text, "generic_end"};
}

// Values of the real variables by object number (read by the expression evaluator).
inline std::map<int, double>& variable_values() {
  static std::map<int, double> values;
  return values;
}
inline int variable_hook(int obj_no, const std::string& /*name*/, double& value) {
  const auto it = variable_values().find(obj_no);
  if (it == variable_values().end()) return 1;
  value = it->second;
  return 0;
}

// Everything the message system writes to the terminal while it lives.
class Terminal {
 public:
  Terminal() : file_(std::tmpfile()) { core::lsi_set_terminal_stream(file_); }
  ~Terminal() {
    core::lsi_set_terminal_stream(nullptr);
    if (file_ != nullptr) std::fclose(file_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  std::string text() { return file_ == nullptr ? std::string() : ::vexil::test::read_all(file_); }
  // The text so far, then forgotten.
  std::string take() {
    std::string out = text();
    std::fflush(file_);
    std::rewind(file_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::tmpfile();
    core::lsi_set_terminal_stream(file_);
    return out;
  }

 private:
  std::FILE* file_ = nullptr;
};

// Fixture: classes loaded, registry and stored commands empty, messages shown.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_reader_classes());
    core::lsi_reset_state();
    core::lsi_threshold_screen = -1;
    core::lsi_command_window_width = 300;
    objman::om_initialize_base();
    objman::om_init_fnci_table();
    objman::fnci_init();
    objman::om_time_update_enable();
    objio_input_flag_set(true);
    actual_seq_el_set(1);
    variable_values().clear();
    real_variable_value_hook_set(&variable_hook);
    terminal_ = std::make_unique<Terminal>();
  }
  void TearDown() override {
    terminal_.reset();
    real_variable_value_hook_set(nullptr);
    oql_stream_reset();
    core::lsi_reset_state();
    core::lsi_threshold_screen = 1;
    core::lsi_command_window_width = 80;
  }
  // A created object; its number (0 on failure).
  int make(const std::string& name, const std::string& cls) {
    int n = 0;
    if (objman::om_new(name, cls, ++record_, n) != 0) return 0;
    return n;
  }
  // A complete real variable with a value.
  int variable(const std::string& name, double value) {
    const int n = make(name, "real_variable");
    objman::om_set_complete(n, true);
    variable_values()[n] = value;
    return n;
  }
  // A fresh tree of the class with its defaults.
  object_structure tree_of(const std::string& cls, int kind = kTreeObject) {
    object_structure tree;
    EXPECT_EQ(object_structure_build(cls, kind, tree), 0);
    return tree;
  }
  // Reads the object from the items; the status.
  int read(const std::string& name, object_structure& tree, const Items& items) {
    set_stream(items);
    return object_input(name, tree);
  }
  // The messages so far (then forgotten; the fatal flag is cleared with them).
  std::string messages() {
    core::kal_lsi_fatal_remove();
    return terminal_->take();
  }

  std::unique_ptr<Terminal> terminal_;
  int record_ = 0;
};

// Fixture: the object h1 of class holder created, tree_ its fresh tree.
class HolderTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    obj_ = make("h1", "holder");
    tree_ = tree_of("holder");
  }
  // Reads h1 with these attribute items into tree_; the status.
  int read_body(const Items& body) { return read("h1", tree_, object_items("h1", "holder", body)); }
  // Objects of h1's TO list recorded under the member id (only those of class cls
  // when given), in the order of the list.
  std::vector<int> references_under(int member, const std::string& cls = "") {
    std::vector<int> out;
    bool first = true;
    for (;;) {
      int number = 0, end = 0, attribute = 0;
      std::string ref_class;
      char kind = ' ';
      objman::om_get_references(obj_, "TO", first, number, ref_class, kind, end, nullptr,
                                &attribute);
      first = false;
      if (end != 0) break;
      if (attribute == member && (cls.empty() || ref_class == cls)) out.push_back(number);
    }
    return out;
  }
  int obj_ = 0;
  object_structure tree_;
};

// Message lines as shown, trimmed, blank lines dropped.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const auto first = text.find_first_not_of(' ', start);
    if (first < end) {
      const auto last = text.find_last_not_of(' ', end - 1);
      lines.push_back(text.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return lines;
}

// Index of attribute `name` in the tree (0-based; -1 when absent).
inline int index_of(const object_structure& tree, const std::string& name) {
  for (std::size_t i = 0; i < tree.names.size(); ++i)
    if (tree.names[i] == name) return static_cast<int>(i);
  return -1;
}
inline const generic_element& gen(const object_structure& tree, const std::string& name) {
  return tree.nodes[static_cast<std::size_t>(index_of(tree, name))].generic;
}

}  // namespace vexil::objio::reader_test
