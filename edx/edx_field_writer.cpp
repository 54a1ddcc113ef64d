// edx/edx_field_writer.cpp — writes the EDX variables of one complex field.
#include "edx/edx_field_writer.hpp"

#include <complex>

#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "edx/edx_errors.hpp"
#include "edx/edx_var_writers.hpp"
#include "edx/frequency_export.hpp"

namespace vexil::edx {

void edx_make_cmplx_field(int d, const fieldlib::edi_data& edi, int& n_domains, std::vector<int>& sizes,
                          std::vector<std::string>& domain_names, std::vector<int>& domain_classes,
                          std::string& e_name, int& status, std::string* h_name) {
  status = 1;
  auto fail = [&](const std::string& line) {
    edivarutilerrbufreset();
    edivarutilerrbufadd(line);
  };
  auto failed = [&](const std::string& label) { fail(label + ": Creation/updating of EDI var. failed!"); };
  const int room = n_domains;
  // Every domain the field needs must fit: frequency, scans, beams, polarisation.
  const int needed = 1 + (edi.far_field ? 2 : 3) + (edi.beam_pointing_present ? 1 : 0) + 1;
  if (room < 4 || room < needed) return fail("DOMAIN buffer too small!");
  domain_names.assign(static_cast<std::size_t>(room), "");
  sizes.assign(static_cast<std::size_t>(room), 0);
  domain_classes.assign(static_cast<std::size_t>(room), 0);
  n_domains = 0;
  std::vector<std::string> scans, fields;
  auto add_domain = [&](const std::string& name, int size, int cls) {
    domain_names[static_cast<std::size_t>(n_domains)] = name;
    sizes[static_cast<std::size_t>(n_domains)] = size;
    domain_classes[static_cast<std::size_t>(n_domains)] = cls;
    ++n_domains;
  };
  const std::string tag = core::trim_right(edi.field_tag);

  const std::string f_name = tag + "_Frequency";
  int st = 0;
  wavelength_edi_put(edi.frequency, d, st, f_name);
  if (st != 0) return failed("Frequency");
  fields.push_back(f_name);
  const int n_freq = basic::freq_n(edi.frequency, st);
  if (st != 0) return fail("Can't get no. of frequencies");
  add_domain(f_name, n_freq, 4);

  const char* const scan_labels[3] = {"First scan", "Second scan", "Third scan"};
  for (int k = 0; k < (edi.far_field ? 2 : 3); ++k) {
    std::string name;
    const std::size_t i = static_cast<std::size_t>(k);
    if (edx_var_put_double_range(d, tag, edi.i_scan[i], edi.s_np[i], edi.s_start_edx[i], edi.s_end_edx[i], name) < 0)
      return failed(scan_labels[k]);
    scans.push_back(name);
    add_domain(name, edi.s_np[i], edi.i_scan[i]);
  }
  std::string scan_range;
  if (edx_var_put_container(d, tag, edi.i_scanr_class, scans, static_cast<int>(scans.size()), scan_range) < 0)
    return failed("ScanRange");
  fields.push_back(scan_range);

  if (edi.beam_pointing_present) {
    if (!edi.beam_pointing) return fail("Missing beam directions");
    std::string name;
    if (edx_var_put_double_vectors(d, tag, edi.i_bmpt_class, 2, edi.n_beams, *edi.beam_pointing, name) < 0)
      return failed("BeamPointing");
    fields.push_back(name);
    add_domain(name, edi.n_beams, edi.i_bmpt_class);
  }

  const int c = edi.far_field ? 2 : 3;
  std::string pol;
  if (edx_var_put_string_vector(d, tag, edi.i_polrz_class, pol, c) < 0) return failed("Polarization");
  add_domain(pol, c, edi.i_polrz_class);
  fields.push_back(pol);

  const int rank = n_domains;
  const std::vector<int> box(static_cast<std::size_t>(rank), 1);
  const std::vector<int> shape(sizes.begin(), sizes.begin() + rank);
  const std::vector<std::string> doms(domain_names.begin(), domain_names.begin() + rank);
  const std::vector<std::complex<double>> zero(1);
  auto array = [&](int cls, std::string& name) {
    return edx_var_put_dcomplex_array(d, tag, cls, rank, shape, box, box, zero, name, rank, &doms);
  };
  const int k = edi.i_cmpnt_class;
  if (k == 97) {
    if (!edi.far_field) return failed("EDI RadiationPattern only if far field");
    if (array(97, e_name) < 0) return failed("Field components");
    fields.push_back(e_name);
  }
  if (k == 86 || k == 132) {
    if (array(86, e_name) < 0) return failed("Field components");
    fields.push_back(e_name);
  }
  if (k == 87 || k == 132) {
    if (!h_name) return fail("Missing argument for H-field component name");
    if (array(87, *h_name) < 0) return failed("Field components");
    fields.push_back(*h_name);
  }
  std::string container;
  if (edx_var_put_container(d, tag, edi.far_field ? 85 : 84, fields, static_cast<int>(fields.size()), container) < 0)
    return failed("Field container");
  status = 0;
}

}  // namespace vexil::edx
