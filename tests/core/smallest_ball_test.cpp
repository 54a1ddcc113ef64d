// Smallest enclosing circle and sphere: worked figures with closed-form
// answers, degenerate sets, and random sets against a brute-force search over
// all balls spanned by two, three (and four) of the points.
#include "core/smallest_ball.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vexil::core {
namespace {

using P2 = std::array<double, 2>;
using P3 = std::array<double, 3>;

// Rounding in the basis updates stays near a few ulps of the coordinates (all
// of order 1 here): 1e-14 absolute.
constexpr double kTol = 1e-14;

TEST(SmallestBall, CirclesOfKnownFigures) {
  const double s3 = std::sqrt(3.0);
  const struct {
    const char* what;
    std::vector<P2> points;
    P2 centre;
    double radius;
  } rows[] = {
      {"corners of the unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.5, 0.5}, 0.7071067811865476},
      {"square with inner points",
       {{0.5, 0.5}, {0, 0}, {0.2, 0.9}, {1, 0}, {0.99, 0.01}, {1, 1}, {0, 1}, {0.3, 0.3}},
       {0.5, 0.5},
       0.7071067811865476},
      {"equilateral triangle of side 1", {{0, 0}, {1, 0}, {0.5, s3 / 2}}, {0.5, s3 / 6}, 1 / s3},
      // Obtuse: the circle on the longest side holds the third point.
      {"obtuse triangle", {{0, 0}, {4, 0}, {1, 0.5}}, {2, 0}, 2},
      {"one point", {{3, -2}}, {3, -2}, 0},
      {"two points", {{-1, 2}, {3, 5}}, {1, 3.5}, 2.5},
      {"collinear points", {{0, 0}, {1, 1}, {2, 2}, {0.5, 0.5}, {3, 3}}, {1.5, 1.5}, 1.5 * std::sqrt(2.0)},
      {"repeated points", {{1, 1}, {1, 1}, {1, 1}}, {1, 1}, 0},
      {"repeated pair", {{0, 0}, {2, 0}, {0, 0}, {2, 0}}, {1, 0}, 1},
  };
  for (const auto& r : rows) {
    // The call reads the copy, so r.points stays as the reference for the comparison at the end of
    // the loop. Vector equality is ordered, so a mere reordering of the input would fail it too.
    const std::vector<P2> copy = r.points;
    P2 c{};
    double radius = 0;
    minimum_circle(static_cast<int>(copy.size()), copy.data(), c, radius);
    EXPECT_NEAR(c[0], r.centre[0], kTol) << r.what;
    EXPECT_NEAR(c[1], r.centre[1], kTol) << r.what;
    EXPECT_NEAR(radius, r.radius, kTol) << r.what;
    EXPECT_EQ(copy, r.points) << r.what;  // the caller's points are not touched
  }
}

// The closed forms come from symmetry: the tetrahedron's corners all lie sqrt(3) from the origin,
// and the cube's centre is half a space diagonal from its corners. The square in the plane z = 2
// is the degenerate row: its four points lie on many spheres, and the smallest has its centre in
// that plane.
TEST(SmallestBall, SpheresOfKnownFigures) {
  const struct {
    const char* what;
    std::vector<P3> points;
    P3 centre;
    double radius;
  } rows[] = {
      {"regular tetrahedron", {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {0, 0, 0}, std::sqrt(3.0)},
      {"cube corners and centre",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0.5, 0.5, 0.5}},
       {0.5, 0.5, 0.5},
       std::sqrt(3.0) / 2},
      {"one point", {{1, 2, 3}}, {1, 2, 3}, 0},
      {"two points", {{0, 0, 0}, {0, 6, 8}}, {0, 3, 4}, 5},
      {"square in a plane", {{1, 0, 2}, {0, 1, 2}, {-1, 0, 2}, {0, -1, 2}}, {0, 0, 2}, 1},
      {"collinear points", {{0, 0, 0}, {0, 0, 1}, {0, 0, 4}, {0, 0, 2}}, {0, 0, 2}, 2},
      {"repeated points", {{2, 2, 2}, {2, 2, 2}}, {2, 2, 2}, 0},
  };
  for (const auto& r : rows) {
    P3 c{};
    double radius = 0;
    minimum_sphere(static_cast<int>(r.points.size()), r.points.data(), c, radius);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], r.centre[k], kTol) << r.what << " " << k;
    EXPECT_NEAR(radius, r.radius, kTol) << r.what;
  }
}

// A count of zero or less must give a centre at the origin and radius -1, a value no real ball can
// have.
TEST(SmallestBall, NoPointsGiveNoBall) {
  const struct {
    int n;
  } rows[] = {{0}, {-3}};
  for (const auto& r : rows) {
    // The starting values differ from the expected ones (9 against 0, 0 against -1), so a call
    // that returned without writing its results would fail.
    P2 c2{9, 9};
    P3 c3{9, 9, 9};
    double r2 = 0, r3 = 0;
    // The pointers lead to a real point even though the count says there is none. Its coordinates
    // are not zero, so a centre taken from it would show up as 1.
    const P2 p2{1, 1};
    const P3 p3{1, 1, 1};
    minimum_circle(r.n, &p2, c2, r2);
    minimum_sphere(r.n, &p3, c3, r3);
    EXPECT_EQ(c2, (P2{0, 0})) << r.n;
    EXPECT_EQ(r2, -1.0) << r.n;
    EXPECT_EQ(c3, (P3{0, 0, 0})) << r.n;
    EXPECT_EQ(r3, -1.0) << r.n;
  }
  EXPECT_EQ(cuda_dummy_gpupo(7), 49);
}

// ---- brute force ----------------------------------------------------------------

template <std::size_t D>
double dist(const std::array<double, D>& a, const std::array<double, D>& b) {
  double s = 0;
  for (std::size_t k = 0; k < D; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// A candidate ball for the brute-force search. A negative radius means that no ball has been
// found, which keeps it apart from the valid radius 0 of a single point.
template <std::size_t D>
struct Ball {
  std::array<double, D> c{};
  double r = -1;
};

// The smallest of the candidate balls that holds every point.
template <std::size_t D>
Ball<D> smallest_holding(const std::vector<Ball<D>>& candidates,
                         const std::vector<std::array<double, D>>& pts) {
  Ball<D> best;
  for (const Ball<D>& b : candidates) {
    bool holds = true;
    // The points that span a candidate lie on its boundary, and rounding may put them slightly
    // outside, so the test needs some slack. The relative part vanishes for a ball of radius 0;
    // the absolute 1e-15 still applies there.
    for (const auto& p : pts) holds = holds && dist(p, b.c) <= b.r * (1 + 1e-12) + 1e-15;
    // The first ball that holds everything is taken whatever its size, because best.r is still -1.
    // After that only a strictly smaller one replaces it, so of equal balls the earliest stays.
    if (holds && (best.r < 0 || b.r < best.r)) best = b;
  }
  return best;
}

// Solves the 3x3 system m x = rhs by Cramer's rule; false when singular.
bool solve3(const double m[3][3], const double rhs[3], double x[3]) {
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  // The bound is absolute, so it suits only systems of moderate scale. With coordinates in [-1, 1]
  // the entries built by brute_sphere are at most 4 in size.
  if (std::fabs(d) < 1e-12) return false;
  // Unknown number col is the determinant of m with that column replaced by rhs, divided by the
  // determinant of m itself.
  for (int col = 0; col < 3; ++col) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] = j == col ? rhs[i] : m[i][j];
    x[col] = det(t) / d;
  }
  return true;
}

// The smallest circle is fixed by at most three of the points, so trying each point, each pair as
// a diameter and each triple's circumcircle cannot miss it. Nine points give at most 9 + 36 + 84 =
// 129 candidates.
Ball<2> brute_circle(const std::vector<P2>& pts) {
  std::vector<Ball<2>> cand;
  const std::size_t n = pts.size();
  // Circles of radius 0 are the answer for a single point; without them a set of one would have no
  // candidate at all.
  for (std::size_t i = 0; i < n; ++i) cand.push_back({pts[i], 0});
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const P2 c{(pts[i][0] + pts[j][0]) / 2, (pts[i][1] + pts[j][1]) / 2};
      cand.push_back({c, dist(c, pts[i])});
      for (std::size_t k = j + 1; k < n; ++k) {
        // Circumcentre: equal distances to the three points (a 2x2 system).
        const double ax = pts[j][0] - pts[i][0], ay = pts[j][1] - pts[i][1];
        const double bx = pts[k][0] - pts[i][0], by = pts[k][1] - pts[i][1];
        const double d = 2 * (ax * by - ay * bx);
        // d is four times the signed area of the triangle. Near zero the points are collinear and
        // have no circumcircle; the circle on the two outermost points is already covered by the
        // pairs.
        if (std::fabs(d) < 1e-12) continue;
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
        // For (0,0), (1,0), (0,1) the values are d = 2 and a2 = b2 = 1, which gives the centre
        // (0.5, 0.5), the middle of the longest side.
        const P2 cc{pts[i][0] + (by * a2 - ay * b2) / d, pts[i][1] + (ax * b2 - bx * a2) / d};
        cand.push_back({cc, dist(cc, pts[i])});
      }
    }
  return smallest_holding(cand, pts);
}

// Works like brute_circle with one more level, since a smallest sphere may need four support
// points. Nine points give at most 9 + 36 + 84 + 126 = 255 candidates.
Ball<3> brute_sphere(const std::vector<P3>& pts) {
  std::vector<Ball<3>> cand;
  const std::size_t n = pts.size();
  auto sub = [](const P3& a, const P3& b) { return P3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto dot = [](const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto cross = [](const P3& a, const P3& b) {
    return P3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  for (std::size_t i = 0; i < n; ++i) cand.push_back({pts[i], 0});
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      P3 c;
      for (int k = 0; k < 3; ++k) c[k] = (pts[i][k] + pts[j][k]) / 2;
      cand.push_back({c, dist(c, pts[i])});
      for (std::size_t k = j + 1; k < n; ++k) {
        // Circumcentre of the triangle in its own plane.
        const P3 u = sub(pts[j], pts[i]), v = sub(pts[k], pts[i]), w = cross(u, v);
        const double w2 = dot(w, w);
        // w2 is the squared length of the normal, zero for collinear points. Skipping here also
        // skips the fourth-point loop, which loses nothing: three collinear points make every
        // system built on them singular.
        if (w2 < 1e-20) continue;
        // Both vectors lie in the plane of the triangle, so the centre does too. With u = (1,0,0)
        // and v = (0,1,0), w is (0,0,1), t1 equals u and t2 equals v, and the centre is p_i +
        // (0.5, 0.5, 0).
        const P3 t1 = cross(v, w), t2 = cross(w, u);
        P3 cc;
        for (int q = 0; q < 3; ++q) cc[q] = pts[i][q] + (dot(u, u) * t1[q] + dot(v, v) * t2[q]) / (2 * w2);
        cand.push_back({cc, dist(cc, pts[i])});
        for (std::size_t l = k + 1; l < n; ++l) {
          // Sphere through four points: 2 (p_m - p_i) . c = |p_m|^2 - |p_i|^2.
          const std::size_t idx[3] = {j, k, l};
          double m[3][3], rhs[3], x[3];
          for (int row = 0; row < 3; ++row) {
            // Setting the squared distances from the centre to p_i and to p_m equal cancels the
            // square of the centre, which leaves one linear equation for each of the other three
            // points.
            for (int q = 0; q < 3; ++q) m[row][q] = 2 * (pts[idx[row]][q] - pts[i][q]);
            rhs[row] = dot(pts[idx[row]], pts[idx[row]]) - dot(pts[i], pts[i]);
          }
          // Four coplanar points fix no single sphere. The candidates from their pairs and triples
          // still stand.
          if (!solve3(m, rhs, x)) continue;
          // The solution is the centre itself, not an offset from p_i as in the triangle formula
          // above.
          const P3 cs{x[0], x[1], x[2]};
          cand.push_back({cs, dist(cs, pts[i])});
        }
      }
    }
  return smallest_holding(cand, pts);
}

// The brute force and the algorithm reach the same support points by different
// arithmetic; for random supports in [-1, 1] the circumcentre solves lose a few
// digits to near-degenerate triples: 1e-9.
constexpr double kBruteTol = 1e-9;

TEST(SmallestBall, RandomSetsAgreeWithBruteForceInAnyOrder) {
  // The fixed seed repeats the same sets in every run of a build, so the set number in a failure
  // message is enough to find the case again.
  std::mt19937 gen(20261227);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int set = 0; set < 40; ++set) {
    // The size cycles through 1 to 9: set 8 has nine points and set 9 has one again. Small sets
    // keep the four nested loops of brute_sphere cheap and cover the cases with fewer points than
    // a full support.
    const int n = 1 + set % 9;
    std::vector<P2> p2(n);
    std::vector<P3> p3(n);
    for (auto& p : p2) p = {u(gen), u(gen)};
    for (auto& p : p3) p = {u(gen), u(gen), u(gen)};

    const Ball<2> b2 = brute_circle(p2);
    P2 c2;
    double r2;
    minimum_circle(n, p2.data(), c2, r2);
    EXPECT_NEAR(r2, b2.r, kBruteTol) << "set " << set;
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(c2[k], b2.c[k], kBruteTol) << "set " << set;

    const Ball<3> b3 = brute_sphere(p3);
    P3 c3;
    double r3;
    minimum_sphere(n, p3.data(), c3, r3);
    EXPECT_NEAR(r3, b3.r, kBruteTol) << "set " << set;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c3[k], b3.c[k], kBruteTol) << "set " << set;

    // Another order of the same points: the same ball up to rounding.
    for (int round = 0; round < 3; ++round) {
      // The shuffles draw from the same generator as the points, so changing the number of rounds
      // changes every later set.
      std::shuffle(p2.begin(), p2.end(), gen);
      std::shuffle(p3.begin(), p3.end(), gen);
      P2 d2;
      P3 d3;
      double s2, s3;
      minimum_circle(n, p2.data(), d2, s2);
      minimum_sphere(n, p3.data(), d3, s3);
      // Both radii come from the same algorithm, so the tight kTol applies here instead of the
      // looser bound used against the brute force.
      EXPECT_NEAR(s2, r2, kTol) << "set " << set;
      EXPECT_NEAR(s3, r3, kTol) << "set " << set;
    }
  }
}

}  // namespace
}  // namespace vexil::core
