// po/current_field.cpp — copy phase and integration phase of the field of
// stored currents.
#include "po/current_field.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/loop_errors.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"
#include "objman/om_error.hpp"
#include "po/block_timer_guard.hpp"
#include "po/cur_int.hpp"
#include "po/current.hpp"
#include "po/current_file.hpp"
#include "po/po_object.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kTag = "CURRENT_FIELD";
constexpr int kSizeCur = 10000;

struct FieldState {
  bool initialised = false;
  int u_sc = 0;
  std::string sc_name;
  CurFile cf;
  fieldlib::field_type cur_data;
  std::vector<std::int64_t> n_cur_tot{0};
  // Keys of the copy in the scratch file; 0 while no complete copy exists.
  int last_obj = 0, last_freq = 0, last_beam = 0;
  int copies = 0;
  double ak = 0.0;  // wave number of the copied frequency
};
FieldState st;

int fail(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, kTag, text);
  return 1;
}

// A fresh, empty scratch file of its own name in the temporary folder.
bool open_scratch() {
  if (st.u_sc > 0) core::kal_close(st.u_sc, true);
  st.u_sc = 0;
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/vexil_currents_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  ::close(fd);
  st.sc_name = buf.data();
  int unit = 0, status = 0;
  core::kal_open_read_write(st.sc_name, "unformatted", "UNKNOWN", unit, status);
  if (status != 0) {
    std::filesystem::remove(st.sc_name);
    return false;
  }
  st.u_sc = unit;
  // Unnamed from now on: the file goes when it is closed or the run ends.
  std::filesystem::remove(st.sc_name);
  st.sc_name.clear();
  return true;
}

std::string i10(long long v) { return core::trim(core::fmt_i(v, 10)); }

void check_method(int obj_no, CurrentRecord& cur, int task, int n_faces, int n_edges, int n_gaps) {
  const int n_ptd = n_edges + n_gaps;
  const char* text = nullptr;
  auto ptd_part = [&]() -> const char* {
    if (cur.ptd_part == 1 && n_edges > 0 && n_gaps > 0) return "PTD-elements for gaps exist in the cur-file but are not used.";
    if (cur.ptd_part == 2 && n_gaps > 0 && n_edges > 0) return "PTD-elements for edges exist in the cur-file but are not used.";
    return nullptr;
  };
  if (cur.method == kMethodPoPlusPtd) {
    if (n_faces == 0 && n_ptd > 0) text = "Field from PO-currents requested but no PO-currents exist in the cur-file.";
    else if (n_faces > 0 && n_ptd == 0) text = "Field from PTD-elements requested but no PTD-elements exist in the cur-file.";
    else if (n_faces > 0 && n_ptd > 0) text = ptd_part();
  } else if (cur.method == kMethodPo) {
    if (n_faces > 0 && n_ptd > 0) text = "PTD-elements exist in the cur-file but are not used.";
  } else if (cur.method == kMethodPtd) {
    if (n_ptd > 0 && n_faces > 0) text = "PO-currents exist in the cur-file but are not used.";
    else if (n_ptd > 0) text = ptd_part();
  }
  if (text != nullptr) {
    objman::om_error(obj_no, "CHECK_METHOD", "WARNING", text);
    cur.method_check_task = task;
  }
}

// Grows the block record for a face of max_points with or without magnetic currents.
void fit_cur_data(int max_points, bool magnetic) {
  fieldlib::field_type& c = st.cur_data;
  if (max_points > c.capacity) {
    fieldlib::field_type_allocate(c, max_points, true);
    if (!magnetic) c.e.clear();
  }
  if (magnetic && static_cast<int>(c.e.size()) < c.capacity) {
    c.e.assign(static_cast<std::size_t>(c.capacity), core::CVec3{});
  }
}

int copy_phase(int obj_no, int slot, sources::SourceRecord& src, CurrentRecord& cur, int freq_index,
               int beam_index, bool listings_off, int task, double& ak) {
  int status = 0;
  const int n_freq = basic::freq_n(src.frequency, status);
  if (status != 0) return fail(obj_no, "Not able to obtain surface currents");
  if (freq_index < 1 || freq_index > n_freq) return fail(obj_no, "Invalid frequency No.");
  CurFile& cf = st.cf;
  cf = CurFile{};
  cf.wave_nos.assign(static_cast<std::size_t>(n_freq), 0.0);
  for (int i = 1; i <= n_freq; ++i) {
    cf.wave_nos[static_cast<std::size_t>(i - 1)] = basic::wavenum_val(src.frequency, i, status);
    if (status != 0) return fail(obj_no, "Not able to obtain surface currents");
  }
  cf.n_po_faces = cur.face_count;
  cf.face_nos = cur.face_list;
  if (cur.po_data) {
    cf.n_ptd_edges = cur.po_data->n_ptd_edges;
    cf.edge_nos = cur.po_data->edge_list;
    cf.n_ptd_gaps = cur.po_data->n_ptd_gaps;
  }
  cf.read_flag = true;
  cf.write_flag = false;
  cf.check_flag = true;
  cf.n_freq = n_freq;
  cf.n_beams = src.n_beams;
  if (current_file_header(obj_no, slot, cf, true) != 0) {
    return fail(obj_no, "Not able to obtain header information from file");
  }
  const int n_faces = cf.n_po_faces, n_edges = cf.n_ptd_edges, n_gaps = cf.n_ptd_gaps;
  const int n_ptd = n_edges + n_gaps;
  src.n_beams = cf.n_beams;
  auto close_file = [&]() {
    core::kal_close(cf.unit_read);
    cf.unit_read = 0;
  };
  bool listing = false;
  if (!listings_off && cur.listing_task < task) {
    core::write_log(" ");
    core::write_log((cur.data_kind == 2 ? " Name of plane wave expansion file: " : " Name of currents file: ") +
                    core::trim(cur.currents_file));
    core::write_log(" ");
    core::write_log(" Control values found in the file:");
    core::write_log("   No. of frequencies: " + i10(cf.n_freq));
    core::write_log("   No. of beams      : " + i10(cf.n_beams));
    if (cur.po_data) {
      core::write_log("   No. of faces      : " + i10(n_faces));
      core::write_log("   No. of edges      : " + i10(n_edges));
      core::write_log("   No. of gaps       : " + i10(n_gaps));
    } else {
      core::write_log("   No. of bodies     : " + i10(n_faces));
    }
    core::write_log(" ");
    listing = true;
    cur.listing_task = task;
  }
  if (static_cast<int>(st.n_cur_tot.size()) < n_faces) st.n_cur_tot.resize(static_cast<std::size_t>(n_faces));
  std::fill(st.n_cur_tot.begin(), st.n_cur_tot.end(), 0);
  if (!open_scratch()) {
    close_file();
    return fail(obj_no, "Could not open temporary file. Check TMP environment variable.");
  }
  cf.unit_write = st.u_sc;
  for (int i = 1; i <= cf.n_freq; ++i) {
    for (int j = 1; j <= cf.n_beams; ++j) {
      const bool wanted = i == freq_index && j == beam_index;
      cf.write_flag = wanted;
      if (wanted) {
        ak = cf.wave_nos[static_cast<std::size_t>(i - 1)];
        cf.copied_faces = cf.copied_edges = cf.copied_gaps = 0;
        if (cur.method_check_task < task) check_method(obj_no, cur, task, n_faces, n_edges, n_gaps);
      }
      if (listing) cur_file_write_frequencies(cf.wave_nos, i, i, 2);
      for (int f = 1; f <= n_faces; ++f) {
        if (wanted) cf.write_flag = !cf.skip_face[static_cast<std::size_t>(f - 1)];
        cf.block_mode = 1;
        if (current_file_surf(obj_no, cf, st.cur_data) != 0) {
          close_file();
          return fail(obj_no, "Not able to obtain surface currents");
        }
        if (cf.write_flag) ++cf.copied_faces;
        if (listing && cf.version >= kVersion90) {
          if (f == 1) {
            core::write_log(cur.data_kind == 2 ? "   Face No.  n_theta     n_phi     Partitions"
                                               : "   Face No.      PO1       PO2     Partitions");
          }
          core::write_log(core::trim_right(core::fmt_i(cf.face_nos[static_cast<std::size_t>(f - 1)], 10) +
                                           core::fmt_i(cf.po1, 10) + core::fmt_i(cf.po2, 10) +
                                           core::fmt_i(cf.n_partitions, 10)));
          if (f == n_faces) core::write_log(" ");
        }
        if (cf.n_partitions != 0) {
          fit_cur_data(cf.max_points, cf.current_type != 1);
          if (wanted) st.n_cur_tot[static_cast<std::size_t>(f - 1)] = 0;
          cf.block_mode = 2;
          cf.no_normals = true;
          for (std::int64_t p = 0; p < cf.n_partitions; ++p) {
            if (current_file_surf(obj_no, cf, st.cur_data) != 0) {
              close_file();
              return fail(obj_no, "Not able to obtain surface currents");
            }
            if (wanted) st.n_cur_tot[static_cast<std::size_t>(f - 1)] += cf.last - cf.first + 1;
          }
        }
      }
      cf.write_flag = wanted;
      cf.no_normals = false;
      if (n_ptd > 0) {
        close_file();
        return fail(obj_no, "Radiation of PTD edge currents is not available in this build");
      }
      if (wanted) {
        close_file();
        return 0;
      }
    }
  }
  close_file();
  return fail(obj_no, "Beam not found");
}

int integration_phase(int obj_no, const core::Frame* frame, double ak, std::complex<double> factor,
                      fieldlib::field_type& record) {
  CurFile& cf = st.cf;
  core::kal_flush(st.u_sc);
  core::kal_rewind(st.u_sc);
  cf.unit_read = st.u_sc;
  cf.read_flag = true;
  cf.write_flag = false;
  cf.unit_write = 0;
  cf.version = kVersion93;
  cf.read_left = -1;
  const int n_faces = cf.copied_faces;
  if (n_faces <= 0) return 0;
  BlockTimerGuard po_block(1, 1, 1, "PO on faces");
  core::time_concat_dyn_out_short(n_faces, "$ No. of faces with PO (source):");
  core::LoopErrors errors;
  for (int f = 1; f <= n_faces; ++f) {
    cf.block_mode = 1;
    if (current_file_surf(obj_no, cf, st.cur_data) != 0) return fail(obj_no, "Not able to obtain surface currents");
    BlockTimerGuard face_block(f, f, n_faces, "Input PO-faces");
    if (cf.n_partitions == 0) continue;
    fit_cur_data(cf.max_points, cf.current_type != 1);
    fieldlib::field_type& c = st.cur_data;
    c.near_far_flag = 1;
    c.n_aux = 0;
    c.e_h = cf.current_type == 1 ? 2 : cf.current_type == 2 ? 1 : 3;
    cf.block_mode = 2;
    for (std::int64_t p = 0; p < cf.n_partitions; ++p) {
      if (current_file_surf(obj_no, cf, c) != 0) return fail(obj_no, "Not able to obtain surface currents");
      BlockTimerGuard part_block(cf.first, cf.last, st.n_cur_tot[static_cast<std::size_t>(f - 1)],
                                 "Input PO-face currents");
      if (frame != nullptr) {
        fieldlib::field_data_trans(c, frame->origin, frame->x_axis, frame->y_axis, frame->z_axis, 2, 2);
      }
      cur_int("face", cf.kind, record, factor, c, ak, cf.face_coef, &errors);
    }
  }
  if (errors.failed()) return fail(obj_no, "Field point on a current sample");
  return 0;
}

}  // namespace

int current_field(int obj_no, int slot, int freq_index, int beam_index, std::complex<double> factor,
                  fieldlib::field_type& record, int part) {
  sources::SourceRecord* src = sources::source_record_at(slot);
  CurrentRecord* cur = current_record_at(slot);
  if (src == nullptr || cur == nullptr) return fail(obj_no, "Illegal class as input.");
  if (!st.initialised) {
    fieldlib::field_type_allocate(st.cur_data, kSizeCur, true);
    st.cur_data.e.clear();
    st.cur_data.e_h = 1;
    st.initialised = true;
  }
  const bool listings_off = (part % 2) != 0;
  if (src->n_levels < 3 || src->class_path[2] != "po") return fail(obj_no, "Illegal class as input.");
  if (current_init(obj_no) != 0) return fail(obj_no, "Not able to initialize current data");
  const int task = core::get_time_task_no();
  core::Frame frame;
  const bool global = src->coor_sys == 0;
  if (!global && basic::coor_global(src->coor_sys, frame) != 0) {
    return fail(obj_no, "Not able to obtain surface currents");
  }
  if (beam_index < 1 || beam_index > src->n_beams) return fail(obj_no, "Invalid beam No.");
  const bool reuse = st.last_obj == obj_no && st.last_freq == freq_index && st.last_beam == beam_index &&
                     !new_currents;
  if (!reuse) {
    // The keys name a complete copy only: cleared now, set when the copy is done.
    st.last_obj = st.last_freq = st.last_beam = 0;
    ++st.copies;
    if (copy_phase(obj_no, slot, *src, *cur, freq_index, beam_index, listings_off, task, st.ak) != 0) return 1;
    new_currents = false;
    st.last_obj = obj_no;
    st.last_freq = freq_index;
    st.last_beam = beam_index;
  }
  return integration_phase(obj_no, global ? nullptr : &frame, st.ak, factor, record);
}

int current_field_copies() { return st.copies; }

void current_field_reset() {
  if (st.u_sc > 0) core::kal_close(st.u_sc, true);
  if (!st.sc_name.empty()) std::filesystem::remove(st.sc_name);
  st = FieldState{};
}

}  // namespace vexil::po
