// The program on a shared machine, as a user runs it: the whole get_currents
// command of the example at 300 GHz (bench/get_currents_case.hpp) and the
// example analysis (examples/example.cmf), each beside 0, 2, 4 and 8
// processes that keep one core busy each and beside 4 such processes at
// nice 19; five runs each of the default settings, of passive waiting
// (OMP_WAIT_POLICY=passive) and of one thread (OMP_NUM_THREADS=1), the
// settings and the programs in turns, so that a change in the machine's load
// falls on all of them alike. It prints the median wall time of every row,
// and the default's against the better of passive waiting and one thread.
//
// Usage: bench_shared_machine [label=path/to/vexil9 ...]
// With no argument it runs the program of this build. Each program needs its
// vexil.idl and vexil.cmd beside it. The default runs drop OMP_WAIT_POLICY,
// GOMP_SPINCOUNT and OMP_NUM_THREADS from the environment.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_runs.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;

using vexil::bench::BusyProcesses;
using Program = vexil::bench::NamedProgram;

struct Work {
  std::string name;
  fs::path dir;        // one folder per program: dir / index
  std::string command_file;
  std::string done;    // a text the result file holds after a sound run
};

struct Setting {
  const char* name;
  const char* env;  // prefix of the command line
};
const Setting kSettings[] = {
    {"default", "env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u OMP_NUM_THREADS"},
    {"passive", "env -u GOMP_SPINCOUNT -u OMP_NUM_THREADS OMP_WAIT_POLICY=passive"},
    {"one thread", "env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT OMP_NUM_THREADS=1"},
};
constexpr int kSettingCount = 3;

struct Load {
  const char* name;
  int processes, niceness;
};
const Load kLoads[] = {{"0", 0, 0}, {"2", 2, 0}, {"4", 4, 0}, {"8", 8, 0}, {"4 at nice 19", 4, 19}};

bool copy_definitions(const fs::path& exe, const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const char* f : {"vexil.idl", "vexil.cmd"}) {
    fs::copy_file(exe.parent_path() / f, dir / f, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
}

// A folder for each program and work: the definition files, the model and the commands.
bool make_folders(const std::vector<Program>& programs, std::vector<Work>& works) {
  const fs::path top = fs::temp_directory_path() / ("vexil_bench_shared_" + std::to_string(::getpid()));
  const std::string model = vexil::bench::get_currents_model();
  if (model.empty()) return false;
  works = {{"get_currents 300 GHz", top / "get_currents", "run.cmf", "Final PO-values"},
           {"example.cmf", top / "example", "example.cmf", "Total time was"}};
  const fs::path examples = fs::path(VEXIL_SOURCE_DIR) / "examples";
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const fs::path g = works[0].dir / std::to_string(i), e = works[1].dir / std::to_string(i);
    if (!copy_definitions(programs[i].exe, g) || !copy_definitions(programs[i].exe, e)) return false;
    std::ofstream(g / "model.kob") << model;
    std::ofstream(g / "run.cmf") << vexil::bench::get_currents_commands();
    std::error_code ec;
    for (const char* f : {"example.cmf", "example.kob"}) {
      fs::copy_file(examples / f, e / f, fs::copy_options::overwrite_existing, ec);
      if (ec) return false;
    }
  }
  return true;
}

// Wall seconds of one run, -1 when it failed.
double timed_run(const Program& p, const Work& w, std::size_t index, const Setting& s) {
  const fs::path dir = w.dir / std::to_string(index);
  std::error_code ec;
  fs::remove(dir / "vexil.out", ec);
  const std::string cmd = "cd '" + dir.string() + "' && " + s.env + " '" + p.exe.string() + "' " +
                          w.command_file + " >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const bool sound = rc == 0 && vexil::bench::read_file(dir / "vexil.out").find(w.done) != std::string::npos;
  return sound ? t : -1.0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Program> programs = vexil::bench::programs_of(argc, argv, VEXIL9_EXE, "this");
  std::vector<Work> works;
  if (!make_folders(programs, works)) {
    std::error_code ec;
    if (!works.empty()) fs::remove_all(works[0].dir.parent_path(), ec);
    std::fprintf(stderr, "cannot prepare the folders (examples/example.kob as expected? definition files?)\n");
    return 1;
  }
  std::printf("load average before: %s\n\n", vexil::bench::load_average().c_str());
  std::printf("%-22s %-13s %-8s %9s %9s %11s %14s\n", "work", "others busy", "build", "default", "passive",
              "one thread", "default/best");
  bool failed = false;
  for (const Work& w : works) {
    for (const Load& load : kLoads) {
      // times[program][setting]
      std::vector<std::vector<std::vector<double>>> times(
          programs.size(), std::vector<std::vector<double>>(kSettingCount));
      {
        const BusyProcesses busy(load.processes, load.niceness);
        ::usleep(200000);  // the scheduler has placed them
        for (int r = 0; r < kRuns && !failed; ++r) {
          for (int s = 0; s < kSettingCount && !failed; ++s) {
            for (std::size_t i = 0; i < programs.size(); ++i) {
              const double t = timed_run(programs[i], w, i, kSettings[s]);
              if (t < 0) {
                std::fprintf(stderr, "%s: %s failed (%s)\n", programs[i].label.c_str(), w.name.c_str(),
                             kSettings[s].name);
                failed = true;
                break;
              }
              times[i][static_cast<std::size_t>(s)].push_back(t);
            }
          }
        }
      }
      if (failed) break;
      for (std::size_t i = 0; i < programs.size(); ++i) {
        const double d = median(times[i][0]), p = median(times[i][1]), o = median(times[i][2]);
        std::printf("%-22s %-13s %-8s %8.3fs %8.3fs %10.3fs %14.2f\n", w.name.c_str(), load.name,
                    programs[i].label.c_str(), d, p, o, d / std::min(p, o));
      }
      std::fflush(stdout);
    }
    if (failed) break;
  }
  std::printf("\nload average after: %s\n", vexil::bench::load_average().c_str());
  std::error_code ec;
  fs::remove_all(works[0].dir.parent_path(), ec);
  return failed ? 1 : 0;
}
