// tests/objman/report_hooks_test.cpp — reports of the folders below the
// registry (core::object_report): through the registry they name the object and
// carry the queued lines; without it they are the same block minus the name.
#include <gtest/gtest.h>

#include <string>

#include "core/messages.hpp"
#include "core/object_reports.hpp"
#include "objman/om_error.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::RegistryTest;
using test::Terminal;

class ReportHooks : public RegistryTest {
 protected:
  void TearDown() override {
    om_install_report_hooks();  // as the test main left it
    RegistryTest::TearDown();
  }
  // What one report with two queued lines prints.
  static std::string report(int obj_no) {
    core::kal_lsi_fatal_remove();
    Terminal term;
    core::object_report_line_add("Could not open file: a.cut");
    core::object_report_line_add("second line");
    core::object_report(obj_no, "CUT_FILE", "fatal", "Path does not exist");
    return term.text();
  }
};

TEST_F(ReportHooks, ThroughTheRegistryTheReportNamesItsObject) {
  const int n = make("cut_1", "source");
  om_install_report_hooks();
  const std::string text = report(n);
  EXPECT_NE(text.find("ERROR: Message from object cut_1:"), std::string::npos) << text;
  const size_t main = text.find("Path does not exist");
  const size_t first = text.find("Could not open file: a.cut");
  const size_t second = text.find("second line");
  ASSERT_NE(main, std::string::npos) << text;
  EXPECT_TRUE(main < first && first < second && second != std::string::npos) << text;
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  EXPECT_TRUE(error_mess_add_lines.empty());  // consumed by the report

  // The same report straight through om_error prints the same.
  core::kal_lsi_fatal_remove();
  Terminal term;
  error_mess_add_lines = {"Could not open file: a.cut", "second line"};
  om_error(n, "CUT_FILE", "fatal", "Path does not exist");
  EXPECT_EQ(term.text(), text);
}

TEST_F(ReportHooks, WithoutTheRegistryTheBlockHasNoObjectName) {
  om_install_report_hooks();
  const std::string through_registry = report(0);
  core::object_report_hooks_set(core::ObjectReportHooks{});
  const int n = make("cut_1", "source");
  const std::string plain = report(n);
  EXPECT_EQ(plain, through_registry);  // an object-less om_error block
  EXPECT_EQ(plain.find("cut_1"), std::string::npos) << plain;
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  // The plain block consumed its own queued lines.
  core::kal_lsi_fatal_remove();
  Terminal term;
  core::object_report(0, "T", "WARNING", "alone");
  EXPECT_EQ(term.text().find("second line"), std::string::npos) << term.text();
}

}  // namespace
}  // namespace vexil::objman
