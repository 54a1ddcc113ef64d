// Change and state queries, the front-end answers of the browse listings, the
// file-access listings and sizes by path, over the registry of the object
// manager's test classes (plus a class with file attributes).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/answer_sink.hpp"
#include "core/run_state.hpp"
#include "objman/file_access.hpp"
#include "objman/om_browse.hpp"
#include "objman/om_changes.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

bool load_file_classes() {
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objman/data/file_classes.idl");
  return status == 0;
}

// Reads the answer data back: 132-byte records and 8-byte reals.
class AnswerReader {
 public:
  explicit AnswerReader(const std::vector<char>& bytes) : bytes_(bytes) {}
  std::string record() {
    if (at_ + 132 > bytes_.size()) return "<short>";
    std::string r(bytes_.data() + at_, 132);
    at_ += 132;
    return r.substr(0, r.find_last_not_of(' ') + 1);
  }
  double real() {
    double v = -1;
    if (at_ + 8 > bytes_.size()) return -999;
    std::memcpy(&v, bytes_.data() + at_, 8);
    at_ += 8;
    return v;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  const std::vector<char>& bytes_;
  size_t at_ = 0;
};

// A registry that starts empty, so the clock can be brought to 10.
class ChangeTimes : public OmTest {
 protected:
  void TearDown() override {
    core::set_answer_sink(nullptr);
    core::lsi_background = false;
    OmTest::TearDown();
  }
  void front_end() {
    core::lsi_background = true;
    core::set_answer_sink(&sink_);
  }
  core::BufferAnswerSink sink_;
};

// The accepted times of the four forms, with the clock at 10.
TEST_F(ChangeTimes, TimeRangesOfTheChangeQueries) {
  ASSERT_LE(om_vexil_time(), 10) << "this test runs first in its program";
  object("g create gadget");
  request("function", "job create spin g");
  om_set_status(number("g"), 5);
  out();
  while (om_vexil_time() < 10) om_vexil_time_tik();
  struct Case {
    const char* request;
    const char* time;
    bool accepted;
  } cases[] = {
      {"browse_changed_since", "1", true},      {"browse_changed_since", "9", true},
      {"browse_changed_since", "0", false},     {"browse_changed_since", "10", false},
      {"browse_changed_since", "5x", false},    {"browse_changed_since", "", false},
      {"browse_changed_functions", "0", true},  {"browse_changed_functions", "10", true},
      {"browse_changed_functions", "11", false}, {"browse_changed_functions", "-1", false},
  };
  for (const Case& c : cases) {
    request(c.request, c.time);
    EXPECT_EQ(!has(out(), "WARNING: Missing or illegal integer time"), c.accepted)
        << c.request << " " << c.time;
  }
  // Front end: objects answer 0..10, stored commands 1..9; outside, count 0.
  front_end();
  struct FrontCase {
    const char* request;
    const char* time;
    double count;
  } front[] = {
      {"browse_changed_since", "0", 1},  {"browse_changed_since", "10", 0},
      {"browse_changed_since", "11", 0}, {"browse_changed_since", "-1", 0},
  };
  for (const FrontCase& c : front) {
    sink_.buffer.clear();
    request(c.request, c.time);
    AnswerReader a(sink_.buffer);
    EXPECT_EQ(a.record(), "changed_objects") << c.time;
    EXPECT_EQ(a.real(), c.count) << c.time;
  }
  // Stored commands, front end: 1..9 answer; 0 and 10 give count 0.
  struct FunctionCase {
    const char* time;
    double count;
  } functions[] = {{"1", 1}, {"9", 0}, {"0", 0}, {"10", 0}};
  for (const FunctionCase& c : functions) {
    sink_.buffer.clear();
    request("browse_changed_functions", c.time);
    AnswerReader a(sink_.buffer);
    EXPECT_EQ(a.record(), "changed_functions") << c.time;
    EXPECT_EQ(a.real(), c.count) << c.time;
  }
  EXPECT_EQ(om_vexil_time(), 10);
}

class RegistryAnswers : public OmTest {
 protected:
  void SetUp() override {
    OmTest::SetUp();
    ASSERT_TRUE(load_file_classes());
    write("m.kob",
          "fa gadget (next: ref(fb))\n"
          "fb gadget ()\n"
          "fx gadget (parts: sequence(ref(fa), ref(fb), ref(f1)))\n"
          "box holder (all_gadgets: ref(all))\n");
    ASSERT_EQ(request("readall", path("m.kob")), 0) << out();
    // The gadgets take part in the listings like objects of a class module.
    for (const char* name : {"fa", "fb", "fx", "box"}) om_set_status(number(name), 5);
    out();
  }
  void TearDown() override {
    core::set_answer_sink(nullptr);
    core::lsi_background = false;
    core::lsi_command_window_width = 80;
    OmTest::TearDown();
  }
  void front_end() {
    core::lsi_background = true;
    core::set_answer_sink(&sink_);
    sink_.buffer.clear();
  }
  core::BufferAnswerSink sink_;
};

TEST_F(RegistryAnswers, BrowseChangedListsEverythingOnceThenChangesOnly) {
  request("browse_changed", "");
  const std::string first = out();
  for (const char* name : {" fa ", " fb ", " fx ", " box "})
    EXPECT_TRUE(has(first, name)) << name << "\n" << first;
  request("browse_changed", "");
  EXPECT_TRUE(has(out(), "INFO: No objects changed."));
  // fb changes: fa refers to it, so fa is listed as changed too; by its own
  // update time only fb changed.
  const int before = om_vexil_time();
  object("fb set ()");
  out();
  request("browse_changed", "");
  const std::string after = out();
  EXPECT_TRUE(has(after, " fa ")) << after;
  EXPECT_TRUE(has(after, " fb ")) << after;
  request("browse_changed_since", std::to_string(before));
  const std::string own = out();
  EXPECT_FALSE(has(own, " fa ")) << own;
  EXPECT_TRUE(has(own, " fb ")) << own;
  // The front-end reference time is its own: its first answer lists all four.
  front_end();
  request("browse_changed", "");
  AnswerReader a(sink_.buffer);
  EXPECT_EQ(a.record(), "changed_objects");
  EXPECT_EQ(a.real(), 4.0);
}

TEST_F(RegistryAnswers, FrontEndObjectAnswersByteForByte) {
  front_end();
  request("browseobject", "f");
  AnswerReader a(sink_.buffer);
  EXPECT_EQ(a.record(), "objects");
  ASSERT_EQ(a.real(), 3.0);  // the ghost f1 is never returned
  for (const char* name : {"fa", "fb", "fx"}) {
    EXPECT_EQ(a.record(), name);
    EXPECT_EQ(a.record(), "gadget");
    EXPECT_EQ(a.real(), 1.0);  // saved
  }
  EXPECT_TRUE(a.done());
  EXPECT_TRUE(core::chan_waiting_data);
  EXPECT_EQ(sink_.buffer.size(), 132u + 8u + 3u * (132u + 132u + 8u));
  sink_.buffer.clear();
  request("browseclass", "GADGET");
  AnswerReader c(sink_.buffer);
  EXPECT_EQ(c.record(), "gadget");  // the heading is the class name in lower case
  EXPECT_EQ(c.real(), 4.0);         // the ghost f1 is recorded as a gadget
  sink_.buffer.clear();
  request("browse_real_class", "gadget");
  AnswerReader r(sink_.buffer);
  r.record();
  EXPECT_EQ(r.real(), 3.0);
  sink_.buffer.clear();
  request("browseghost_class", "");
  AnswerReader g(sink_.buffer);
  EXPECT_EQ(g.record(), "ghosts_class");
  EXPECT_EQ(g.real(), 1.0);
  EXPECT_EQ(g.record(), "f1");
  EXPECT_EQ(g.record(), "gadget");
  EXPECT_TRUE(g.done());
}

TEST_F(RegistryAnswers, FrontEndReferencesAndStoredCommands) {
  request("function", "job create spin fa");
  request("function", "other create spin fb");
  out();
  front_end();
  // fb is referenced by fa, fx, the command other (target) and, class-wide, by box:
  // the class-wide referrer is left out.
  request("browserefs_to", "fb");
  AnswerReader a(sink_.buffer);
  EXPECT_EQ(a.record(), "object_refs");
  const double count = a.real();
  std::vector<std::string> names;
  for (int k = 0; k < static_cast<int>(count); ++k) {
    names.push_back(a.record());
    a.record();
  }
  EXPECT_TRUE(a.done());
  EXPECT_EQ(std::count(names.begin(), names.end(), "box"), 0) << names.size();
  EXPECT_EQ(std::count(names.begin(), names.end(), "fa"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "other"), 1);
  // "browsefunction" lists every command whatever prefix it is given.
  sink_.buffer.clear();
  request("browsefunction", "zzz");
  AnswerReader f(sink_.buffer);
  EXPECT_EQ(f.record(), "functions");
  EXPECT_EQ(f.real(), 2.0);
  EXPECT_EQ(f.record(), "job");
  EXPECT_EQ(f.record(), "spin");
  // Numbers by name answer exactly their own text.
  sink_.buffer.clear();
  request("browse_name", "fa fb");
  EXPECT_EQ(std::string(sink_.buffer.begin(), sink_.buffer.end()),
            "info " + std::to_string(number("fa")) + " " + std::to_string(number("fb")) + " ");
  sink_.buffer.clear();
  request("browse_name", "fa nobody");
  EXPECT_EQ(std::string(sink_.buffer.begin(), sink_.buffer.end()),
            "error Illegal or unknown object name!");
  sink_.buffer.clear();
  request("time_query", "");
  AnswerReader t(sink_.buffer);
  EXPECT_EQ(t.record(), "vexil_time");
  EXPECT_EQ(t.real(), static_cast<double>(om_vexil_time()));
  EXPECT_TRUE(t.done());
}

TEST_F(RegistryAnswers, QueryUninitializedAttributes) {
  write("a.kob", "arch archive (data_file: \"  \", note: \"x\")\n");
  ASSERT_EQ(request("readall", path("a.kob")), 0) << out();
  out();
  request("query", "f1");
  EXPECT_TRUE(has(out(), "ERROR: Illegal or unknown object name!"));
  request("query", "arch");
  // The blank file name counts as no value whatever its flag says.
  const std::string text = out();
  EXPECT_TRUE(has(text, "INFO: info data_file log_file ")) << text;
  EXPECT_FALSE(has(text, "note")) << text;
}

TEST_F(RegistryAnswers, FileAccessListings) {
  write("a.kob",
        "arch archive (data_file: \"/data/in.dat\", log_file: \"\", "
        "files: sequence(\"a.txt\", \"b.txt\"), entry: struct(path: \"e.dat\", label: \"x\"), "
        "records: sequence(struct(path: \"r1.dat\", size: 1), struct(path: "
        "\"/home/user/projects/model/a_rather_long_data_file_name.txt\", size: 2)))\n"
        "plain gadget ()\n");
  ASSERT_EQ(request("readall", path("a.kob")), 0) << out();
  out();
  core::lsi_command_window_width = 80;
  core::lsi_threshold_screen = 5;
  om_show_all_files_used(true, false);
  const std::string text = out();
  EXPECT_EQ(core::lsi_threshold_screen, 1);
  const std::string header =
      "Object/Command            Attribute                 File";
  EXPECT_TRUE(has(text, " " + header)) << text;  // "Attribute" at 27, "File" at 53
  EXPECT_EQ(std::string("Object/Command            Attribute").find("Attribute"), 26u);
  EXPECT_EQ(header.find("File"), 52u);
  for (const char* row : {"arch                      data_file                 /data/in.dat",
                          "arch                      files(2)                  b.txt",
                          "arch                      entry:path                e.dat",
                          "arch                      records(1):path           r1.dat"})
    EXPECT_TRUE(has(text, row)) << row << "\n" << text;
  // A path longer than the 54 characters of room is shortened (the message
  // system wraps the row at the window width).
  EXPECT_TRUE(has(text, "records(2):path\n /home/user/../a_rather_long_data_file_name.txt\n"))
      << text;
  EXPECT_FALSE(has(text, "LSI (command) file"));  // only with objects and commands
  EXPECT_FALSE(has(text, "log_file"));             // blank
  // The navigator receives the count, the width 200 and items of 332 characters.
  int count = 0, width = 0;
  std::string list;
  om_show_all_files_used(true, true, &count, &width, &list);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(width, 200);
  ASSERT_EQ(list.size(), 6u * 332u);
  EXPECT_EQ(list.substr(0, 132).find_last_not_of(' '), 3u);  // "arch"
  EXPECT_EQ(list.substr(132, 12), "/data/in.dat");
  EXPECT_TRUE(out().empty());  // nothing printed
  // Front end: heading, count, quoted items.
  front_end();
  om_show_all_files_used(true, false);
  AnswerReader a(sink_.buffer);
  EXPECT_EQ(a.record(), "show_object_file_usage");
  EXPECT_EQ(a.real(), 6.0);
  const std::string items(sink_.buffer.begin() + 140, sink_.buffer.end());
  EXPECT_EQ(items.rfind("arch data_file \"/data/in.dat\" arch files(1) \"a.txt\" ", 0), 0u) << items;
  // Without files no answer data at all.
  core::lsi_background = false;
  object("arch delete");
  core::lsi_background = true;
  sink_.buffer.clear();
  om_show_all_files_used(true, false);
  EXPECT_TRUE(sink_.buffer.empty());
}

TEST_F(RegistryAnswers, SingleObjectFileAccess) {
  write("a.kob", "arch archive (data_file: \"/data/in.dat\")\nnone archive ()\n");
  ASSERT_EQ(request("readall", path("a.kob")), 0) << out();
  out();
  om_show_file_access("arch");
  EXPECT_TRUE(has(out(), "INFO: Files accessed by object arch -\n /data/in.dat"));
  om_show_file_access("none");
  EXPECT_TRUE(has(out(), "INFO: Files accessed by object none -\n No files found!"));
  om_show_file_access("f1");
  EXPECT_TRUE(has(out(), "ERROR: Unknown object >f1<"));
}

TEST_F(RegistryAnswers, SizesByPath) {
  object("fx getsize parts");
  EXPECT_TRUE(has(out(), "INFO: Size: 3"));
  object("fx getsize next");
  EXPECT_TRUE(has(out(), "ERROR: Size: error"));
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  object("fx setsize parts 1");
  EXPECT_TRUE(has(out(), "INFO: Size: 1"));
  object("fx getsize parts");
  EXPECT_TRUE(has(out(), "INFO: Size: 1"));
  object("fx setsize parts x");
  EXPECT_TRUE(has(out(), "ERROR: Size: error"));
  object("fx getpath parts:1");
  EXPECT_TRUE(has(out(), "INFO: 0.00000000000000E+00 fa"));
  object("fx getpath parts:2");
  EXPECT_TRUE(has(out(), "INFO: error"));
}

}  // namespace
}  // namespace vexil::objman::omtest
