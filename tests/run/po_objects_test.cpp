// End-to-end runs of vexil9 with PO objects: an object file with a reflector, a
// frequency and PO objects gives the golden echo lines; a method with blanks is
// refused with exit status 1; an object with a scatterer but no frequency is
// incomplete without an error (the golden run holds one); the PO classes
// without a module, and the old names of two of them, are refused;
// "get_composite_currents" on a focus-fed paraboloid gives the golden task lines.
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

// The PO classes without a module of their own, and the old class names read
// as two of them, are known classes whose objects cannot be created: the read
// fails with the class refusal, not with a foreign object that is skipped.
TEST_F(PoRun, ClassesWithoutAModuleAreRefused) {
  const std::string model = read_file(data_ / "po_objects.kob");
  for (const char* cls : {"po_multi_face_scatterer", "po_aperture_in_screen", "po_polygonal_struts",
                          "strut_analysis_circ_cross", "po_lens", "po_general", "babinet_po",
                          "polygonal_struts_po"}) {
    const RunResult r = run(model + "p5 " + cls + " (frequency: ref(freq), scatterer: ref(main))\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << cls << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Message from object p5:\n Illegal class name\n")) << cls << r.out;
    EXPECT_TRUE(contains(r.out, "The kob-file has not been read!")) << cls << r.out;
    EXPECT_FALSE(contains(r.out, "Foreign object")) << cls << r.out;
  }
}

TEST_F(PoRun, CompositeCurrentsOfAFocusFedParaboloid) {
  // Without grid counts (the convergence sets them) no point is computed: the
  // zero-points warning, a power of 1e-20 and a spill-over of 200 dB.
  folder_.write("po.kob", read_file(data_ / "po_currents.kob"));
  folder_.write("run.cmf", "files read all po.kob\n"
                           "command object po_main get_composite_currents (source: sequence(ref(feed)))\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_TRUE(contains(r.out, " WARNING: Message from object po_main:\n"
                              " No currents calculated (The number of PO/PTD points is zero).\n"
                              " Please enable the automatic convergence procedure in the Get Currents\n"
                              " command or check if the source produces zero field everywhere.\n"))
      << r.out;
  const std::string out = folder_.read("vexil.out");
  EXPECT_TRUE(contains(out, " ----- TASK No. 1 -----")) << out;
  const auto from = out.find(" po_main get_composite_currents");
  const auto to = out.find(" ----- END OF TASKS");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data_ / "po_currents.golden"));
  // The temporary currents file is gone at the end of the run.
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    EXPECT_NE(entry.path().filename().string().rfind("tmp_", 0), 0u) << entry.path();
  }
}

TEST_F(PoRun, CutOfAPoObjectReadsItsStoredCurrents) {
  // The whole road: currents (none yet without grid counts), then a cut with the
  // PO object as its source, which reads the currents file back.
  folder_.write("po.kob", read_file(data_ / "po_currents.kob") +
                              "pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, "
                              "end: 10, np: 5), phi_range: struct(start: 0, end: 90, np: 2), polarisation: linear)\n");
  folder_.write("run.cmf", "files read all po.kob\n"
                           "command object po_main get_composite_currents (source: sequence(ref(feed)))\n"
                           "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  const std::string out = folder_.read("vexil.out");
  EXPECT_TRUE(contains(out, " Control values found in the file:\n")) << out;
  EXPECT_TRUE(contains(out, "   No. of frequencies: 1\n")) << out;
  EXPECT_TRUE(contains(out, " Frequency number  1 :  10.000 GHz\n")) << out;
  EXPECT_TRUE(contains(out, "   Face No.      PO1       PO2     Partitions\n")) << out;
  const std::string cut = folder_.read("pattern.cut");
  EXPECT_TRUE(contains(cut, "Field data in cuts")) << cut;
  EXPECT_FALSE(contains(cut, "NaN")) << cut;
}

}  // namespace
}  // namespace vexil::runtest
