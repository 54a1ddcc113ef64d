// basic/wavelength.cpp — the frequency-object class module: record store,
// create, the "set" of the four kinds (lists and ranges of wavelengths or
// frequencies, with their echo lines and list texts) and delete.
#include "basic/wavelength.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

namespace {

core::RecordStore<WavelengthRecord> records;

// Wavelengths, frequencies and wave numbers outside this range overflow the
// two-digit exponents of the files and listings they are written to.
constexpr double kSmallestValue = 1e-90;
constexpr double kLargestValue = 1e90;



void append_list_text(WavelengthRecord& record, const std::string& piece) {
  record.list_text += piece;
  if (record.list_text.size() > kListTextLength) record.list_text.resize(kListTextLength);
}

// The list becomes values (wavelengths or, for now, frequencies); both arrays agree.
void store_list(WavelengthRecord& record, const std::vector<double>& values, int n) {
  record.wavelengths.assign(values.begin(), values.begin() + n);
  record.wave_numbers.assign(n, 0.0);
  record.n_freq = n;
}
void clear_list(WavelengthRecord& record) {
  record.wavelengths.clear();
  record.wave_numbers.clear();
  record.n_freq = 0;
}

// first_value and step of n values from first to last.
void spacing(WavelengthRecord& record, double first, double last, int n) {
  record.first_value = first;
  record.step = n < 2 ? last - first : (last - first) / (n - 1);
}

// Texts of one kind of "set": wavelength or frequency wording.
struct KindTexts {
  const char* tag;            // routine tag of the failures
  const char* read_error;     // a failing attribute read
  const char* list_start;     // start of the list text of a range
  const char* range_heading;  // first echo line of a range
  const char* start_line;
  const char* end_line;
  const char* count_line;
  const char* too_few;
  const char* count_range;    // a count beyond what a list may hold
  const char* not_positive;
};
constexpr KindTexts kWavelengthTexts{
    "WAVELENGTH_SET",        "Error in WAVELENGTH_SET",
    "start_wavelength:",     " The wavelength range is defined by:",
    "   Start wavelength: ", "   End   wavelength: ",
    "   Number of wavelengths: ", "Less than one wavelength",
    "Number of wavelengths out of range", "One or more wavelengths are not positive"};
constexpr KindTexts kFrequencyTexts{
    "FREQUENCY_SET",         "Error in getting attributes",
    "start_frequency:",      " The frequency loop is defined by:",
    "   Start frequency: ",  "   End   frequency: ",
    "   Number of frequencies: ", "Less than one frequency",
    "Number of frequencies out of range", "One or more frequencies are not positive"};

// Range steps common to both kinds: values in SI units (m or Hz) from start to end.
int range_steps(WavelengthRecord& record, const std::string& attribute, const KindTexts& texts,
                std::string& reason) {
  std::vector<double> values;
  std::vector<std::string> units;
  int count = 0;
  if (objio::get_seq_un(record.attributes, attribute, values, units, count) != 0 || count < 3) {
    reason = texts.read_error;
    return 1;
  }
  units.resize(3);
  // The count is checked while it is still a real: no overflow, no huge list.
  if (!(std::fabs(values[2]) <= kMaxFrequencies)) {
    reason = texts.count_range;
    return 1;
  }
  const int n = static_cast<int>(std::lround(values[2]));
  record.list_text = texts.list_start;
  core::write_log(" ");
  core::write_log(texts.range_heading);
  for (int i = 0; i < 2; ++i) {
    const std::string value = free_real_text(values[i]);
    const std::string unit = core::trim(units[i]);
    append_list_text(record, " " + value + " " + unit + ",");
    core::write_log((i == 0 ? texts.start_line : texts.end_line) + value + " " + unit);
  }
  append_list_text(record, " " + free_int_text(n));
  core::write_log(texts.count_line + free_int_text(n));
  spacing(record, values[0], values[1], n);

  if (objio::get_seq_att(record.attributes, attribute, values, units, count) != 0 || count < 3) {
    reason = texts.read_error;
    return 1;
  }
  if (n < 1) {
    reason = texts.too_few;
    return 1;
  }
  const double start = values[0];
  const double w = n > 1 ? (values[1] - start) / (n - 1) : 0.0;
  std::vector<double> list(n);
  for (int i = 0; i < n; ++i) list[i] = start + w * i;
  store_list(record, list, n);
  return 0;
}

// Completion: at least one positive value; wave numbers; complete flag.
// frequencies: the stored values are frequencies in Hz, turned into wavelengths.
int completion_steps(int obj_no, WavelengthRecord& record, bool frequencies,
                     const KindTexts& texts, std::string& reason) {
  const std::string name = registry_name(obj_no);
  if (record.n_freq < 1) {
    if (objman::om_set_complete(obj_no, false) != 0) {
      reason = "Not able to set object status as incomplete: " + name;
      return 1;
    }
    return 0;
  }
  if (*std::min_element(record.wavelengths.begin(), record.wavelengths.end()) <= 0.0) {
    reason = texts.not_positive;
    return 1;
  }
  // Every stored value and what is derived from it (wavelength, frequency, wave
  // number) must be finite and printable with a two-digit exponent.
  for (int i = 0; i < record.n_freq; ++i) {
    const double given = record.wavelengths[i];
    const double wavelength = frequencies ? core::kSpeedOfLight / given : given;
    const double frequency = frequencies ? given : core::kSpeedOfLight / given;
    const double wave_number = core::kTwoPi / wavelength;
    bool fits = true;
    for (double v : {wavelength, frequency, wave_number})
      fits = fits && std::isfinite(v) && v >= kSmallestValue && v <= kLargestValue;
    if (!fits) {
      char text[64];
      if (std::isfinite(given))
        std::snprintf(text, sizeof text, "%.6E %s", given, frequencies ? "Hz" : "m");
      else
        std::snprintf(text, sizeof text, "beyond 1.797693E+308 %s", frequencies ? "Hz" : "m");
      reason = std::string(frequencies ? "Frequency No. " : "Wavelength No. ") + std::to_string(i + 1) +
               " of " + name + " out of range: " + text;
      return 1;
    }
  }
  if (frequencies) {
    for (double& v : record.wavelengths) v = core::kSpeedOfLight / v;
  }
  for (int i = 0; i < record.n_freq; ++i) record.wave_numbers[i] = core::kTwoPi / record.wavelengths[i];
  if (objman::om_set_complete(obj_no, true) != 0) {
    reason = "Not able to set object status as complete: " + name;
    return 1;
  }
  return 0;
}

// "set" of the kinds frequency list and frequency range.
int frequency_set(int slot, const std::string& name, const std::string& cls) {
  WavelengthRecord& record = *records.get(slot);
  (void)name;
  std::string reason;
  bool newly_read = false;
  int status = 0;
  if (cls == "frequency") {
    if (objio::is_defined(record.attributes, "frequency_list")) {
      std::vector<double> values;
      std::vector<std::string> units;
      int n = 0;
      status = objio::get_seq_un(record.attributes, "frequency_list", values, units, n);
      if (status == 0) {
        units.resize(n);
        record.list_text.clear();
        for (int i = 0; i < n; ++i) {
          std::string line = " Frequency No. " + core::fmt_count(i + 1, 4) + "  : ";
          core::append_e(line, values[i], 14, 6);
          core::write_log(line + " " + core::fixed_text(units[i], 4));
          append_list_text(record, " " + core::trim_left(core::fmt_f(values[i], 9, 4)) + " " +
                                       core::trim(units[i]) + ",");
        }
        if (n >= 1) spacing(record, values[0], values[n - 1], n);
        status = objio::get_seq_att(record.attributes, "frequency_list", values, units, n);
      }
      if (status != 0) {
        reason = kFrequencyTexts.read_error;
      } else {
        store_list(record, values, n);
        newly_read = true;
      }
    }
  } else if (cls == "frequency_range") {
    if (objio::is_defined(record.attributes, "frequency_range")) {
      status = range_steps(record, "frequency_range", kFrequencyTexts, reason);
      newly_read = status == 0;
    }
  }
  if (status == 0 &&
      completion_steps(record.obj_no, record, newly_read, kFrequencyTexts, reason) == 0) {
    return 0;
  }
  // A refused list is not kept: the arrays may hold frequencies, not wavelengths.
  clear_list(record);
  report_fatal(record.obj_no, "FREQUENCY_SET", reason);
  objman::om_set_complete(record.obj_no, false);
  return 1;
}

// The steps of "set" after the slot look-up.
int set_steps(int obj_no, int slot, WavelengthRecord& record, std::string& reason) {
  if (!set_input(obj_no, record.attributes, reason)) return 1;
  const std::string name = registry_name(obj_no);
  const std::string cls = registry_class(obj_no);
  if (record.n_levels >= 2) {
    const int kind = record.kind_codes.empty() ? 0 : record.kind_codes[0];
    if (kind == kFrequencyList || kind == kFrequencyRange) {
      if (frequency_set(slot, name, cls) != 0) {
        reason = "Error in FREQUENCY_SET";
        return 1;
      }
      return 0;
    }
    if (kind != kWavelengthRange) return 0;
  }
  if (cls == "wavelength" && objio::is_defined(record.attributes, "wavelength_list")) {
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0;
    if (objio::get_seq_att(record.attributes, "wavelength_list", values, texts, n) != 0) {
      reason = kWavelengthTexts.read_error;
      return 1;
    }
    record.list_text.clear();
    for (int i = 0; i < n; ++i) {
      std::string line = " Frequency No. " + core::fmt_count(i + 1, 4) + "  Wavelength : ";
      core::append_e(line, values[i], 14, 6);
      core::write_log(line);
      append_list_text(record, " " + free_real_text(values[i]) + " ,");
    }
    if (n >= 1) spacing(record, values[0], values[n - 1], n);
    store_list(record, values, n);
  } else if (cls == "wavelength_range" &&
             objio::is_defined(record.attributes, "wavelength_range")) {
    if (range_steps(record, "wavelength_range", kWavelengthTexts, reason) != 0) return 1;
  }
  return completion_steps(obj_no, record, false, kWavelengthTexts, reason);
}

WavelengthRecord* lookup(int obj_no, int& slot) { return object_record(records, obj_no, slot); }

}  // namespace

int wavelength_message(int obj_no, const std::string& message) {
  static constexpr ClassRoutines kRoutines{"WAVELENGTH_MESSAGE", &wavelength_create,
                                           &wavelength_del, &wavelength_set, &wavelength_default};
  return class_message(obj_no, message, kRoutines);
}

int wavelength_create(const std::string& name, const std::string& cls, int& obj_no) {
  wavelength_query_reports_rearm();
  WavelengthRecord* record = create_record(records, name, cls, obj_no);
  if (record == nullptr) {
    report_fatal(obj_no, "WAVELENGTH_CREATE", "Object not created");
    return 1;
  }
  record->n_freq = 0;
  record->list_text.clear();
  if (record->n_levels >= 2) {
    if (cls == "wavelength_range") record->kind_codes[0] = kWavelengthRange;
    if (cls == "frequency") record->kind_codes[0] = kFrequencyList;
    if (cls == "frequency_range") record->kind_codes[0] = kFrequencyRange;
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int wavelength_set(int obj_no) {
  wavelength_query_reports_rearm();
  int slot = 0;
  WavelengthRecord* record = lookup(obj_no, slot);
  std::string reason = "Object number does not exist";
  if (record != nullptr && set_steps(obj_no, slot, *record, reason) == 0) return 0;
  if (record != nullptr) clear_list(*record);
  report_fatal(obj_no, "WAVELENGTH_SET", reason);
  objman::om_set_complete(obj_no, false);
  return 1;
}

int wavelength_del(int obj_no) {
  wavelength_query_reports_rearm();
  int slot = 0;
  WavelengthRecord* record = lookup(obj_no, slot);
  bool failed = record == nullptr;
  if (!failed) {
    clear_list(*record);
    core::mess_log(registry_name(obj_no), registry_class(obj_no), "Object deleted");
    failed = objio::object_delete(record->attributes) != 0 || records.del_pointer(slot) != 0 ||
             objman::om_del(obj_no) != 0;
  }
  if (failed) {
    report_fatal(obj_no, "WAVELENGTH_DEL", "Object not deleted");
    return 1;
  }
  return 0;
}

int wavelength_default(int obj_no, const std::string& message) {
  return record_default(records, obj_no, message);
}

const WavelengthRecord* wavelength_record(int obj_no) {
  // om_object_exists first: a failing om_get_pointer would write the registry's
  // error number, which worker threads must not do.
  if (!objman::om_object_exists(obj_no)) return nullptr;
  int slot = 0;
  objman::om_get_pointer(obj_no, slot);
  const WavelengthRecord* record = records.get(slot);
  return record != nullptr && record->obj_no == obj_no ? record : nullptr;
}

int wavelength_max_pointers() { return records.max_pointers(); }
void wavelength_reset_records() { records.clear(); }

}  // namespace vexil::basic
