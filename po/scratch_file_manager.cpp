// po/scratch_file_manager.cpp — the scratch file of one object, frequency and
// beam: its build from the currents file and the forward reading of single
// stored points.
#include "po/scratch_file_manager.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "core/vectors.hpp"
#include "po/current.hpp"
#include "po/current_field.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kTag = "SCRATCH_FILE_MANAGER";
constexpr const char* kCalledFailed = "Error in SCRATCH_FILE_MANAGER";

// Partitions of one face block of the scratch file: first and last point index each.
struct FacePart {
  std::int64_t n = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> parts;
};

struct State {
  int unit = -1;  // scratch unit, -1 before the first build
  // The object, frequency and beam the scratch file holds; 0 while no
  // complete build exists.
  int last_obj_no = 0, last_freq_no = 0, last_beam_no = 0;
  int n_faces = 0, n_edges = 0;
  std::int64_t n_rays_l = 0;
  double ak_l = 0.0;
  std::vector<FacePart> face_part;
  std::vector<int> n_edge_el;
  bool global_coor = true;
  core::Frame frame;
  // Read position: face ac_po_face with ac_po_part of its partitions read
  // (the last one held in block), then ac_ptd_edge edges read whole (the last
  // one held in edge) and ac_ptd_el the PTD point answered last.
  int ac_po_face = 0;
  std::int64_t ac_po_part = 0;
  int ac_ptd_edge = 0, ac_ptd_el = 0;
  CurFile sc;
  FaceCurrents face;
  FaceBlock block;
  EdgeCurrents edge;
  int task_no_last_warning = 0;
  ScratchCounters counters;
};
State st;

int fail(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, kTag, text);
  return 1;
}

bool skipped(const std::vector<bool>& skip, int i) {
  return static_cast<std::size_t>(i) < skip.size() && skip[static_cast<std::size_t>(i)];
}

int rewind_scratch() {
  st.ac_po_face = 0;
  st.ac_po_part = 0;
  st.ac_ptd_edge = 0;
  st.ac_ptd_el = 0;
  return core::kal_rewind(st.unit);
}

// One walk of the currents file up to the wanted frequency and beam, whose
// face and edge blocks of the faces and edges the object uses are written to
// a new scratch file.
int build(int obj_no, int slot, sources::SourceRecord& src, CurrentRecord& cur, int freq_index, int beam_index) {
  ++st.counters.builds;
  st.global_coor = src.coor_sys == 0;
  if (!st.global_coor && basic::coor_global(src.coor_sys, st.frame) != 0) return fail(obj_no, kCalledFailed);
  int status = 0;
  const int nfo = basic::freq_n(src.frequency, status);
  if (status != 0) return fail(obj_no, kCalledFailed);
  if (freq_index < 1 || freq_index > nfo) return fail(obj_no, "Invalid frequency No.");
  CurFile cf;
  if (current_file_request(slot, nfo, cf) != 0) return fail(obj_no, kCalledFailed);
  if (current_file_read_header(obj_no, slot, cf, true) != 0) return fail(obj_no, "Not able to read currents from file");
  const CurFileReadGuard closer(cf);
  const int n_faces = cf.n_po_faces, n_edges = cf.n_ptd_edges, n_gaps = cf.n_ptd_gaps;

  // A new, empty scratch file on every build.
  if (st.unit > 0) core::kal_close(st.unit);
  st.unit = -1;
  int unit = -1;
  const int opened = core::open_scratch_file(unit);
  if (opened == 1) return fail(obj_no, "Error in opening scratch file");
  if (opened != 0) return fail(obj_no, "Could not open temporary file. Check TMP environment variable.");
  st.unit = unit;
  CurFile wcf;
  wcf.unit_write = unit;
  wcf.write_flag = true;
  wcf.version = kVersion93;

  st.face_part.clear();
  st.n_edge_el.clear();
  bool found = false;
  for (int l = 1; l <= cf.n_freq && !found; ++l) {
    for (int m = 1; m <= cf.n_beams && !found; ++m) {
      const bool wanted = l == freq_index && m == beam_index;
      if (wanted) {
        st.ak_l = cf.wave_nos[static_cast<std::size_t>(l - 1)];
        const int task_no = core::get_time_task_no();
        if (st.task_no_last_warning < task_no && current_check_method(obj_no, cur, n_faces, n_edges, n_gaps)) {
          st.task_no_last_warning = task_no;
        }
      }
      for (int j = 1; j <= n_faces; ++j) {
        const bool write = wanted && !skipped(cf.skip_face, j - 1);
        if (current_file_read_face(obj_no, cf, st.face) != 0) return fail(obj_no, kCalledFailed);
        if (write) {
          if (current_file_write_face(obj_no, wcf, st.face) != 0) return fail(obj_no, kCalledFailed);
          st.face_part.emplace_back();
        }
        for (std::int64_t p = 0; p < st.face.n_partitions; ++p) {
          if (current_file_read_block(obj_no, cf, st.face.current_type, write, st.block) != 0) {
            return fail(obj_no, kCalledFailed);
          }
          if (!write) continue;
          if (current_file_write_block(obj_no, wcf, st.face.current_type, st.block) != 0) {
            return fail(obj_no, kCalledFailed);
          }
          FacePart& fp = st.face_part.back();
          fp.parts.emplace_back(st.block.first, st.block.last);
          fp.n = std::max(fp.n, st.block.last);
        }
      }
      for (int e = 1; e <= n_edges; ++e) {
        const bool write = wanted && !skipped(cf.skip_edge, e - 1);
        if (current_file_read_edge(obj_no, cf, st.edge) != 0) return fail(obj_no, kCalledFailed);
        if (!write) continue;
        if (current_file_write_edge(obj_no, wcf, st.edge) != 0) return fail(obj_no, kCalledFailed);
        st.n_edge_el.push_back(std::max(st.edge.n_points, 0));
      }
      found = wanted;
    }
  }
  if (!found) return fail(obj_no, "Beam not found");
  if (core::kal_flush(unit) != 0 || core::kal_write_error(unit) != 0) return fail(obj_no, kCalledFailed);
  st.n_faces = static_cast<int>(st.face_part.size());
  st.n_edges = static_cast<int>(st.n_edge_el.size());
  st.n_rays_l = 0;
  for (const FacePart& fp : st.face_part) st.n_rays_l += fp.n;
  for (int n : st.n_edge_el) st.n_rays_l += n;
  ray_new_currents = false;
  if (rewind_scratch() != 0) return fail(obj_no, kCalledFailed);
  return 0;
}

// Reads the scratch file forward until face j has its partition q in block
// (q 0: its header only). The target is not behind the read position.
int read_to_face(int obj_no, int j, std::int64_t q) {
  while (!(st.ac_po_face == j && st.ac_po_part == q)) {
    const bool header_next =
        st.ac_po_face == 0 ||
        st.ac_po_part >= static_cast<std::int64_t>(st.face_part[static_cast<std::size_t>(st.ac_po_face - 1)].parts.size());
    if (header_next) {
      if (st.ac_po_face >= st.n_faces) {
        st.ac_po_face = st.n_faces + 1;
        st.ac_po_part = 0;
        return j > st.n_faces ? 0 : 1;
      }
      if (current_file_read_face(obj_no, st.sc, st.face) != 0) return 1;
      ++st.ac_po_face;
      st.ac_po_part = 0;
    } else {
      if (current_file_read_block(obj_no, st.sc, st.face.current_type, true, st.block) != 0) return 1;
      ++st.ac_po_part;
      ++st.counters.reads;
    }
  }
  return 0;
}

void to_global(double* v, bool point) {
  if (st.global_coor) return;
  const core::Vec3 in{v[0], v[1], v[2]};
  core::Vec3 out;
  core::vtrans_p_d(st.frame, point ? core::kPointToBase : core::kVecToBase, in, out);
  v[0] = out[0];
  v[1] = out[1];
  v[2] = out[2];
}

void to_global(std::complex<double>* c) {
  if (st.global_coor) return;
  double re[3] = {c[0].real(), c[1].real(), c[2].real()};
  double im[3] = {c[0].imag(), c[1].imag(), c[2].imag()};
  to_global(re, false);
  to_global(im, false);
  for (int i = 0; i < 3; ++i) c[i] = {re[i], im[i]};
}

void answer_po(std::int64_t t, double* reals, std::complex<double>* complexes) {
  const FaceBlock& b = st.block;
  for (int i = 0; i < kScratchComplex; ++i) complexes[i] = {0.0, 0.0};
  for (int i = 0; i < 6; ++i) reals[i] = 0.0;
  const auto i = static_cast<std::size_t>(t - 1);
  if (b.size() == 0) return;  // a block stored as all zero keeps no samples
  reals[0] = b.x[i];
  reals[1] = b.y[i];
  reals[2] = b.z[i];
  if (b.normals()) {
    reals[3] = b.nx[i];
    reals[4] = b.ny[i];
    reals[5] = b.nz[i];
  }
  if (b.electric()) {
    for (int c = 0; c < 3; ++c) complexes[c] = {b.jr[c][i], b.ji[c][i]};
  }
  if (b.magnetic()) {
    for (int c = 0; c < 3; ++c) complexes[3 + c] = {b.mr[c][i], b.mi[c][i]};
  }
  to_global(reals, true);
  to_global(reals + 3, false);
  to_global(complexes);
  to_global(complexes + 3);
}

void answer_ptd(int t, double* reals) {
  const scatterers::PtdPoint& p = st.edge.points;
  const auto i = static_cast<std::size_t>(t - 1);
  const core::Vec3* v[4] = {&p.position[i], &p.face_direction[i], &p.face_normal[i], &p.tangent[i]};
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 3; ++c) reals[3 * k + c] = (*v[k])[c];
    to_global(reals + 3 * k, k == 0);
  }
  reals[12] = static_cast<double>(st.edge.n_elements);
  reals[13] = p.wedge[i];
}

}  // namespace

int scratch_file_manager(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, std::int64_t point,
                         std::int64_t& n_points, int& kind, double& ak, double* reals,
                         std::complex<double>* complexes) {
  kind = 0;
  if (point < 0) {
    // An element of the PTD point answered last.
    const std::int64_t w = -point;
    if (st.ac_ptd_el < 1 || w > st.edge.n_elements) return fail(obj_no, kCalledFailed);
    const std::size_t at = st.edge.elements.at(st.ac_ptd_el, static_cast<int>(w));
    const PtdElem& el = st.edge.elements;
    reals[0] = el.s0[at];
    reals[1] = el.s1[at];
    reals[2] = el.s2[at];
    reals[3] = el.s3[at];
    complexes[0] = el.c0[at];
    complexes[1] = el.c1[at];
    return 0;
  }
  sources::SourceRecord* src = sources::source_record_at(slot);
  CurrentRecord* cur = current_record_at(slot);
  if (src == nullptr || cur == nullptr) return fail(obj_no, kCalledFailed);
  if (freq_obj != 0 && freq_obj != src->frequency) return fail(obj_no, "Invalid frequency object");
  if (beam_index < 1 || beam_index > src->n_beams) return fail(obj_no, "Invalid beam No.");
  const bool current = st.unit > 0 && st.last_obj_no == obj_no && st.last_freq_no == freq_index &&
                       st.last_beam_no == beam_index && !ray_new_currents;
  if (!current) {
    // The keys name a complete build only: forgotten now, set when it is done.
    st.last_obj_no = st.last_freq_no = st.last_beam_no = 0;
    if (build(obj_no, slot, *src, *cur, freq_index, beam_index) != 0) return 1;
  }
  st.last_obj_no = obj_no;
  st.last_freq_no = freq_index;
  st.last_beam_no = beam_index;
  n_points = st.n_rays_l;
  if (point == 0) return 0;

  // The read record keeps the header of the face read last (its largest
  // block bounds the next block read): only its unit and mode are set here.
  st.sc.unit_read = st.unit;
  st.sc.unit_write = 0;
  st.sc.read_flag = true;
  st.sc.write_flag = false;
  st.sc.version = kVersion93;

  // Where stored point v lies.
  std::int64_t s = 0;
  int j = 0;
  std::int64_t q = 0, t = 0;
  for (int f = 1; f <= st.n_faces && j == 0; ++f) {
    const FacePart& fp = st.face_part[static_cast<std::size_t>(f - 1)];
    if (s + fp.n >= point) {
      for (std::size_t p = 0; p < fp.parts.size(); ++p) {
        if (s + fp.parts[p].first <= point && point <= s + fp.parts[p].second) {
          q = static_cast<std::int64_t>(p) + 1;
          t = point - s - fp.parts[p].first + 1;
          break;
        }
      }
      if (q == 0) return fail(obj_no, kCalledFailed);
      j = f;
    } else {
      s += fp.n;
    }
  }
  if (j > 0) {
    if (j < st.ac_po_face || (j == st.ac_po_face && q < st.ac_po_part) || st.ac_ptd_edge > 0) {
      ++st.counters.rewinds;
      if (rewind_scratch() != 0) return fail(obj_no, kCalledFailed);
    }
    if (read_to_face(obj_no, j, q) != 0) return fail(obj_no, kCalledFailed);
    answer_po(t, reals, complexes);
    ak = st.ak_l;
    kind = 1;
    return 0;
  }
  int e = 0;
  for (int k = 1; k <= st.n_edges; ++k) {
    const int n = st.n_edge_el[static_cast<std::size_t>(k - 1)];
    if (s + n >= point) {
      e = k;
      t = point - s;
      break;
    }
    s += n;
  }
  if (e == 0) return 0;  // beyond the count: a point of another source
  if (e < st.ac_ptd_edge) {
    ++st.counters.rewinds;
    if (rewind_scratch() != 0) return fail(obj_no, kCalledFailed);
  }
  if (st.ac_ptd_edge == 0 && read_to_face(obj_no, st.n_faces + 1, 0) != 0) return fail(obj_no, kCalledFailed);
  while (st.ac_ptd_edge < e) {
    if (current_file_read_edge(obj_no, st.sc, st.edge) != 0) return fail(obj_no, kCalledFailed);
    ++st.ac_ptd_edge;
    ++st.counters.reads;
  }
  st.ac_ptd_el = static_cast<int>(t);
  answer_ptd(st.ac_ptd_el, reals);
  ak = st.ak_l;
  kind = 2;
  return 0;
}

ScratchCounters scratch_file_counters() { return st.counters; }

void scratch_file_reset() {
  if (st.unit > 0) core::kal_close(st.unit);
  const ScratchCounters counters = st.counters;
  st = State{};
  st.counters = counters;
}

}  // namespace vexil::po
