// Tests of the command-file reader: line kinds and keyword abbreviations, file
// types, commands stored with their names, comments, activity, targets and
// arguments, automatic names, refusals, and the root-set class item.
#include "objman/cmf_reader.hpp"

#include "cmf_fixture.hpp"
#include "core/file_units.hpp"

namespace vexil::objman::cmftest {
namespace {

// find_command_type works on a single line of text and needs no registry, so this test runs
// without the fixture. The word and name columns stay empty for a kind that carries none.
TEST(CmfLineKind, KeywordsAndCommandWords) {
  struct Row {
    const char* line;
    CmfKind kind;
    const char* word;
    const char* name;
  };
  // Keywords match in either case and may be cut short, so "co ob" and "com o" both read as
  // COMMAND OBJECT, but surplus letters spoil them: COMP is a compute line while COMPUTER and
  // COMMANDS are other data. DELETEALL has to be written in full. After COPY an identifier must
  // follow, so "COPY cut1" is taken and "COPY 1cut" is not.
  const Row rows[] = {
      {"COMMAND OBJECT cut1 get_field (source : ref(po1)) my_field", CmfKind::class_command, "get_field", "my_field"},
      {"co ob cut1 get_field ()", CmfKind::class_command, "get_field", ""},
      {"com o cut1 get_field(source : ref(po1))", CmfKind::class_command, "get_field", ""},
      {"COMMAND OBJECT cut1 get_field g2", CmfKind::class_command, "get_field", "g2"},
      {"COMMANDS OBJECT cut1 get_field ()", CmfKind::other_data, "", ""},
      {"COMMAND OBJECT cut1", CmfKind::other_data, "", ""},
      {"COMMAND OBJECT cut1 (a : 1)", CmfKind::other_data, "", ""},
      {"COMMAND OBJECT f1 set (class : feed) s1", CmfKind::root_command, "set", "s1"},
      {"COMMAND OBJECT cs2 create coor_sys c7", CmfKind::root_command, "create", "c7"},
      {"COMMAND OBJECT cs2 del d3", CmfKind::root_command, "del", "d3"},
      {"COMMAND OBJECT c1 activate", CmfKind::batch_only_command, "activate", ""},
      {"COMMAND OBJECT c1 Get_Target", CmfKind::batch_only_command, "Get_Target", ""},
      {"COMMAND DELETEALL", CmfKind::delete_all, "", ""},
      {"COMMAND DELETEAL", CmfKind::other_data, "", ""},
      {"COMMAND DELETEALL () d1", CmfKind::delete_all, "", "d1"},
      {"FILES READ ALL objects.kob", CmfKind::files_read_all, "", ""},
      {"f r a objects.kob", CmfKind::files_read_all, "", ""},
      {"QUIT", CmfKind::quit_command, "", ""},
      {"q", CmfKind::quit_command, "", ""},
      {"COPY cut1", CmfKind::copy_command, "", ""},
      {"COP cut1", CmfKind::copy_command, "", ""},
      {"COPY 1cut", CmfKind::other_data, "", ""},
      {"C", CmfKind::compute_command, "", ""},
      {"COMP", CmfKind::compute_command, "", ""},
      {"COMPUTE", CmfKind::compute_command, "", ""},
      {"COMPUTER", CmfKind::other_data, "", ""},
      {"hello world", CmfKind::other_data, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const CmfLine line = find_command_type(r.line);
    EXPECT_EQ(static_cast<int>(line.kind), static_cast<int>(r.kind));
    // The word comes back as written, neither completed nor changed in case: "del" stays "del" and
    // "Get_Target" keeps its capitals.
    EXPECT_EQ(line.word, r.word);
    EXPECT_EQ(line.name, r.name);
  }
  // Hard-wired functions also accept a shortened form in capitals, here DEACT, whereas a class
  // function such as get_field is not one of them.
  EXPECT_TRUE(hard_wired_function("DEACT"));
  EXPECT_FALSE(hard_wired_function("get_field"));
}

class CmfReaderTest : public CmfTest {};

TEST_F(CmfReaderTest, ClassCommandWithNameCommentAndArgument) {
  // Registered first so that ref(po1) names an object that exists when the line is read.
  make("po1", "po");
  const std::string f = write("a.cmf",
                              "#first\n"
                              "#second\n"
                              "COMMAND OBJECT cut1 get_field (source : ref(po1)) my_field\n"
                              "QUIT\n");
  ASSERT_EQ(om_readcmf(f), 0) << messages();
  ASSERT_EQ(names(), std::vector<std::string>{"my_field"});
  const FnciEntry& e = entry("my_field");
  EXPECT_TRUE(e.active);
  EXPECT_TRUE(e.user_name);
  EXPECT_EQ(e.cls, "get_field");
  EXPECT_EQ(e.target, "cut1");
  // The two # lines lose their mark, are joined by "%&%" and go to the next command in the file.
  EXPECT_EQ(e.comment, "first%&%second");
  EXPECT_EQ(argument("my_field", "source"), "po1");
  // SetUp clears this path, so its value here can only come from this reading.
  EXPECT_EQ(core::cui_file_p, f);
}

// A trailing & joins the next line to the command. A deactivated command carries // on each of its
// lines, and the mark must come off the second one too before 0.25 can be read as the value of
// accuracy.
TEST_F(CmfReaderTest, ContinuationLinesAndDeactivatedCommands) {
  const std::string f = write("b.cmf",
                              "COMMAND OBJECT cut1 get_field (accuracy : &\n"
                              "   0.5) my_field\n"
                              "//COMMAND OBJECT cut1 get_field (accuracy : &\n"
                              "//  0.25) off_field\n"
                              "co ob cut1 get_field ()\n");
  ASSERT_EQ(om_readcmf(f), 0) << messages();
  // The unnamed command is third in the table yet is called Cmd_1: automatic numbers follow the
  // automatic names in use, not the position in the table.
  EXPECT_EQ(names(), (std::vector<std::string>{"my_field", "off_field", "Cmd_1"}));
  EXPECT_TRUE(entry("my_field").active);
  // argument() prints reals through std::to_string, which gives six decimals, so 0.5 is compared
  // as "0.500000".
  EXPECT_EQ(argument("my_field", "accuracy"), "0.500000");
  EXPECT_FALSE(entry("off_field").active);
  EXPECT_EQ(argument("off_field", "accuracy"), "0.250000");
  EXPECT_TRUE(entry("Cmd_1").active);
  EXPECT_FALSE(entry("Cmd_1").user_name);
}

TEST_F(CmfReaderTest, IllegalLineEndsTheReading) {
  const std::string f = write("c.cmf",
                              "COMMAND OBJECT cut1 get_field () g1\n"
                              "COMMANDS OBJECT cut1 get_field ()\n"
                              "COMMAND OBJECT cut1 get_field () g2\n");
  EXPECT_EQ(om_readcmf(f), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"g1"});
  // Only the first 80 characters are looked for. The fixed text takes 41 of them, which leaves 39
  // for a scratch path that may well be longer.
  EXPECT_TRUE(has(messages(), ("Illegal command in line    2 of CMF-file " + f).substr(0, 80)));
}

TEST_F(CmfReaderTest, FileTypes) {
  struct Row {
    const char* text;
    const char* type;
  };
  // Position decides the type. FILES READ ALL ahead of the commands gives static_v8, but after one
  // it gives dynamic. COMPUTE gives dynamic unless an active QUIT comes first; a deactivated
  // //QUIT does not end the file. A batch-only command counts even when deactivated, as the
  // "//COMMAND OBJECT c1 activate" row shows.
  const Row rows[] = {
      {"#c\nCOMMAND OBJECT cut1 get_field ()\n//COMMAND OBJECT cut1 get_field ()\nQUIT\n", "static"},
      {"COMMAND OBJECT cut1 get_field ()\n", "static"},
      {"FILES READ ALL o.kob\nCOMMAND OBJECT cut1 get_field ()\nQUIT\n", "static_v8"},
      {"COMMAND OBJECT cut1 get_field ()\nFILES READ ALL o.kob\n", "dynamic"},
      {"COMMAND OBJECT cut1 get_field ()\nCOMPUTE\nQUIT\n", "dynamic"},
      {"COMMAND OBJECT cut1 get_field ()\nQUIT\nCOMPUTE\n", "static"},
      {"COMMAND OBJECT cut1 get_field ()\n//QUIT\nCOMPUTE\n", "dynamic"},
      {"//COMMAND OBJECT c1 activate\n", "dynamic"},
      {"// just a note\nCOMMAND DELETEALL\n", "dynamic"},
  };
  int k = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string f = write("t" + std::to_string(++k) + ".cmf", r.text);
    int unit = 0, status = 0;
    // The type is found from an open unit rather than a path, so each row opens its own file,
    // t1.cmf, t2.cmf and so on, and closes it again before the next.
    core::kal_open_read(f, "FORMATTED", unit, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(find_cmf_file_type(unit), r.type);
    core::kal_close(unit);
  }
}

// COMPUTE and //QUIT leave no entry in the table, and the active QUIT ends the reading before g4.
// Of the commands, g1, g2 and g3 are stored, with the FILES line ahead of them under an automatic
// name.
TEST_F(CmfReaderTest, StaticV8AndComputeLinesAreNotStored) {
  const std::string f = write("d.cmf",
                              "#dropped with the files line\n"
                              "FILES READ ALL o.kob\n"
                              "COMMAND OBJECT cut1 get_field () g1\n"
                              "#before compute\n"
                              "COMPUTE\n"
                              "COMMAND OBJECT cut1 get_field () g2\n"
                              "//QUIT\n"
                              "COMMAND OBJECT cut1 get_field () g3\n"
                              "#before quit\n"
                              "QUIT\n"
                              "COMMAND OBJECT cut1 get_field () g4\n");
  ASSERT_EQ(om_readcmf(f), 0);
  // The COMPUTE line makes the file dynamic: FILES READ ALL is kept as a general command.
  EXPECT_EQ(names(), (std::vector<std::string>{"Cmd_1", "g1", "g2", "g3"}));
  EXPECT_EQ(entry("Cmd_1").cls, "general");
  // "#before compute" belongs to the COMPUTE line and is dropped with it, so it must not slip down
  // to g2.
  EXPECT_EQ(entry("g2").comment, "");
  EXPECT_TRUE(has(messages(), "Batch-only command(s) found in the CMF-file!"));

  // Without a COMPUTE line the same opening makes the file static_v8, and FILES READ ALL is then
  // skipped instead of being stored as Cmd_1.
  const std::string v8 = write("e.cmf", "FILES READ ALL o.kob\nCOMMAND OBJECT cut1 get_field () g1\n");
  ASSERT_EQ(om_readcmf(v8), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"g1"});
}

// Neither f1 nor f2 is registered, so the class can only come from the line itself. The second
// command puts the class item last, to show that its place among the arguments does not matter.
TEST_F(CmfReaderTest, RootSetTakesClassFromItsClassItem) {
  const std::string f = write("f.cmf", "COMMAND OBJECT f1 set (class : feed, power : 3) s1\n"
                                       "COMMAND OBJECT f2 set (power : 4, class : feed) s2\n");
  ASSERT_EQ(om_readcmf(f), 0) << messages();
  EXPECT_EQ(entry("s1").cls, "set");
  EXPECT_EQ(entry("s1").target, "f1");
  EXPECT_EQ(entry("s1").target_class, "feed");
  // The line says 3, but the value is held as a real: argument() would print an integer as plain
  // "3".
  EXPECT_EQ(argument("s1", "power"), "3.000000");
  EXPECT_TRUE(given("s1", "power"));
  // An attribute that the line leaves out must not be marked as given.
  EXPECT_FALSE(given("s1", "frequency"));
  EXPECT_EQ(entry("s2").target_class, "feed");
  EXPECT_EQ(argument("s2", "power"), "4.000000");
}

// The class item is the argument named "class", never the letters "class" inside
// a target, a name or a value.
TEST_F(CmfReaderTest, ClassLettersInsideNamesAreNotTheClassItem) {
  // The command has no class item, so the target class feed has to be found through this registry
  // entry.
  make("subclass_feed", "feed");
  make("classic", "frequency");
  const std::string f = write("g.cmf",
                              "COMMAND OBJECT subclass_feed set (frequency : ref(classic)) s1\n");
  ASSERT_EQ(om_readcmf(f), 0) << messages();
  EXPECT_EQ(entry("s1").target_class, "feed");
  EXPECT_EQ(argument("s1", "frequency"), "classic");
}

TEST_F(CmfReaderTest, RootSetWithoutAnyClassBecomesGeneral) {
  const std::string f = write("h.cmf", "COMMAND OBJECT nobody set (power : 3) s1\n"
                                       "COMMAND OBJECT cs2 create coor_sys\n"
                                       "COMMAND OBJECT cs2 set (base : ref(cs2)) s3\n");
  // A missing target class is reported but does not fail the file: the status stays 0 and the two
  // lines after it are stored.
  ASSERT_EQ(om_readcmf(f), 0);
  EXPECT_TRUE(has(messages(), "No target class in line    1 of CMF-file"));
  EXPECT_EQ(entry("s1").cls, "general");
  // The stored line ends before the name s1, which is kept as the name of the entry instead.
  EXPECT_EQ(argument("s1", "command_string"), "COMMAND OBJECT nobody set (power : 3)");
  EXPECT_EQ(entry("Cmd_1").cls, "create");
  EXPECT_EQ(entry("Cmd_1").root_data, "coor_sys");
  EXPECT_TRUE(entry("Cmd_1").complete);
  // The class of the latest stored create for the target.
  EXPECT_EQ(entry("s3").target_class, "coor_sys");
}

// The comment of a command that fails goes with it, otherwise g1 would carry "for the bad one".
// The last # line has no command after it and must not end up on g1 either.
TEST_F(CmfReaderTest, FailingCommandTakesItsComment) {
  const std::string f = write("i.cmf",
                              "#for the bad one\n"
                              "COMMAND OBJECT cut1 no_such_command () u1\n"
                              "COMMAND OBJECT cut1 get_field () g1\n"
                              "#trailing\n");
  om_readcmf(f);
  // Unlike an illegal line, an unknown function does not stop the reading: g1 comes after it and
  // is stored.
  EXPECT_EQ(names(), std::vector<std::string>{"g1"});
  EXPECT_EQ(entry("g1").comment, "");
  EXPECT_TRUE(has(messages(), "no_such_command is unknown class-function."));
}

TEST_F(CmfReaderTest, AutomaticNamesAfterTheFilesOwn) {
  const std::string f = write("j.cmf",
                              "COMMAND OBJECT cut1 get_field () Cmd_3\n"
                              "COMMAND OBJECT cut1 get_field ()\n"
                              "COMMAND OBJECT cut1 get_field () Cmd_7\n"
                              "COMMAND OBJECT cut1 get_field ()\n");
  ASSERT_EQ(om_readcmf(f), 0);
  // Automatic numbers start above the highest Cmd_ number anywhere in the file. Cmd_7 comes later
  // than the first unnamed command, yet that command already becomes Cmd_8 and the next one Cmd_9,
  // so neither can clash with a name the file gives itself.
  EXPECT_EQ(names(), (std::vector<std::string>{"Cmd_3", "Cmd_8", "Cmd_7", "Cmd_9"}));
  // Appending the same file: the names in use give way to automatic ones.
  ASSERT_EQ(om_readcmf(f, true), 0);
  // Appending keeps the four stored commands and adds four more, with automatic numbers going on
  // after Cmd_9.
  EXPECT_EQ(names().size(), 8u);
  EXPECT_FALSE(entry("Cmd_10").user_name);
}

TEST_F(CmfReaderTest, GeneralCommandsKeepTheirLine) {
  const std::string f = write("k.cmf",
                              "COMMAND DELETEALL () d1\n"
                              "//COMMAND OBJECT g1 deactivate\n"
                              "COPY cut1\n");
  ASSERT_EQ(om_readcmf(f), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"d1", "Cmd_1", "Cmd_2"}));
  EXPECT_EQ(argument("d1", "command_string"), "COMMAND DELETEALL ()");
  EXPECT_TRUE(entry("d1").user_name);
  // A deactivated general command keeps its // inside the stored text and is marked inactive as
  // well, so whoever writes the line out must not add a second mark.
  EXPECT_EQ(argument("Cmd_1", "command_string"), "//COMMAND OBJECT g1 deactivate");
  EXPECT_FALSE(entry("Cmd_1").active);
  EXPECT_EQ(argument("Cmd_2", "command_string"), "COPY cut1");
}

// A reading without the append argument replaces the table, so g1 gives way to g2. A file that
// cannot be opened has to fail before the table is emptied, which is why g2 is still there at the
// end.
TEST_F(CmfReaderTest, ReplaceEmptiesTableAndMissingFileIsReported) {
  ASSERT_EQ(om_readcmf(write("l.cmf", "COMMAND OBJECT cut1 get_field () g1\n")), 0);
  ASSERT_EQ(om_readcmf(write("m.cmf", "COMMAND OBJECT cut1 get_field () g2\n")), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"g2"});
  EXPECT_EQ(om_readcmf(file("missing.cmf")), 1);
  EXPECT_TRUE(has(messages(), "Can't open CMF-file " + file("missing.cmf")));
  EXPECT_EQ(names(), std::vector<std::string>{"g2"});
}

// A file refused in project mode leaves the stored commands as they were.
TEST_F(CmfReaderTest, RefusedProjectFileKeepsTheTable) {
  ASSERT_EQ(om_readcmf(write("n.cmf", "COMMAND OBJECT cut1 get_field () g1\n")), 0);
  // Project mode is switched on only after g1 has been loaded in the normal mode; TearDown
  // switches it off again for the next test.
  core::v9p_flag = true;
  // The COMPUTE line makes this file dynamic, which project mode refuses as a whole: g2 is not
  // stored, although its own line is valid.
  EXPECT_EQ(om_readcmf(write("o.cmf", "COMMAND OBJECT cut1 get_field () g2\nCOMPUTE\n")), 1);
  const std::string text = messages();
  EXPECT_TRUE(has(text, "Error in CMF-file!"));
  EXPECT_TRUE(has(text, "Batch-only commands found in project."));
  EXPECT_EQ(names(), std::vector<std::string>{"g1"});
  // In project mode a static file loads, without its deactivated lines.
  core::kal_lsi_fatal_remove();
  EXPECT_EQ(om_readcmf(write("p.cmf", "COMMAND OBJECT cut1 get_field () g3\n"
                                      "//COMMAND OBJECT cut1 get_field () g4\n")), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"g3"});
}

// The hyphen makes cut-1 an illegal identifier. The message alone is checked, not the status or
// the table.
TEST_F(CmfReaderTest, IllegalIdentifierIsReported) {
  const std::string f = write("q.cmf", "COMMAND OBJECT cut-1 get_field () g1\n");
  om_readcmf(f);
  EXPECT_TRUE(has(messages(), "Missing or illegal identifier in line    1 of CMF-file"));
}

}  // namespace
}  // namespace vexil::objman::cmftest
