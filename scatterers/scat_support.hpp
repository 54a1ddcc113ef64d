// scatterers/scat_support.hpp — small helpers the scatterer and rim modules
// share: the FATAL report of a routine through the registry's message buffer,
// the echo-line number form, and the lower-case class path of an object.
// Main thread only (they write the registry's shared buffer and the result file).
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

// error_mess := text; with internal the internal-error flag is raised first; one
// FATAL of routine tag about the object. Returns 1 (the failing status).
int scat_fail(int obj_no, const char* tag, const std::string& text, bool internal = false);
// Name and class (lower case) of the message being routed; outside the routing
// (a direct call) those of the object's table entry.
void message_object(int obj_no, std::string& name, std::string& cls);
// A number of an echo line: G14.6 with its trailing blanks removed.
std::string echo_number(double v);
// The object's class names from the root down, trimmed and in lower case; 1 on failure.
int class_path_of(int obj_no, std::vector<std::string>& path);
// Reads the reference attribute into number and writes label + name to the
// result file; a name the registry does not know is entered as a ghost. A blank
// name is 'Missing value in attribute "<attribute>".'. Reports under tag; a
// failing attribute read raises the internal-error flag when internal is set.
int read_reference(int obj_no, objio::object_structure& tree, const char* attribute,
                   const char* label, int& number, const char* tag, bool internal = false);
// A Gauss-Legendre rule on [-1, 1] kept until its count changes; its arrays
// only grow.
struct GaussRule {
  int count = 0;
  std::vector<double> nodes, weights;
  void make(int n);
};

// The partitions of a face grid of n points with at most grid.capacity points
// each (one empty partition for n = 0): counts and bounds of the record.
void partition_bounds(std::int64_t n, PoGridData& grid);

// A grid-limit count from a number of points (a length over a wavelength):
// truncated toward zero, 0 for no point, and INT_MAX ("at least that many")
// beyond the int range, so that the caller's bound on the count sees the size.
int grid_limit_count(double points);

// Level-n name (1-based) of a class path, blank when the path is shorter.
const std::string& level_of(const std::vector<std::string>& path, int n);

}  // namespace vexil::scatterers
