// tests/objman/registry_support.hpp — shared set-up of the registry tests: the
// test class definitions, a fresh registry and message state, terminal capture.
#pragma once
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace vexil::objman::test {

// Parses tests/objman/data/registry.idl (once per process); true on success.
bool load_registry_classes();
// Parses tests/objman/data/cmd_classes.idl (once per process); true on success.
bool load_command_classes();
// Message state of a test: reset, every message shown on the terminal, wide lines.
void show_all_messages();
// The message state back to its defaults (at the end of a test).
void restore_messages();
// Node index of an attribute of a class of the test definitions (0 when absent).
int attr(const std::string& cls, const std::string& attribute);
// Node index of the element node of a sequence attribute (0 when absent).
int sequence_element(const std::string& cls, const std::string& attribute);

// Everything the message system writes to the terminal while it lives.
class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  std::string text();  // all text so far
 private:
  std::FILE* file_ = nullptr;
};

// Fixture: class definitions loaded, empty registry, message state reset with
// every message shown on the terminal.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates an object with a fresh record index; returns its number (0 on failure).
  int make(const std::string& name, const std::string& cls);
  int record_ = 0;
};

}  // namespace vexil::objman::test
