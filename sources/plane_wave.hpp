// sources/plane_wave.hpp — the plane_wave kind of class source: a uniform plane
// wave travelling along the z axis of its coordinate system, phase reference at
// its origin, amplitude set by a circular aperture radius a (|E|^2 pi a^2 = 4 pi / k^2).
// Near fields only; one ray of ray form 3. Main thread only.
#pragma once
#include <complex>
#include <string>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::sources {

// Kind data of one plane-wave object.
struct PlaneWaveData {
  double radius = 0.0;                  // aperture radius a (m), > 0 once set
  std::string polarisation = "linear_x";  // linear_x, linear_y, rhc, lhc
  int key_freq_object = 0;              // keys of the stored wave number
  int key_freq_index = 0;
  double wave_number = 0.0;             // rad/m
};

int plane_wave_create(int obj_no, int slot);
int plane_wave_del(int obj_no, int slot);
// Reads the latest input: "frequency", "coor_sys", "factor", "aperture_radius",
// "polarisation", "frequency_index_for_plot"; decides completeness.
int plane_wave_set(int obj_no, int slot, const std::string& name);
// Adds factor times the wave's field at every point of the (near-field) record.
int plane_wave_field(int obj_no, int slot, int freq_obj, int freq_index,
                     std::complex<double> factor, fieldlib::field_type& record);
// Polarisation vector in global axes (not normalised: rhc is (1, -j, 0) locally).
int plane_wave_polarisation_info(int obj_no, core::CVec3& vector);

}  // namespace vexil::sources
