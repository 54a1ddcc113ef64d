// core/clock.cpp — system clock source, day numbers and the kernel clock.
#include "core/clock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

namespace vexil::core {

// Reads local date and steady time through one replaceable source and turns dates into day numbers
// and seconds of the year. The kernel clock takes the wall clock only when it is anchored and from
// then on adds steady time to it. The source pointer and the anchor are plain globals without a
// lock, so the first reading must be over before other threads read.
const char* const month_names[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

namespace {
class SystemClock : public ClockSource {
 public:
  LocalTime local_now() override {
    using namespace std::chrono;
    // One sample gives both the calendar fields and the milliseconds; two could straddle a second.
    auto now = system_clock::now();
    std::time_t tt = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
  }
  double monotonic_now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

SystemClock system_clock_source;
ClockSource* source = &system_clock_source;

// `second` = year seconds at the anchor + steady time since the anchor.
bool anchored = false;
double anchor_year_seconds = 0;
double anchor_monotonic = 0;

void anchor() {
  anchor_year_seconds = seconds_of_year(source->local_now());
  anchor_monotonic = source->monotonic_now();
  anchored = true;
}
}  // namespace

void set_clock_source(ClockSource* s) {
  source = s ? s : &system_clock_source;
  // Steady counts of two sources share no zero point, so the old anchor cannot be kept.
  anchor();
}

LocalTime local_now() { return source->local_now(); }
double monotonic_now() { return source->monotonic_now(); }

bool is_leap_year(int year) {
  int century = year / 100, yy = year % 100;
  // Century years go by the century: 1900 gives 19 % 4 = 3, common; 2000 gives 20 % 4 = 0, leap.
  return yy != 0 ? yy % 4 == 0 : century % 4 == 0;
}

int day_of_year(int year, int month, int day) {
  static const int common[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  static const int leap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  if (month < 1 || month > 12) return 0;
  return (is_leap_year(year) ? leap : common)[month - 1] + day;
}

double seconds_of_year(const LocalTime& t) {
  // Day 1 counts as zero elapsed days: 2 January 01:00:00 gives 86400 + 3600 = 90000.
  long long whole = static_cast<long long>(day_of_year(t.year, t.month, t.day) - 1) * 86400 +
                    t.hour * 3600LL + t.minute * 60LL + t.second;
  return static_cast<double>(whole) + t.millisecond / 1000.0;
}

double second() {
  if (!anchored) anchor();
  double s = anchor_year_seconds + (source->monotonic_now() - anchor_monotonic);
  // Cuts to whole milliseconds; the small addend stops 1.005 * 1000, held as 1004.9999999999999,
  // from dropping to 1004.
  return std::floor(s * 1000.0 + 1e-6) / 1000.0;
}

}  // namespace vexil::core
