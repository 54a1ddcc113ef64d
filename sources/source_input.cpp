// sources/source_input.cpp — reference, factor and word attributes of the
// source kinds.
#include "sources/source_input.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "basic/class_support.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"

namespace vexil::sources {

// Reads the attributes that source kinds have in common: references to other objects, the complex
// amplitude factor and words from a fixed list. Each reader fetches from the attribute tree,
// echoes to the log and returns 0, or returns 1 with a text in reason and leaves the reporting to
// its caller.
std::string out_of_range_text(int obj_no, const std::string& what, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10G", value);
  return what + " of " + basic::registry_name(obj_no) + " out of range: " + text;
}

// The division by 20 makes this a field amplitude, not a power: 20 dB at 90 degrees gives 10 times
// j.
std::complex<double> source_factor_value(double db, double phase_deg) {
  const double amplitude = std::pow(10.0, db / 20.0);
  return {amplitude * std::cos(phase_deg * core::kDegree), amplitude * std::sin(phase_deg * core::kDegree)};
}

int read_source_reference(SourceRecord& record, const std::string& attribute,
                          const std::string& label, const std::string& unknown_text,
                          bool echo_first, int& number, std::string& reason) {
  double unused = 0.0;
  std::string name;
  if (objio::get_gen_att(record.attributes, attribute, unused, name) != 0) {
    reason = "Error returned from subroutine";
    return 1;
  }
  name = core::trim(name);
  if (echo_first) core::write_log(label + name);
  int n = 0;
  // A non-zero status is reported with the caller's text and the name of the owning object, while
  // number 0 counts as a missing value. The output number is written only after both tests.
  if (objman::om_get_no_create(name, n) != 0) {
    reason = unknown_text + basic::registry_name(record.obj_no);
    return 1;
  }
  if (n == 0) {
    reason = "Missing value in attribute \"" + attribute + "\".";
    return 1;
  }
  number = n;
  // With echo_first false, only a reference that was resolved is logged.
  if (!echo_first) core::write_log(label + name);
  return 0;
}

// Largest magnitude of a source factor's amplitude in dB.
constexpr double kMaxFactorDb = 600.0;

// Both values are logged before the range test, so refused input still shows in the log. The limit
// of 600 dB allows amplitudes up to 10^30. NaN fails the negated comparison and is refused too.
int read_source_factor(SourceRecord& record, const std::string& phase_label, std::string& reason) {
  std::vector<double> values;
  std::vector<std::string> texts;
  int count = 0;
  if (objio::get_seq_att(record.attributes, "factor", values, texts, count) != 0 || count < 2) {
    reason = "Error returned from subroutine";
    return 1;
  }
  core::write_log(" Factor amplitude : " + core::trim_right(core::fmt_f(values[0], 10, 4)) + " dB");
  core::write_log(phase_label + core::trim_right(core::fmt_f(values[1], 10, 4)) + " deg");
  // Fields and powers scaled by the factor stay ordinary numbers.
  if (!(std::fabs(values[0]) <= kMaxFactorDb) || !std::isfinite(values[1])) {
    reason = "Factor out of range (the amplitude at most " + std::to_string(static_cast<int>(kMaxFactorDb)) +
             " dB in magnitude, a finite phase)";
    return 1;
  }
  // The given values and the complex factor are stored together after all tests, so a refused
  // factor leaves the earlier one whole.
  record.factor_db = values[0];
  record.factor_phase = values[1];
  record.factor = source_factor_value(values[0], values[1]);
  return 0;
}

int read_choice(objio::object_structure& tree, const ChoiceRead& spec, std::span<const Choice> choices,
                std::string& word, int& code, std::string& reason) {
  double unused = 0.0;
  std::string given;
  if (objio::get_gen_att(tree, spec.attribute, unused, given) != 0) {
    reason = spec.read_failed;
    return 1;
  }
  // The comparison ignores case, outer blanks and anything beyond the width. The word is written
  // even if no choice matches, but code is not.
  word = core::to_lower(core::trim(given)).substr(0, spec.width);
  if (spec.blank_before) core::write_log(" ");
  // For an input of " RHC ", given echoes "RHC", given_right echoes " RHC", and otherwise the
  // lower-case, cut word is shown.
  const std::string echoed = spec.echo == ChoiceRead::given         ? core::trim(given)
                             : spec.echo == ChoiceRead::given_right ? core::trim_right(given)
                                                                    : word;
  core::write_log(spec.label + echoed);
  if (spec.blank_after) core::write_log(" ");
  for (const Choice& choice : choices) {
    if (word == choice.word) {
      code = choice.code;
      return 0;
    }
  }
  reason = spec.no_choice;
  return 1;
}

}  // namespace vexil::sources
