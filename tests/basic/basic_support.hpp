// tests/basic/basic_support.hpp — shared set-up of the class-module tests: the
// kernel's class definitions with the basic classes, a fresh registry, objects
// read from object-file text the way the object manager reads them, and the
// terminal and result-file text.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace vexil::basic::test {

// Text written to a temporary file while it lives.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::FILE* file() { return file_; }
  std::string take();  // the text so far, then forgotten

 private:
  std::FILE* file_ = nullptr;
  long taken_ = 0;
};

// data/vexil.idl with the classes of tests/basic/data/basic_classes.idl added
// (when the kernel file does not hold them yet).
std::string basic_class_definitions();

// Reads every object of the object-file text: checked, created when new, its
// references recorded, then "set". Returns the number of objects that failed.
int load_objects(const std::string& text);
// Runs a command on an object: text "object command(arguments)" read like an
// object, then the command sent to the object's class module. Its status.
int run_command(const std::string& text);
// Sends a message to an object through its class module; its status.
int send(const std::string& name, const std::string& message);
// Object number of a name (0 when unknown).
int number_of(const std::string& name);

class BasicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  // The terminal text so far; the run's fatal state is cleared, so that the
  // next FATAL is shown again.
  std::string terminal();
  std::string result() { return result_->take(); }

  std::unique_ptr<Capture> terminal_;
  std::unique_ptr<Capture> result_;
};

}  // namespace vexil::basic::test
