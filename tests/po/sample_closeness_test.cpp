// The closeness of near-field points to the current samples that radiate to
// them, in units of the samples' own spacing: the spacing of grid samples
// (across blocks, with missing blocks, capped for long cells), and the test
// itself against a direct search over every point and sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "po/current_set.hpp"
#include "po/sample_closeness.hpp"

namespace vexil::po {
namespace {

// A flat grid of rows samples along x (spacing along) by po2 along y (spacing
// across, the inner running number), numbered row after row from 1, cut into
// blocks of at most per_block samples; blocks listed in skip stay all zero.
std::vector<FaceBlock> grid(int rows, int po2, double along, double across, int per_block,
                            std::vector<int> skip = {}) {
  std::vector<FaceBlock> blocks;
  const int total = rows * po2;
  for (int first = 1, b = 0; first <= total; first += per_block, ++b) {
    FaceBlock blk;
    blk.first = first;
    blk.last = std::min(total, first + per_block - 1);
    bool zero = false;
    for (int s : skip) zero = zero || s == b;
    if (zero) {
      blk.all_zero = true;
    } else {
      for (std::int64_t k = blk.first; k <= blk.last; ++k) {
        blk.x.push_back(static_cast<double>((k - 1) / po2) * along);
        blk.y.push_back(static_cast<double>((k - 1) % po2) * across);
        blk.z.push_back(0.0);
      }
    }
    blocks.push_back(blk);
  }
  return blocks;
}

std::vector<const FaceBlock*> pointers(const std::vector<FaceBlock>& blocks) {
  std::vector<const FaceBlock*> p;
  for (const FaceBlock& b : blocks) {
    if (!b.all_zero) p.push_back(&b);
  }
  return p;
}

TEST(SampleSpacing, LargerGridDirectionAcrossBlocks) {
  struct Row {
    const char* what;
    int rows, po2;
    double along, across;
    int per_block;
    std::vector<int> skip;
    double interior;  // spacing of a sample inside the grid
  } rows[] = {
      {"rows farther apart than the points in a row", 5, 6, 3.0, 1.0, 1000, {}, 3.0},
      {"points in a row farther apart than the rows", 5, 6, 0.5, 2.0, 1000, {}, 2.0},
      {"the same grid in blocks of 7 samples", 5, 6, 3.0, 1.0, 7, {}, 3.0},
      {"rows ten times as far apart: the cell taken as four times as long", 5, 6, 10.0, 1.0, 1000, {}, 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<FaceBlock> blocks = grid(row.rows, row.po2, row.along, row.across, row.per_block);
    const std::vector<const FaceBlock*> p = pointers(blocks);
    const std::vector<double> h = sample_spacings(p.data(), static_cast<int>(p.size()), row.po2);
    ASSERT_EQ(h.size(), static_cast<std::size_t>(row.rows * row.po2));
    // Every sample of the middle row, the ends of the row included: a row's
    // last point has its neighbour in the row behind it, never the next
    // row's first point.
    for (int j = 0; j < row.po2; ++j) EXPECT_DOUBLE_EQ(h[2 * row.po2 + j], row.interior) << "point " << j;
  }
  // One grid direction only (po2 <= 1): the distance to the next sample.
  const std::vector<FaceBlock> line = grid(1, 8, 1.0, 0.25, 1000);
  const std::vector<const FaceBlock*> lp = pointers(line);
  EXPECT_EQ(sample_spacings(lp.data(), 1, 0), std::vector<double>(8, 0.25));
}

TEST(SampleSpacing, MissingNeighboursAreLeftOut) {
  // Blocks of one row each; the middle row (block 2) all zero: the rows
  // beside it find their neighbours in the grid direction only on their
  // other side, and a lone row of points keeps the spacing within the row.
  const std::vector<FaceBlock> blocks = grid(5, 4, 3.0, 1.0, 4, {2});
  const std::vector<const FaceBlock*> p = pointers(blocks);
  const std::vector<double> h = sample_spacings(p.data(), static_cast<int>(p.size()), 4);
  ASSERT_EQ(h.size(), 16u);
  for (double v : h) EXPECT_DOUBLE_EQ(v, 3.0);
  const std::vector<FaceBlock> lone = grid(3, 4, 3.0, 1.0, 4, {0, 2});
  const std::vector<const FaceBlock*> lp = pointers(lone);
  EXPECT_EQ(sample_spacings(lp.data(), 1, 4), std::vector<double>(4, 1.0));
}

TEST(SamplesNearPoints, FractionOfTheSpacing) {
  // Spacing 2 everywhere (rows 2 apart, points 1 apart): a point at height d
  // above a sample is close when d < 0.25 x 2.
  const std::vector<FaceBlock> blocks = grid(6, 6, 2.0, 1.0, 10);
  const std::vector<const FaceBlock*> p = pointers(blocks);
  const int nb = static_cast<int>(p.size());
  struct Row {
    const char* what;
    std::vector<core::Vec3> points;
    int n_points;
    bool close;
  } rows[] = {
      {"0.4 above a sample", {{4.0, 2.0, 0.4}}, 1, true},
      {"0.6 above a sample", {{4.0, 2.0, 0.6}}, 1, false},
      {"on a sample", {{6.0, 3.0, 0.0}}, 1, true},
      {"0.45 beside a corner sample, outside the grid", {{-0.45, 0.0, 0.0}}, 1, true},
      {"between samples in the plane", {{3.0, 2.5, 0.0}}, 1, false},
      {"far away", {{100.0, -50.0, 3.0}}, 1, false},
      {"a close point past the count of points", {{100.0, 0.0, 0.0}, {4.0, 2.0, 0.1}}, 1, false},
      {"a close point within the count", {{100.0, 0.0, 0.0}, {4.0, 2.0, 0.1}}, 2, true},
      {"no points", {}, 0, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(samples_near_points(p.data(), nb, 6, row.points, row.n_points), row.close) << row.what;
  }
}

// Points strewn about a grid, against every distance computed directly.
TEST(SamplesNearPoints, AgreesWithADirectSearch) {
  const std::vector<FaceBlock> blocks = grid(20, 15, 0.03, 0.02, 64);
  const std::vector<const FaceBlock*> p = pointers(blocks);
  const int nb = static_cast<int>(p.size());
  const std::vector<double> h = sample_spacings(p.data(), nb, 15);
  std::uint64_t seed = 12345;
  auto uniform = [&seed](double lo, double hi) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int close_sets = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<core::Vec3> points;
    const int n = 1 + trial % 5;
    for (int i = 0; i < n; ++i) points.push_back({uniform(-0.05, 0.62), uniform(-0.05, 0.33), uniform(-0.02, 0.02)});
    bool direct = false;
    std::size_t q = 0;
    for (const FaceBlock* b : p) {
      for (int i = 0; i < b->size(); ++i, ++q) {
        for (const core::Vec3& r : points) {
          const double d = std::hypot(r[0] - b->x[i], r[1] - b->y[i], r[2] - b->z[i]);
          direct = direct || d < kCloseFraction * h[q];
        }
      }
    }
    close_sets += direct ? 1 : 0;
    EXPECT_EQ(samples_near_points(p.data(), nb, 15, points, n), direct) << "trial " << trial;
  }
  // The strewn points fall on both sides of the line.
  EXPECT_GT(close_sets, 10);
  EXPECT_LT(close_sets, 190);
}

}  // namespace
}  // namespace vexil::po
