// Object error reports: headings, levels, queued lines, missing-object texts,
// and the object record of the result file.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/messages.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::RegistryTest;
using test::Terminal;

// Lines of the captured text, without empty ones.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The bound is <= so that a last line without a newline is still taken. For "a\nb" (size 3)
  // start goes 0, 2, 4: the second pass finds no newline, sets end to 3, keeps "b", and start 4
  // ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A line of blanks alone counts as empty. Kept lines are not trimmed, so a caller that
    // compares line ends must strip the padding itself.
    if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
    start = end + 1;
  }
  return out;
}

bool contains(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

class OmError : public RegistryTest {};

TEST_F(OmError, HeadingAndLevelByKindOfObject) {
  const int created = make("Feed_1", "source");
  int ghost = 0;
  om_new("lost", "source", kStateGhost, ghost);
  struct Row {
    int object;
    const char* level;
    const char* heading;  // "" for the blank heading
    bool fatal;
  };
  // The fatal column does not follow the level word alone: a ghost reported as WARNING and the
  // unused number 555 reported as INFO both raise the fatal flag, while object 0 and a created
  // object with those levels do not.
  const Row rows[] = {
      {0, "warning", "", false},
      {created, "Warning", "Message from object Feed_1:", false},
      {created, " information ", "Message from object Feed_1:", false},
      {ghost, "WARNING", "Error message due to ghost object lost", true},
      {555, "INFO", "Error message due to ghost object", true},
      {0, "fatal", "", true},
  };
  for (const Row& r : rows) {
    // The last three rows all expect the flag set. Without clearing it here, a flag left by the
    // row before would satisfy the next one.
    core::kal_lsi_fatal_remove();
    Terminal term;
    om_error(r.object, "TEST_TAG", r.level, "Something is wrong");
    const std::vector<std::string> lines = lines_of(term.text());
    // One heading line and one text line, also for object 0. The assertion stops the test here
    // because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u) << term.text();
    if (r.heading[0] != '\0') {
      EXPECT_TRUE(contains(lines[0], r.heading)) << lines[0];
      // The heading ends there: a ghost's name, and nothing after a number outside the table.
      const std::string heading = lines[0].substr(0, lines[0].find_last_not_of(' ') + 1);
      EXPECT_TRUE(heading.ends_with(r.heading)) << heading;
    } else {  // the blank heading shows the class word alone
      EXPECT_EQ(lines[0].find("object"), std::string::npos) << lines[0];
      EXPECT_EQ(lines[0].find("Something"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(contains(lines[1], "Something is wrong")) << lines[1];
    EXPECT_EQ(core::kal_lsi_fatal_issued(), r.fatal) << r.object << " " << r.level;
  }
}

TEST_F(OmError, QueuedLinesFollowOnceAndAreConsumed) {
  const int n = make("Feed_1", "source");
  // The queue is shared state that is filled before the report; om_error prints it after the main
  // text and empties it.
  error_mess_add_lines = {"first extra", "second extra", "third extra"};
  {
    Terminal term;
    om_error(n, "TEST_TAG", "WARNING", "main text");
    const std::vector<std::string> lines = lines_of(term.text());
    // Five lines are the heading, the main text and the three queued ones.
    ASSERT_EQ(lines.size(), 5u) << term.text();
    EXPECT_TRUE(contains(lines[0], "Message from object Feed_1:"));
    EXPECT_TRUE(contains(lines[1], "main text"));
    EXPECT_TRUE(contains(lines[2], "first extra"));
    EXPECT_TRUE(contains(lines[3], "second extra"));
    EXPECT_TRUE(contains(lines[4], "third extra"));
  }
  EXPECT_TRUE(error_mess_add_lines.empty());
  Terminal term;
  om_error(n, "TEST_TAG", "WARNING", "next text");
  EXPECT_EQ(lines_of(term.text()).size(), 2u) << term.text();
}

TEST_F(OmError, LongNamesAndTextsFitTheBuffer) {
  const std::string name(132, 'n');
  const int n = make(name, "source");
  ASSERT_GT(n, 0);
  // The text is 19 + 140 + 16 = 175 characters, and the heading for the 132-character name is 20 +
  // 132 + 1 = 153. Both searches below need their run unbroken, so a cut or a line break inside it
  // fails the test.
  error_mess = "Value of attribute " + std::string(140, 'a') + " is out of range";
  Terminal term;
  om_error(n, "TEST_TAG", "WARNING", error_mess);
  const std::string out = term.text();
  EXPECT_NE(out.find("Message from object " + name + ":"), std::string::npos) << out;
  EXPECT_NE(out.find(std::string(140, 'a') + " is out of range"), std::string::npos) << out;
}

TEST_F(OmError, MissingObjectTextNamesThePendingObject) {
  const int holder = make("holder", "source");
  int pending = 0;
  ASSERT_EQ(om_new("Frame_7", "coor_sys", kStatePending, pending), 0);
  int pointer = 0;
  // Called for its side effect: the failed lookup returns 1 and leaves the pending number in
  // obj_no_err, from which the report takes the name and class it prints.
  ASSERT_EQ(om_get_pointer(pending, pointer), 1);
  ASSERT_EQ(obj_no_err, pending);
  {
    Terminal term;
    om_error(holder, "TEST_TAG", "FATAL", "Object number does not exist");
    EXPECT_NE(term.text().find("Object Frame_7 of class coor_sys does not exist"),
              std::string::npos)
        << term.text();
  }
  // A created object named by obj_no_err keeps the text; object 0 is never expanded.
  obj_no_err = holder;
  core::kal_lsi_fatal_remove();
  {
    Terminal term;
    om_error(holder, "TEST_TAG", "FATAL", "Object number does not exist");
    EXPECT_NE(term.text().find("Object number does not exist"), std::string::npos);
  }
  // With the pending number back in place, the reported object, 0 instead of holder, is the only
  // difference from the first report.
  obj_no_err = pending;
  core::kal_lsi_fatal_remove();
  Terminal term;
  om_error(0, "TEST_TAG", "FATAL", "Object number does not exist");
  EXPECT_NE(term.text().find("Object number does not exist"), std::string::npos);
}

TEST_F(OmError, LevelWordIsCutTo19Characters) {
  // Trimmed and cut to 19 characters this is "WARNING" followed by blanks.
  Terminal term;
  // Without the leading blanks the word is 7 letters and 12 blanks, exactly 19 characters, so the
  // X is the 20th and drops off.
  om_error(0, "TEST_TAG", "  warning" + std::string(12, ' ') + "X", "text");
  EXPECT_FALSE(core::kal_lsi_fatal_issued());
  EXPECT_NE(term.text().find("WARNING"), std::string::npos) << term.text();
}

TEST_F(OmError, InternalErrorFlagIsCleared) {
  core::internal_error = true;
  Terminal term;
  om_error(0, "TEST_TAG", "FATAL", "inconsistent");
  EXPECT_FALSE(core::internal_error);
}

// A module that set the internal-error flag before reporting on a ghost (a
// deleted object still named by others) reports the user's model: no
// internal-error note. On a number that names no entry, and on a created
// object, the note stays.
TEST_F(OmError, InternalErrorNoteNotGivenForAGhost) {
  const int created = make("Feed_1", "source");
  int ghost = 0;
  om_new("lost", "source", kStateGhost, ghost);
  // The ghost and 555 share the heading wording and the forced fatal level, but differ here: only
  // the ghost, which has an entry in the table, suppresses the note.
  const struct {
    int object;
    bool note;
  } rows[] = {{ghost, false}, {555, true}, {created, true}};
  for (const auto& r : rows) {
    core::kal_lsi_fatal_remove();
    // Set again for each row, since every report clears it, including the ghost's, which prints no
    // note.
    core::internal_error = true;
    Terminal term;
    om_error(r.object, "RIM_CALC", "FATAL", "Illegal class.");
    const std::string out = term.text();
    EXPECT_TRUE(contains(out, "Illegal class.")) << out;
    EXPECT_EQ(contains(out, "An internal error has occured in the program."), r.note)
        << r.object << "\n" << out;
    EXPECT_FALSE(core::internal_error);
  }
}

TEST_F(OmError, ObjectRecordInTheResultFile) {
  const int n = make("Feed_1", "source");
  std::FILE* result = std::tmpfile();
  ASSERT_NE(result, nullptr);
  core::lsi_set_result_stream(result);
  om_mess_log(n, std::string(100, 'm'));
  // Detached before the file is closed, so the message system keeps no pointer to a closed stream.
  core::lsi_set_result_stream(nullptr);
  // The stream was just written; C requires a flush or a reposition before it is read.
  std::fflush(result);
  std::rewind(result);
  std::string text;
  char buffer[512];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, result)) > 0) text.append(buffer, got);
  std::fclose(result);
  EXPECT_NE(text.find(" *** Object name:  Feed_1"), std::string::npos) << text;
  EXPECT_NE(text.find(" *** Class name :  source"), std::string::npos) << text;
  // The label takes 19 characters and 61 of the 100 message characters follow, which makes a line
  // of 80. The search for one more "m" below shows that the cut falls exactly there.
  const std::string message_line = " *** Message    :  " + std::string(61, 'm');
  EXPECT_NE(text.find(message_line), std::string::npos) << text;
  EXPECT_EQ(text.find(message_line + "m"), std::string::npos) << text;
}

}  // namespace
}  // namespace vexil::objman
