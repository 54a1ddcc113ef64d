// fieldout/field_commands.hpp — the commands "get_field", "add_field" and
// "subtract_field" of a field output object: the "source" sequence is read and
// checked, then every source in turn is computed and written (get_field: the
// first as a new file, the others added; add_field: all added; subtract_field:
// all added with the factor -1). Main thread only.
#pragma once
#include <complex>
#include <string>

namespace vexil::fieldout {

int field_storage_get_field(int obj_no, const std::string& name);
int field_storage_add_field(int obj_no, const std::string& name);
int field_storage_subtract_field(int obj_no, const std::string& name);
// One source: field_data sized, default name, kind check, then the computation.
int get_field(int obj_no, int source, std::complex<double> factor, bool add);
void field_commands_reset();  // frees the argument trees (a new run, tests)

}  // namespace vexil::fieldout
