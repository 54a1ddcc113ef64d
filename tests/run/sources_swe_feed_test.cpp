// End-to-end runs of vexil9 with a tapered feed evaluated through its
// spherical-wave expansion: its polar cuts equal those of the same feed
// evaluated directly, the result file holds the sampling and power-table lines
// of one computation per frequency, and a later command copies the stored sets
// back instead of computing them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;

constexpr char kComputed[] = " Power of internal spherical wave expansion modes:";

// Every co- and cross-polar value of a cut file, cut after cut.
std::vector<C> cut_values(const std::string& text) {
  std::istringstream file(text);
  std::vector<C> values;
  std::string comment, header;
  while (std::getline(file, comment) && std::getline(file, header)) {
    std::istringstream h(header);
    double start = 0, step = 0;
    int n = 0;
    h >> start >> step >> n;
    for (int i = 0; i < n; ++i) {
      std::string line;
      std::getline(file, line);
      std::istringstream l(line);
      double a = 0, b = 0, c = 0, d = 0;
      l >> a >> b >> c >> d;
      values.push_back({a, b});
      values.push_back({c, d});
    }
  }
  return values;
}

class SweFeedRun : public RunFolderTest {
 protected:
  SweFeedRun() : RunFolderTest("swe_feed_run") {}
  RunResult run(const std::string& commands) {
    return run_model(read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "swe_feed.kob"), commands);
  }
};

TEST_F(SweFeedRun, ExpandedCutsEqualTheDirectOnesAndEachFrequencyIsExpandedOnce) {
  const RunResult r = run("COMMAND OBJECT cut_direct get_field (source: sequence(ref(direct)))\n"
                          "COMMAND OBJECT cut_expanded get_field (source: sequence(ref(expanded)))\n"
                          "COMMAND OBJECT cut_expanded get_field (source: sequence(ref(expanded)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
  const std::vector<C> direct = cut_values(folder_.read("cut_direct.cut"));
  const std::vector<C> expanded = cut_values(folder_.read("cut_expanded.cut"));
  ASSERT_EQ(direct.size(), 2u * 2 * 3 * 361);  // co and cross, 2 frequencies, 3 cuts
  ASSERT_EQ(expanded.size(), direct.size());
  double peak = 0.0, diff = 0.0;
  for (std::size_t i = 0; i < direct.size(); ++i) {
    peak = std::max(peak, std::abs(direct[i]));
    diff = std::max(diff, std::abs(direct[i] - expanded[i]));
  }
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(diff, 1e-6 * peak) << diff << " of " << peak;
  // Two frequencies expanded by the first command; the second copies the
  // stored sets back.
  const std::string out = folder_.read("vexil.out");
  EXPECT_EQ(count_of(out, kComputed), 2) << out;
  EXPECT_EQ(count_of(out, " Spherical wave expansion with sphere samples:"), 2) << out;
  // The lines of the first computation, with both power tables.
  const auto from = out.find("  Spherical wave expansion with sphere samples:");
  ASSERT_NE(from, std::string::npos) << out;
  const std::string golden = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "swe_feed.golden");
  ASSERT_FALSE(golden.empty());
  // Values within 1e-12: the smallest powers are rounding noise.
  EXPECT_EQ(golden_difference(out.substr(from, golden.size()), golden, 1e-12), "");
}

}  // namespace
}  // namespace vexil::runtest
