// objplot/ray_plot.hpp — the ray plot classes: "rays_from_point_sources" (a
// fan of rays from each feed's phase centre), "rays_from_coordinate_systems"
// (the same fan from each system's origin) and "rays_from_plane_waves" (a
// grid of parallel rays on rings in each plane wave's xy plane). Create,
// delete and set of their class data, and the three drawings, each ray traced
// through the scatterers by ray_path_plot. The point-source and
// coordinate-system drawings can write the ray data file: per ray one record
// I4 + 3E18.10 (number in its azimuth row, start direction), one 3E18.10
// (final direction) and one 3E18.10 (end point), in the plot frame. Its name
// is checked as every result file's and must not be the plot file's.
//
// Main thread only: the work lists are process-wide.
#pragma once
#include <string>
#include <vector>

namespace vexil::objplot {

// "ray_element_plot" is refused ("Incorrect class").
void ray_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void ray_plane_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void ray_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void ray_plane_plot_del(int obj_no, const std::string& cls, int slot, int& status);
// Reads theta_range / rho_range, phi_range, ray_path_range, objects,
// colour_shifts and file_name; complete once a valid ray_path_range is stored.
// A range of more than 10000 points, or more than 1000000 rays an object, is
// refused naming the attribute and the largest count allowed.
void ray_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
void ray_plane_plot_set(int obj_no, const std::string& name, const std::string& cls, int slot,
                        int& status);
void ray_plane_plot_get_3d_plot(int slot, int& status);
void ray_plot_get_3d_plot(int slot, int& status);
void ray_coor_plot_get_3d_plot(int slot, int& status);
// Every created plane wave (level-2 class "plane_wave"), as the plane-wave
// drawing collects them. 0, or 1 after the reports.
int all_objects_ray_plane(int& count, std::vector<int>& list);

}  // namespace vexil::objplot
