// fieldlib/edi_data.cpp — EDX description record: defaults, copy, listing.
#include "fieldlib/edi_data.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/constants.hpp"

namespace vexil::fieldlib {

namespace {

// A real as a free-form number text: 15 significant digits in fixed point for
// 0.1 <= |v| < 1e15, else d.ddddddddddddddd E+xxx.
std::string free_real(double v) {
  char buf[64];
  // Zero, infinities and NaN skip the fixed-point branch: a zero ends up as
  // 0.000000000000000E+000.
  if (v != 0.0 && std::isfinite(v)) {
    // The decimal exponent after rounding to 15 significant digits.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    // The exponent is read from the rounded text, not from a logarithm, so a value that rounds up
    // to the next power of ten is classed by what gets printed: 999999999999999.9 becomes
    // 1.00000000000000e+15 and takes the exponent form.
    const int e10 = std::atoi(std::strchr(buf, 'e') + 1);
    if (e10 >= -1 && e10 <= 14) {
      // 14 - e10 decimals keep 15 significant digits: 12.5 has e10 = 1 and prints as
      // 12.5000000000000 with 13 decimals, while e10 = 14 leaves none.
      std::snprintf(buf, sizeof buf, "%#.*f", 14 - e10, v);  // '#': point kept at 0 decimals
      return buf;
    }
  }
  std::snprintf(buf, sizeof buf, "%.15E", v);
  // C prints at least two exponent digits; the free form has three.
  std::string s(buf);
  const auto e = s.find('E');
  // Infinities and NaN are printed without an exponent, so their text goes back unchanged.
  if (e == std::string::npos) return s;
  // Skips the E and the sign, so 1e20 yields the digits 20, padded to 020, and the result ends in
  // E+020.
  std::string digits = s.substr(e + 2);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return s.substr(0, e + 2) + digits;
}

std::string label(const char* name) {
  std::string l = std::string("EDI_DATA%") + name;
  // Pads so that the values line up; a longer label would be kept whole, not cut.
  if (l.size() < 24) l.resize(24, ' ');
  return l;
}

template <class T, std::size_t N>
void line(std::ostream& out, const char* name, const std::array<T, N>& v) {
  out << label(name);
  for (const T& x : v) {
    if constexpr (std::is_same_v<T, double>) {
      out << ' ' << free_real(x);
    } else {
      out << ' ' << x;
    }
  }
  out << '\n';
}

void line(std::ostream& out, const char* name, int v) { out << label(name) << ' ' << v << '\n'; }
// Without this overload a bool would be promoted to int and listed as 1 or 0.
void line(std::ostream& out, const char* name, bool v) {
  out << label(name) << ' ' << (v ? 'T' : 'F') << '\n';
}

}  // namespace

void field_lib_io_edi_init(edi_data& record) { record = edi_data{}; }

// beam_pointing_present is a separate flag and keeps its value here, so it does not tell whether
// the list is held.
void field_lib_io_edi_free(edi_data& record) {
  record.beam_pointing.reset();
  record.int_list.reset();
  record.real_list.reset();
}

void field_lib_io_edi_copy(const edi_data& source, edi_data& target) {
  if (&source == &target) return;
  target = source;  // every list is a value, so this is a deep copy
}

void field_lib_io_write(const edi_data& r, std::ostream& out) {
  line(out, "FREQUENCY", r.frequency);
  line(out, "I_SCANR_CLASS", r.i_scanr_class);
  line(out, "I_POLRZ_CLASS", r.i_polrz_class);
  line(out, "I_CMPNT_CLASS", r.i_cmpnt_class);
  out << label("FIELD_TAG") << ' ' << r.field_tag << '\n';
  line(out, "GRID_SURF", r.grid_surf);
  line(out, "I_SCAN", r.i_scan);
  line(out, "I_SCAN_SEQ", r.i_scan_seq);
  line(out, "I_POLZ_SEQ", r.i_polz_seq);
  line(out, "S_START", r.s_start);
  line(out, "S_END", r.s_end);
  line(out, "S_START_UN", r.s_start_un);
  line(out, "S_END_UN", r.s_end_un);
  line(out, "S_START_EDX", r.s_start_edx);
  line(out, "S_END_EDX", r.s_end_edx);
  line(out, "S_INC", r.s_inc);
  line(out, "S_NP", r.s_np);
  line(out, "I_BMPT_CLASS", r.i_bmpt_class);
  line(out, "N_BEAMS", r.n_beams);
  line(out, "N_DOMAINS", r.n_domains);
  line(out, "I_DOMAINS", r.i_domains);
  line(out, "IFR", r.ifr);
  line(out, "IB", r.ib);
  line(out, "IX", r.ix);
  line(out, "IY", r.iy);
  line(out, "IZ", r.iz);
  line(out, "IC", r.ic);
  line(out, "FAR_FIELD", r.far_field);
  line(out, "BEAM_POINTING", r.beam_pointing_present);
  line(out, "POWER_INCLUDED", r.power_included);
  out.flush();
}

void field_lib_si_conversion2(double frequency, double& factor_e, double& factor_h, int& status) {
  // Written as a negated test so that NaN is refused too; both factors then keep the caller's
  // values.
  if (!(frequency > 0.0)) {
    status = 1;
    return;
  }
  const double k = core::kTwoPi * frequency / core::kSpeedOfLight;
  // Both factors grow linearly with k, so doubling the frequency doubles each.
  factor_e = 27.44923727398525 * k;
  factor_h = k / 13.724618636992625;
  status = 0;
}

}  // namespace vexil::fieldlib
