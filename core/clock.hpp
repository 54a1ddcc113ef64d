// core/clock.hpp — the kernel's clock: local wall-clock time for the texts and
// a monotonic counter for every measured span; replaceable in tests.
//
// Thread contract: second(), local_now() and monotonic_now() from any thread
// once the clock was read on the main thread (start-up does);
// set_clock_source() on the main thread while no loop runs.
#pragma once
#include <cstdint>

namespace vexil::core {

// Broken-down local date and time.
struct LocalTime {
  int year = 1970, month = 1, day = 1;        // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;       // 0..23, 0..59, 0..60
  int millisecond = 0;                        // 0..999
};

// Where the clock reads its time; the default reads the system clocks.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual LocalTime local_now() = 0;    // local date and time now
  virtual double monotonic_now() = 0;   // seconds of a steady clock, never going back
};

// Installs a clock source (nullptr: the system clocks) and re-anchors `second`.
void set_clock_source(ClockSource* source);
LocalTime local_now();        // local date and time now
double monotonic_now();       // steady seconds

// Day number (1 = 1 January) of a date; Gregorian leap years.
int day_of_year(int year, int month, int day);
bool is_leap_year(int year);
// Seconds (with milliseconds) from 00:00 on 1 January of t's year to t.
double seconds_of_year(const LocalTime& t);
// The kernel clock: seconds since 00:00 local time on 1 January of the year in
// which the run started, advancing with the steady clock, so spans between two
// values never go negative (New Year, daylight-saving changes).
double second();

extern const char* const month_names[12];  // "January" .. "December"

}  // namespace vexil::core
