// objplot/plot_class_support.cpp — shared steps of the plot-class modules.
#include "objplot/plot_class_support.hpp"

#include <cmath>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "plot/plot_settings.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::objplot {

// Turns plot-class attributes into record settings and gives create, set and drawing a common way
// to report failure. The readers leave the stored value alone when an attribute is absent, so
// repeated sets add up, and they return 1 with a reason for the caller to report. A list of names
// is stored here as text and resolved to object numbers by collect_members only when a drawing
// asks for them. The "all" flag written at set decides which of its two lookups is used.
int read_objects(objio::object_structure& tree, const std::string& attribute,
                 const std::string& heading, PlotObjectRecord& record, std::string& reason,
                 bool left_numbers, bool left_count) {
  if (!objio::is_defined(tree, attribute)) return 0;
  std::vector<double> values;
  std::vector<std::string> names;
  int n = 0;
  if (objio::get_seq_att(tree, attribute, values, names, n) != 0) {
    reason = "Object not set";
    return 1;
  }
  core::write_log("");
  core::write_log(heading + (left_count ? std::to_string(n) : core::fmt_count(n, 4)));
  if (n < 1) {
    reason = "The number of objects must be positive";
    return 1;
  }
  names.resize(static_cast<std::size_t>(n));
  // Cleared before the scan so that a list of plain names ends an earlier "all".
  record.all_objects = false;
  for (const std::string& name : names) {
    if (core::to_lower(core::trim(name)) == "all") {
      // This replaces the vector being looped over, so name and the loop's iterators are no longer
      // valid and the break must follow at once. A list of A, ALL, B ends as the single entry
      // "all", with a member count of 1.
      names = {"all"};
      record.all_objects = true;
      break;
    }
  }
  record.member_count = static_cast<int>(names.size());
  plot::write_plot_object_list(names, left_numbers);
  record.member_names.clear();
  for (const std::string& name : names) record.member_names.push_back(core::trim(name));
  return 0;
}

int collect_members(PlotObjectRecord& record, const std::string& related_class,
                    std::vector<int>& numbers, std::string& reason) {
  numbers.clear();
  if (record.all_objects) {
    int count = 0;
    if (objman::om_get_mem_derived(related_class, numbers, count) != 0) {
      reason = "not able to get " + related_class + " object indices";
      return 1;
    }
    // Cuts the vector to the count reported. A count of 0 is a success with an empty list, so
    // callers need their own test for nothing to draw.
    numbers.resize(static_cast<std::size_t>(count));
    record.member_count = count;
    return 0;
  }
  // Both limits are needed: an "all" lookup can raise member_count to, say, 5 while member_names
  // still holds one entry.
  for (int i = 0; i < record.member_count && i < static_cast<int>(record.member_names.size()); ++i) {
    int n = 0;
    if (objman::om_get_no(record.member_names[i], n) != 0) {
      // One unknown name fails the whole collection, and numbers keeps the members found before
      // it.
      reason = "Plotter object does not exist";
      return 1;
    }
    numbers.push_back(n);
  }
  return 0;
}

int read_length(objio::object_structure& tree, const std::string& attribute,
                const std::string& heading, const std::string& si_label, double& value,
                bool& given, std::string& reason, bool fixed_columns) {
  given = objio::is_defined(tree, attribute);
  if (!given) return 0;
  double written = 0;
  std::string unit;
  // Read twice on purpose: this call gives the number and unit as written for the echo, the later
  // get_gen_att gives the value that is stored and logged in meter.
  if (objio::get_gen_un(tree, attribute, written, unit) != 0) {
    reason = "Object not set";
    return 1;
  }
  core::write_log("");
  const std::string shown = core::fmt_g(written, 14, 6);
  core::write_log(heading + core::trim_right(shown) + " " +
                  core::trim(unit));
  std::string text;
  if (objio::get_gen_att(tree, attribute, value, text) != 0) {
    reason = "Object not set";
    return 1;
  }
  const std::string si = core::fmt_g(value, 14, 6);
  core::write_log(si_label + (fixed_columns ? core::trim_right(si) : si) + " meter");
  return 0;
}

// Writes no echo, and reports through given whether the attribute was present; on is changed only
// after the word has been accepted.
int read_on_off(objio::object_structure& tree, const std::string& attribute, bool& on,
                bool& given, std::string& reason) {
  given = objio::is_defined(tree, attribute);
  if (!given) return 0;
  double unused = 0;
  std::string word;
  if (objio::get_gen_att(tree, attribute, unused, word) != 0) {
    reason = "Object not set";
    return 1;
  }
  word = core::to_lower(core::trim(word));
  if (word != "on" && word != "off") {
    reason = "Wrong definition of " + attribute;
    return 1;
  }
  on = word == "on";
  return 0;
}

int read_switch(objio::object_structure& tree, const char* attribute, const char* heading,
                const char* refused, bool& on, std::string& reason) {
  if (!objio::is_defined(tree, attribute)) return 0;
  double unused = 0;
  std::string value;
  if (objio::get_gen_att(tree, attribute, unused, value) != 0) {
    reason = "Object not set";
    return 1;
  }
  core::write_log("");
  // Echoed before the word is checked, so the log also shows a value that is then refused.
  core::write_log(heading + core::trim_right(value));
  const std::string word = core::to_lower(core::trim(value));
  if (word != "on" && word != "off") {
    reason = refused;
    return 1;
  }
  on = word == "on";
  return 0;
}

int read_count(objio::object_structure& tree, const char* attribute, const char* heading,
               int default_value, int& stored, std::string& reason, const char* negative_line) {
  if (!objio::is_defined(tree, attribute)) return 0;
  double value = 0;
  std::string text;
  // The finite and size tests come before the conversion, since a value outside the range of int
  // could not be converted reliably; 1e9 still fits in 32 bits.
  if (objio::get_gen_att(tree, attribute, value, text) != 0 || !std::isfinite(value) ||
      std::fabs(value) > 1e9) {
    reason = "Object not set";
    return 1;
  }
  // Rounding comes before the sign test: -0.4 becomes 0 and is stored as 0, while -0.5 becomes -1
  // and takes the default. Likewise 2.5 becomes 3.
  const int n = static_cast<int>(std::lround(value));
  core::write_log("");
  core::write_log(heading + core::fmt_count(n, 4));
  // A refused count leaves stored unchanged.
  if (n > kMaxPlotCount) {
    reason = std::string(" The attribute ") + attribute + " must not exceed " +
             std::to_string(kMaxPlotCount);
    return 1;
  }
  if (n < 0) {
    core::write_log(negative_line);
    stored = default_value;
  } else {
    stored = n;
  }
  return 0;
}

int finish_plot_create(int obj_no, const std::string& cls, const char* tag) {
  std::string reason;
  if (plot_class_created(obj_no, cls, true, reason) != 0) return plot::plot_fatal(obj_no, tag, reason);
  return 0;
}

// Leaves the reporting to the caller through reason. With complete false the object's status is
// not touched, but the creation is still logged.
int plot_class_created(int obj_no, const std::string& cls, bool complete, std::string& reason) {
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0) {
    reason = "Object not created";
    return 1;
  }
  if (complete && objman::om_set_complete(obj_no, true) != 0) {
    reason = "Not able to set status as complete for object " + core::trim(name);
    return 1;
  }
  core::mess_log(core::trim_right(name), cls, "Object created");
  return 0;
}

int plot_class_set_failed(int obj_no, const char* tag, const std::string& text, bool internal) {
  plot::plot_fatal(obj_no, tag, text, internal);
  // The result of this call is not examined; the function returns 1 in any case, so a failed set
  // stays a failure.
  objman::om_set_complete(obj_no, false);
  return 1;
}

int plot_class_fatal(int obj_no, const char* tag, const std::string& text) {
  return plot::plot_fatal(obj_no, tag, text);
}

void write_negative_default() {
  core::write_log(" Due to negative definition the default value is used");
}

}  // namespace vexil::objplot
