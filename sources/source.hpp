// sources/source.hpp — the class module of `source`, the root class of every
// radiating object: the record every kind shares, its slot table, and the
// create / delete / set messages with their forwarding to the kind (level-2
// class: feed, plane_wave, current, gtd).
//
// Main thread only. The parallel field loops of the kinds read records through
// source_record_at while no source object is created, set or deleted.
#pragma once
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::sources {

struct PlaneWaveData;
struct FeedRecord;
struct GtdRecord;

// Codes of the level-2 kinds (level_kinds[0]).
inline constexpr int kKindNone = 0;
inline constexpr int kKindFeed = 1;
inline constexpr int kKindPlaneWave = 2;
inline constexpr int kKindCurrent = 3;
inline constexpr int kKindGtd = 7;

// Ray forms of a source.
inline constexpr int kRaysNone = 0;
inline constexpr int kRaysPointSource = 2;
inline constexpr int kRaysPlaneWave = 3;

// One source object; exactly one kind-data pointer is set, by the kind's create.
struct SourceRecord {
  std::complex<double> factor{1.0, 0.0};  // complex amplitude factor of the source
  double factor_db = 0.0;                 // "factor" amplitude as given (dB)
  double factor_phase = 0.0;              // "factor" phase as given (degrees)
  int frequency = 0;                      // frequency object, 0 none
  int n_beams = 1;
  int ray_form = kRaysNone;
  int coor_sys = 0;                       // coordinate system, 0 global
  int plot_freq_index = 1;
  std::vector<std::string> beam_names{std::string()};
  std::unique_ptr<FeedRecord> feed_data;
  std::unique_ptr<PlaneWaveData> plane_wave_data;
  std::unique_ptr<GtdRecord> gtd_data;
  int obj_no = 0;
  int n_levels = 0;                       // names in class_path
  std::vector<std::string> class_path;    // "source" first, [1] the kind
  std::vector<int> level_kinds;           // n_levels - 1 codes; [0] the kind code
  objio::object_structure attributes;
  SourceRecord();
  ~SourceRecord();
};

// Class message routine: "create", "delete", "set", the common messages, and
// any other word forwarded to the kind. 0, or 1 after the reports.
int source_message(int obj_no, const std::string& message);
int source_create(const std::string& name, const std::string& cls, int& obj_no);
int source_del(int obj_no);
int source_set(int obj_no);
// Common message on the object's tree; 1 without a record (nothing reported).
int source_default(int obj_no, const std::string& message);

// Slot with a fresh record / frees a slot ("DEL_POINTER" reports).
int set_pointer();
int del_pointer(int slot);

// Record of the source object with its slot; nullptr when the object has none.
SourceRecord* source_record_of(int obj_no, int& slot);
// Record of a used slot, nullptr otherwise (allocation- and lock-free).
SourceRecord* source_record_at(int slot);
// The level-2 kind code of a created source object; kKindNone for any other
// object number (nothing reported, the registry's error object left as it is).
int source_kind_code(int obj_no);
int source_max_pointers();
void source_reset_records();  // frees every record (a new run, tests)

// Test hook: the create of the next source object fails after its n-th step
// (1 table entry, 2 attribute tree, 3 class path, 4 lists); 0 switches it off.
void source_fail_create_after(int step);

}  // namespace vexil::sources
