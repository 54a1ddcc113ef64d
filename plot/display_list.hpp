// plot/display_list.hpp — the calls the drawing routines make to the display
// list of a front-end view update. Outside a view update everything is drawn:
// skip and up2date answer false, a caused error returns status 1 so that the
// drawing routine reports its own failure.
//
// Main thread only.
#pragma once
#include <vector>

namespace vexil::plot {

// Set to -1 by every primitive whose append to the answer buffer failed.
inline int low_memory_in_view = 0;
// The view being updated has errors.
inline bool errors_in_view = false;

// True when the object is not to be drawn (outside an update: false).
bool display_list_skip(int obj_no, bool repeat_check = true);
// True when the front end's piece of these keys is current (outside an update: false).
bool display_list_up2date(const std::vector<int>& keys, int& status);
// A drawing routine failed to draw the piece it asked for.
void display_list_caused_error(int& status);
// Records that the view has errors; during an update the pending fatal state is cleared.
void display_list_raise_error();
// Marks the items of these keys as to be sent again.
void display_list_mark_derived_as_invalid(const std::vector<int>& keys, int& status);

}  // namespace vexil::plot
