// Cost of surface_calc per point, as the PO integration grids call it: the same
// object many times in a row over a grid, for every kind and order, and two
// objects in turn (the caches then miss at every call); and the pure evaluation
// of a surface's shape in a parallel loop, on 1 thread and on all.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <array>
#include <string>
#include <vector>

#include "basic/surface.hpp"
#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "objio/object_parser.hpp"
#include "objman/obj_table.hpp"

namespace {

using vexil::basic::surface_calc;

const char* const kClasses =
    "class    surface    root\n0\n"
    "class    paraboloid surface\n2\n"
    "vertex                          _ struct 3\n"
    "x                               _ generic\nunit                            _ 0\n"
    "length                          _ m\n"
    "y                               _ generic\nunit                            _ 0\n"
    "length                          _ m\n"
    "z                               _ generic\nunit                            _ 0\n"
    "length                          _ m\n"
    "focal_length                    _ generic\nunit\nlength                          _ m\n"
    "class    hyperboloid surface\n2\n"
    "vertex_distance                 _ generic\nunit\nlength                          _ m\n"
    "foci_distance                   _ generic\nunit\nlength                          _ m\n"
    "class    ellipsoid  surface\n3\n"
    "vertex_distance                 _ generic\nunit\nlength                          _ m\n"
    "foci_distance                   _ generic\nunit\nlength                          _ m\n"
    "axis_angle                      _ generic\nreal                            _ 0\n";

// The four test surfaces, made once: paraboloid, hyperboloid, ellipsoid, tilted ellipsoid.
const std::array<int, 4>& surfaces() {
  static const std::array<int, 4> numbers = [] {
    std::array<int, 4> n{};
    if (vexil::classdef::idl_parse_string(kClasses) != 0) return n;
    vexil::core::lsi_set_result_stream(nullptr);
    const char* objects[4][3] = {
        {"dish", "paraboloid", "vertex: struct(x: 0.1 m, y: 0 m, z: 0 m), focal_length: 3 m"},
        {"sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m"},
        {"ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m"},
        {"tilt", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: 20"}};
    for (int k = 0; k < 4; ++k) {
      vexil::basic::surface_create(objects[k][0], objects[k][1], n[k]);
      const std::string text =
          std::string(objects[k][0]) + " " + objects[k][1] + " (" + objects[k][2] + ")";
      vexil::objio::oql_subset_parser("", text, "string");
      vexil::basic::surface_set(n[k], objects[k][0], objects[k][1]);
    }
    return n;
  }();
  return numbers;
}

// A 64 x 64 grid well inside every surface's region.
const std::vector<std::array<double, 2>>& grid() {
  static const std::vector<std::array<double, 2>> points = [] {
    std::vector<std::array<double, 2>> p;
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j < 64; ++j) p.push_back({-1.5 + 3.0 * i / 63, -1.5 + 3.0 * j / 63});
    return p;
  }();
  return points;
}

void BM_SurfaceCalc(benchmark::State& state) {
  const int obj_no = surfaces()[static_cast<size_t>(state.range(0))];
  const int order = static_cast<int>(state.range(1));
  const auto& points = grid();
  std::array<double, 6> values{};
  double sum = 0;
  for (auto _ : state) {
    for (const auto& p : points) {
      surface_calc(obj_no, p[0], p[1], order, values);
      sum += values[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
  static const char* const kNames[4] = {"paraboloid", "hyperboloid", "ellipsoid", "tilted"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_SurfaceCalc)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});

// Two surfaces in turn: every call misses the one-object caches.
void BM_SurfaceCalcAlternating(benchmark::State& state) {
  const int a = surfaces()[0], b = surfaces()[3];
  const auto& points = grid();
  std::array<double, 6> values{};
  double sum = 0;
  for (auto _ : state) {
    for (const auto& p : points) {
      surface_calc(a, p[0], p[1], 2, values);
      sum += values[0];
      surface_calc(b, p[0], p[1], 2, values);
      sum += values[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_SurfaceCalcAlternating);

// The pure evaluation of each kind's shape over 512 x 512 points in an OpenMP
// loop (order 2), each thread writing its own points: 1 thread, then all.
void BM_SurfaceEvalParallel(benchmark::State& state) {
  using vexil::basic::SurfaceShape;
  SurfaceShape shape;
  vexil::basic::surface_shape(surfaces()[static_cast<size_t>(state.range(0))], shape);
  const int threads = state.range(1) == 0 ? 1 : omp_get_max_threads();
  constexpr int kSide = 512;
  std::vector<double> x(kSide * kSide), y(kSide * kSide), z(kSide * kSide), zx(kSide * kSide);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      x[i * kSide + j] = -1.5 + 3.0 * i / (kSide - 1);
      y[i * kSide + j] = -1.5 + 3.0 * j / (kSide - 1);
    }
  const int n = kSide * kSide;
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int k = 0; k < n; ++k) {
      std::array<double, 6> v;
      vexil::basic::surface_eval(shape, x[k], y[k], vexil::basic::SurfaceOrder::curvatures, v);
      z[k] = v[0];
      zx[k] = v[1];
    }
    benchmark::DoNotOptimize(z.data());
    benchmark::DoNotOptimize(zx.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  static const char* const kNames[4] = {"paraboloid", "hyperboloid", "ellipsoid", "tilted"};
  state.SetLabel(std::string(kNames[state.range(0)]) + " threads=" + std::to_string(threads));
}
BENCHMARK(BM_SurfaceEvalParallel)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->UseRealTime();

}  // namespace
