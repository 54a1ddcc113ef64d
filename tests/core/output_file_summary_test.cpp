#include <gtest/gtest.h>

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/output_file_summary.hpp"
#include "core/temp_files.hpp"
#include "file_size_limit.hpp"
#include "lsi_capture.hpp"

using namespace vexil::core;
using vexil::test::FakeClock;
namespace fs = std::filesystem;

namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text of a regular file, opened without waiting: a pipe under the name
// (which an open for reading would wait on for a writer) or a device reads as
// "", so a check of what the code left there fails instead of hanging.
std::string slurp_regular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st{};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// Parses text with expat; returns the number of File elements, -1 on an XML error.
int parse_files(const std::string& text, std::vector<std::string>* paths = nullptr) {
  struct Ctx { int files = 0; std::vector<std::string>* paths; } ctx{0, paths};
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &ctx);
  XML_SetStartElementHandler(p, [](void* data, const XML_Char* name, const XML_Char** atts) {
    auto* c = static_cast<Ctx*>(data);
    if (std::string(name) != "File") return;
    ++c->files;
    for (int i = 0; atts[i]; i += 2)
      if (std::string(atts[i]) == "Path" && c->paths) c->paths->push_back(atts[i + 1]);
  });
  int ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1);
  XML_ParserFree(p);
  return ok == XML_STATUS_OK ? ctx.files : -1;
}

// The bytes the process has read and written so far (read/pread and
// write/pwrite calls on any file), from the kernel's accounting; false when
// the system keeps none.
bool io_bytes(long long& read, long long& written) {
  std::ifstream in("/proc/self/io");
  std::string key;
  long long value = 0;
  int found = 0;
  while (in >> key >> value) {
    if (key == "rchar:") read = value, ++found;
    if (key == "wchar:") written = value, ++found;
  }
  return found == 2;
}

// Runs f with the files the process writes limited to bytes (SIGXFSZ
// ignored), the log kept in memory where the limit does not reach; returns
// what the log was told, its words joined.
std::string said_under_file_size_limit(rlim_t bytes, const std::function<void()>& f) {
  vexil::test::LsiCapture capture;
  char* kept = nullptr;
  std::size_t kept_size = 0;
  std::FILE* log = ::open_memstream(&kept, &kept_size);
  if (log == nullptr) return "no memory stream";
  lsi_set_log_stream(log);
  {
    vexil::test::FileSizeLimit limit(bytes);
    if (limit.ok()) f();
  }
  std::fflush(log);
  const std::string words = vexil::test::joined_words(std::string(kept, kept_size));
  lsi_set_log_stream(capture.log);
  std::fclose(log);
  std::free(kept);
  return words;
}

std::vector<std::string> folder_entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Works in a folder of its own, where the summary is made: entry paths are
// written as they are given there.
struct SummaryTest : ::testing::Test {
  fs::path dir, first_folder;
  void SetUp() override {
    output_file_summary_reset();
    dir = fs::path(::testing::TempDir()) / ("h2_ofs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    dir = fs::canonical(dir);
    first_folder = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    output_file_summary_reset();
    fs::current_path(first_folder);
    fs::remove_all(dir);
  }
  std::string file() { return output_file_summary_file_name(); }
  void start(const std::string& name = "summary.xml") {
    int status = -7;
    init_custom_output_file_summary((dir / name).string(), status);
    EXPECT_EQ(status, 0);
  }
};
}  // namespace

TEST_F(SummaryTest, TwoFilesWithParametersGolden) {
  start();
  set_output_file_summary_name_lookup([](int obj_no, std::string& name) {
    if (obj_no != 4) return 1;
    name = "spherical_cut   ";
    return 0;
  });
  EXPECT_EQ(slurp(file()), " <OutputFiles>\n </OutputFiles>\n");
  add_to_output_file_summary(ofs_log, ofs_text, 0, "run.log  ");
  std::string& pending = output_file_summary_meta_data();
  meta_data_interval("Theta  ", -180.0, 180.0, 361, "deg ", pending);
  meta_data_samples("Phi", {0.0, 0.5, 90.0, 1e20}, 4, "deg", pending);
  meta_data_string_list("Polarisation", {"  linear ", "circular"}, 2, pending);
  add_to_output_file_summary(ofs_cut_spherical, ofs_kalmo, 4, "cut_1.cut", true);
  pending.clear();
  const std::string golden = slurp(std::string(VEXIL_TEST_DATA) + "/core/data/output_files_two.xml");
  EXPECT_EQ(slurp(file()), golden);
  EXPECT_EQ(parse_files(slurp(file())), 2);
}

TEST_F(SummaryTest, UnknownValuesAndEmptyPath) {
  start();
  set_output_file_summary_name_lookup([](int, std::string&) { return -1; });  // ghost
  add_to_output_file_summary(0, 5, -1, "");
  add_to_output_file_summary(21, 0, 3, "a");
  add_to_output_file_summary(20, 4, 3, "b", false, std::string("given name"));
  EXPECT_EQ(slurp(file()),
            " <OutputFiles>\n"
            "  <File  Type=\"unknown\" Format=\"unknown\" Object=\"unknown\"/>\n"
            "  <File Path=\"a\" Type=\"unknown\" Format=\"unknown\" Object=\"unknown\"/>\n"
            "  <File Path=\"b\" Type=\"cmf\" Format=\"Bin\" Object=\"given name\"/>\n"
            " </OutputFiles>\n");
}

TEST_F(SummaryTest, SpecialCharactersAreEscaped) {
  start();
  const std::string path = "results & more/<cut> \"1\".cut";
  add_to_output_file_summary(ofs_cut_planar, ofs_text, 0, path, false,
                             std::string("obj<&>\""));
  std::string& pending = output_file_summary_meta_data();
  meta_data_string_list("A&B", {"x<y"}, 1, pending);
  add_to_output_file_summary(ofs_grid_planar, ofs_text, 0, "p&q");
  pending.clear();
  const std::string text = slurp(file());
  std::vector<std::string> paths;
  ASSERT_EQ(parse_files(text, &paths), 2) << text;
  EXPECT_EQ(paths, (std::vector<std::string>{path, "p&q"}));
}

// File names are bytes: whatever they hold, the summary is well-formed XML.
// A byte that begins no UTF-8 character reads back as its Latin-1 character,
// UTF-8 stays as it is, TAB and line ends are kept, other control characters
// (which XML cannot hold) read as U+FFFD.
TEST_F(SummaryTest, AnyFileNameBytesGiveWellFormedXml) {
  const struct { std::string path, read_back; } rows[] = {
      {"caf\xE9.cut", "caf\xC3\xA9.cut"},                  // Latin-1
      {"caf\xC3\xA9.cut", "caf\xC3\xA9.cut"},              // UTF-8
      {"cut\xE2\x82", "cut\xC3\xA2\xC2\x82"},            // cut-off sequence
      {"\xC0\xAF.cut", "\xC3\x80\xC2\xAF.cut"},          // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},   // surrogate
      {"\xEF\xBF\xBE", "\xC3\xAF\xC2\xBF\xC2\xBE"},   // U+FFFE
      {"a\tb\nc", "a\tb\nc"},
      {std::string("a\x01" "b\x1f"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"\xF0\x9F\x93\xA1.grd", "\xF0\x9F\x93\xA1.grd"},  // 4-byte UTF-8
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    start();
    add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, r.path, false, r.path);
    const std::string text = slurp(file());
    std::vector<std::string> paths;
    ASSERT_EQ(parse_files(text, &paths), 1) << text;
    EXPECT_EQ(paths, std::vector<std::string>{r.read_back});
  }
}

TEST_F(SummaryTest, SwitchTemporaryFilesAndBrokenFile) {
  start();
  std::string tmp;
  ASSERT_EQ(get_t_file_name(tmp, false), 0);
  add_to_output_file_summary(ofs_tmp, ofs_text, 0, tmp + "   ");
  EXPECT_EQ(parse_files(slurp(file())), 0);
  get_t_file_name(tmp, true);  // remove the scratch file again
  set_output_file_summary_temp_check([](const std::string& p) { return p == "skip.me"; });
  add_to_output_file_summary(ofs_out, ofs_text, 0, "skip.me");
  add_to_output_file_summary(ofs_out, ofs_text, 0, "keep.me");
  EXPECT_EQ(parse_files(slurp(file())), 1);
  disable_output_file_summary();
  EXPECT_FALSE(write_output_file_summary());
  add_to_output_file_summary(ofs_out, ofs_text, 0, "after.disable");
  EXPECT_EQ(parse_files(slurp(file())), 1);
  // A file whose end line was removed gets no further entries.
  start("broken.xml");
  { std::ofstream(file()) << " <OutputFiles>\n"; }
  add_to_output_file_summary(ofs_out, ofs_text, 0, "x");
  EXPECT_EQ(slurp(file()), " <OutputFiles>\n");
  // Anything after the end line is dropped by the next entry.
  start("tail.xml");
  { std::ofstream(file(), std::ios::app) << "junk\n"; }
  add_to_output_file_summary(ofs_out, ofs_text, 0, "y");
  EXPECT_EQ(slurp(file()),
            " <OutputFiles>\n  <File Path=\"y\" Type=\"out\" Format=\"Text\" Object=\"unknown\"/>\n"
            " </OutputFiles>\n");
}

TEST_F(SummaryTest, FileNameRules) {
  FakeClock clock(2014, 3, 6, 14, 25, 30);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  const fs::path here = fs::current_path();
  fs::create_directories("proj.v2");
  // The name is kept as a full path; a name another file has is not taken:
  // the first free one with "_2", "_3" ... before the extension is.
  struct Row { const char* cmf; std::string name; };
  const std::string long_stem = "a_folder_name_longer/than_twenty_chars/run";
  const Row rows[] = {
      {"run.cmf", "run_20140306_142530.xml"},
      {"run", "run_20140306_142530_2.xml"},
      {"x", "output_files_20140306_142530.xml"},
      {"", "output_files_20140306_142530_2.xml"},
      {".cmf", ".cmf_20140306_142530.xml"},
      {"my.run.cmf", "my.run_20140306_142530.xml"},
      {"proj.v2/run", "proj.v2/run_20140306_142530.xml"},
      {"proj.v2/run.cmf", "proj.v2/run_20140306_142530_2.xml"},
      {"proj.v2/.cmf", "proj.v2/.cmf_20140306_142530.xml"},
  };
  for (const auto& r : rows) {
    output_file_summary_reset();
    initialize_output_file_summary(false, r.cmf);
    EXPECT_EQ(output_file_summary_file_name(), (here / r.name).string()) << r.cmf;
    EXPECT_TRUE(write_output_file_summary());
    EXPECT_EQ(slurp(r.name), " <OutputFiles>\n </OutputFiles>\n") << r.name;
  }
  // The file another run made stays as it was.
  { std::ofstream("run_20140306_142530_3.xml") << "another run\n"; }
  output_file_summary_reset();
  initialize_output_file_summary(false, "run.cmf");
  EXPECT_EQ(output_file_summary_file_name(), (here / "run_20140306_142530_4.xml").string());
  EXPECT_EQ(slurp("run_20140306_142530_3.xml"), "another run\n");
  // A taken name of a whole folder entry (255 bytes): the numbered name is
  // made to fit by cutting the end of the command file's part, never in the
  // middle of a character; the taken file is left alone.
  const struct { std::string stem, fitted; } longest[] = {
      {std::string(235, 'a'), std::string(233, 'a')},
      {std::string(232, 'b') + "\xE2\x82\xAC", std::string(232, 'b')},  // a 3-byte character
  };
  for (const auto& l : longest) {
    const std::string taken = l.stem + "_20140306_142530.xml";
    ASSERT_EQ(taken.size(), 255u);
    { std::ofstream(taken) << "another run\n"; }
    output_file_summary_reset();
    initialize_output_file_summary(false, l.stem + ".cmf");
    EXPECT_EQ(output_file_summary_file_name(), (here / (l.fitted + "_20140306_142530_2.xml")).string());
    EXPECT_EQ(parse_files(slurp(output_file_summary_file_name())), 0);
    EXPECT_EQ(slurp(taken), "another run\n");
  }
  // A long name is kept whole (not cut at 40 characters).
  fs::create_directories(dir / "a_folder_name_longer/than_twenty_chars");
  output_file_summary_reset();
  initialize_output_file_summary(false, long_stem + ".cmf");
  EXPECT_EQ(output_file_summary_file_name(), (here / (long_stem + "_20140306_142530.xml")).string());
  EXPECT_EQ(parse_files(slurp(output_file_summary_file_name())), 0);
  // The name of the first call is kept; the file is emptied again.
  add_to_output_file_summary(ofs_log, ofs_text, 0, "a.log");
  clock.advance(5);
  initialize_output_file_summary(true, "other.cmf");
  EXPECT_EQ(output_file_summary_file_name(), (here / (long_stem + "_20140306_142530.xml")).string());
  EXPECT_EQ(parse_files(slurp(output_file_summary_file_name())), 0);
  // Started by the front end: the process id.
  output_file_summary_reset();
  initialize_output_file_summary(true, "run.cmf");
  EXPECT_EQ(output_file_summary_file_name(),
            (here / ("output_files_" + std::to_string(::getpid()) + ".xml")).string());
  fs::current_path(cwd);
}

// The summary is named by its full path: entries made after a change of the
// working folder reach it, and each path leads to its file from the
// summary's folder. In the summary's own folder a path is kept as given.
TEST_F(SummaryTest, EntriesFollowTheSummaryAcrossAFolderChange) {
  FakeClock clock(2014, 3, 6, 14, 25, 30);
  fs::create_directories(dir / "sub" / "deeper");
  fs::create_directories(dir / "other");
  initialize_output_file_summary(false, "run.cmf");
  const struct { const char* folder; std::string path, written; } rows[] = {
      {"", "./here.cut", "./here.cut"},
      {"", "sub/../x.cut", "sub/../x.cut"},
      {"sub", "cut.cut", "sub/cut.cut"},
      {"sub", "../up.cut", "up.cut"},
      {"sub", "deeper/../d.cut", "sub/d.cut"},
      {"sub/deeper", "../../other/o.cut", "other/o.cut"},
      {"other", "/abs/file.cut", "/abs/file.cut"},
  };
  std::vector<std::string> expected;
  for (const auto& r : rows) {
    fs::current_path(dir / r.folder);
    add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, r.path);
    expected.push_back(r.written);
  }
  fs::current_path(dir);
  std::vector<std::string> paths;
  EXPECT_EQ(parse_files(slurp((dir / "run_20140306_142530.xml").string()), &paths), 7);
  EXPECT_EQ(paths, expected);
  EXPECT_FALSE(fs::exists(dir / "sub" / "run_20140306_142530.xml"));
  // A summary in another folder than the working folder: the paths lead there too.
  start("sub/deeper/s.xml");
  add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "a.cut");
  add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "sub/b.cut");
  paths.clear();
  EXPECT_EQ(parse_files(slurp(file()), &paths), 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"../../a.cut", "../b.cut"}));
}

// The summary's folder renamed after the summary was made there: each entry
// leads to its file from where that folder is now.
TEST_F(SummaryTest, EntriesLeadFromWhereTheSummarysFolderIsNow) {
  fs::create_directories(dir / "sub" / "deeper");
  start("sub/deeper/s.xml");
  fs::rename(dir / "sub" / "deeper", dir / "flat");
  add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "a.cut");
  add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "sub/b.cut");
  std::vector<std::string> paths;
  EXPECT_EQ(parse_files(slurp((dir / "flat" / "s.xml").string()), &paths), 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"../a.cut", "../sub/b.cut"}));
}

// Only /dev and /proc and what lies in them are the system's: a command file
// in a folder whose name merely begins so has its summary named beside it
// (here made there, or warned about where no such folder is).
TEST_F(SummaryTest, AFolderNamedLikeASystemFolderKeepsTheSummaryBesideTheCommandFile) {
  FakeClock clock(2014, 3, 6, 14, 25, 30);
  for (const std::string folder : {"/devel", "/proceed"}) {
    SCOPED_TRACE(folder);
    vexil::test::LsiCapture capture;
    output_file_summary_reset();
    initialize_output_file_summary(false, folder + "/run.cmf");
    const std::string name = folder + "/run_20140306_142530.xml";
    if (fs::is_directory(folder)) {
      EXPECT_EQ(file(), name);
      fs::remove(name);
    } else {
      EXPECT_EQ(file(), "");
      EXPECT_NE(vexil::test::joined_words(capture.log_text()).find("The output-file summary " + name + " cannot be created"),
                std::string::npos)
          << capture.log_text();
    }
    EXPECT_FALSE(fs::exists(dir / "run_20140306_142530.xml"));
  }
}

// A summary of the run's own that cannot be created or written is said in
// one WARNING; the entries are lost, nothing else fails.
TEST_F(SummaryTest, SummaryThatCannotBeWrittenIsWarnedAboutOnce) {
  vexil::test::LsiCapture capture;
  // Beside a command file in a folder that is gone.
  initialize_output_file_summary(false, (dir / "no_such_folder" / "run.cmf").string());
  EXPECT_EQ(file(), "");
  add_to_output_file_summary(ofs_log, ofs_text, 0, "a.log");
  add_to_output_file_summary(ofs_out, ofs_text, 0, "a.out");
  const std::string log = capture.log_text();
  const std::string words = vexil::test::joined_words(log);
  EXPECT_NE(words.find("WARNING: The output-file summary " + (dir / "no_such_folder" / "run_").string()),
            std::string::npos)
      << log;
  EXPECT_NE(words.find("cannot be created: No such file or directory"), std::string::npos) << log;
  std::size_t warnings = 0;
  for (std::size_t at = log.find("WARNING"); at != std::string::npos; at = log.find("WARNING", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << log;
  // A summary that goes missing while the run writes is said once too.
  start();
  fs::remove(file());
  add_to_output_file_summary(ofs_log, ofs_text, 0, "b.log");
  add_to_output_file_summary(ofs_log, ofs_text, 0, "c.log");
  const std::string later = vexil::test::joined_words(capture.log_text().substr(log.size()));
  EXPECT_NE(later.find("WARNING: The output-file summary " + file()), std::string::npos) << later;
  EXPECT_NE(later.find("cannot be read"), std::string::npos) << later;
  EXPECT_EQ(later.find("WARNING", later.find("WARNING") + 1), std::string::npos) << later;
  // So is one whose end line is gone (written over by hand).
  const std::size_t before = capture.log_text().size();
  start("cut_short.xml");
  { std::ofstream(file()) << " <OutputFiles>\n  <File Path=\"a\"/>\n"; }
  add_to_output_file_summary(ofs_log, ofs_text, 0, "d.log");
  add_to_output_file_summary(ofs_log, ofs_text, 0, "e.log");
  const std::string cut = vexil::test::joined_words(capture.log_text().substr(before));
  EXPECT_NE(cut.find("WARNING: The output-file summary " + file() +
                     " has no end line </OutputFiles>; entries are lost"),
            std::string::npos)
      << cut;
  EXPECT_EQ(cut.find("WARNING", cut.find("WARNING") + 1), std::string::npos) << cut;
  EXPECT_EQ(slurp(file()), " <OutputFiles>\n  <File Path=\"a\"/>\n");
}

// A summary of the run's own whose first write fails (a disk that is full,
// here a limit on the size of the files written) leaves no file under any
// name it tried: the file made empty goes again, and the WARNING gives the
// reason. The file of another run under the first name stays as it was.
TEST_F(SummaryTest, ASummaryWhoseFirstWriteFailsLeavesNoFile) {
  FakeClock clock(2014, 3, 6, 14, 25, 30);
  struct Row {
    const char* what;
    bool first_taken;
  } rows[] = {{"the first name free", false}, {"the first name another run's", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.first_taken) { std::ofstream("run_20140306_142530.xml") << "another run\n"; }
    // The log is kept in memory, where the limit does not reach.
    vexil::test::LsiCapture capture;
    char* kept = nullptr;
    std::size_t kept_size = 0;
    std::FILE* log = ::open_memstream(&kept, &kept_size);
    ASSERT_NE(log, nullptr);
    lsi_set_log_stream(log);
    output_file_summary_reset();
    {
      vexil::test::FileSizeLimit limit(0);
      ASSERT_TRUE(limit.ok());
      initialize_output_file_summary(false, "run.cmf");
    }
    std::fflush(log);
    const std::string words = vexil::test::joined_words(std::string(kept, kept_size));
    lsi_set_log_stream(capture.log);
    std::fclose(log);
    std::free(kept);
    EXPECT_EQ(file(), "");
    EXPECT_NE(words.find("WARNING: The output-file summary " + (dir / "run_20140306_142530.xml").string() +
                         " cannot be created: File too large"),
              std::string::npos)
        << words;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, row.first_taken ? std::vector<std::string>{"run_20140306_142530.xml"} : std::vector<std::string>{});
    if (row.first_taken) EXPECT_EQ(slurp("run_20140306_142530.xml"), "another run\n");
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  }
}

// What is put under the summary's name that is no regular file (a device of
// endless bytes, a pipe without a writer), or a file too large to be one, is
// neither read nor written: the entry is lost with one WARNING.
TEST_F(SummaryTest, WhatIsNoSummaryIsNeitherReadNorWritten) {
  vexil::test::LsiCapture capture;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct { const char* what; std::function<void(const fs::path&)> put; const char* reason; } rows[] = {
      {"zeros", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
      {"random", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }, "is not a regular file"},
      {"pipe", [&](const fs::path& p) { fs::create_symlink(fifo, p); }, "is not a regular file"},
      {"sparse 1 GiB",
       [](const fs::path& p) {
         { std::ofstream create(p); }
         fs::resize_file(p, std::uintmax_t{1} << 30);
       },
       "is larger than 67108864 bytes"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    start();
    fs::remove(file());
    r.put(file());
    const std::size_t before = capture.log_text().size();
    add_to_output_file_summary(ofs_log, ofs_text, 0, "a.log");
    add_to_output_file_summary(ofs_log, ofs_text, 0, "b.log");
    const std::string said = vexil::test::joined_words(capture.log_text().substr(before));
    EXPECT_NE(said.find("WARNING: The output-file summary " + file() + " " + r.reason), std::string::npos)
        << said;
    EXPECT_EQ(said.find("WARNING", said.find("WARNING") + 1), std::string::npos) << said;
    fs::remove(file());
  }
  // Nor is such a file created as a summary: it is refused, and the summary
  // before goes on.
  start();
  for (const std::string& device : {std::string("/dev/zero"), std::string("/dev/full"), fifo.string()}) {
    SCOPED_TRACE(device);
    const std::size_t before = capture.log_text().size();
    int status = -1;
    init_custom_output_file_summary(device, status);
    EXPECT_EQ(status, 1);
    const std::string said = vexil::test::joined_words(capture.log_text().substr(before));
    EXPECT_NE(said.find("ERROR: The file cannot be opened for writing: not a regular file"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    kal_lsi_fatal_remove();  // each refusal is said, as after a command
  }
  EXPECT_EQ(file(), (dir / "summary.xml").string());
  add_to_output_file_summary(ofs_log, ofs_text, 0, "a.log");
  EXPECT_EQ(parse_files(slurp_regular(file())), 1);
}

// A summary the user names that cannot be made (a folder that is gone or may
// not be written) is refused with an ERROR and status 1: the summary the run
// had keeps its name and takes the later entries.
TEST_F(SummaryTest, ANamedSummaryThatCannotBeMadeIsRefused) {
  vexil::test::LsiCapture capture;
  start();
  add_to_output_file_summary(ofs_log, ofs_text, 0, "a.log");
  int status = -1;
  init_custom_output_file_summary((dir / "no_such_folder" / "s.xml").string(), status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(kal_lsi_fatal_issued());
  const std::string said = vexil::test::joined_words(capture.log_text());
  EXPECT_NE(said.find("ERROR: The file cannot be opened for writing: No such file or directory"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(dir / "no_such_folder"));
  EXPECT_EQ(file(), (dir / "summary.xml").string());
  add_to_output_file_summary(ofs_out, ofs_text, 0, "a.out");
  std::vector<std::string> paths;
  EXPECT_EQ(parse_files(slurp(file()), &paths), 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"a.log", "a.out"}));
}

// An entry is written where the end line stands: the bytes read and written
// for an entry are the same with 3000 entries before it as with 10, the file
// is not read or written again as a whole.
TEST_F(SummaryTest, AnEntryCostsTheSameHoweverManyStandBeforeIt) {
  long long r0 = 0, w0 = 0;
  if (!io_bytes(r0, w0)) GTEST_SKIP() << "no /proc/self/io";
  start();
  auto add = [](int from, int count) {
    for (int i = from; i < from + count; ++i)
      add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "cut_" + std::to_string(10000 + i) + ".cut");
  };
  // Bytes read and written by 100 entries after `before` entries.
  auto cost = [&](int before, long long& read, long long& written) {
    add(0, before);
    long long r1 = 0, w1 = 0, r2 = 0, w2 = 0;
    ASSERT_TRUE(io_bytes(r1, w1));
    add(before, 100);
    ASSERT_TRUE(io_bytes(r2, w2));
    read = r2 - r1;
    written = w2 - w1;
  };
  long long read_few = 0, written_few = 0, read_many = 0, written_many = 0;
  cost(10, read_few, written_few);
  start("many.xml");
  cost(3000, read_many, written_many);
  // The accounting's own text (a few hundred bytes) is read too.
  EXPECT_LE(read_many, read_few + 64);
  EXPECT_LE(written_many, written_few);
  const std::size_t entry = std::string("  <File Path=\"cut_10000.cut\" Type=\"Cut:Spherical\" Format=\"Text\" "
                                        "Object=\"unknown\"/>\n").size();
  EXPECT_LE(written_many, 100 * static_cast<long long>(entry + 16));
  EXPECT_LT(read_many, 100 * 64);
  EXPECT_EQ(parse_files(slurp(file())), 3100);
}

// A summary changed by someone else since the last entry (its size, the file
// itself, or its bytes with its time put back) is read again: the next entry
// goes before the end line that stands now, and what follows that line is
// dropped, as for a summary the run meets first.
TEST_F(SummaryTest, AnEntryAfterAnOutsideChangeGoesBeforeTheEndLineThatStandsNow) {
  const std::string a = "  <File Path=\"a\" Type=\"out\" Format=\"Text\" Object=\"unknown\"/>\n";
  const std::string b = "  <File Path=\"b\" Type=\"out\" Format=\"Text\" Object=\"unknown\"/>\n";
  // As long as the summary with entry a, its end line near the front.
  const std::string early = " <OutputFiles>\n </OutputFiles>\n" + std::string(a.size() - 1, '#') + "\n";
  const struct {
    const char* what;
    std::function<void(const std::string&)> change;
    std::string expected;
  } rows[] = {
      {"text appended after the end line",
       [](const std::string& f) { std::ofstream(f, std::ios::app) << "<!-- more -->\n"; },
       " <OutputFiles>\n" + a + b + " </OutputFiles>\n"},
      {"replaced by another file of the same size",
       [&](const std::string& f) {
         { std::ofstream(f + ".new") << early; }
         fs::rename(f + ".new", f);
       },
       " <OutputFiles>\n" + b + " </OutputFiles>\n"},
      {"rewritten in place, same size, its times put back",
       [&](const std::string& f) {
         struct stat st{};
         ASSERT_EQ(::stat(f.c_str(), &st), 0);
         { std::ofstream(f, std::ios::in | std::ios::out) << early; }
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
       },
       " <OutputFiles>\n" + b + " </OutputFiles>\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    start();
    add_to_output_file_summary(ofs_out, ofs_text, 0, "a");
    ASSERT_EQ(slurp(file()), " <OutputFiles>\n" + a + " </OutputFiles>\n");
    r.change(file());
    add_to_output_file_summary(ofs_out, ofs_text, 0, "b");
    EXPECT_EQ(slurp(file()), r.expected);
  }
}

// An entry that cannot be written whole (here a limit on the size of the
// files written, reached before, inside and after the old end line, and in a
// summary with text after its end line) leaves the summary byte for byte as
// it was, with one WARNING giving the reason; once the file may grow again
// the next entry is written after the old ones.
TEST_F(SummaryTest, AnEntryThatCannotBeWrittenLeavesTheSummaryAsItWas) {
  const struct {
    const char* what;
    long long limit_from_end_line;  // the limit, in bytes after where the end line begins
    bool text_after_end_line;
  } rows[] = {
      {"no byte can be written", 0, false},
      {"the write stops inside the old end line", 7, false},
      {"the write stops past the old end", 40, false},
      {"the write stops inside text after the end line", 20, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    start();
    add_to_output_file_summary(ofs_log, ofs_text, 0, "run.log");
    add_to_output_file_summary(ofs_out, ofs_text, 0, "run.out");
    if (r.text_after_end_line) std::ofstream(file(), std::ios::app) << "<!-- a note of the user's, kept -->\n";
    const std::string before = slurp(file());
    const long long end_line = static_cast<long long>(before.find(" </OutputFiles>"));
    meta_data_interval("Theta", -180.0, 180.0, 361, "deg", output_file_summary_meta_data());
    const std::string said = said_under_file_size_limit(static_cast<rlim_t>(end_line + r.limit_from_end_line), [] {
      add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "cut_1.cut");
      add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "cut_2.cut");
    });
    output_file_summary_meta_data().clear();
    EXPECT_EQ(slurp(file()), before);
    const std::string warning = "WARNING: Failed to write file " + output_file_summary_path_now() +
                                ": File too large; entries of the output-file summary are lost";
    EXPECT_NE(said.find(warning), std::string::npos) << said;
    EXPECT_EQ(said.find("WARNING", said.find("WARNING") + 1), std::string::npos) << said;
    add_to_output_file_summary(ofs_cut_spherical, ofs_text, 0, "cut_3.cut");
    std::vector<std::string> paths;
    EXPECT_EQ(parse_files(slurp(file()), &paths), 3);
    EXPECT_EQ(paths, (std::vector<std::string>{"run.log", "run.out", "cut_3.cut"}));
  }
}

// A summary the user names that cannot be written (a full disk; here a limit
// on the size of the files written) is refused with the reason and leaves no
// file: neither under its name nor a temporary one; a file that stood under
// the name stays as it was. The summary before goes on.
TEST_F(SummaryTest, ANamedSummaryThatCannotBeWrittenLeavesNoFile) {
  start();
  add_to_output_file_summary(ofs_log, ofs_text, 0, "a.log");
  fs::create_directories(dir / "out");
  const struct {
    const char* what;
    std::optional<std::string> standing;
  } rows[] = {{"no file under the name", std::nullopt}, {"a file under the name", std::string("kept text\n")}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.standing) std::ofstream(dir / "out" / "s.xml") << *r.standing;
    int status = -1;
    const std::string said = said_under_file_size_limit(0, [&status] {
      init_custom_output_file_summary("out/s.xml", status);
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("ERROR: The file out/s.xml cannot be written: File too large"), std::string::npos) << said;
    EXPECT_EQ(folder_entries(dir / "out"), r.standing ? std::vector<std::string>{"s.xml"} : std::vector<std::string>{});
    if (r.standing) EXPECT_EQ(slurp((dir / "out" / "s.xml").string()), *r.standing);
    EXPECT_EQ(file(), (dir / "summary.xml").string());
  }
  add_to_output_file_summary(ofs_out, ofs_text, 0, "a.out");
  EXPECT_EQ(parse_files(slurp(file())), 2);
  // Written whole, it takes the name of the file that stood there.
  int status = -1;
  init_custom_output_file_summary("out/s.xml", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp((dir / "out" / "s.xml").string()), " <OutputFiles>\n </OutputFiles>\n");
  EXPECT_EQ(folder_entries(dir / "out"), std::vector<std::string>{"s.xml"});
}

TEST(SummaryParameters, NumberTexts) {
  std::string pending;
  meta_data_samples("S", {1.0, -180.0, 0.5, 0.1, 123456789012345.0, 0.0, 1e15, -2.5e-7}, 8, "u",
                    pending);
  EXPECT_EQ(pending,
            "<Parameter Name=\"S\" Values=\" 1.00000000000000, -180.000000000000, "
            "0.500000000000000, 0.100000000000000, 123456789012345., 0.000000000000000E+000, "
            "1.000000000000000E+015, -2.500000000000000E-007\" Unit=\"u\" />$");
  pending.clear();
  meta_data_samples("S", {1.0}, 0, "u", pending);
  meta_data_string_list("L", {"a"}, 0, pending);
  EXPECT_EQ(pending, "<Parameter Name=\"S\" Values=\"\" Unit=\"u\" />$<Parameter Name=\"L\" Values=\"\"/>$");
}
