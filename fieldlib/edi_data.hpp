// fieldlib/edi_data.hpp — the EDX description of one field output (how its
// scan axes, polarisation, components and beams map to EDX variables), and the
// SI conversion factors of field values.
//
// Thread contract: no module state: safe from any thread, each on its own
// description.
#pragma once
#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace vexil::fieldlib {

// A two-dimensional int32 list, column-major (first index fastest).
struct edi_int_list2 {
  int n1 = 0;
  int n2 = 0;
  std::vector<int> values;
};

struct edi_data {
  int frequency = 0;
  int i_scanr_class = 0;
  int i_polrz_class = 0;
  int i_cmpnt_class = 0;
  std::string field_tag = std::string(10, ' ');  // 10 characters
  int grid_surf = 0;
  std::array<int, 3> i_scan{0, 0, 0};
  std::array<int, 3> i_scan_seq{1, 2, 3};
  std::array<int, 3> i_polz_seq{1, 2, 3};
  std::array<double, 3> s_start{};
  std::array<double, 3> s_end{};
  std::array<double, 3> s_start_un{};
  std::array<double, 3> s_end_un{};
  std::array<double, 3> s_start_edx{};
  std::array<double, 3> s_end_edx{};
  std::array<int, 3> s_np{0, 0, 0};
  std::array<double, 3> s_inc{};
  std::array<std::string, 3> scan_units{"   ", "   ", "   "};  // 3 characters each
  std::array<int, 3> scan_extra{0, 0, 0};
  int i_bmpt_class = 0;
  std::array<int, 2> bmpt_extra{1, 1};
  int n_beams = 1;
  std::optional<std::vector<double>> beam_pointing;  // 2 x n_beams when allocated
  std::optional<edi_int_list2> int_list;
  int n_domains = 0;
  std::array<int, 6> i_domains{0, 0, 0, 0, 0, 0};
  int ifr = 1;
  int ix = 3;
  int iy = 4;
  int iz = 5;
  int ib = 2;
  int ic = 6;
  bool far_field = false;
  bool beam_pointing_present = false;  // BEAM_POINTING
  bool power_included = false;
  std::optional<std::vector<double>> real_list;
  int tail_extra = 1;
};

// Resets every field to its default; the lists become not allocated.
void field_lib_io_edi_init(edi_data& record);
// Releases the three lists that are allocated; other fields are untouched.
void field_lib_io_edi_free(edi_data& record);
// Deep copy of source into target (a list the source lacks is released in target).
void field_lib_io_edi_copy(const edi_data& source, edi_data& target);
// Lists the 30 named fields, one "EDI_DATA%<name>" line each (standard output by default).
void field_lib_io_write(const edi_data& record, std::ostream& out = std::cout);
// SI conversion factors of E and H values for a frequency in Hz; status 1 when it is <= 0.
void field_lib_si_conversion2(double frequency, double& factor_e, double& factor_h, int& status);

}  // namespace vexil::fieldlib
