// po/current_field.cpp — load phase and radiation phase of the field of
// stored currents.
#include "po/current_field.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/loop_errors.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "objman/om_error.hpp"
#include "po/block_timer_guard.hpp"
#include "po/cur_int.hpp"
#include "po/current.hpp"
#include "po/current_file.hpp"
#include "po/po_object.hpp"
#include "po/sample_closeness.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kTag = "CURRENT_FIELD";

int fail(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, kTag, text);
  return 1;
}

std::string i10(long long v) { return core::trim(core::fmt_i(v, 10)); }

void check_method(int obj_no, CurrentRecord& cur, int task, int n_faces, int n_edges, int n_gaps) {
  if (current_check_method(obj_no, cur, n_faces, n_edges, n_gaps)) cur.method_check_task = task;
}

}  // namespace

bool current_check_method(int obj_no, const CurrentRecord& cur, int n_faces, int n_edges, int n_gaps) {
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
  if (text == nullptr) return false;
  objman::om_error(obj_no, "CHECK_METHOD", "WARNING", text);
  return true;
}

namespace {

// ---- frame of the stored currents ---------------------------------------------------
// Positions and vectors of a block from the storage frame to the global one,
// with the arithmetic of the field-record transform.
void to_global(const core::Frame& fr, double& a, double& b, double& c, bool point) {
  const double v0 = a, v1 = b, v2 = c;
  const core::Vec3 &x = fr.x_axis, &y = fr.y_axis, &z = fr.z_axis;
  a = v0 * x[0] + v1 * y[0] + v2 * z[0];
  b = v0 * x[1] + v1 * y[1] + v2 * z[1];
  c = v0 * x[2] + v1 * y[2] + v2 * z[2];
  if (point) {
    a = fr.origin[0] + a;
    b = fr.origin[1] + b;
    c = fr.origin[2] + c;
  }
}

void block_to_global(const core::Frame& fr, FaceBlock& b) {
  const int n = b.size();
  for (int i = 0; i < n; ++i) to_global(fr, b.x[i], b.y[i], b.z[i], true);
  if (b.normals()) {
    for (int i = 0; i < n; ++i) to_global(fr, b.nx[i], b.ny[i], b.nz[i], false);
  }
  auto rotate = [&](std::array<std::vector<double>, 3>& re, std::array<std::vector<double>, 3>& im) {
    for (int i = 0; i < n; ++i) {
      to_global(fr, re[0][i], re[1][i], re[2][i], false);
      to_global(fr, im[0][i], im[1][i], im[2][i], false);
    }
  };
  if (b.electric()) rotate(b.jr, b.ji);
  if (b.magnetic()) rotate(b.mr, b.mi);
}

// The edge's points to the global frame and its elements into chunks for the
// radiation loop, in point then element order.
int edge_for_radiation(const core::Frame* fr, EdgeCurrents& edge) {
  const int n = edge.n_points, m = edge.n_elements;
  if (fr != nullptr && n > 0 && scatterers::ptd_points_trans(edge.points, 1, n, *fr, 2) != 0) return 1;
  edge.chunks.clear();
  const long long total = static_cast<long long>(n) * std::max(m, 0);
  int j = 0;
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= m; ++q) {
      if (j == 0) {
        edge.chunks.emplace_back();
        const long long left = total - static_cast<long long>(edge.chunks.size() - 1) * kPtdChunk;
        edge.chunks.back().allocate(static_cast<int>(std::min<long long>(left, kPtdChunk)));
      }
      const std::size_t at = edge.elements.at(p, q);
      edge.chunks.back().set(j, p, edge.elements.s0[at], edge.elements.s1[at], edge.elements.c0[at],
                             edge.elements.c1[at], {edge.elements.s2[at], edge.elements.s3[at]});
      ++j;
      edge.chunks.back().count = j;
      if (j == kPtdChunk) j = 0;
    }
  }
  // The radiation needs the points and the chunks only.
  edge.elements = PtdElem{};
  return 0;
}

// ---- what happens to the wanted frequency and beam ---------------------------------------
// The load walks the stored currents once and hands the wanted faces, blocks
// and edges (in the global frame) to a visitor, which keeps or radiates them.
class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual int begin_faces(int n_faces) = 0;
  // index from 1; number is the face number shown in the timing output
  virtual int begin_face(int index, int number, const FaceCurrents& face, std::int64_t points) = 0;
  virtual int block(FaceBlock& block) = 0;
  virtual int end_face() = 0;
  virtual int end_faces() = 0;
  virtual int edge(int index, int n_edges, int number, EdgeCurrents& edge) = 0;  // index from 1
};

// ---- the process-wide cache of the loaded frequency and beam ---------------------------
struct LoadCache {
  // Keys of the loaded currents; 0 while no complete load exists.
  int last_obj = 0, last_freq = 0, last_beam = 0;
  int copies = 0;
  double k = 0.0;            // wave number of the loaded frequency
  bool streamed = false;     // too large for the budget: radiated from the file
  BeamCurrents beam;         // global frame; empty when streamed or viewed
  // The kept set radiated in place (nothing copied), valid while the set's
  // generation is the one the view was taken under.
  const CurrentSet* view = nullptr;
  std::uint64_t view_generation = 0;
  std::vector<std::int64_t> face_points;  // points of each wanted face
  std::vector<int> face_nos;               // number of each wanted face, for the timing output
  int n_gaps = 0;
};
LoadCache cache;

// Owned blocks (read from the file or moved to the global frame) radiated in
// one region hold at most this much memory; the blocks of a set held in
// memory in the global frame go to one region per face, as they stand.
constexpr std::size_t kBatchBytes = std::size_t{16} << 20;

// Keeps the wanted currents, or only their sizes once they pass the budget.
class KeepVisitor : public Visitor {
 public:
  // view: the currents stay in the kept set; only the sizes and the edges are kept.
  KeepVisitor(std::size_t budget, bool view) : budget_(budget), view_(view) {}
  int begin_faces(int) override { return 0; }
  int begin_face(int, int number, const FaceCurrents& face, std::int64_t) override {
    cache.face_points.push_back(0);
    cache.face_nos.push_back(number);
    if (!cache.streamed && !view_) {
      // The face's header only: its blocks follow one by one.
      cache.beam.faces.push_back(face.header());
    }
    return 0;
  }
  // Counts the points of a block of a set radiated in place.
  void count(const FaceBlock& b) { cache.face_points.back() += b.last - b.first + 1; }
  int block(FaceBlock& b) override {
    cache.face_points.back() += b.last - b.first + 1;
    if (cache.streamed) return 0;
    bytes_ += b.bytes();
    if (bytes_ > budget_) return drop();
    cache.beam.faces.back().blocks.push_back(std::move(b));
    return 0;
  }
  int end_face() override { return 0; }
  int end_faces() override { return 0; }
  int edge(int, int, int, EdgeCurrents& e) override {
    if (cache.streamed) return 0;
    bytes_ += e.bytes();
    if (bytes_ > budget_) return drop();
    cache.beam.edges.push_back(std::move(e));
    return 0;
  }

 private:
  int drop() {
    cache.streamed = true;
    cache.beam = BeamCurrents{};
    return 0;
  }
  std::size_t budget_;
  bool view_;
  std::size_t bytes_ = 0;
};

// Radiates the wanted currents into the caller's record.
class RadiateVisitor : public Visitor {
 public:
  RadiateVisitor(int obj_no, double k, std::complex<double> factor, fieldlib::field_type& record, int data_kind)
      : obj_no_(obj_no), k_(k), factor_(factor), record_(record), data_kind_(data_kind) {}
  int begin_faces(int n_faces) override {
    n_faces_ = n_faces;
    if (n_faces <= 0) return 0;
    po_block_ = std::make_unique<BlockTimerGuard>(1, 1, 1, "PO on faces");
    core::time_concat_dyn_out_short(n_faces, "$ No. of faces with PO (source):");
    return 0;
  }
  int begin_face(int index, int number, const FaceCurrents& face, std::int64_t points) override {
    // The face's points in the timing output: one face by the kind of data
    // stored, several faces each by its number.
    if (n_faces_ == 1) {
      core::time_concat_dyn_out_long(points, data_kind_ == 2 ? "$ No. of plane wave coef. (source): "
                                                             : "$ No. of PO points (source): ");
    } else {
      core::time_concat_dyn_out_long(points, "$   PO points on face " + i10(number) + ": ");
    }
    face_block_ = std::make_unique<BlockTimerGuard>(index, index, n_faces_, "Input PO-faces");
    kind_ = face_kind_of(face.kind);
    coef_ = face.coef;
    po2_ = face.po2;
    points_ = points;
    return 0;
  }
  // A block the visitor may take over (read from the file, or moved to the
  // global frame): gathered up to kBatchBytes, then radiated together.
  int block(FaceBlock& b) override {
    if (b.all_zero) return 0;  // nothing radiates
    if (owned_count_ == owned_.size()) owned_.emplace_back();
    owned_[owned_count_].first = b.first;
    owned_[owned_count_].last = b.last;
    owned_[owned_count_].all_zero = false;
    swap_samples(owned_[owned_count_], b);
    owned_bytes_ += owned_[owned_count_].bytes();
    ++owned_count_;
    if (owned_bytes_ >= kBatchBytes) flush();
    return 0;
  }
  // A block that stays where it is until the face ends (a set held in memory).
  int radiate_block(const FaceBlock& b) {
    if (b.all_zero) return 0;  // nothing radiates
    if (owned_count_ > 0) flush();
    batch_.push_back(&b);
    return 0;
  }
  int end_face() override {
    flush();
    face_block_.reset();
    return 0;
  }
  int end_faces() override {
    po_block_.reset();
    if (face_errors_.failed()) return fail(obj_no_, "Field point on a current sample");
    return 0;
  }
  int edge(int index, int n_edges, int number, EdgeCurrents& e) override {
    return radiate_edge(index, n_edges, number, e);
  }
  int radiate_edge(int index, int n_edges, int number, const EdgeCurrents& e) {
    if (index == 1) {
      edges_block_ = std::make_unique<BlockTimerGuard>(1, 1, 1, "PTD on edges");
      core::time_concat_dyn_out_short(n_edges, "$ No. of edges with PTD (source):");
    }
    const int n = e.n_points;
    if (n_edges == 1) {
      core::time_concat_dyn_out_short(n, n_gaps_ == 0 ? "$ No. of PTD points (source): "
                                                     : "$ No. of edge-PTD points (source): ");
    } else {
      core::time_concat_dyn_out_short(n, "$   PTD-points at edge " + std::to_string(number) + ": ");
    }
    {
      BlockTimerGuard edge_block(index, index, n_edges, "Input PTD-edges");
      std::int64_t flushed = 0;
      const std::int64_t total = static_cast<std::int64_t>(e.n_elements) * n;
      for (const PtdElementBuffer& chunk : e.chunks) {
        BlockTimerGuard chunk_block(flushed + 1, flushed + chunk.count, total, "Input PTD-edge elements");
        flushed += chunk.count;
        ptd_int(record_, factor_, e.kind, e.points, chunk, k_, edge_errors_);
      }
    }
    if (index == n_edges) {
      edges_block_.reset();
      if (edge_errors_.failed()) {
        edge_errors_.report();
        objman::om_error(obj_no_, "PO_FIELD", "FATAL", "Error in PO_FIELD");
        return fail(obj_no_, "Not able to integrate edge currents");
      }
    }
    return 0;
  }
  void set_gaps(int n_gaps) { n_gaps_ = n_gaps; }

 private:
  static void swap_samples(FaceBlock& a, FaceBlock& b) {
    a.x.swap(b.x), a.y.swap(b.y), a.z.swap(b.z);
    a.nx.swap(b.nx), a.ny.swap(b.ny), a.nz.swap(b.nz);
    for (int c = 0; c < 3; ++c) a.jr[c].swap(b.jr[c]), a.ji[c].swap(b.ji[c]), a.mr[c].swap(b.mr[c]), a.mi[c].swap(b.mi[c]);
  }
  // The gathered blocks of the face in one parallel region, timed as one
  // stretch of the face's points.
  void flush() {
    if (owned_count_ > 0) {
      batch_.clear();
      for (std::size_t i = 0; i < owned_count_; ++i) batch_.push_back(&owned_[i]);
    }
    if (batch_.empty()) return;
    // Under a watch (the currents computed for good on the points of another
    // object), a near field asked so close to the samples that it is no
    // integral there is noted once per source, before the loops.
    if (closeness_watch_on() && record_.near_far_flag == 1 && !closeness_watch_has(obj_no_) &&
        samples_near_points(batch_.data(), static_cast<int>(batch_.size()), po2_, record_.points, record_.n_points)) {
      closeness_watch_note(obj_no_);
    }
    {
      BlockTimerGuard part_block(batch_.front()->first, batch_.back()->last, points_, "Input PO-face currents");
      cur_int_blocks(batch_.data(), static_cast<int>(batch_.size()), kind_, coef_, k_, factor_, record_, &face_errors_);
    }
    batch_.clear();
    owned_count_ = 0;
    owned_bytes_ = 0;
  }

  int obj_no_;
  double k_;
  std::complex<double> factor_;
  fieldlib::field_type& record_;
  int data_kind_;
  int n_faces_ = 0, n_gaps_ = 0;
  FaceKind kind_ = FaceKind::face;
  std::array<std::complex<double>, 4> coef_{};
  int po2_ = 0;
  std::int64_t points_ = 0;
  core::LoopErrors face_errors_, edge_errors_;
  std::unique_ptr<BlockTimerGuard> po_block_, face_block_, edges_block_;
  std::vector<const FaceBlock*> batch_;  // blocks of the face not yet radiated, in order
  std::vector<FaceBlock> owned_;         // the taken-over ones among them (storage reused)
  std::size_t owned_count_ = 0, owned_bytes_ = 0;
};

// Radiates currents held in memory, as the walk of the file hands them on.
int replay(const BeamCurrents& beam, const std::vector<int>& face_nos, RadiateVisitor& v) {
  const int n_faces = static_cast<int>(beam.faces.size());
  if (v.begin_faces(n_faces) != 0) return 1;
  for (int f = 1; f <= n_faces; ++f) {
    const FaceCurrents& face = beam.faces[static_cast<std::size_t>(f - 1)];
    std::int64_t points = 0;
    for (const FaceBlock& b : face.blocks) points += b.last - b.first + 1;
    const auto uf = static_cast<std::size_t>(f - 1);
    if (v.begin_face(f, uf < face_nos.size() ? face_nos[uf] : f, face, points) != 0) return 1;
    for (const FaceBlock& b : face.blocks) {
      if (v.radiate_block(b) != 0) return 1;
    }
    if (v.end_face() != 0) return 1;
  }
  if (v.end_faces() != 0) return 1;
  const int n_edges = static_cast<int>(beam.edges.size());
  for (int e = 1; e <= n_edges; ++e) {
    const EdgeCurrents& edge = beam.edges[static_cast<std::size_t>(e - 1)];
    if (v.radiate_edge(e, n_edges, edge.number, edge) != 0) return 1;
  }
  return 0;
}

// ---- listings of the load -----------------------------------------------------------
void list_control_values(CurrentRecord& cur, int task, int n_freq, int n_beams, int n_faces, int n_edges,
                         int n_gaps) {
  core::write_log(" ");
  core::write_log((cur.data_kind == 2 ? " Name of plane wave expansion file: " : " Name of currents file: ") +
                  core::trim(cur.currents_file));
  core::write_log(" ");
  core::write_log(" Control values found in the file:");
  core::write_log("   No. of frequencies: " + i10(n_freq));
  core::write_log("   No. of beams      : " + i10(n_beams));
  if (cur.po_data) {
    core::write_log("   No. of faces      : " + i10(n_faces));
    core::write_log("   No. of edges      : " + i10(n_edges));
    core::write_log("   No. of gaps       : " + i10(n_gaps));
  } else {
    core::write_log("   No. of bodies     : " + i10(n_faces));
  }
  core::write_log(" ");
  cur.listing_task = task;
}

void list_face(const CurrentRecord& cur, int f, int n_faces, int number, const FaceCurrents& face) {
  if (f == 1) {
    core::write_log(cur.data_kind == 2 ? "   Face No.  n_theta     n_phi     Partitions"
                                       : "   Face No.      PO1       PO2     Partitions");
  }
  core::write_log(core::trim_right(core::fmt_i(number, 10) + core::fmt_i(face.po1, 10) + core::fmt_i(face.po2, 10) +
                                   core::fmt_i(face.n_partitions, 10)));
  if (f == n_faces) core::write_log(" ");
}

void list_edge(int e, int n_edges, int number, int n_points) {
  if (e == 1) core::write_log("   Edge No.     PTD1");
  core::write_log(core::fmt_i(number, 10) + core::fmt_i(n_points, 10));
  if (e == n_edges) core::write_log(" ");
}

// The same walk over the set the object's last get-currents run left in
// memory: it holds the object's own faces and edges, so none is skipped and
// the header checks have nothing to find.
int walk_set(int obj_no, const CurrentSet& set, sources::SourceRecord& src, CurrentRecord& cur, int freq_index,
             int beam_index, bool listing, int task, KeepVisitor& visitor, double& ak) {
  if (freq_index < 1 || freq_index > set.n_freq) return fail(obj_no, "Invalid frequency No.");
  const int n_faces = static_cast<int>(set.face_nos.size()), n_edges = static_cast<int>(set.edge_nos.size());
  const int n_gaps = static_cast<int>(set.gap_nos.size());
  src.n_beams = set.n_beams;
  if (listing) list_control_values(cur, task, set.n_freq, set.n_beams, n_faces, n_edges, n_gaps);
  for (int i = 1; i <= set.n_freq; ++i) {
    for (int j = 1; j <= set.n_beams; ++j) {
      const bool wanted = i == freq_index && j == beam_index;
      const BeamCurrents* beam = set.at(i, j);
      if (beam == nullptr || static_cast<int>(beam->faces.size()) != n_faces ||
          static_cast<int>(beam->edges.size()) != n_edges) {
        return fail(obj_no, "Not able to obtain surface currents");
      }
      if (wanted) {
        ak = set.wave_nos[static_cast<std::size_t>(i - 1)];
        if (cur.method_check_task < task) check_method(obj_no, cur, task, n_faces, n_edges, n_gaps);
        if (visitor.begin_faces(n_faces) != 0) return 1;
      }
      if (listing) cur_file_write_frequencies(set.wave_nos, i, i, 2);
      for (int f = 1; f <= n_faces; ++f) {
        const FaceCurrents& face = beam->faces[static_cast<std::size_t>(f - 1)];
        if (listing) list_face(cur, f, n_faces, set.face_nos[static_cast<std::size_t>(f - 1)], face);
        if (!wanted) continue;
        const auto uf = static_cast<std::size_t>(f - 1);
        if (visitor.begin_face(f, set.face_nos[uf], face, uf < cache.face_points.size() ? cache.face_points[uf] : 0) !=
            0) {
          return 1;
        }
        // The blocks stay in the set: radiate_view reads them there.
        for (const FaceBlock& stored : face.blocks) visitor.count(stored);
        if (visitor.end_face() != 0) return 1;
      }
      if (wanted && visitor.end_faces() != 0) return 1;
      for (int e = 1; e <= n_edges; ++e) {
        const EdgeCurrents& stored = beam->edges[static_cast<std::size_t>(e - 1)];
        if (listing) list_edge(e, n_edges, set.edge_nos[static_cast<std::size_t>(e - 1)], stored.n_points);
      }
      if (n_gaps > 0) return fail(obj_no, "Radiation of PTD gap currents is not available in this build");
      if (wanted) {
        cache.n_gaps = n_gaps;
        return 0;
      }
    }
  }
  return fail(obj_no, "Beam not found");
}

// Radiates the wanted frequency and beam of a kept set where it stands: the
// blocks of a face in one region in the global frame, else moved to it a
// batch at a time; each edge readied for the radiation loop only while it
// radiates. The same field, bit for bit, as a copy of the set would give.
int radiate_view(int obj_no, const CurrentSet& set, int freq_index, int beam_index, const core::Frame* frame,
                 RadiateVisitor& v) {
  const BeamCurrents* beam = set.at(freq_index, beam_index);
  if (beam == nullptr) return fail(obj_no, "Not able to obtain surface currents");
  const int n_faces = static_cast<int>(beam->faces.size());
  if (v.begin_faces(n_faces) != 0) return 1;
  FaceBlock moved;
  for (int f = 1; f <= n_faces; ++f) {
    const FaceCurrents& face = beam->faces[static_cast<std::size_t>(f - 1)];
    const auto uf = static_cast<std::size_t>(f - 1);
    const int number = uf < set.face_nos.size() ? set.face_nos[uf] : f;
    if (v.begin_face(f, number, face, uf < cache.face_points.size() ? cache.face_points[uf] : 0) != 0) return 1;
    const bool normals = face_kind_of(face.kind) == FaceKind::wide_gap;
    for (const FaceBlock& stored : face.blocks) {
      if (frame == nullptr) {
        if (v.radiate_block(stored) != 0) return 1;
        continue;
      }
      moved.first = stored.first;
      moved.last = stored.last;
      moved.all_zero = stored.all_zero;
      moved.x = stored.x, moved.y = stored.y, moved.z = stored.z;
      if (normals) {
        moved.nx = stored.nx, moved.ny = stored.ny, moved.nz = stored.nz;
      } else {
        moved.nx.clear(), moved.ny.clear(), moved.nz.clear();
      }
      for (int c = 0; c < 3; ++c) {
        moved.jr[c] = stored.jr[c], moved.ji[c] = stored.ji[c];
        moved.mr[c] = stored.mr[c], moved.mi[c] = stored.mi[c];
      }
      block_to_global(*frame, moved);
      if (v.block(moved) != 0) return 1;
    }
    if (v.end_face() != 0) return 1;
  }
  if (v.end_faces() != 0) return 1;
  const int n_edges = static_cast<int>(beam->edges.size());
  for (int e = 1; e <= n_edges; ++e) {
    EdgeCurrents edge = beam->edges[static_cast<std::size_t>(e - 1)];
    edge.number = set.edge_nos[static_cast<std::size_t>(e - 1)];
    if (edge_for_radiation(frame, edge) != 0) {
      objman::om_error(obj_no, "PO_FIELD", "FATAL", "Error in PO_FIELD");
      return fail(obj_no, "Not able to integrate edge currents");
    }
    if (v.radiate_edge(e, n_edges, edge.number, edge) != 0) return 1;
  }
  return 0;
}

// Walks the object's currents file up to the wanted frequency and beam: the
// header checks, the listing (listing true), and the wanted faces, blocks and
// edges handed to the visitor in the global frame.
int walk_file(int obj_no, int slot, sources::SourceRecord& src, CurrentRecord& cur, int freq_index, int beam_index,
              bool listing_wanted, int task, const core::Frame* frame, Visitor& visitor, double& ak) {
  int status = 0;
  const int n_freq = basic::freq_n(src.frequency, status);
  if (status != 0) return fail(obj_no, "Not able to obtain surface currents");
  if (freq_index < 1 || freq_index > n_freq) return fail(obj_no, "Invalid frequency No.");
  CurFile cf;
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
  cf.n_freq = n_freq;
  cf.n_beams = src.n_beams;
  if (current_file_read_header(obj_no, slot, cf, true) != 0) {
    return fail(obj_no, "Not able to obtain header information from file");
  }
  const int n_faces = cf.n_po_faces, n_edges = cf.n_ptd_edges, n_gaps = cf.n_ptd_gaps;
  src.n_beams = cf.n_beams;
  const CurFileReadGuard closer(cf);
  const bool listing = listing_wanted;
  if (listing) list_control_values(cur, task, cf.n_freq, cf.n_beams, n_faces, n_edges, n_gaps);
  auto skipped = [](const std::vector<bool>& skip, int i) {
    return static_cast<std::size_t>(i) < skip.size() && skip[static_cast<std::size_t>(i)];
  };
  int wanted_faces = 0, wanted_edges = 0;
  for (int f = 0; f < n_faces; ++f) wanted_faces += skipped(cf.skip_face, f) ? 0 : 1;
  for (int e = 0; e < n_edges; ++e) wanted_edges += skipped(cf.skip_edge, e) ? 0 : 1;
  FaceCurrents face;
  FaceBlock block;
  EdgeCurrents edge;
  for (int i = 1; i <= cf.n_freq; ++i) {
    for (int j = 1; j <= cf.n_beams; ++j) {
      const bool wanted = i == freq_index && j == beam_index;
      if (wanted) {
        ak = cf.wave_nos[static_cast<std::size_t>(i - 1)];
        if (cur.method_check_task < task) check_method(obj_no, cur, task, n_faces, n_edges, n_gaps);
        if (visitor.begin_faces(wanted_faces) != 0) return 1;
      }
      if (listing) cur_file_write_frequencies(cf.wave_nos, i, i, 2);
      int kept = 0;
      for (int f = 1; f <= n_faces; ++f) {
        const bool keep = wanted && !skipped(cf.skip_face, f - 1);
        if (current_file_read_face(obj_no, cf, face) != 0) return fail(obj_no, "Not able to obtain surface currents");
        if (listing && cf.version >= kVersion90) {
          list_face(cur, f, n_faces, cf.face_nos[static_cast<std::size_t>(f - 1)], face);
        }
        if (keep) {
          ++kept;
          // The face's points, known once the load went over it; its number,
          // as for the edges, the entry of the file's list at its copy index.
          const auto uk = static_cast<std::size_t>(kept - 1);
          const int number = uk < cf.face_nos.size() ? cf.face_nos[uk] : kept;
          if (visitor.begin_face(kept, number, face, uk < cache.face_points.size() ? cache.face_points[uk] : 0) != 0) {
            return 1;
          }
        }
        const bool normals = face_kind_of(face.kind) == FaceKind::wide_gap;
        for (std::int64_t p = 0; p < face.n_partitions; ++p) {
          if (current_file_read_block(obj_no, cf, face.current_type, keep && normals, block) != 0) {
            return fail(obj_no, "Not able to obtain surface currents");
          }
          if (!keep) continue;
          if (frame != nullptr) block_to_global(*frame, block);
          if (visitor.block(block) != 0) return 1;
        }
        if (keep && visitor.end_face() != 0) return 1;
      }
      if (wanted && visitor.end_faces() != 0) return 1;
      kept = 0;
      for (int e = 1; e <= n_edges; ++e) {
        const auto ue = static_cast<std::size_t>(e - 1);
        if (current_file_read_edge(obj_no, cf, edge) != 0) {
          objman::om_error(obj_no, "PO_FIELD", "FATAL", "Error in PO_FIELD");
          return fail(obj_no, "Not able to obtain scratch file for edge currents");
        }
        if (listing) list_edge(e, n_edges, ue < cf.edge_nos.size() ? cf.edge_nos[ue] : e, edge.n_points);
        if (!wanted || skipped(cf.skip_edge, e - 1)) continue;
        ++kept;
        // The number shown for the timer of the edge, as the radiation lists them.
        const auto uk = static_cast<std::size_t>(kept - 1);
        const int number = uk < cf.edge_nos.size() ? cf.edge_nos[uk] : kept;
        edge.number = number;
        if (edge_for_radiation(frame, edge) != 0) {
          objman::om_error(obj_no, "PO_FIELD", "FATAL", "Error in PO_FIELD");
          return fail(obj_no, "Not able to integrate edge currents");
        }
        if (visitor.edge(kept, wanted_edges, number, edge) != 0) return 1;
      }
      if (n_gaps > 0) return fail(obj_no, "Radiation of PTD gap currents is not available in this build");
      if (wanted) {
        cache.n_gaps = n_gaps;
        return 0;
      }
    }
  }
  return fail(obj_no, "Beam not found");
}

}  // namespace

int current_field(int obj_no, int slot, int freq_index, int beam_index, std::complex<double> factor,
                  fieldlib::field_type& record, int part) {
  sources::SourceRecord* src = sources::source_record_at(slot);
  CurrentRecord* cur = current_record_at(slot);
  if (src == nullptr || cur == nullptr) return fail(obj_no, "Illegal class as input.");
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
  const bool view_valid = cache.view == nullptr || (current_set_kept(obj_no) == cache.view &&
                                                     current_set_generation() == cache.view_generation);
  const bool reuse = cache.last_obj == obj_no && cache.last_freq == freq_index && cache.last_beam == beam_index &&
                     !new_currents && view_valid;
  if (!reuse) {
    // The keys name a complete load only: cleared now, set when the load is done.
    const int copies = cache.copies + 1;
    cache = LoadCache{};
    cache.copies = copies;
    const bool listing = !listings_off && cur->listing_task < task;
    const CurrentSet* kept = current_set_kept(obj_no);
    const std::string file = core::temp_file_path(cur->currents_file);
    // The kept set stands for the file by the name it was made under, which
    // stays the same while the folder or the working folder moves.
    const bool from_memory = kept != nullptr && kept->file == core::temp_file_key(cur->currents_file) &&
                             kept->init_time == cur->init_time &&
                             kept->file_stamp == current_file_stamp(file);
    // A kept set is radiated where it stands (a trial's set has no file to
    // stream from); a load from the file gets what the budget leaves beside
    // the set kept in memory.
    const std::size_t budget = current_set_budget(), held = current_set_kept_bytes();
    KeepVisitor keep(from_memory ? std::numeric_limits<std::size_t>::max() : (budget > held ? budget - held : 0),
                     from_memory);
    const int loaded = from_memory ? walk_set(obj_no, *kept, *src, *cur, freq_index, beam_index, listing, task,
                                              keep, cache.k)
                                   : walk_file(obj_no, slot, *src, *cur, freq_index, beam_index, listing, task,
                                               global ? nullptr : &frame, keep, cache.k);
    if (loaded != 0) {
      cache.beam = BeamCurrents{};
      return 1;
    }
    if (from_memory) {
      cache.view = kept;
      cache.view_generation = current_set_generation();
    }
    new_currents = false;
    cache.last_obj = obj_no;
    cache.last_freq = freq_index;
    cache.last_beam = beam_index;
  }
  if (cache.view != nullptr) {
    RadiateVisitor radiate(obj_no, cache.k, factor, record, cur->data_kind);
    radiate.set_gaps(cache.n_gaps);
    return radiate_view(obj_no, *cache.view, freq_index, beam_index, global ? nullptr : &frame, radiate);
  }
  if (!cache.streamed) {
    return current_set_field(obj_no, cache.beam, cache.k, factor, record, cache.n_gaps, cache.face_nos, cur->data_kind);
  }
  RadiateVisitor radiate(obj_no, cache.k, factor, record, cur->data_kind);
  radiate.set_gaps(cache.n_gaps);
  double k = 0.0;
  return walk_file(obj_no, slot, *src, *cur, freq_index, beam_index, false, task, global ? nullptr : &frame, radiate,
                   k);
}

int current_set_field(int obj_no, const BeamCurrents& beam, double k, std::complex<double> factor,
                      fieldlib::field_type& record, int n_gaps, const std::vector<int>& face_nos, int data_kind) {
  RadiateVisitor radiate(obj_no, k, factor, record, data_kind);
  radiate.set_gaps(n_gaps);
  return replay(beam, face_nos, radiate);
}

int current_field_copies() { return cache.copies; }
bool current_field_streamed() { return cache.streamed; }

void current_field_reset() { cache = LoadCache{}; }

void current_field_drop_loaded() {
  const int copies = cache.copies;
  cache = LoadCache{};
  cache.copies = copies;
}

std::size_t current_field_loaded_bytes() {
  std::size_t b = 0;
  for (const FaceCurrents& f : cache.beam.faces) {
    for (const FaceBlock& block : f.blocks) b += block.bytes();
  }
  for (const EdgeCurrents& e : cache.beam.edges) b += e.bytes();
  return b;
}

}  // namespace vexil::po
