// End-to-end runs of vexil9 with a single_reflector_gtd object: a feed, a
// paraboloid with a centre hole and a cut give the golden echo lines and a
// cut file, the same on one thread and on all; with every ray off the warning
// comes once per task and the cut stays zero; a plane wave as the GTD source
// ends the run with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class GtdRun : public RunFolderTest {
 protected:
  GtdRun() : RunFolderTest("gtd_run") {}
  RunResult run(const std::string& kob, const std::string& more, const std::string& exe = "") {
    folder_.write("gtd.kob", kob);
    folder_.write("run.cmf", "files read all gtd.kob\n" + more + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path(), "", 60, exe);
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  const std::string cut_ = "command object pattern get_field (source: sequence(ref(rays)))\n";
};

TEST_F(GtdRun, EchoLinesAndTheSameCutOnOneThreadAndOnAll) {
  const std::string kob = read_file(data_ / "gtd_objects.kob");
  const RunResult all = run(kob, cut_);
  ASSERT_FALSE(all.timed_out);
  EXPECT_EQ(all.exit_status, 0) << all.out;
  EXPECT_FALSE(contains(all.out, "ERROR")) << all.out;
  const std::string out = folder_.read("vexil.out");
  const auto from = out.find("  Reading kob-file: gtd.kob");
  const auto to = out.find(" ----- TASK");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data_ / "gtd_echo.golden"));
  const std::string all_cut = folder_.read("pattern.cut");
  EXPECT_TRUE(contains(all_cut, "Field data in cuts")) << all_cut;
  EXPECT_FALSE(contains(all_cut, "NaN")) << all_cut;
  EXPECT_EQ(count_of(all_cut, "\n"), 2 * (161 + 2));
  // The runner clears OMP_NUM_THREADS for its child: a wrapper sets it to 1.
  folder_.write("one_thread.sh", "#!/bin/sh\nOMP_NUM_THREADS=1 exec \"" + vexil9_exe() + "\" \"$@\"\n");
  fs::permissions(folder_.path() / "one_thread.sh", fs::perms::owner_all);
  fs::remove(folder_.path() / "pattern.cut");
  const RunResult one = run(kob, cut_, folder_.file("one_thread.sh"));
  EXPECT_EQ(one.exit_status, 0) << one.out;
  EXPECT_TRUE(contains(one.out, " found 1 CPU core")) << one.out;
  EXPECT_EQ(folder_.read("pattern.cut"), all_cut);
}

TEST_F(GtdRun, AllRaysOffWarnsOncePerTask) {
  std::string kob = read_file(data_ / "gtd_objects.kob");
  for (const char* word : {"go        : on", "gtd       : on", "direct    : on"}) {
    const auto at = kob.find(word);
    ASSERT_NE(at, std::string::npos);
    kob.replace(at + std::string(word).size() - 2, 2, "off");
  }
  const RunResult r = run(kob, "command object pattern get_field (source: sequence(ref(rays), ref(rays)))\n" + cut_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  // Once in each of the two tasks (the first asks the object twice), then in
  // the summary of warnings at the end.
  const std::string warning = " WARNING: Message from object rays:\n No direct, GO or GTD rays selected. No field calculated.\n";
  EXPECT_EQ(count_of(r.out, warning), 2) << r.out;
  EXPECT_TRUE(contains(r.out, " INFO: 4 WARNINGS ENCOUNTERED.")) << r.out;
  const std::string cut = folder_.read("pattern.cut");
  EXPECT_TRUE(contains(cut, "  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00")) << cut;
  EXPECT_FALSE(contains(cut.substr(cut.find('\n', cut.find('\n') + 1)), "E-")) << cut;
}

TEST_F(GtdRun, APlaneWaveSourceIsAFatalError) {
  std::string kob = read_file(data_ / "gtd_objects.kob");
  kob += "pw plane_wave (frequency: ref(freq), coor_sys: ref(global), aperture_radius: 1 m)\n"
         "waves single_reflector_gtd (frequency: ref(freq), source: ref(pw), reflector: ref(main), go: on)\n";
  const RunResult r = run(kob, "command object pattern get_field (source: sequence(ref(waves)))\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "Illegal source specified in the GTD object. Only feeds are allowed.")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
