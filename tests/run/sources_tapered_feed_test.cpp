// End-to-end runs of vexil9 with tapered feeds: an object file with a
// frequency, a coordinate system and feeds gives the golden echo lines; taper
// angles outside (0, 180) and unknown words are refused with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Each run puts the given object text in feeds.kob and reads it through a fixed two-line command
// file, so runs differ only in the text handed to run(). Messages and exit status come back in the
// RunResult, while the echo stays in the folder's vexil.out.
class TaperedFeedRun : public RunFolderTest {
 protected:
  TaperedFeedRun() : RunFolderTest("tapered_feed_run") {}
  RunResult run(const std::string& kob) {
    folder_.write("feeds.kob", kob);
    folder_.write("run.cmf", "files read all feeds.kob\nquit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
};

TEST_F(TaperedFeedRun, EchoLinesMatchTheGoldenFile) {
  const fs::path data = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  const RunResult r = run(read_file(data / "tapered_feeds.kob"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
  const std::string out = folder_.read("vexil.out");
  // The slice stops before the total time, which differs from run to run and cannot be in a golden
  // file. The file name sought here must match the one run() writes.
  const auto from = out.find("  Reading kob-file: feeds.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data / "tapered_feeds.golden"));
}

TEST_F(TaperedFeedRun, RefusedInput) {
  // The angles 0 and 180 are themselves refused, so both limits are exclusive. The last two cases
  // use a valid angle of 20, which leaves the unknown word as the only cause of refusal.
  struct Case { const char* attributes; const char* text; } cases[] = {
      {"taper_angle: 0, taper: sequence(-10, -10)", "Taper angle must be greater than zero in object:"},
      {"taper_angle: 180, taper: sequence(-10, -10)", "Taper angle must be lesser than 180 in object:"},
      {"taper_angle: 20, taper: sequence(-10, -10), polarisation: diagonal", "Wrong polarisation definition"},
      {"taper_angle: 20, taper: sequence(-10, -10), far_forced: always", "Wrong far_forced definition"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string("freq frequency (frequency_list: sequence(10 GHz))\ncs coor_sys ()\n"
                                        "f simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs), ") +
                            c.attributes + ")\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.attributes << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Message from object f:\n")) << r.out;
    // The added space and newline tie the text to the end of an output line, so a longer message
    // that merely begins the same way does not match.
    EXPECT_TRUE(contains(r.out, std::string(" ") + c.text + "\n")) << c.attributes << "\n" << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
