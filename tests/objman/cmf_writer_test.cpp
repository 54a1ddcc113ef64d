// Tests of the command-file writer: the lines of each command kind, comments,
// deactivation marks, wrapping at column 79, submit files, refusals, and a
// write read back by the reader.
#include "objman/cmf_writer.hpp"

#include "cmf_fixture.hpp"
#include "objman/cmf_reader.hpp"

namespace vexil::objman::cmftest {
namespace {

// std::getline drops the line ends, so a closing newline adds no empty last element: "a\nb\n"
// gives two lines and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(CmfWrap, WordsAndColumns) {
  // The quoted title holds a double blank, and "0.5,more" has no blank after its comma; both are
  // looked for after wrapping.
  const std::string long_list =
      "COMMAND OBJECT cut1 get_field (source : ref(po1), accuracy : 0.001, title : "
      "\"a title with  blanks inside\", accuracy : 0.5,more : 1) f1";
  // Both forms are tried because the // mark takes up columns as well.
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(inactive);
    const std::vector<std::string> lines = writecmf_command(long_list, inactive);
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (inactive) {
        EXPECT_EQ(l.substr(0, 2), "//");
      }
      if (i + 1 < lines.size()) {
        // Checked first because size() - 3 is unsigned: on a shorter line it would wrap round and
        // substr would throw.
        ASSERT_GE(l.size(), 3u);
        EXPECT_EQ(l.substr(l.size() - 3), "  &");
        // The closing " &" is not counted in the 79 columns, so a continued line may have 81
        // characters in all.
        EXPECT_LE(l.size() - 2, 79u);
      } else {
        EXPECT_LE(l.size(), 79u);
      }
    }
    // The parts are joined by line ends, so a piece of text is found only when no break falls
    // inside it.
    std::string joined;
    for (const std::string& l : lines) joined += l + "\n";
    EXPECT_TRUE(has(joined, "\"a title with  blanks inside\""));  // quotes keep their blanks
    EXPECT_TRUE(has(joined, "0.5, more"));                         // split after the comma
  }
  // A word longer than a line gets a line of its own, the first one after " &".
  const std::string huge(90, 'x');
  EXPECT_EQ(writecmf_command(huge + " tail", false),
            (std::vector<std::string>{" &", huge + "  &", "tail"}));
  // Outside quotes a run of blanks shrinks to one.
  EXPECT_EQ(writecmf_command("COMMAND   OBJECT  a  b", false),
            std::vector<std::string>{"COMMAND OBJECT a b"});
}

class CmfWriterTest : public CmfTest {
 protected:
  // The commands come in through the reader, so these tests rely on it. A failed ASSERT here
  // leaves load() only; the calling test goes on.
  void load(const std::string& text) {
    ASSERT_EQ(om_readcmf(write("in.cmf", text)), 0) << messages();
    core::kal_lsi_fatal_remove();
  }
};

TEST_F(CmfWriterTest, ClassCommandRoundTrip) {
  make("po1", "po");
  load("#first\n#second\nCOMMAND OBJECT cut1 get_field (source : ref(po1), accuracy : 0.5) f1\n");
  // The first word of the text is the object file and the rest are command names. With submit
  // false the object file is not written, so two comments, the command and QUIT make four lines.
  ASSERT_EQ(om_writecmf(file("out.cmf"), "objects.kob f1", false), 0) << messages();
  const std::vector<std::string> lines = lines_of(read("out.cmf"));
  ASSERT_EQ(lines.size(), 4u) << read("out.cmf");
  EXPECT_EQ(lines[0], "#first");
  EXPECT_EQ(lines[1], "#second");
  EXPECT_EQ(lines[2].substr(0, 30), "COMMAND OBJECT cut1 get_field ");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 4), ") f1");
  EXPECT_EQ(lines[3], "QUIT");
  // Read back: the same command.
  ASSERT_EQ(om_readcmf(file("out.cmf")), 0) << messages();
  EXPECT_EQ(names(), std::vector<std::string>{"f1"});
  EXPECT_EQ(entry("f1").target, "cut1");
  EXPECT_EQ(entry("f1").comment, "first%&%second");
  EXPECT_EQ(argument("f1", "source"), "po1");
  EXPECT_EQ(argument("f1", "accuracy"), "0.500000");
}

TEST_F(CmfWriterTest, EveryKindWrittenAndReadBack) {
  load("//COMMAND OBJECT cut1 get_field (accuracy : 0.25) off\n"
       "COMMAND OBJECT f1 set (class : feed) s1\n"
       "COMMAND OBJECT f2 set (class : feed, power : 2) s2\n"
       "COMMAND OBJECT cs2 create coor_sys c1\n"
       "COMMAND OBJECT cs2 delete\n"
       "COMMAND DELETEALL () d1\n"
       "//COMMAND OBJECT off activate\n");
  // The last argument asks for the whole table, which is why the text may be blank; deactivated
  // commands are written too.
  ASSERT_EQ(om_writecmf(file("all.cmf"), " ", false, true), 0) << messages();
  const std::string text = read("all.cmf");
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 8u) << text;
  EXPECT_EQ(lines[0].substr(0, 31), "//COMMAND OBJECT cut1 get_field");
  EXPECT_EQ(lines[1], "COMMAND OBJECT f1 set (class : feed) s1");
  EXPECT_TRUE(has(lines[2], "power")) << lines[2];
  // The class item moves behind the other arguments, and the 2 that was read comes back as a real,
  // 2.0.
  EXPECT_EQ(lines[2], "COMMAND OBJECT f2 set ( power : 2.0, class : feed) s2");
  EXPECT_EQ(lines[3], "COMMAND OBJECT cs2 create coor_sys c1");
  // A command with an automatic name is written without it and is numbered afresh when read back.
  EXPECT_EQ(lines[4], "COMMAND OBJECT cs2 delete");
  EXPECT_EQ(lines[5], "COMMAND DELETEALL () d1");
  EXPECT_EQ(lines[6], "//COMMAND OBJECT off activate");
  EXPECT_EQ(lines[7], "QUIT");

  const std::size_t before = names().size();
  ASSERT_EQ(om_readcmf(file("all.cmf")), 0) << messages();
  ASSERT_EQ(names().size(), before);
  EXPECT_EQ(names()[5], "d1");
  EXPECT_FALSE(entry("off").active);
  EXPECT_EQ(entry("s2").target_class, "feed");
  EXPECT_EQ(argument("s2", "power"), "2.000000");
  EXPECT_EQ(entry("c1").root_data, "coor_sys");
  // This command has an automatic name, so it is looked up by its place, seventh in the table.
  EXPECT_FALSE(entry(names()[6]).active);
  EXPECT_EQ(entry(names()[6]).cls, "general");
  // The deactivation mark is not doubled by a second round.
  ASSERT_EQ(om_writecmf(file("again.cmf"), " ", false, true), 0);
  // Comparing the whole text shows that writing, reading and writing again changes nothing.
  EXPECT_EQ(read("again.cmf"), text);
}

TEST_F(CmfWriterTest, LongArgumentListIsWrapped) {
  load("//COMMAND OBJECT cut1 get_field (accuracy : 0.125, title : \"a rather long title text that "
       "will not fit on one line with the rest\") long1\n");
  ASSERT_EQ(om_writecmf(file("w.cmf"), "x.kob long1", false), 0);
  const std::vector<std::string> lines = lines_of(read("w.cmf"));
  ASSERT_GE(lines.size(), 3u);
  // The last two lines are left out: the end of the command, which has no &, and QUIT.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 2), "//");
    EXPECT_EQ(lines[i].substr(lines[i].size() - 3), "  &");
    EXPECT_LE(lines[i].size(), 81u);
  }
  ASSERT_EQ(om_readcmf(file("w.cmf")), 0) << messages();
  EXPECT_EQ(argument("long1", "title"),
            "a rather long title text that will not fit on one line with the rest");
}

// An empty table still gives a valid file holding just QUIT. A submit file starts by reading the
// objects, and the quotes stay around the file name because it contains a blank.
TEST_F(CmfWriterTest, EmptyTablesAndSubmitFiles) {
  ASSERT_EQ(om_writecmf(file("empty.cmf"), " ", false, true), 0);
  EXPECT_EQ(read("empty.cmf"), "QUIT\n");
  ASSERT_EQ(om_writecmf(file("sub.cmf"), "\"my objects.kob\"", true), 0) << messages();
  EXPECT_EQ(read("sub.cmf"), "FILES READ ALL \"my objects.kob\"\nQUIT\n");
}

TEST_F(CmfWriterTest, Refusals) {
  load("COMMAND OBJECT cut1 get_field () g1\nCOMMAND DELETEALL () d1\n");
  // Each write as a request of its own: the last failure handled.
  auto writecmf = [](const std::string& f, const std::string& text, bool submit) {
    core::kal_lsi_fatal_remove();
    return om_writecmf(f, text, submit);
  };
  // The same blank text is accepted when the whole table is asked for; without that argument it
  // names neither a file nor a command.
  EXPECT_EQ(writecmf(file("a.cmf"), " ", false), 1);
  EXPECT_TRUE(has(messages(), "Missing or illegal file-name and function names!"));
  // One unknown name refuses the whole request, even though g1 exists.
  EXPECT_EQ(writecmf(file("b.cmf"), "o.kob g1 nothere", false), 1);
  EXPECT_TRUE(has(messages(), "Unknown function >nothere<"));
  // DELETEALL is batch-only, which matters here because submit is true; a plain write accepts it.
  EXPECT_EQ(writecmf(file("c.cmf"), "o.kob g1 d1", true), 1);
  EXPECT_TRUE(has(messages(), "Batch-only command(s) found in the CMF-file!"));
  // These refusals come before the output file is opened, so not even an empty one is left behind.
  for (const char* f : {"a.cmf", "b.cmf", "c.cmf"}) EXPECT_FALSE(std::filesystem::exists(file(f)));
  EXPECT_EQ(writecmf((dir_ / "no_dir" / "d.cmf").string(), "o.kob g1", false), 1);
  EXPECT_TRUE(has(messages(), "Can't open CMF-file "));
}

// Reading accepts a reference to an object that is not registered; the submit write is what
// refuses it. The message names the object without its class ending, ghost for ghost_po.
TEST_F(CmfWriterTest, SubmitWithMissingObjectWritesNothing) {
  load("COMMAND OBJECT cut1 get_field (source : ref(ghost_po)) g1\n");
  ASSERT_EQ(om_writecmf(file("s.cmf"), "o.kob g1", true), 1);
  EXPECT_FALSE(std::filesystem::exists(file("s.cmf")));
  EXPECT_TRUE(has(messages(), "No calculations - one of the objects needed is missing (ghost)!"));
}

}  // namespace
}  // namespace vexil::objman::cmftest
