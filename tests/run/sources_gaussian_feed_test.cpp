// End-to-end runs of vexil9 with Gaussian beams: a beam without a frequency
// object, or with a taper angle outside (0, 180), is refused with exit status 1;
// a beam without a coordinate system, and every other feed without either,
// is read and stays incomplete.
#include <gtest/gtest.h>

#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

class GaussianFeedRun : public RunFolderTest {
 protected:
  GaussianFeedRun() : RunFolderTest("gaussian_feed_run") {}
  RunResult run(const std::string& kob, const std::string& commands = "") {
    folder_.write("feeds.kob", kob);
    folder_.write("run.cmf", "files read all feeds.kob\n" + commands + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
};

TEST_F(GaussianFeedRun, RefusedInput) {
  struct Case { const char* attributes; const char* text; } cases[] = {
      {"coor_sys: ref(cs), taper_angle: 10, taper: -10", "Frequency object must be specified"},
      {"frequency: ref(freq), coor_sys: ref(cs), taper_angle: 180, taper: -10",
       "Taper angle must be less than 180 in object:"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string("freq frequency (frequency_list: sequence(10 GHz))\ncs coor_sys ()\n"
                                        "g gaussian_beam_pattern (") +
                            c.attributes + ")\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.attributes << "\n" << r.out;
    EXPECT_NE(r.out.find(" ERROR: Message from object g:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(" ") + c.text + "\n"), std::string::npos) << c.attributes << "\n" << r.out;
  }
  // A complete beam reads without a message.
  const RunResult r = run("freq frequency (frequency_list: sequence(10 GHz))\ncs coor_sys ()\n"
                          "g gaussian_beam_pattern (frequency: ref(freq), coor_sys: ref(cs), taper_angle: 10, "
                          "taper: -10)\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// Only the Gaussian beam's missing frequency is refused while reading: the
// beam without a coordinate system and the other kinds without a frequency or
// a coordinate system are read, and BROWSE INCOMPLETE lists each of them.
TEST_F(GaussianFeedRun, OtherMissingSourceValuesLeaveFeedsIncomplete) {
  struct Case { const char* name; const char* definition; } cases[] = {
      {"g_no_cs", "gaussian_beam_pattern (frequency: ref(freq), taper_angle: 10, taper: -10)"},
      {"t_no_freq", "simple_tapered_pattern (coor_sys: ref(cs), taper_angle: 10, taper: sequence(-10, -10))"},
      {"t_no_cs", "simple_tapered_pattern (frequency: ref(freq), taper_angle: 10, taper: sequence(-10, -10))"},
      {"h_no_freq", "hertzian_dipole (coor_sys: ref(cs))"},
      {"h_no_cs", "hertzian_dipole (frequency: ref(freq))"},
      {"w_no_freq", "fundamental_mode_circular_waveguide (coor_sys: ref(cs), aperture_radius: 0.01 m)"},
      {"w_no_cs", "fundamental_mode_circular_waveguide (frequency: ref(freq), aperture_radius: 0.01 m)"},
  };
  std::string kob = "freq frequency (frequency_list: sequence(10 GHz))\ncs coor_sys ()\n";
  for (const Case& c : cases) kob += std::string(c.name) + " " + c.definition + "\n";
  const RunResult r = run(kob, "browse incomplete\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  for (const Case& c : cases) {
    const std::size_t at = r.out.find(std::string(" ") + c.name + " ");
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(line.find("incomplete"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vexil::runtest
