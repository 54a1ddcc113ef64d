// basic/wavelength_queries.cpp — read-only queries of the frequency objects.
#include "basic/wavelength_queries.hpp"

#include <omp.h>

#include <atomic>
#include <limits>
#include <vector>

#include "basic/wavelength.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

namespace {

// Dividing by a wavelength in metres gives GHz: 0.03 m gives about 9.993.
constexpr double kGigahertzFactor = 0.29979245800000004;  // c * 1e-9
constexpr double kSqrtTwoEta0 = 27.44923727398525;
constexpr double kSqrtHalfEta0 = 13.724618636992625;
constexpr double kLargest = std::numeric_limits<double>::max();

// Set by the first failure reported from inside a parallel region.
std::atomic<bool> parallel_failure_reported{false};

// Reports a failed query: on the main thread always, inside a parallel region
// once (the message system is not made for concurrent use).
void report_failure(int obj_no, const char* tag, const char* text) {
  if (omp_in_parallel()) {
    // exchange returns the old value, so one thread per arming sees false and goes on to report.
    // The others return without a message, and their callers still set status 1.
    if (parallel_failure_reported.exchange(true)) return;
#pragma omp critical(vexil_wavelength_query_report)
    // The flag alone admits one thread, but a rearm could admit a second while the first is still
    // reporting; the named section keeps the two apart.
    objman::om_error(obj_no, tag, "FATAL", text);
    return;
  }
  objman::om_error(obj_no, tag, "FATAL", text);
}

// Record and the 0-based index of frequency i, or nullptr after the report.
const WavelengthRecord* checked(int obj_no, int i, const char* tag, int& status) {
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    report_failure(obj_no, tag, "Invalid object no.");
    status = 1;
    return nullptr;
  }
  // The index is 1-based, and callers subtract 1 themselves. With n_freq 0 every index is refused.
  // The bound protects both arrays because they are kept at n_freq entries.
  if (i < 1 || i > record->n_freq) {
    report_failure(obj_no, tag, "Invalid frequency index.");
    status = 1;
    return nullptr;
  }
  status = 0;
  return record;
}

}  // namespace

int freq_n(int obj_no, int& status) {
  status = 0;
  // A number of 0 or less counts as an empty list, so a loop up to the result simply does not run.
  if (obj_no <= 0) return 0;
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    report_failure(obj_no, "FREQ_N", "Invalid object no.");
    status = 1;
    return 0;
  }
  return record->n_freq;
}

double wavelen_val(int obj_no, int i, int& status) {
  const WavelengthRecord* record = checked(obj_no, i, "WAVELEN_VAL", status);
  // The fallback is nonzero, so a division by it stays finite even before the caller looks at
  // status.
  return record != nullptr ? record->wavelengths[i - 1] : 1.0;
}

double wavenum_val(int obj_no, int i, int& status) {
  const WavelengthRecord* record = checked(obj_no, i, "WAVENUM_VAL", status);
  return record != nullptr ? record->wave_numbers[i - 1] : 0.0;
}

double wavelen_min_val(int obj_no, int& status) {
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    report_failure(obj_no, "WAVELEN_MIN_VAL", "Invalid object no.");
    status = 1;
    return 0.0;
  }
  status = 0;
  // An empty list leaves this start value as the result with status 0, so status alone does not
  // show that a wavelength was found.
  double result = kLargest;
  for (double w : record->wavelengths) result = std::min(result, w);
  return result;
}

double wavelen_max_val(int obj_no, int& status) {
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    report_failure(obj_no, "WAVELEN_MAX_VAL", "Invalid object no.");
    status = 1;
    return 0.0;
  }
  status = 0;
  double result = -kLargest;
  for (double w : record->wavelengths) result = std::max(result, w);
  return result;
}

int wavelength_string(int obj_no, std::string& text, int length) {
  // This query sets a shared flag and reports without the parallel-region check of report_failure,
  // so it belongs outside parallel loops. On failure text keeps its old content.
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    core::internal_error = true;
    objman::om_error(obj_no, "WAVELENGTH_STRING", "FATAL", "Object number does not exist");
    return 1;
  }
  text = record->list_text;
  if (length > 0) text.resize(static_cast<std::size_t>(length), ' ');
  return 0;
}

int wavelength_indices(int obj_no, double& first, double& step, int& count) {
  std::string cls;
  // The class look-up separates a number the registry does not know from a registered object that
  // has no record here.
  if (objman::om_get_class(obj_no, cls) != 0) {
    core::internal_error = true;
    objman::om_error(obj_no, "WAVELENGTH_INDICES", "FATAL", "Invalid object no.");
    return 1;
  }
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    core::internal_error = true;
    objman::om_error(obj_no, "WAVELENGTH_INDICES", "FATAL", "Object number does not exist");
    return 1;
  }
  // These two can be in the unit the user wrote, and are frequencies for the frequency kinds, so
  // they do not combine with the stored wavelengths. After a refused set, count is 0 while both
  // may hold older values; look at count first.
  first = record->first_value;
  step = record->step;
  count = record->n_freq;
  return 0;
}

int wavelength_freq_n_print(int obj_no, int i, std::string& text) {
  text.clear();
  int status = 0;
  const double wavelength = wavelen_val(obj_no, i, status);
  if (status != 0) return 1;
  static const char* const kUnits[] = {" Hz", " KHz", " MHz", " GHz", " THz"};
  double f = core::kSpeedOfLight / wavelength;
  int divisions = 0;
  // 0.03 m is 9.993E9 Hz: three divisions give "9.9931 GHz". Exactly 1000 stays in its unit, and
  // the limit of 4 keeps the index inside kUnits.
  while (f > 1000.0 && divisions < 4) {
    f /= 1000.0;
    ++divisions;
  }
  text = core::trim_left(core::fmt_f(f, 10, 4)) + kUnits[divisions];
  return 0;
}

int wavelength_meta_data(int obj_no, std::string& pending) {
  const WavelengthRecord* record = wavelength_record(obj_no);
  if (record == nullptr) {
    core::meta_data_string_list("Frequency", {"No frequency"}, 1, pending);
    return 0;
  }
  const int kind = record->n_levels >= 2 && !record->kind_codes.empty() ? record->kind_codes[0] : 0;
  const int n = record->n_freq;
  if (record->n_levels >= 2 && (kind == kWavelengthRange || kind == kFrequencyRange)) {
    // front and back need a non-empty list; without frequencies nothing is added to pending.
    if (n < 1) return 0;
    // The ends keep the order given, so wavelengths from 0.02 to 0.03 m give an interval falling
    // from about 14.99 to 9.99 GHz.
    core::meta_data_interval("Frequency", kGigahertzFactor / record->wavelengths.front(),
                             kGigahertzFactor / record->wavelengths.back(), n, "GHz", pending);
  } else if (record->n_levels == 1 || kind == kFrequencyList) {
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) values[i] = kGigahertzFactor / record->wavelengths[i];
    core::meta_data_samples("Frequency", values, n, "GHz", pending);
  }
  return 0;
}

int wavelength_si_conversion(int obj_no, int i, double& factor1, double& factor2) {
  // Zeroed first, so a failed look-up leaves 0.0 in both factors.
  factor1 = 0.0;
  factor2 = 0.0;
  int status = 0;
  const double k = wavenum_val(obj_no, i, status);
  if (status != 0) return 1;
  factor1 = kSqrtTwoEta0 * k;
  factor2 = k / kSqrtHalfEta0;
  return 0;
}

void wavelength_query_reports_rearm() { parallel_failure_reported.store(false); }

}  // namespace vexil::basic
