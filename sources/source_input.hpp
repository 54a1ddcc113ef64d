// sources/source_input.hpp — the attributes every source kind reads alike into
// its source record: the referenced frequency object and coordinate system,
// and the complex factor from amplitude (dB) and phase (degrees).
// Main thread only.
#pragma once
#include <string>

#include "sources/source.hpp"

namespace vexil::sources {

// Reads reference attribute `attribute` (given in the latest input) into number.
// An unknown name is entered as a ghost of class "unknown" (failure: unknown_text
// + the object's name); a blank one gives "Missing value in attribute "...".".
// echo_first: the echo line (label + name) comes before the checks, else after.
// 0, or 1 with the text in reason.
int read_source_reference(SourceRecord& record, const std::string& attribute,
                          const std::string& label, const std::string& unknown_text,
                          bool echo_first, int& number, std::string& reason);
// Reads "factor" (amplitude dB, phase degrees) into the record's factor fields and
// echoes " Factor amplitude : " and phase_label, both values in F10.4.
int read_source_factor(SourceRecord& record, const std::string& phase_label, std::string& reason);
// 10^(dB/20) (cos phase + j sin phase), phase in degrees.
std::complex<double> source_factor_value(double db, double phase_deg);

}  // namespace vexil::sources
