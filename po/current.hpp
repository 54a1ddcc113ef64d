// po/current.hpp — the class module of the source kind `current`: the record
// of a current object, its create / delete / set with their hand-over to the
// po kind, the commands "get_currents" and "get_composite_currents", the
// single entry through which currents are computed, the re-initialisation
// check on the logical clock, and the flag that tells the field computation
// that currents were written.
//
// Main thread only: the records, the flag and the command state are not locked.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sources/current_kind.hpp"

namespace vexil::po {

struct PoClassData;  // po/po_object.hpp

// Indexes of the header-warning tasks of a current record.
inline constexpr int kWarnName = 0;
inline constexpr int kWarnVersion = 1;
inline constexpr int kWarnFrequency = 2;
inline constexpr int kWarnBeam = 3;

struct CurrentRecord {
  int obj_no = 0;
  int scatterer = 0;              // scatterer analysed, 0 none
  int data_kind = 1;              // 1 currents file, 2 plane-wave expansion file
  int method = 0;                 // 1 po, 2 ptd, 3 po_plus_ptd
  int ptd_part = 0;               // 0 edges and gaps, 1 edges only, 2 gaps only
  int face_count = 1;
  bool default_faces = true;
  std::vector<int> face_list{0};
  std::string currents_file = " ";  // blank: the computation picks a temporary name
  int init_time = -2;             // logical clock at the last initialisation
  int listing_task = 0;
  int method_check_task = 0;
  std::array<int, 4> header_warning_tasks{};  // kWarnName .. kWarnBeam
  bool incident_power = true;
  std::unique_ptr<PoClassData> po_data;
  CurrentRecord();
  ~CurrentRecord();
};

// True whenever currents were written or a po object completed its input;
// cleared by the field of stored currents.
extern bool new_currents;

// Message words beyond create, delete, set and the common messages.
int current_message(int obj_no, const std::string& name, const std::string& cls,
                    const std::string& message);
int current_create(int obj_no, int slot);
int current_del(int obj_no, int slot);
int current_set(int obj_no, int slot);
int get_currents(int obj_no, const std::string& name, const std::string& cls);
int get_composite_currents(int obj_no, const std::string& name, const std::string& cls);
// Computes and stores the currents of the object for the listed sources.
int current_get_currents(int obj_no, int n_sources, const std::vector<int>& sources,
                         bool quiet = false);
// Re-initialises the po data when the object or anything it references changed.
int current_init(int obj_no);
// Scatterer objects the object's scatterer stands for.
int current_scatterers(int obj_no, std::vector<int>& list);

// Record of a source slot / of an object; nullptr when it has none.
CurrentRecord* current_record_at(int slot);
CurrentRecord* current_record_of(int obj_no, int& slot);
void current_reset_records();  // every record freed, flags and command state cleared (tests)

// The routines the source class calls for the current kind.
sources::CurrentKindRoutines current_kind_routines();

}  // namespace vexil::po
