// po/get_currents_run.hpp — one get-currents run of a PO object: the run
// context shared by its steps, the input-source step, the surface-current
// step over the faces' PO grids, and the incident-power table with the
// spill-over. The driver itself is po_get_currents (po/po_object.hpp).
//
// Main thread only; the data kept between runs makes a run non-reentrant.
#pragma once
#include <sys/types.h>

#include <array>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"
#include "po/current.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "sources/source.hpp"

namespace vexil::po {

// Largest number of points of one PO partition.
inline constexpr int kSizePo = 10000;

struct CurrentsRun {
  int slot = 0;
  int obj_no = 0;
  int n_sources = 0;
  std::vector<int> sources;
  int status = 0;
  bool trial = false;             // a trial of the automatic convergence
  int freq_obj = 0;
  int n_freq = 0;
  int n_beams = 0;
  int freq_index = 0, beam_index = 0, source_index = 0;
  double k = 0.0;
  double power_norm = 0.0;        // k^2 / (4 pi)
  bool global_frame = true;
  core::Frame frame;
  std::string scatterer_class = " ";
  std::string object_class;
  std::string grid_kind = "face";
  std::string ptd_kind = "edge";
  bool incident_power = false;    // a face power was stored
  bool power_requested = false;
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  PoClassData* po_data = nullptr;
};

// Data kept from one run to the next.
struct CurrentsWork {
  bool allocated = false;
  fieldlib::field_type record;
  CurFile cf;
  std::vector<bool> ray_output;
  std::vector<int> n_rays;
  std::vector<double> incident_power_faces{0.0};  // (frequency, beam, face), face fastest
  std::vector<double> power_scratch;
  // One pass of the surface currents: where each partition starts in the
  // record (and where the last ends), and the partitions' blocks.
  std::vector<int> pass_offsets;
  std::vector<FaceBlock> pass_blocks;
  // The file bytes of a pass, two sets: one is written while the next pass fills the other.
  std::array<std::vector<std::string>, 2> pass_bytes;
  // The run's currents as a set while they fit the memory budget (keep), and
  // the partial file once it is open (a trial opens it only when its set
  // leaves memory).
  CurrentSet set;
  bool keep = false;
  std::size_t set_bytes = 0;
  bool file_open = false;
  // This run created the partial file; its identity is kept with the run's
  // files (core/signal_handling), so that a file put under its name meanwhile
  // is never removed nor put in the target's place.
  bool partial_made = false;
  std::string target;  // the object's file; the partial file lies beside it
};
CurrentsWork& currents_work();

// The file a run writes beside its target, put in its place only when the run succeeded.
std::string currents_partial_name(const std::string& target);
// Creates the partial file (exclusively: an entry of that name, a link or a
// pipe, is never written through), opens it and writes the run's header (cf).
// 0, or 1 after a FATAL.
int currents_open_file(CurrentsRun& run);
// The run's currents leave memory: the file is opened when it is not yet and
// given what the set holds, in file order; the set is dropped.
int currents_leave_memory(CurrentsRun& run);
// A face header, a block of that face, a whole edge of the run's frequency and
// beam: written to the open file, and kept in the set while it fits the budget.
int currents_store_face(CurrentsRun& run, const FaceCurrents& face);
int currents_store_block(CurrentsRun& run, FaceBlock&& block);
// The set's part alone: a block whose bytes the caller writes to the open file itself.
int currents_keep_block(CurrentsRun& run, FaceBlock&& block);
int currents_store_edge(CurrentsRun& run, EdgeCurrents&& edge);

// Sources of the run: frequency object and beams, beam names into the object,
// ray flags. 0, or 1 after a FATAL from "INPUT_SOURCE_INFO".
int input_source_info(CurrentsRun& run);
// PO surface currents of every face for the run's frequency and beam, written as
// face blocks. 0, or 1 after a FATAL from "PO".
int po_surface_currents(CurrentsRun& run);
// The table of powers hitting the scatterer and the spill-over lines.
void write_incident_power(const CurrentsRun& run, int n_freq, int n_beams, int n_faces, int n_gaps);

}  // namespace vexil::po
