// scatterers/scatterer.hpp — the class module of `scatterer`, the root class of
// the scattering bodies (class path scatterer -> single_face_scatterer ->
// reflector or plate ...): the scatterer record and its record store, the
// message routine with create, delete and set, and the small queries (faces,
// edges, bodies, coordinate system, hole flag, counts, update times).
// Every operation looks the object up here and hands the call down one level
// (single_face_scat.hpp); each level reports its own failure.
//
// Main thread only: the records, the current record and the message buffer are
// module state without locks.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "objio/attribute_tree.hpp"

namespace vexil::scatterers {

struct ReflectorRecord;  // scatterers/reflector.hpp
struct PlateRecord;      // scatterers/plate.hpp

// Kind data of the single-face level: only the pointer of the object's own
// level-3 kind is set.
struct SingleFaceRecord {
  std::unique_ptr<ReflectorRecord> reflector;
  std::unique_ptr<PlateRecord> plate;
  SingleFaceRecord();
  ~SingleFaceRecord();
};

// One per-face entry of electrical properties (no kind of this system makes one).
struct FaceProperty {
  int key = 0;  // > 0 when the entry holds data
  std::vector<double> values;
};

struct ScattererRecord {
  bool hole = false;                 // a centre hole is given
  int coor_sys = 0;                  // object number of its coordinate system, 0 global
  int n_faces_prop = 0;              // faces with electrical properties
  std::vector<FaceProperty> faces_prop;
  std::unique_ptr<SingleFaceRecord> kind_data;
  double tolerance = 1e-12;          // 1e-12 times the largest side of the box
  std::array<double, 6> box{};       // xmin, xmax, ymin, ymax, zmin, zmax (own frame, metres)
  bool limits_valid = false;
  int limits_time = -1;              // logical clock of the box computation
  int obj_no = 0;
  int n_levels = 0;
  std::vector<int> kind_codes;       // element k: kind code of class level k + 2
  bool complete = false;
  std::vector<std::string> class_path;  // lower case, "scatterer" first
  objio::object_structure attributes;
};

// ---- class module ---------------------------------------------------------------
// "create", "delete", "set", the common messages ("default"); other words go to
// the kind levels. 0, or 1 after the reports of every level.
int scatterer_message(int obj_no, const std::string& message);
int scatterer_create(const std::string& name, const std::string& cls, int& obj_no);
int scatterer_del(int obj_no, const std::string& name, const std::string& cls);
int scatterer_set(int obj_no, const std::string& name, const std::string& cls);
int scatterer_default(int obj_no, const std::string& name, const std::string& cls,
                      const std::string& message);

// ---- small queries (count with status out) -------------------------------------------
int no_faces(int obj_no, int& status);
int no_edges(int obj_no, int& status);   // 0 for a class path without a kind
int no_bodies(int obj_no, int& status);
int get_n_faces_prop(int obj_no, int& count);
int get_faces_prop(int obj_no, int face, int& count, std::vector<FaceProperty>& list);
// The record's coordinate system; with global also its global frame. slot > 0
// skips the registry look-up; skip_kind_check skips the level-2 test.
int scatterer_coor_sys(int obj_no, int& coor_sys, core::Frame* global = nullptr, int slot = 0,
                       bool skip_kind_check = false);
// The single objects behind the scatterer: a single-face scatterer stands for itself.
int scatterer_expand_object_numbers(int obj_no, std::vector<int>& list);
// Numbers of the named scatterers ("all": every created one, appended to the
// count already held); the list is made to hold count entries.
int scatterer_obj_numbers(const std::vector<std::string>& names, std::vector<int>& list,
                          int& count);
bool scatterer_hole(int obj_no, int& status);
int number_of_scatterers();              // the created scatterers
// Latest update time over all scatterers and what they reference (also deletes).
int scatterer_upd_time(int& status);
int scatterer_upd_time_ext(int& status);

// ---- module state used by the kinds ------------------------------------------------
void set_advanced_mesh(bool on);
bool advanced_mesh();
ScattererRecord* scatterer_record(int slot);                      // nullptr when unused
ScattererRecord* scatterer_object_record(int obj_no, int& slot);  // nullptr without a record
int scatterer_max_pointers();
void scatterer_reset_records();  // frees every record (tests)

}  // namespace vexil::scatterers
