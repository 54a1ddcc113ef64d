// edx/edx_field_writer.hpp — the EDX description of one complex antenna field
// in an open EDI file: frequency axis, scan axes, scan range, beam pointing,
// polarisation components, the field component array(s) with only their first
// element set, and the field container. The caller then writes the field
// values into the arrays by the returned domain names.
// Thread contract: main-thread only; the class model must be loaded.
#pragma once
#include <string>
#include <vector>

#include "fieldlib/edi_data.hpp"

namespace vexil::edx {

// n_domains: on entry the room of the domain lists, on return the number of
// domains (the rank of the arrays). status 0, or 1 with one line in the EDX
// error buffer. h_name is needed when the H field is written.
void edx_make_cmplx_field(int d, const fieldlib::edi_data& edi, int& n_domains, std::vector<int>& sizes,
                          std::vector<std::string>& domain_names, std::vector<int>& domain_classes,
                          std::string& e_name, int& status, std::string* h_name = nullptr);

}  // namespace vexil::edx
