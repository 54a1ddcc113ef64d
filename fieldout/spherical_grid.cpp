// fieldout/spherical_grid.cpp — spherical grid attributes with the beam grid
// file, summary parameters, and the directions of one partition.
#include "fieldout/spherical_grid.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/output_names.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "fieldout/field_storage_attributes.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "sources/source_interface.hpp"

namespace vexil::fieldout {

namespace {

constexpr std::size_t kLineLength = 132;
// Largest count of one range: checked while it is a real, so a typing slip
// neither wraps nor asks for a huge allocation.
constexpr double kMaxCount = std::numeric_limits<int>::max();
constexpr const char* kSetError = "Error in SPHERICAL_GRID_SET";

// Steps and frame of the grid set up last, read by its partitions.
struct PartitionState {
  double d_x = 0.0, d_y = 0.0;
  core::Frame frame;
} state;

int round_count(double x) { return x >= 0.0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5); }

// Grid-type code of a word (lower case, trimmed); 0 for an unknown word.
int grid_type_code(const std::string& word) {
  if (word == "uv") return kGridUv;
  if (word == "elevation_over_azimuth") return kGridElOverAz;
  if (word == "elevation_and_azimuth") return kGridElAndAz;
  if (word == "azimuth_over_elevation") return kGridAzOverEl;
  if (word == "theta_phi") return kGridThetaPhi;
  if (word == "standard_az_over_el" || word == "azimuth_over_elevation_edx") return kGridStdAzOverEl;
  if (word == "standard_el_over_az" || word == "elevation_over_azimuth_edx") return kGridStdElOverAz;
  return 0;
}

// Refuses a list shorter than three, a count that is too large or NaN, and one that rounds below
// 1. The log line comes after these checks, so it shows accepted ranges; start and end are already
// stored when a count is refused.
int read_range(objio::object_structure& tree, const char* attribute, const char* label, const char* too_few,
               double& start, double& end, int& count, std::string& reason) {
  std::vector<double> values;
  std::vector<std::string> texts;
  int n = 0;
  if (objio::get_seq_att(tree, attribute, values, texts, n) != 0 || n < 3) {
    reason = kSetError;
    return 1;
  }
  start = values[0];
  end = values[1];
  if (point_count_too_large(values[2])) {
    reason = point_count_too_large_reason(attribute);
    return 1;
  }
  if (!(std::fabs(values[2]) <= kMaxCount)) {
    reason = too_few;
    return 1;
  }
  count = round_count(values[2]);
  if (count < 1) {
    reason = too_few;
    return 1;
  }
  core::write_log(std::string(label) + "start" + core::fmt_f(start, 10, 5) + "    end" + core::fmt_f(end, 10, 5) +
                  "    points" + core::fmt_count(count, 6));
  return 0;
}

// The two numbers after the name of a beam line (blanks, TABs or a comma apart).
bool two_numbers(const std::string& rest, double& x, double& y) {
  double v[2];
  std::size_t i = 0;
  // For "1.5, 2" the first pass stops at the comma; the second steps over it and the blank and
  // reads 2. One comma is accepted, and just before the second number.
  for (int k = 0; k < 2; ++k) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (k == 1 && i < rest.size() && rest[i] == ',') {
      ++i;
      while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    }
    if (i >= rest.size()) return false;
    const char* begin = rest.c_str() + i;
    char* stop = nullptr;
    v[k] = std::strtod(begin, &stop);
    if (stop == begin) return false;
    i += static_cast<std::size_t>(stop - begin);
    // A number has to end at a separator or at the end of the text, so "1.5x" is refused. Text
    // behind the second number's separator is ignored: "1 2 3" gives 1 and 2.
    if (i < rest.size() && rest[i] != ' ' && rest[i] != '\t' && rest[i] != ',') return false;
  }
  x = v[0];
  y = v[1];
  return true;
}

// Lines of a beam grid file are read up to this length; a longer one (or more
// beams than a grid may have) is no beam grid file.
constexpr std::size_t kMaxBeamLine = 1024;
constexpr std::size_t kMaxBeams = 1000000;

// The next line, cut to kLineLength; false at the end and for a line longer
// than kMaxBeamLine (too_long then set).
bool read_line(std::ifstream& in, std::string& line, bool& too_long) {
  line.clear();
  // Tells the end of the file from a blank line: a blank line returns true with empty text, and a
  // last line without a newline is still delivered.
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') break;
    // Tested before the character is stored, so a line of 1024 characters passes and one more
    // before the newline fails.
    if (line.size() >= kMaxBeamLine) {
      too_long = true;
      return false;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kLineLength) line.resize(kLineLength);
  return true;
}

// Reads the beam grid file into the record; 0, or 1 with reason.
int read_beam_grid_file(GridRecord& g, const std::string& name, std::string& reason) {
  if (!core::kal_file_exists(name)) {
    reason = "Specified beam grid file does not exist";
    return 1;
  }
  if (core::check_input_file(name, reason) != 0) return 1;
  std::ifstream in(core::trim(name));
  bool too_long = false;
  auto next_line = [&in, &too_long](std::string& text) { return read_line(in, text, too_long); };
  if (!in) {
    reason = "Error in opening file: " + name;
    return 1;
  }
  std::string line;
  // Everything up to a line starting with "++++" is free text. The line after it names the grid
  // type, and each further line is one beam.
  auto skip_header = [&]() {
    while (next_line(line)) {
      if (line.compare(0, 4, "++++") == 0) return true;
    }
    return false;
  };
  if (!skip_header()) {
    reason = "Error in reading beam grid file";
    return 1;
  }
  if (!next_line(line)) {
    reason = "Error in reading beam grid file";
    return 1;
  }
  const int type = grid_type_code(core::trim(core::to_lower(line)));
  if (type == 0) {
    reason = "Invalid grid type in beam grid file";
    return 1;
  }
  g.beam_grid_type = type;
  std::vector<std::string> lines;
  while (lines.size() <= kMaxBeams && next_line(line)) lines.push_back(line);
  // The loop may read one line past kMaxBeams, which is how an excess shows. next_line returns
  // false both at the end of the file and for an overlong line, so too_long has to be tested to
  // tell them apart.
  if (too_long || lines.size() > kMaxBeams) {
    reason = too_long ? "Line too long in beam grid file" : "Too many beams in beam grid file";
    return 1;
  }
  g.n_file_beams = static_cast<int>(lines.size());
  if (lines.empty()) {
    reason = "No beams in beam grid file";
    return 1;
  }
  const std::size_t n = lines.size();
  if (n > g.beam_names.size()) {
    g.beam_names.resize(n);
    g.x_beam.resize(n, 0.0);
    g.y_beam.resize(n, 0.0);
  }
  for (std::size_t b = 0; b < n; ++b) {
    const std::string& l = lines[b];
    std::size_t i = 0;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    std::size_t e = i;
    while (e < l.size() && l[e] != ' ' && l[e] != '\t') ++e;
    g.beam_names[b] = l.substr(i, e - i);
    // For "B1 1.5 2" the name is "B1" and the rest passed on is " 1.5 2". A blank line counts as a
    // beam and is refused here, as it holds no numbers.
    if (!two_numbers(l.substr(e), g.x_beam[b], g.y_beam[b])) {
      reason = "Error in reading beam grid file";
      return 1;
    }
  }
  // U and V carry no unit and stay as read; the other grid types give degrees, which are turned
  // into radians.
  if (g.beam_grid_type != kGridUv) {
    for (double& x : g.x_beam) x *= core::kDegree;
    for (double& y : g.y_beam) y *= core::kDegree;
  }
  return 0;
}

// Attributes that are not defined keep what the record holds. The tests that involve several
// attributes come last, once ranges, grid type and beam grid file are all in place.
int set_steps(FieldStorageRecord& r, GridRecord& g, std::string& reason) {
  objio::object_structure& tree = r.attributes;
  double unused = 0.0;
  std::string word;
  g.surface_type = 2;
  g.check_kind = 2;
  if (field_storage_read_common(r, kSetError, reason) != 0) return 1;
  auto read_word = [&](const char* attribute) {
    return field_storage_read_word(tree, attribute, kSetError, word, reason);
  };
  if (objio::is_defined(tree, "x_range") &&
      read_range(tree, "x_range", " X range : ", " Too few points in x_range", g.x_range_start, g.x_range_end, g.n_x,
                 reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "y_range") &&
      read_range(tree, "y_range", " Y range : ", " Too few points in y_range", g.y_range_start, g.y_range_end, g.n_y,
                 reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "truncation")) {
    if (!read_word("truncation")) return 1;
    const int code = word == "rectangular" ? kTruncRectangular : word == "elliptical" ? kTruncElliptical : 0;
    if (code == 0) {
      reason = " Invalid grid truncation";
      return 1;
    }
    g.truncation = code;
    core::write_log(" Grid truncation : " + word);
  }
  if (objio::is_defined(tree, "grid_type")) {
    if (!read_word("grid_type")) return 1;
    const int code = grid_type_code(word);
    if (code == 0) {
      reason = " Invalid grid type";
      return 1;
    }
    g.grid_type = code;
    core::write_log(" Grid type : " + word);
  }
  if (objio::is_defined(tree, "beam_grid_file")) {
    std::string name;
    if (objio::get_gen_cp(tree, "beam_grid_file", 1, unused, name) != 0) {
      reason = kSetError;
      return 1;
    }
    if (name.empty()) name = " ";
    core::write_log(" File name : " + name);
    // A blank name skips the reading and leaves the stored name as it was. A new name is stored
    // after its file has been read without error.
    if (!core::trim(name).empty()) {
      if (read_beam_grid_file(g, name, reason) != 0) return 1;
      g.beam_grid_file = name;
      core::write_log(" Beam grid file : " + name);
    }
  }
  // Runs whenever a file name is stored, also when this call read no beam_grid_file, because a new
  // grid_type alone can break the match.
  if (!core::trim(g.beam_grid_file).empty() && g.beam_grid_type != g.grid_type) {
    reason = "The grid type in the beam grid file does not match the grid type in the object";
    return 1;
  }
  // Each beam centre is an int count of grid steps from the grid's origin.
  if (!core::trim(g.beam_grid_file).empty()) {
    reason = grid_beam_offsets_refusal(g, r.obj_no);
    if (!reason.empty()) return 1;
  }
  bool complete = g.n_x >= 1 && g.n_y >= 1 && r.coor_sys_no != 0;
  // An angular type that EDX files do not offer gives a warning instead of a failure: the call
  // still returns 0, but the object stays incomplete. Objects that are incomplete anyway get no
  // warning.
  if (complete && r.format_code == kFormatEdx &&
      (g.grid_type == kGridElOverAz || g.grid_type == kGridElAndAz || g.grid_type == kGridAzOverEl)) {
    objman::om_error(r.obj_no, "SPHERICAL_GRID_SET", "WARNING",
                     "The selected Grid Type is not available in the EDX file format");
    complete = false;
  }
  if (objman::om_set_complete(r.obj_no, complete) != 0) {
    reason = complete ? "Not able to set object status as complete" : "Not able to set object status as incomplete";
    return 1;
  }
  return 0;
}

}  // namespace

int spherical_grid_set(int slot) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->grid_rec) return 1;
  std::string reason;
  if (set_steps(*r, *r->grid_rec, reason) == 0) return 0;
  // The reason can contain the file name, whose length is not limited here, so it is cut before
  // the report.
  if (reason.size() > kLineLength) reason.resize(kLineLength);
  basic::report_fatal(r->obj_no, "SPHERICAL_GRID_SET", reason);
  objman::om_set_complete(r->obj_no, false);
  return 1;
}

void spherical_grid_meta_data(int slot, int& file_type, int source, std::string& meta_data) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->grid_rec) return;
  const GridRecord& g = *r->grid_rec;
  file_type = core::ofs_grid_spherical;
  if (r->last_freq_obj != 0) basic::wavelength_meta_data(r->last_freq_obj, meta_data);
  // A positive source describes itself and a negative one adds nothing. For 0 the names in
  // beam_names are listed, as "Frequency" without a frequency object, otherwise as "Beams" when
  // the file gave more than one.
  if (source != 0) {
    if (source > 0) sources::source_beam_meta_data(source, meta_data);
  } else if (r->last_freq_obj == 0) {
    core::meta_data_string_list("Frequency", g.beam_names, static_cast<int>(g.beam_names.size()), meta_data);
  } else if (g.n_file_beams > 1) {
    core::meta_data_string_list("Beams", g.beam_names, static_cast<int>(g.beam_names.size()), meta_data);
  }
  // The names follow the grid type: V and U, Theta and Phi, or El and Az for the rest. The y
  // interval is written before the x interval, with the values as the attributes gave them, hence
  // "deg".
  const char* y_name = g.grid_type == kGridUv ? "V" : g.grid_type == kGridThetaPhi ? "Theta" : "El";
  const char* x_name = g.grid_type == kGridUv ? "U" : g.grid_type == kGridThetaPhi ? "Phi" : "Az";
  const char* unit = g.grid_type == kGridUv ? " " : "deg";
  core::meta_data_interval(y_name, g.y_range_start, g.y_range_end, g.n_y, unit, meta_data);
  core::meta_data_interval(x_name, g.x_range_start, g.x_range_end, g.n_x, unit, meta_data);
}

// Partition 0 stores steps and frame in the file-wide state, which belongs to the grid set up
// last. Higher partitions write directions row by row into f. They read the row layout from
// r.partitions and r.truncation, which has to be filled beforehand, as it is not built here.
int spherical_grid_partition(FieldStorageRecord& r, GridRecord& g, int partition, int beam,
                             fieldlib::field_type& f) {
  auto fail = [&r](const std::string& text, bool internal) {
    if (internal) core::internal_error = true;
    basic::report_fatal(r.obj_no, "SPHERICAL_GRID_PARTITION", text);
    return 1;
  };
  if (partition == 0) {
    // x_start and y_start go straight into the sines and cosines below, so for the angular types
    // they must be in radians, unlike x_range_start and y_range_start, which the summary writes as
    // degrees.
    state.d_x = grid_step(g.x_start, g.x_end, g.n_x);
    state.d_y = grid_step(g.y_start, g.y_end, g.n_y);
    if (basic::coor_global(r.coor_sys_no, state.frame) != 0) return fail("Coordinate system not found", true);
    return 0;
  }
  const fieldlib::partition_data& p = r.partitions;
  if (partition > p.n_partitions) return fail("Illegal partition number", true);
  double ox = 0.0, oy = 0.0;
  if (beam > 0) {
    const fieldlib::edi_data& edi = r.edi_desc;
    if (edi.beam_pointing_present) {
      // Beam centres are counts of grid steps. int_list holds all x counts first, then the y
      // counts: with n1 = 3, beam 2 reads values[1] and values[4]. A count of 10 with a step of
      // 0.01 moves the grid by 0.1. The test covers both reads.
      if (!edi.int_list || edi.int_list->n1 < beam || edi.int_list->n2 < 2) {
        return fail("Illegal or missing beam centres in grid", true);
      }
      ox = edi.int_list->values[beam - 1] * state.d_x;
      oy = edi.int_list->values[edi.int_list->n1 + beam - 1] * state.d_y;
    } else {
      if (static_cast<int>(g.i_x.size()) < beam || static_cast<int>(g.i_y.size()) < beam) {
        return fail("Illegal or missing beam centres in grid", true);
      }
      ox = g.i_x[beam - 1] * state.d_x;
      oy = g.i_y[beam - 1] * state.d_y;
    }
  }
  const int type = g.grid_type;
  if (r.format_code == kFormatEdx) {
    if (type == kGridElOverAz) return fail("Elevation over azimuth not a definition for EDX files", false);
    if (type == kGridElAndAz) return fail("Elevation and azimuth not a definition for EDX files", false);
    if (type == kGridAzOverEl) return fail("Azimuth over Elevation not a definition for EDX files", false);
  }
  // With unknown types refused here, the last branch of the loop below is reached by uv and
  // elevation_and_azimuth alone. A new grid type has to be added both here and there.
  if (type != kGridUv && type != kGridElOverAz && type != kGridElAndAz && type != kGridAzOverEl &&
      type != kGridThetaPhi && type != kGridStdAzOverEl && type != kGridStdElOverAz) {
    return fail("Illegal grid type", true);
  }
  const bool small_theta = r.polarisation_code == 1 || r.polarisation_code == 5 || r.polarisation_code == 6;
  const TruncationData& t = r.truncation;
  const int wanted = std::min(p.max_points, f.capacity);
  int written = 0;
  int row = p.start_row[partition - 1];
  int column = p.start_index[partition - 1];
  const double x0 = ox + g.x_start, y0 = oy + g.y_start;
  // Each pass handles one row, or the part of it that still fits. y is constant along a row, so
  // its sine and cosine are taken once. When the partition fills up in mid-row, written ends the
  // loop.
  while (written < wanted && row <= p.n_rows) {
    const int last = t.line_last[row - 1];
    const double y = y0 + (row - 1) * state.d_y;
    if (type == kGridThetaPhi) {
      // At theta 0 the x and y components would both be 0 and phi would be lost. For the
      // polarisation codes tested above, 1e-20 is used instead, which leaves tiny components that
      // still point along phi.
      const double theta = small_theta && std::fabs(y) < 1e-20 ? 1e-20 : y;
      const double st = std::sin(theta), ct = std::cos(theta);
      for (; column <= last && written < wanted; ++column) {
        const double x = x0 + (column - 1) * state.d_x;
        f.points[written++] = {st * std::cos(x), st * std::sin(x), ct};
      }
    } else if (type == kGridStdAzOverEl || type == kGridElOverAz) {
      const double sy = std::sin(y), cy = std::cos(y);
      // The two types differ in the sign of the x component: azimuth 90 degrees at elevation 0
      // gives (-1, 0, 0) for elevation over azimuth and (1, 0, 0) for the standard type.
      const double sign = type == kGridElOverAz ? -1.0 : 1.0;
      for (; column <= last && written < wanted; ++column) {
        const double x = x0 + (column - 1) * state.d_x;
        f.points[written++] = {sign * std::sin(x) * cy, sy, std::cos(x) * cy};
      }
    } else if (type == kGridStdElOverAz || type == kGridAzOverEl) {
      const double sy = std::sin(y), cy = std::cos(y);
      const double sign = type == kGridAzOverEl ? -1.0 : 1.0;
      for (; column <= last && written < wanted; ++column) {
        const double x = x0 + (column - 1) * state.d_x;
        f.points[written++] = {sign * std::sin(x), std::cos(x) * sy, std::cos(x) * cy};
      }
    } else {
      for (; column <= last && written < wanted; ++column) {
        const double x = x0 + (column - 1) * state.d_x;
        // The direction is written straight into the next free place, and written moves on after
        // the status is known. Status 1 ends the whole partition with a report and leaves
        // f.n_points as it was.
        if (grid_direction(type, x, y, f.points[written]) == 1) return fail("UV grid point where U*U+V*V > 1", false);
        ++written;
      }
    }
    // Rows may have different extents. If a row ends at column 7 and the partition starts at 5, it
    // yields 5, 6 and 7, then goes on at the next row's own line_first. The test on row keeps
    // line_first from being read past the last row.
    if (column > last) {
      ++row;
      if (row <= p.n_rows) column = t.line_first[row - 1];
      if (column == 0) column = 1;  // an empty row: line_last -1 ends it at once
    }
  }
  f.n_points = written;
  f.near_far_flag = r.near_far_flag;
  // The points above are in the axes of the object's coordinate system; the frame fetched at
  // set-up carries them over. Without a coordinate system they stay as computed.
  if (r.coor_sys_no != 0) {
    const core::Frame& fr = state.frame;
    fieldlib::field_data_trans(f, fr.origin, fr.x_axis, fr.y_axis, fr.z_axis, 1, 2);
  }
  return 0;
}

}  // namespace vexil::fieldout
