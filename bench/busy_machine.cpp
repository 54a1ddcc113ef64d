// A small PO run on a machine whose every core is busy: the focus-fed
// paraboloid of the convergence run (its currents by the automatic
// convergence, 151 PO points) and a cut of about a thousand points, run as
// the program itself, once on one thread and once with the default team, in
// turns. Small regions take no more threads than their work fills and the
// start-up counts the threads without starting a team, so the default team
// should take about the time of one thread; the ratio is printed as a counter
// (1.5 or less is the aim).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/program_runs.hpp"

namespace {

namespace fs = std::filesystem;

// One spinning child process per core, each ending by itself after ten minutes.
class BusyCores : public vexil::bench::BusyProcesses {
 public:
  BusyCores() : BusyProcesses(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), 0) {}
};

using vexil::bench::read_file;

// A folder with the definition files, the model and the command file.
fs::path make_folder() {
  const fs::path dir = fs::temp_directory_path() / ("vexil_bench_busy_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path exe_dir = fs::path(VEXIL9_EXE).parent_path();
  for (const char* f : {"vexil.idl", "vexil.cmd"}) {
    fs::copy_file(exe_dir / f, dir / f, fs::copy_options::overwrite_existing);
  }
  std::string kob = read_file(fs::path(VEXIL_SOURCE_DIR) / "tests" / "run" / "data" / "po_convergence.kob");
  kob = kob.substr(0, kob.find("pattern spherical_cut"));
  std::ofstream(dir / "po.kob") << kob
                                << "pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, "
                                   "end: 10, np: 501), phi_range: struct(start: 0, end: 90, np: 2), "
                                   "polarisation: linear)\n";
  std::ofstream(dir / "run.cmf") << "files read all po.kob\n"
                                    "command object po_main get_currents (source: sequence(ref(feed)))\n"
                                    "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n";
  return dir;
}

// Wall seconds of one run of the program in dir; threads 0 keeps the default team.
double timed_run(const fs::path& dir, int threads) {
  const std::string env = threads > 0 ? "OMP_NUM_THREADS=" + std::to_string(threads) + " " : "env -u OMP_NUM_THREADS ";
  const std::string cmd = "cd '" + dir.string() + "' && " + env + "'" + VEXIL9_EXE + "' run.cmf >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return rc == 0 ? s : -1.0;
}

void BM_SmallRunOnABusyMachine(benchmark::State& state) {
  const fs::path dir = make_folder();
  double one = 0.0, team = 0.0;
  {
    const BusyCores busy;
    for (auto _ : state) {
      const double a = timed_run(dir, 1);
      const double b = timed_run(dir, 0);
      if (a < 0 || b < 0) {
        state.SkipWithError("the run failed");
        break;
      }
      one += a;
      team += b;
      state.SetIterationTime(a + b);
    }
  }
  fs::remove_all(dir);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["one thread s"] = one / n;
  state.counters["default team s"] = team / n;
  state.counters["team / one"] = one > 0 ? team / one : 0.0;
}
BENCHMARK(BM_SmallRunOnABusyMachine)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
