// plot/display_list.hpp — the display list of a front-end view: one item per
// piece the front end holds (keyed by object numbers, stamped with the logical
// clock when it was last sent), the state of the one view update that runs,
// and the input files whose change must refresh an object.
//
// During an update every drawing routine asks, piece by piece, whether it must
// draw again (display_list_skip, display_list_up2date); a piece to draw gets
// its item header (code, flag 0, count, numbers) in the answer buffer before
// its plot records. Pieces nobody asked for are removed by finalize with a
// header of flag 1. Outside an update everything is drawn: skip and up2date
// answer false, a caused error returns status 1 so that the drawing routine
// reports its own failure.
//
// Main thread only: the update state is process-wide, one update at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace vexil::plot {

// Set to -1 by every primitive whose append to the answer buffer failed.
inline int low_memory_in_view = 0;
// The view being updated has errors.
inline bool errors_in_view = false;

// Item header codes and framing records of a view update.
inline constexpr int kItemPlain = 101;       // no derived numbers
inline constexpr int kItemDerived102 = 102;  // first derived kind 102
inline constexpr int kItemDerived103 = 103;  // any other derived kind
inline constexpr int kRecordAutoObjects = 201;
inline constexpr int kRecordPartial = 202;
// Send-buffer fill (KiB) above which new pieces wait for the next update.
inline constexpr int kPartialUpdateKiB = 5120;
// Longest item header in bytes (12 + 4 numbers each).
inline constexpr int kMaxHeaderBytes = 80;

struct DisplayItem {
  bool invalid = false;
  std::vector<int> keys;
  std::vector<int> derived;
  std::vector<int> derived_kinds;
  int update_time = 0;
  int sent_keys = 0;  // leading keys that headers carry
};

// The items of a view in the order they were sent.
struct DisplayList {
  std::vector<DisplayItem> items;
};

// Starts an update of the view whose list this is (created when empty).
void display_list_initialize(std::unique_ptr<DisplayList>& list);
// True when the object is not to be drawn (outside an update: false).
bool display_list_skip(int obj_no, bool repeat_check = true);
// True when the front end's piece of these keys is current (outside an update:
// false). A piece to draw has had its header written. sent_keys < 0: all keys.
bool display_list_up2date(const std::vector<int>& keys, int& status,
                          const std::vector<int>& derived = {},
                          const std::vector<int>& derived_kinds = {}, int sent_keys = -1,
                          bool include_scatterers = false);
// A drawing routine failed to draw the piece it asked for: the piece is
// removed again and the fatal state goes back to what it was before it.
void display_list_caused_error(int& status);
// Records that the view has errors; the fatal state goes back to what it was
// before the failed drawing.
void display_list_raise_error();
// The fatal state a failed drawing restores (the view notes it before each drawing).
void display_list_note_fatal_state();
// Marks the items of these keys (derived numbers not compared) as to be sent again.
void display_list_mark_derived_as_invalid(const std::vector<int>& keys, int& status);
// Carries the items of these keys over as current, writing nothing.
void display_list_mark_derived_as_uptodate(const std::vector<int>& keys, int& status);
// Header of item: mode 1 nothing, 2 flag 0, other flag 1. Status 1 (internal
// error) when it would exceed 80 bytes.
int display_list_channel_header(const DisplayItem& item, int mode, int& status);
// Ends the update: removal headers, [202, 0] after a partial update without a
// break, the answer marked, low-memory lines and the collected plotting errors.
int display_list_finalize(std::unique_ptr<DisplayList>& list, int& status);
// Frees the list; the next update sends every piece again.
void display_list_delete_tree(std::unique_ptr<DisplayList>& list);
// Registers a file whose change refreshes the object (front-end mode only).
void display_list_register_input_file(int obj_no, const std::string& file_name);

// Marks a view update as running while it lives: the message system collects
// the front end's lines as the view's plotting errors instead of sending them.
class ViewUpdateInProgress {
 public:
  ViewUpdateInProgress();
  ~ViewUpdateInProgress();
  ViewUpdateInProgress(const ViewUpdateInProgress&) = delete;
  ViewUpdateInProgress& operator=(const ViewUpdateInProgress&) = delete;
};

// Update state the view sets and reads.
bool display_list_in_update();
std::vector<bool>& already_drawn_in_this_view();  // index: object number
void display_list_set_errors_in_view();
void display_list_reset_state();  // a new run (tests)

}  // namespace vexil::plot
