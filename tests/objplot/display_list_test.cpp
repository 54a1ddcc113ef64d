// Display list of a front-end view update, driven directly: headers of new
// pieces and none for current ones, resends of changed objects, removal
// headers, header codes and the 80-byte bound, the partial update past the
// send-buffer threshold, a failed drawing removed with the collected errors
// sent and an earlier FATAL kept, invalidated pieces held back by a break,
// and a registered input file whose change resends its object.
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>

#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "plot/display_list.hpp"
#include "view_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;

class DisplayListTest : public FrontEndPlotTest {
 protected:
  void SetUp() override {
    FrontEndPlotTest::SetUp();
    ASSERT_EQ(load_objects("a coor_sys ()\nb coor_sys ()\nc coor_sys ()\n"), 0) << log_text();
    a = number_of("a");
    b = number_of("b");
    c = number_of("c");
  }
  void TearDown() override {
    list.reset();
    FrontEndPlotTest::TearDown();
  }
  // One update asking for the given key lists; the answers of up2date.
  std::vector<bool> update(const std::vector<std::vector<int>>& pieces) {
    chunks_.clear();
    display_list_initialize(list);
    std::vector<bool> current;
    for (const auto& keys : pieces) {
      int st = 0;
      current.push_back(display_list_up2date(keys, st));
      EXPECT_EQ(st, 0);
    }
    int st = 0;
    display_list_finalize(list, st);
    EXPECT_EQ(st, 0);
    return current;
  }
  std::unique_ptr<DisplayList> list;
  int a = 0, b = 0, c = 0;
};

TEST_F(DisplayListTest, OnlyNewChangedAndRemovedPiecesTravel) {
  // First update: one header of flag 0 per piece, no removal.
  EXPECT_EQ(update({{a, b}, {a, c}}), (std::vector<bool>{false, false}));
  EXPECT_EQ(records(), (std::vector<std::vector<int>>{{101, 0, 2, a, b}, {101, 0, 2, a, c}}));
  EXPECT_TRUE(core::chan_waiting_data);
  // Nothing changed: nothing at all is sent.
  EXPECT_EQ(update({{a, b}, {a, c}}), (std::vector<bool>{true, true}));
  EXPECT_TRUE(chunks_.chunks.empty());
  // The second key object changed: only its piece is sent again.
  objman::om_set_updtime(c);
  EXPECT_EQ(update({{a, b}, {a, c}}), (std::vector<bool>{true, false}));
  EXPECT_EQ(records(), (std::vector<std::vector<int>>{{101, 0, 2, a, c}}));
  // The first key object changed: every piece keyed on it.
  objman::om_set_updtime(a);
  EXPECT_EQ(update({{a, b}, {a, c}}), (std::vector<bool>{false, false}));
  // A piece nobody asks for any more is removed at the end.
  EXPECT_EQ(update({{a, b}}), (std::vector<bool>{true}));
  EXPECT_EQ(records(), (std::vector<std::vector<int>>{{101, 1, 2, a, c}}));
  // A deleted tree sends every piece again.
  display_list_delete_tree(list);
  EXPECT_EQ(update({{a, b}}), (std::vector<bool>{false}));
}

TEST_F(DisplayListTest, OutsideAnUpdateEverythingIsDrawn) {
  int st = 5;
  EXPECT_FALSE(display_list_up2date({a, b}, st));
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(display_list_skip(a));
  EXPECT_FALSE(display_list_skip(a));
  display_list_caused_error(st);
  EXPECT_EQ(st, 1);
  EXPECT_TRUE(chunks_.chunks.empty());
}

TEST_F(DisplayListTest, SkipDrawsAnObjectOncePerView) {
  objman::om_set_complete(c, false);
  display_list_initialize(list);
  already_drawn_in_this_view().assign(10, false);
  EXPECT_FALSE(display_list_skip(a));
  EXPECT_TRUE(display_list_skip(a));          // already drawn by another plot object
  EXPECT_FALSE(display_list_skip(b, false));  // the plot object itself: no repeat check
  EXPECT_FALSE(display_list_skip(b, false));
  EXPECT_TRUE(display_list_skip(c));          // incomplete
  int st = 0;
  display_list_finalize(list, st);
}

TEST_F(DisplayListTest, HeaderCodesCountsAndTheEightyByteBound) {
  struct Case {
    std::vector<int> derived, kinds;
    int sent_keys;
    std::vector<int> header;
  } cases[] = {
      {{}, {}, -1, {101, 0, 2, a, b}},
      {{c}, {103}, -1, {103, 0, 3, a, b, c}},
      {{c}, {102}, -1, {102, 0, 3, a, b, c}},
      {{c, a}, {102, 103}, -1, {102, 0, 4, a, b, c, a}},
      {{c}, {7}, 1, {103, 0, 2, a, c}},
  };
  for (const Case& k : cases) {
    chunks_.clear();
    display_list_delete_tree(list);
    display_list_initialize(list);
    int st = 0;
    EXPECT_FALSE(display_list_up2date({a, b}, st, k.derived, k.kinds, k.sent_keys));
    EXPECT_EQ(st, 0);
    display_list_finalize(list, st);
    EXPECT_EQ(records(), (std::vector<std::vector<int>>{k.header})) << k.header[0];
  }
  // 17 keys fill 80 bytes; 18 keys (92 bytes) cannot be announced.
  for (int n : {17, 18}) {
    chunks_.clear();
    core::internal_error = false;
    display_list_delete_tree(list);
    display_list_initialize(list);
    int st = 0;
    display_list_up2date(std::vector<int>(static_cast<std::size_t>(n), a), st);
    EXPECT_EQ(st, n == 17 ? 0 : 1) << n;
    EXPECT_EQ(core::internal_error, n == 18) << n;
    ASSERT_FALSE(chunks_.chunks.empty() && n == 17);
    if (n == 17) {
      EXPECT_EQ(chunks_.chunks.front().size(), 80u);
    }
    if (n == 18) {
      EXPECT_TRUE(chunks_.chunks.empty());
    }
    int fst = 0;
    display_list_finalize(list, fst);
  }
  core::internal_error = false;
}

TEST_F(DisplayListTest, FullBufferSkipsNewPiecesAndEndsWith202) {
  for (bool breaking : {false, true}) {
    display_list_delete_tree(list);
    update({{a, b}});
    objman::om_set_updtime(b);
    chunks_.clear();
    chunks_.break_requested = breaking;
    core::chan_break_flag = false;
    chunks_.buffer.assign(static_cast<std::size_t>(kPartialUpdateKiB + 1) * 1024, 0);
    display_list_initialize(list);
    int st = 0;
    EXPECT_FALSE(display_list_up2date({a, b}, st)) << breaking;  // changed: still sent
    EXPECT_TRUE(display_list_up2date({a, c}, st)) << breaking;   // new: waits
    display_list_finalize(list, st);
    std::vector<std::vector<int>> expected{{101, 0, 2, a, b}};
    if (!breaking) expected.push_back({202, 0});
    EXPECT_EQ(records(), expected) << breaking;
    chunks_.break_requested = false;
    core::chan_break_flag = false;
    chunks_.buffer.clear();
  }
}

TEST_F(DisplayListTest, FailedDrawingIsRemovedAndItsErrorsSentAtTheEnd) {
  for (bool earlier_fatal : {false, true}) {
    chunks_.clear();
    core::kal_lsi_fatal_remove();
    if (earlier_fatal) core::kal_lsi_send("EARLIER", "FATAL", "An earlier failure");
    display_list_delete_tree(list);
    display_list_initialize(list);
    {
      ViewUpdateInProgress in_progress;
      EXPECT_TRUE(core::lsi_update_view_in_progress);
      int st = 0;
      EXPECT_FALSE(display_list_up2date({a, b}, st));
      EXPECT_FALSE(display_list_up2date({a, c}, st));
      core::kal_lsi_send("DRAWING", "FATAL", "The piece could not be drawn");
      display_list_caused_error(st);
      EXPECT_EQ(st, 0);
      // The drawing error does not fail the update; a FATAL from before it stays.
      EXPECT_EQ(core::kal_lsi_fatal_issued(), earlier_fatal);
      display_list_finalize(list, st);
      EXPECT_EQ(st, 0);
    }
    EXPECT_FALSE(core::lsi_update_view_in_progress);
    EXPECT_EQ(core::kal_lsi_fatal_issued(), earlier_fatal);
    EXPECT_EQ(records(), (std::vector<std::vector<int>>{
                             {101, 0, 2, a, b}, {101, 0, 2, a, c}, {101, 1, 2, a, c}, {999}}));
    EXPECT_THAT(plotting_errors_record(chunks_.chunks), HasSubstr("The piece could not be drawn"));
    // The failed piece is not in the list: the next update tries it again.
    EXPECT_EQ(update({{a, b}, {a, c}}), (std::vector<bool>{true, false}));
  }
  core::kal_lsi_fatal_remove();
}

TEST_F(DisplayListTest, LowMemoryLinesJoinThePlottingErrors) {
  for (int index : {1, 2}) {
    chunks_.clear();
    display_list_initialize(list);
    stream().view_resolution_index = index;
    low_memory_in_view = -1;
    int st = 0;
    display_list_finalize(list, st);
    const std::string text = plotting_errors_record(chunks_.chunks);
    EXPECT_THAT(text, HasSubstr("Insufficient memory - plot may be incomplete"));
    EXPECT_EQ(text.find("Decreasing the view resolution index") != std::string::npos, index == 2);
    EXPECT_EQ(low_memory_in_view, 0);
  }
}

TEST_F(DisplayListTest, InvalidatedPieceWaitsWhileABreakIsPending) {
  update({{a, b}});
  for (bool breaking : {true, false}) {
    chunks_.clear();
    chunks_.break_requested = breaking;
    core::chan_break_flag = false;
    display_list_initialize(list);
    int st = 0;
    display_list_mark_derived_as_invalid({a, b}, st);
    EXPECT_EQ(display_list_up2date({a, b}, st), breaking) << breaking;
    display_list_finalize(list, st);
    EXPECT_EQ(headers(0), breaking ? 0 : 1);
  }
  chunks_.break_requested = false;
  core::chan_break_flag = false;
  // Carried over as current: nothing written, nothing removed.
  chunks_.clear();
  display_list_initialize(list);
  int st = 0;
  display_list_mark_derived_as_uptodate({a, b}, st);
  display_list_finalize(list, st);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(update({{a, b}}), (std::vector<bool>{true}));
}

TEST_F(DisplayListTest, ChangedInputFileResendsItsObject) {
  char name[] = "/tmp/vexil_dl_XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::close(fd);
  display_list_register_input_file(a, name);
  update({{a, b}});
  EXPECT_EQ(update({{a, b}}), (std::vector<bool>{true}));
  // A new modification time: the object gets a new update time, its piece travels.
  struct stat st {};
  ::stat(name, &st);
  utimbuf t{st.st_atime + 100, st.st_mtime + 100};
  ::utime(name, &t);
  EXPECT_EQ(update({{a, b}}), (std::vector<bool>{false}));
  EXPECT_EQ(update({{a, b}}), (std::vector<bool>{true}));
  ::unlink(name);
  core::kal_lsi_fatal_remove();
}

}  // namespace
}  // namespace vexil::plot::test
