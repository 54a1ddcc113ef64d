// po/scratch_file_manager.cpp — the stored points of one object, frequency and
// beam: the build (a scratch file copied from the currents file, or the blocks
// of the kept set that stands for it) and the answers point by point.
#include "po/scratch_file_manager.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "po/current.hpp"
#include "po/current_field.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kTag = "SCRATCH_FILE_MANAGER";
constexpr const char* kCalledFailed = "Error in SCRATCH_FILE_MANAGER";

// Partitions of one face block of the build: first and last point index
// each; from a kept set also the blocks themselves and whether each one
// answers as stored all zero (as the currents file stores it: no samples).
struct FacePart {
  std::int64_t n = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> parts;
  std::vector<const FaceBlock*> blocks;
  std::vector<bool> empty;
};

// What a build was made under: it holds while all of it is unchanged.
struct BuildKey {
  int obj_no = 0, freq_index = 0, beam_index = 0;
  std::string file, stamp;
  int init_time = 0;
  std::uint64_t generation = 0;
  bool operator==(const BuildKey&) const = default;
};

struct State {
  int unit = -1;  // scratch unit, -1 before the first file build
  bool built = false;  // key names a complete build
  BuildKey key;
  const CurrentSet* set = nullptr;  // the kept set the build took, nullptr: the scratch file
  int n_faces = 0, n_edges = 0;
  std::int64_t n_rays_l = 0;
  double ak_l = 0.0;
  std::vector<FacePart> face_part;
  std::vector<int> n_edge_el;
  std::vector<const EdgeCurrents*> set_edges;
  bool global_coor = true;
  core::Frame frame;
  // Read position: face ac_po_face with ac_po_part of its partitions read
  // (the last one held in block), then ac_ptd_edge edges read whole (the last
  // one held in edge) and ac_ptd_el the PTD point answered last. A build from
  // a kept set moves the same position without reading.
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

void reset_position() {
  st.ac_po_face = 0;
  st.ac_po_part = 0;
  st.ac_ptd_edge = 0;
  st.ac_ptd_el = 0;
}

// Back to the start of the build; a scratch file is rewound.
int rewind_scratch() {
  reset_position();
  return st.set != nullptr ? 0 : core::kal_rewind(st.unit);
}

// As the currents file stores a block: none of its samples when it is all
// zero or, without normals, carries zero currents only.
bool stored_empty(const FaceBlock& b) {
  if (b.all_zero) return true;
  if (b.normals()) return false;
  for (int c = 0; c < 3; ++c) {
    for (const auto* v : {&b.jr[c], &b.ji[c], &b.mr[c], &b.mi[c]}) {
      for (double x : *v) {
        if (x != 0.0) return false;
      }
    }
  }
  return true;
}

// The key a build for obj_no, freq_index and beam_index would be made under.
BuildKey key_now(int obj_no, const CurrentRecord& cur, int freq_index, int beam_index) {
  BuildKey k;
  k.obj_no = obj_no;
  k.freq_index = freq_index;
  k.beam_index = beam_index;
  k.file = core::temp_file_key(cur.currents_file);
  k.stamp = current_file_stamp(core::temp_file_path(cur.currents_file));
  k.init_time = cur.init_time;
  k.generation = current_set_generation();
  return k;
}

// The kept set when it stands for the currents file and holds the wanted
// frequency and beam with the faces and edges of the file's header.
const CurrentSet* set_for(const BuildKey& key, const CurFile& cf, int freq_index, int beam_index) {
  const CurrentSet* kept = current_set_kept(key.obj_no);
  if (kept == nullptr || key.stamp.empty() || kept->file != key.file || kept->init_time != key.init_time ||
      kept->file_stamp != key.stamp) {
    return nullptr;
  }
  if (freq_index > cf.n_freq || beam_index > cf.n_beams) return nullptr;
  const BeamCurrents* beam = kept->at(freq_index, beam_index);
  if (beam == nullptr || static_cast<int>(beam->faces.size()) != cf.n_po_faces ||
      static_cast<int>(beam->edges.size()) != cf.n_ptd_edges) {
    return nullptr;
  }
  return kept;
}

// The wanted faces and edges taken from a kept set, as a copy of the file would hold them.
void take_set(const CurrentSet& set, const CurFile& cf, int freq_index, int beam_index) {
  const BeamCurrents& beam = *set.at(freq_index, beam_index);
  for (int j = 1; j <= cf.n_po_faces; ++j) {
    if (skipped(cf.skip_face, j - 1)) continue;
    FacePart& fp = st.face_part.emplace_back();
    for (const FaceBlock& b : beam.faces[static_cast<std::size_t>(j - 1)].blocks) {
      fp.parts.emplace_back(b.first, b.last);
      fp.n = std::max(fp.n, b.last);
      fp.blocks.push_back(&b);
      fp.empty.push_back(stored_empty(b));
    }
  }
  for (int e = 1; e <= cf.n_ptd_edges; ++e) {
    if (skipped(cf.skip_edge, e - 1)) continue;
    const EdgeCurrents& edge = beam.edges[static_cast<std::size_t>(e - 1)];
    st.set_edges.push_back(&edge);
    st.n_edge_el.push_back(std::max(edge.n_points, 0));
  }
}

// The method check of the stored counts, warned at most once per task.
void check_method_once(int obj_no, const CurrentRecord& cur, const CurFile& cf) {
  const int task_no = core::get_time_task_no();
  if (st.task_no_last_warning < task_no &&
      current_check_method(obj_no, cur, cf.n_po_faces, cf.n_ptd_edges, cf.n_ptd_gaps)) {
    st.task_no_last_warning = task_no;
  }
}

// A new, empty scratch file as the unit of st and of wcf.
int open_scratch(int obj_no, CurFile& wcf) {
  if (st.unit > 0) core::kal_close(st.unit);
  st.unit = -1;
  int unit = -1;
  const int opened = core::open_scratch_file(unit);
  if (opened == 1) return fail(obj_no, "Error in opening scratch file");
  if (opened != 0) return fail(obj_no, "Could not open temporary file. Check TMP environment variable.");
  st.unit = unit;
  wcf.unit_write = unit;
  wcf.write_flag = true;
  wcf.version = kVersion93;
  return 0;
}

// The face blocks of one frequency and beam read from cf; written to wcf when write.
int copy_faces(int obj_no, CurFile& cf, CurFile& wcf, bool write) {
  for (int j = 1; j <= cf.n_po_faces; ++j) {
    const bool keep = write && !skipped(cf.skip_face, j - 1);
    if (current_file_read_face(obj_no, cf, st.face) != 0) return fail(obj_no, kCalledFailed);
    if (keep) {
      if (current_file_write_face(obj_no, wcf, st.face) != 0) return fail(obj_no, kCalledFailed);
      st.face_part.emplace_back();
    }
    for (std::int64_t p = 0; p < st.face.n_partitions; ++p) {
      if (current_file_read_block(obj_no, cf, st.face.current_type, keep, st.block) != 0) {
        return fail(obj_no, kCalledFailed);
      }
      if (!keep) continue;
      if (current_file_write_block(obj_no, wcf, st.face.current_type, st.block) != 0) {
        return fail(obj_no, kCalledFailed);
      }
      FacePart& fp = st.face_part.back();
      fp.parts.emplace_back(st.block.first, st.block.last);
      fp.n = std::max(fp.n, st.block.last);
    }
  }
  return 0;
}

// One walk of the currents file up to the wanted frequency and beam, whose
// face and edge blocks of the faces and edges the object uses go to a new
// scratch file.
int copy_file(int obj_no, CurFile& cf, const CurrentRecord& cur, int freq_index, int beam_index) {
  CurFile wcf;
  if (open_scratch(obj_no, wcf) != 0) return 1;
  bool found = false;
  for (int l = 1; l <= cf.n_freq && !found; ++l) {
    for (int m = 1; m <= cf.n_beams && !found; ++m) {
      const bool wanted = l == freq_index && m == beam_index;
      if (wanted) {
        st.ak_l = cf.wave_nos[static_cast<std::size_t>(l - 1)];
        check_method_once(obj_no, cur, cf);
      }
      if (copy_faces(obj_no, cf, wcf, wanted) != 0) return 1;
      for (int e = 1; e <= cf.n_ptd_edges; ++e) {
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
  if (core::kal_flush(st.unit) != 0 || core::kal_write_error(st.unit) != 0) return fail(obj_no, kCalledFailed);
  return 0;
}

// The build of key: the header of the currents file read and checked, then
// the wanted blocks from the kept set that stands for the file, else copied
// from the file to a scratch file.
int build(const BuildKey& key, int slot, sources::SourceRecord& src, CurrentRecord& cur) {
  const int obj_no = key.obj_no;
  ++st.counters.builds;
  st.global_coor = src.coor_sys == 0;
  if (!st.global_coor && basic::coor_global(src.coor_sys, st.frame) != 0) return fail(obj_no, kCalledFailed);
  int status = 0;
  const int nfo = basic::freq_n(src.frequency, status);
  if (status != 0) return fail(obj_no, kCalledFailed);
  if (key.freq_index < 1 || key.freq_index > nfo) return fail(obj_no, "Invalid frequency No.");
  CurFile cf;
  if (current_file_request(slot, nfo, cf) != 0) return fail(obj_no, kCalledFailed);
  if (current_file_read_header(obj_no, slot, cf, true) != 0) return fail(obj_no, "Not able to read currents from file");
  const CurFileReadGuard closer(cf);
  st.face_part.clear();
  st.n_edge_el.clear();
  st.set_edges.clear();
  st.set = set_for(key, cf, key.freq_index, key.beam_index);
  if (st.set != nullptr) {
    if (st.unit > 0) core::kal_close(st.unit);  // no scratch file for this build
    st.unit = -1;
    st.ak_l = cf.wave_nos[static_cast<std::size_t>(key.freq_index - 1)];
    check_method_once(obj_no, cur, cf);
    take_set(*st.set, cf, key.freq_index, key.beam_index);
  } else if (copy_file(obj_no, cf, cur, key.freq_index, key.beam_index) != 0) {
    return 1;
  }
  st.n_faces = static_cast<int>(st.face_part.size());
  st.n_edges = static_cast<int>(st.n_edge_el.size());
  st.n_rays_l = 0;
  for (const FacePart& fp : st.face_part) st.n_rays_l += fp.n;
  for (int n : st.n_edge_el) st.n_rays_l += n;
  if (rewind_scratch() != 0) return fail(obj_no, kCalledFailed);
  return 0;
}

// Makes sure the build holds the request.
int prepare(const StoredRequest& rq) {
  sources::SourceRecord* src = sources::source_record_at(rq.slot);
  CurrentRecord* cur = current_record_at(rq.slot);
  if (src == nullptr || cur == nullptr) return fail(rq.obj_no, kCalledFailed);
  if (rq.freq_obj != 0 && rq.freq_obj != src->frequency) return fail(rq.obj_no, "Invalid frequency object");
  if (rq.beam_index < 1 || rq.beam_index > src->n_beams) return fail(rq.obj_no, "Invalid beam No.");
  const BuildKey key = key_now(rq.obj_no, *cur, rq.freq_index, rq.beam_index);
  if (st.built && st.key == key) return 0;
  // The key names a complete build only: forgotten now, set when it is done.
  st.built = false;
  st.set = nullptr;
  if (build(key, rq.slot, *src, *cur) != 0) {
    st.set = nullptr;
    return 1;
  }
  st.key = key;
  st.built = true;
  return 0;
}

// Reads the scratch file forward until face j has its partition q in block
// (q 0: its header only). The target is not behind the read position. A
// build from a kept set moves there at once.
int read_to_face(int obj_no, int j, std::int64_t q) {
  if (st.set != nullptr) {
    st.ac_po_face = std::min(j, st.n_faces + 1);
    st.ac_po_part = j > st.n_faces ? 0 : q;
    return 0;
  }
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

// Reads edges forward until edge e is held in edge.
int read_to_edge(int obj_no, int e) {
  if (st.set != nullptr) {
    if (st.ac_ptd_edge != e) st.edge = *st.set_edges[static_cast<std::size_t>(e - 1)];
    st.ac_ptd_edge = e;
    return 0;
  }
  while (st.ac_ptd_edge < e) {
    if (current_file_read_edge(obj_no, st.sc, st.edge) != 0) return 1;
    ++st.ac_ptd_edge;
    ++st.counters.reads;
  }
  return 0;
}

core::Vec3 to_global(const core::Vec3& v, bool point) {
  if (st.global_coor) return v;
  core::Vec3 out;
  core::vtrans_p_d(st.frame, point ? core::kPointToBase : core::kVecToBase, v, out);
  return out;
}

core::CVec3 to_global(const core::CVec3& c) {
  if (st.global_coor) return c;
  const core::Vec3 re = to_global(core::Vec3{c[0].real(), c[1].real(), c[2].real()}, false);
  const core::Vec3 im = to_global(core::Vec3{c[0].imag(), c[1].imag(), c[2].imag()}, false);
  return {std::complex<double>(re[0], im[0]), std::complex<double>(re[1], im[1]), std::complex<double>(re[2], im[2])};
}

// Sample t (from 1) of a block; a block stored as all zero answers zeros.
void answer_po(const FaceBlock& b, bool empty, std::int64_t t, StoredPoint& p) {
  p = StoredPoint{};
  if (empty) return;
  const auto i = static_cast<std::size_t>(t - 1);
  p.position = {b.x[i], b.y[i], b.z[i]};
  if (b.normals()) p.normal = {b.nx[i], b.ny[i], b.nz[i]};
  if (b.electric()) {
    for (int c = 0; c < 3; ++c) p.j[c] = {b.jr[c][i], b.ji[c][i]};
  }
  if (b.magnetic()) {
    for (int c = 0; c < 3; ++c) p.m[c] = {b.mr[c][i], b.mi[c][i]};
  }
  p.position = to_global(p.position, true);
  p.normal = to_global(p.normal, false);
  p.j = to_global(p.j);
  p.m = to_global(p.m);
}

// Point t (from 1) of the edge held.
void answer_ptd(int t, StoredPoint& p) {
  const scatterers::PtdPoint& pts = st.edge.points;
  const auto i = static_cast<std::size_t>(t - 1);
  p = StoredPoint{};
  p.position = to_global(pts.position[i], true);
  p.a1 = to_global(pts.face_direction[i], false);
  p.a2 = to_global(pts.face_normal[i], false);
  p.a3 = to_global(pts.tangent[i], false);
  p.n_elements = st.edge.n_elements;
  p.wedge = pts.wedge[i];
}

// Where stored point v lies among the faces: face j (0: not among them),
// partition q and sample t of it, and s the points of the faces before.
int locate_po(int obj_no, std::int64_t v, int& j, std::int64_t& q, std::int64_t& t, std::int64_t& s) {
  for (int f = 1; f <= st.n_faces; ++f) {
    const FacePart& fp = st.face_part[static_cast<std::size_t>(f - 1)];
    if (s + fp.n < v) {
      s += fp.n;
      continue;
    }
    for (std::size_t p = 0; p < fp.parts.size(); ++p) {
      if (s + fp.parts[p].first <= v && v <= s + fp.parts[p].second) {
        q = static_cast<std::int64_t>(p) + 1;
        t = v - s - fp.parts[p].first + 1;
        break;
      }
    }
    if (q == 0) return fail(obj_no, kCalledFailed);
    j = f;
    return 0;
  }
  return 0;
}

int point_po(int obj_no, int j, std::int64_t q, std::int64_t t, StoredPoint& point) {
  if (j < st.ac_po_face || (j == st.ac_po_face && q < st.ac_po_part) || st.ac_ptd_edge > 0) {
    if (st.set == nullptr) ++st.counters.rewinds;
    if (rewind_scratch() != 0) return fail(obj_no, kCalledFailed);
  }
  if (read_to_face(obj_no, j, q) != 0) return fail(obj_no, kCalledFailed);
  const FacePart& fp = st.face_part[static_cast<std::size_t>(j - 1)];
  const auto uq = static_cast<std::size_t>(q - 1);
  if (st.set != nullptr) {
    answer_po(*fp.blocks[uq], fp.empty[uq], t, point);
  } else {
    answer_po(st.block, st.block.size() == 0, t, point);
  }
  point.ak = st.ak_l;
  point.kind = 1;
  return 0;
}

int point_ptd(int obj_no, std::int64_t v, std::int64_t s, StoredPoint& point) {
  int e = 0;
  std::int64_t t = 0;
  for (int k = 1; k <= st.n_edges; ++k) {
    const int n = st.n_edge_el[static_cast<std::size_t>(k - 1)];
    if (s + n >= v) {
      e = k;
      t = v - s;
      break;
    }
    s += n;
  }
  if (e == 0) return 0;  // beyond the count: a point of another source
  if (e < st.ac_ptd_edge) {
    if (st.set == nullptr) ++st.counters.rewinds;
    if (rewind_scratch() != 0) return fail(obj_no, kCalledFailed);
  }
  if (st.ac_ptd_edge == 0 && read_to_face(obj_no, st.n_faces + 1, 0) != 0) return fail(obj_no, kCalledFailed);
  if (read_to_edge(obj_no, e) != 0) return fail(obj_no, kCalledFailed);
  st.ac_ptd_el = static_cast<int>(t);
  answer_ptd(st.ac_ptd_el, point);
  point.ak = st.ak_l;
  point.kind = 2;
  return 0;
}

}  // namespace

int stored_point_count(const StoredRequest& request, std::int64_t& n_points) {
  if (prepare(request) != 0) return 1;
  n_points = st.n_rays_l;
  return 0;
}

int stored_point(const StoredRequest& request, std::int64_t v, StoredPoint& point) {
  point.kind = 0;
  if (prepare(request) != 0) return 1;
  if (v < 1) return 0;
  // The read record keeps the header of the face read last (its largest
  // block bounds the next block read): only its unit and mode are set here.
  st.sc.unit_read = st.unit;
  st.sc.unit_write = 0;
  st.sc.read_flag = true;
  st.sc.write_flag = false;
  st.sc.version = kVersion93;
  int j = 0;
  std::int64_t q = 0, t = 0, s = 0;
  if (locate_po(request.obj_no, v, j, q, t, s) != 0) return 1;
  if (j > 0) return point_po(request.obj_no, j, q, t, point);
  return point_ptd(request.obj_no, v, s, point);
}

int stored_element(int obj_no, std::int64_t w, StoredElement& element) {
  if (st.ac_ptd_el < 1 || w > st.edge.n_elements) return fail(obj_no, kCalledFailed);
  const PtdElem& el = st.edge.elements;
  const std::size_t at = el.at(st.ac_ptd_el, static_cast<int>(w));
  element.s0 = el.s0[at];
  element.s1 = el.s1[at];
  element.s2 = el.s2[at];
  element.s3 = el.s3[at];
  element.c0 = el.c0[at];
  element.c1 = el.c1[at];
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
