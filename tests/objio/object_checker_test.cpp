// tests/objio/object_checker_test.cpp — the walk over one object or command: names,
// synonyms, duplicates, foreign attributes, required values, report blocks.
#include "objio/object_checker.hpp"

#include "objio/data/check_support.hpp"

namespace vexil::objio::test {
namespace {

using Checker = CheckTest;

const std::vector<std::string> kAntennaTrailer = {"In object  : a1", "Of class   : antenna"};

std::vector<std::string> with(std::vector<std::string> lines, const std::vector<std::string>& tail) {
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

struct BadCase {
  const char* text;
  // 1 means the object is rejected, 0 that it passes, with or without a warning.
  int status;
  // Messages run from the inside out: the fault itself, then the struct member, the sequence
  // element (counted from 1) and last the attribute.
  std::string report;
};

// Every rejected (or warned-about) object gives one block with the trailer.
TEST_F(Checker, ReportBlocksOfBadObjects) {
  const std::vector<std::string> sheet = {"In object  : s1", "Of class   : sheet"};
  // n and fl are synonyms of count and focal_length, so n with count is a duplicate, and reports
  // use the full name. 12.0 fails as an integer although its value is whole. A missing unit is
  // reported as "generic_end", the item that stands where the unit would be. Eight cells in two
  // columns make four rows, where the accepted sheet has three. A struct given in a sequence
  // without its width is an error, whereas members absent altogether give a warning that names
  // just the first.
  const BadCase cases[] = {
      {"a1 antenna(n: 1, frame: ref(c1), count: 2)", 1,
       block("ERROR:", with({"Attribute >count< is defined more than once!"}, kAntennaTrailer))},
      {"a1 antenna(n: 1, frame: ref(c1), corner: struct(y: 2, z: 1))", 1,
       block("ERROR:", with({"Invalid attribute in struct!", "Attribute  : z", "Error in struct member",
                             "Attribute  : corner"},
                            kAntennaTrailer))},
      {"a1 antenna(n: 12.0)", 1,
       block("ERROR:", with({"Attribute must be an integer expression without unit!", "Attribute  : count"},
                            kAntennaTrailer))},
      {"a1 antenna(fl: 5 Hz)", 1,
       block("ERROR:", with({"Illegal meassurement unit: Hz", "Attribute  : focal_length"}, kAntennaTrailer))},
      {"a1 antenna(focal_length: 5)", 1,
       block("ERROR:", with({"Illegal meassurement unit: generic_end", "Attribute  : focal_length"},
                            kAntennaTrailer))},
      {"a1 antenna(pol: square)", 1,
       block("ERROR:", with({"Illegal string >square<", "Attribute  : polarisation"}, kAntennaTrailer))},
      {"a1 antenna(nodes: sequence())", 1,
       block("ERROR:", with({"Sequence must not be empty!"}, kAntennaTrailer))},
      {"a1 antenna(nodes: sequence(1, 2, 3.5))", 1,
       block("ERROR:", with({"Attribute must be an integer expression without unit!",
                             "Error in sequence element no.   3", "Attribute  : nodes"},
                            kAntennaTrailer))},
      {"a1 antenna(mesh: table(1, 2, 3, 4, 5, 6, 7))", 1,
       block("ERROR:", with({"Incorrect number of elements in table!", "Attribute  : mesh"}, kAntennaTrailer))},
      {"s1 sheet(cells: table(1, a, 2, b, 3, c, 4, d))", 1,
       block("ERROR:", with({"Incorrect number of rows in table!", "Attribute  : cells"}, sheet))},
      {"a1 antenna(grid: table(2.5, 1.0, x))", 1,
       block("ERROR:", with({"Expecting number but string found in table row 1, col 1", "Attribute  : grid"},
                            kAntennaTrailer))},
      {"a1 antenna(grid: table(1, 1.0, x, 2, \"\", y))", 1,
       block("ERROR:", with({"Expecting number but string found in table row 2, col 2", "Attribute  : grid"},
                            kAntennaTrailer))},
      {"s1 sheet(cells: table(1, a, 2, b, 3, c), parts: sequence(struct(kind: 1)))", 1,
       block("ERROR:", with({"Value required for member width", "Error in struct member",
                             "Error in sequence element no.   1", "Attribute  : parts"},
                            sheet))},
      // A warning opens the block; the error that follows is shown under it.
      {"a1 antenna(frame: ref(), n: 1.5)", 1,
       block("WARNING:", with({"Referenced object name is empty string", "Attribute  : frame",
                               "Attribute must be an integer expression without unit!", "Attribute  : count"},
                              kAntennaTrailer))},
      // Required values: only the first missing member, as a warning; the object passes.
      {"a1 antenna()", 0,
       block("WARNING:", with({"Value required for attribute (no default)", "Attribute  : count"},
                              kAntennaTrailer))},
      {"a1 antenna(n: 1, frame: ref(c1))", 0,
       block("WARNING:", with({"Value required for attribute (no default)", "Attribute  : y",
                               "In struct  : corner"},
                              kAntennaTrailer))},
      {"s1 sheet(parts: sequence(struct(width: 1)))", 0,
       block("WARNING:", with({"Value required for attribute (no default)", "Attribute  : cells"}, sheet))},
      {"s1 sheet(cells: table(1, a, 2, b, 3, c))", 0,
       block("WARNING:", with({"Value required for attribute (no default)", "Attribute  : width",
                               "In struct  :", "In sequence: parts"},
                              sheet))},
      {"a1 antenna(n: 1, frame: ref(), corner: struct(y: 1))", 0,
       block("WARNING:", with({"Referenced object name is empty string", "Attribute  : frame"}, kAntennaTrailer))},
  };
  for (const auto& c : cases) {
    // Terminal text adds up over calls; clearing it lets the comparison below cover the whole
    // output of one case, so an extra block fails it.
    reset_terminal();
    EXPECT_EQ(check(c.text), c.status) << c.text;
    EXPECT_EQ(terminal(), c.report) << c.text;
  }
}

TEST_F(Checker, IncompatibleReferenceHasItsOwnHead) {
  // cs1 is made first so that its class is known: feeds wants a feed, and cs1 is a coor_sys.
  make("cs1", "coor_sys", 1);
  EXPECT_EQ(check("a1 antenna(n: 1, frame: ref(c1), feeds: ref(cs1))"), 1);
  EXPECT_EQ(terminal(), block("ERROR:", with({"Illegal reference feeds", "from object a1", "to object cs1",
                                              "Incompatible classes!"},
                                             kAntennaTrailer)));
  EXPECT_TRUE(oscheck_empty_stack());  // a rejected object hands nothing over
}

TEST_F(Checker, CommandArgumentsAndTheirTrailers) {
  // An unknown argument is an error for a command, while an unknown attribute of an object is
  // skipped as foreign. For type 'C' the trailer names the command and the class antenna; for type
  // 'F' below it names cmd1 and the class rotate.
  EXPECT_EQ(check("xxx_Command_line rotate(angle: 5, bogus: 1)", false, 'C'), 1);
  EXPECT_EQ(terminal(), block("ERROR: Illegal function argument >bogus<",
                              {"In arguments to function: rotate", "Of class : antenna"}));
  EXPECT_EQ(oscheck_state().constr_type, 'C');

  reset_terminal();
  EXPECT_EQ(check("cmd1 rotate(angle: 1.5 mm)", false, 'F'), 1);
  EXPECT_EQ(terminal(), block("ERROR:", {"Attribute must be a legal real expression without unit!",
                                         "Attribute  : angle", "In function: cmd1", "Of class   : rotate"}));

  reset_terminal();
  EXPECT_EQ(check("cmd1 rotate(angle: 2, about: ref(c9))", true, 'F'), 0);
  EXPECT_EQ(terminal(), "");
  // Fields of a popped entry: the holder, its class, the index of the member, the object referred
  // to, the class expected there, and set. The index is looked up rather than written out, so a
  // change in the order of the members does not break the test.
  EXPECT_EQ(pop_all(), std::vector<std::string>{"cmd1|rotate|" +
                                                std::to_string(member_index("rotate", {"about"}, true)) +
                                                "|c9|coor_sys|set"});
}

TEST_F(Checker, RequiredArgumentsOfAStoredCommand) {
  // angle is missing, yet the command passes with status 0: an absent required argument warns and
  // does not reject.
  EXPECT_EQ(check("cmd1 rotate(about: ref(c9))", true, 'F'), 0);
  EXPECT_EQ(terminal(), block("WARNING:", {"Value required for attribute (no default)", "Attribute  : angle",
                                           "In function: cmd1", "Of class   : rotate"}));
}

TEST_F(Checker, UnknownClassOrCommandIsNotReported) {
  // The two kinds differ: an unknown object class gives -1, an unknown command 1. Neither prints
  // anything, so the caller has just the status to go by.
  EXPECT_EQ(check("x1 nothing(a: 1)"), -1);
  EXPECT_EQ(check("x1 nothing(a: 1)", false, 'F'), 1);
  EXPECT_EQ(terminal(), "");
}

// A good object: synonyms replaced, expressions, one-element sequence, "all" for a
// blank class-wide reference, and "class" attributes passed over in any form.
TEST_F(Checker, GoodObjectAmendsTheStream) {
  EXPECT_EQ(check("a1 ant(n: 3, fl: 5 mm, scale: \"2*3\", pol: LINEAR, frame: ref(c1), feeds: ref(), "
                  "class: struct(a: 1, b: 2), corner: struct(y: 2), points: 4, "
                  "class: \"x\", label: \"x\", class: ref(z), class: sequence(struct(a: 1), 2))"),
            0);
  EXPECT_EQ(terminal(), "");  // arms (a sequence that may be empty) holds a required field: not reported
  // ant is a synonym of the class; the state holds the full name, but the entries popped below
  // keep ant as written.
  EXPECT_EQ(oscheck_state().c_auxiliary, "antenna");
  const std::string q = kQuotedMarker;
  // The amendments show in the items: n, fl and pol become full names, LINEAR keeps its capitals,
  // the blank feeds turns into all, and the bare 4 for points is wrapped as a sequence with count
  // 1. The four class attributes stay as given and are not counted as duplicates. The quoted scale
  // keeps its marker even though its text now begins with __expression.
  const std::vector<std::string> expected = {
      "count", "string", "3", "generic_end",
      "focal_length", "string", "5", "mm", "generic_end",
      "scale", q, "string", "__expression 0 2*3", "generic_end",
      "polarisation", "string", "LINEAR", "generic_end",
      "frame", "reference", "c1", "generic_end",
      "feeds", "reference", "all", "generic_end",
      "class", "struct_begin", "a", "string", "1", "generic_end", "b", "string", "2", "generic_end",
      "struct_end",
      "corner", "struct_begin", "y", "string", "2", "generic_end", "struct_end",
      "points", "sequence_begin", "                       1", "string", "4", "generic_end", "sequence_end",
      "class", q, "string", "x", "generic_end",
      "label", q, "string", "x", "generic_end",
      "class", "reference", "z", "generic_end",
      "class", "sequence_begin", "                       2", "struct_begin", "a", "string", "1",
      "generic_end", "struct_end", "string", "2", "generic_end", "sequence_end"};
  EXPECT_EQ(attribute_items(), expected);
  const std::string frame = std::to_string(member_index("antenna", {"frame"}));
  const std::string feeds = std::to_string(member_index("antenna", {"feeds"}));
  // Last in, first out: feeds was pushed after frame and comes back first.
  EXPECT_EQ(pop_all(), (std::vector<std::string>{"a1|ant|" + feeds + "|all|feed|set",
                                                 "a1|ant|" + frame + "|c1|coor_sys|set"}));
}

TEST_F(Checker, AbsentClassWideReferenceMeansAll) {
  // feeds is missing. With the required-value check on, all is pushed for it, just as for a blank
  // ref(), and no warning is given.
  EXPECT_EQ(check("a1 antenna(n: 1, frame: ref(c1), corner: struct(y: 1))"), 0);
  const std::string frame = std::to_string(member_index("antenna", {"frame"}));
  const std::string feeds = std::to_string(member_index("antenna", {"feeds"}));
  EXPECT_EQ(pop_all(), (std::vector<std::string>{"a1|antenna|" + feeds + "|all|feed|set",
                                                 "a1|antenna|" + frame + "|c1|coor_sys|set"}));
  // Without the required-value check nothing stands for the absent reference.
  EXPECT_EQ(check("a1 antenna(n: 1, frame: ref(c1))", false), 0);
  EXPECT_EQ(pop_all(), std::vector<std::string>{"a1|antenna|" + frame + "|c1|coor_sys|set"});
  EXPECT_EQ(terminal(), "");
}

// Warnings alone do not reject the object, so its references still reach the caller.
TEST_F(Checker, ReferencesSurviveAWarningOnlyCheck) {
  make("c2", "coor_sys", 1);
  // The blank frame warns and pushes nothing, since it is not a class-wide reference; feeds,
  // though absent, still pushes its all.
  EXPECT_EQ(check("a1 antenna(n: 1, frame: ref(), support: ref(c2))"), 0);
  EXPECT_TRUE(oscheck_state().warning_flag);
  const std::string support = std::to_string(member_index("antenna", {"support"}));
  const std::string feeds = std::to_string(member_index("antenna", {"feeds"}));
  // The absent class-wide feeds comes before the missing corner.y in the walk.
  EXPECT_EQ(pop_all(), (std::vector<std::string>{"a1|antenna|" + feeds + "|all|feed|set",
                                                 "a1|antenna|" + support + "|c2|coor_sys|set"}));
}

TEST_F(Checker, EachCheckStartsWithAnEmptyStack) {
  // A leftover entry must not be handed out with the next object's references: the check empties
  // the stack first, and just support is counted afterwards.
  oscheck_ref_push("old", "antenna", 1, "x", "feed");
  EXPECT_EQ(check("a1 antenna(n: 1, support: ref(c2))", false), 0);
  EXPECT_EQ(oscheck_stack_size(), 1);
}

TEST_F(Checker, DuplicatesAreCountedPerLevel) {
  // The same name at the object level and inside a struct, and repeated sequence
  // elements, are no duplicates.
  EXPECT_EQ(check("r1 tabulated_rim_xy(status: on, polar_origin: struct(status: on), status: off)", false), 1);
  // The old word on draws a notice ahead of the error block, and it comes once although on stands
  // at both levels. The error itself is caused by "status: off", the second status of the object;
  // the one inside polar_origin does not count.
  EXPECT_EQ(terminal(), " WARNING: Use new designation >user_defined<\n instead of old designation >on<\n"
                        " for item attribute >status<\n in objects of class >tabulated_rim_xy<\n \n" +
                        block("ERROR:", {"Attribute >status< is defined more than once!", "In object  : r1",
                                         "Of class   : tabulated_rim_xy"}));
  reset_terminal();
  EXPECT_EQ(check("a1 antenna(corner: struct(y: 1, x: 2), nodes: sequence(1, 1), n: 2)", false), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(check("a1 antenna(corner: struct(x: 1, x: 2))", false), 1);
}

TEST_F(Checker, ForeignAttributesAreSkippedAndLogged) {
  Capture log;
  // The log stream points into the local Capture, so it is set back to null before the test ends.
  core::lsi_set_log_stream(log.file());
  // Arms the single screen notice; the check that prints it disarms it.
  oscheck_foreign_att_warning() = true;
  // The quoted texts "struct_end" and "generic_end" look like closing items. Skipping a foreign
  // value has to tell them apart from the real ones, or it would stop in the middle and read the
  // rest as attributes. At the end the stack holds two entries: frame, and the all for the absent
  // feeds.
  EXPECT_EQ(check("a1 antenna(n: 1, color: struct(r: 1, s: \"struct_end\"), "
                  "shade: sequence(struct(u: \"generic_end\"), \"generic_end\"), frame: ref(c1), corner: struct(y: 1))"),
            0);
  EXPECT_FALSE(oscheck_foreign_att_warning());
  EXPECT_EQ(terminal(), " WARNING: Foreign attribute(s) ignored.\n See details with \"Browse Foreign\".\n \n");
  const std::string logged = log.text();
  EXPECT_NE(logged.find(log_block("WARNING:", {"Foreign attribute >color<", "In object : a1"})), std::string::npos)
      << logged;
  EXPECT_NE(logged.find(log_block("WARNING:", {"Foreign attribute >shade<", "In object : a1"})), std::string::npos);
  EXPECT_EQ(logged.find("Foreign attribute(s) ignored."), std::string::npos);  // screen only
  // The walk kept its place: the references after the foreign values were found.
  EXPECT_EQ(oscheck_stack_size(), 2);

  // Once per object file: the next object only gets its log block.
  reset_terminal();
  EXPECT_EQ(check("a2 antenna(n: 1, hue: 2)", false), 0);
  EXPECT_EQ(terminal(), "");
  core::lsi_set_log_stream(nullptr);
}

TEST_F(Checker, ForeignWarningUnderTheFrontEnd) {
  // Under the front end the notice points to the Object Editor instead of "Browse Foreign". The
  // flag is global, so it has to be reset for the tests that follow.
  core::lsi_spawned_by_gui = true;
  oscheck_foreign_att_warning() = true;
  EXPECT_EQ(check("a1 antenna(hue: 2)", false), 0);
  EXPECT_EQ(terminal(),
            " WARNING: Foreign attribute(s) ignored. For further information,\n"
            " select [Foreign Attributes] in the Object Editor\n"
            " in classes where the foreign attributes  exist.\n \n");
  core::lsi_spawned_by_gui = false;
}

TEST_F(Checker, ForeignBlockWaitsForTheOpenCheckBlock) {
  Capture log;
  core::lsi_set_log_stream(log.file());
  // The blank frame opens a block whose trailer comes after the walk. hue turns up in between, so
  // its own block is held back; written at once it would split the first.
  EXPECT_EQ(check("a1 antenna(n: 1, frame: ref(), hue: 2, corner: struct(y: 1))"), 0);
  const std::string check_block =
      log_block("WARNING:", with({"Referenced object name is empty string", "Attribute  : frame"}, kAntennaTrailer));
  EXPECT_EQ(log.text(), check_block + log_block("WARNING:", {"Foreign attribute >hue<", "In object : a1"}));
  core::lsi_set_log_stream(nullptr);
}

TEST_F(Checker, ForeignFieldOfAStructOrArgumentOfACommandFails) {
  // Skipping covers attributes of the object itself. An unknown field inside a known struct is
  // rejected, like an unknown argument.
  EXPECT_EQ(check("r1 tabulated_rim_xy(polar_origin: struct(q: 1))", false), 1);
  EXPECT_EQ(check("xxx_Command_line rotate(q: 1)", false, 'C'), 1);
}

TEST_F(Checker, RequiredFlagsDoNotOutliveAnotherCheck) {
  // A failed check leaves marks behind; the next marking walk starts afresh.
  EXPECT_EQ(check("a1 antenna(n: 1.5)"), 1);
  reset_terminal();
  // The required members are given here, so marks left from the failed check would show up as a
  // false warning.
  EXPECT_EQ(check("a1 antenna(n: 1, frame: ref(c1), corner: struct(y: 1))"), 0);
  EXPECT_EQ(terminal(), "");
}

}  // namespace
}  // namespace vexil::objio::test
