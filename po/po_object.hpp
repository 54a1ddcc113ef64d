// po/po_object.hpp — the po kind (level-3 class `po` of the source kind
// `current`): its record `po_class_data`, the message, create, delete and set
// handlers, and the two entries of the computation (the set-up of the
// integration points and the get-currents run), reached through the current
// class only.
//
// Main thread only.
#pragma once
#include <string>
#include <vector>

namespace vexil::po {

inline constexpr int kMethodPo = 1;
inline constexpr int kMethodPtd = 2;
inline constexpr int kMethodPoPlusPtd = 3;

struct PoClassData {
  // PO grid counts, two per face of the face list: po_counts[2 f], po_counts[2 f + 1].
  std::vector<int> po_counts = std::vector<int>(2, 0);
  int normal_count = 1;
  std::string face_kind;              // "standard" (or "general"), set by each run
  bool special_materials = false;
  bool auto_conv_flag = false;
  int n_ptd_edges = 0;
  bool all_edges = true;
  int total_ptd_points = 0;
  std::vector<int> edge_list;
  std::vector<int> ptd_counts;
  std::vector<std::string> edge_kinds;
  int n_ptd_gaps = 0;
  int po_count(int face, int dim) const { return po_counts[2 * face + dim]; }  // 0-based
};

// Refuses every word: "Illegal message" for the PO classes of objects, else "Illegal class name".
int po_message(int obj_no, const std::string& text, const std::string& cls,
               const std::string& message);
int po_create(int slot);
int po_del(int slot);
int po_set(int slot);
// Rebuilds the po data from the attributes and the scatterer.
int po_get_cur_init(int slot);
// Computes and writes the object's currents for the listed sources.
int po_get_currents(int slot, int n_sources, const std::vector<int>& sources, bool trial = false);

// Old-generation check: the old class name under which the object file being
// read named the object ("standard_po" ...), empty when it was not read so.
std::string po_old_generation_class(int obj_no);

}  // namespace vexil::po
