// bench/get_currents_case.hpp — the get_currents case of the command
// benchmarks: the example's offset reflector (examples/example.kob) at
// 300 GHz, method po, its grids found by the automatic convergence against
// three polar cuts of 721 points and two uv grids.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace vexil::bench
