// objplot/plane_wave_plot.hpp — the plot class plane_wave_plot: each plane wave
// drawn as its symbol (name, aperture rim, direction line, spokes).
//
// Main thread only.
#pragma once
#include <string>

namespace vexil::objplot {

void plane_wave_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void plane_wave_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void plane_wave_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
void plane_wave_get_3d_plot(int slot, int plane_wave, int& status);

}  // namespace vexil::objplot
