// Reading object files into the registry and writing them back.
#include <gtest/gtest.h>

#include "core/run_state.hpp"
#include "objman/object_files.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

class ObjectFiles : public OmTest {};

// Objects refer to each other in both directions and to objects further down
// the file: no ghost is made for them, and every reference is entered.
TEST_F(ObjectFiles, ForwardReferencesGiveNoGhosts) {
  write("m.kob",
        "// model\n"
        "a gadget (next: ref(b), parts: sequence(ref(b), ref(c), ref(d)), size: 1.5)\n"
        "b gadget (next: ref(a))\n"
        "c gadget (next: ref(lost))\n"
        "d small_gadget ()\n");
  EXPECT_EQ(request("readall", path("m.kob")), 0);
  const std::string text = out();
  EXPECT_FALSE(has(text, "ERROR")) << text;
  EXPECT_FALSE(has(text, "WARNING")) << text;
  for (const char* name : {"a", "b", "c", "d"}) {
    EXPECT_EQ(look(name), 0) << name;
    bool saved = false;
    om_is_saved(number(name), saved);
    EXPECT_TRUE(saved) << name;
  }
  // A name no file defines stays a ghost.
  EXPECT_EQ(look("lost"), -1);
  EXPECT_EQ(core::lsi_kob_file_p, path("m.kob"));
  // Every element of the sequence is referenced, besides "next".
  const std::string to_a = targets("a");
  for (const char* t : {"b", "c", "d"}) EXPECT_TRUE(has(to_a, t)) << to_a;
  EXPECT_EQ(om_entry(number("a"))->to_list.size(), 4u) << to_a;
  EXPECT_EQ(targets("b"), "a");
}

// Reading one object keeps a reference to every element of a sequence.
TEST_F(ObjectFiles, ReadObjectKeepsEveryElementOfASequence) {
  write("m.kob",
        "a gadget (parts: sequence(ref(b), ref(c), ref(d)))\n"
        "b gadget ()\n");
  EXPECT_EQ(request("readobject", "a " + path("m.kob")), 0);
  EXPECT_EQ(look("a"), 0);
  EXPECT_EQ(look("b"), -1);  // only named, not read
  EXPECT_EQ(om_entry(number("a"))->to_list.size(), 3u) << targets("a");
  bool saved = false;
  om_is_saved(number("a"), saved);
  EXPECT_TRUE(saved);
  // The current object file stays as it was.
  EXPECT_TRUE(core::lsi_kob_file_p.empty());

  EXPECT_EQ(request("importobject", "b " + path("m.kob")), 0);
  om_is_saved(number("b"), saved);
  EXPECT_FALSE(saved);

  EXPECT_EQ(request("readobject", "zz " + path("m.kob")), 1);
  EXPECT_TRUE(has(out(), "ERROR: Object constructor zz not found in file " + path("m.kob")));
}

// A read that fails leaves the registry as it was before it: no entry, no
// ghost, no object of the file, and the file is not the current object file.
TEST_F(ObjectFiles, FailedReadLeavesTheModelAsItWas) {
  write("base.kob", "old gadget (next: ref(far))\n");
  ASSERT_EQ(request("readall", path("base.kob")), 0);
  const int before_max = om_max_obj_index();
  const int before_count = om_current_no_obj();
  out();
  struct Case {
    const char* what;
    const char* text;
    const char* report;
  } cases[] = {
      {"name of a created object", "x gadget (next: ref(y))\ny gadget ()\nold gadget ()\n",
       "ERROR: Illegal new object name >old<"},
      {"same name twice", "x gadget (next: ref(new_ghost))\nx gadget ()\n",
       "Duplicate object name(s) in file!"},
      {"reference to an incompatible class",
       "x gadget (next: ref(y), parts: sequence(ref(q)))\ny gadget ()\ncs coor_sys ()\n"
       "z gadget (next: ref(cs))\n",
       "Incompatible classes!"},
  };
  for (const Case& c : cases) {
    write("bad.kob", c.text);
    EXPECT_EQ(request("readall", path("bad.kob")), 1) << c.what;
    const std::string text = out();
    EXPECT_TRUE(has(text, c.report)) << c.what << "\n" << text;
    EXPECT_TRUE(has(text, "ERROR: The kob-file has not been read!")) << c.what << "\n" << text;
    for (const char* name : {"x", "y", "z", "cs", "q", "new_ghost"})
      EXPECT_EQ(look(name), 1) << c.what << ": " << name;
    EXPECT_EQ(om_current_no_obj(), before_count) << c.what;
    EXPECT_LE(om_max_obj_index(), before_max) << c.what;
    EXPECT_EQ(look("old"), 0);
    EXPECT_EQ(look("far"), -1);
    EXPECT_EQ(core::lsi_kob_file_p, path("base.kob")) << c.what;
  }
  // A class module that refuses to create one object (a coordinate system
  // below the root class): the objects already created go again.
  write("bad.kob", "ok1 gadget (next: ref(ok2))\nok2 gadget ()\nsub1 coor_sys_sub ()\n");
  EXPECT_EQ(request("readall", path("bad.kob")), 1);
  const std::string text = out();
  EXPECT_TRUE(has(text, "ERROR: The kob-file has not been read!")) << text;
  EXPECT_TRUE(has(text, "object not created")) << text;
  for (const char* name : {"ok1", "ok2", "sub1"}) EXPECT_EQ(look(name), 1) << name << "\n" << text;
  EXPECT_EQ(om_current_no_obj(), before_count);
  EXPECT_EQ(core::lsi_kob_file_p, path("base.kob"));

  // Reading the first file again fails on its first name; its objects stay.
  EXPECT_EQ(request("readall", path("base.kob")), 1);
  EXPECT_EQ(look("old"), 0);
  EXPECT_EQ(targets("old"), "far");
}

// A class module's "set" error: the object stays, unsaved and incomplete, and
// the read counts as done.
TEST_F(ObjectFiles, SetErrorOfAClassModuleKeepsTheRead) {
  write("m.kob", "bad coor_sys (x_axis: struct(x: 0, y: 0, z: 0))\ngood coor_sys ()\n");
  EXPECT_EQ(request("readall", path("m.kob")), 0);
  const std::string text = out();
  EXPECT_TRUE(has(text, "x-axis has zero length - object not updated")) << text;
  EXPECT_FALSE(has(text, "The kob-file has not been read!")) << text;
  EXPECT_EQ(look("bad"), 0);
  bool saved = true, complete = true;
  om_is_saved(number("bad"), saved);
  om_is_complete(number("bad"), complete);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(complete);
  om_is_saved(number("good"), saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(core::lsi_kob_file_p, path("m.kob"));
}

TEST_F(ObjectFiles, FileWithoutObjectsAndMissingFile) {
  write("empty.kob", "// nothing but a comment\n");
  EXPECT_EQ(request("readall", path("empty.kob")), 1);
  const std::string text = out();
  EXPECT_TRUE(has(text, "No object constructors in file " + path("empty.kob"))) << text;
  EXPECT_FALSE(has(text, "The kob-file has not been read!")) << text;

  EXPECT_EQ(request("readall", path("missing.kob")), 1);
  EXPECT_TRUE(has(out(), "The kob-file has not been read!"));
}

// A quoted file name may hold blanks; the quotes are not part of the name.
TEST_F(ObjectFiles, QuotedFileNameWithBlank) {
  write("my model.kob", "a gadget ()\n");
  EXPECT_EQ(request("readall", "\"" + path("my model.kob") + "\""), 0) << out();
  EXPECT_EQ(look("a"), 0);
  EXPECT_EQ(core::lsi_kob_file_p, path("my model.kob"));
}

// Written objects read back to the same objects; views and the object plots
// they show come last, behind the four marker lines.
TEST_F(ObjectFiles, WriteAllReadsBackToTheSameObjects) {
  write("m.kob",
        "v1 view (shows: ref(p1))\n"
        "p1 coor_sys_plot (target: ref(a))\n"
        "p2 coor_sys_plot ()\n"
        "a gadget (next: ref(b), parts: sequence(ref(b), ref(a2)), size: 2.5)\n"
        "a2 gadget ()\n"
        "b small_gadget (next: ref(a))\n");
  ASSERT_EQ(request("readall", path("m.kob")), 0) << out();
  ASSERT_EQ(request("writeall", path("out.kob")), 0) << out();
  EXPECT_EQ(core::lsi_kob_file_p, path("out.kob"));
  const std::string first = read("out.kob");
  const std::string lines = "\n" + first;
  const size_t marker = first.find(kMarkerLines[0]);
  ASSERT_NE(marker, std::string::npos) << first;
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(has(first, kMarkerLines[i])) << first;
  // Before the marker: p2 (shown by no view), a, a2, b; after it: v1 and p1.
  for (const char* name : {"p2 ", "a ", "a2 ", "b "})
    EXPECT_LT(lines.find("\n" + std::string(name)), marker) << name << "\n" << first;
  EXPECT_GT(first.find("v1 "), marker);
  EXPECT_GT(first.find("p1 "), marker);

  const std::string to_a = targets("a");
  request("deleteall", "");
  EXPECT_EQ(om_current_no_obj(), 0);
  EXPECT_TRUE(core::lsi_kob_file_p.empty());
  ASSERT_EQ(request("readall", path("out.kob")), 0) << out();
  EXPECT_EQ(targets("a"), to_a);
  std::string cls;
  om_get_class(number("b"), cls);
  EXPECT_EQ(cls, "small_gadget");
  ASSERT_EQ(request("writeall", path("again.kob")), 0);
  EXPECT_EQ(read("again.kob"), first);
}

// Comments after an object's closing ")" stay there: the first line of the
// comment that follows ")" belongs to that object, what stood on later lines
// to the next one, also behind the last object of the file.
TEST_F(ObjectFiles, CommentsAfterTheClosingParenthesisWriteBackAsRead) {
  const std::string text =
      "a  gadget  \n"
      "(\n"
      "  size             : 2.5\n"
      ")/* first */ \n"
      " \n"
      "// on its own line before b\n"
      "b  gadget  \n"
      "(\n"
      ")// after b\n"
      " \n"
      "c  gadget  \n"
      "(\n"
      ")// the last one\n"
      " \n";
  write("m.kob", text);
  ASSERT_EQ(request("readall", path("m.kob")), 0) << out();
  ASSERT_EQ(request("writeall", path("out.kob")), 0) << out();
  EXPECT_EQ(read("out.kob"), text);
  // Read once more from the written file: still the same.
  request("deleteall", "");
  ASSERT_EQ(request("readall", path("out.kob")), 0) << out();
  ASSERT_EQ(request("writeall", path("again.kob")), 0) << out();
  EXPECT_EQ(read("again.kob"), text);
}

TEST_F(ObjectFiles, WriteAllWithoutFrontEndObjectsHasNoMarker) {
  write("m.kob", "a gadget (size: 1)\nb gadget ()\n");
  ASSERT_EQ(request("readall", path("m.kob")), 0);
  ASSERT_EQ(request("writeall", path("out.kob")), 0);
  EXPECT_FALSE(has(read("out.kob"), "//DO NOT MODIFY")) << read("out.kob");
}

// A submitted write and a write to the screen leave the saved flags and the
// current object file alone.
TEST_F(ObjectFiles, SubmitAndScreenWritesChangeNoState) {
  write("m.kob", "a gadget (size: 1)\n");
  ASSERT_EQ(request("readall", path("m.kob")), 0);
  object("a set (size: 2)");
  const std::string set_text = out();
  EXPECT_FALSE(has(set_text, "ERROR")) << set_text;
  bool saved = true;
  om_is_saved(number("a"), saved);
  ASSERT_FALSE(saved);
  ASSERT_EQ(request("writeall_submit", path("sub.kob")), 0);
  EXPECT_TRUE(has(read("sub.kob"), "2.0")) << read("sub.kob");
  om_is_saved(number("a"), saved);
  EXPECT_FALSE(saved);
  EXPECT_EQ(core::lsi_kob_file_p, path("m.kob"));
  out();
  ASSERT_EQ(request("writeall", "*"), 0);
  EXPECT_TRUE(has(out(), "a  gadget"));
  EXPECT_EQ(core::lsi_kob_file_p, path("m.kob"));
  object("a set (size: 3)");
  ASSERT_EQ(request("writetemp", "a " + path("t.kob")), 0);
  om_is_saved(number("a"), saved);
  EXPECT_FALSE(saved);
  ASSERT_EQ(request("writeobject", "a " + path("w.kob")), 0);
  om_is_saved(number("a"), saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(read("t.kob"), read("w.kob"));
}

TEST_F(ObjectFiles, WriteRefusals) {
  write("m.kob", "a gadget ()\n");
  ASSERT_EQ(request("readall", path("m.kob")), 0);
  out();
  struct Case {
    const char* word;
    std::string arguments;
    const char* report;
  } cases[] = {
      {"writeobject_add", "a " + path("none.kob"), "ERROR: Output file could not be opened!"},
      {"writeobject", "a", "ERROR: Missing destination specification!"},
      {"writeall", "", "ERROR: Missing destination specification!"},
      {"writeobject", "nobody " + path("x.kob"), "Object nobody does not exist!"},
      {"writeall", path("no_dir/x.kob"), "ERROR: Output file could not be opened!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request(c.word, c.arguments), 1) << c.word << " " << c.arguments;
    EXPECT_TRUE(has(out(), c.report)) << c.word << " " << c.arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(path("none.kob")));
  // Appending adds the object a second time to an existing file.
  ASSERT_EQ(request("writeobject", "a " + path("add.kob")), 0);
  const std::string once = read("add.kob");
  ASSERT_EQ(request("writeobject_add", "a " + path("add.kob")), 0);
  EXPECT_EQ(read("add.kob"), once + once);
}

// The prefix goes in front of every object name and referenced name when
// reading, and is left out when writing the objects that carry it.
TEST_F(ObjectFiles, PrefixReadAndWrite) {
  write("m.kob", "feed gadget (frame: ref(cs), next: ref(other))\ncs coor_sys ()\n");
  ASSERT_EQ(request("readprefixall", "a_ " + path("m.kob")), 0) << out();
  EXPECT_EQ(look("a_feed"), 0);
  EXPECT_EQ(look("a_cs"), 0);
  EXPECT_EQ(look("a_other"), -1);
  EXPECT_TRUE(has(targets("a_feed"), "a_cs"));
  write("n.kob", "plain gadget ()\n");
  ASSERT_EQ(request("readall", path("n.kob")), 0);
  ASSERT_EQ(request("writeprefixall", "a_ " + path("p.kob")), 0);
  const std::string text = read("p.kob");
  EXPECT_TRUE(has(text, "feed  gadget")) << text;
  EXPECT_TRUE(has(text, "ref(cs)")) << text;
  EXPECT_FALSE(has(text, "a_")) << text;
  EXPECT_FALSE(has(text, "plain")) << text;
}

TEST_F(ObjectFiles, CreateObject) {
  int status = 0;
  EXPECT_EQ(om_create_object("a", "gadget", status), 0);
  EXPECT_EQ(look("a"), 0);
  EXPECT_EQ(om_create_object("A", "gadget", status), 1);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(has(out(), "ERROR: Object A already exists. No creation!"));
  core::kal_lsi_fatal_remove();
  EXPECT_EQ(om_create_object("b", "9x", status), 1);
  EXPECT_TRUE(has(out(), "ERROR: Illegal class name: 9x"));
  // A class synonym creates an object of the class under its current name.
  core::kal_lsi_fatal_remove();
  EXPECT_EQ(om_create_object("w", "widget", status), 0);
  std::string cls;
  om_get_class(number("w"), cls);
  EXPECT_EQ(cls, "gadget");
}

// A class the definitions do not know makes a foreign object of the class in
// lower case; the summary warning comes once per file read.
TEST_F(ObjectFiles, ForeignObjectsOfAnUnknownClass) {
  write("m.kob", "h1 Horn_X (gain: 3)\nh2 Horn_X ()\ng gadget ()\n");
  ASSERT_EQ(request("readall", path("m.kob")), 0);
  const std::string text = out();
  std::string cls;
  om_get_class(number("h1"), cls);
  EXPECT_EQ(cls, "horn_x");
  size_t first = text.find("Foreign objects ignored! See names in Object Explorer.");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("Foreign objects ignored!", first + 1), std::string::npos) << text;
  EXPECT_TRUE(has(text, "See details with \"Browse Foreign\".")) << text;
  ASSERT_EQ(request("writeall", path("out.kob")), 0);
  EXPECT_TRUE(has(read("out.kob"), "gain")) << read("out.kob");
}

}  // namespace
}  // namespace vexil::objman::omtest

namespace vexil::objman::omtest {
namespace {

std::vector<std::string> old_class_calls;

void record_old_class_call(int mode, int obj_no, const std::string& cls, const std::string& action) {
  old_class_calls.push_back(std::to_string(mode) + " " + std::to_string(obj_no) + " '" + cls + "' " + action);
}

class OldClassNames : public ObjectFiles {
 protected:
  void SetUp() override {
    ObjectFiles::SetUp();
    old_class_calls.clear();
    before_ = om_install_old_class_list(&record_old_class_call);
  }
  void TearDown() override {
    om_install_old_class_list(before_);
    ObjectFiles::TearDown();
  }
  OldClassListRoutine before_ = nullptr;
};

// Objects named by an old PO class name are announced as the names are entered,
// and the list is cleared once at the end of the read, whether it succeeded or
// failed; a file without such names leaves the list alone.
TEST_F(OldClassNames, AnnouncedWhileReadingAndClearedAtTheEnd) {
  struct Case {
    const char* what;
    const char* text;
    int status;
    std::vector<const char*> announced;  // object names announced, in order
  } cases[] = {
      {"read succeeds", "a gadget ()\nold babinet_po ()\ns Standard_PO ()\np polygonal_struts_po ()\n", 0,
       {"old", "s", "p"}},
      {"read fails in pass 1", "old babinet_po ()\nx gadget ()\nx gadget ()\n", 1, {"old"}},
      {"read fails in pass 3", "old babinet_po ()\nsub1 coor_sys_sub ()\n", 1, {"old"}},
      {"no old name", "a2 gadget ()\nb2 po_single_face_scatterer ()\n", 0, {}},
  };
  for (const Case& c : cases) {
    old_class_calls.clear();
    write("m.kob", c.text);
    EXPECT_EQ(request("readall", path("m.kob")), c.status) << c.what << "\n" << out();
    out();
    ASSERT_EQ(old_class_calls.size(), c.announced.empty() ? 0u : c.announced.size() + 1) << c.what;
    if (c.announced.empty()) continue;
    for (std::size_t i = 0; i < c.announced.size(); ++i) {
      const std::string& call = old_class_calls[i];
      EXPECT_EQ(call.rfind("2 ", 0), 0u) << c.what << ": " << call;
      EXPECT_TRUE(has(call, " set")) << c.what << ": " << call;
      if (c.status == 0) {  // the objects of a failed read are gone again
        EXPECT_EQ(call.substr(0, call.find(" '")), "2 " + std::to_string(number(c.announced[i])))
            << c.what << ": " << call;
      }
    }
    EXPECT_TRUE(has(old_class_calls[0], "'babinet_po'")) << old_class_calls[0];
    EXPECT_EQ(old_class_calls.back(), "2 0 ' ' clear") << c.what;
    if (c.status == 0) {  // announced in lower case, as the class is looked up
      EXPECT_TRUE(has(old_class_calls[1], "'standard_po'")) << old_class_calls[1];
    }
    request("deleteall", "");
    out();
  }
}

}  // namespace
}  // namespace vexil::objman::omtest
