// po/ray_ptd_elements.cpp — PTD elements of ray sources at one PTD point.
#include "po/ray_ptd_elements.hpp"

#include <algorithm>
#include <vector>

#include "po/ptd_radiation_loops.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po {

namespace {

// The ray batch, kept between calls; it grows and never shrinks.
std::vector<sources::RayRecord> batch(1);
// One element set of one point, handed to the currents-file writer.
PtdElem one;

}  // namespace

void ray_ptd_reset() {
  batch.assign(1, sources::RayRecord{});
  one = PtdElem{};
}

// Walks the rays of source s at point i in batches and writes one element per ray through the
// shared currents-file record, so elements reach the file in ray order. A source with no rays
// writes nothing and gives 0.
int ray_ptd(CurrentsRun& run, const scatterers::PtdPoint& points, int edge, int i, int s, bool first_call,
            bool strips_constant, double la, double lb) {
  CurrentsWork& w = currents_work();
  CurFile& cf = w.cf;
  // Starting from 1 keeps the batch from being sized to zero when no source has rays. The maximum
  // runs over the sources of the run, so the batch need not grow from one source to the next.
  int largest = 1;
  for (int r : w.n_rays) largest = std::max(largest, r);
  const int capacity = std::min(kSizePo, largest);
  if (static_cast<int>(batch.size()) < capacity) batch.resize(static_cast<std::size_t>(capacity));
  // Entries beyond this call's capacity, left from a larger earlier batch, are set too.
  for (auto& r : batch) {
    r.field_kind = 1;
    r.k = run.k;
  }
  if (one.cap_points < 1 || one.cap_elements < 1) one.allocate(1, 1);
  const auto ip = static_cast<std::size_t>(i - 1);
  const core::Vec3& f1 = points.face_direction[ip];
  const core::Vec3& f2 = points.face_normal[ip];
  const core::Vec3& t = points.tangent[ip];
  const core::Vec3& position = points.position[ip];
  const double weight = points.weight[ip];
  const int source = run.sources[static_cast<std::size_t>(s - 1)];
  const int n = w.n_rays[static_cast<std::size_t>(s - 1)];
  const int scatterer = run.current != nullptr ? run.current->scatterer : 0;
  const std::int64_t keep_first = cf.first;
  const int keep_mode = cf.block_mode, keep_fe = cf.first_element, keep_le = cf.last_element;
  // The record belongs to the whole edge step; the single-element settings made below must not
  // outlast one write.
  auto restore = [&]() {
    cf.first = keep_first;
    cf.block_mode = keep_mode;
    cf.first_element = keep_fe;
    cf.last_element = keep_le;
  };
  for (int first = 1; first <= n; first += capacity) {
    const int wanted = std::min(capacity, n - first + 1);
    int count = 0;
    if (sources::ray_field(source, run.freq_obj, run.freq_index, run.beam_index, {1.0, 0.0}, first, wanted,
                           count, position, batch) != 0) {
      run.status = 1;
      return 1;
    }
    // count is taken as the ray total at the point, not the size of this batch: with first = 11,
    // wanted = 10 and count = 14, four rays are used; with count = 8, none.
    const int got = std::min(wanted, std::max(count - first + 1, 0));
    for (int r = 0; r < got; ++r) {
      const sources::RayRecord& ray = batch[static_cast<std::size_t>(r)];
      core::Vec3 d{0.0, 0.0, 0.0};
      core::CVec3 e{}, h{};
      // A ray without field keeps zero vectors, so it still gives an element, with both angles and
      // both products zero.
      if (ray.field_present) {
        // Reversed, so the angles describe the direction the ray comes from.
        d = {-ray.ray_dir[0], -ray.ray_dir[1], -ray.ray_dir[2]};
        e = ray.e;
        h = ray.h;
      }
      double beta0 = 0.0, phi0 = 0.0;
      ptd_incidence_angles({core::dot(f1, d), core::dot(f2, d), core::dot(t, d)}, beta0, phi0);
      double a = la, b = lb;
      // The strip lengths depend on beta0 and so can differ from ray to ray.
      if (!strips_constant) {
        int flag = 0;
        if (scatterers::scatterer_strip_lengths(scatterer, edge, position, t, beta0, first_call, a, b, flag) != 0) {
          run.status = 1;
          restore();
          return 1;
        }
      }
      one.s0[0] = beta0;
      one.s1[0] = phi0;
      one.s2[0] = a;
      one.s3[0] = b;
      one.c0[0] = weight * (e[0] * t[0] + e[1] * t[1] + e[2] * t[2]);
      one.c1[0] = weight * (h[0] * t[0] + h[1] * t[1] + h[2] * t[2]);
      cf.block_mode = 3;
      cf.first = 1;
      cf.first_element = cf.last_element = 1;
      scatterers::PtdPoint none;
      const int st = current_file_edge(run.obj_no, cf, none, one);
      // Done before the status is looked at, so a failed write also leaves the record as it was
      // found.
      restore();
      if (st != 0) {
        run.status = 1;
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace vexil::po
