// New EDI files and their header (program, user, organisation, comment line,
// time dependency), and the open and close of existing files with the kept
// input file.
#include "edx/kal_edi_files.hpp"

#include <sys/stat.h>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "core/cps.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;

class KalEdiFiles : public edi_test::EdiFiles {
 protected:
  void TearDown() override {
    kal_edi_organisation_set("");
    EdiFiles::TearDown();
  }
  // The affiliation and the user text lines of a new file of that comment.
  std::string write(const std::string& name, std::string comment, bool time_dependency = false) {
    int d = -1, status = 9;
    kal_edi_new_file(d, name, comment, status, time_dependency);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(edi_test::close(d), 0);
    return edi_test::read_bytes(name);
  }
  static std::string affiliation(const std::string& doc) {
    const std::string open = "<Affiliation>", close = "</Affiliation>";
    const std::size_t a = doc.find(open), b = doc.find(close);
    if (a == std::string::npos || b == std::string::npos) return "(none)";
    return doc.substr(a + open.size(), b - a - open.size());
  }
};

TEST_F(KalEdiFiles, HeaderGolden) {
  kal_edi_organisation_set("Org: Example Ltd % Main St 1&2");
  const std::string doc = write("h.edi", "Reflector study, first run");
  EXPECT_EQ(doc, edx_test::golden("header.edi"));
  EXPECT_EQ(edi_test::expat_check(doc), "");
  // Read back: the reader gets the ampersand once.
  int d = -1;
  ASSERT_EQ(edi_test::open(d, "h.edi", "old"), 0);
  char project[64], user[600], aff[600];
  int pl = 0, ul = 0, al = 0;
  ASSERT_EQ(edi_head_query_orig_info(&d, project, &pl, user, &ul, aff, &al, 64, 600, 600), 0);
  EXPECT_EQ(std::string(aff, static_cast<std::size_t>(al)), "Example Ltd, Main St 1&2");
  EXPECT_EQ(pl, 0);
  EXPECT_EQ(std::string(user, static_cast<std::size_t>(ul)), edx_test::user_name());
  EXPECT_EQ(edi_test::query_text(d), std::vector<std::string>{"Reflector study, first run"});
  EXPECT_EQ(edi_test::close(d), 0);
}

TEST_F(KalEdiFiles, TimeDependencyGolden) {
  const std::string doc = write("t.edi", " ", true);
  EXPECT_EQ(doc, edx_test::golden("time_dependency.edi"));
  EXPECT_EQ(edi_test::expat_check(doc), "");
  int d = -1;
  ASSERT_EQ(edi_test::open(d, "t.edi", "old"), 0);
  int rank = 1, sizes[1] = {0};
  EXPECT_EQ(edi_var_query(&d, "TimeDependency", &rank, sizes, 14), 0);
  EXPECT_EQ(rank, 0);
  char text[32];
  int len = 0;
  const int one = 1;
  ASSERT_EQ(edi_var_get_string(&d, "TimeDependency", &one, text, &len, 14, 32), 0);
  EXPECT_EQ(std::string(text, static_cast<std::size_t>(len)), "+j/omegat");
  EXPECT_TRUE(edi_test::query_text(d).empty());  // a blank comment gives no line
  EXPECT_EQ(edi_test::close(d), 0);
}

TEST_F(KalEdiFiles, OrganisationTexts) {
  struct Row { std::string setting, affiliation; } rows[] = {
      {"", ""},
      {"   ", ""},
      {"Example Ltd", "Example Ltd"},                 // no colon: from the first character
      {"Org: :% %Example", "Example"},                // blanks, colons, percent signs skipped
      {"Org:A% Street", ", Street"},                  // the percent sign turns "A" into a comma
      {"Org:Main%Street", "Mai,Street"},              // inside a word: over the letter before it
      {"Org:a:b", "a:b"},                             // only the first colon starts the text
      {"Org:R&D", "R&amp;D"},                         // as the document holds it
      {"Org:  x  ", "x"},
  };
  for (const Row& r : rows) {
    kal_edi_organisation_set(r.setting);
    EXPECT_EQ(affiliation(write("o.edi", "")), r.affiliation) << "[" << r.setting << "]";
  }
  // Cut at 500 characters.
  kal_edi_organisation_set("Org:" + std::string(496, '&'));
  EXPECT_EQ(kal_edi_organisation_text(), std::string(496, '&'));
  kal_edi_organisation_set(std::string(600, 'b'));
  EXPECT_EQ(kal_edi_organisation_text().size(), 500u);
}

TEST_F(KalEdiFiles, CommentRepairAndTrim) {
  std::string comment = "Caf\xE9 au lait";
  int d = -1, status = 9;
  kal_edi_new_file(d, "c.edi", comment, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(comment, "Cafe au lait");  // the caller's buffer is repaired
  EXPECT_EQ(edi_test::query_text(d), std::vector<std::string>{"Cafe au lait"});
  kal_edi_head_put(d, "Caf\xE9 noir", status);  // the header writer keeps the byte
  ASSERT_EQ(status, 0);
  EXPECT_EQ(edi_test::query_text(d), (std::vector<std::string>{"Cafe au lait", "Caf\xE9 noir"}));
  EXPECT_EQ(edi_test::close(d), 0);

  std::string wide = std::string(120, 'w') + std::string(12, ' ');
  ASSERT_EQ(wide.size(), 132u);
  kal_edi_new_file(d, "w.edi", wide, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(edi_test::query_text(d), std::vector<std::string>{std::string(120, 'w')});
  EXPECT_EQ(edi_test::close(d), 0);
}

TEST_F(KalEdiFiles, KeptInputFile) {
  std::string c = "kept";
  {
    int d = -1, status = 9;
    kal_edi_new_file(d, "in.edi", c, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(edi_test::close(d), 0);
  }
  const std::string bytes = edi_test::read_bytes("in.edi");
  int a = -1, b = -2, status = 9;
  kal_edi_file_open("in.edi", "old", 1, a, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(EDI::File::file_list().size(), 1u);
  kal_edi_file_open("in.edi  ", "old   ", 1, b, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(EDI::File::file_list().size(), 1u);  // loaded once
  kal_edi_file_close(a, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(edi_test::query_text(a), std::vector<std::string>{"kept"});  // still usable
  // A change to the kept file is never written back over the disk file.
  ASSERT_EQ(edi_test::put_text(a, {"changed"}, {0}), 0);
  int other = -1;
  kal_edi_file_open("in.edi", "old", 0, other, status);  // closes and forgets the kept file
  ASSERT_EQ(status, 0);
  EXPECT_EQ(edi_test::read_bytes("in.edi"), bytes);
  kal_edi_file_close(other, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(EDI::File::file_list().empty());
  EXPECT_EQ(edi_test::read_bytes("in.edi"), bytes);

  struct Row { std::string name, word; int status; } rows[] = {
      {"missing.edi", "old", 1}, {"missing.edi", "new", 1}, {"in.edi", "append", 5}, {"in.edi", "OLD", 5}};
  for (const Row& r : rows) {
    int d = -7;
    kal_edi_file_open(r.name, r.word, 1, d, status);
    EXPECT_EQ(status, r.status) << r.name << " " << r.word;
    EXPECT_EQ(d, -7);
  }
  EXPECT_TRUE(EDI::File::file_list().empty());
  kal_edi_file_close(12345, status);
  EXPECT_EQ(status, 1);
}

}  // namespace
