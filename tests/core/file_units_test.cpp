// File units: open status codes, unit table, record operations.
#include "core/file_units.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/file_replace.hpp"
#include "core/output_file_summary.hpp"

namespace vexil::core {
namespace {

// Runs the file-unit calls against real files in a scratch folder. The usual path is to open a
// name into a unit number, pass records through that number, close it, and compare the result with
// the bytes on disk or with a second read. Opens report through two reference arguments, a unit
// and a status, and a failed open must leave the unit argument untouched. The unit table belongs
// to the process and not to the fixture, so the tests that expect particular unit numbers rely on
// every earlier unit having been closed.
class FileUnits : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps simultaneous runs apart. Tests within one run share the same folder
    // name, so each depends on the previous TearDown having emptied it.
    dir_ = testing::TempDir() + "/file_units_" + std::to_string(::getpid());
    ::mkdir(dir_.c_str(), 0755);
  }
  void TearDown() override {
    // Some tests end with units still open; AllUnitsTaken leaves 92 of the 93. Without this call
    // the next test would find the table nearly full.
    kal_close_all();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The stream is a temporary, destroyed at the end of the statement, so the text is on disk
  // before the caller goes on. An existing file is replaced.
  void make(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  // Reads through a stream of its own, so it sees only what has reached the file, not text still
  // buffered in a unit. A missing file gives an empty string.
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

TEST_F(FileUnits, OpenReadStatusCodes) {
  make("a.txt", "one\n");
  ::mkdir(path("folder").c_str(), 0755);
  struct Row { std::string name; int status; };
  const std::vector<Row> rows = {
      {path("a.txt"), 0},
      {path("a.txt") + "   ", 0},           // trailing blanks ignored
      {path("missing.txt"), 2},
      {path("a.txt/inner"), 2},              // below a plain file: does not exist
      {"", 1},
      {path(std::string(5000, 'n')), 1},    // the name cannot even be asked about
  };
  for (const Row& r : rows) {
    // -77 is neither a valid unit (7 to 99) nor the -1 that the lookup calls return, so finding it
    // afterwards proves the failed open did not assign the argument.
    int unit = -77, status = -1;
    kal_open_read(r.name, "FORMATTED", unit, status);
    EXPECT_EQ(status, r.status) << r.name.substr(0, 80);
    if (status == 0) {
      EXPECT_GE(unit, kFirstUnit);
      EXPECT_LE(unit, kLastUnit);
      kal_close(unit);
    } else {
      EXPECT_EQ(unit, -77);
    }
  }
  // A folder cannot be opened: one retry 500 ms later, then 5.
  int unit = -77, status = -1;
  const auto t0 = std::chrono::steady_clock::now();
  kal_open_read(path("folder"), "FORMATTED", unit, status);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(status, 5);
  EXPECT_EQ(unit, -77);
  // The bound sits a little under the 500 ms wait to allow for timer granularity. There is no
  // upper bound, because a busy machine may take longer.
  EXPECT_GE(ms, 450);
}

// The two directions differ: reading a file that a writer holds is refused, while opening for
// writing a file that a reader holds closes the reader, as OpenWriteClosesAnExistingConnection
// shows.
TEST_F(FileUnits, OpenReadOfAFileOpenForWritingGivesSix) {
  int w = 0, st = -1;
  kal_open_write(path("w.txt"), "FORMATTED", "UNKNOWN", w, st, false, false, -100);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(kal_write_line(w, "kept"), 0);
  int r = -77;
  kal_open_read(path("w.txt"), "FORMATTED", r, st);
  EXPECT_EQ(st, 6);
  EXPECT_EQ(r, -77);
  EXPECT_TRUE(kal_unit_is_open(w));  // the writer keeps its connection
  EXPECT_EQ(kal_write_line(w, "still"), 0);
  kal_close(w);
  EXPECT_EQ(slurp(path("w.txt")), "kept\nstill\n");
}

TEST_F(FileUnits, ReopenForReadingMovesToLowestFreeUnit) {
  make("r.txt", "l1\nl2\n");
  int low = 0, st = -1;
  kal_open_read(path("r.txt"), "FORMATTED", low, st);  // takes the lowest unit
  ASSERT_EQ(st, 0);
  make("other.txt", "x\n");
  int other = 0;
  // Occupies the next unit, so the reopen below tells the order of steps: with 7 and 8 taken,
  // searching before closing would give 9, closing first gives 7 again.
  kal_open_read(path("other.txt"), "FORMATTED", other, st);
  ASSERT_EQ(st, 0);
  std::string line;
  // Moves past "l1", so that a reopen which kept the old position would return "l2" below.
  ASSERT_EQ(kal_read_line(low, line), 0);
  // Reading the same file again closes the reading connection and starts anew.
  int again = 0;
  kal_open_read(path("r.txt"), "FORMATTED", again, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(again, low);
  ASSERT_EQ(kal_read_line(again, line), 0);
  EXPECT_EQ(line, "l1");
  EXPECT_EQ(kal_unit_of_file(path("r.txt")), again);
  EXPECT_EQ(kal_unit_of_file(path("missing")), -1);
}

TEST_F(FileUnits, OpenWriteStatusCodes) {
  make("exists.txt", "old contents\n");
  ::mkdir(path("folder").c_str(), 0755);
  struct Row { std::string name; std::string rule; bool append; int status; };
  // Append needs an existing file: under NEW and UNKNOWN a missing one gives 6, where the same
  // rules without append create it and give 0. OLD on a missing file gives 2, NEW on an existing
  // one 8.
  const std::vector<Row> rows = {
      {path("missing.txt"), "OLD", false, 2},
      {path("exists.txt"), "NEW", false, 8},
      {path("new1.txt"), "NEW", true, 6},
      {path("new2.txt"), "UNKNOWN", true, 6},
      {"", "UNKNOWN", false, 1},
      {path("new3.txt"), "NEW", false, 0},
      {path("new4.txt"), "UNKNOWN", false, 0},
      {path("exists.txt"), "OLD", true, 0},
  };
  for (const Row& r : rows) {
    int unit = -77, status = -1;
    kal_open_write(r.name, "FORMATTED", r.rule, unit, status, r.append, false, -100);
    EXPECT_EQ(status, r.status) << r.name << " " << r.rule << " " << r.append;
    if (status == 0) kal_close(unit);
    else EXPECT_EQ(unit, -77);
  }
  // A refused append must not leave an empty file behind.
  EXPECT_FALSE(kal_file_exists(path("new1.txt")));
  EXPECT_FALSE(kal_file_exists(path("new2.txt")));
  int unit = -77, status = -1;
  kal_open_write(path("folder"), "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(unit, -77);
}

TEST_F(FileUnits, AppendPositionsAtEndAndUnknownReplaces) {
  make("log.txt", "first\n");
  int unit = 0, st = -1;
  kal_open_write(path("log.txt"), "FORMATTED", "OLD", unit, st, true, false, -100);
  ASSERT_EQ(st, 0);
  kal_write_line(unit, "second");
  kal_close(unit);
  EXPECT_EQ(slurp(path("log.txt")), "first\nsecond\n");

  // The new text is shorter than the old on purpose: overwriting without truncating would leave
  // "only\n\nsecond\n".
  kal_open_write(path("log.txt"), "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
  ASSERT_EQ(st, 0);
  kal_write_line(unit, "only");
  kal_close(unit);
  EXPECT_EQ(slurp(path("log.txt")), "only\n");
}

TEST_F(FileUnits, OpenWriteClosesAnExistingConnection) {
  make("shared.txt", "a\nb\n");
  int reader = 0, st = -1;
  kal_open_read(path("shared.txt"), "FORMATTED", reader, st);
  ASSERT_EQ(st, 0);
  int writer = 0;
  kal_open_write(path("shared.txt"), "FORMATTED", "UNKNOWN", writer, st, false, false, -100);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(writer, reader);  // the reader's unit was freed first, then taken again
  EXPECT_TRUE(kal_unit_can_write(writer));
}

TEST_F(FileUnits, AllUnitsTaken) {
  make("f.txt", "x\n");
  std::vector<int> taken;
  for (int i = kFirstUnit; i <= kLastUnit; ++i) {
    int unit = 0, st = -1;
    kal_open_write(path("f" + std::to_string(i)), "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
    ASSERT_EQ(st, 0);
    taken.push_back(unit);
  }
  // Units are handed out lowest first, so filling an empty table runs from the first unit to the
  // last in order.
  EXPECT_EQ(taken.front(), kFirstUnit);
  EXPECT_EQ(taken.back(), kLastUnit);
  EXPECT_EQ(kal_any_unit(), -1);
  int unit = -77, st = -1;
  // The file exists and is readable, so status 4 can only come from the full table.
  kal_open_read(path("f.txt"), "FORMATTED", unit, st);
  EXPECT_EQ(st, 4);
  kal_open_write(path("g.txt"), "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
  EXPECT_EQ(st, 4);
  EXPECT_EQ(unit, -77);
  // A result file rewritten through its temporary file says that the table
  // of units is full, with its size (not "Too many open files"), and the
  // old file and the folder are as they were.
  make("result.txt", "the old result\n");
  FileReplace replace;
  EXPECT_NE(replace.open(path("result.txt"), false, unit), 0);
  EXPECT_EQ(replace.error_text(), "Failed to write file " + path("result.txt") +
                                      ": No file units available (all 93 units, 7 to 99, are open)");
  EXPECT_EQ(slurp(path("result.txt")), "the old result\n");
  EXPECT_FALSE(std::ifstream(path("tmp_0000")).good());
  // Frees one unit in the middle; being the only free one, it must be the one offered next.
  kal_close(50);
  EXPECT_EQ(kal_any_unit(), 50);
}

TEST_F(FileUnits, FormWordChoosesByteStream) {
  int unit = 0, st = -1;
  // Leading blanks and mixed case in the form word must not matter.
  kal_open_write(path("b.bin"), "  UnFormatted", "UNKNOWN", unit, st, false, false, -100);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(kal_unit_is_stream(unit));
  // A zero, a newline and 255 show that the bytes pass unchanged and that a newline does not end a
  // record here.
  const unsigned char bytes[] = {0, 1, 2, '\n', 255};
  EXPECT_EQ(kal_write_bytes(unit, bytes, sizeof bytes), 0);
  kal_close(unit);
  kal_open_read(path("b.bin"), "unformatted", unit, st);
  ASSERT_EQ(st, 0);
  unsigned char back[5] = {};
  EXPECT_EQ(kal_read_bytes(unit, back, 5), 0);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 5), std::vector<unsigned char>(bytes, bytes + 5));
  EXPECT_EQ(kal_read_bytes(unit, back, 1), -1);
  kal_close(unit);
  // The form given at the open decides the kind of unit, not the file's contents: the same bytes
  // now open as text.
  kal_open_read(path("b.bin"), "FORMATTED", unit, st);
  EXPECT_FALSE(kal_unit_is_stream(unit));
}

TEST_F(FileUnits, RewindAndBackspaceOfTextLines) {
  // The empty line counts as a record, and so does the last line although it has no newline.
  make("lines.txt", "one\n\nthree\nlast");
  int unit = 0, st = -1;
  kal_open_read(path("lines.txt"), "FORMATTED", unit, st);
  ASSERT_EQ(st, 0);
  std::string line;
  std::vector<std::string> got;
  while (kal_read_line(unit, line) == 0) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"one", "", "three", "last"}));
  // The end of the file counts as a position of its own. The loop's failed read moved past it, so
  // one backspace only returns to just before it and the next read gives -1 again. From there
  // three backspaces stand before the end, before "last" and before "three".
  EXPECT_EQ(kal_backspace(unit), 0);  // back before the end of the file
  EXPECT_EQ(kal_read_line(unit, line), -1);
  EXPECT_EQ(kal_backspace(unit), 0);  // before the end of the file again
  EXPECT_EQ(kal_backspace(unit), 0);
  EXPECT_EQ(kal_backspace(unit), 0);  // before "last", then before "three"
  ASSERT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "three");
  kal_backspace(unit);
  // Having read "three", the first backspace returns before it and the second before the empty
  // line.
  kal_backspace(unit);
  ASSERT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "");
  kal_backspace(unit);
  kal_backspace(unit);
  kal_backspace(unit);  // at the start already: stays there
  ASSERT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(kal_rewind(unit), 0);
  ASSERT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "one");
  EXPECT_NE(kal_write_line(unit, "x"), 0);  // read-only connection
}

TEST_F(FileUnits, WriteAfterBackspaceReplacesTheRest) {
  int unit = 0, st = -1;
  kal_open_read_write(path("rw.txt"), "FORMATTED", "UNKNOWN", unit, st);
  ASSERT_EQ(st, 0);
  kal_write_line(unit, "a");
  kal_write_line(unit, "b");
  kal_write_line(unit, "c");
  kal_backspace(unit);
  // A write cuts off everything after it. The file goes from a, b, c to a, b, C; after the rewind
  // and one read, writing "B" drops both b and C.
  kal_write_line(unit, "C");
  kal_rewind(unit);
  std::string line;
  ASSERT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "a");
  kal_write_line(unit, "B");  // the record written becomes the last one
  kal_close(unit);
  EXPECT_EQ(slurp(path("rw.txt")), "a\nB\n");
}

TEST_F(FileUnits, CloseWithDelete) {
  int unit = 0, st = -1;
  // The second flag turns buffering off, which is why the line can be read back below while the
  // unit is still open.
  kal_open_write(path("d.txt"), "FORMATTED", "UNKNOWN", unit, st, false, true, -100);
  ASSERT_EQ(st, 0);
  kal_write_line(unit, "unbuffered line");
  EXPECT_EQ(slurp(path("d.txt")), "unbuffered line\n");  // reached the file at once
  EXPECT_EQ(kal_close(unit, true), 0);
  EXPECT_FALSE(kal_file_exists(path("d.txt")));
  // Closing a unit that is no longer open is reported with 1.
  EXPECT_EQ(kal_close(unit), 1);
}

// A pipe gives its lines once; held, every open of its name reads them all.
TEST_F(FileUnits, AHeldPipeIsReadWholeByEveryOpen) {
  const std::string fifo = path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing waits until a reader opens it, so the writer needs its own thread;
  // on one thread the test would block before reaching the hold.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string text = "one\ntwo";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  });
  EXPECT_EQ(kal_hold_input(fifo), 0);
  writer.join();
  // The writer has finished by now, so both passes can only be served from the held text; opening
  // the pipe itself would wait for another writer.
  for (int pass = 0; pass < 2; ++pass) {
    int unit = 0, st = -1;
    kal_open_read(fifo, "FORMATTED", unit, st);
    ASSERT_EQ(st, 0);
    std::string a, b, end;
    EXPECT_EQ(kal_read_line(unit, a), 0);
    EXPECT_EQ(kal_read_line(unit, b), 0);
    EXPECT_EQ(kal_read_line(unit, end), -1);
    EXPECT_EQ(a + "|" + b, "one|two");
    kal_close(unit);
  }
  // A regular file is not held: an open reads what it holds then.
  make("plain.txt", "before\n");
  EXPECT_EQ(kal_hold_input(path("plain.txt")), 0);
  // Rewritten after the hold call, so reading "after" shows that no copy was taken.
  make("plain.txt", "after\n");
  int unit = 0, st = -1;
  kal_open_read(path("plain.txt"), "FORMATTED", unit, st);
  ASSERT_EQ(st, 0);
  std::string line;
  EXPECT_EQ(kal_read_line(unit, line), 0);
  EXPECT_EQ(line, "after");
}

TEST_F(FileUnits, SummaryEntryUnlessTypeMinus100) {
  const std::string summary = path("summary.xml");
  int st = -1;
  init_custom_output_file_summary(summary, st);
  // The summary is written before any output file is opened and not explicitly again, so an entry
  // found later was added by the open or close calls themselves.
  ASSERT_TRUE(write_output_file_summary());
  int unit = 0;
  kal_open_write(path("hidden.txt"), "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
  ASSERT_EQ(st, 0);
  kal_close(unit);
  kal_open_write(path("listed.txt"), "FORMATTED", "UNKNOWN", unit, st, false, false, 1, 1);
  ASSERT_EQ(st, 0);
  kal_close(unit);
  const std::string xml = slurp(summary);
  // The summary setting lives outside the fixture and TearDown does not clear it, so it is reset
  // here once the text has been read.
  output_file_summary_reset();
  EXPECT_EQ(xml.find("hidden.txt"), std::string::npos);
  EXPECT_NE(xml.find("listed.txt"), std::string::npos);
}

// A million formatted lines go through one unit quickly (buffered).
TEST_F(FileUnits, ManyLinesAreCheap) {
  int unit = 0, st = -1;
  kal_open_write(path("big.txt"), "FORMATTED", "UNKNOWN", unit, st, false, false, -100);
  ASSERT_EQ(st, 0);
  const std::string line(36, '1');
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000000; ++i) ASSERT_EQ(kal_write_line(unit, line), 0);
  // The close is inside the timed span, so flushing the remaining buffer counts too, and the size
  // below is taken from the complete file.
  kal_close(unit);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 5.0);
  struct stat sb{};
  ::stat(path("big.txt").c_str(), &sb);
  // 36 characters and a newline make 37 bytes a line, times 1,000,000 lines.
  EXPECT_EQ(sb.st_size, 37000000);
}

}  // namespace
}  // namespace vexil::core
