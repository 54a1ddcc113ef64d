// Helpers of the EDI tests: a fixed clock in UTC, a scratch folder that is
// the working directory during a test, file bytes, an expat well-formedness
// check, and string-taking wrappers of the flat calls used everywhere.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EDI/edi.hpp"
#include "core/clock.hpp"

namespace edi_test {

class FixedClock : public vexil::core::ClockSource {
 public:
  vexil::core::LocalTime t{2021, 5, 2, 14, 5, 9, 0};
  vexil::core::LocalTime local_now() override { return t; }
  double monotonic_now() override { return 0; }
};

// Working directory = a fresh scratch folder; clock at 2021-05-02 14:05:09 UTC.
class EdiFiles : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
  std::string old_cwd_;
  FixedClock clock_;
};

// A new file "v.edi" open in the scratch folder as d_; closed unwritten.
class OpenFile : public EdiFiles {
 protected:
  void SetUp() override;
  void TearDown() override;
  int d_ = -1;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
std::string golden(const std::string& name);  // tests/EDI/data/<name>
// Empty when expat accepts the document, else its message.
std::string expat_check(const std::string& doc);

int open(int& d, const std::string& name, const std::string& status);
int close(int d);
int var_put(int d, const std::string& name, std::vector<int> sizes);
int put_components(int d, const std::string& name, const std::vector<std::string>& names, std::vector<int> ids);
int put_domains(int d, const std::string& name, std::vector<int> sizes, const std::vector<std::string>& domains);
int set_doubles(int d, const std::string& name, int c, std::vector<int> first, std::vector<int> count,
                const std::vector<double>& v);
int get_doubles(int d, const std::string& name, int c, std::vector<int> first, std::vector<int> count,
                std::vector<double>& v);
int put_text(int d, const std::vector<std::string>& lines, std::vector<int> flags);
std::vector<std::string> query_text(int d);
std::string error_text(int d, int status);
// A fixed-width block of slots and the used lengths of a list of names.
std::string slots(const std::vector<std::string>& names, int width);
std::vector<int> lengths(const std::vector<std::string>& names);

}  // namespace edi_test
