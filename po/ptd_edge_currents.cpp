// po/ptd_edge_currents.cpp — PTD elements of every edge of a get-currents run.
#include "po/ptd_edge_currents.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

#include "core/tasks.hpp"
#include "po/block_timer_guard.hpp"
#include "po/current_set.hpp"
#include "po/get_currents_run.hpp"
#include "po/ptd_radiation_loops.hpp"
#include "po/ray_ptd_elements.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po {

namespace {

// Turns the incident field at the PTD points of each edge into edge elements and stores them edge
// by edge. For one edge, ptd lays out the points, evaluates the sources not given as rays, and
// lets form_element reduce each field pair to two amplitudes, two incidence angles and two strip
// lengths. Without ray sources the finished edge is handed over as one record; otherwise header,
// points and elements go out one by one through current_file_edge, and ray_ptd handles the ray
// sources. The records in work are reused by the next edge, so results must leave them first.
struct EdgeWork {
  bool started = false;
  scatterers::PtdPoint points;
  PtdElem elements;
  double la = -1.0, lb = -1.0;  // last strip lengths of the scatterer
};
EdgeWork work;

// Element of point i (0-based) for source s (1-based) from the summed fields.
int form_element(CurrentsRun& run, const fieldlib::field_type& rec, int edge, int i, int s, bool& first_done,
                 bool& constant) {
  const auto u = static_cast<std::size_t>(i);
  const core::CVec3& e = rec.e[u];
  const core::CVec3& h = rec.h[u];
  const core::Vec3& xh = work.points.face_direction[u];
  const core::Vec3& yh = work.points.face_normal[u];
  const core::Vec3& t = work.points.tangent[u];
  const double w = work.points.weight[u];
  // Re(E x conj(H)) points along the power flow; d looks back to the source.
  core::Vec3 d{};
  // The cyclic indices form the negated cross product. With unit E along x and unit H along y, c =
  // 2 takes a = 0 and b = 1 and gives d = (0, 0, -1), opposite to the power flow along +z.
  for (int c = 0; c < 3; ++c) {
    const int a = (c + 1) % 3, b = (c + 2) % 3;
    d[c] = -(e[a] * std::conj(h[b]) - e[b] * std::conj(h[a])).real();
  }
  // The projections on the tangent use no conjugate, so the amplitudes keep the phase of the
  // incident field.
  std::complex<double> et = e[0] * t[0] + e[1] * t[1] + e[2] * t[2];
  std::complex<double> ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
  core::Vec3 dh{};
  double len = 0.0;
  int st = 0;
  core::vecuni(d, dh, len, st);
  if (st != 0) {  // no power flow: no element amplitude, a fixed direction
    // The substitute direction only gives the angles a defined value: ptd_int skips an element
    // whose two amplitudes are both zero.
    dh = {0.0, 1.0, 0.0};
    et = ht = 0.0;
  }
  const std::size_t k = work.elements.at(i + 1, s);
  work.elements.c0[k] = w * et;
  work.elements.c1[k] = w * ht;
  double beta0 = 0.0, phi0 = 0.0;
  ptd_incidence_angles({core::dot(xh, dh), core::dot(yh, dh), core::dot(t, dh)}, beta0, phi0);
  work.elements.s0[k] = beta0;
  work.elements.s1[k] = phi0;
  // Strip lengths are requested point by point until the scatterer reports them constant. The
  // remaining points and sources of the edge then reuse work.la and work.lb, so both must survive
  // from one call to the next.
  if (!constant) {
    int flag = 0;
    if (scatterers::scatterer_strip_lengths(run.current->scatterer, edge, work.points.position[u], t, beta0,
                                            first_done, work.la, work.lb, flag) != 0) {
      return 1;
    }
    constant = flag != 0;
  }
  work.elements.s2[k] = work.la;
  work.elements.s3[k] = work.lb;
  first_done = true;
  return 0;
}

}  // namespace

void ptd_reset() { work = EdgeWork{}; }

int ptd(CurrentsRun& run) {
  CurrentsWork& w = currents_work();
  CurFile& cf = w.cf;
  fieldlib::field_type& rec = w.record;
  auto fail = [&run](int status) {
    run.status = status != 0 ? status : 1;
    return run.status;
  };
  run.status = 0;
  rec.near_far_flag = 1;
  rec.n_aux = 0;
  if (!work.started) {
    work.points.allocate(std::max(rec.capacity, 1));
    work.elements.allocate(1, 1);
    work.started = true;
  }
  // Element sets per point: a ray source counts once per ray, another source once. Three sources,
  // the second with 5 rays, give 1 + 5 + 1 = 7. A source beyond the end of ray_output counts as
  // not given by rays.
  int sets = 0;
  for (int s = 0; s < run.n_sources; ++s) {
    const auto u = static_cast<std::size_t>(s);
    const bool rays = u < w.ray_output.size() && w.ray_output[u];
    sets += rays ? w.n_rays[u] : 1;
  }
  bool any_rays = false;
  for (int s = 0; s < run.n_sources && s < static_cast<int>(w.ray_output.size()); ++s) {
    any_rays = any_rays || w.ray_output[static_cast<std::size_t>(s)];
  }
  if (run.ptd_kind != "edge") return 0;
  // Elements of ray sources go straight to the file, point by point.
  if (any_rays && currents_leave_memory(run) != 0) return fail(1);
  const int n_edges = cf.n_ptd_edges;
  core::time_concat_dyn_out_short(n_edges, "$ No. of edges with PTD (target): ");
  const PoClassData& data = *run.po_data;
  for (int e = 1; e <= n_edges; ++e) {
    BlockTimerGuard output(e, e, n_edges, "Output PTD");
    bool constant = false, first_done = false;
    const auto ue = static_cast<std::size_t>(e - 1);
    // The edge count comes from the currents-file record but the lists from the po data, so each
    // list is checked before it is indexed.
    if (ue >= data.edge_list.size() || ue >= data.ptd_counts.size() || ue >= data.edge_kinds.size()) return fail(1);
    const int edge = data.edge_list[ue];
    const int n = data.ptd_counts[ue];
    const std::string& kind = data.edge_kinds[ue];
    // These are the two kinds for which ptd_int has a formula.
    if (kind != "edge" && kind != "wedge") return fail(1);
    cf.kind = kind;
    if (n_edges == 1) {
      core::time_concat_dyn_out_short(n, cf.n_ptd_gaps == 0 ? "$ No. of PTD points (target): "
                                                            : "$ No. of edge-PTD points (target): ");
    } else {
      core::time_concat_dyn_out_short(n, "$   PTD points at edge " + std::to_string(edge) + ": ");
    }
    // The counts must be in cf before the mode 1 call, because that call handles the edge header
    // and po_field later reads exactly this many points and elements.
    cf.n_points = n;
    cf.n_elements = sets;
    if (any_rays) {
      cf.block_mode = 1;
      if (current_file_edge(run.obj_no, cf, work.points, work.elements) != 0) return fail(1);
    }
    if (n == 0) {
      // An edge without points still gets its block, which keeps the number of blocks equal to
      // n_ptd_edges. With ray sources the header above is already that block.
      if (!any_rays) {
        EdgeCurrents none;
        none.kind = kind;
        none.n_elements = sets;
        if (currents_store_edge(run, std::move(none)) != 0) return fail(1);
      }
      continue;
    }
    // Both E and H are needed: the direction comes from their cross product and the amplitudes
    // from one each.
    rec.e_h = 3;
    rec.n_points = n;
    if (rec.capacity < n) fieldlib::field_type_allocate(rec, n, !rec.aux.empty());
    if (static_cast<int>(rec.e.size()) < rec.capacity) rec.e.assign(static_cast<std::size_t>(rec.capacity), {});
    if (static_cast<int>(rec.h.size()) < rec.capacity) rec.h.assign(static_cast<std::size_t>(rec.capacity), {});
    if (work.points.capacity < n) work.points.allocate(n);
    if (work.elements.cap_elements < run.n_sources || work.elements.cap_points < n) {
      work.elements.allocate(n, std::max(run.n_sources, 1));
    }
    work.points.n = n;
    if (scatterers::ptd_points(run.current->scatterer, edge, work.points, "edge", run.ptd_kind) != 0) return fail(1);
    // The fields are evaluated at the points as ptd_points returned them; the change to the run's
    // frame has to wait until the elements are formed.
    for (int i = 0; i < n; ++i) rec.points[static_cast<std::size_t>(i)] = work.points.position[static_cast<std::size_t>(i)];
    core::time_concat_dyn_out_short(run.n_sources, "$ No. of sources: ");
    for (int s = 1; s <= run.n_sources; ++s) {
      BlockTimerGuard input(s, s, run.n_sources, "Input sources");
      const auto us = static_cast<std::size_t>(s - 1);
      if (us < w.ray_output.size() && w.ray_output[us]) continue;
      // Cleared for each source, since every source gets its own element and must not contain the
      // field of the one before.
      std::fill(rec.e.begin(), rec.e.begin() + n, core::CVec3{});
      std::fill(rec.h.begin(), rec.h.begin() + n, core::CVec3{});
      if (sources::field(run.sources[us], run.freq_obj, run.freq_index, run.beam_index, {1.0, 0.0}, rec) != 0) {
        return fail(1);
      }
      for (int i = 0; i < n; ++i) {
        if (form_element(run, rec, edge, i, s, first_done, constant) != 0) return fail(1);
      }
    }
    // From here on the points are in the output frame. The elements need no change, being scalars
    // relative to the edge's own axes.
    if (!run.global_frame && scatterers::ptd_points_trans(work.points, 1, n, run.frame, 1) != 0) return fail(1);
    if (!any_rays) {
      // The edge as a whole: its points and, per point, one element per source.
      EdgeCurrents stored;
      stored.kind = kind;
      stored.n_points = n;
      stored.n_elements = run.n_sources;
      // The kept arrays may be longer than n after a larger edge, so just the first n entries are
      // taken.
      const auto first_n = [n](const auto& v) { return std::decay_t<decltype(v)>(v.begin(), v.begin() + n); };
      stored.points.capacity = stored.points.n = n;
      stored.points.position = first_n(work.points.position);
      stored.points.face_direction = first_n(work.points.face_direction);
      stored.points.face_normal = first_n(work.points.face_normal);
      stored.points.tangent = first_n(work.points.tangent);
      stored.points.wedge = first_n(work.points.wedge);
      stored.points.weight = first_n(work.points.weight);
      stored.elements.allocate(n, run.n_sources);
      for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= run.n_sources; ++q) {
          // The two records can have different capacities, so the position is worked out
          // separately in each.
          const std::size_t from = work.elements.at(p, q), to = stored.elements.at(p, q);
          stored.elements.s0[to] = work.elements.s0[from];
          stored.elements.s1[to] = work.elements.s1[from];
          stored.elements.s2[to] = work.elements.s2[from];
          stored.elements.s3[to] = work.elements.s3[from];
          stored.elements.c0[to] = work.elements.c0[from];
          stored.elements.c1[to] = work.elements.c1[from];
        }
      }
      if (currents_store_edge(run, std::move(stored)) != 0) return fail(1);
      continue;
    }
    // File order is one point followed by its elements in source order, which is the order in
    // which po_field reads them back.
    for (int i = 1; i <= n; ++i) {
      cf.block_mode = 2;
      cf.first = i;
      if (current_file_edge(run.obj_no, cf, work.points, work.elements) != 0) return fail(1);
      // Point i was written in the run's frame, but ray_ptd gets it in global coordinates. It is
      // turned back at the first ray source and at most once, since a second turn would rotate it
      // again.
      bool back_to_global = run.global_frame;
      for (int s = 1; s <= run.n_sources; ++s) {
        const auto us = static_cast<std::size_t>(s - 1);
        if (!(us < w.ray_output.size() && w.ray_output[us])) {
          cf.block_mode = 3;
          cf.first = i;
          cf.first_element = cf.last_element = s;
          if (current_file_edge(run.obj_no, cf, work.points, work.elements) != 0) return fail(1);
          continue;
        }
        if (!back_to_global) {
          if (scatterers::ptd_points_trans(work.points, i, i, run.frame, 2) != 0) return fail(1);
          back_to_global = true;
        }
        // The strip length state is passed on, so ray elements continue from what the other
        // sources of this edge have already settled.
        if (ray_ptd(run, work.points, edge, i, s, first_done, constant, work.la, work.lb) != 0) return fail(1);
      }
    }
  }
  return 0;
}

}  // namespace vexil::po
