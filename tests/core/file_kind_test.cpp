// File-kind detection: one table of small files (cut and grid files of the
// field writers, hand-made headers at the flag limits, the measurement
// formats, spherical-wave and EDI files), and the report of the "type" word.
#include "core/file_kind.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/answer_sink.hpp"
#include "core/file_units.hpp"
#include "core/lsi_capture.hpp"
#include "core/run_state.hpp"

namespace vexil::core {
namespace {

namespace fs = std::filesystem;

// Checks that file kinds are recognised from content, by writing small texts to a temporary
// directory and passing their paths to the detection functions. Sample files come from the test
// data and are read as bytes, while the other texts are built in the tests. One table covers the
// field formats with their two usage flags, another covers object and command files. The report
// test runs prg_file_type once for the console and once for an answer sink, and it has to switch
// the shared run state back after the second run.
std::string fixture(const std::string& name) {
  std::ifstream in(fs::path(VEXIL_TEST_DATA) / "core" / "data" / "file_kinds" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An EDI document with the given lines inside its declarations.
std::string edi(const std::string& version_line, const std::string& body) {
  // The version line is a parameter so that a test can leave it out; an empty one leaves a blank
  // line. The body must bring its own line ends, because the closing tag follows it directly.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EDI>\n" + version_line +
         "\n<Declarations>\n" + body + "</Declarations>\n</EDI>\n";
}
const std::string kVersion = "  <Version>EDI Version 2.1</Version>";

// The directory name holds the process id and the test name, so tests running side by side keep
// their files apart.
class FileKind : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vexil_kinds_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string put(const std::string& name, const std::string& text) const {
    const fs::path p = dir_ / name;
    // Binary mode keeps the line ends as given, and the temporary stream closes here, so the file
    // is complete when its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(FileKind, TableOfSmallFiles) {
  const std::string six_header = "cut\n 0.0 1.0 3 0.0 1 1\n 1 2 3 4\n";
  const std::string grid_kind_2 =
      "++++\n 1\n 1 1 2 2\n 0 0\n -1 -1 1 1\n 2 2 0\n 1 2 3 4\n 1 2 3 4\n 1 2 3 4\n 1 2 3 4\n";
  // The line that announces the data comes twice, in different letter case and with a text line
  // between, and the file must still be recognised.
  const std::string nsi2000 =
      "NSI2000 Far-Field Listing\nSelected Beam: 1\nPhi Axis: -180 to 180, Frequency: 10 GHz\n"
      "--------------------\nheader\nPol Data Starts On Next Line\nignored\n"
      "pol data starts on next line\n -180.0, -90.0, -32.5, 12.25\n";
  const std::string mi3000 =
      "MI-3000 text file\nFileName: dish.dat\nStep: 0.5\nScan: azimuth\nDATA_START\n"
      " -10.0 0.0 -31.0 45.0\n";
  const std::string swe =
      "Spherical-wave coefficients\nfeed horn\n 37 72 10 5\nrecord\n 1 2 3 4 5\n 1 2 3 4 5\n"
      "text\ntext\n 0 1.0\n 0.1 0.2 0.3 0.4\n";
  // The Variable element is left open, so documents built from this are not well-formed XML and
  // must be recognised all the same.
  const std::string far_vars =
      "  <Variable Name=\"pattern\" Class=\"Field:Far\">\n"
      "    <Component Name=\"ProjectionComponents:Spherical\"/>\n";
  // Kinds 21 and 22 are near-field and far-field cuts, 23 and 24 the grids, 25 a spherical-wave
  // file, 31 to 33 the EDX forms, 41 and 42 the two measurement formats, and 99 anything else. The
  // status is 0 in every row, so an unrecognised text is a normal answer and not an error.
  const struct {
    const char* what;
    std::string text;
    int kind;
    bool direct, interpolation;
    int status;
  } rows[] = {
      {"empty file", "", 99, false, false, 0},
      // Written by the cut writer: polarisation 2, polar cuts from -20 to 0.
      {"far-field cut of the writer", fixture("writer_far.cut"), 22, false, true, 0},
      {"near-field cut of the writer", fixture("writer_near.cut"), 21, false, true, 0},
      {"header of six numbers", six_header, 22, true, true, 0},
      {"polar cut 0..180", "c\n 0.0 1.0 181 0.0 1 1 2\n 0 0 1 0\n", 22, true, true, 0},
      {"polar cut -180..180", "c\n -180.0 1.0 361 0.0 1 1 2\n 0 0 1 0\n", 22, true, true, 0},
      {"polar cut 10..190", "c\n 10.0 1.0 181 0.0 1 1 2\n 0 0 1 0\n", 22, false, true, 0},
      {"polarisation code 4", "c\n 0.0 1.0 181 0.0 4 1 2\n 0 0 1 0\n", 22, false, false, 0},
      {"conical cut 0..180", "c\n 0.0 1.0 181 0.0 1 2 2\n 0 0 1 0\n", 22, false, true, 0},
      {"cut without its first point", "c\n 0.0 1.0 181 0.0 1 1 2\n 0 0 1\n", 99, false, false, 0},
      {"cut with cut type 3", "c\n 0.0 1.0 181 0.0 1 3 2\n 0 0 1 0\n", 99, false, false, 0},
      // Written by the grid writer: polarisation 1, grid kind 1.
      {"far-field grid of the writer", fixture("writer_far.grd"), 24, false, true, 0},
      {"near-field grid of the writer", fixture("writer_near.grd"), 23, false, true, 0},
      {"grid kind 2", grid_kind_2, 24, false, false, 0},
      {"limit flag 1, empty first row", "++++\n 1\n 1 1 2 1\n 0 0\n -1 -1 1 1\n 3 2 1\n 1 0\n", 24,
       false, true, 0},
      {"grid with a real count", "++++\n 1\n 1.5 1 2 1\n", 99, false, false, 0},
      {"NSI2000 with capitals", nsi2000, 41, false, false, 0},
      {"MI3000", mi3000, 42, false, false, 0},
      {"spherical-wave file", swe, 25, false, false, 0},
      {"EDX far field, theta-phi", edi(kVersion, far_vars + "    <Axis Class=\"ScanRange:ThetaPhi\"/>\n"),
       31, true, true, 0},
      {"EDX far field, theta-phi then uv",
       edi(kVersion, far_vars + "  <A Class=\"ScanRange:ThetaPhi\"/>\n  <A Class=\"ScanRange:UV\"/>\n"),
       31, false, true, 0},
      {"EDX near field", edi(kVersion, "  <Variable Name=\"nf\" Class=\"Field:Near\">\n"), 32, false,
       false, 0},
      {"EDX spherical-wave expansion",
       edi(kVersion, "  <Variable Name=\"q\" Class=\"Field:SphericalWaveExpansion\">\n"), 33, false, false, 0},
      {"EDI without version line", edi("", far_vars + "  <A Class=\"ScanRange:ThetaPhi\"/>\n"), 99, false,
       false, 0},
      {"EDI without field variable", edi(kVersion, "  <Variable Name=\"x\" Class=\"Other\">\n"), 99,
       false, false, 0},
  };
  int n = 0;
  for (const auto& r : rows) {
    // The files share one extension and differ in a running number, so the name gives no hint of
    // the kind.
    const std::string file = put("f" + std::to_string(++n) + ".dat", r.text);
    int kind = -7, status = -7;
    // Both flags start as true, so a row that expects false proves that the call has cleared them.
    bool direct = true, interpolation = true;
    kal_file_return_type(file, kind, direct, interpolation, status);
    EXPECT_EQ(kind, r.kind) << r.what;
    EXPECT_EQ(direct, r.direct) << r.what;
    EXPECT_EQ(interpolation, r.interpolation) << r.what;
    EXPECT_EQ(status, r.status) << r.what;
    // A unit number of -1 means that no unit holds the file any more. Without the close, units
    // would pile up over the rows of the table.
    EXPECT_EQ(kal_unit_of_file(file), -1) << r.what;  // closed again
  }
}

TEST_F(FileKind, MissingFile) {
  int kind = 0, status = 0;
  bool direct = true, interpolation = true;
  kal_file_return_type((dir_ / "nothing.cut").string(), kind, direct, interpolation, status);
  // A file that cannot be opened gives kind -1 and status 1, which sets it apart from an
  // unrecognised one with kind 99 and status 0. The flags are cleared here too.
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(direct);
  EXPECT_FALSE(interpolation);
}

TEST_F(FileKind, ReportOnTheConsoleAndToTheFrontEnd) {
  const std::string polar = put("polar.cut", "c\n 0.0 1.0 181 0.0 1 1 2\n 0 0 1 0\n");
  // This text matches no format and stands for the OTHER row; it holds no wave coefficients.
  const std::string swe = put("none.txt", "just text\n");
  const struct {
    std::string file;
    std::string console;  // terminal line
    std::string record;   // front-end answer, trailing blanks removed
  } rows[] = {
      {polar, " INFO: File type is KALMO_CUT_FAR_FIELD", "KALMO_CUT_FAR_FIELD SWE_DIRECT"},
      {swe, " INFO: File type is OTHER", "OTHER SWE_IMPOSSIBLE"},
      {(dir_ / "missing").string(), " INFO: File type is Error", "Error"},
  };
  for (const auto& r : rows) {
    {
      // The capture lives in a block of its own, so it is gone before the same report is sent to
      // the sink.
      test::LsiCapture cap;
      prg_file_type(r.file);
      EXPECT_EQ(test::split_lines(cap.term_text()).at(0), r.console) << r.file;
      EXPECT_EQ(lsi_threshold_screen, 1);
    }
    BufferAnswerSink sink;
    set_answer_sink(&sink);
    // These globals choose the route of the answer. They are put back before the checks, and the
    // sink is unset while it still exists, since the pointer to this local object must not outlive
    // the loop pass.
    lsi_background = true;
    chan_waiting_data = false;
    prg_file_type(r.file);
    lsi_background = false;
    set_answer_sink(nullptr);
    // The report itself must raise this flag, which was cleared before the call. It is cleared
    // again for the next file.
    EXPECT_TRUE(chan_waiting_data) << r.file;
    chan_waiting_data = false;
    std::string record = r.record;
    // The answer has a fixed length of 50 characters, so "Error" is followed by 45 blanks.
    record.resize(50, ' ');
    EXPECT_EQ(std::string(sink.buffer.begin(), sink.buffer.end()), record) << r.file;
  }
}

}  // namespace
}  // namespace vexil::core

namespace vexil::core {
namespace {

// Object and command files among other texts: the result and log files of a
// run, prose and near misses are neither.
TEST_F(FileKind, ObjectAndCommandFilesOfThisSystem) {
  // A small definition of three commands stands in for the shipped one. The command rows depend on
  // it: a first word such as FILES or QUIT counts because it is defined here.
  const std::string definitions = put("vexil.cmd", "# commands\nFILES READ ALL\nCOMMAND OBJECT\nQUIT\n");
  const struct {
    const char* name;
    std::string text;
    int kind;
  } rows[] = {
      {"empty.kob", "", kFileKindUnknown},
      {"one.kob", "cs  coor_sys ()\n", kFileKindObjectFile},
      {"lines.kob", "// model\n/* a /* nested */ note */\nglobal_cs  coor_sys\n(\n)\n", kFileKindObjectFile},
      {"attr.kob", "freq frequency (frequency_list : sequence(30 GHz))\n", kFileKindObjectFile},
      {"split.kob", "f.1 frequency\n  // the list\n  (\n  frequency_list: sequence(1 GHz))\n",
       kFileKindObjectFile},
      {"prose.txt", "Some notes (about it): none\n", kFileKindUnknown},
      {"no_class.txt", "name (a: 1)\n", kFileKindUnknown},
      {"in_comment.txt", "/* cs coor_sys () */\n", kFileKindUnknown},
      {"run.cmf", "# run\n// the model\n\n  files read all model.kob\nquit\n", kFileKindCommandFile},
      {"quit.cmf", "QUIT\n", kFileKindCommandFile},
      {"custom.cmf", "Customize directory sub\n", kFileKindCommandFile},
      {"abbrev.txt", "fil read all model.kob\n", kFileKindUnknown},
      {"later.txt", "results\nquit\n", kFileKindUnknown},
      {"vexil.out", "\n\n                                   V E X I L 9\n  COMMAND OBJECT x\n",
       kFileKindUnknown},
      {"vexil.log", "\n VEXIL version 10.3.0 (Linux x86 64-bit)\n\n ERROR: x\n", kFileKindUnknown},
      {"cut.cut", fixture("writer_far.cut"), kFileKindUnknown},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kal_file_run_input_kind(put(r.name, r.text), definitions), r.kind);
  }
  EXPECT_EQ(kal_file_run_input_kind((dir_ / "missing.kob").string(), definitions), kFileKindNotOpened);
  // A directory gives the same answer as a missing file, even on systems where opening one for
  // reading succeeds.
  EXPECT_EQ(kal_file_run_input_kind(dir_.string(), definitions), kFileKindNotOpened);
}

}  // namespace
}  // namespace vexil::core
