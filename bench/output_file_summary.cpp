// Output-file summary: N entries added one after the other to a summary made
// anew, as a command file of N field commands adds them. Entries per second,
// and the bytes read and written per entry (from /proc/self/io), should not
// depend on N.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/output_file_summary.hpp"

namespace {

namespace fs = std::filesystem;

// Bytes read and written by the process so far; false when not accounted.
bool io_bytes(long long& read, long long& written) {
  std::ifstream in("/proc/self/io");
  std::string key;
  long long value = 0;
  int found = 0;
  while (in >> key >> value) {
    if (key == "rchar:") read = value, ++found;
    if (key == "wchar:") written = value, ++found;
  }
  return found == 2;
}

void BM_SummaryEntries(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("bench_summary_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string name = (folder / "summary.xml").string();
  long long read = 0, written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vexil::core::output_file_summary_reset();
    int status = 0;
    vexil::core::init_custom_output_file_summary(name, status);
    if (status != 0) {
      state.SkipWithError("summary not made");
      break;
    }
    long long r0 = 0, w0 = 0, r1 = 0, w1 = 0;
    io_bytes(r0, w0);
    state.ResumeTiming();
    for (int i = 0; i < n; ++i)
      vexil::core::add_to_output_file_summary(vexil::core::ofs_cut_spherical, vexil::core::ofs_text, 0,
                                              "feed_pattern.cut");
    state.PauseTiming();
    io_bytes(r1, w1);
    read += r1 - r0;
    written += w1 - w0;
    state.ResumeTiming();
  }
  vexil::core::output_file_summary_reset();
  fs::remove_all(folder);
  const double entries = static_cast<double>(state.iterations()) * n;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.counters["read_per_entry"] = static_cast<double>(read) / entries;
  state.counters["written_per_entry"] = static_cast<double>(written) / entries;
}
BENCHMARK(BM_SummaryEntries)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
