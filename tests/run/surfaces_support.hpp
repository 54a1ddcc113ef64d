// Helpers shared by the hostile-input families of the end-to-end tests: a
// small seeded generator, so that a family is the same on every machine, the
// program under test, and the scan of a run's folder for numbers no field,
// plot or result file may hold.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {

// A xorshift generator of its own: the same sequence everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // A number in [0, n), 0 for n 0.
  std::uint64_t below(std::uint64_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return n == 0 ? 0 : state_ % n;
  }
  // A number in [0, 1).
  double uniform() { return static_cast<double>(below(1u << 30)) / static_cast<double>(1u << 30); }

 private:
  std::uint64_t state_;
};

// The model of the families: a paraboloid of 0.2 m focal length with a
// circular rim of 0.25 m radius and the feed system "fcs" at its focus,
// looking at it, at 12 GHz ("freq", "glob", "fcs", "par", "rim", "refl").
inline const std::string kDish =
    "freq frequency (frequency_list: sequence(12 GHz))\n"
    "glob coor_sys ()\n"
    "fcs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.2 m), x_axis: struct(x: 1, y: 0, z: 0),\n"
    "  y_axis: struct(x: 0, y: -1, z: 0))\n"
    "par paraboloid (focal_length: 0.2 m)\n"
    "rim elliptical_rim (half_axis: struct(x: 0.25 m, y: 0.25 m))\n"
    "refl reflector (coor_sys: ref(glob), surface: ref(par), rim: ref(rim))\n";
// A tapered feed "tap" in fcs, 12 dB down at 64 degrees.
inline const std::string kTap =
    "tap simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(fcs), taper_angle: 64,\n"
    "  taper: sequence(-12, -12))\n";
// A small polar cut "cut" written to c.cut.
inline const std::string kSmallCut =
    "cut spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
    "  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"c.cut\")\n";

// VEXIL9_UNDER_TEST names another executable to run the families on; "" for the built one.
std::string exe_under_test();

// What the scan of a run's folder looks for besides NaN and Inf.
enum class Asterisks {
  kAllowed,  // a field of asterisks is not looked for
  kRefused,  // a run of asterisks (a number too wide for its format) is a finding, except the
             // "*** Name" frame lines of the result and log files
};

// The first file in the folder holding a NaN, an Inf or (as asked) a field
// of asterisks, with what it holds; "" when none. The command file, the
// object file, the definition files, files named "old..." (kept copies of
// what a run must not change) and the names in skip are not read; of each
// file the first MiB is read.
std::string bad_number_file(const std::filesystem::path& folder, Asterisks asterisks,
                            const std::vector<std::string>& skip = {});

// The frame of a family: every case notes what it finds (a crash, a wrong exit
// status, a missing message, a bad number in a file), and the test fails at
// its end with all findings listed, so one run shows every case that fails.
class SurfaceFindings : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vexil9_built()); }
  void TearDown() override;
  void note(const std::string& what, const std::string& text) { findings_.push_back(what + ": " + text); }
  // A folder of its own with the definition files and the model file.
  static std::unique_ptr<RunFolder> model_folder(const std::string& tag, const std::string& model,
                                                 const std::string& model_file = "model.kob");
  // Runs the commands after reading the model file, then quits.
  static RunResult run_commands(const RunFolder& f, const std::string& commands, double timeout = 60,
                                const std::string& model_file = "model.kob");
  // The run ends cleanly; refused: exit status 1, else 0; the message (when
  // given) in its output.
  void expect_end(const std::string& what, const RunResult& r, bool refused, const std::string& message = "");
  // No written file holds a bad number.
  void expect_clean_files(const std::string& what, const RunFolder& f, Asterisks asterisks = Asterisks::kRefused);

  std::vector<std::string> findings_;
};

}  // namespace vexil::runtest
