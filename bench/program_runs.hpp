// bench/program_runs.hpp — what the benchmarks that run the program itself
// share: the programs named on the command line, processes that keep cores
// busy, and the get_currents case (the example's offset reflector,
// examples/example.kob, at 300 GHz, method po, its grids found by the
// automatic convergence against three polar cuts of 721 points and two uv
// grids).
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexil::bench {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The example's frequencies, systems, reflector and feed, at 300 GHz; a PO
// object dish_po of method po; the test points (cuts, beam_grid, wide_grid).
// Empty when examples/example.kob is not as expected.
inline std::string get_currents_model() {
  std::string kob = read_file(std::filesystem::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob");
  kob = kob.substr(0, kob.find("// ---- the analyses"));
  const std::string from = "frequency_list : sequence(30 GHz)";
  const std::size_t at = kob.find(from);
  if (at == std::string::npos) return {};
  kob.replace(at, from.size(), "frequency_list : sequence(300 GHz)");
  kob +=
      "dish_po  po_single_face_scatterer\n(\n  frequency : ref(freq_30),\n  scatterer : ref(dish),\n"
      "  method    : po\n)\n"
      "cuts  spherical_cut\n(\n  coor_sys : ref(global_cs),\n"
      "  theta_range : struct(start: -90, end: 90, np: 721),\n"
      "  phi_range : struct(start: 0, end: 90, np: 3),\n  polarisation : linear\n)\n"
      "beam_grid  spherical_grid\n(\n  coor_sys : ref(global_cs),\n"
      "  x_range : struct(start: -0.05, end: 0.05, np: 41),\n"
      "  y_range : struct(start: -0.05, end: 0.05, np: 41),\n  polarisation : linear\n)\n"
      "wide_grid  spherical_grid\n(\n  coor_sys : ref(global_cs),\n"
      "  x_range : struct(start: -0.3, end: 0.3, np: 61),\n"
      "  y_range : struct(start: -0.3, end: 0.3, np: 61),\n  polarisation : linear\n)\n";
  return kob;
}

// The commands of the case: the model read and the get_currents command.
inline const char* get_currents_commands() {
  return "files read all model.kob\n"
         "command object dish_po get_currents (source: sequence(ref(feed)))\n"
         "quit\n";
}

// A program to run: its label and its executable.
struct NamedProgram {
  std::string label;
  std::filesystem::path exe;
};

// The programs of the arguments label=path/to/vexil9 (or a path alone, labelled
// buildN); none: the program of this build, labelled fallback_label.
inline std::vector<NamedProgram> programs_of(int argc, char** argv, const std::filesystem::path& this_build,
                                             const std::string& fallback_label) {
  std::vector<NamedProgram> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    programs.push_back({eq == std::string::npos ? "build" + std::to_string(i) : arg.substr(0, eq),
                        std::filesystem::absolute(eq == std::string::npos ? arg : arg.substr(eq + 1))});
  }
  if (programs.empty()) programs.push_back({fallback_label, this_build});
  return programs;
}

// Processes that each keep one core busy (at the given niceness) until they
// are killed, or ten minutes have passed.
class BusyProcesses {
 public:
  BusyProcesses(int n, int niceness) {
    for (int i = 0; i < n; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::alarm(600);
        if (niceness != 0) ::setpriority(PRIO_PROCESS, 0, niceness);
        volatile unsigned long x = 0;
        for (;;) x = x + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyProcesses() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;

 private:
  std::vector<pid_t> pids_;
};

inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace vexil::bench
