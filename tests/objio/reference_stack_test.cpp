// tests/objio/reference_stack_test.cpp — the reference check and the stack of
// references a check leaves for the registry.
#include "objio/reference_stack.hpp"

#include "objio/data/check_support.hpp"

namespace vexil::objio::test {
namespace {

using References = CheckTest;

TEST_F(References, StackIsLastInFirstOut) {
  EXPECT_TRUE(oscheck_empty_stack());
  std::string r = "r", rc = "rc", t = "t", tc = "tc";
  int id = 7;
  bool empty = false, add = true;
  oscheck_ref_pop(r, rc, id, t, tc, empty, add);
  EXPECT_TRUE(empty);  // outputs untouched
  EXPECT_EQ(r + rc + t + tc + std::to_string(id), "rrcttc7");
  EXPECT_TRUE(add);

  oscheck_ref_push("a1", "antenna", 5, "c1", "coor_sys");
  oscheck_ref_push("a1", "antenna", -6, "ALL", "feed", true);
  EXPECT_FALSE(oscheck_empty_stack());
  EXPECT_EQ(pop_all(), (std::vector<std::string>{"a1|antenna|-6|ALL|feed|add", "a1|antenna|5|c1|coor_sys|set"}));
  EXPECT_TRUE(oscheck_empty_stack());

  oscheck_ref_push("a1", "antenna", 5, "c1", "coor_sys");
  oscheck_ref_pop(r, rc, id, t, tc, empty);  // without the add output
  EXPECT_FALSE(empty);
  EXPECT_EQ(r + "|" + rc + "|" + std::to_string(id) + "|" + t + "|" + tc, "a1|antenna|5|c1|coor_sys");

  oscheck_ref_push("x", "y", 1, "z", "w");
  oscheck_ref_push("x", "y", 2, "z", "w");
  oscheck_clear_stack();
  EXPECT_TRUE(oscheck_empty_stack());
  oscheck_ref_push("x", "y", 1, "z", "w");
  oscheck_reset_stack();
  EXPECT_EQ(oscheck_stack_size(), 0);
}

std::vector<std::string> with_id(const std::vector<std::string>& rows, int id) {
  std::vector<std::string> out;
  for (auto r : rows) {
    const size_t p = r.find("<id>");
    if (p != std::string::npos) r.replace(p, 4, std::to_string(id));
    const size_t m = r.find("<-id>");
    if (m != std::string::npos) r.replace(m, 5, std::to_string(-id));
    out.push_back(r);
  }
  return out;
}

// The three target kinds with blank, "all" and named targets.
TEST_F(References, TargetKinds) {
  make("f1", "feed", 1);
  make("h1", "horn", 1);
  const int frame = member_index("antenna", {"frame"});
  const int support = member_index("antenna", {"support"});
  const int feeds = member_index("antenna", {"feeds"});
  struct Row {
    const char* text;
    int id;
    bool warned;
    std::vector<std::string> popped;
    const char* target;
  };
  const Row rows[] = {
      {"a1 antenna(frame: ref(c1))", frame, false, {"a1|antenna|<id>|c1|coor_sys|set"}, "c1"},
      {"a1 antenna(frame: ref())", frame, true, {}, " "},
      {"a1 antenna(support: ref())", support, false, {}, " "},
      {"a1 antenna(support: ref(all))", support, false, {"a1|antenna|<id>|all|coor_sys|set"}, "all"},
      {"a1 antenna(feeds: ref())", feeds, false, {"a1|antenna|<id>|all|feed|set"}, "all"},
      {"a1 antenna(feeds: ref(ALL))", feeds, false, {"a1|antenna|<id>|ALL|feed|set"}, "ALL"},
      {"a1 antenna(feeds: ref(h1))", feeds, false, {"a1|antenna|<id>|h1|feed|set"}, "h1"},  // derived class
      {"a1 antenna(feeds: ref(f1))", feeds, false, {"a1|antenna|<id>|f1|feed|set"}, "f1"},
  };
  for (const auto& r : rows) {
    reset_terminal();
    EXPECT_EQ(check(r.text, false), 0) << r.text;
    EXPECT_EQ(terminal().find("Referenced object name is empty string") != std::string::npos, r.warned) << r.text;
    EXPECT_EQ(pop_all(), with_id(r.popped, r.id)) << r.text;
    EXPECT_EQ(attribute_items()[2], r.target) << r.text;
  }
}

TEST_F(References, EmptyReferenceWarnsOncePerCheck) {
  EXPECT_EQ(check("a1 antenna(frame: ref(), arms: sequence(struct(span: 1, link: ref()), struct(span: 2)), "
                  "emitter: ref())",
                  false),
            0);
  EXPECT_EQ(terminal(), block("WARNING:", {"Referenced object name is empty string", "Attribute  : frame",
                                           "In object  : a1", "Of class   : antenna"}));
  // Blank kind-44 ones are silent anyway; a second blank kind-43 one would not repeat.
  EXPECT_TRUE(oscheck_empty_stack());
}

// Class compatibility: created and pending targets must be of the target class or
// derived from it; a ghost passes in either direction.
TEST_F(References, ClassCompatibility) {
  make("f1", "feed", 1);                       // parent class of horn
  make("p1", "feed", objman::kStatePending);   // later in the same file
  make("p2", "horn", objman::kStatePending);
  make("g1", "feed", objman::kStateGhost);
  make("g2", "coor_sys", objman::kStateGhost);
  const int emitter = member_index("antenna", {"emitter"});
  struct Row {
    const char* target;
    int status;
  };
  const Row rows[] = {{"f1", 1}, {"p1", 1}, {"p2", 0}, {"g1", 0}, {"g2", 1}, {"nowhere", 0}};
  for (const auto& r : rows) {
    reset_terminal();
    const std::string text = std::string("a1 antenna(emitter: ref(") + r.target + "))";
    EXPECT_EQ(check(text, false), r.status) << text;
    if (r.status == 0) {
      EXPECT_EQ(pop_all(), std::vector<std::string>{"a1|antenna|" + std::to_string(emitter) + "|" + r.target +
                                                    "|horn|set"});
      EXPECT_EQ(terminal(), "");
    } else {
      EXPECT_TRUE(oscheck_empty_stack());
      EXPECT_EQ(terminal(), block("ERROR:", {"Illegal reference emitter", "from object a1",
                                             std::string("to object ") + r.target, "Incompatible classes!",
                                             "In object  : a1", "Of class   : antenna"}));
    }
  }
  // A command typed on a command line names no object.
  reset_terminal();
  EXPECT_EQ(check("xxx_Command_line rotate(about: ref(f1))", false, 'C'), 1);
  EXPECT_EQ(terminal(), block("ERROR:", {"Illegal reference about", "to object f1", "Incompatible classes!",
                                         "In arguments to function: rotate", "Of class : antenna"}));
}

TEST_F(References, MalformedReference) {
  EXPECT_EQ(check("a1 antenna(frame: 5)", false), 1);
  EXPECT_EQ(terminal(), block("ERROR:", {"Incorrect reference specification", "Attribute  : frame",
                                         "In object  : a1", "Of class   : antenna"}));
}

// Inside a sequence element the member id is negated; outside it is not, also after
// a sequence inside a struct element.
TEST_F(References, SequenceElementsNegateTheMemberId) {
  const int link = member_index("antenna", {"arms", "sequence_element", "link"});
  const int frame = member_index("antenna", {"frame"});
  EXPECT_EQ(check("a1 antenna(arms: sequence(struct(span: 1, link: ref(f1)), struct(span: 2, link: ref(f2))), "
                  "frame: ref(c1))",
                  false),
            0);
  EXPECT_EQ(pop_all(), (std::vector<std::string>{
                           "a1|antenna|" + std::to_string(frame) + "|c1|coor_sys|set",
                           "a1|antenna|" + std::to_string(-link) + "|f2|feed|set",
                           "a1|antenna|" + std::to_string(-link) + "|f1|feed|set"}));
  // The one-element form too.
  EXPECT_EQ(check("a1 antenna(arms: struct(span: 1, link: ref(f3)))", false), 0);
  EXPECT_EQ(pop_all(), std::vector<std::string>{"a1|antenna|" + std::to_string(-link) + "|f3|feed|set"});
}

// Variables of an expression are pushed only for an object that exists already
// (a "set" on it), the last one with the add flag false so that it replaces.
TEST_F(References, ExpressionVariables) {
  EXPECT_EQ(check("a1 antenna(scale: \"2*ref(R1)+ref(r2)\")", false), 0);
  EXPECT_TRUE(oscheck_empty_stack());  // the object is not created yet

  make("A1", "antenna", 1);
  EXPECT_EQ(check("a1 antenna(scale: \"2*ref(R1)+ref(r2)+ref(R1)\")", false), 0);
  const std::string scale = std::to_string(member_index("antenna", {"scale"}));
  EXPECT_EQ(pop_all(), (std::vector<std::string>{"A1|antenna|" + scale + "|r2|real_variable|set",
                                                 "A1|antenna|" + scale + "|R1|real_variable|add"}));
  // In a table cell, under the column's node.
  EXPECT_EQ(check("a1 antenna(mesh: table(1, \"ref(v)\"))", false), 0);
  bool found = false;
  std::string proper;
  classdef::idl_find_class("antenna", found, proper);
  classdef::idl_goto_members();
  int code = 0, status = 0;
  classdef::idl_find_attribute("mesh", code, status, proper);
  classdef::idl_goto_members();
  classdef::idl_goto_sister();
  classdef::idl_goto_sister();
  int column = 0;
  classdef::node_index_get(column);
  EXPECT_EQ(pop_all(), std::vector<std::string>{"A1|antenna|" + std::to_string(column) + "|v|real_variable|set"});
  // Never for a stored command.
  EXPECT_EQ(check("A1 rotate(angle: \"ref(v)\")", false, 'F'), 0);
  EXPECT_TRUE(oscheck_empty_stack());
}

}  // namespace
}  // namespace vexil::objio::test
