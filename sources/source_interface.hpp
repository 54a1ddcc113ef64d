// sources/source_interface.hpp — the one door through which field outputs, PO
// currents, convergence, GTD and plots ask any source (feed, plane wave,
// current, gtd) for its information, field, rays and beams without knowing its
// kind. Every operation returns 0, or 1 after a FATAL under its own name in
// upper case (the kind's own report comes first where a kind failed).
//
// All operations are main-thread only. `field` may start the kind's parallel
// loop over the record's points; `ray_field` evaluates one point with the
// OpenMP thread count held at 1 and restored to the run's count afterwards.
//
// Typical use by a field output (points already in global axes):
//   int freq, beams, rays, cs;
//   source_info(src, freq, beams, rays, cs);
//   for each frequency i, beam b, partition:  clear E/H;
//     field(src, freq, i, b, {1, 0}, record);   // adds factor * source field
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::sources {

// One ray of a source at one field point (filled by ray_field).
struct RayRecord {
  core::CVec3 e{};               // E at field_point
  core::CVec3 h{};               // H at field_point
  bool field_present = false;
  int field_kind = 1;            // set by the caller: 1 near, 2 far (direction), 3 near, far form for feeds
  double k = 0.0;                // wave number, set by the caller
  core::Vec3 field_point{};      // global point (or direction)
  core::Vec3 ray_start{};
  core::Vec3 ray_dir{};
  double curv1 = 0.0, curv2 = 0.0;  // principal curvatures of the wavefront (1/m)
  core::Vec3 pdir1{}, pdir2{};   // principal directions
};

// Frequency object, number of beams, ray form (0 none, 2 point source, 3 plane
// wave) and coordinate system of the source. A feed is input-checked first.
int source_info(int source, int& freq_obj, int& n_beams, int& ray_form, int& coor_sys);
// Adds (factor x the source's own factor) x its field into the record's E/H at
// all points. Only feeds accept a frequency object other than their own.
// part: handed to the current kind only (odd: listings off).
int field(int source, int freq_obj, int freq_index, int beam_index, std::complex<double> factor,
          fieldlib::field_type& record, int part = 0);
// Adds the source's rays to count (1 for feeds and plane waves).
int get_no_rays(int source, int freq_index, int beam_index, int& count);
// flag := 0 for point-source and plane-wave rays; 1 silently for sources without rays.
int ray_form(int source, int& flag);
// Counts the source's rays on from count; when ray `wanted` is among them,
// form and vector get its ray form and start point (form 2) or direction (3).
int ray_info(int source, int freq_index, int beam_index, int wanted, int& count, int& form,
             core::Vec3& vector);
// Rays first..first+n-1 of a list of sources at point P; this source's rays are
// count+1.. (count grows by them); rays[r - first] is filled for each of its rays.
int ray_field(int source, int freq_obj, int freq_index, int beam_index,
              std::complex<double> factor, int first, int n, int& count, const core::Vec3& point,
              std::vector<RayRecord>& rays, int part = 0);
// names := the source's beam names; a list already equal is left untouched.
int get_beam_names(int source, std::vector<std::string>& names);
int get_beam_index(int source, const std::string& name, int& index);
int source_get_factor(int source, std::complex<double>& factor);
int source_get_max_radius(int source, double& radius);
// Appends the "Beams" parameter for sources with two or more beams.
void source_beam_meta_data(int source, std::string& meta_data);
int source_get_plot_freq(int source, int& index);
// Box of all feeds that report one (none does): found false, limits at +-max double.
void source_plot_limits(bool& found, double& x_min, double& x_max, double& y_min, double& y_max,
                        double& z_min, double& z_max);

}  // namespace vexil::sources
