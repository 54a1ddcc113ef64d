// fieldout/field_storage.hpp — the class module of `field_storage`, the root
// class of the field output objects (kinds: cut and grid): the record
// every kind shares, its slot table, create / set / delete, the default output
// file name. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "fieldlib/cut_file.hpp"
#include "fieldlib/edi_data.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldout/field_storage_data.hpp"
#include "objio/attribute_tree.hpp"

namespace vexil::fieldout {

struct CutRecord;
struct GridRecord;

// Level-2 kind codes (kind_codes[0]) and the level-3 code of the spherical kinds.
inline constexpr int kKindGrid = 1;
inline constexpr int kKindCut = 2;
inline constexpr int kKindSpherical = 2;

// Format codes.
inline constexpr int kFormatEdx = 1;
inline constexpr int kFormatKalmo = 2;

// Most cuts of a cut object and lines of a grid (their per-line lists are
// allocated at once), and most complex values of a field kept in an EDI file
// (the EDI writer holds the whole field and its axes in memory).
inline constexpr int kMaxFieldLines = 1000000;
inline constexpr long long kMaxEdiValues = 50000000;

struct FieldStorageRecord {
  int last_freq_obj = 0;        // frequency object of the field last written
  int coor_sys_no = 0;          // output coordinate system (0 global)
  int polarisation_code = 3;    // 1 theta_phi, 2 circular, 3 linear
  int pol_coor_sys_no = 0;
  int format_code = kFormatKalmo;
  bool pol_coor_sys_set = false;
  std::string output_file = " ";
  std::string file_form = "formatted";
  std::string polarisation_name = "linear";
  std::string comment_text;     // at most 132 characters
  fieldlib::field_type stored_field;
  std::unique_ptr<CutRecord> cut_rec;
  std::unique_ptr<GridRecord> grid_rec;
  int obj_no = 0;
  int n_levels = 0;
  std::vector<int> kind_codes;  // [0] level 2 (1 grid, 2 cut), [1] level 3
  std::vector<std::string> class_path;
  bool default_name = true;     // the file name is derived from the object's name
  objio::object_structure attributes;
  int near_far_flag = 2;
  int e_h = 1;                  // 1 E, 2 H
  TruncationData truncation;
  fieldlib::partition_data partitions;  // n_rows cuts of row_length points
  int n_points = 0;             // all field points
  fieldlib::edi_data edi_desc;
  FieldStorageRecord();
  ~FieldStorageRecord();
};

// Class message routine: "create", "set", "delete" and the common messages.
int field_storage_message(int obj_no, const std::string& message);
int field_storage_create(const std::string& name, const std::string& cls, int& obj_no);
int field_storage_set(int obj_no);
int field_storage_del(int obj_no);
// Common message on the object's tree (status of the look-up when it has none).
int field_storage_default(int obj_no, const std::string& message);
int set_pointer();
int del_pointer(int slot);

// output_file := the object's current name + ".edx" (format 1), ".grd" (grid)
// or ".cut" (cut). 0, or 1 after "Illegal class.".
int field_storage_data_default_file_name(FieldStorageRecord& record);
int field_storage_default_file_name(int slot);
// Codes of stored_field into record, then the kind's field points (one cut).
int field_storage_info(int obj_no, fieldlib::field_type& record);

FieldStorageRecord* field_storage_record_of(int obj_no, int& slot);
FieldStorageRecord* field_storage_record_at(int slot);
int field_storage_max_pointers();
void field_storage_reset_records();  // frees every record (a new run, tests)

}  // namespace vexil::fieldout
