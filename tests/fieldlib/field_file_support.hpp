// tests/fieldlib/field_file_support.hpp — shared set-up of the cut and grid file
// tests: whole-file text, golden files, a scratch folder per test, a file size
// limit that makes writes fail for real and a limit on open files that makes an
// open fail for real (both bind root too).
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fieldlib/cut_file.hpp"
#include "fieldlib/field_record.hpp"
#include "file_size_limit.hpp"

namespace vexil::fieldlib::test {

namespace fs = std::filesystem;

// The whole file as bytes (empty when it cannot be read).
std::string read_file(const fs::path& p);
// Writes text as the whole file.
void write_file(const fs::path& p, const std::string& text);
// A golden file of tests/fieldlib/data.
std::string golden(const std::string& name);
// The lines of text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// Field values of point g (from 1) of a set (from 0).
using ValueFn = std::function<CVec3(int set, int point)>;
// One call of a file body: i_part 0 opens, 1..n processes a partition, n + 1 closes.
using BodyCall = std::function<void(int i_part, field_type& record, int& status)>;
// Open, every partition of n_sets sets (E filled by value when e_h is 1, else H),
// close. Returns the first failing status (the calls stop there). sums receives
// the record's values after each partition.
int run_body(const BodyCall& body, const partition_data& p, int near_far, const ValueFn& value,
             int n_sets, std::vector<CVec3>* sums, int e_h = 1);

// A fresh scratch folder dir_ for each test, named by prefix, process and test.
class ScratchFolderTest : public testing::Test {
 protected:
  explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override;
  void TearDown() override;
  // No temporary file ("tmp_...") is left in dir_.
  void expect_no_leftovers() const;

  fs::path dir_;

 private:
  std::string prefix_;
};

using vexil::test::FileSizeLimit;

// Lets the process open only `more` further files (the next open fails with
// EMFILE) until restore() or the end of the scope.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(int more);
  ~OpenFileLimit() { restore(); }
  OpenFileLimit(const OpenFileLimit&) = delete;
  OpenFileLimit& operator=(const OpenFileLimit&) = delete;
  bool ok() const { return ok_; }  // the limit is in force
  void restore();

 private:
  struct rlimit old_limit_{};
  bool have_old_ = false;
  bool ok_ = false;
};

}  // namespace vexil::fieldlib::test
