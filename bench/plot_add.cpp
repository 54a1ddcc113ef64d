// Adding plots to a plot file as a user does it: the program itself reads
// examples/example.kob and examples/plot.kob, gets a plot of dish_plot,
// feed_drawing and axes, then adds the same plot N times (N = 100 and 1000)
// to the xyz, the ogl and the DXF file. Each add writes only what it adds, so
// the adds per second stay the same from 100 to 1000 adds.
//
// Usage: bench_plot_add [--limit=SECONDS] [label=path/to/vexil9 ...]
// With no program named it runs the program of this build. Each program needs
// its vexil.idl and vexil.cmd beside it. A run that takes longer than the
// limit (default 300 s) is stopped and reported as not ended. Each row gives
// the run's wall time, the adds per second (the time of the get alone taken
// off), the file's size and a hash of its bytes, so that the files of two
// builds can be compared.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_runs.hpp"

namespace {

namespace fs = std::filesystem;

struct Mode {
  const char* name;
  const char* object;  // the plot_settings object of examples/plot.kob
  const char* get;
  const char* add;
  const char* file;
};
constexpr Mode kModes[] = {
    {"xyz", "xyz_file", "get_xyz_plot", "add_xyz_plot", "antenna.xyz"},
    {"ogl", "ogl_file", "get_ogl_plot", "add_ogl_plot", "antenna.ogl"},
    {"dxf", "dxf_file", "obsolete_get_dxf_plot", "obsolete_add_dxf_plot", "antenna.dxf"},
};
constexpr int kAdds[] = {100, 1000};

// FNV-1a of the file's bytes, read in pieces (the ogl file of 1000 adds is 310 MB).
std::uint64_t file_hash(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  std::vector<char> buf(1 << 20);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      h ^= static_cast<unsigned char>(buf[static_cast<std::size_t>(i)]);
      h *= 1099511628211ull;
    }
  }
  return h;
}

struct Run {
  double seconds = -1;  // -1: failed, -2: stopped at the limit
  std::uintmax_t size = 0;
  std::uint64_t hash = 0;
};

// The get and adds adds of mode in folder dir, by the program exe.
Run timed_run(const fs::path& exe, const fs::path& dir, const Mode& m, int adds, int limit) {
  const std::string plot = " (plot_objects: sequence(ref(dish_plot), ref(feed_drawing), ref(axes)))\n";
  {
    std::ofstream cmf(dir / "run.cmf");
    cmf << "FILES READ ALL example.kob\nFILES READ ALL plot.kob\n";
    cmf << "COMMAND OBJECT " << m.object << " " << m.get << plot;
    for (int i = 0; i < adds; ++i) cmf << "COMMAND OBJECT " << m.object << " " << m.add << plot;
    cmf << "QUIT\n";
  }
  std::error_code ec;
  fs::remove(dir / m.file, ec);
  const std::string cmd = "cd '" + dir.string() + "' && timeout " + std::to_string(limit) + " '" +
                          exe.string() + "' run.cmf run.out run.log >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 124) r.seconds = -2;
  else if (rc != 0) r.seconds = -1;
  r.size = fs::file_size(dir / m.file, ec);
  if (r.seconds >= 0) r.hash = file_hash(dir / m.file);
  fs::remove(dir / m.file, ec);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int limit = 300;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--limit=", 0) == 0) limit = std::atoi(a.c_str() + 8);
    else args.push_back(argv[i]);
  }
  const auto programs = vexil::bench::programs_of(static_cast<int>(args.size()), args.data(), VEXIL9_EXE, "this");
  const fs::path examples = fs::path(VEXIL_SOURCE_DIR) / "examples";
  std::printf("load average before: %s\n", vexil::bench::load_average().c_str());
  std::printf("%-10s %-4s %6s %10s %12s %14s  %s\n", "program", "kind", "adds", "seconds", "adds/s", "file bytes",
              "hash");
  int status = 0;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const fs::path dir = fs::temp_directory_path() /
                         ("vexil_bench_plot_add_" + std::to_string(::getpid()) + "_" + std::to_string(p));
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const char* f : {"vexil.idl", "vexil.cmd"})
      fs::copy_file(programs[p].exe.parent_path() / f, dir / f, fs::copy_options::overwrite_existing, ec);
    for (const char* f : {"example.kob", "plot.kob"})
      fs::copy_file(examples / f, dir / f, fs::copy_options::overwrite_existing, ec);
    for (const Mode& m : kModes) {
      const Run base = timed_run(programs[p].exe, dir, m, 0, limit);
      for (int adds : kAdds) {
        const Run r = timed_run(programs[p].exe, dir, m, adds, limit);
        if (base.seconds < 0 || r.seconds == -1) {
          std::printf("%-10s %-4s %6d  failed\n", programs[p].label.c_str(), m.name, adds);
          status = 1;
          continue;
        }
        if (r.seconds == -2) {
          std::printf("%-10s %-4s %6d  not ended within %d s (%ju bytes written)\n", programs[p].label.c_str(),
                      m.name, adds, limit, r.size);
          continue;
        }
        const double per_second = adds / std::max(1e-6, r.seconds - base.seconds);
        std::printf("%-10s %-4s %6d %10.2f %12.1f %14ju  %016llx\n", programs[p].label.c_str(), m.name, adds,
                    r.seconds, per_second, r.size, static_cast<unsigned long long>(r.hash));
        std::fflush(stdout);
      }
    }
    fs::remove_all(dir, ec);
  }
  return status;
}
