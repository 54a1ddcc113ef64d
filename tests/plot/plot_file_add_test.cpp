// Adding a plot to a plot file: the file then holds the old plot and the new
// one as one file of its kind (the new plot's lines after the old ones, one
// trailer at the end), built here from the files of two separate gets; a file
// of another form is refused and kept byte for byte; an add that fails part
// way, by a write error or a failing plot object, leaves the file as it was;
// and an add reads and writes as much on a file of 8 MB as on a small one.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "plot/plot_settings.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The text from the nth line on, and the text before it.
std::string from_line(const std::string& text, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = text.find('\n', at) + 1;
  return text.substr(at);
}
std::string before_last_lines(const std::string& text, int n) {
  std::size_t at = text.size();
  for (int k = 0; k <= n; ++k) at = text.rfind('\n', at - 1);
  return text.substr(0, at + 1);
}

class PlotFileAdd : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("vexil_plot_add_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = (dir / "p.plt").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    PlotTest::TearDown();
  }
  // Systems a and b, plot objects pa and pb, and (with more) the plot objects
  // m1 ... m<more> of a; settings s writing the plot file.
  void model(int more = 0) {
    std::string text =
        "a coor_sys ()\n"
        "b coor_sys (origin: struct(x: 2 m, y: 1 m, z: 0 m), x_axis: struct(x: 0, y: 1, z: 0), "
        "y_axis: struct(x: -1, y: 0, z: 0))\n"
        "pa coor_sys_plot (objects: sequence(ref(a)))\n"
        "pb coor_sys_plot (objects: sequence(ref(a), ref(b)))\n";
    for (int k = 1; k <= more; ++k) text += "m" + std::to_string(k) + " coor_sys_plot (objects: sequence(ref(a)))\n";
    text += "s plot_settings (file_name: \"" + file + "\")";
    ASSERT_EQ(load_objects(text), 0) << log_text();
  }
  // The file a get of the plot objects writes.
  std::string got(const std::string& command, const std::string& objects) {
    EXPECT_EQ(run_command("s " + command + " (plot_objects: sequence(" + objects + "))"), 0) << log_text();
    return bytes_of(file);
  }
  int add(const std::string& command, const std::string& objects) {
    return run_command("s " + command + " (plot_objects: sequence(" + objects + "))");
  }
  // The add in a child whose files may not grow beyond limit bytes (SIGXFSZ
  // ignored, as the program does): 0 when it was refused for the write, with
  // the writer's reason.
  int add_under_file_size_limit(const std::string& command, const std::string& objects, rlim_t limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit r{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &r);
      const int st = add(command, objects);
      const bool said = log_text().find("The plot file could not be written completely") != std::string::npos;
      ::_exit(st != 1 ? 3 : said ? 0 : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }
  std::filesystem::path dir;
  std::string file;
};

const char* const kA = "ref(pa)";
const char* const kB = "ref(pb), ref(pa)";

// The added file as the format has it, from the gets of the old plot (A) and
// the new one (B): DXF: A without its four trailer lines, then B after its 14
// header lines. xyz and ogl: A, then B after its first line; an ogl trailer
// ending A (a line of pen 50, also after an ogl add to an xyz file) goes over:
// an ogl add writes its own, an xyz add puts A's back at the end.
TEST_F(PlotFileAdd, AddedFileIsTheOldPlotThenTheNewOne) {
  model();
  struct Case {
    const char* base;      // get of A
    const char* add;       // add of B (and get of B for its lines)
    const char* get_b;
    bool cut_line_end;     // A's last line end removed by hand first
  };
  const Case cases[] = {
      {"get_xyz_plot", "add_xyz_plot", "get_xyz_plot", false},
      {"get_ogl_plot", "add_ogl_plot", "get_ogl_plot", false},
      {"obsolete_get_dxf_plot", "obsolete_add_dxf_plot", "obsolete_get_dxf_plot", false},
      {"get_ogl_plot", "add_xyz_plot", "get_xyz_plot", false},
      {"get_xyz_plot", "add_ogl_plot", "get_ogl_plot", false},
      {"get_xyz_plot", "add_xyz_plot", "get_xyz_plot", true},
      {"get_ogl_plot", "add_ogl_plot", "get_ogl_plot", true},
      {"obsolete_get_dxf_plot", "obsolete_add_dxf_plot", "obsolete_get_dxf_plot", true},
  };
  // What an add of b (of the kind of add) makes of the file base.
  auto joined = [](const std::string& base, const std::string& add, const std::string& b) {
    if (add.find("dxf") != std::string::npos) return before_last_lines(base, 4) + from_line(b, 14);
    const std::string last = base.substr(before_last_lines(base, 1).size());
    const bool ogl_trailer = last.size() == 93 && last.substr(84, 4) == "  50";
    const std::string kept = ogl_trailer ? before_last_lines(base, 1) : base;
    const std::string trailer = base.substr(kept.size());
    return kept + from_line(b, 1) + (add == "add_xyz_plot" ? trailer : std::string());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " then " + c.add + (c.cut_line_end ? ", no last line end" : ""));
    const std::string b = got(c.get_b, kB);
    std::string a = got(c.base, kA);
    const std::string expected = joined(a, c.add, b);
    if (c.cut_line_end) {
      a.pop_back();
      write_bytes(file, a);
    }
    ASSERT_EQ(add(c.add, kB), 0) << log_text();
    EXPECT_EQ(bytes_of(file), expected);
    // A second add goes after the first.
    ASSERT_EQ(add(c.add, kB), 0) << log_text();
    EXPECT_EQ(bytes_of(file), joined(expected, c.add, b));
  }
  // A file of the first line alone, without its line end.
  write_bytes(file, "KALMO-XYZ_PLOT-V3.0");
  const std::string b = got("get_ogl_plot", kB);
  write_bytes(file, "KALMO-XYZ_PLOT-V3.0");
  ASSERT_EQ(add("add_ogl_plot", kB), 0) << log_text();
  EXPECT_EQ(bytes_of(file), b);
}

// Files of another form: refused with the reason, and kept byte for byte.
TEST_F(PlotFileAdd, FileOfAnotherFormIsRefusedAndKept) {
  model();
  const std::string xyz = got("get_xyz_plot", kA);
  const std::string dxf = got("obsolete_get_dxf_plot", kA);
  const std::string vertex = "  0.100000E+01  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00"
                             "  0.000000E+00   2   0\n";
  const std::string labelled = "  0.100000E+01  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00"
                               "  0.000000E+00   2  -1\n";
  const char* const not_xyz = "The file is not a xyz- or ogl-plot file";
  const char* const not_dxf = "The file is not a dxf formatted 3d plot file";
  struct Case {
    const char* what;
    std::string bytes;
    const char* command;
    const char* refusal;
  };
  const Case cases[] = {
      {"empty file", "", "add_xyz_plot", not_xyz},
      {"another first line", "something else\n" + from_line(xyz, 1), "add_ogl_plot", not_xyz},
      {"last line cut in the middle", xyz + vertex.substr(0, 40), "add_xyz_plot", not_xyz},
      {"last vertex waits for its label", xyz + labelled, "add_xyz_plot", not_xyz},
      {"last line not text", xyz + "\x01\x02\x03\n", "add_ogl_plot", not_xyz},
      {"last line longer than any line", xyz + std::string(5000, '1') + "\n", "add_xyz_plot", not_xyz},
      {"a line inside not text", xyz.substr(0, xyz.find('\n') + 1) + "\x01\x02\n" + from_line(xyz, 1),
       "add_xyz_plot", not_xyz},
      {"a label inside longer than a label may be",
       xyz.substr(0, xyz.find('\n') + 1) + labelled + std::string(300, 'x') + "\n" + from_line(xyz, 1),
       "add_xyz_plot", not_xyz},
      {"DXF first line", "999\n" + from_line(dxf, 1), "obsolete_add_dxf_plot", not_dxf},
      {"DXF value of a coordinate not a number", before_last_lines(dxf, 4) + " 10\nnan\n" + dxf.substr(before_last_lines(dxf, 4).size()),
       "obsolete_add_dxf_plot", not_dxf},
      {"DXF lines not in pairs", before_last_lines(dxf, 4) + "999\n" + dxf.substr(before_last_lines(dxf, 4).size()),
       "obsolete_add_dxf_plot", not_dxf},
      {"DXF without trailer", before_last_lines(dxf, 4), "obsolete_add_dxf_plot", not_dxf},
      {"DXF trailer cut", dxf.substr(0, dxf.size() - 2), "obsolete_add_dxf_plot", not_dxf},
      {"DXF lines after the trailer", dxf + "  0\n", "obsolete_add_dxf_plot", not_dxf},
      {"DXF read as xyz", dxf, "add_xyz_plot", not_xyz},
      {"xyz read as DXF", xyz, "obsolete_add_dxf_plot", not_dxf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(file, c.bytes);
    EXPECT_EQ(add(c.command, kB), 1);
    EXPECT_THAT(log_text(), HasSubstr(c.refusal));
    EXPECT_EQ(bytes_of(file), c.bytes);
    EXPECT_EQ(core::kal_unit_of_file(file), -1);
  }
  // A file the run wrote, changed since by someone else (its size kept): checked whole again.
  std::string changed = got("get_xyz_plot", kA);
  const std::size_t inside = changed.find("E+00", changed.size() / 2);
  ASSERT_NE(inside, std::string::npos);
  changed[inside] = '#';
  write_bytes(file, changed);
  EXPECT_EQ(add("add_xyz_plot", kB), 1);
  EXPECT_EQ(bytes_of(file), changed);
  // A label line is a good last line.
  write_bytes(file, xyz + labelled + "x axis\n");
  EXPECT_EQ(add("add_xyz_plot", kB), 0) << log_text();
}

// A write that fails (the file-size limit) early in the drawing, in the
// drawing's last buffer, or with the trailer only to go: the file stays as it
// was, its trailer whole. Forty plot objects fill more than one write buffer.
TEST_F(PlotFileAdd, FailedWriteLeavesTheFileAsItWas) {
  model(40);
  std::string many;
  for (int k = 1; k <= 40; ++k) many += std::string(k > 1 ? ", " : "") + "ref(m" + std::to_string(k) + ")";
  const char* const modes[][2] = {{"get_xyz_plot", "add_xyz_plot"},
                                  {"get_ogl_plot", "add_ogl_plot"},
                                  {"obsolete_get_dxf_plot", "obsolete_add_dxf_plot"}};
  for (const auto& mode : modes) {
    for (const std::string& objects : {std::string(kB), many}) {
      const std::string old = got(mode[0], kA);
      ASSERT_EQ(add(mode[1], objects), 0) << log_text();
      const off_t whole = static_cast<off_t>(bytes_of(file).size());  // the file after the add
      const off_t grown = whole - static_cast<off_t>(old.size());
      ASSERT_GT(grown, 100);
      for (const off_t limit : {static_cast<off_t>(old.size()) + 1, static_cast<off_t>(old.size()) + grown / 2,
                                whole - 10}) {
        SCOPED_TRACE(std::string(mode[1]) + " growing the file by " + std::to_string(grown) +
                     " bytes, limit " + std::to_string(whole - limit) + " bytes short");
        write_bytes(file, old);
        EXPECT_EQ(add_under_file_size_limit(mode[1], objects, static_cast<rlim_t>(limit)), 0);
        EXPECT_EQ(bytes_of(file), old);
      }
    }
  }
}

// The drawing hook of the plot objects: the second plot object fails after it drew.
PlotObjectHooks installed;
int drawings = 0;
int second_fails(const std::string& cls, int slot, int& status) {
  const int rc = installed.get_3d_plot(cls, slot, status);
  return ++drawings == 2 ? 1 : rc;
}

TEST_F(PlotFileAdd, FailedPlotObjectLeavesTheFileAsItWas) {
  model();
  installed = d3_plot_plot_objects();
  struct Restore {
    ~Restore() { d3_plot_install_plot_objects(installed); }
  } restore;
  for (const auto& mode : {std::pair<const char*, const char*>{"get_xyz_plot", "add_xyz_plot"},
                           {"get_ogl_plot", "add_ogl_plot"},
                           {"obsolete_get_dxf_plot", "obsolete_add_dxf_plot"}}) {
    SCOPED_TRACE(mode.second);
    const std::string old = got(mode.first, kA);
    PlotObjectHooks failing = installed;
    failing.get_3d_plot = &second_fails;
    d3_plot_install_plot_objects(failing);
    drawings = 0;
    EXPECT_EQ(add(mode.second, kB), 1);
    d3_plot_install_plot_objects(installed);
    EXPECT_EQ(drawings, 2);
    EXPECT_THAT(log_text(), HasSubstr("Error in plot"));
    EXPECT_EQ(bytes_of(file), old);
    EXPECT_EQ(core::kal_unit_of_file(file), -1);
  }
}

// Bytes this process has read and written through the system so far.
struct Io {
  long long read = -1, written = -1;
};
Io io_now() {
  Io io;
  std::ifstream in("/proc/self/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") io.read = value;
    if (key == "wchar:") io.written = value;
  }
  return io;
}

// An add onto a file of 8 MB that the run wrote reads and writes what it
// reads and writes onto a small one (the file is not read or written again as
// a whole).
TEST_F(PlotFileAdd, CostOfAnAddDoesNotGrowWithTheFile) {
  if (io_now().read < 0) GTEST_SKIP() << "no /proc/self/io";
  model();
  const std::string vertex = "  0.100000E+01  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00"
                             "  0.000000E+00   2   0\n";
  struct Case {
    const char* get;
    const char* add;
  };
  const Case cases[] = {{"get_xyz_plot", "add_xyz_plot"},
                        {"get_ogl_plot", "add_ogl_plot"},
                        {"obsolete_get_dxf_plot", "obsolete_add_dxf_plot"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    const std::string small = got(c.get, kA);
    std::string big = small;
    if (std::string(c.get) == "obsolete_get_dxf_plot") {
      std::string pair = "999\nfiller\n";
      std::string body;
      for (int k = 0; k < 800000; ++k) body += pair;
      big = before_last_lines(small, 4) + body + small.substr(before_last_lines(small, 4).size());
    } else {
      std::string body;
      for (int k = 0; k < 90000; ++k) body += vertex;
      big = small.substr(0, small.find('\n') + 1) + body + from_line(small, 1);
    }
    ASSERT_GT(big.size(), 8000000u);
    // A file the run did not write is checked whole by its first add; the
    // adds after it cost the same on either file.
    Io cost[2];
    for (int k = 0; k < 2; ++k) {
      write_bytes(file, k == 0 ? small : big);
      ASSERT_EQ(add(c.add, kB), 0);
      const Io before = io_now();
      ASSERT_EQ(add(c.add, kB), 0);
      const Io after = io_now();
      cost[k] = {after.read - before.read, after.written - before.written};
    }
    // The first line is read through one read buffer (64 KiB): the most the
    // larger file may cost more; the whole file is 8 MB.
    EXPECT_LT(cost[1].read - cost[0].read, 70000) << cost[0].read << " " << cost[1].read;
    // The lines of the log and result files may differ in a digit (the task number).
    EXPECT_LT(std::llabs(cost[1].written - cost[0].written), 4096) << cost[0].written << " " << cost[1].written;
  }
}

}  // namespace
}  // namespace vexil::plot::test
