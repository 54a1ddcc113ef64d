// core/output_file_summary.cpp — the output-file summary XML: file name rules,
// creation, one File entry per written file, Parameter lines.
#include "core/output_file_summary.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <cstdio>
#include <fstream>

#include "core/clock.hpp"
#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/temp_files.hpp"

namespace vexil::core {
namespace {

const char* const file_types[20] = {
    "log",          "out",           "Cut:Spherical",      "Cut:Cylindrical",
    "Cut:Planar",   "Cut:Surface",   "Grid:Spherical",     "Grid:Cylindrical",
    "Grid:Planar",  "Grid:Surface",  "tmp",                "Currents:Standard",
    "3D:CurrentsColourPlot", "3D:RadiationPattern", "SWE", "Cut:Coupling",
    "Grid:Coupling", "OneCut:Coupling", "kob",             "cmf"};
const char* const format_types[4] = {"Text", "Kalmo", "Edx", "Bin"};

bool enabled = false;
bool name_chosen = false;
std::string file_name;
std::string meta_data;
OfsNameLookup name_lookup;
OfsTempCheck temp_check;

// Entries held for a file that does not have its name yet.
struct HeldEntry {
  int file_type = 0, format = 0, obj_no = 0;
  bool near_field = false;
  std::optional<std::string> object_name;
  std::string meta_data;
};
std::string held_temp, held_name;
std::vector<HeldEntry> held;

// Attribute values are escaped so that any text gives well-formed XML.
std::string attr(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + xml_escape(value) + "\"";
}

// A real in a general field of width 24, 15 significant digits, 3-digit exponent,
// left-adjusted and trimmed.
std::string real_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  double a = std::fabs(v);
  std::snprintf(buf, sizeof buf, "%.14e", a);  // exponent after rounding to 15 digits
  int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
  if (a >= 0.1 && exp10 >= -1 && exp10 <= 14) {
    std::snprintf(buf, sizeof buf, "%#.*f", 14 - exp10, v);  // keeps the point
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15E", v);  // d.dddddddddddddddE+dd
  std::string s = buf;
  std::size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  char sign = s[e + 1];
  int ex = std::abs(std::atoi(s.c_str() + e + 2));
  std::snprintf(buf, sizeof buf, "%sE%c%03d", mant.c_str(), sign, ex);
  return buf;
}

bool create_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) return false;
  std::fputs(" <OutputFiles>\n </OutputFiles>\n", f);
  return std::fclose(f) == 0;
}

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

bool is_temporary(const std::string& path) {
  if (temp_check) return temp_check(path);
  return is_t_file_name(path);
}

}  // namespace

void set_output_file_summary_name_lookup(OfsNameLookup lookup) { name_lookup = std::move(lookup); }
void set_output_file_summary_temp_check(OfsTempCheck check) { temp_check = std::move(check); }

void initialize_output_file_summary(bool spawned_by_gui, const std::string& cmf_name) {
  if (!name_chosen) {
    name_chosen = true;
    int pid = 0;
    kal_get_pid(pid);
    if (pid != 0 && spawned_by_gui) {
      file_name = "output_files_" + std::to_string(pid) + ".xml";
    } else {
      LocalTime t = local_now();
      std::string stamp = std::to_string(t.year) + two(t.month) + two(t.day) + "_" +
                          two(t.hour) + two(t.minute) + two(t.second);
      std::string name = trim_right(cmf_name);
      std::size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot >= 1)
        file_name = name.substr(0, dot) + "_" + stamp + ".xml";
      else if (name.size() <= 1)
        file_name = "output_files_" + stamp + ".xml";
      else
        file_name = name + "_" + stamp + ".xml";
    }
  }
  enabled = true;
  create_file(file_name);
  meta_data.clear();
}

void init_custom_output_file_summary(const std::string& name, int& status) {
  status = 0;
  enabled = true;
  name_chosen = true;
  file_name = trim(name);
  create_file(file_name);
  meta_data.clear();
}

void disable_output_file_summary() { enabled = false; }
bool write_output_file_summary() { return enabled; }
std::string output_file_summary_file_name() { return file_name; }
std::string& output_file_summary_meta_data() { return meta_data; }

void add_to_output_file_summary(int file_type, int format, int obj_no, const std::string& path_in,
                                bool near_field, const std::optional<std::string>& object_name) {
  if (!enabled) return;
  const std::string path = trim_right(path_in);
  if (!held_temp.empty() && path == held_temp) {
    held.push_back({file_type, format, obj_no, near_field, object_name, meta_data});
    return;
  }
  if (is_temporary(path)) return;

  std::ifstream in(file_name);
  if (!in) return;
  std::vector<std::string> lines;
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.substr(0, 500).find("</OutputFiles>") != std::string::npos) {
      found = true;
      break;
    }
    lines.push_back(line);
  }
  in.close();
  if (!found) return;

  std::string entry = "  <File";
  entry += path.empty() ? std::string(" ") : attr("Path", path);
  entry += attr("Type", file_type >= 1 && file_type <= 20 ? file_types[file_type - 1] : "unknown");
  entry += attr("Format", format >= 1 && format <= 4 ? format_types[format - 1] : "unknown");
  std::string obj = "unknown";
  if (obj_no >= 1 && name_lookup) {
    std::string name;
    if (name_lookup(obj_no, name) == 0) obj = trim_right(name);
  }
  if (object_name) obj = trim_right(*object_name);
  entry += attr("Object", obj);
  if (near_field) entry += attr("IsNearField", "1");

  std::vector<std::string> pending;
  std::string cur;
  for (char c : meta_data) {
    if (c == '$' || c == '\t') {
      if (!cur.empty()) pending.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) pending.push_back(cur);

  // Rewritten through a temporary file: a failed write keeps the summary as it was.
  FileReplace out;
  int unit = 0;
  if (out.open(file_name, false, unit) != 0) return;
  for (const auto& l : lines) kal_write_line(unit, l);
  if (pending.empty()) {
    kal_write_line(unit, entry + "/>");
  } else {
    kal_write_line(unit, entry + ">");
    for (const auto& p : pending) kal_write_line(unit, "    " + p);
    kal_write_line(unit, "  </File>");
  }
  kal_write_line(unit, " </OutputFiles>");
  out.commit();
}

void output_file_summary_hold(const std::string& temp, const std::string& final_name) {
  held_temp = trim_right(temp);
  held_name = trim_right(final_name);
  held.clear();
}

bool output_file_summary_holds(const std::string& temp) {
  return !held_temp.empty() && trim_right(temp) == held_temp;
}

void output_file_summary_release(bool keep) {
  const std::vector<HeldEntry> entries = std::move(held);
  const std::string name = held_name;
  held.clear();
  held_temp.clear();
  held_name.clear();
  if (!keep) return;
  const std::string pending = meta_data;
  for (const HeldEntry& e : entries) {
    meta_data = e.meta_data;
    add_to_output_file_summary(e.file_type, e.format, e.obj_no, name, e.near_field, e.object_name);
  }
  meta_data = pending;
}

void meta_data_interval(const std::string& name, double start, double end, int count,
                        const std::string& unit, std::string& pending) {
  std::string values = "[" + real_text(start) + ";" + real_text(end) + ";" +
                       std::to_string(count) + "]";
  pending += "<Parameter" + attr("Name", trim_right(name)) + attr("Values", values) +
             attr("Unit", trim_right(unit)) + " />$";
}

void meta_data_samples(const std::string& name, const std::vector<double>& values, int count,
                       const std::string& unit, std::string& pending) {
  std::string text;
  for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i) {
    if (i > 0) text += ",";
    text += " " + real_text(values[i]);
  }
  pending += "<Parameter" + attr("Name", trim_right(name)) + attr("Values", text) +
             attr("Unit", trim_right(unit)) + " />$";
}

void meta_data_string_list(const std::string& name, const std::vector<std::string>& texts,
                           int count, std::string& pending) {
  std::string text;
  for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i) {
    if (i > 0) text += ",";
    text += trim(texts[i]);
  }
  pending += "<Parameter" + attr("Name", trim_right(name)) + attr("Values", text) + "/>$";
}

void output_file_summary_reset() {
  enabled = false;
  name_chosen = false;
  file_name.clear();
  meta_data.clear();
  name_lookup = nullptr;
  temp_check = nullptr;
  held.clear();
  held_temp.clear();
  held_name.clear();
}

}  // namespace vexil::core
