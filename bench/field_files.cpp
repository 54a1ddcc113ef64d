// Writing field file bodies: a 1001 x 1001 grid (a million point lines) through
// the grid file body, and the point-line formatter alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>

#include "fieldlib/cut_file.hpp"
#include "fieldlib/grid_file.hpp"

namespace {

using namespace vexil::fieldlib;
namespace fs = std::filesystem;

constexpr int kN = 1001;
constexpr int kPartition = 40401;  // the field output objects' largest partition

// Cuts the grid's points, numbered from 1 row by row, into runs of at most kPartition with
// inclusive ends; a run may begin mid-row. The second starts at point 40402: 40401 / 1001 is 40
// remainder 361, so row 41, index 362. The 25th and last holds the remaining 32377 of 1002001
// points.
partition_data grid_partitions() {
  partition_data p;
  p.n_rows = kN;
  p.row_length = kN;
  const int total = kN * kN;
  for (int first = 1; first <= total; first += kPartition) {
    const int last = std::min(total, first + kPartition - 1);
    p.first_point.push_back(first);
    p.last_point.push_back(last);
    p.start_row.push_back((first - 1) / kN + 1);
    p.start_index.push_back((first - 1) % kN + 1);
  }
  p.n_partitions = static_cast<int>(p.first_point.size());
  p.capacity = p.n_partitions;
  p.max_points = kPartition;
  return p;
}

struct GridBench {
  fs::path file = fs::temp_directory_path() / ("vexil_bench_" + std::to_string(::getpid()) + ".grd");
  partition_data p = grid_partitions();
  truncation_data t;
  field_type f;
  grid_io io;

  GridBench() {
    // Room for the largest partition; pass refills this one buffer for each partition in turn.
    field_type_allocate(f, kPartition);
    f.near_far_flag = 2;
    io.file_name = file.string();
    io.x_start = -0.1;
    io.y_start = -0.1;
    io.x_end = 0.1;
    io.y_end = 0.1;
    io.nx = kN;
    io.ny = kN;
    io.polarisation = 3;
    io.n_comp = 2;
    io.grid_type = 1;
    io.summary_type = -100;
    io.beam_ix = {0};
    io.beam_iy = {0};
    io.header_text = "VERSION: KALMO-EM-FIELD-V0.1$bench";
  }
  ~GridBench() { fs::remove(file); }

  // One open, all partitions, close in the given mode; the status.
  int pass(int mode) {
    io.mode = mode;
    int status = 0;
    // The first argument steers the sequence: 0 opens, 1 to n_partitions transfers that partition,
    // n_partitions + 1 closes.
    field_lib_io_grid(0, p, t, io, f, status);
    for (int ip = 1; ip <= p.n_partitions && status == 0; ++ip) {
      f.n_points = p.last_point[ip - 1] - p.first_point[ip - 1] + 1;
      // This fill runs in the timed loop too, so its sines and cosines count towards the reported
      // rates.
      for (int i = 0; i < f.n_points; ++i)
        f.e[i] = {std::complex<double>(std::sin(i), std::cos(i) * 1e-3),
                  std::complex<double>(-1.0 / (i + 1), 3.25e5 * i), {}};
      field_lib_io_grid(ip, p, t, io, f, status);
    }
    // The close is attempted even after a failed partition, with its own status so that the
    // earlier error is the one returned.
    int close_status = 0;
    field_lib_io_grid(p.n_partitions + 1, p, t, io, f, close_status);
    return status != 0 ? status : close_status;
  }
};

void BM_GridBody1001(benchmark::State& state) {
  GridBench g;
  for (auto _ : state)
    if (g.pass(3) != 0) state.SkipWithError("grid write failed");
  state.SetItemsProcessed(state.iterations() * kN * kN);
  // The size is read while g is alive, since its destructor removes the file.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(g.file)));
}
BENCHMARK(BM_GridBody1001)->Unit(benchmark::kMillisecond);

// Adding to an existing 1001 x 1001 grid: read, sum and rewrite every point.
void BM_GridAdd1001(benchmark::State& state) {
  GridBench g;
  // Untimed: mode 2 needs a grid to add to. Later passes add to the sums left by earlier ones.
  if (g.pass(3) != 0) state.SkipWithError("grid write failed");
  for (auto _ : state)
    if (g.pass(2) != 0) state.SkipWithError("grid add failed");
  state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_GridAdd1001)->Unit(benchmark::kMillisecond);

void BM_PointLineFormat(benchmark::State& state) {
  std::string out;
  // Reserved up front, about 209 bytes per line, to keep reallocation out of the timing.
  out.reserve(1 << 21);
  const CVec3 v{std::complex<double>(0.123456789012, -4.5e-7), std::complex<double>(-98765.4321, 1e-120), {}};
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i < 10000; ++i) field_file::append_point_line(out, v, 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PointLineFormat);

}  // namespace
