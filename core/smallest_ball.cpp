// core/smallest_ball.cpp — smallest enclosing ball of a point set in d
// dimensions: the support basis (Miniball_b) holds at most d + 1 points and
// the ball through them; the list of points is reordered by move-to-front, and
// the pivoting step brings the point of largest excess in first.
#include "core/smallest_ball.hpp"

#include <cmath>
#include <list>

namespace vexil::core {
namespace {

template <int D>
using Point = std::array<double, D>;

// The support basis: the ball through the pushed points, level by level.
template <int D>
class MiniballB {
 public:
  void reset() {
    m_ = 0;
    current_c_ = {};
    current_r2_ = -1.0;
  }
  int size() const { return m_; }
  const Point<D>& centre() const { return current_c_; }
  double squared_radius() const { return current_r2_; }

  double excess(const Point<D>& p) const {
    double e = -current_r2_;
    for (int k = 0; k < D; ++k) e += (p[k] - current_c_[k]) * (p[k] - current_c_[k]);
    return e;
  }

  // Adds p to the support; false (basis unchanged) when p is affinely
  // dependent on the support points within the 1e-32 tolerance.
  bool push(const Point<D>& p) {
    if (m_ == 0) {
      q0_ = p;
      c_[0] = p;
      r2_[0] = 0.0;
    } else {
      Point<D> vm;
      for (int k = 0; k < D; ++k) vm[k] = p[k] - q0_[k];
      for (int i = 1; i < m_; ++i) {
        double dot = 0.0;
        for (int k = 0; k < D; ++k) dot += v_[i][k] * vm[k];
        a_[m_][i] = (2.0 / z_[i]) * dot;
      }
      for (int i = 1; i < m_; ++i)
        for (int k = 0; k < D; ++k) vm[k] -= a_[m_][i] * v_[i][k];
      double z = 0.0;
      for (int k = 0; k < D; ++k) z += vm[k] * vm[k];
      z *= 2.0;
      if (z < 1e-32 * current_r2_) return false;
      v_[m_] = vm;
      z_[m_] = z;
      double e = -r2_[m_ - 1];
      for (int k = 0; k < D; ++k) e += (p[k] - c_[m_ - 1][k]) * (p[k] - c_[m_ - 1][k]);
      f_[m_] = e / z;
      for (int k = 0; k < D; ++k) c_[m_][k] = c_[m_ - 1][k] + f_[m_] * vm[k];
      r2_[m_] = r2_[m_ - 1] + e * f_[m_] / 2.0;
    }
    current_c_ = c_[m_];
    current_r2_ = r2_[m_];
    ++m_;
    return true;
  }

  void pop() { --m_; }

 private:
  int m_ = 0;
  Point<D> q0_{};
  std::array<Point<D>, D + 1> v_{}, c_{};
  std::array<double, D + 1> z_{}, f_{}, r2_{};
  std::array<std::array<double, D + 1>, D + 1> a_{};
  Point<D> current_c_{};
  double current_r2_ = -1.0;
};

template <int D>
class Miniball {
 public:
  using It = typename std::list<Point<D>>::iterator;

  Miniball(int n, const Point<D>* points) : list_(points, points + n) {}

  void build() {
    basis_.reset();
    support_end_ = list_.begin();
    pivot_mb(list_.end());
  }
  const Point<D>& centre() const { return basis_.centre(); }
  double squared_radius() const { return basis_.squared_radius(); }

 private:
  void move_to_front(It j) {
    if (support_end_ == j) ++support_end_;
    list_.splice(list_.begin(), list_, j);
  }

  void mtf_mb(It i) {
    support_end_ = list_.begin();
    if (basis_.size() == D + 1) return;
    for (It k = list_.begin(); k != i;) {
      It j = k++;
      if (basis_.excess(*j) > 0.0 && basis_.push(*j)) {
        mtf_mb(j);
        basis_.pop();
        move_to_front(j);
      }
    }
  }

  // The point of largest excess from t up to i (the first one on ties).
  It max_excess(It t, It i, double& e) const {
    e = 0.0;
    It pivot = t;
    for (It k = t; k != i; ++k) {
      const double ek = basis_.excess(*k);
      if (ek > e) {
        e = ek;
        pivot = k;
      }
    }
    return pivot;
  }

  void pivot_mb(It i) {
    It t = std::next(list_.begin());
    mtf_mb(t);
    double max_e = 0.0, old_r2 = -1.0;
    do {
      It pivot = max_excess(t, i, max_e);
      if (max_e > 0.0) {
        t = support_end_;
        if (t == pivot) ++t;
        old_r2 = basis_.squared_radius();
        basis_.push(*pivot);
        mtf_mb(support_end_);
        basis_.pop();
        move_to_front(pivot);
      }
    } while (max_e > 0.0 && basis_.squared_radius() > old_r2);
  }

  std::list<Point<D>> list_;
  MiniballB<D> basis_;
  It support_end_;
};

template <int D>
void smallest_ball(int n, const Point<D>* points, Point<D>& centre, double& radius) {
  if (n < 1 || points == nullptr) {
    // No point, no ball: the reset basis, with radius -1 in place of the
    // square root of its squared radius -1.
    centre = {};
    radius = -1.0;
    return;
  }
  Miniball<D> mb(n, points);
  mb.build();
  centre = mb.centre();
  radius = std::sqrt(mb.squared_radius());
}

}  // namespace

void minimum_circle(int n, const std::array<double, 2>* points, std::array<double, 2>& centre,
                    double& radius) {
  smallest_ball<2>(n, points, centre, radius);
}

void minimum_sphere(int n, const std::array<double, 3>* points, std::array<double, 3>& centre,
                    double& radius) {
  smallest_ball<3>(n, points, centre, radius);
}

int cuda_dummy_gpupo(int n) { return n * n; }

}  // namespace vexil::core
