// End-to-end: the output-file summary's thousandth entry costs what its
// first does. A run adds an entry for each of two thousand cuts; the bytes
// the program has read (its own accounting in /proc, read by a shell command
// of the run) grow as much over 100 cuts late in the run as over 100 early.
#include <gtest/gtest.h>

#include <expat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const char* const kModel =
    "freq  frequency (frequency_list: sequence(10 GHz))\n"
    "cs    coor_sys ()\n"
    "feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs),\n"
    "      taper_angle: 30, taper: sequence(-12, -12))\n"
    "cut_a  spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 7),\n"
    "       phi_range: struct(start: 0, end: 90, np: 2))\n";

// The rchar figure of an accounting text of /proc/<pid>/io; -1 when absent.
long long bytes_read(const std::string& io) {
  const std::size_t at = io.find("rchar:");
  return at == std::string::npos ? -1 : std::stoll(io.substr(at + 6));
}

// The number of File elements of a well-formed summary; -1 when it is not.
int file_entries(const std::string& xml) {
  int files = 0;
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &files);
  XML_SetStartElementHandler(p, [](void* data, const XML_Char* name, const XML_Char**) {
    if (std::string(name) == "File") ++*static_cast<int*>(data);
  });
  const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok ? files : -1;
}

class SummaryEntryCost : public RunFolderTest {
 protected:
  SummaryEntryCost() : RunFolderTest("summary_cost") {}
};

TEST_F(SummaryEntryCost, BytesReadPerEntryDoNotGrowWithTheEntriesBefore) {
  if (!fs::exists("/proc/self/io")) GTEST_SKIP() << "no /proc/<pid>/io";
  const std::string cut = "command object cut_a get_field (source: sequence(ref(feed)))\n";
  auto cuts = [&cut](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += cut;
    return text;
  };
  // The shell's parent is the program.
  auto note = [](const char* name) { return std::string("system cat /proc/$PPID/io > ") + name + "\n"; };
  folder_.write("model.kob", kModel);
  folder_.write("run.cmf", "write_output_file_summary s.xml\nfiles read all model.kob\n" + cuts(10) +
                               note("io_1") + cuts(100) + note("io_2") + cuts(1890) + note("io_3") + cuts(100) +
                               note("io_4") + "quit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 240);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const long long at[4] = {bytes_read(folder_.read("io_1")), bytes_read(folder_.read("io_2")),
                           bytes_read(folder_.read("io_3")), bytes_read(folder_.read("io_4"))};
  for (long long v : at) ASSERT_GE(v, 0);
  const long long early = at[1] - at[0], late = at[3] - at[2];
  // The command file is read in blocks: a block more or less late in the run.
  EXPECT_LE(late, early + 16 * 1024) << "early " << early << ", late " << late;
  EXPECT_EQ(file_entries(folder_.read("s.xml")), 2101);
}

}  // namespace
}  // namespace vexil::runtest
