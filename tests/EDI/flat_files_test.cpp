// Flat interface for files and the header: open words, descriptors, status
// texts, header queries and puts, user text lines, and when files are written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

// Exercises the life of a file through the flat calls, on real files in the scratch folder: open,
// header and text changes, and the close that saves. An open file is registered in
// EDI::File::file_list and leaves it when a close succeeds. Closing writes a file marked as
// modified, which includes one just opened as new, so tests that want no file clear the flag
// first. A failed save keeps the descriptor valid, which lets the test ask for the error text
// before closing again.
class FlatFiles : public EdiFiles {};

TEST_F(FlatFiles, OpenWords) {
  // Case and length matter: "NEW" and "new " are refused, as are "unknow" with six letters and
  // "unknownxyz" with ten. "unkxyzw" passes, having seven letters and the same start as "unknown".
  struct Row { std::string word; int status; } rows[] = {
      {"NEW", -34}, {"new ", -34}, {"Old", -34}, {"unknownxyz", -34}, {"unknow", -34}, {"", -34},
      {"new", 0}, {"unknown", 0}, {"unkxyzw", 0}};
  for (const Row& r : rows) {
    // The marker -7 shows whether a refused open leaves the caller's descriptor alone.
    int d = -7;
    EXPECT_EQ(open(d, "w.edi", r.word), r.status) << "[" << r.word << "]";
    if (r.status == 0) {
      EXPECT_EQ(d, 0);
      EDI::flat::file_of(d)->modified = false;  // nothing to write here
      EXPECT_EQ(close(d), 0);
    } else {
      EXPECT_EQ(d, -7);
    }
    EXPECT_TRUE(EDI::File::file_list().empty());
  }
  EXPECT_NE(access("w.edi", F_OK), 0);
}

TEST_F(FlatFiles, MissingFiles) {
  int d = -1;
  EXPECT_EQ(open(d, "missing.edi", "old"), -2);
  EXPECT_NE(access("missing.edi", F_OK), 0);  // nothing left behind
  EXPECT_EQ(edi_file_exist("missing.edi", 11), -2);
  // The failed open freed its uid: the next file gets descriptor 0 again.
  ASSERT_EQ(open(d, "missing.edi", "unknown"), 0);
  EXPECT_EQ(d, 0);
  EXPECT_NE(access("missing.edi", F_OK), 0);  // created only when saved
  ASSERT_EQ(close(d), 0);
  EXPECT_EQ(edi_file_exist("missing.edi", 11), 0);
  EXPECT_EQ(expat_check(read_bytes("missing.edi")), "");
  // The folder exists, but it is not a file and gets the same status as a missing name.
  EXPECT_EQ(edi_file_exist(".", 1), -2);
}

TEST_F(FlatFiles, DescriptorsAndErrorTexts) {
  int a = -1, b = -1;
  ASSERT_EQ(open(a, "a.edi", "new"), 0);
  ASSERT_EQ(open(b, "b.edi", "new"), 0);
  EXPECT_EQ(a, 0);
  // Descriptors of files are 2^20 apart, so the second file has 1 << 20. The numbers between them
  // are left for entries of the file, such as a + 1 for its first variable.
  EXPECT_EQ(b, 1048576);
  char buf[64];
  int len = 0, st = 0;
  // "success" has 7 characters: at width 5 the text is cut, the status is 1 and len still tells 7.
  EXPECT_EQ(edi_error(&a, &st, buf, &len, 5), 1);
  EXPECT_EQ(std::string(buf, 5), "succe");
  EXPECT_EQ(len, 7);
  EXPECT_EQ(error_text(a, -15), "unknown error");
  EXPECT_EQ(error_text(a, -30), "mismatch beetwen types");
  EXPECT_EQ(error_text(a, -2000), "unknown error");
  // 12345 is below 2^20 and so falls in the range of file 0, but no such entry exists. The
  // descriptor is judged even for status 0.
  EXPECT_EQ(error_text(12345, 0), "invalid file type");
  ASSERT_EQ(var_put(a, "v", {2}), 0);
  EXPECT_EQ(error_text(a + 1, 0), "invalid file type");  // a variable entry
  // This would be file number 5, while only 0 and 1 are open.
  const int bad = 5 << 20;
  EXPECT_EQ(edi_file_close(&bad), -6);
  const int var_d = a + 1;
  EXPECT_EQ(edi_file_close(&var_d), -6);
  EXPECT_EQ(edi_head_put_orig_tool(&bad, "x", "y", 1, 1), -6);
  ASSERT_EQ(close(a), 0);
  ASSERT_EQ(close(b), 0);
}

TEST_F(FlatFiles, TooManyFilesAreRefused) {
  std::vector<int> ds;
  // File numbers 0 to 2047 are the ones whose descriptors fit an int: 2047 << 20 is 2146435072,
  // and one step more would be 2^31.
  for (int i = 0; i <= 2047; ++i) {
    int d = -1;
    ASSERT_EQ(open(d, "f" + std::to_string(i), "new"), 0);
    ds.push_back(d);
  }
  EXPECT_EQ(ds.back(), 2047 << 20);
  int d = -1;
  EXPECT_EQ(open(d, "one_too_many", "new"), -6);
  EXPECT_EQ(d, -1);
  for (int x : ds) {
    // Without this each of the 2048 closes would write a file.
    EDI::flat::file_of(x)->modified = false;
    ASSERT_EQ(close(x), 0);
  }
  EXPECT_TRUE(EDI::File::file_list().empty());
}

TEST_F(FlatFiles, HeaderQueriesAndPuts) {
  int d = -1;
  ASSERT_EQ(open(d, "h.edi", "new"), 0);
  char v[32], f[32], t[32];
  int lv = 0, lf = 0, lt = 0;
  EXPECT_EQ(edi_head_query_stamp(&d, v, &lv, f, &lf, t, &lt, 32, 32, 32), 0);
  EXPECT_EQ(std::string(v, lv), "1.00.00");
  EXPECT_EQ(std::string(f, lf), "XML");
  // The time is that of FixedClock; the fixture's UTC zone makes it come out unshifted.
  EXPECT_EQ(std::string(t, lt), "2021-05-02T14:05:09Z");
  // Only the format has too little room, 2 for "XML"; that alone turns the status to 1, and lf is
  // still the full 3.
  EXPECT_EQ(edi_head_query_stamp(&d, v, &lv, f, &lf, t, &lt, 32, 2, 32), 1);
  EXPECT_EQ(lf, 3);

  // The length 6 ends the name before "xx", so the query must return "vexil9".
  ASSERT_EQ(edi_head_put_orig_tool(&d, "vexil9xx", "9.3", 6, 3), 0);
  EXPECT_EQ(edi_head_query_orig_tool(&d, t, &lt, v, &lv, 32, 32), 0);
  EXPECT_EQ(std::string(t, lt), "vexil9");
  EXPECT_EQ(std::string(v, lv), "9.3");
  ASSERT_EQ(edi_head_put_orig_info(&d, "", "me", "org", 0, 2, 3), 0);
  char p[8], u[8], a[8];
  int lp = 9, lu = 0, la = 0;
  // The filler makes a write past the given width visible.
  std::memset(u, '#', sizeof u);
  EXPECT_EQ(edi_head_query_orig_info(&d, p, &lp, u, &lu, a, &la, 8, 1, 8), 1);
  EXPECT_EQ(lp, 0);
  EXPECT_EQ(lu, 2);
  EXPECT_EQ(u[0], 'm');
  EXPECT_EQ(u[1], '#');  // no blank filling beyond the width
  EXPECT_EQ(std::string(a, la), "org");

  // An unknown format is refused and the earlier one stays in force.
  EXPECT_EQ(edi_head_put_stamp_format(&d, "XYZ", 3), -33);
  EXPECT_EQ(edi_head_query_stamp(&d, v, &lv, f, &lf, t, &lt, 32, 32, 32), 0);
  EXPECT_EQ(std::string(f, lf), "XML");
  ASSERT_EQ(edi_head_put_stamp_format(&d, "HDF", 3), 0);
  ASSERT_EQ(close(d), 0);
  EXPECT_NE(access("h.edi", F_OK), 0);  // the HDF back end stores nothing
}

TEST_F(FlatFiles, UserTextLines) {
  int d = -1;
  ASSERT_EQ(open(d, "t.edi", "new"), 0);
  int count = 0, cut = -1;
  // Null buffers are allowed when the room is 0. With no lines stored nothing is left out, so the
  // status is 0; the same call returns 1 once there are four lines.
  EXPECT_EQ(edi_head_query_text(&d, &count, nullptr, nullptr, &cut, 10), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(put_text(d, {"one", "two"}, {0, 1}), 0);
  // A second put appends to the lines already there.
  ASSERT_EQ(put_text(d, {"three", "four"}, {1, 0}), 0);
  EXPECT_EQ(query_text(d), (std::vector<std::string>{"one", "two", "three", "four"}));
  count = 0;
  EXPECT_EQ(edi_head_query_text(&d, &count, nullptr, nullptr, &cut, 10), 1);  // room 0
  EXPECT_EQ(count, 4);
  char lines[3 * 4];
  int lens[4];
  count = 3;
  // Three slots of 4 for four lines: count becomes 4, cut 5 for "three", and the third slot, at
  // offset 8, holds "thre".
  EXPECT_EQ(edi_head_query_text(&d, &count, lines, lens, &cut, 4), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(cut, 5);
  EXPECT_EQ(lens[2], 5);
  EXPECT_EQ(std::string(lines + 8, 4), "thre");
  const int neg = -1;
  EXPECT_EQ(edi_head_put_text(&d, &neg, "x", lens, lens, 1), -32);
  EXPECT_EQ(query_text(d).size(), 4u);
  ASSERT_EQ(close(d), 0);
}

TEST_F(FlatFiles, RemoveTextLines) {
  // Lines count from 1 and a last of 0 means up to the end: {2, 0} leaves "1". One past the end,
  // {6, 0}, is an empty range and accepted, as is {3, 2}; {7, 0} and {3, 1} are refused. A last
  // beyond the end is limited to it, so {1, 99} removes all five.
  struct Row { int first, last, status; std::vector<std::string> left; } rows[] = {
      {2, 0, 0, {"1"}}, {6, 0, 0, {"1", "2", "3", "4", "5"}}, {7, 0, -32, {"1", "2", "3", "4", "5"}},
      {3, 1, -32, {"1", "2", "3", "4", "5"}}, {0, 3, -32, {"1", "2", "3", "4", "5"}},
      {-1, 3, -32, {"1", "2", "3", "4", "5"}}, {2, 3, 0, {"1", "4", "5"}}, {3, 2, 0, {"1", "2", "3", "4", "5"}},
      {1, 99, 0, {}}, {5, 5, 0, {"1", "2", "3", "4"}}};
  for (const Row& r : rows) {
    int d = -1;
    ASSERT_EQ(open(d, "r.edi", "new"), 0);
    ASSERT_EQ(put_text(d, {"1", "2", "3", "4", "5"}, {0, 1, 0, 1, 0}), 0);
    EXPECT_EQ(edi_head_remove_text(&d, &r.first, &r.last), r.status) << r.first << "," << r.last;
    EXPECT_EQ(query_text(d), r.left) << r.first << "," << r.last;
    EDI::flat::file_of(d)->modified = false;
    ASSERT_EQ(close(d), 0);
  }
}

TEST_F(FlatFiles, WhenFilesAreWritten) {
  int d = -1;
  ASSERT_EQ(open(d, "keep.edi", "new"), 0);
  ASSERT_EQ(var_put(d, "v", {3}), 0);
  ASSERT_EQ(close(d), 0);
  const std::string bytes = read_bytes("keep.edi");
  ASSERT_FALSE(bytes.empty());
  // An old file a year back in time: read only, it keeps bytes and time.
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  // With the time set far back, even a rewrite with identical bytes would show in st_mtime.
  ASSERT_EQ(utimensat(AT_FDCWD, "keep.edi", times, 0), 0);
  // On an existing file "unknown" must behave like "old": the variable is found and nothing is
  // rewritten.
  for (const char* word : {"old", "unknown"}) {
    ASSERT_EQ(open(d, "keep.edi", word), 0);
    int rank = 1, sizes[1];
    EXPECT_EQ(edi_var_query(&d, "v", &rank, sizes, 1), 0);
    ASSERT_EQ(close(d), 0);
    struct stat st{};
    ASSERT_EQ(stat("keep.edi", &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000);
    EXPECT_EQ(read_bytes("keep.edi"), bytes);
  }
  // A change is written back; no temporary file stays behind.
  ASSERT_EQ(open(d, "keep.edi", "old"), 0);
  ASSERT_EQ(var_put(d, "w", {2}), 0);
  ASSERT_EQ(close(d), 0);
  EXPECT_NE(read_bytes("keep.edi"), bytes);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(FlatFiles, FailedSavesKeepTheOldFile) {
  int d = -1;
  ASSERT_EQ(open(d, "old.edi", "new"), 0);
  ASSERT_EQ(close(d), 0);
  const std::string bytes = read_bytes("old.edi");
  // A save that runs into the file size limit fails with a status and a text.
  ASSERT_EQ(open(d, "old.edi", "old"), 0);
  ASSERT_EQ(var_put(d, "big", {5000}), 0);
  // 5000 values take at least one character each as text, so the saved file must exceed the 4096
  // bytes allowed below.
  const int c = 1, r = 1, first = 1, count = 5000;
  std::vector<double> v(5000, 1.0 / 3.0);
  ASSERT_EQ(edi_var_put_components(&d, "big", &c, "x", &c, std::vector<int>{8}.data(), 3, 1), 0);
  ASSERT_EQ(edi_var_set_doubles(&d, "big", &c, &r, &first, &count, v.data(), 3), 0);
  struct rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered; an unprivileged process may raise it again up to the unchanged
  // hard limit.
  small.rlim_cur = 4096;
  // SIGXFSZ ends the process by default. When it is ignored, the write fails with an error
  // instead, which the save can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The status is kept and checked only after the limit and the handler are restored, so that the
  // test's own output is not limited too.
  const int st = edi_file_close(&d);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_LT(st, 0);
  EXPECT_EQ(read_bytes("old.edi"), bytes);
  const std::string text = error_text(d, st);
  EXPECT_EQ(text.substr(0, 28), "XML I/O error: cannot write ") << text;
  EXPECT_NE(text.find("too large"), std::string::npos) << text;
  // The file stays registered; a second close releases it without writing.
  EXPECT_EQ(close(d), 0);
  EXPECT_TRUE(EDI::File::file_list().empty());
  EXPECT_EQ(read_bytes("old.edi"), bytes);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // the temporary file was removed

  // A folder that does not exist: the save fails, nothing is created.
  ASSERT_EQ(open(d, "no/such/folder/x.edi", "new"), 0);
  const int st2 = edi_file_close(&d);
  EXPECT_LT(st2, 0);
  EXPECT_NE(error_text(d, st2).find("No such file or directory"), std::string::npos);
  // The second close again drops the file without a save and therefore succeeds.
  EXPECT_EQ(close(d), 0);
}

}  // namespace
}  // namespace edi_test
