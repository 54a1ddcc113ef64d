// The object manager's requests: the command line taken apart and dispatched,
// "deleteall", "prefixdelete", "copy" and the requests not in this build.
#include <gtest/gtest.h>

#include "core/run_state.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

class ObjectManager : public OmTest {
 protected:
  void SetUp() override {
    OmTest::SetUp();
    write("m.kob",
          "tmp_a gadget (next: ref(tmp_ghost))\ntmp_b gadget ()\nTmp_c gadget ()\n"
          "keep gadget (next: ref(tmp_b), parts: sequence(ref(tmp_ghost2)))\n");
    ASSERT_EQ(request("readall", path("m.kob")), 0);
    out();
  }
};

TEST_F(ObjectManager, FirstWordMustBeALegalName) {
  struct Case {
    const char* request;
    const char* arguments;
    const char* report;
  } cases[] = {
      {"object", "1abc set (size: 1)", "ERROR: Illegal object name: 1abc"},
      {"object", "", "ERROR: Missing object name"},
      {"readobject", "", "ERROR: Missing object name"},
      {"function", "", "ERROR: Missing function instance name"},
      {"function", "9f create spin keep", "ERROR: Illegal function instance name: 9f"},
      {"writecmf", "", "ERROR: Missing file name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request(c.request, c.arguments), 1) << c.request << " " << c.arguments;
    const std::string text = out();
    EXPECT_TRUE(has(text, c.report)) << c.request << " " << c.arguments << "\n" << text;
  }
  bool saved = false;
  om_is_saved(number("keep"), saved);
  EXPECT_TRUE(saved);  // nothing was done
}

TEST_F(ObjectManager, RegistryQueriesAreCarriedOut) {
  for (const char* word : {"listall", "time_query", "browse_changed", "browseclass",
                           "browse_real_object", "query", "browse_changed_since"}) {
    request(word, "x.cmf");
    EXPECT_FALSE(has(out(), "is not available in this build")) << word;
  }
  // A browse listing leaves the screen threshold at 1, whatever it was.
  core::lsi_threshold_screen = 4;
  request("browseghost", "");
  EXPECT_EQ(core::lsi_threshold_screen, 1);
  core::lsi_threshold_screen = -1;
  EXPECT_EQ(request("create_plot_objects", ""), 0);
  EXPECT_FALSE(has(out(), "is not available in this build"));
}

// "prefixdelete" removes the created objects whose names begin with the prefix
// (case-sensitive) through their class modules, which free their records.
TEST_F(ObjectManager, PrefixDelete) {
  int slot_a = 0, slot_b = 0;
  om_get_pointer(number("tmp_a"), slot_a);
  om_get_pointer(number("tmp_b"), slot_b);
  ASSERT_TRUE(foreign_slot_used(slot_a));
  request("prefixdelete", "tmp_");
  EXPECT_EQ(look("tmp_a"), 1);
  EXPECT_EQ(look("tmp_b"), -1);  // still named by keep
  EXPECT_EQ(look("Tmp_c"), 0);
  EXPECT_EQ(look("keep"), 0);
  EXPECT_EQ(look("tmp_ghost2"), -1);  // ghosts stay
  EXPECT_FALSE(foreign_slot_used(slot_a));
  EXPECT_FALSE(foreign_slot_used(slot_b));
  EXPECT_FALSE(has(out(), "ERROR"));
}

TEST_F(ObjectManager, DeleteAll) {
  request("function", "job create spin keep");
  ASSERT_EQ(om_current_no_fnci(), 1);
  ASSERT_FALSE(core::lsi_kob_file_p.empty());
  EXPECT_EQ(request("deleteall", ""), 0);
  EXPECT_EQ(om_current_no_obj(), 0);
  EXPECT_EQ(om_max_obj_index(), 0);
  EXPECT_EQ(om_current_no_fnci(), 0);
  EXPECT_TRUE(core::lsi_kob_file_p.empty());
  EXPECT_EQ(foreign_slot_used(1), false);
  // The file reads again into the empty registry.
  EXPECT_EQ(request("readall", path("m.kob")), 0);
}

TEST_F(ObjectManager, Copy) {
  EXPECT_EQ(request("copy", "tmp_ghost"), 0);
  EXPECT_TRUE(has(out(), "WARNING: Can't find object or function\n named tmp_ghost"));
  // The copy's references are recorded like those of any object read.
  EXPECT_EQ(request("copy", "keep"), 0);
  EXPECT_FALSE(has(out(), "ERROR"));
  ASSERT_EQ(look("Copy_of_keep"), 0);
  EXPECT_EQ(targets("Copy_of_keep"), targets("keep"));
  EXPECT_FALSE(targets("keep").empty());
}

// The object request passes the rest after the name on; with only a name, a
// single blank, which is a missing action.
TEST_F(ObjectManager, ObjectRequestRemainder) {
  request("object", "keep");
  EXPECT_TRUE(has(out(), "ERROR: Missing object action"));
  request("object", "keep\tset (size: 4)");
  EXPECT_FALSE(has(out(), "ERROR"));
  request("writeobject", "keep " + path("k.kob"));
  EXPECT_TRUE(has(read("k.kob"), "4.0")) << read("k.kob");
}

// Command files: the quoted name of "writecmf" may hold a blank, the text after
// it goes on to the writer; the file reads back into stored commands.
TEST_F(ObjectManager, CommandFileRequests) {
  request("function", "job create spin keep");
  request("function", "job set (speed: 2)");
  request("function", "job activate");
  out();
  EXPECT_EQ(request("writecmf", "\"" + path("my jobs.cmf") + "\" " + path("m.kob") + " job"), 0)
      << out();
  const std::string text = read("my jobs.cmf");
  EXPECT_TRUE(has(text, "spin")) << text;
  EXPECT_TRUE(has(text, "job")) << text;
  request("function", "deleteall");
  ASSERT_EQ(om_current_no_fnci(), 0);
  EXPECT_EQ(request("readcmf", path("my jobs.cmf")), 0) << out();
  int c = 0;
  EXPECT_EQ(om_get_fnci_no("job", c), 0);
}

TEST_F(ObjectManager, ReorderFunctions) {
  for (const char* line : {"j1 create spin keep", "j2 create spin keep", "j3 create spin keep"})
    request("function", line);
  EXPECT_EQ(request("reorder_functions", "j3 j1"), 0);
  std::string name;
  om_get_fnci_name(1, name);
  EXPECT_EQ(name, "j3");
  om_get_fnci_name(2, name);
  EXPECT_EQ(name, "j1");
}

}  // namespace
}  // namespace vexil::objman::omtest
