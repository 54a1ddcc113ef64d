// The whole get_currents command as a user runs it: the example's offset
// reflector (examples/example.kob) at 300 GHz, method po, its grids found by
// the automatic convergence against three polar cuts of 721 points and two uv
// grids, run as the program itself (model reading, convergence trials, final
// pass, currents file) on 1, 4, 8, 14 and 15 threads, five runs each. The
// runs of all builds and team sizes take turns, so that a change in the
// machine's load falls on all of them alike.
//
// Usage: bench_get_currents_command [label=path/to/vexil9 ...]
// With no argument it runs the program of this build. Each program needs its
// vexil.idl and vexil.cmd beside it. It prints every run's wall time, the
// fastest and slowest of each team, the ratio of one thread to the default
// team, whether every run's result file (less its clock lines) is the same,
// and whether the field of the currents on the cuts, computed after one run
// on one thread and one on 15 of every build, has the same bytes in all.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_runs.hpp"

namespace {

namespace fs = std::filesystem;
using vexil::bench::read_file;

constexpr int kRuns = 5;
constexpr int kTeams[] = {1, 4, 8, 14, 15};

struct Program {
  std::string label;
  fs::path exe, dir;
};

// A folder of the program's own with its definition files, the model and the commands.
bool make_folder(Program& p, const std::string& kob, int index) {
  p.dir = fs::temp_directory_path() /
          ("vexil_bench_get_currents_" + std::to_string(::getpid()) + "_" + std::to_string(index));
  std::error_code ec;
  fs::create_directories(p.dir, ec);
  if (ec) return false;
  for (const char* f : {"vexil.idl", "vexil.cmd"}) {
    fs::copy_file(p.exe.parent_path() / f, p.dir / f, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  std::ofstream(p.dir / "model.kob") << kob;
  std::ofstream(p.dir / "run.cmf") << vexil::bench::get_currents_commands();
  // The check runs radiate the currents to the cuts as well (not timed).
  std::ofstream(p.dir / "check.cmf") << "files read all model.kob\n"
                                        "command object dish_po get_currents (source: sequence(ref(feed)))\n"
                                        "command object cuts get_field (source: sequence(ref(dish_po)))\n"
                                        "quit\n";
  return true;
}

// The result file without the lines that differ from run to run (clock, team).
std::string steady_lines(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    bool varies = false;
    for (const char* word : {"CPU core", "started at", "Started at", "Completed at", "Total time", "stopped at"}) {
      varies = varies || line.find(word) != std::string::npos;
    }
    if (!varies) out += line + "\n";
  }
  return out;
}

// Wall seconds of one run of `commands` on `threads` threads; into result the
// steady lines of the result file and the bytes of the cut file (check runs).
double timed_run(const Program& p, int threads, const char* commands, std::string& result) {
  for (const auto& e : fs::directory_iterator(p.dir)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".cut" || ext == ".log" || ext == ".out" || ext == ".xml") fs::remove(e.path());
  }
  const std::string cmd = "cd '" + p.dir.string() + "' && OMP_NUM_THREADS=" + std::to_string(threads) + " '" +
                          p.exe.string() + "' " + commands + " >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  result = steady_lines(read_file(p.dir / "vexil.out"));
  if (fs::exists(p.dir / "cuts.cut")) result += read_file(p.dir / "cuts.cut");
  return rc == 0 && result.find("Final PO-values") != std::string::npos ? s : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs;
  for (const vexil::bench::NamedProgram& named : vexil::bench::programs_of(argc, argv, VEXIL9_EXE, "this")) {
    programs.push_back({named.label, named.exe, {}});
  }
  const std::string kob = vexil::bench::get_currents_model();
  if (kob.empty()) {
    std::fprintf(stderr, "examples/example.kob not as expected\n");
    return 1;
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (!make_folder(programs[i], kob, static_cast<int>(i))) {
      std::fprintf(stderr, "cannot prepare a folder for %s\n", programs[i].label.c_str());
      return 1;
    }
  }
  std::printf("load average before: %s\n", vexil::bench::load_average().c_str());
  // times[program][team] = the runs' seconds.
  std::vector<std::map<int, std::vector<double>>> times(programs.size());
  std::string first_cur;
  bool identical = true, failed = false;
  std::string cur;
  for (int r = 0; r < kRuns && !failed; ++r) {
    for (int team : kTeams) {
      for (std::size_t i = 0; i < programs.size(); ++i) {
        const double s = timed_run(programs[i], team, "run.cmf", cur);
        if (s < 0) {
          std::fprintf(stderr, "%s failed on %d threads\n", programs[i].label.c_str(), team);
          failed = true;
          break;
        }
        if (first_cur.empty()) first_cur = cur;
        else if (cur != first_cur) identical = false;
        times[i][team].push_back(s);
      }
      if (failed) break;
    }
  }
  std::printf("load average after:  %s\n\n", vexil::bench::load_average().c_str());
  // Check runs: the field of the currents on the cuts, on one thread and on 15.
  std::string first_check;
  bool check_identical = true;
  for (std::size_t i = 0; i < programs.size() && !failed; ++i) {
    for (int team : {1, 15}) {
      if (timed_run(programs[i], team, "check.cmf", cur) < 0) {
        failed = true;
        break;
      }
      if (first_check.empty()) first_check = cur;
      else if (cur != first_check) check_identical = false;
    }
  }
  std::printf("%-8s %7s  %-44s %7s %7s %8s\n", "build", "threads", "wall time of each run (s)", "fastest",
              "slowest", "slow/fast");
  for (std::size_t i = 0; i < programs.size(); ++i) {
    double one = 0.0, full = 0.0;
    for (int team : kTeams) {
      std::vector<double> t = times[i][team];
      if (t.empty()) continue;
      std::string row;
      for (double s : t) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%7.3f ", s);
        row += cell;
      }
      std::sort(t.begin(), t.end());
      std::printf("%-8s %7d  %-44s %7.3f %7.3f %8.2f\n", programs[i].label.c_str(), team, row.c_str(), t.front(),
                  t.back(), t.back() / t.front());
      const double median = t[t.size() / 2];
      if (team == 1) one = median;
      if (team == 15) full = median;
    }
    if (one > 0 && full > 0) {
      std::printf("%-8s one thread / 15 threads (medians): %.2f\n\n", programs[i].label.c_str(), one / full);
    }
  }
  std::printf("result files of the timed runs: %s\n", identical ? "all the same" : "DIFFER");
  std::printf("cut files of the check runs (1 and 15 threads, every build): %s\n",
              check_identical ? "byte-identical" : "DIFFER");
  for (const Program& p : programs) {
    std::error_code ec;
    fs::remove_all(p.dir, ec);
  }
  return failed || !identical || !check_identical ? 1 : 0;
}
