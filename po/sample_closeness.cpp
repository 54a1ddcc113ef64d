// po/sample_closeness.cpp
#include "po/sample_closeness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "po/current_set.hpp"

namespace vexil::po {

namespace {

// The blocks of one face by running number: the sample of running number k,
// or none when no block holds it (an all-zero block holds no samples).
class BlockIndex {
 public:
  BlockIndex(const FaceBlock* const* blocks, int n) : blocks_(blocks), n_(n) {}
  bool find(std::int64_t k, int& b, int& i) const {
    // Most look-ups stay in the block of the sample asked about.
    if (b >= 0 && b < n_ && holds(b, k)) {
      i = static_cast<int>(k - blocks_[b]->first);
      return true;
    }
    int lo = 0, hi = n_ - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const FaceBlock& m = *blocks_[mid];
      if (k < m.first) {
        hi = mid - 1;
      } else if (k > m.last) {
        lo = mid + 1;
      } else {
        if (!holds(mid, k)) return false;
        b = mid;
        i = static_cast<int>(k - m.first);
        return true;
      }
    }
    return false;
  }

 private:
  bool holds(int b, std::int64_t k) const {
    const FaceBlock& m = *blocks_[b];
    return k >= m.first && k <= m.last && k - m.first < m.size();
  }
  const FaceBlock* const* blocks_;
  int n_;
};

// A cell is taken as at most this many times as long as it is wide. On a
// polar grid the sample po2 further on lies on the next ring only near the
// rim; from the inner rings, which hold fewer points, it lies rings away.
// Gauss cells at a plate's edge are longer than 4 (their first row is about
// 0.23 of its width from the edge), so touching faces still come out within
// 0.06 to 0.15 of such a spacing.
constexpr double kMostCellAspect = 4.0;

double distance(const FaceBlock& a, int i, const FaceBlock& b, int j) {
  const double dx = a.x[i] - b.x[j], dy = a.y[i] - b.y[j], dz = a.z[i] - b.z[j];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The distance to the nearer of the samples k - step and k + step, 0 when neither is there.
double nearer_neighbour(const BlockIndex& index, const FaceBlock* const* blocks, int b, int i, std::int64_t step) {
  const FaceBlock& own = *blocks[b];
  const std::int64_t k = own.first + i;
  double best = 0.0;
  for (const std::int64_t other : {k - step, k + step}) {
    int ob = b, oi = 0;
    if (!index.find(other, ob, oi)) continue;
    const double d = distance(own, i, *blocks[ob], oi);
    if (d > 0.0 && (best == 0.0 || d < best)) best = d;
  }
  return best;
}

// A cell of the hashed grid of the points: three cell indices mixed into one
// key; keys that collide only cost a few more distances.
std::uint64_t cell_key(std::int64_t ix, std::int64_t iy, std::int64_t iz) {
  std::uint64_t h = static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<std::uint64_t>(iy) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(iz) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
  return h;
}

struct Watch {
  bool on = false;
  std::vector<int> noted;
};
Watch watch;

}  // namespace

std::vector<double> sample_spacings(const FaceBlock* const* blocks, int n_blocks, int po2) {
  std::vector<double> h;
  const BlockIndex index(blocks, n_blocks);
  for (int b = 0; b < n_blocks; ++b) {
    const int m = blocks[b]->size();
    for (int i = 0; i < m; ++i) {
      double s = nearer_neighbour(index, blocks, b, i, 1);
      if (po2 > 1) {
        const double across = nearer_neighbour(index, blocks, b, i, po2);
        s = s > 0.0 ? std::max(s, std::min(across, kMostCellAspect * s)) : across;
      }
      h.push_back(s);
    }
  }
  return h;
}

bool samples_near_points(const FaceBlock* const* blocks, int n_blocks, int po2, const std::vector<core::Vec3>& points,
                         int n_points, double fraction) {
  const int n = std::min(n_points, static_cast<int>(points.size()));
  if (n <= 0 || n_blocks <= 0 || !(fraction > 0.0)) return false;
  // The box of the points; only samples within their reach of it are looked at.
  core::Vec3 lo = points[0], hi = points[0];
  for (int p = 1; p < n; ++p) {
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], points[p][c]);
      hi[c] = std::max(hi[c], points[p][c]);
    }
  }
  const std::vector<double> h = sample_spacings(blocks, n_blocks, po2);
  struct Candidate {
    double x, y, z, reach;
  };
  std::vector<Candidate> near;
  double cell = 0.0;
  std::size_t q = 0;
  for (int b = 0; b < n_blocks; ++b) {
    const FaceBlock& blk = *blocks[b];
    for (int i = 0; i < blk.size(); ++i, ++q) {
      const double reach = fraction * h[q];
      if (!(reach > 0.0) || !std::isfinite(reach)) continue;
      const double x = blk.x[i], y = blk.y[i], z = blk.z[i];
      if (x < lo[0] - reach || x > hi[0] + reach || y < lo[1] - reach || y > hi[1] + reach || z < lo[2] - reach ||
          z > hi[2] + reach) {
        continue;
      }
      near.push_back({x, y, z, reach});
      cell = std::max(cell, reach);
    }
  }
  if (near.empty()) return false;
  // The points in a hashed grid of cells as large as the longest reach: a
  // point within reach of a sample lies in the sample's cell or one beside it.
  auto index_of = [&](double v, int c) { return static_cast<std::int64_t>(std::floor((v - lo[c]) / cell)); };
  std::vector<std::pair<std::uint64_t, int>> cells(static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) {
    cells[p] = {cell_key(index_of(points[p][0], 0), index_of(points[p][1], 1), index_of(points[p][2], 2)), p};
  }
  std::sort(cells.begin(), cells.end());
  for (const Candidate& s : near) {
    const std::int64_t ix = index_of(s.x, 0), iy = index_of(s.y, 1), iz = index_of(s.z, 2);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const std::uint64_t key = cell_key(ix + dx, iy + dy, iz + dz);
          auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(key, std::numeric_limits<int>::min()));
          for (; it != cells.end() && it->first == key; ++it) {
            const core::Vec3& p = points[it->second];
            const double ex = p[0] - s.x, ey = p[1] - s.y, ez = p[2] - s.z;
            if (ex * ex + ey * ey + ez * ez < s.reach * s.reach) return true;
          }
        }
      }
    }
  }
  return false;
}

void closeness_watch_begin() {
  watch = Watch{};
  watch.on = true;
}

bool closeness_watch_on() { return watch.on; }

bool closeness_watch_has(int source_obj) {
  return std::find(watch.noted.begin(), watch.noted.end(), source_obj) != watch.noted.end();
}

void closeness_watch_note(int source_obj) {
  if (watch.on && !closeness_watch_has(source_obj)) watch.noted.push_back(source_obj);
}

std::vector<int> closeness_watch_end() {
  std::vector<int> noted = std::move(watch.noted);
  watch = Watch{};
  return noted;
}

}  // namespace vexil::po
