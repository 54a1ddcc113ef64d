// edx/edx_field_readers.hpp — reading a complex antenna field back from an
// EDI file that holds it as EDX variables. Each reader is driven by an action
// code and keeps its state between calls (one field at a time):
//  - edx_read_1freq_4dfield: a field of four domains (frequency, two scan
//    axes, projection components) without beam pointing, one frequency a read;
//  - edx_read_field_dcmplx_456d_1f_1b: four to six domains, with or without a
//    beam domain, one frequency and one beam a read;
//  - edx_get_field_part_dcmplx: the field in parts of a chosen number of grid
//    points, in the kernel's own domain order (vexil_domain_order), or the
//    whole grid with per-row index limits.
// Open finds and checks the field, reads its frequencies, scan-axis values
// and beam directions and describes it in an edi_data record. Every failure
// gives status 1 and one line in the EDX error buffer (edx_error_msg_get).
// A reader never writes the file back.
// Thread contract: main-thread only (process-wide reader state, EDI library).
#pragma once
#include <array>
#include <complex>
#include <string>
#include <vector>

#include "fieldlib/edi_data.hpp"

namespace vexil::edx {

// A double-complex array of any rank, first index fastest.
struct EdxFieldArray {
  std::vector<int> extents;
  std::vector<std::complex<double>> values;
};

// What open hands back (outputs of the readers' argument lists).
struct EdxFieldAxes {
  std::array<int, 6> domain_codes{};  // per domain in file order: 4, the class code, or 0
  std::vector<double> frequencies;
  std::vector<double> scan1, scan2, scan3;  // values of scan axes 1..3 (file order)
};

// Actions of the two whole-field readers.
inline constexpr int kEdxOpen = 0;
inline constexpr int kEdxRead = 1;
inline constexpr int kEdxClose = 2;

// Reader A. file_name (empty: fixed_name); open: frequency := number of
// frequencies; read: frequency is the index (from 1), order the 4 requested
// codes (frequency last), field gets extents (count1, count2, count3, 1).
// status 0, 1, or -1 when the file cannot be opened (no message).
void edx_read_1freq_4dfield(const std::string& file_name, int action, EdxFieldAxes& axes, int& frequency,
                            fieldlib::edi_data& edi, const std::array<int, 4>& order, EdxFieldArray& field,
                            int& status, const std::string* fixed_name = nullptr,
                            std::vector<std::string>* user_lines = nullptr);

// Reader B. open: frequency and beam := their counts (beam 0 without beam
// pointing); read: indices from 1, order up to 6 requested codes; the array of
// the field's rank (field4, field5 or field6) gets the selection's extents.
// The axis lists of axes are empty after every action but open.
void edx_read_field_dcmplx_456d_1f_1b(const std::string& file_name, int action, EdxFieldAxes& axes,
                                      int& frequency, int& beam, fieldlib::edi_data& edi,
                                      const std::vector<int>& order, EdxFieldArray& field4, EdxFieldArray& field5,
                                      EdxFieldArray& field6, int& status, const std::string* fixed_name = nullptr,
                                      std::vector<std::string>* user_lines = nullptr);

// Partial reader. action: 0 open (out: the number of parts when
// points_per_part > 0), p in 1..parts reads part p, anything else closes.
// field: extents[0] is the caller's row count (at least the field's 2 or 3
// components); a read sets extents to (rows, points) and grows values.
// n_points: open gives the grid's points (or the kept points in whole-grid
// mode), a read the points of the part. first / last: per row of the second
// scan axis the kept index range of the first axis (whole-grid mode).
void edx_get_field_part_dcmplx(const std::string& file_name, int& action, EdxFieldAxes& axes, int& frequency,
                               int& beam, fieldlib::edi_data& edi, int points_per_part, EdxFieldArray& field,
                               int& n_points, bool whole_grid, const std::vector<int>& first,
                               const std::vector<int>& last, int& status,
                               std::vector<std::string>* user_lines = nullptr,
                               const std::string* fixed_name = nullptr);

// Places n domains (sizes, codes as recorded at open, names) in the kernel
// order: components, scan axis 1, scan axis 2, radial axis (near field), beam,
// frequency. Writes only the positions it places; status 0, or 1 when the
// scan range is not in the table or a domain has no position.
void vexil_domain_order(int n, const std::vector<int>& sizes, const std::vector<int>& codes,
                        const std::vector<std::string>& names, bool far_field, bool beam_pointing, int scan_class,
                        std::array<std::string, 6>& ordered, std::array<int, 6>& counts, int& status);

// Unit text (three characters) of a component of a variable: blank for every variable.
std::string get_unit(const std::string& var_name, int component);

}  // namespace vexil::edx
