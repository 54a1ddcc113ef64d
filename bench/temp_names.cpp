// The cost of a new temporary name as the run keeps more files: in the
// process, a name taken and given back (a convergence's trial file) and a
// name taken and kept (a currents file) with N names held; and the program
// itself over N copies of the example's dish_po_ptd at 1 GHz, one
// get_currents each (each keeps its currents file), its CPU and system time
// per run. The programs to compare are named on the command line
// (label=path/to/vexil9, see bench/program_runs.hpp); none: this build's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_runs.hpp"
#include "core/temp_files.hpp"

namespace {

namespace fs = std::filesystem;

// A fresh working folder for the names, left and removed at the end.
class NameFolder {
 public:
  NameFolder() {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("vexil_bench_names_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  ~NameFolder() {
    std::string none;
    vexil::core::get_t_file_name(none, true);
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path old_, dir_;
};

// N names held; each iteration takes one more name and gives it back.
void BM_TrialNameWithNamesHeld(benchmark::State& state) {
  NameFolder folder;
  std::string name;
  for (int i = 0; i < state.range(0); ++i) vexil::core::get_t_file_name(name, false);
  for (auto _ : state) {
    if (vexil::core::get_t_file_name(name, false) != 0) {
      state.SkipWithError("no name");
      break;
    }
    vexil::core::t_file_name_give_back(name);
  }
  state.counters["names_held"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TrialNameWithNamesHeld)->Arg(0)->Arg(250)->Arg(500)->Arg(1000);

// Names taken and kept, 1000 in all: the time of one name, averaged over the
// run's whole table (the cost of the thousandth name in the mean).
void BM_ThousandNamesKept(benchmark::State& state) {
  for (auto _ : state) {
    NameFolder folder;
    std::string name;
    for (int i = 0; i < 1000; ++i)
      if (vexil::core::get_t_file_name(name, false) != 0) state.SkipWithError("no name");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandNamesKept)->Unit(benchmark::kMillisecond);

// The model: the example's objects at 1 GHz and n copies of dish_po_ptd.
std::string objects_model(int n) {
  std::string kob = vexil::bench::read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob");
  const std::string from = "frequency_list : sequence(30 GHz)";
  const std::size_t at = kob.find(from);
  if (at == std::string::npos) return {};
  kob.replace(at, from.size(), "frequency_list : sequence(1 GHz)");
  for (int i = 0; i < n; ++i)
    kob += "po" + std::to_string(i) +
           "  po_single_face_scatterer\n(\n  frequency : ref(freq_30),\n  scatterer : ref(dish),\n"
           "  method    : po_plus_ptd\n)\n";
  return kob;
}

std::vector<vexil::bench::NamedProgram> programs;

// One run of the program over n objects, one get_currents each: the child's
// user and system CPU seconds.
void BM_RunOfObjectsWithCurrentsFiles(benchmark::State& state, const vexil::bench::NamedProgram& program) {
  const int n = static_cast<int>(state.range(0));
  const std::string kob = objects_model(n);
  if (kob.empty()) {
    state.SkipWithError("examples/example.kob is not as expected");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("vexil_bench_objects_" + std::to_string(::getpid()));
  double user = 0, system = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "m.kob") << kob;
    std::string commands = "files read all m.kob\n";
    for (int i = 0; i < n; ++i)
      commands += "command object po" + std::to_string(i) + " get_currents (source: sequence(ref(feed)))\n";
    commands += "quit\n";
    std::ofstream(dir / "run.cmf") << commands;
    fs::copy_file(program.exe.parent_path() / "vexil.cmd", dir / "vexil.cmd");
    fs::copy_file(program.exe.parent_path() / "vexil.idl", dir / "vexil.idl");
    state.ResumeTiming();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(97);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(program.exe.c_str(), program.exe.c_str(), "run.cmf", "run.out", "run.log", "-nif",
              static_cast<char*>(nullptr));
      ::_exit(98);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the run failed");
    user += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6;
    system += usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = (user + system) / runs;
  state.counters["system_s"] = system / runs;
  state.counters["objects"] = n;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  programs = vexil::bench::programs_of(argc, argv, VEXIL9_EXE, "this_build");
  for (const vexil::bench::NamedProgram& p : programs)
    benchmark::RegisterBenchmark(("BM_RunOfObjectsWithCurrentsFiles/" + p.label).c_str(),
                                 BM_RunOfObjectsWithCurrentsFiles, p)
        ->Arg(200)
        ->Arg(400)
        ->Arg(800)
        ->Arg(1000)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
