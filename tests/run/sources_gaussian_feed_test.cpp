// End-to-end runs of vexil9 with Gaussian beams: a beam without a frequency
// object, or with a taper angle outside (0, 180), is refused with exit status 1.
#include <gtest/gtest.h>

#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

class GaussianFeedRun : public RunFolderTest {
 protected:
  GaussianFeedRun() : RunFolderTest("gaussian_feed_run") {}
  RunResult run(const std::string& kob) {
    folder_.write("feeds.kob", kob);
    folder_.write("run.cmf", "files read all feeds.kob\nquit\n");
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

}  // namespace
}  // namespace vexil::runtest
