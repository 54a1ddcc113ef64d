// End-to-end runs of vexil9 whose cut or grid file cannot be written whole (a
// file-size limit): the refusal names the file and gives the system's reason.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

// A feed and a cut and a grid of its field, each some hundreds of kilobytes.
const std::string kModel =
    "freq frequency (frequency_list: sequence(12 GHz))\n"
    "glob coor_sys ()\n"
    "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: 30,\n"
    "  taper: sequence(-12, -12))\n"
    "cut spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -180, end: 180, np: 2001),\n"
    "  phi_range: struct(start: 0, end: 90, np: 3), file_name: \"c.cut\")\n"
    "grid spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 101),\n"
    "  y_range: struct(start: -0.1, end: 0.1, np: 101), file_name: \"g.grd\")\n";

// The run's files may grow to 50 KiB (the shell's "ulimit -f 50").
void small_file_size_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
  limit.rlim_cur = 50 * 1024;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
}

class FieldFileWriteReasons : public RunFolderTest {
 protected:
  FieldFileWriteReasons() : RunFolderTest("write_reasons") {}
};

TEST_F(FieldFileWriteReasons, AWriteThatFailsSaysWhy) {
  folder_.write("model.kob", kModel);
  struct Row {
    const char* object;
    const char* file;
  } rows[] = {{"cut", "c.cut"}, {"grid", "g.grd"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.object);
    folder_.write("run.cmf", std::string("files read all model.kob\ncommand object ") + row.object +
                                 " get_field (source: sequence(ref(feed)))\nquit\n");
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 0, small_file_size_limit);
    const RunResult r = child.finish(120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, std::string(" Error while writing to file: ") + row.file +
                                    "\n Reason: File too large\n"))
        << r.out;
    EXPECT_TRUE(contains(folder_.read("vexil.log"), "Reason: File too large")) << folder_.read("vexil.log");
    EXPECT_FALSE(folder_.exists(row.file));
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vexil::runtest
