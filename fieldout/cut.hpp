// fieldout/cut.hpp — the cut kind of field_storage: field points on cuts (one
// angle constant on a cut, the other running over an equidistant range). Its
// record, create / delete / set, the summary entries, one cut's points and the
// beam names. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "fieldlib/cut_file.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

inline constexpr int kCutPolar = 1;
inline constexpr int kCutConical = 2;

struct CutRecord {
  std::string rho_unit = "m", z_unit = "m";
  double theta_start = 0.0, theta_end = 1.0;   // degrees
  double phi_start = 0.0, phi_end = 1.0;
  double rho_start = 0.0, rho_end = 1.0, rho_start_user = 0.0, rho_end_user = 1.0;
  double z_start = 0.0, z_end = 1.0, z_start_user = 0.0, z_end_user = 1.0;
  int n_theta = -1, n_phi = -1, n_rho = -1, n_z = -1;  // -1 not given
  double radius = 0.0;
  int cut_kind = 2;     // 2 spherical (the only one built)
  int check_code = 2;
  int cut_type = kCutPolar;
  fieldlib::cut_io read_io;  // reading a cut file back
  int n_beam_names = 0;
  std::vector<std::string> beam_names;
};

int cut_create(const std::string& level3, int slot);
int cut_del(int slot);
int cut_set(int slot);
void cut_get_check_data(int slot, double& radius, int& check_code);
// One cut (number |call_count| of the record) in global axes.
int cut_info(int slot, fieldlib::field_type& record);
// A fixed sample of the object's directions in its own frame (85 points; 5 on a
// polar cut, 17 on a conical cut with one theta) and its near/far code; cannot fail.
int cut_test_points(int slot, std::vector<core::Vec3>& points, int& near_far_flag);
// Summary file type and Parameter lines of a spherical cut; source -1 when absent.
void cut_output_meta_data(int slot, int& file_type, std::string& meta_data, int source = -1);
// Beam names: B "beam_<i>" once a field was written, else A x B "group_of_cuts_<i>".
int cut_beam_names(int slot, int count_a, int count_b, int skip);

}  // namespace vexil::fieldout
