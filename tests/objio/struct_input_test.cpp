// tests/objio/struct_input_test.cpp — structs updated field by field; sequences
// replaced whole, the old elements kept when an element fails.
#include "reader_fixture.hpp"

#include <algorithm>

#include "objio/struct_input.hpp"

namespace vexil::objio::reader_test {
namespace {

using Lines = std::vector<std::string>;

// Works on the tree_ that HolderTest builds for h1. Each accessor looks its attribute up again on
// every call, so it shows the state after the latest read_body. The name must exist in the class,
// because index_of answers -1 otherwise and that value is used as an index unchecked. corner()
// also needs a struct attribute and list() a sequence attribute, since both dereference the
// pointer directly.
class StructInput : public HolderTest {
 protected:
  const struct_element& corner() { return *tree_.nodes[index_of(tree_, "corner")].structure; }
  const sequence_list& list(const std::string& name) { return *tree_.nodes[index_of(tree_, name)].list; }
  std::vector<double> reals(const std::string& name) {
    std::vector<double> out;
    for (const generic_element& e : list(name).generic_elements) out.push_back(e.real_value);
    return out;
  }
  // The flags lie in arrays parallel to nodes, so the index of the attribute serves for all three.
  bool given(const std::string& name) { return tree_.given[index_of(tree_, name)]; }
  bool write_back(const std::string& name) { return tree_.write_back[index_of(tree_, name)]; }
};

// Builds a well-formed sequence whose count agrees with its values: seq("samples", {"5", "6"})
// gives samples, sequence_begin, 2, then string, 5, generic_end and string, 6, generic_end, then
// sequence_end. Tests that need a wrong count or a cut-off stream write their items by hand.
Items seq(const std::string& name, const std::vector<std::string>& values) {
  Items items{name, "sequence_begin", std::to_string(values.size())};
  for (const std::string& v : values) items.insert(items.end(), {"string", v, "generic_end"});
  items.push_back("sequence_end");
  return items;
}

// A comment item belongs to what follows it: before the attribute name it goes to the node, before
// "struct_begin" to the struct, before a field name to that field. The later reads reuse the same
// tree_, so values carry over from one read to the next.
TEST_F(StructInput, FieldsNotNamedKeepTheirValues) {
  ASSERT_EQ(read_body({"/* the corner */", "corner", "/* s */", "struct_begin", "/* on y */", "y",
                       "string", "4", "generic_end", "n", "string", "9", "generic_end",
                       "/* dropped */", "struct_end"}),
            0)
      << messages();
  // x is not among the items, so its default of 1.5 must survive.
  EXPECT_EQ(corner().nodes[0].generic.real_value, 1.5);
  EXPECT_EQ(corner().nodes[1].generic.real_value, 4.0);
  EXPECT_EQ(corner().nodes[2].generic.int_value, 9);
  EXPECT_EQ(corner().comment, "/* s */");
  EXPECT_EQ(corner().nodes[1].comment, "/* on y */");
  EXPECT_EQ(tree_.nodes[index_of(tree_, "corner")].comment, "/* the corner */");
  EXPECT_TRUE(given("corner"));
  EXPECT_TRUE(write_back("corner"));
  // The comment before "struct_end" went nowhere: not onto the next struct's field.
  ASSERT_EQ(read_body({"corner", "struct_begin", "x", "string", "2", "generic_end", "struct_end"}), 0);
  // x is the first field read after the dropped comment, so a comment still held back would show
  // up here.
  EXPECT_EQ(corner().nodes[0].comment, " ");
  EXPECT_EQ(corner().nodes[1].generic.real_value, 4.0);

  // Given is the and of the named fields only: one unresolved expression makes it false.
  ASSERT_EQ(read_body({"corner", "struct_begin", "x", "string", "__expression 1 v*2 v",
                       "generic_end", "struct_end"}),
            0);
  // No variable v was made in this test, so x stays open although the read itself returns 0.
  EXPECT_FALSE(given("corner"));
}

TEST_F(StructInput, StructErrors) {
  const struct {
    Items value;
    std::string report;
  } rows[] = {
      {{"struct_begin", "x", "string", "2", "generic_end", "zz", "string", "1", "generic_end", "struct_end"},
       "ERROR: Invalid field name in struct: zz"},
      {{"struct_begin", "x", "string", "2", "generic_end", "x", "string", "3", "generic_end", "struct_end"},
       "ERROR: A struct field is defined more than once: x"},
      {{"string", "1", "generic_end"}, "ERROR: No struct available"},
      {{"struct_begin", "x", "string", "2", "generic_end", "n", "string", "1.5", "generic_end", "struct_end"},
       "ERROR: Invalid integer number"},
  };
  for (const auto& row : rows) {
    // A fresh tree for each row; otherwise the x of 2 left by an earlier row would satisfy the
    // check below even if this row had stored nothing.
    tree_ = tree_of("holder");
    Items body{"corner"};
    body.insert(body.end(), row.value.begin(), row.value.end());
    EXPECT_EQ(read_body(body), 1) << row.report;
    const Lines lines = lines_of(messages());
    // Only the first line is compared, since context lines may follow. In the duplicate row x is
    // given as 2 and then 3, and the value stays 2: the second definition is refused before it is
    // stored.
    EXPECT_EQ(lines.empty() ? "" : lines[0], row.report);
    // Fields read before the failure keep their new values.
    if (row.report != "ERROR: No struct available") { EXPECT_EQ(corner().nodes[0].generic.real_value, 2.0); }
  }
  tree_ = tree_of("holder");
  // Uses read, not read_body, because object_items would append "end_of_object" and the stream has
  // to stop inside the struct. Stopping after a field name and stopping right after "struct_begin"
  // give different reports.
  EXPECT_EQ(read("h1", tree_, {"object h1", "holder", "corner", "struct_begin", "x"}), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No data available for object"});
  EXPECT_EQ(read("h1", tree_, {"object h1", "holder", "corner", "struct_begin"}), 1);
  EXPECT_EQ(lines_of(messages()),
            (Lines{"ERROR: No struct available", "ERROR: Invalid data in attribute: corner",
                   "ERROR: Error in object: h1"}));
}

TEST_F(StructInput, SequencesAreReplacedWhole) {
  ASSERT_EQ(read_body(seq("samples", {"1", "2", "3"})), 0) << messages();
  EXPECT_EQ(reals("samples"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(list("samples").n, 3);
  // Going from three elements to one shows that no tail of the old list remains and that n follows
  // the vector.
  ASSERT_EQ(read_body(seq("samples", {"9"})), 0);
  EXPECT_EQ(reals("samples"), (std::vector<double>{9}));
  EXPECT_EQ(list("samples").n, 1);
  // The sequence comment is replaced by every input.
  Items commented = seq("samples", {"4", "5"});
  // Position 1 lies between the name and "sequence_begin", which makes this the comment of the
  // sequence and not of the attribute node.
  commented.insert(commented.begin() + 1, "/* samples */");
  ASSERT_EQ(read_body(commented), 0);
  EXPECT_EQ(list("samples").comment, "/* samples */");
  ASSERT_EQ(read_body(seq("samples", {"4"})), 0);
  EXPECT_EQ(list("samples").comment, " ");
  // Count 0 empties it.
  ASSERT_EQ(read_body(seq("samples", {})), 0);
  EXPECT_EQ(list("samples").n, 0);
  EXPECT_TRUE(list("samples").generic_elements.empty());
}

// The first element leaves out py and gets the default 7. The second names py before px, yet the
// values land at the class positions: nodes[0] is px with 2, nodes[1] is py with 3.
TEST_F(StructInput, StructElementsStartFromTheDefaults) {
  ASSERT_EQ(read_body({"points", "sequence_begin", "2", "struct_begin", "px", "string", "1",
                       "generic_end", "struct_end", "struct_begin", "py", "string", "3",
                       "generic_end", "px", "string", "2", "generic_end", "struct_end",
                       "sequence_end"}),
            0)
      << messages();
  const sequence_list& points = list("points");
  ASSERT_EQ(points.n, 2);
  ASSERT_EQ(points.struct_elements.size(), 2u);
  EXPECT_EQ(points.struct_elements[0].nodes[0].generic.real_value, 1.0);
  EXPECT_EQ(points.struct_elements[0].nodes[1].generic.int_value, 7);  // default
  EXPECT_EQ(points.struct_elements[1].nodes[0].generic.real_value, 2.0);
  EXPECT_EQ(points.struct_elements[1].nodes[1].generic.int_value, 3);
  // The template never changes.
  EXPECT_EQ(points.struct_template.nodes[1].generic.int_value, 7);
}

TEST_F(StructInput, FailingElementKeepsTheOldSequence) {
  ASSERT_EQ(read_body(seq("samples", {"1", "2", "3"})), 0);
  list("samples");
  // Set directly so that a lost roll-back is visible: an input without a comment would otherwise
  // leave a blank one here.
  tree_.nodes[index_of(tree_, "samples")].list->comment = "/* old */";
  EXPECT_EQ(read_body(seq("samples", {"5", "bad", "6"})), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: Invalid real number"});
  EXPECT_EQ(reals("samples"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(list("samples").n, 3);
  EXPECT_EQ(list("samples").comment, "/* old */");
  // SetUp starts this process-wide element number at 1, and a read that fails at the second
  // element must leave it there for whatever is read next.
  EXPECT_EQ(actual_seq_el(), 1);

  // A missing "sequence_begin" or count keeps the old elements too.
  EXPECT_EQ(read_body({"samples", "string", "1", "generic_end"}), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No sequence available"});
  EXPECT_EQ(reals("samples"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(read_body({"samples", "sequence_begin", "x2", "sequence_end"}), 1);
  EXPECT_EQ(reals("samples"), (std::vector<double>{1, 2, 3}));
  // The report of the bad count is not compared; taking it here keeps it, and the fatal flag, out
  // of the next check.
  messages();

  // A struct element that fails keeps the old struct elements.
  ASSERT_EQ(read_body({"points", "sequence_begin", "1", "struct_begin", "px", "string", "8",
                       "generic_end", "struct_end", "sequence_end"}),
            0);
  // The first element is valid and the second fails, so the old single element with px 8 must
  // remain, not the new px of 1.
  EXPECT_EQ(read_body({"points", "sequence_begin", "2", "struct_begin", "px", "string", "1",
                       "generic_end", "struct_end", "struct_begin", "qq", "string", "1",
                       "generic_end", "struct_end", "sequence_end"}),
            1);
  // The element's report, then the sequence's (later lines are counted, not shown).
  EXPECT_EQ(lines_of(messages()), (Lines{"ERROR: Invalid field name in struct: qq",
                                         "ERROR: Expression evaluation failed"}));
  ASSERT_EQ(list("points").struct_elements.size(), 1u);
  EXPECT_EQ(list("points").struct_elements[0].nodes[0].generic.real_value, 8.0);
}

TEST_F(StructInput, EndOfSequence) {
  Items items = seq("samples", {"1"});
  // Lands just before "sequence_end". Unlike a comment before "struct_end", which is dropped, this
  // one is an error.
  items.insert(items.end() - 1, "/* late */");
  EXPECT_EQ(read_body(items), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No end of sequence"});
  // A count larger than the elements given runs into the next item.
  EXPECT_EQ(read_body({"samples", "sequence_begin", "3", "string", "1", "generic_end",
                       "sequence_end"}),
            1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: Invalid real number"});
  // The one counted element is complete, but the stream stops where "sequence_end" belongs; that
  // is reported differently from a wrong item in that place.
  EXPECT_EQ(read("h1", tree_, {"object h1", "holder", "samples", "sequence_begin", "1", "string",
                               "1", "generic_end"}),
            1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No sequence available"});
}

TEST_F(StructInput, WriteBackOfSequences) {
  // Empty allowed: written back as soon as it has an element, even the default one.
  ASSERT_EQ(read_body(seq("samples", {"0"})), 0);
  EXPECT_TRUE(write_back("samples"));
  // Not empty allowed: only as its elements ask (the default 1 given again: not).
  ASSERT_EQ(read_body(seq("levels", {"1"})), 0);
  EXPECT_FALSE(write_back("levels"));
  ASSERT_EQ(read_body(seq("levels", {"1", "4"})), 0);
  // One element that differs from the default is enough: 1 does not ask for writing back, 4 does.
  EXPECT_TRUE(write_back("levels"));
  EXPECT_EQ(list("levels").generic_elements[1].int_value, 4);
}

TEST_F(StructInput, GivenOnlyWhenEveryElementIsDetermined) {
  // The first element waits for a variable that does not exist yet.
  ASSERT_EQ(read_body({"samples", "sequence_begin", "2", "string", "__expression 1 w+1 w",
                       "generic_end", "string", "5", "generic_end", "sequence_end"}),
            0)
      << messages();
  EXPECT_FALSE(given("samples"));
  // The stored text is the item without its "__expression " prefix.
  EXPECT_EQ(list("samples").generic_elements[0].expression, "1 w+1 w");
  ASSERT_EQ(read_body(seq("samples", {"1", "2"})), 0);
  // Plain numbers replace the open element, and nothing of its undetermined state is carried over.
  EXPECT_TRUE(given("samples"));
}

TEST_F(StructInput, ReferenceSequencesFollowTheElements) {
  const int f1 = make("f1", "feed"), f2 = make("f2", "feed"), f3 = make("f3", "feed");
  // References of a sequence are recorded under the id of its element node, not under that of the
  // attribute itself.
  const int feeds = sequence_element("holder", "feeds");
  ASSERT_GT(feeds, 0);
  // Sorted so that the order of the TO list does not matter; the expected lists rely on object
  // numbers rising in the order of creation.
  auto targets = [&]() {
    std::vector<int> out = references_under(feeds);
    std::sort(out.begin(), out.end());
    return out;
  };
  Items refs{"feeds", "sequence_begin", "3"};
  for (const char* f : {"f1", "f2", "f3"}) refs.insert(refs.end(), {"reference", f, "generic_end"});
  refs.push_back("sequence_end");
  ASSERT_EQ(read_body(refs), 0) << messages();
  EXPECT_EQ(targets(), (std::vector<int>{f1, f2, f3}));
  // The registry must drop f1 and f3 and hold f2 exactly once, although f2 was already referenced
  // before this read.
  ASSERT_EQ(read_body({"feeds", "sequence_begin", "1", "reference", "f2", "generic_end", "sequence_end"}), 0);
  EXPECT_EQ(targets(), (std::vector<int>{f2}));
  ASSERT_EQ(read_body({"feeds", "sequence_begin", "0", "sequence_end"}), 0);
  EXPECT_EQ(targets(), (std::vector<int>{}));
  EXPECT_EQ(list("feeds").n, 0);
}

}  // namespace
}  // namespace vexil::objio::reader_test
