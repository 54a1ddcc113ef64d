// fieldout/edi_field_file_state.hpp — what the EDI writer and the EDI reader
// of the field output objects each keep about the one EDI file they have open:
// its unit, the field's kind and components, and the layout of its domains.
// Each module holds its own instance (main thread only).
#pragma once
#include <complex>
#include <string>
#include <vector>

namespace vexil::fieldout {

struct EdiFieldFileState {
  bool init = true;
  int file_id = -1;
  bool open = false;
  bool far_field = true;
  int n_components = 2;
  std::string comp_e, comp_h;
  int rank = 0;
  std::vector<std::string> domains;
  std::vector<int> l_domains, n_sizes;
  int ic = 1, ix = 2, iy = 3, ib = 4, ifr = 5;  // positions of the domains
  bool beam_pointing = false;
  int np_y = 0;
  std::vector<std::complex<double>> add_field;
};

}  // namespace vexil::fieldout
