// tests/basic/surface_test_fixture.hpp — shared set-up of the surface tests: the
// surface class definitions, a fresh registry, captured terminal and result
// file, and objects made from object-file text through the real reader.
#pragma once
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basic/surface.hpp"
#include "classdef/idl_query.hpp"
#include "core/lsi_capture.hpp"  // tests/core: the text of a capture file
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/obj_table.hpp"

namespace vexil::basic::surface_test {

// Text written to a temporary stream so far.
inline std::string stream_text(std::FILE* f) {
  return f == nullptr ? std::string() : ::vexil::test::read_all(f);
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SurfaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const int status = classdef::idl_parser(std::string(VEXIL_TEST_DATA) +
                                                   "/run/data/surface_classes.idl");
    ASSERT_EQ(status, 0);
  }
  void SetUp() override {
    core::lsi_reset_state();
    terminal_ = std::tmpfile();
    result_ = std::tmpfile();
    core::lsi_set_terminal_stream(terminal_);
    core::lsi_set_result_stream(result_);
    core::lsi_threshold_screen = -1;
    core::lsi_command_window_width = 300;
    objman::om_initialize_base();
    surface_reset_records();
  }
  void TearDown() override {
    core::lsi_reset_state();
    if (terminal_ != nullptr) std::fclose(terminal_);
    if (result_ != nullptr) std::fclose(result_);
  }
  std::string terminal() { return stream_text(terminal_); }
  std::string result() { return stream_text(result_); }
  // Forgets what was written so far; the next FATAL is shown again (as after a
  // command of the command loop).
  void clear_output() {
    core::error_trace_only = false;
    std::fclose(terminal_);
    std::fclose(result_);
    terminal_ = std::tmpfile();
    result_ = std::tmpfile();
    core::lsi_set_terminal_stream(terminal_);
    core::lsi_set_result_stream(result_);
  }

  // Reads "name class (attributes)" into the item stream and sends "set".
  int set(int obj_no, const std::string& name, const std::string& cls,
          const std::string& attributes) {
    const std::string text = name + " " + cls + " (" + attributes + ")";
    if (objio::oql_subset_parser("", text, "string") != 0) return -100;
    return surface_set(obj_no, name, cls);
  }
  // Creates the object and sets the attributes; 0 when the create failed.
  int make(const std::string& name, const std::string& cls, const std::string& attributes) {
    int n = 0;
    if (surface_create(name, cls, n) != 0) return 0;
    EXPECT_EQ(set(n, name, cls, attributes), 0);
    return n;
  }
  bool complete(int obj_no) {
    bool flag = false;
    objman::om_is_complete(obj_no, flag);
    return flag;
  }

  std::FILE* terminal_ = nullptr;
  std::FILE* result_ = nullptr;
};

// values of surface_calc at order 2, checked for status 0.
inline std::array<double, 6> calc2(int obj_no, double x, double y) {
  std::array<double, 6> v{};
  EXPECT_EQ(surface_calc(obj_no, x, y, 2, v), 0) << x << " " << y;
  return v;
}

// Checks the derivatives of surface_calc against central differences: the slopes
// against z, the curvatures against the slopes.
inline void expect_consistent_derivatives(int obj_no, double x, double y, double h = 1e-5) {
  const std::array<double, 6> v = calc2(obj_no, x, y);
  const auto xp = calc2(obj_no, x + h, y), xm = calc2(obj_no, x - h, y);
  const auto yp = calc2(obj_no, x, y + h), ym = calc2(obj_no, x, y - h);
  auto near = [](double expected, double got, const char* what, double x, double y) {
    EXPECT_NEAR(got, expected, 1e-6 * (1.0 + std::fabs(expected)))
        << what << " at (" << x << ", " << y << ")";
  };
  near((xp[0] - xm[0]) / (2 * h), v[1], "dz/dx", x, y);
  near((yp[0] - ym[0]) / (2 * h), v[2], "dz/dy", x, y);
  near((xp[1] - xm[1]) / (2 * h), v[3], "d2z/dx2", x, y);
  near((yp[1] - ym[1]) / (2 * h), v[4], "d2z/dxdy (from dz/dx)", x, y);
  near((xp[2] - xm[2]) / (2 * h), v[4], "d2z/dxdy (from dz/dy)", x, y);
  near((yp[2] - ym[2]) / (2 * h), v[5], "d2z/dy2", x, y);
  // Lower orders give the same leading entries.
  std::array<double, 6> v0{}, v1{};
  EXPECT_EQ(surface_calc(obj_no, x, y, 0, v0), 0);
  EXPECT_EQ(surface_calc(obj_no, x, y, 1, v1), 0);
  EXPECT_DOUBLE_EQ(v0[0], v[0]);
  EXPECT_DOUBLE_EQ(v1[0], v[0]);
  EXPECT_DOUBLE_EQ(v1[1], v[1]);
  EXPECT_DOUBLE_EQ(v1[2], v[2]);
}

}  // namespace vexil::basic::surface_test
