// The old-class list of the object reader and the "frequency" excuses of feed
// definitions.
#include <gtest/gtest.h>

#include "objman/obj_table.hpp"
#include "sources/old_generation.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

class OldGeneration : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    vexil8_patch_2(2, 0, " ", "clear");
  }
  void TearDown() override {
    vexil8_patch_2(2, 0, " ", "clear");
    SourcesTest::TearDown();
  }
  static bool check(int obj_no) {
    bool answer = true;
    vexil8_patch_2(2, obj_no, " ", "check", &answer);
    return answer;
  }
};

TEST_F(OldGeneration, ListKeepsOnlyObjectsOfTheOldClassNames) {
  // Before any "set" nothing is on the list, not even number 0.
  EXPECT_FALSE(check(7));
  EXPECT_FALSE(check(0));
  struct Row {
    int mode;
    int obj_no;
    const char* cls;
    bool kept;
  } rows[] = {
      {2, 3, "standard_po", true},
      {2, 4, "babinet_po", true},
      {2, 5, "polygonal_struts_po", true},
      {2, 6, "po_single_face_scatterer", false},  // the current name is no old name
      {1, 8, "standard_po", false},               // only mode 2 acts
      {2, 9, "feed", false},
  };
  for (const Row& r : rows) vexil8_patch_2(r.mode, r.obj_no, r.cls, "set");
  for (const Row& r : rows) EXPECT_EQ(check(r.obj_no), r.kept) << r.cls << " " << r.mode;
  EXPECT_FALSE(check(0));  // unused room of the list is no entry

  // "check" without an answer argument does nothing (and does not crash).
  vexil8_patch_2(2, 3, " ", "check");
  // An unknown action word does nothing.
  vexil8_patch_2(2, 3, " ", "forget");
  EXPECT_TRUE(check(3));

  // "clear" with another mode keeps the list; with mode 2 it empties it.
  vexil8_patch_2(1, 0, " ", "clear");
  EXPECT_TRUE(check(3));
  vexil8_patch_2(2, 0, " ", "clear");
  EXPECT_FALSE(check(3));
  EXPECT_FALSE(check(4));
  vexil8_patch_2(2, 10, "standard_po", "set");  // usable again after a clear
  EXPECT_TRUE(check(10));
}

// The list has room for the object table's capacity, which grows while a file is
// read: objects entered after the growth are still kept.
TEST_F(OldGeneration, ListFollowsTheGrowingObjectTable) {
  const int first_room = objman::om_max_no_objects();
  vexil8_patch_2(2, 1, "standard_po", "set");
  std::string text;
  for (int i = 0; i < first_room + 10; ++i) text += "c" + std::to_string(i) + " coor_sys()\n";
  ASSERT_EQ(load_objects(text), 0);
  ASSERT_GT(objman::om_max_no_objects(), first_room);
  for (int n = 2; n <= first_room + 5; ++n) vexil8_patch_2(2, n, "standard_po", "set");
  EXPECT_TRUE(check(1));
  EXPECT_TRUE(check(first_room));
  EXPECT_TRUE(check(first_room + 5));
}

TEST_F(OldGeneration, FrequencyOfFeedDefinitionsIsExcused) {
  struct Row {
    int mode;
    const char* cls;
    const char* attribute;
    int finding;
    int status;
    bool excuse;
  } rows[] = {
      {1, "simple_tapered_pattern", "frequency", 14, 0, true},
      {1, "simple_tapered_pattern", "frequency", 43, 0, true},  // after an excused 14
      {1, "simple_tapered_pattern", "frequency", 43, 0, false}, // the 43 forgot it
      {1, "simple_tapered_pattern", "coor_sys", 14, 0, false},
      {1, "simple_tapered_pattern", "frequency", 43, 0, false},
      {1, "feed", "frequency", 14, 0, false},                    // old feed: no feed definition
      {1, "simple_tapered_pattern", "frequency", 14, 0, true},
      {1, "simple_tapered_pattern", "frequency", 7, 0, false},   // any other code forgets
      {1, "simple_tapered_pattern", "frequency", 43, 0, false},
      {2, "simple_tapered_pattern", "frequency", 14, 1, false},
  };
  for (const Row& r : rows) {
    bool excuse = !r.excuse;
    EXPECT_EQ(vexil8_patch_oscheck_check(r.mode, r.cls, r.attribute, r.finding, excuse), r.status)
        << r.cls << " " << r.attribute << " " << r.finding;
    EXPECT_EQ(excuse, r.excuse) << r.cls << " " << r.attribute << " " << r.finding;
  }
  bool excuse = false;
  EXPECT_EQ(vexil8_patch_oscheck_ref(1, "simple_tapered_pattern", "frequency", excuse), 0);
  EXPECT_TRUE(excuse);
  EXPECT_EQ(vexil8_patch_oscheck_ref(1, "simple_tapered_pattern", "factor", excuse), 0);
  EXPECT_FALSE(excuse);
  EXPECT_EQ(vexil8_patch_oscheck_ref(1, "coor_sys", "frequency", excuse), 0);
  EXPECT_FALSE(excuse);
  EXPECT_EQ(vexil8_patch_oscheck_ref(0, "simple_tapered_pattern", "frequency", excuse), 1);
  EXPECT_FALSE(excuse);
}

TEST_F(OldGeneration, ChannelOutputFlagsTheFrequencyOfFeedDefinitions) {
  ASSERT_EQ(load_objects("cs coor_sys()\n"
                         "f1 frequency(frequency_list: sequence(1 GHz))\n"
                         "fd simple_tapered_pattern(frequency: ref(f1), taper_angle: 10, taper: sequence(-10, -10))\n"),
            0)
      << terminal();
  struct Row {
    int mode;
    const char* object;
    const char* attribute;
    int status;
    bool flag;
  } rows[] = {
      {1, "fd", "frequency", 0, true},  {1, "fd", "taper", 0, false},
      {1, "cs", "frequency", 0, false}, {1, "nobody", "frequency", 0, false},
      {2, "fd", "frequency", 1, false},
  };
  for (const Row& r : rows) {
    bool flag = !r.flag;
    EXPECT_EQ(vexil8_patch_object_chan_output(r.mode, r.object, r.attribute, flag), r.status) << r.object;
    EXPECT_EQ(flag, r.flag) << r.object << " " << r.attribute;
  }
}

}  // namespace
}  // namespace vexil::sources::test
