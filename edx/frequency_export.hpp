// edx/frequency_export.hpp — the frequency axis of a frequency object as an
// EDI variable of class "Frequency" (the frequencies in Hz).
// Thread contract: main-thread only (scratch pool, registry, EDI library).
#pragma once
#include <optional>
#include <string>

namespace vexil::edx {

// Writes the frequencies of object obj_no into the file of descriptor under
// var_name (default: the object's name); name_out receives the name used.
// status 0, or 1 after a FATAL report under "WAVELENGTH_EDI_PUT".
void wavelength_edi_put(int obj_no, int descriptor, int& status, const std::optional<std::string>& var_name = {},
                        std::string* name_out = nullptr);

}  // namespace vexil::edx
