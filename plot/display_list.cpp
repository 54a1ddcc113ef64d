// plot/display_list.cpp — display-list items, the update state and the
// registered input files.
//
// The previous list is searched through an index: items with equal keys,
// derived numbers and kinds share one bucket in the order they were sent, so
// the first match of a linear search is the first item of its bucket not yet
// taken, and an update stays linear in the number of pieces.
#include "plot/display_list.hpp"

#include <algorithm>
#include <cstdint>
#include <map>

#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/warnings_summary.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::plot {
namespace {

using Signature = std::vector<int>;

// The two leading counts mark where the keys end and the derived numbers begin, so lists that join
// to the same numbers stay apart. Keys {7}, derived {3, 4}, kinds {102, 0} give {1, 2, 7, 3, 4,
// 102, 0}, while keys {7, 3} with derived {4} start with {2, 1}. The kinds are what remains and
// need no count.
Signature full_signature(const std::vector<int>& keys, const std::vector<int>& derived,
                         const std::vector<int>& kinds) {
  Signature s;
  s.reserve(2 + keys.size() + derived.size() + kinds.size());
  s.push_back(static_cast<int>(keys.size()));
  s.push_back(static_cast<int>(derived.size()));
  s.insert(s.end(), keys.begin(), keys.end());
  s.insert(s.end(), derived.begin(), derived.end());
  s.insert(s.end(), kinds.begin(), kinds.end());
  return s;
}

// Items of a bucket in list order, with the first one not yet taken.
struct Bucket {
  std::vector<std::size_t> items;
  // A position in items, not in the previous list. It only moves forward, so the searches of one
  // update pass over a taken item once.
  std::size_t next = 0;
};

// The indexes in taken, by_signature and by_keys are positions in previous, which keeps its length
// until finalize clears the four together.
struct UpdateState {
  bool active = false;
  std::vector<DisplayItem> previous;
  std::vector<bool> taken;
  std::map<Signature, Bucket> by_signature;
  std::map<std::vector<int>, std::vector<std::size_t>> by_keys;
  std::unique_ptr<DisplayList> fresh;
  bool partial = false;
  bool break_seen = false;
  bool fatal_at_start = false;
  bool fatal_before_drawing = false;
  bool trace_only_at_start = false;
  // Starting an update does not clear these flags. A flag left from an earlier view makes
  // display_list_skip pass over the object, so clearing them is up to the user of
  // already_drawn_in_this_view().
  std::vector<bool> drawn;
} state;

struct InputFile {
  std::string name;
  long long stamp = 0;
  int obj_no = 0;
};
std::vector<InputFile> input_files;

// After a failed drawing the fatal state goes back to what it was before it.
// A FATAL from before the drawing stays; the follow-up switch is cleared so
// that the errors of the next drawing are collected as well.
void restore_fatal(bool fatal_before) {
  if (!fatal_before) core::kal_lsi_fatal_remove();
  else core::error_trace_only = false;
}

// Derived numbers sent without a kind were padded with kind 0 by display_list_up2date and so get
// code 103.
int header_code(const DisplayItem& item) {
  if (item.derived.empty()) return kItemPlain;
  return item.derived_kinds.empty() || item.derived_kinds.front() != kItemDerived102
             ? kItemDerived103
             : kItemDerived102;
}

// Latched: once a break is seen it is not polled again, and the answer stays true until finalize
// or the next initialize.
bool poll_break() {
  if (!state.break_seen && core::answer_break_poll()) state.break_seen = true;
  return state.break_seen;
}

// The first untaken item of the previous list with this signature, or -1.
long find_previous(const Signature& s) {
  auto it = state.by_signature.find(s);
  if (it == state.by_signature.end()) return -1;
  // Items can also be taken through by_keys, without this bucket's knowledge, so the taken flags
  // are tested besides next. The item found is not taken here; that is left to the caller.
  Bucket& b = it->second;
  while (b.next < b.items.size() && state.taken[b.items[b.next]]) ++b.next;
  return b.next < b.items.size() ? static_cast<long>(b.items[b.next]) : -1;
}

// The item is moved out, so previous[k] holds nothing usable afterwards. The flag keeps searches
// and finalize away from it, and a reference to it must not be read after this call.
void take_previous(std::size_t k) {
  state.taken[k] = true;
  state.fresh->items.push_back(std::move(state.previous[k]));
}

// Visits, in list order, the items of the previous list with these keys that
// are not carried over yet (front-end updates only).
template <class Visit>
void for_untaken_items_of(const std::vector<int>& keys, Visit visit) {
  if (!core::lsi_background || !state.active) return;
  auto it = state.by_keys.find(keys);
  if (it == state.by_keys.end()) return;
  // The visit may take item k: that changes its flag and contents but not the index list being
  // walked.
  for (std::size_t k : it->second)
    if (!state.taken[k]) visit(k);
}

void check_input_files() {
  std::vector<InputFile> kept;
  for (InputFile& f : input_files) {
    if (f.name.empty()) {
      kept.push_back(f);
      continue;
    }
    // Entries of deleted objects are dropped by not being copied to kept.
    if (!objman::om_object_exists(f.obj_no)) continue;
    const long long stamp = core::get_file_modification_time(f.name);
    // Storing the new stamp makes one change count once. The new update time of the object is what
    // later makes display_list_up2date find its pieces out of date.
    if (stamp != f.stamp) {
      f.stamp = stamp;
      objman::om_set_updtime(f.obj_no);
      std::string name, cls;
      objman::om_get_name(f.obj_no, name);
      objman::om_get_class(f.obj_no, cls);
      int n = f.obj_no;
      objman::om_message(n, core::trim_right(name), core::trim(cls), "input_file_changed", 'O');
    }
    kept.push_back(f);
  }
  input_files = std::move(kept);
}

}  // namespace

// The flag is a switch and not a count, so these scopes must not nest: the end of an inner one
// would clear it while the outer one still lives.
ViewUpdateInProgress::ViewUpdateInProgress() { core::lsi_update_view_in_progress = true; }
ViewUpdateInProgress::~ViewUpdateInProgress() { core::lsi_update_view_in_progress = false; }

bool display_list_in_update() { return state.active; }
std::vector<bool>& already_drawn_in_this_view() { return state.drawn; }
void display_list_set_errors_in_view() { errors_in_view = true; }
void display_list_note_fatal_state() { state.fatal_before_drawing = core::kal_lsi_fatal_issued(); }

void display_list_reset_state() {
  state = UpdateState{};
  input_files.clear();
  errors_in_view = false;
  low_memory_in_view = 0;
}

void display_list_initialize(std::unique_ptr<DisplayList>& list) {
  if (!list) list = std::make_unique<DisplayList>();
  // From here to finalize the view's own list is empty; its items live in previous, or in fresh
  // once carried over.
  state.previous = std::move(list->items);
  list->items.clear();
  state.taken.assign(state.previous.size(), false);
  state.by_signature.clear();
  state.by_keys.clear();
  for (std::size_t k = 0; k < state.previous.size(); ++k) {
    const DisplayItem& it = state.previous[k];
    // Ascending k keeps each bucket in sending order, which the first-match rule of find_previous
    // relies on.
    state.by_signature[full_signature(it.keys, it.derived, it.derived_kinds)].items.push_back(k);
    state.by_keys[it.keys].push_back(k);
  }
  state.fresh = std::make_unique<DisplayList>();
  errors_in_view = false;
  low_memory_in_view = 0;
  state.partial = false;
  state.break_seen = false;
  state.fatal_at_start = core::kal_lsi_fatal_issued();
  state.fatal_before_drawing = state.fatal_at_start;
  // The drawing errors of this update are collected even after an earlier FATAL.
  state.trace_only_at_start = core::error_trace_only;
  core::error_trace_only = false;
  core::lsi_clear_plotting_errors();
  state.active = true;
  // Must come before any drawing routine asks for a piece, because a changed file alters the
  // update time of its object.
  check_input_files();
}

// An incomplete object is skipped without being flagged as drawn. With repeat_check false the
// object is still flagged, but an earlier flag does not stop it.
bool display_list_skip(int obj_no, bool repeat_check) {
  if (!state.active) return false;
  bool complete = false;
  objman::om_is_complete_recursive(obj_no, complete);
  if (!complete) return true;
  if (obj_no < 0) return false;
  const std::size_t k = static_cast<std::size_t>(obj_no);
  if (k >= state.drawn.size()) state.drawn.resize(k + 1, false);
  if (repeat_check && state.drawn[k]) return true;
  state.drawn[k] = true;
  return false;
}

int display_list_channel_header(const DisplayItem& item, int mode, int& status) {
  status = 0;
  if (mode == 1) return 0;
  const std::size_t n = static_cast<std::size_t>(item.sent_keys) + item.derived.size();
  // 17 numbers make 12 + 68 = 80 bytes and pass; 18 make 84 and are refused before anything is
  // written.
  if (12 + 4 * n > static_cast<std::size_t>(kMaxHeaderBytes)) {
    core::internal_error = true;
    return status = 1;
  }
  ChannelRecord r;
  r.put_i(header_code(item));
  r.put_i(mode == 2 ? 0 : 1);
  r.put_i(static_cast<std::int32_t>(n));
  for (int i = 0; i < item.sent_keys; ++i) r.put_i(item.keys[static_cast<std::size_t>(i)]);
  for (int d : item.derived) r.put_i(d);
  return status = chan_append(r);
}

bool display_list_up2date(const std::vector<int>& keys, int& status,
                          const std::vector<int>& derived, const std::vector<int>& derived_kinds,
                          int sent_keys, bool include_scatterers) {
  status = 0;
  if (!core::lsi_background || !state.active) return false;
  // Stays set until finalize even if the buffer drains meanwhile, so all later new pieces of this
  // update wait too.
  if (!state.partial && core::answer_kbytes_waiting() > kPartialUpdateKiB) state.partial = true;
  std::vector<int> kinds = derived_kinds;
  // One kind per derived number, in the search as in the stored item: derived {5, 6} with kinds
  // {102} is matched as {102, 0}.
  kinds.resize(derived.size(), 0);
  const long found = find_previous(full_signature(keys, derived, kinds));
  if (found < 0) {
    // The piece is called current although the front end lacks it. It is not entered in fresh, so
    // the next update finds no match and treats it as new again.
    if (state.partial) return true;
    DisplayItem item;
    item.keys = keys;
    item.derived = derived;
    item.derived_kinds = kinds;
    item.update_time = objman::om_vexil_time();
    item.sent_keys = sent_keys < 0 ? static_cast<int>(keys.size())
                                   : std::min(sent_keys, static_cast<int>(keys.size()));
    state.fatal_before_drawing = core::kal_lsi_fatal_issued();
    // The item enters fresh only once its header is written, so the list does not claim a piece
    // that was not announced.
    if (display_list_channel_header(item, 2, status) != 0) return false;
    state.fresh->items.push_back(std::move(item));
    return false;
  }
  DisplayItem& item = state.previous[static_cast<std::size_t>(found)];
  int t = 0;
  if (keys.empty() || objman::om_get_updtime_s(keys[0], t) != 0) {
    core::internal_error = true;
    status = 1;
    return false;
  }
  if (include_scatterers) {
    int st = 0;
    const int ts = scatterers::scatterer_upd_time_ext(st);
    if (st == 0) t = std::max(t, ts);
  }
  // The value -1 keeps the second key out of the maximum below when there is only one key.
  int r1 = -1, r2 = -1;
  if (keys.size() >= 2 && objman::om_get_updtime_r(keys[1], r1, r2) != 0) {
    core::internal_error = true;
    status = 1;
    return false;
  }
  poll_break();
  bool answer = true;
  // Sent at 40 with times 35 and 42 the piece is drawn again; with a latest time of 40 it is
  // current. A piece that is only marked invalid waits after a break or in a partial update and
  // carries its mark into the next one.
  if (item.update_time < std::max({t, r1, r2}) ||
      (item.invalid && !state.break_seen && !state.partial)) {
    state.fatal_before_drawing = core::kal_lsi_fatal_issued();
    if (display_list_channel_header(item, 2, status) != 0) return false;
    item.update_time = objman::om_vexil_time();
    item.invalid = false;
    answer = false;
  }
  // Comes after the changes above, since it moves the item away. The error returns before it leave
  // the item untaken, and finalize then sends its removal header.
  take_previous(static_cast<std::size_t>(found));
  return answer;
}

// Call it straight after the failed drawing: the piece withdrawn is simply the last one in fresh.
// With its item gone, the next update treats the piece as new.
void display_list_caused_error(int& status) {
  if (!state.active) {
    status = 1;
    return;
  }
  status = 0;
  if (!state.fresh->items.empty()) {
    int st = 0;
    display_list_channel_header(state.fresh->items.back(), 3, st);
    state.fresh->items.pop_back();
  }
  errors_in_view = true;
  restore_fatal(state.fatal_before_drawing);
}

// Unlike display_list_caused_error this keeps the piece in the list and also works outside an
// update.
void display_list_raise_error() {
  errors_in_view = true;
  restore_fatal(state.fatal_before_drawing);
}

// Must be called before the pieces are asked for, as items already carried over are not reached.
void display_list_mark_derived_as_invalid(const std::vector<int>& keys, int& status) {
  status = 0;
  for_untaken_items_of(keys, [](std::size_t k) { state.previous[k].invalid = true; });
}

// Taking the items also spares them the removal header in finalize.
void display_list_mark_derived_as_uptodate(const std::vector<int>& keys, int& status) {
  status = 0;
  for_untaken_items_of(keys, [](std::size_t k) { take_previous(k); });
}

int display_list_finalize(std::unique_ptr<DisplayList>& list, int& status) {
  status = 0;
  // Has to run before previous is cleared: what is still untaken here was not asked for, or its
  // request failed.
  for (std::size_t k = 0; k < state.previous.size(); ++k) {
    if (state.taken[k]) continue;
    int st = 0;
    if (display_list_channel_header(state.previous[k], 3, st) != 0 && st == 1) status = 1;
  }
  state.previous.clear();
  state.taken.clear();
  state.by_signature.clear();
  state.by_keys.clear();
  // Without a running update there is no fresh list, and the view gets an empty one.
  list = state.fresh ? std::move(state.fresh) : std::make_unique<DisplayList>();
  poll_break();
  if (state.partial && !state.break_seen) {
    ChannelRecord r;
    r.put_i(kRecordPartial);
    r.put_i(0);
    chan_append(r);
    status = 0;
  }
  state.partial = false;
  state.break_seen = false;
  state.active = false;
  core::chan_waiting_data = true;
  if (low_memory_in_view != 0) {
    errors_in_view = true;
    core::lsi_fill_plotting_errors(" ");
    core::lsi_fill_plotting_errors("Insufficient memory - plot may be incomplete");
    if (stream().view_resolution_index >= 2)
      core::lsi_fill_plotting_errors("Decreasing the view resolution index may fix the issue");
    low_memory_in_view = 0;
  }
  // Comes after the low-memory lines so that they are sent along. Once the errors are delivered
  // this way the update counts as successful.
  if (errors_in_view) {
    core::lsi_send_plotting_errors();
    errors_in_view = false;
    restore_fatal(state.fatal_at_start);
    status = 0;
  }
  // Follows restore_fatal, which clears the switch; the value from the start comes back only while
  // the earlier FATAL still stands.
  if (state.fatal_at_start && core::kal_lsi_fatal_issued())
    core::error_trace_only = state.trace_only_at_start;
  return status;
}

void display_list_delete_tree(std::unique_ptr<DisplayList>& list) { list.reset(); }

void display_list_register_input_file(int obj_no, const std::string& file_name) {
  if (!core::lsi_background || core::trim(file_name).empty()) return;
  // An object may have several files, each with its own entry, but a repeated name adds none. The
  // stamp is read at registration, so only later changes count.
  for (InputFile& f : input_files) {
    if (f.obj_no != obj_no) continue;
    if (f.name == file_name) return;
    if (f.name.empty()) {
      f.name = file_name;
      f.stamp = core::get_file_modification_time(file_name);
      return;
    }
  }
  input_files.push_back({file_name, core::get_file_modification_time(file_name), obj_no});
}

}  // namespace vexil::plot
