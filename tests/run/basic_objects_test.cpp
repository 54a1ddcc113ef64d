// End-to-end runs of vexil9 with coordinate systems, frequency objects and real
// variables: an object file and a command file give the golden echo lines in
// the result file (chains of bases, both coordinate-system commands, the four
// frequency kinds, a variable whose new value re-echoes the objects that use
// it); refused objects give the golden FATAL texts and exit status 1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The three numbers after the colon of an axis echo line.
std::array<double, 3> axis_of(const std::string& line) {
  std::istringstream in(line.substr(line.find(':') + 1));
  std::array<double, 3> v{};
  in >> v[0] >> v[1] >> v[2];
  return v;
}

// The echo without the "New Z_axis" and "New Y_axis" lines of a correction that
// changes nothing the echo shows: axes orthogonal in exact arithmetic may have
// a dot product of a rounding unit, or exactly 0, depending on how the
// compiler contracts it; only the axes' own values count.
std::string without_rounding_corrections(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::map<std::string, std::array<double, 3>> given_y;
  std::string object, out;
  bool set_echo = false;  // in the echo of new values (not of a get command)
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("  *** Object name:  ", 0) == 0) object = line.substr(20);
    if (line.rfind("  *** Message    :  ", 0) == 0) set_echo = line.substr(20) == "New values in object";
    if (set_echo && line.rfind("  Y_axis :", 0) == 0) {
      auto y = axis_of(line);
      const double n = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
      for (double& c : y) c /= n;
      given_y[object] = y;
    }
    if (line.rfind("  New Z_axis :", 0) == 0 && i > 0 && i + 1 < lines.size() &&
        lines[i - 1].rfind("  Z_axis :", 0) == 0 && axis_of(line) == axis_of(lines[i - 1]) &&
        lines[i + 1].rfind("  New Y_axis :", 0) == 0 && given_y.count(object) != 0) {
      const auto y = axis_of(lines[i + 1]);
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::fabs(y[c] - given_y[object][c]) <= 5e-7;
      if (same) {
        ++i;
        continue;
      }
    }
    out += line + "\n";
  }
  return out;
}

// Runs a private copy of vexil9 whose class definitions hold the basic classes.
class BasicRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    bin_.provide_private_vexil9("class    coor_sys ",
                                fs::path(VEXIL_TEST_DATA) / "basic" / "data" / "basic_classes.idl");
  }
  RunResult run(const std::string& kob, const std::string& commands) {
    work_.write("objects.kob", kob);
    work_.write("run.cmf", "files read all objects.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  RunFolder bin_{"basic_bin"};
  RunFolder work_{"basic_work"};
};

TEST_F(BasicRun, ObjectsCommandsAndAVariableGiveTheGoldenEchoLines) {
  const RunResult r = run(read_file(data_ / "basic_objects.kob"),
                          "command object tilted get_coor_sys ()\n"
                          "command object feed_cs get_coor_sys (base: ref(base_a))\n"
                          "command object feed_cs coor_sys_change_base ()\n"
                          "command object offset set (value: 0.5)\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_EQ(without_rounding_corrections(
                echo_section(work_.read("vexil.out"), "  Reading kob-file: objects.kob", " Total time was ")),
            read_file(data_ / "basic_echo.golden"));
}

TEST_F(BasicRun, RefusedObjectsGiveTheGoldenFatalTexts) {
  const RunResult r = run(read_file(data_ / "basic_bad.kob"), "");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(echo_section(r.out, " ERROR: ", " Total time was "), read_file(data_ / "basic_bad.golden"));
}

TEST_F(BasicRun, ChangeOfBaseIntoItsOwnChildIsRefused) {
  const RunResult r = run("a coor_sys (origin: struct(x: 1 m, y: 0 m, z: 0 m))\n"
                          "s coor_sys (base: ref(a))\n",
                          "command object a coor_sys_change_base (base: ref(s))\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out,
                       " ERROR: Message from object a:\n"
                       " Too deep nesting of coordinate systems\n"))
      << r.out;
}

TEST_F(BasicRun, ObjectsOverAnUndefinedVariableWaitForItsValue) {
  const std::string kob = "v real_variable ()\n"
                          "s coor_sys (origin: struct(x: \"2*ref(v)\" m, y: 0 m, z: 0 m))\n";
  const RunResult refused = run(kob, "command object s get_coor_sys ()\n");
  EXPECT_EQ(refused.exit_status, 1) << refused.out;
  EXPECT_TRUE(contains(refused.out, " ERROR: No calculations - incomplete objects (USE BROWSE)!\n"))
      << refused.out;

  const RunResult r = run(kob, "command object v set (value: 1.5)\n"
                               "command object s get_coor_sys ()\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(work_.read("vexil.out"),
                       "  Origin : struct(x: 3.00000000000000 m, y: 0.000000000000000E+000 m, "
                       "z: 0.000000000000000E+000 m) ,\n"));
}

}  // namespace
}  // namespace vexil::runtest
