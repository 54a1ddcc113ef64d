// edx/edx_field_check.hpp — finds and recognises the field of an existing EDI
// file before values are added to it or read from it: the field container
// (far before near), its attributes, the component array, its domains, the
// scan range, and on request the polarisation basis, beam pointing, sampling
// structure and value type. A refusal leaves exactly one line in the EDX
// error buffer. Also the class code of a variable and the variables of a class.
// Thread contract: main-thread only; the class model must be loaded.
#pragma once
#include <string>
#include <vector>

namespace vexil::edx {

struct EdxFieldCheck {
  bool far_field = false;
  std::string field_var;        // in: preferred field variable (blank: none); out: the field variable
  int field_class = 0;
  int scan_range_class = 0;
  std::string component_var;
  int component_class = 0;
  int n_components = 0;
  int rank = 0;                 // in: room of the domain lists; out: rank of the component array
  std::vector<int> sizes;
  std::vector<std::string> domains;
  std::vector<int> domain_lens;
  std::vector<int> domain_classes;
  int polarisation_class = 0;   // when asked
  bool beam_pointing = false;   // when asked
  int sampling = 0;             // when asked: 160
  bool complex_values = false;  // when asked
};
struct EdxCheckAsk {
  bool polarisation = false, beam_pointing = false, sampling = false, complex_values = false;
};

// 0 accepted; -1 refused; 1 a name or the domain room too short.
int edx_check_field_in_file(int d, EdxFieldCheck& check, const EdxCheckAsk& ask = {});
// 0 and the code of a class of the model; -1 none; 1 a class text over 132 characters (code 0).
int edx_var_query_class(int d, const std::string& var_name, int& code);
// The variables whose class is the class of code (ignoring case), in name
// order; with a preferred name among them that one alone; none of the class:
// the first variable named like the class. 0, or -1 with a message.
int edx_var_list_class(int d, int code, int& count, std::vector<std::string>& names,
                       const std::string& preferred = "");

}  // namespace vexil::edx
