// po/ptd_field.cpp — copy and radiation of the stored PTD edge blocks.
#include "po/ptd_field.hpp"

#include <algorithm>
#include <string>

#include "basic/coor_sys.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"
#include "objman/om_error.hpp"
#include "po/block_timer_guard.hpp"

namespace vexil::po {

namespace {

// Moves stored PTD edge blocks from the currents file to the caller's copy and then radiates that
// copy. Pass 1 must come first: it counts the edges it writes in cf.copied_edges, and pass 2 reads
// that many blocks. Both passes walk the same nesting of edge header, point and element set by
// setting cf.block_mode to 1, 2 and 3 before each current_file_edge call. The kept point record
// holds a whole edge in pass 2, because buffered elements refer to its points by index.
struct FieldWork {
  bool started = false;
  scatterers::PtdPoint points;
  PtdElem one;  // one element set of one point
};
FieldWork work;

int fail(int obj_no) {
  objman::om_error(obj_no, "PO_FIELD", "FATAL", "Error in PO_FIELD");
  return 1;
}

// Grows the point record to n points, keeping the points read so far.
void fit_points(int n) {
  if (work.points.capacity >= n) return;
  scatterers::PtdPoint grown;
  grown.allocate(n);
  const auto keep = static_cast<std::size_t>(std::max(work.points.capacity, 0));
  std::copy_n(work.points.position.begin(), keep, grown.position.begin());
  std::copy_n(work.points.face_direction.begin(), keep, grown.face_direction.begin());
  std::copy_n(work.points.face_normal.begin(), keep, grown.face_normal.begin());
  std::copy_n(work.points.tangent.begin(), keep, grown.tangent.begin());
  std::copy_n(work.points.wedge.begin(), keep, grown.wedge.begin());
  std::copy_n(work.points.weight.begin(), keep, grown.weight.begin());
  grown.n = work.points.n;
  work.points = std::move(grown);
}

int copy_pass(int obj_no, CurFile& cf, bool list) {
  const bool write = cf.write_flag;
  const int n_edges = cf.n_ptd_edges;
  for (int e = 1; e <= n_edges; ++e) {
    const auto ue = static_cast<std::size_t>(e - 1);
    // A skipped edge is still read in full so that the next header is met at the right place. With
    // three edges and skip_edge = {false, true}, edges 1 and 3 are copied, an edge beyond the list
    // being kept.
    cf.write_flag = write && !(ue < cf.skip_edge.size() && cf.skip_edge[ue]);
    cf.block_mode = 1;
    if (current_file_edge(obj_no, cf, work.points, work.one) != 0) {
      cf.write_flag = write;
      return fail(obj_no);
    }
    if (cf.write_flag) ++cf.copied_edges;
    if (list) {
      if (e == 1) core::write_log("   Edge No.     PTD1");
      const int number = ue < cf.edge_nos.size() ? cf.edge_nos[ue] : e;
      core::write_log(core::fmt_i(number, 10) + core::fmt_i(cf.n_points, 10));
      if (e == n_edges) core::write_log(" ");
    }
    const int n = cf.n_points, m = cf.n_elements;
    if (n <= 0) continue;
    fit_points(n);
    for (int p = 1; p <= n; ++p) {
      // Nothing is needed after it has been copied, so each point and each element set passes
      // through slot 1.
      cf.block_mode = 2;
      cf.first = 1;
      if (current_file_edge(obj_no, cf, work.points, work.one) != 0) {
        cf.write_flag = write;
        return fail(obj_no);
      }
      for (int q = 1; q <= m; ++q) {
        cf.block_mode = 3;
        cf.first = 1;
        cf.first_element = cf.last_element = 1;
        if (current_file_edge(obj_no, cf, work.points, work.one) != 0) {
          cf.write_flag = write;
          return fail(obj_no);
        }
      }
    }
  }
  cf.write_flag = write;
  return 0;
}

int radiate_pass(int obj_no, std::complex<double> factor, int coor_sys, double k, CurFile& cf,
                 PtdElementBuffer& buffer, fieldlib::field_type& record) {
  const int n_edges = cf.copied_edges;
  core::Frame frame;
  const bool global = coor_sys == 0;
  // Checked before the early return, so an unusable coordinate system is an error even when no
  // edge was copied.
  if (!global && basic::coor_global(coor_sys, frame) != 0) return fail(obj_no);
  if (n_edges <= 0) return 0;
  if (buffer.capacity < 1) buffer.allocate(record.capacity > 0 ? record.capacity : 1);
  BlockTimerGuard all(1, 1, 1, "PTD on edges");
  core::time_concat_dyn_out_short(n_edges, "$ No. of edges with PTD (source):");
  core::LoopErrors errors;
  for (int e = 1; e <= n_edges; ++e) {
    const auto ue = static_cast<std::size_t>(e - 1);
    cf.block_mode = 1;
    if (current_file_edge(obj_no, cf, work.points, work.one) != 0) return fail(obj_no);
    // Copied because cf is handed to every later read of this edge, while the kind is needed at
    // each flush.
    const std::string kind = cf.kind;
    const int n = cf.n_points, m = cf.n_elements;
    if (n_edges == 1) {
      core::time_concat_dyn_out_short(n, cf.n_ptd_gaps == 0 ? "$ No. of PTD points (source): "
                                                            : "$ No. of edge-PTD points (source): ");
    } else {
      const int number = ue < cf.edge_nos.size() ? cf.edge_nos[ue] : e;
      core::time_concat_dyn_out_short(n, "$   PTD-points at edge " + std::to_string(number) + ": ");
    }
    BlockTimerGuard edge_block(e, e, n_edges, "Input PTD-edges");
    if (n <= 0) continue;
    // Sized from the counts read here: every point of the edge is kept.
    fit_points(n);
    std::int64_t flushed = 0;
    int j = 0;
    for (int p = 1; p <= n; ++p) {
      cf.block_mode = 2;
      cf.first = p;
      if (current_file_edge(obj_no, cf, work.points, work.one) != 0) return fail(obj_no);
      // ptd_int rejects indices above points.n, so the count must cover each point before its
      // elements can be flushed.
      work.points.n = p;
      if (!global && scatterers::ptd_points_trans(work.points, p, p, frame, 2) != 0) return fail(obj_no);
      for (int q = 1; q <= m; ++q) {
        cf.block_mode = 3;
        cf.first = 1;
        cf.first_element = cf.last_element = 1;
        if (current_file_edge(obj_no, cf, work.points, work.one) != 0) return fail(obj_no);
        // The point index p is 1-based while the buffer slot j is 0-based. The two strip lengths
        // travel together as one complex number.
        buffer.set(j, p, work.one.s0[0], work.one.s1[0], work.one.c0[0], work.one.c1[0],
                   {work.one.s2[0], work.one.s3[0]});
        ++j;
        // Flushes when the buffer is full and at the end of the edge, so a buffer never mixes
        // edges. With capacity 4, n = 3 and m = 2, the first flush has elements 1 to 4 with two
        // points read, the second elements 5 and 6.
        if (j == buffer.capacity || (p == n && q == m)) {
          buffer.count = j;
          BlockTimerGuard chunk(flushed + 1, flushed + j, static_cast<std::int64_t>(m) * n,
                                "Input PTD-edge elements");
          flushed += j;
          // The return value is not used here: errors collects failures over all edges, and they
          // are reported once after the loop.
          ptd_int(record, factor, kind, work.points, buffer, k, errors);
          j = 0;
        }
      }
    }
  }
  if (errors.failed()) {
    errors.report();
    return fail(obj_no);
  }
  return 0;
}

}  // namespace

void po_field_reset() { work = FieldWork{}; }

int po_field(int obj_no, int pass, std::complex<double> factor, int coor_sys, double k, CurFile& cf,
             PtdElementBuffer& buffer, fieldlib::field_type& record, bool list) {
  if (!work.started) {
    work.points.allocate(1);
    work.one.allocate(1, 1);
    work.started = true;
  }
  if (pass == 1) return copy_pass(obj_no, cf, list);
  if (pass == 2) return radiate_pass(obj_no, factor, coor_sys, k, cf, buffer, record);
  objman::om_error(obj_no, "PO_FIELD", "FATAL", "Internal error: Illegal input parameters send to routine");
  return 1;
}

}  // namespace vexil::po
