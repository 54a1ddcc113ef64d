// End-to-end runs of vexil9 with PO objects: an object file with a reflector, a
// frequency and PO objects gives the golden echo lines; a method with blanks is
// refused with exit status 1; an object with a scatterer but no frequency is
// incomplete without an error (the golden run holds one); the commands that
// compute currents answer that they are not available yet, status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class PoRun : public RunFolderTest {
 protected:
  PoRun() : RunFolderTest("po_run") {}
  RunResult run(const std::string& kob, const std::string& more = "") {
    folder_.write("po.kob", kob);
    folder_.write("run.cmf", "files read all po.kob\n" + more + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(PoRun, EchoLinesMatchTheGoldenFile) {
  const RunResult r = run(read_file(data_ / "po_objects.kob"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  const std::string out = folder_.read("vexil.out");
  const auto from = out.find("  Reading kob-file: po.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data_ / "po_objects.golden"));
}

TEST_F(PoRun, MethodWithBlanksIsRefused) {
  const RunResult r = run(read_file(data_ / "po_objects.kob") +
                          "bad po_single_face_scatterer(frequency: ref(freq), scatterer: ref(main), "
                          "method: \"po plus ptd\")\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "Invalid specification of attribute method")) << r.out;
}

TEST_F(PoRun, ComputingCommandsAreNotAvailableYet) {
  // Without the incomplete object, which would stop every command of the run.
  std::string kob = read_file(data_ / "po_objects.kob");
  kob = kob.substr(0, kob.find("later  po_single_face_scatterer"));
  kob += "pw plane_wave(frequency: ref(freq), coor_sys: ref(cs), aperture_radius: 1 m)\n";
  const RunResult r = run(kob, "command object po_only get_composite_currents (source: sequence(ref(pw)))\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_FALSE(contains(r.out, "incomplete objects")) << r.out;
  EXPECT_TRUE(contains(r.out, "is not available in this build")) << r.out;
  EXPECT_TRUE(contains(r.out, "The 'get_composite_currents' command failed due to errors.")) << r.out;
  EXPECT_EQ(r.exit_status, 1) << r.out;
  const std::string out = folder_.read("vexil.out");
  EXPECT_TRUE(contains(out, "----- TASK No. 1 -----")) << out;
  EXPECT_TRUE(contains(out, " Source : pw\n")) << out;
}

}  // namespace
}  // namespace vexil::runtest
