// Helpers of the EDI tests.
#include "edi_support.hpp"

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"

#include <expat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace edi_test {

// Gives each test a scratch working directory, a fixed UTC clock and std::string forms of the flat
// calls, which take pointers and explicit lengths. EdiFiles enters the folder and installs the
// clock; OpenFile opens a file on top of that, and its TearDown closes the file before the folder
// goes away. Wrappers that pass lists of names turn them into a blank-padded block and an array of
// used lengths through slots and lengths. The wrappers of single put, set, get, open and close
// calls return the status unchanged, so tests compare it directly.
void EdiFiles::SetUp() {
  char buf[PATH_MAX];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  old_cwd_ = buf;
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/edi_test_XXXXXX";
  // mkdtemp replaces the six X characters in place, so tmpl must be writable, and it holds the
  // real folder name only after this call.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  setenv("TZ", "UTC0", 1);
  // tzset makes the C library take up the zone set just above.
  tzset();
  vexil::core::set_clock_source(&clock_);
}

void EdiFiles::TearDown() {
  // clock_ is a member of the fixture, so the global pointer must be dropped before the fixture is
  // destroyed.
  vexil::core::set_clock_source(nullptr);
  if (!old_cwd_.empty()) (void)chdir(old_cwd_.c_str());
  std::error_code ec;
  // A test may have taken rights away from the folder; without them remove_all could not empty it.
  // The error_code forms keep a failed cleanup from throwing.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir_, ec);
}

void OpenFile::SetUp() {
  EdiFiles::SetUp();
  ASSERT_EQ(open(d_, "v.edi", "new"), 0);
}

void OpenFile::TearDown() {
  // Closing writes a modified file; clearing the flag lets the close below succeed without leaving
  // v.edi.
  if (EDI::File* f = EDI::flat::file_of(d_)) f->modified = false;
  EXPECT_EQ(close(d_), 0);
  EdiFiles::TearDown();
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string golden(const std::string& name) { return read_bytes(std::string(VEXIL_TEST_DATA) + "/EDI/data/" + name); }

std::string expat_check(const std::string& doc) {
  XML_Parser p = XML_ParserCreate("UTF-8");
  std::string msg;
  // The last argument marks the document as complete, so a text that stops in the middle is
  // reported as an error too.
  if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK)
    msg = XML_ErrorString(XML_GetErrorCode(p));
  XML_ParserFree(p);
  return msg;
}

int open(int& d, const std::string& name, const std::string& status) {
  // The string lengths follow all other arguments, in the order of the strings, so no terminating
  // null is relied on.
  return edi_file_open(&d, name.data(), status.data(), static_cast<int>(name.size()), static_cast<int>(status.size()));
}

int close(int d) { return edi_file_close(&d); }

int var_put(int d, const std::string& name, std::vector<int> sizes) {
  const int r = static_cast<int>(sizes.size());
  return edi_var_put(&d, name.data(), &r, sizes.data(), static_cast<int>(name.size()));
}

// Each name starts at a multiple of width: {"x", "yy"} at width 4 gives "x   yy  ". A name must
// not be longer than width, or it runs into the next slot.
std::string slots(const std::vector<std::string>& names, int width) {
  std::string s(names.size() * static_cast<std::size_t>(width), ' ');
  for (std::size_t i = 0; i < names.size(); ++i) s.replace(i * static_cast<std::size_t>(width), names[i].size(), names[i]);
  return s;
}

std::vector<int> lengths(const std::vector<std::string>& names) {
  std::vector<int> l;
  for (const auto& n : names) l.push_back(static_cast<int>(n.size()));
  return l;
}

int put_components(int d, const std::string& name, const std::vector<std::string>& names, std::vector<int> ids) {
  const int n = static_cast<int>(names.size());
  // The 32 here must equal the slot width passed as the last argument, because the callee finds
  // name i by that step.
  const std::string s = slots(names, 32);
  const std::vector<int> l = lengths(names);
  return edi_var_put_components(&d, name.data(), &n, s.data(), l.data(), ids.data(), static_cast<int>(name.size()), 32);
}

int put_domains(int d, const std::string& name, std::vector<int> sizes, const std::vector<std::string>& domains) {
  const int r = static_cast<int>(sizes.size()), n = static_cast<int>(domains.size());
  const std::string s = slots(domains, 32);
  const std::vector<int> l = lengths(domains);
  return edi_var_put_domains(&d, name.data(), &r, sizes.data(), &n, s.data(), l.data(), static_cast<int>(name.size()), 32);
}

// The rank is taken from first, so count needs the same number of entries. The size of v is not
// passed on: it must hold as many values as count asks for.
int set_doubles(int d, const std::string& name, int c, std::vector<int> first, std::vector<int> count,
                const std::vector<double>& v) {
  const int r = static_cast<int>(first.size());
  return edi_var_set_doubles(&d, name.data(), &c, &r, first.data(), count.data(), v.data(), static_cast<int>(name.size()));
}

// v is not resized here; the caller sizes it for the whole requested range beforehand.
int get_doubles(int d, const std::string& name, int c, std::vector<int> first, std::vector<int> count,
                std::vector<double>& v) {
  const int r = static_cast<int>(first.size());
  return edi_var_get_doubles(&d, name.data(), &c, &r, first.data(), count.data(), v.data(), static_cast<int>(name.size()));
}

int put_text(int d, const std::vector<std::string>& lines, std::vector<int> flags) {
  const int n = static_cast<int>(lines.size());
  // Starting at 1 keeps the slot width positive when there are no lines or only empty ones.
  int width = 1;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));
  const std::string s = slots(lines, width);
  const std::vector<int> l = lengths(lines);
  return edi_head_put_text(&d, &n, s.data(), l.data(), flags.data(), width);
}

std::vector<std::string> query_text(int d) {
  int count = 0, cut = 0;
  // This first pass has no room and no buffers; it only yields the number of lines and the longest
  // length. For "one", "two", "three", "four" that is count 4 and cut 5, so the second pass gets a
  // buffer of 20 characters.
  edi_head_query_text(&d, &count, nullptr, nullptr, &cut, 0);
  const int width = std::max(cut, 1);
  std::string buf(static_cast<std::size_t>(count * width), ' ');
  // The extra element keeps data() usable when there are no lines.
  std::vector<int> lens(static_cast<std::size_t>(count) + 1);
  const int room = count;
  count = room;
  edi_head_query_text(&d, &count, buf.data(), lens.data(), &cut, width);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(buf.substr(static_cast<std::size_t>(i * width), static_cast<std::size_t>(lens[i])));
  return out;
}

std::string error_text(int d, int status) {
  char buf[512];
  int len = 0;
  edi_error(&d, &status, buf, &len, sizeof buf);
  // len is the full length of the text even when it was cut, so it is limited to the buffer before
  // copying.
  return std::string(buf, static_cast<std::size_t>(std::min<int>(len, sizeof buf)));
}

}  // namespace edi_test
