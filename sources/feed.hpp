// sources/feed.hpp — the feed kind of class source: a point source whose
// pattern comes from its feed definition (the object itself, level 3
// "feed_definition", level 4 the pattern kind). Holds the feed record, the
// feed's share of the messages, the input check and the parallel feed-field
// loop that adds the feed's E and H to every point of a field record.
//
// Thread contract: feed_field runs one OpenMP loop over the record's points,
// on a team sized by the number of points, and must be called from the main
// thread; everything else here is main-thread only too.
#pragma once
#include <complex>
#include <memory>
#include <string>

#include "core/loop_progress.hpp"
#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::sources {

struct FeedDefRecord;

// Class data of one feed object.
struct FeedRecord {
  int feed_def_obj = 0;   // feed-definition object (the feed itself after a set)
  int check_time = -2;    // logical clock at the latest input check
  std::unique_ptr<FeedDefRecord> feed_def;  // absent for an old-generation feed
  FeedRecord();
  ~FeedRecord();
};

// Every word is refused ("invalid message").
int feed_message(int obj_no, const std::string& name, const std::string& cls,
                 const std::string& message);
int feed_create(int obj_no, int slot);
int feed_del(int obj_no, int slot);
// "frequency", "coor_sys", "factor", then the feed definition's attributes.
int feed_set(int obj_no, int slot, const std::string& name);
// Stamps the feed's check time with the logical clock.
int feed_check_input(int obj_no);
// Adds factor times the feed's field at every point of the record, evaluated at
// the wavelength of (freq_obj, freq_index). Near points (code 1, and 3 with the
// far pattern) get e^{-jkr}/(kr), far directions (code 2) the phase e^{+jk d.o}.
int feed_field(int obj_no, int slot, int freq_obj, int freq_index, std::complex<double> factor,
               fieldlib::field_type& record);
int feed_info(int obj_no, int& feed_def_obj);
int feed_phase_centre(int obj_no, int freq_obj, int freq_index, core::Vec3& point);
// Far-field E in a global direction, no factor applied.
int feed_polarisation_info(int obj_no, int freq_obj, int freq_index, const core::Vec3& direction,
                           core::CVec3& field);
// No feed kind draws a box: found stays false and the box is left as it is.
void feed_plot_limits(int slot, bool& found, double box[6]);
int feed_info_all(int obj_no, int& feed_def_obj, int& freq_obj, int& n_beams, int& ray_form,
                  int& coor_sys, std::complex<double>& factor);

// The latest feed_field loop: its team size, the estimates its progress handed
// on and the first of them in seconds (0 when none).
struct FeedFieldLoopInfo {
  int team = 0;
  int estimates = 0;
  double first_estimate = 0.0;
};
FeedFieldLoopInfo feed_field_last_loop();
// The clock and estimate sink of the loop's progress (nullptr: the wall clock
// and the timer tree), and a hook run by the worker after each point it
// finished (nullptr: none). For tests that drive the loop in virtual time.
void feed_field_progress_hooks(core::LoopClock clock, core::LoopEstimateSink sink, void (*point_hook)(int));

}  // namespace vexil::sources
