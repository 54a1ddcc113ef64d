// po/po_object.cpp — the po kind: po_class_data, the refusal of messages, the
// create / delete with the level-4 class test, and the attribute "method".
#include "po/po_object.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>


#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/output_file_summary.hpp"
#include "core/own_files.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "objman/obj_table.hpp"
#include "po/block_timer_guard.hpp"
#include "po/current_file.hpp"
#include "po/get_currents_run.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/sample_closeness.hpp"
#include "scatterers/reflector_limits.hpp"
#include "sources/source_interface.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_setters.hpp"
#include "objman/class_levels.hpp"
#include "objman/om_error.hpp"
#include "po/current.hpp"
#include "po/standard_po.hpp"
#include "sources/old_generation.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kSingleFace = "po_single_face_scatterer";

void fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
}

// The source record and current record of a slot; false when either is missing.
bool records_of(int slot, sources::SourceRecord*& source, CurrentRecord*& current) {
  source = sources::source_record_at(slot);
  current = current_record_at(slot);
  return source != nullptr && current != nullptr;
}

std::string level4(const sources::SourceRecord& source) {
  return source.n_levels >= 4 ? source.class_path[3] : std::string();
}

// Method derived from the point counts (objects read under an old class name).
int derived_method(const CurrentRecord& current, const PoClassData& data) {
  int po_max = 0;
  for (int f = 0; f < current.face_count && 2 * f + 1 < static_cast<int>(data.po_counts.size()); ++f) {
    po_max = std::max({po_max, data.po_count(f, 0), data.po_count(f, 1)});
  }
  const bool po = current.face_count >= 1 && po_max >= 1;
  int ptd_max = 0;
  for (int c : data.ptd_counts) ptd_max = std::max(ptd_max, c);
  const bool ptd = data.n_ptd_edges >= 1 && ptd_max >= 1;
  if (po && !ptd) return kMethodPo;
  if (ptd && !po) return kMethodPtd;
  return kMethodPoPlusPtd;
}

const char* method_word(int method) {
  switch (method) {
    case kMethodPo:
      return "po";
    case kMethodPtd:
      return "ptd";
    default:
      return "po_plus_ptd";
  }
}

// Old class name of a level-4 class read under the old generation.
std::string old_name_of(const std::string& cls) {
  if (cls == kSingleFace) return "standard_po";
  if (cls == "po_aperture_in_screen") return "babinet_po";
  if (cls == "po_polygonal_struts") return "polygonal_struts_po";
  return std::string();
}

}  // namespace

std::string po_old_generation_class(int obj_no) {
  bool old = false;
  sources::vexil8_patch_2(2, obj_no, " ", "check", &old);
  if (!old) return std::string();
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return std::string();
  return old_name_of(core::to_lower(core::trim(cls)));
}

int po_message(int obj_no, const std::string& text, const std::string& cls,
               const std::string& message) {
  (void)text;
  (void)message;
  std::string name;
  const bool found = objman::get_level_name(cls, 4, name) == 0;
  name = core::trim(name);
  if (found && (name == kSingleFace || name == "po_multi_face_scatterer")) {
    fatal(obj_no, "PO_MESSAGE", "Illegal message");
  } else {
    fatal(obj_no, "PO_MESSAGE", "Illegal class name");
  }
  return 1;
}

int po_create(int slot) {
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  if (!records_of(slot, source, current)) {
    fatal(source != nullptr ? source->obj_no : 0, "PO_CREATE", "Not able to allocate class data");
    return 1;
  }
  current->po_data = std::make_unique<PoClassData>();
  current->method = kMethodPoPlusPtd;
  if (level4(*source) != kSingleFace) {
    fatal(source->obj_no, "PO_CREATE", "Illegal class name");
    return 1;
  }
  if (standard_po_create(slot) != 0) {
    fatal(source->obj_no, "PO_CREATE", "Error returned from subroutine");
    return 1;
  }
  return 0;
}

int po_del(int slot) {
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  if (!records_of(slot, source, current)) {
    fatal(source != nullptr ? source->obj_no : 0, "PO_DEL", "Not able to deallocate class data");
    return 1;
  }
  if (level4(*source) != kSingleFace) {
    fatal(source->obj_no, "PO_DEL", "Illegal class name");
    return 1;
  }
  standard_po_del();
  if (!current->po_data) {
    fatal(source->obj_no, "PO_DEL", "Not able to deallocate class data");
    return 1;
  }
  current->po_data.reset();
  return 0;
}

int po_set(int slot) {
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  if (!records_of(slot, source, current) || !current->po_data) {
    fatal(source != nullptr ? source->obj_no : 0, "PO_SET", "Illegal class name");
    return 1;
  }
  const int obj_no = source->obj_no;
  auto fail = [obj_no](const std::string& text) {
    fatal(obj_no, "PO_SET", text);
    return 1;
  };
  const std::string cls = source->class_path.empty() ? std::string() : source->class_path.back();
  std::string old_class;
  if (cls == kSingleFace || cls == "po_aperture_in_screen" || cls == "po_polygonal_struts") {
    old_class = po_old_generation_class(obj_no);
  }
  const bool old_generation = !old_class.empty();
  objio::object_structure& tree = source->attributes;
  if (cls != "strut_analysis_circ_cross" && cls != "po_lens" && objio::is_defined(tree, "method")) {
    if (old_generation) {
      objman::error_mess_add_lines = {
          "The attribute can only be used in the new class '" + cls + "'.", "ACTION:",
          "Remove the attribute from the kob-file, OR ", "update the class name in the kob-file."};
      return fail("Illegal attribute 'method' in the VEXIL8-class '" + old_name_of(cls) + "'.");
    }
    double unused = 0.0;
    std::string value;
    if (objio::get_gen_att(tree, "method", unused, value, 32) != 0) {
      return fail("Error returned from subroutine");
    }
    value = core::trim(value);
    if (value.size() > 32) value.resize(32);
    core::write_log(" Method : " + value);
    const std::string lower = core::to_lower(value);
    if (lower == "po") {
      current->method = kMethodPo;
    } else if (lower == "ptd") {
      current->method = kMethodPtd;
    } else if (lower == "po_plus_ptd") {
      current->method = kMethodPoPlusPtd;
    } else {
      return fail("Invalid specification of attribute method");
    }
  }
  if (source->n_levels < 4) return fail("Illegal class name");
  if (level4(*source) != kSingleFace) return fail("Illegal class name");
  std::string reason;
  if (standard_po_set(slot, old_generation, reason) != 0) {
    return fail(reason);  // the level-4 routine's text once more, under this routine's tag
  }
  if (!old_generation) return 0;
  current->method = derived_method(*current, *current->po_data);
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0) return fail("Illegal class name");
  int put_status = 0;
  if (objio::put_gen_att(core::trim(name), tree, "method", 0.0, method_word(current->method),
                         put_status) != 0 || put_status != 0) {
    return fail("Error returned from subroutine");
  }
  return 0;
}

int po_get_cur_init(int slot) {
  sources::SourceRecord* source = sources::source_record_at(slot);
  CurrentRecord* current = current_record_at(slot);
  const int obj_no = source != nullptr ? source->obj_no : 0;
  auto fail = [obj_no](const std::string& text) {
    fatal(obj_no, "PO_GET_CUR_INIT", text);
    return 1;
  };
  if (source == nullptr || current == nullptr || source->n_levels < 3 || source->class_path[2] != "po") {
    return fail("Illegal class name");
  }
  if (source->n_levels < 4) return fail("Not able to initialize data for PO calculation.");
  if (level4(*source) == kSingleFace && standard_po_get_cur_init(slot) != 0) {
    return fail("Error in subroutine");
  }
  if (current->po_data && current->po_data->n_ptd_gaps >= 1 && current->po_data->normal_count != 1) {
    return fail("Gap-calculation is only allowed for open scatterers");
  }
  return 0;
}

namespace {

constexpr const char* kRunTag = "PO_GET_CURRENTS";

int run_fatal(int obj_no, const std::string& text) {
  fatal(obj_no, kRunTag, text);
  return 1;
}

// PTD refused or dropped where the scatterer's materials or serrations do not allow it.
int check_ptd_allowed(CurrentsRun& run, int ptd_max) {
  const int obj_no = run.obj_no;
  CurrentRecord& cur = *run.current;
  const PoClassData& data = *run.po_data;
  if (data.n_ptd_edges >= 1 && data.special_materials && ptd_max >= 1) {
    if (cur.method == kMethodPtd) {
      return run_fatal(obj_no, "PTD is not allowed when special materials are present on the scatterer");
    }
    if (cur.method == kMethodPoPlusPtd) {
      objman::om_error(obj_no, kRunTag, "WARNING",
                       "PTD is not allowed when special materials are present on the scatterer, only PO is used.");
      cur.method = kMethodPo;
    }
  }
  if (data.n_ptd_edges >= 1 && ptd_max >= 1 && scatterers::reflector_any_serrations(cur.scatterer)) {
    return run_fatal(obj_no, "PTD is not allowed when the reflector has serrations");
  }
  return 0;
}

// The run's set, with the header the file gets.
void begin_set(const CurrentsRun& run, const CurFile& cf) {
  CurrentsWork& w = currents_work();
  CurrentSet& set = w.set;
  set = CurrentSet{};
  set.obj_no = run.obj_no;
  objman::om_get_name(run.obj_no, set.name);
  set.name = core::trim_right(set.name);
  set.file = core::temp_file_key(w.target);
  set.init_time = run.current->init_time;
  set.n_freq = cf.n_freq;
  set.n_beams = cf.n_beams;
  auto first = [](const std::vector<int>& list, int n) {
    return std::vector<int>(list.begin(), list.begin() + std::min<std::size_t>(list.size(), static_cast<std::size_t>(std::max(n, 0))));
  };
  set.face_nos = first(cf.face_nos, cf.n_po_faces);
  set.edge_nos = first(cf.edge_nos, cf.n_ptd_edges);
  set.gap_nos = first(cf.gap_nos, cf.n_ptd_gaps);
  set.wave_nos = cf.wave_nos;
  set.beam_names = run.source->beam_names;
  set.beams.assign(static_cast<std::size_t>(std::max(cf.n_freq, 0)) * static_cast<std::size_t>(std::max(cf.n_beams, 0)),
                   BeamCurrents{});
}

int run_body(CurrentsRun& run) {
  const int obj_no = run.obj_no;
  CurrentsWork& w = currents_work();
  CurrentRecord& cur = *run.current;
  PoClassData& data = *run.po_data;
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return run_fatal(obj_no, "Illegal class name");
  run.object_class = core::trim(cls);
  new_currents = true;
  if (!w.allocated) {
    fieldlib::field_type_allocate(w.record, kSizePo, true);
    w.record.e.clear();
    w.record.e_h = 2;
    w.allocated = true;
  }
  w.record.near_far_flag = 1;
  w.record.n_aux = 1;
  w.record.reset = 0;
  run.scatterer_class = " ";
  if (cur.scatterer >= 1) {
    std::string scls;
    if (objman::om_get_class(cur.scatterer, scls) != 0) return run_fatal(obj_no, "Illegal class name");
    run.scatterer_class = core::trim(scls);
  }
  const std::string class4 = level4(*run.source);
  int ptd_max = 0;
  for (int c : data.ptd_counts) ptd_max = std::max(ptd_max, c);
  if (check_ptd_allowed(run, ptd_max) != 0) return 1;
  // Points to compute?
  int po_max = 0;
  for (int f = 0; f < cur.face_count && 2 * f + 1 < static_cast<int>(data.po_counts.size()); ++f) {
    po_max = std::max({po_max, data.po_count(f, 0), data.po_count(f, 1)});
  }
  const bool po_points = (cur.method == kMethodPo || cur.method == kMethodPoPlusPtd) && cur.face_count >= 1 && po_max >= 1;
  const bool ptd_points = (cur.method == kMethodPtd || cur.method == kMethodPoPlusPtd) &&
                          (cur.ptd_part == 0 || cur.ptd_part == 1) && data.n_ptd_edges >= 1 && ptd_max >= 1;
  if (!run.trial && !po_points && !ptd_points) {
    objman::error_mess_add_lines = {"Please enable the automatic convergence procedure in the Get Currents",
                                    "command or check if the source produces zero field everywhere."};
    objman::om_error(obj_no, kRunTag, "WARNING", "No currents calculated (The number of PO/PTD points is zero).");
  }
  run.global_frame = run.source->coor_sys == 0;
  if (!run.global_frame && basic::coor_global(run.source->coor_sys, run.frame) != 0) {
    return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
  }
  if (input_source_info(run) != 0) return 1;
  int status = 0;
  run.n_freq = basic::freq_n(run.freq_obj, status);
  if (status != 0 || run.n_freq < 0) return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
  CurFile& cf = w.cf;
  cf = CurFile{};
  cf.wave_nos.assign(static_cast<std::size_t>(run.n_freq), 0.0);
  for (int i = 1; i <= run.n_freq; ++i) {
    cf.wave_nos[static_cast<std::size_t>(i - 1)] = basic::wavenum_val(run.freq_obj, i, status);
    if (status != 0) return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
  }
  cf.write_flag = true;
  cf.n_freq = run.n_freq;
  cf.n_beams = run.n_beams;
  cf.face_nos.assign(cur.face_list.begin(), cur.face_list.begin() + std::min<std::size_t>(cur.face_list.size(),
                                                                                            static_cast<std::size_t>(std::max(cur.face_count, 0))));
  cf.edge_nos = data.edge_list;
  cf.gap_nos.assign(static_cast<std::size_t>(std::max(data.n_ptd_gaps, 0)), 0);
  const bool po_method = cur.method == kMethodPo || cur.method == kMethodPoPlusPtd;
  const bool ptd_method = cur.method == kMethodPtd || cur.method == kMethodPoPlusPtd;
  cf.n_po_faces = po_method ? cur.face_count : 0;
  cf.n_ptd_edges = ptd_method && (cur.ptd_part == 0 || cur.ptd_part == 1) ? data.n_ptd_edges : 0;
  cf.n_ptd_gaps = ptd_method && (cur.ptd_part == 0 || cur.ptd_part == 2) ? data.n_ptd_gaps : 0;
  begin_set(run, cf);
  w.keep = true;
  w.set_bytes = 0;
  // A trial's currents stay in memory: its file is opened only when they leave it.
  if (!run.trial && currents_open_file(run) != 0) {
    return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
  }
  if (cf.n_po_faces >= 1) {
    w.incident_power_faces.assign(static_cast<std::size_t>(run.n_freq) * run.n_beams * cf.n_po_faces, 0.0);
    run.incident_power = false;
  }
  if (!run.trial) core::task_write();
  core::time_concat_dyn_out_short(run.n_freq, "$ No. of frequencies:");
  data.face_kind = class4 == "po_general" ? "general" : "standard";
  for (int i = 1; i <= run.n_freq; ++i) {
    BlockTimerGuard freq_block(1, i, run.n_freq, "Freq.");
    run.freq_index = i;
    run.k = cf.wave_nos[static_cast<std::size_t>(i - 1)];
    w.record.wave_number = run.k;
    run.power_norm = run.k * run.k / core::kFourPi;
    core::time_concat_dyn_out_short(run.n_beams, "$ No. of beams: ");
    for (int j = 1; j <= run.n_beams; ++j) {
      BlockTimerGuard beam_block(1, j, run.n_beams, "Beams");
      run.beam_index = j;
      for (int s = 0; s < run.n_sources; ++s) {
        if (!w.ray_output[static_cast<std::size_t>(s)]) continue;
        w.n_rays[static_cast<std::size_t>(s)] = 0;
        if (sources::get_no_rays(run.sources[static_cast<std::size_t>(s)], i, j, w.n_rays[static_cast<std::size_t>(s)]) != 0) {
          return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
        }
      }
      if (po_method && cf.n_po_faces != 0) {
        BlockTimerGuard faces_block(1, 1, 1, "PO faces");
        run.grid_kind = class4 == "po_general" ? "general" : "face";
        if (po_surface_currents(run) != 0) return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
      }
      if (ptd_method && cf.n_ptd_edges >= 1 && core::this_cpu == 0) {
        run.ptd_kind = "edge";
        if (ptd(run) != 0) return run_fatal(obj_no, "Error in subroutine. Not able to get currents");
      }
    }
  }
  core::time_end();
  if (run.incident_power) write_incident_power(run, run.n_freq, run.n_beams, cf.n_po_faces, cf.n_ptd_gaps);
  w.incident_power_faces.assign(1, 0.0);
  return 0;
}

// Watches, for the currents computed for good, how close the points of the
// object come to the samples of stored currents that light them; the watch
// ends with the run, on every path.
class ClosenessWatchGuard {
 public:
  explicit ClosenessWatchGuard(bool on) : on_(on) {
    if (on_) closeness_watch_begin();
  }
  ~ClosenessWatchGuard() {
    if (on_) closeness_watch_end();
  }
  ClosenessWatchGuard(const ClosenessWatchGuard&) = delete;
  ClosenessWatchGuard& operator=(const ClosenessWatchGuard&) = delete;
  std::vector<int> end() {
    if (!on_) return {};
    on_ = false;
    return closeness_watch_end();
  }

 private:
  bool on_;
};

// One WARNING for each source whose currents lie within a fraction of their
// sample spacing of points of the object: the point-sampled near field there
// is no integral, so the currents near where the two meet may be off, and
// only another grid shows how much.
void warn_close_sources(int obj_no, const std::vector<int>& close) {
  std::string lit;
  if (objman::om_get_name(obj_no, lit) != 0) lit.clear();
  lit = core::trim(lit);
  for (int source : close) {
    std::string name;
    if (objman::om_get_name(source, name) != 0) name.clear();
    name = core::trim(name);
    objman::error_mess_add_lines = {"within a quarter of their sample spacing, where their field is point-sampled.",
                                    "The result near where " + name + " and " + lit + " meet may be off;",
                                    "another grid (another frequency list) shows how much."};
    objman::om_error(obj_no, kRunTag, "WARNING",
                     "The currents of " + name + " lie too close to points of " + lit + ":");
  }
}

}  // namespace

int po_get_currents(int slot, int n_sources, const std::vector<int>& sources, bool trial) {
  CurrentsRun run;
  run.slot = slot;
  run.source = sources::source_record_at(slot);
  run.current = current_record_at(slot);
  run.obj_no = run.source != nullptr ? run.source->obj_no : 0;
  if (run.source == nullptr || run.current == nullptr || !run.current->po_data ||
      run.source->n_levels < 3 || run.source->class_path[2] != "po") {
    return run_fatal(run.obj_no, "Illegal class name");
  }
  run.po_data = run.current->po_data.get();
  run.n_sources = std::max(0, std::min(n_sources, static_cast<int>(sources.size())));
  run.sources.assign(sources.begin(), sources.begin() + run.n_sources);
  run.trial = trial;
  run.power_requested = !trial;  // every run that is not a convergence trial reports its power
  CurrentRecord& cur = *run.current;
  // A blank name: a temporary file, created exclusively, so no file of the user is reused.
  // So too a temporary name whose file is no longer the run's (removed, or
  // replaced by a link, a pipe or another file): what stands there now is
  // left alone, and the new file is the run's, removed at its end.
  core::signal_sync_temp_files();
  if (core::trim(cur.currents_file).empty() ||
      (core::t_file_name_handed_out(cur.currents_file) &&
       !core::is_t_file_name(core::temp_file_path(cur.currents_file)))) {
    std::string name;
    if (core::get_t_file_name(name, false) != 0) {
      objman::error_mess_add_lines = {"No temporary file for the currents: " + core::t_file_name_error_text(errno)};
      return run_fatal(run.obj_no, "Error in subroutine. Not able to get currents");
    }
    cur.currents_file = name;
  }
  // The run's temporary file by its full path: it is written and put in place
  // where it was made, wherever the working folder is now.
  const std::string target = core::temp_file_path(cur.currents_file);
  CurrentsWork& w = currents_work();
  w.target = target;
  w.file_open = false;
  w.partial_made = false;
  w.keep = false;
  current_set_forget();
  ClosenessWatchGuard watch(!trial);
  int status = run_body(run);
  const std::vector<int> close = watch.end();
  // The arrays of the forgotten set that the run's blocks did not take.
  current_set_free_reusable();
  CurFile& cf = w.cf;
  const bool file_open = w.file_open;
  if (file_open) {
    // The close writes the buffer's tail: a disk that fills there, or any
    // write that failed on the way, leaves the file short.
    int error = core::kal_flush(cf.unit_write);
    if (error == 0) error = core::kal_write_error(cf.unit_write);
    if (core::kal_close(cf.unit_write) != 0 && error == 0) error = EIO;
    cf.unit_write = 0;
    if (error != 0 && status == 0) status = run_fatal(run.obj_no, "Not able to write currents to file");
  }
  w.file_open = false;
  cf.wave_nos.clear();
  const std::string partial = currents_partial_name(target);
  const bool partial_made = w.partial_made;
  w.partial_made = false;
  if (status != 0) {
    w.set = CurrentSet{};
    w.keep = false;
    // Removed only while it is the file this run made; its record ends.
    if (partial_made) core::own_file_remove(partial);
    return 1;
  }
  // The set stays in memory for the field of the stored currents while it fit
  // the budget, with the stamp of the file it stands for.
  auto keep_set = [&w, &target]() {
    if (w.keep) {
      w.set.file_stamp = current_file_stamp(target);
      current_set_keep(std::move(w.set));
    }
    w.set = CurrentSet{};
    w.keep = false;
  };
  if (!file_open) {  // a trial whose currents never left memory
    keep_set();
    return 0;
  }
  // The finished file takes the target's name (never a copy: that would hold
  // the currents twice on disk for a moment). A temporary name takes the new
  // file's identity, by which the end of the run deletes it.
  // The rename replaces the name itself: a link there is replaced, not written through.
  // An entry put under the partial name meanwhile is not the file written: the
  // rename refuses it. Either way the partial file's record ends here.
  if (core::own_file_rename(partial, target) != 0) {
    core::own_file_remove(partial);  // while it is ours: the old file stays as it was
    w.set = CurrentSet{};
    w.keep = false;
    return run_fatal(run.obj_no, "Error in opening file for writing: " + target);
  }
  keep_set();
  warn_close_sources(run.obj_no, close);
  if (!trial && core::write_output_file_summary()) {
    core::add_to_output_file_summary(core::ofs_currents_standard, core::ofs_bin, run.obj_no, target);
  }
  return 0;
}

}  // namespace vexil::po
