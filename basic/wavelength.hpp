// basic/wavelength.hpp — frequency objects: the list of frequencies of an
// analysis, kept as wavelengths (m) and wave numbers (rad/m), given as a list
// of wavelengths (class wavelength), a range of wavelengths
// (wavelength_range), a list of frequencies (frequency) or a range of
// frequencies (frequency_range). The class module of `wavelength`.
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::basic {

// Kind codes of the classes derived from wavelength (kind_codes[0]).
inline constexpr int kWavelengthRange = 1;
inline constexpr int kFrequencyList = 2;
inline constexpr int kFrequencyRange = 3;

// Most frequencies one object may hold (a range count beyond it is refused).
inline constexpr int kMaxFrequencies = 1000000;
// Longest list text kept.
inline constexpr std::size_t kListTextLength = 600;

struct WavelengthRecord {
  int n_freq = 0;                    // wavelengths.size() == wave_numbers.size() == n_freq
  std::vector<double> wave_numbers;  // rad/m
  std::vector<double> wavelengths;   // m, in the order given
  double first_value = 0.0;          // first value of the list (ranges and frequencies: as written)
  double step = 0.0;                 // mean spacing of the list, same units
  std::string list_text;             // the list as the user wrote it (at most 600 characters)
  int obj_no = 0;
  int n_levels = 0;                  // classes in the class path
  std::vector<int> kind_codes;       // n_levels - 1 entries
  std::vector<std::string> class_path;
  objio::object_structure attributes;
};

// Class message routine: "create", "delete", "set" and the common messages;
// any failure ends with "invalid message". 0, or 1 after its reports.
int wavelength_message(int obj_no, const std::string& message);
int wavelength_create(const std::string& name, const std::string& cls, int& obj_no);
int wavelength_set(int obj_no);   // "set" of all four kinds
int wavelength_del(int obj_no);   // "delete"
// Common message on the object's attribute tree; 1 without a record (no message).
int wavelength_default(int obj_no, const std::string& message);

// Record of a created frequency object, nullptr otherwise. Reads only: safe in
// parallel loops while no object of the class changes.
const WavelengthRecord* wavelength_record(int obj_no);
int wavelength_max_pointers();    // slots of the record store
void wavelength_reset_records();  // frees every record (a new run, tests)

}  // namespace vexil::basic
