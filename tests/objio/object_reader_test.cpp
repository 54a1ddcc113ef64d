// tests/objio/object_reader_test.cpp — the object reader: flags, comments, kept
// foreign attributes, errors, the input switch, front-end data, stored commands.
#include "reader_fixture.hpp"

#include <algorithm>
#include <cstring>

#include "core/answer_sink.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objman/message_routing.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_parser.hpp"
#include "objio/reference_stack.hpp"

namespace vexil::objio::reader_test {
namespace {

using Lines = std::vector<std::string>;

// The object h1 of class holder and its fresh tree.
class ObjectReader : public HolderTest {};

// Joins the lists in the order given, so one body can mix attributes, comments and foreign pieces.
// Order matters because the reader takes items as a stream: a comment belongs to whatever follows
// it. Empty lists add nothing.
Items join(std::initializer_list<Items> parts) {
  Items all;
  for (const Items& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The three inputs go into the same tree one after the other, so each stage checks what the
// earlier ones left behind and the stages cannot be reordered.
TEST_F(ObjectReader, FlagsFollowTheLatestInput) {
  const int count = index_of(tree_, "count"), label = index_of(tree_, "label"),
            size = index_of(tree_, "size");
  ASSERT_EQ(read_body(join({scalar("count", "3"), scalar("label", "dish")})), 0) << messages();
  EXPECT_EQ(gen(tree_, "count").int_value, 3);
  EXPECT_TRUE(tree_.given[count]);
  EXPECT_TRUE(tree_.has_value[count]);
  // The fresh tree holds 2 for count, so 3 differs from the default and is marked for writing
  // back. The label's "dish" equals its default, which is why its flag comes out the other way
  // although both were given.
  EXPECT_TRUE(tree_.write_back[count]);
  // The default given again: has a value, is not written back.
  EXPECT_TRUE(tree_.given[label]);
  EXPECT_TRUE(tree_.has_value[label]);
  EXPECT_FALSE(tree_.write_back[label]);
  EXPECT_FALSE(tree_.given[size]);

  // A second input of other attributes clears the given flags, keeps the values.
  ASSERT_EQ(read_body(scalar("size", "4")), 0);
  EXPECT_FALSE(tree_.given[count]);
  EXPECT_TRUE(tree_.given[size]);
  EXPECT_EQ(gen(tree_, "count").int_value, 3);
  EXPECT_TRUE(tree_.write_back[count]);
  // The same question is answered true and then false: is_defined uses up what it reports. Asking
  // about size once more before these two lines would break the first of them.
  EXPECT_TRUE(is_defined(tree_, "size"));
  EXPECT_FALSE(is_defined(tree_, "size"));

  // Just the header and the end: everything stays, no given flag, no kept items.
  tree_.shadow.items = {"stale"};
  // The planted item gives the check for an empty list something to prove, since the preceding
  // inputs held no foreign attributes. A body with no attributes still counts as a full input: it
  // clears the given flags and the kept items but leaves values such as size 4 alone.
  ASSERT_EQ(read_body({}), 0);
  EXPECT_EQ(std::count(tree_.given.begin(), tree_.given.end(), true), 0);
  EXPECT_TRUE(tree_.shadow.items.empty());
  EXPECT_EQ(gen(tree_, "size").real_value, 4.0);
  EXPECT_EQ(messages(), "");
}

TEST_F(ObjectReader, CommentsGoToTheObjectAndItsAttributes) {
  // Four comments stand in four places. The one before the header goes to the object and the one
  // before the attribute name goes to count. The one between header and class and the one before
  // the end have no owner, and must not overwrite the two that were stored.
  ASSERT_EQ(read("h1", tree_,
                 {"// object comment%&%", "object h1", "/* dropped */", "holder", "// on count%&%",
                  "count", "string", "3", "generic_end", "// dropped before end%&%",
                  "end_of_object"}),
            0);
  EXPECT_EQ(tree_.comment, "// object comment%&%");
  EXPECT_EQ(tree_.nodes[index_of(tree_, "count")].comment, "// on count%&%");
  // No comment before the header or the attribute: the old ones stay.
  ASSERT_EQ(read_body(scalar("count", "4")), 0);
  EXPECT_EQ(tree_.comment, "// object comment%&%");
  EXPECT_EQ(tree_.nodes[index_of(tree_, "count")].comment, "// on count%&%");
  // A later comment before the same attribute replaces the earlier one.
  ASSERT_EQ(read_body(join({{"/* first */", "/* second */"}, scalar("count", "5")})), 0);
  EXPECT_EQ(tree_.nodes[index_of(tree_, "count")].comment, "/* second */");
  // The object-file marker line is no comment and never becomes the object's.
  const std::string marker = "//DO NOT MODIFY OBJECTS BELOW THIS LINE.%&%// more";
  // The marker stands exactly where an object comment would, and further comment text follows it
  // after the line break mark. The object's earlier comment must survive, and the marker must not
  // end up among the kept foreign items either.
  ASSERT_EQ(read("h1", tree_, {marker, "object h1", "holder", "end_of_object"}), 0);
  EXPECT_EQ(tree_.comment, "// object comment%&%");
  EXPECT_TRUE(tree_.shadow.items.empty());
}

TEST_F(ObjectReader, CommentItems) {
  const struct {
    std::string item;
    bool comment;
  } rows[] = {
      {"//", true},
      {"/* x */", true},
      {"%&%// x", true},
      {"/", false},
      {"", false},
      {"%&", false},
      {"a // b", false},
      {"//DO NOT MODIFY OBJECTS BELOW THIS LINE.", false},
      {"//  DO NOT MODIFY OBJECTS BELOW THIS LINE", false},
      // The marker must start within the first 50 characters.
      {"//" + std::string(50, ' ') + "DO NOT MODIFY OBJECTS BELOW THIS LINE", true},
      // Shorter than 38 characters: the marker cannot be there whole.
      {"// DO NOT MODIFY OBJECTS", true},
  };
  // The rows show that a comment may start after a line break mark and that "//" inside a text
  // does not count. The marker is found with extra blanks before it and without its full stop.
  // With 50 blanks after "//" it begins at index 52, too late to be recognised, so that item is an
  // ordinary comment.
  for (const auto& row : rows) EXPECT_EQ(is_comment(row.item), row.comment) << row.item;
}

TEST_F(ObjectReader, ForeignAttributesAreKeptAndListed) {
  // Four foreign attributes: a scalar with a unit, a structure, a sequence mixing a structure with
  // a scalar, and a table. Comments stand before the first name and after the last one. The nested
  // end words matter, since a reader that stopped at the first generic_end or struct_end would cut
  // the block short.
  const Items foreign = {
      "/* about old */", "old",  "string",       "1.5",         "mm",
      "generic_end",     "olds", "struct_begin", "f",           "string",
      "1",               "generic_end",          "struct_end",  "oldq",
      "sequence_begin",  "2",    "struct_begin", "g",           "reference",
      "x",               "generic_end",          "struct_end",  "string",
      "7",               "generic_end",          "sequence_end", "oldt",
      "/* t */",         "table_begin",          "2",           "1",
      "__%%new_line",    "2",    "table_end"};
  // The foreign block lies between two known attributes. That size is still read as 2 proves that
  // skipping stopped exactly at the end of the block.
  ASSERT_EQ(read_body(join({scalar("count", "3"), foreign, scalar("size", "2")})), 0) << messages();
  EXPECT_EQ(tree_.shadow.items, foreign);
  EXPECT_EQ(gen(tree_, "size").real_value, 2.0);

  object_list_foreign_attr("h1", "holder", tree_);
  Lines expected(foreign.begin(), foreign.end());
  EXPECT_EQ(lines_of(messages()), expected);

  // Under the front end: the record, the count, then each item and a line feed.
  core::BufferAnswerSink sink;
  // The sink is a local object behind a global pointer, so the pointer must be cleared before the
  // test ends. The background flag is switched off again as well, because the last listing in this
  // test is expected among the ordinary messages.
  core::set_answer_sink(&sink);
  core::lsi_background = true;
  core::chan_waiting_data = false;
  object_list_foreign_attr("h1", "holder", tree_);
  core::lsi_background = false;
  core::set_answer_sink(nullptr);
  EXPECT_TRUE(core::chan_waiting_data);
  core::chan_waiting_data = false;
  // The record name and the count take 132 + 8 = 140 bytes. Stopping here on a shorter answer
  // keeps the reads below inside the buffer.
  ASSERT_GE(sink.buffer.size(), 140u);
  // The record name has 18 characters and is padded with 114 blanks to 132.
  EXPECT_EQ(std::string(sink.buffer.begin(), sink.buffer.begin() + 132),
            "foreign_attributes" + std::string(114, ' '));
  double count = 0;
  // The count is a raw double at offset 132, which is not a multiple of 8, so it is copied out
  // instead of being read through a pointer. For this block it is 34.0, one for each item,
  // comments included.
  std::memcpy(&count, sink.buffer.data() + 132, sizeof count);
  EXPECT_EQ(count, static_cast<double>(foreign.size()));
  std::string rest(sink.buffer.begin() + 140, sink.buffer.end());
  std::string joined;
  for (const std::string& item : foreign) joined += item + "\n";
  EXPECT_EQ(rest, joined);

  // An input without them forgets them.
  ASSERT_EQ(read_body(scalar("count", "3")), 0);
  // Kept items belong to the latest input only. Listing an empty set still produces one line, so
  // the caller can tell "none" from silence.
  EXPECT_TRUE(tree_.shadow.items.empty());
  object_list_foreign_attr("h1", "holder", tree_);
  EXPECT_EQ(lines_of(messages()), Lines{"INFO: No foreign attributes found!"});
}

TEST_F(ObjectReader, ErrorReports) {
  // An attribute read before the failure: kept with its value and given flag.
  struct Kept {
    const char* name;
    bool integer;  // compared with int_value, else with real_value
    double value;
  };
  const struct {
    const char* what;
    Items items;
    Lines report;
    std::vector<Kept> kept;
  } rows[] = {
      {"twice",
       object_items("h1", "holder", join({scalar("count", "3"), scalar("count", "4")})),
       {"ERROR: An attribute is defined more than once: count", "Occured in object: h1"},
       {{"count", true, 3}}},
      {"bad value",
       object_items("h1", "holder", join({scalar("size", "8"), scalar("count", "x1")})),
       // The follow-up lines of the chain ("Invalid data in attribute: count", "Error
       // in object: h1") are counted by the message system, not shown.
       {"ERROR: Invalid real number"},
       {{"size", false, 8.0}}},
      {"no end", {"object h1", "holder", "count", "string", "3", "generic_end"},
       {"ERROR: No attribute available for object or command - perhaps a missing \"()\"",
        "Occured in object: h1"},
       {}},
      {"no header", {"// only a comment"},
       {"ERROR: No attribute available for object or command - perhaps a missing \"()\"",
        "Occured in object: h1"},
       {}},
      {"inside foreign", {"object h1", "holder", "alien", "struct_begin", "f"},
       {"ERROR: Error in object: h1"},
       {}},
  };
  // Every row gets a fresh tree, so a kept value or a given flag can only come from that row's own
  // items.
  for (const auto& row : rows) {
    object_structure tree = tree_of("holder");
    // Only failure as such is checked for the table rows; the cases after the loop fix the return
    // code at 1.
    EXPECT_NE(read("h1", tree, row.items), 0) << row.what;
    EXPECT_EQ(lines_of(messages()), row.report) << row.what;
    // A failure does not undo what was read before it. In the "twice" row count stays 3: the
    // second value, 4, is refused and not stored. In the "bad value" row size keeps 8 although
    // count fails after it.
    for (const Kept& k : row.kept) {
      const generic_element& g = gen(tree, k.name);
      EXPECT_EQ(k.integer ? static_cast<double>(g.int_value) : g.real_value, k.value)
          << row.what << " " << k.name;
      EXPECT_TRUE(tree.given[index_of(tree, k.name)]) << row.what << " " << k.name;
    }
  }
  // An attribute of the tree that the class definition does not know.
  object_structure renamed = tree_of("holder");
  // Only the tree's copy of the name changes. The items then match the tree but not the class
  // definition, and that mismatch makes the read fail.
  renamed.names[0] = "not_in_class";
  EXPECT_EQ(read("h1", renamed, object_items("h1", "holder", scalar("not_in_class", "1"))), 1);
  EXPECT_EQ(lines_of(messages()),
            (Lines{"ERROR: Invalid data in attribute: not_in_class", "ERROR: Error in object: h1"}));
  // A tree read without class definitions (command-call arguments) needs none.
  renamed.kind = kTreeArguments;
  // The same tree and attribute now succeed because of the changed kind alone. Neither the object
  // name nor the class name in the items is a registered one, and the current object number is 0
  // afterwards.
  EXPECT_EQ(read("anything", renamed, object_items("anything", "x", scalar("not_in_class", "1"))), 0);
  EXPECT_EQ(renamed.nodes[0].generic.int_value, 1);
  EXPECT_EQ(actual_obj_no(), 0);
  EXPECT_FALSE(objio_idl_trace());

  object_structure tree = tree_of("holder");
  // The name is unknown to the registry, so even an otherwise well-formed input without attributes
  // is refused.
  EXPECT_EQ(read("nobody", tree, object_items("nobody", "holder", {})), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: Object not created before set command: nobody"});
}

TEST_F(ObjectReader, MessagesAreCutToEightyCharacters) {
  // The name has 97 characters. With the 19 characters of "Occured in object: " the line would
  // need 116, so the cut at 80 leaves 61 characters of the name.
  const std::string name = "holder_" + std::string(90, 'n');
  // The object must exist, otherwise the read would stop with the "not created" message before
  // reaching the duplicate attribute.
  ASSERT_NE(make(name, "holder"), 0);
  object_structure tree = tree_of("holder");
  EXPECT_EQ(read(name, tree, object_items(name, "holder", join({scalar("count", "1"), scalar("count", "2")}))), 1);
  EXPECT_EQ(lines_of(messages()),
            (Lines{"ERROR: An attribute is defined more than once: count",
                   ("Occured in object: " + name).substr(0, 80)}));
}

TEST_F(ObjectReader, SwitchedOffInputSkipsOnce) {
  // Sets up a value, an attribute comment, a foreign attribute and a given flag, so that the
  // skipped input below has something to damage in each of them.
  ASSERT_EQ(read_body(join({{"/* c */"}, scalar("count", "3"), {"alien", "string", "1", "generic_end"}})), 0);
  const object_structure* before = &tree_;
  objio_input_flag_set(false);
  // The skipped input reports success and switches input on again by itself. Unlike an input with
  // no attributes, it leaves the given flags and the kept items untouched.
  EXPECT_EQ(read_body(join({{"/* other */"}, scalar("count", "9")})), 0);
  EXPECT_TRUE(objio_input_flag());
  EXPECT_EQ(before, &tree_);
  EXPECT_EQ(gen(tree_, "count").int_value, 3);
  EXPECT_EQ(tree_.nodes[index_of(tree_, "count")].comment, "/* c */");
  EXPECT_EQ(tree_.shadow.items, (Items{"alien", "string", "1", "generic_end"}));
  EXPECT_TRUE(tree_.given[index_of(tree_, "count")]);
  // Re-armed: the next input reads.
  EXPECT_EQ(read_body(scalar("count", "9")), 0);
  EXPECT_EQ(gen(tree_, "count").int_value, 9);
}

// The hook is a plain function pointer and cannot capture a local variable, so what it saw is
// passed back through this variable.
std::string seen_raw;
int fake_chan_input(const std::string& name, object_structure& tree) {
  // Records the state at the moment of the call: object name, raw data and number of kept items.
  // The number shows whether the items were emptied before the hook ran, which could not be told
  // afterwards.
  seen_raw = name + ":" + p_raw() + ":" + std::to_string(tree.shadow.items.size());
  return 0;
}

TEST_F(ObjectReader, FrontEndDataGoesToTheFrontEndReader) {
  ASSERT_EQ(read_body({"alien", "string", "1", "generic_end"}), 0);
  ASSERT_EQ(tree_.shadow.items.size(), 4u);
  object_chan_input_hook_set(&fake_chan_input);
  // The length is given explicitly because the data holds a zero byte, at which a plain C string
  // would end after "abc". The expected text needs it too: 3 + 7 + 2 = 12 characters.
  copy_raw_data(std::string("abc\0def", 7));
  seen_raw.clear();
  EXPECT_EQ(read_body(scalar("count", "3")), 0);
  object_chan_input_hook_set(nullptr);
  // Kept items emptied before the data is read; the stream is not read.
  EXPECT_EQ(seen_raw, std::string("h1:abc\0def:0", 12));
  // The data is used up by the read. If it stayed, the next input would go to the front-end reader
  // as well.
  EXPECT_FALSE(raw_data());
  // Still the default 2, not the 3 offered by the stream.
  EXPECT_EQ(gen(tree_, "count").int_value, 2);

  copy_raw_data("xyz");
  // With no hook set the read fails, but the data is dropped all the same, so one failure does not
  // divert later inputs.
  EXPECT_EQ(read_body({}), 1);
  EXPECT_FALSE(raw_data());
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: Front-end attribute data cannot be read"});
}

TEST_F(ObjectReader, RegistryHooksReachTheReader) {
  const objman::ObjectIoHooks before = objman::om_object_io_hooks();
  // The hooks are emptied first, so whatever is found afterwards was put there by the install
  // call. The old ones are put back before the first assertion, which could leave the test early.
  objman::om_set_object_io_hooks(objman::ObjectIoHooks{});
  objio_install_object_io_hooks();
  const objman::ObjectIoHooks hooks = objman::om_object_io_hooks();
  objman::om_set_object_io_hooks(before);
  ASSERT_NE(hooks.object_input, nullptr);
  EXPECT_EQ(hooks.object_list_foreign_attr, &object_list_foreign_attr);
  // The hook takes only a name and a tree, so the items have to be in the stream before it is
  // called.
  set_stream(object_items("h1", "holder", scalar("count", "6")));
  EXPECT_EQ(hooks.object_input("h1", tree_), 0);
  EXPECT_EQ(gen(tree_, "count").int_value, 6);
}

TEST_F(ObjectReader, ObjectFileThroughParserCheckerAndReader) {
  variable("v", 2.3);  // v + 0.7 is 2.9999999999999996: an integer rounds it to 3
  ASSERT_EQ(oql_subset_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/reader_holder.kob", "",
                              "file"),
            0)
      << messages();
  // The parsed text is searched for the object, and the next item is then its class. Both calls
  // move the reading position.
  bool found = false;
  oql_locateconstr("h1", found);
  ASSERT_TRUE(found);
  std::string cls;
  int status = 0;
  oql_next_item(cls, status);
  ASSERT_EQ(cls, "holder");
  EXPECT_EQ(oscheck_obj_constr("h1", "holder", false, 'O'), 0) << messages();
  oscheck_clear_stack();
  // The class name has already been taken from the stream, while the reader begins at the object
  // header, so the position goes back to the start of the constructor.
  oql_constr_start();
  ASSERT_EQ(object_input("h1", tree_), 0) << messages() << oql_store_dump();
  EXPECT_EQ(tree_.comment, "%&%// A holder read from a file%&%");
  // The value comes from an expression. The rounded integer and the expression text are stored
  // side by side, so both are checked.
  EXPECT_EQ(gen(tree_, "count").int_value, 3);
  EXPECT_EQ(gen(tree_, "count").expression.substr(0, 2), "1 ") << gen(tree_, "count").expression;
  EXPECT_TRUE(tree_.given[index_of(tree_, "count")]);
  EXPECT_EQ(gen(tree_, "size").real_value, 2.5);
  EXPECT_NE(tree_.nodes[index_of(tree_, "size")].comment.find("the size"), std::string::npos);
  EXPECT_EQ(gen(tree_, "label").text, "a b");
  EXPECT_EQ(gen(tree_, "length").real_value, 20.0);
  // The unit of a dimensioned value is kept in the text field of the same element that holds the
  // number.
  EXPECT_EQ(gen(tree_, "length").text, "cm");
  const struct_element& corner = *tree_.nodes[index_of(tree_, "corner")].structure;
  EXPECT_EQ(corner.nodes[0].generic.real_value, 2.0);
  EXPECT_EQ(corner.nodes[1].generic.real_value, 2.5);
  EXPECT_EQ(corner.nodes[2].generic.int_value, 5);
  const sequence_list& samples = *tree_.nodes[index_of(tree_, "samples")].list;
  // The length is asserted before index 2, the last of three elements, is touched. The mesh below
  // is guarded in the same way.
  ASSERT_EQ(samples.n, 3);
  EXPECT_EQ(samples.generic_elements[2].real_value, 1000.0);
  const sequence_list& mesh = *tree_.nodes[index_of(tree_, "mesh")].list;
  ASSERT_EQ(mesh.n, 2);
  EXPECT_EQ(mesh.struct_elements[1].nodes[0].generic.int_value, 2);
  EXPECT_EQ(mesh.struct_elements[1].nodes[2].generic.text, "b");
  // front() and back() are undefined on an empty list, hence the assertion. The first and last
  // items show that the foreign structure was kept from its name through its closing word.
  ASSERT_FALSE(tree_.shadow.items.empty());
  EXPECT_EQ(tree_.shadow.items.front(), "alien");
  EXPECT_EQ(tree_.shadow.items.back(), "struct_end");
  EXPECT_EQ(messages(), "");
}

TEST_F(ObjectReader, StoredCommandArguments) {
  // The frame argument refers to this object by name, so it is created before the command is read.
  const int frame = make("f1", "coor_sys");
  int c = 0;
  ASSERT_EQ(objman::om_new_fnci("cmd1", "configure", 1, c), 0);
  object_structure args = tree_of("configure", kTreeCommand);
  ASSERT_EQ(args.n, 2);
  ASSERT_EQ(read("cmd1", args,
                 {"object cmd1", "configure", "level", "string", "5", "generic_end", "frame",
                  "reference", "f1", "generic_end", "end_of_object"}),
            0)
      << messages();
  // Reading also sets the current kind and number: here the command's own number c, where the
  // argument tree without a registry entry gave 0.
  EXPECT_EQ(actual_obj_func(), kTreeCommand);
  EXPECT_EQ(actual_obj_no(), c);
  EXPECT_EQ(gen(args, "level").int_value, 5);
  EXPECT_EQ(gen(args, "frame").text, "f1");
  bool first = true;
  int object = 0;
  std::string cls;
  char kind = ' ';
  // Reading the reference argument did more than store the text "f1": it also linked the command
  // to the object, and the first reference of the command is that frame.
  ASSERT_EQ(objman::om_get_fnci_reference(c, first, object, cls, kind), 0);
  EXPECT_EQ(object, frame);
}

TEST_F(ObjectReader, RootCommandWritesBackEveryGivenValue) {
  int c = 0;
  ASSERT_EQ(objman::om_new_fnci("set1", "set", 1, c), 0);
  // The arguments of this command are the attributes of its target class, which is why the tree
  // below is built from "holder" and not from "set".
  ASSERT_EQ(objman::om_set_fnci_targetclass(c, "holder"), 0);
  object_structure args = tree_of("holder");
  // The kind must be set before the read, since it decides how the write-back flags are filled.
  object_obj_func_set(kTreeRootCommand, args);
  ASSERT_EQ(read("set1", args,
                 {"object set1", "set", "count", "string", "2", "generic_end", "label", "string",
                  "dish", "generic_end", "base", "reference", " ", "generic_end",
                  "end_of_object"}),
            0)
      << messages();
  // The defaults given: numbers and texts are written back, the reference is not.
  EXPECT_TRUE(args.write_back[index_of(args, "count")]);
  EXPECT_TRUE(args.write_back[index_of(args, "label")]);
  EXPECT_FALSE(args.write_back[index_of(args, "base")]);
  // A failing value still sets the flags of a root command.
  EXPECT_EQ(read("set1", args, {"object set1", "set", "size", "string", "zz", "generic_end",
                                "end_of_object"}),
            1);
  // The text "zz" is not a number and the read returns 1, yet size is marked as having a value.
  // For a root command this flag alone does not prove that the reading succeeded.
  EXPECT_TRUE(args.has_value[index_of(args, "size")]);
}

}  // namespace
}  // namespace vexil::objio::reader_test
