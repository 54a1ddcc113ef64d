// sources/source_input.hpp — the attributes every source kind reads alike into
// its source record: the referenced frequency object and coordinate system,
// and the complex factor from amplitude (dB) and phase (degrees); and the
// word attributes the kinds read, echo and map to a code.
// Main thread only.
#pragma once
#include <cstddef>
#include <span>
#include <string>

#include "objio/attribute_tree.hpp"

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
// "<what> of <object's name> out of range: <value>", the refusal of a number
// from the input that does not fit the count or index it becomes; the value in
// up to 10 significant digits (2147483648, 1E+300).
std::string out_of_range_text(int obj_no, const std::string& what, double value);
// 10^(dB/20) (cos phase + j sin phase), phase in degrees.
std::complex<double> source_factor_value(double db, double phase_deg);

// One word a word attribute may take and the code it stands for.
struct Choice {
  const char* word;
  int code;
};
// The polarisations of the feeds and the plane wave: linear_x 1, linear_y 2,
// rhc 3, lhc 4.
inline constexpr Choice kPolarisationChoices[] = {{"linear_x", 1}, {"linear_y", 2}, {"rhc", 3}, {"lhc", 4}};

// How read_choice reads and echoes one word attribute.
struct ChoiceRead {
  enum Echo {
    given,        // the word as given, blanks removed at both ends
    given_right,  // the word as given, trailing blanks removed
    lowered       // the word in lower case (and cut to width)
  };
  const char* attribute;
  const char* label;                       // the echo line is label + the word
  const char* no_choice;                   // reason when the word is none of the choices
  const char* read_failed = "Object not set";  // reason when the attribute cannot be read
  Echo echo = given;
  bool blank_before = true;                // an empty line before the echo line
  bool blank_after = false;                // and one after it
  std::size_t width = std::string::npos;   // the word is cut to this many characters
};
// Reads the word of spec.attribute, echoes it to the result file and maps its
// lower-case form (blanks removed, cut to spec.width) to the code of the
// matching choice. 0 with that form in word and the code; 1 with the reason.
int read_choice(objio::object_structure& tree, const ChoiceRead& spec, std::span<const Choice> choices,
                std::string& word, int& code, std::string& reason);

}  // namespace vexil::sources
