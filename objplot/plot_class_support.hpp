// objplot/plot_class_support.hpp — what every plot-class module does alike:
// the "objects" list with its "all" rule and numbered echo, the collection of
// the member objects to draw, on/off words, the negative-default line and the
// echo of a length with its value in SI units.
//
// Main thread only.
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"
#include "objplot/obj_plot.hpp"

namespace vexil::objplot {

// Reads the sequence attribute `attribute` (when given in the latest input)
// into the record's member list: echo `heading` with the count (I4), a count
// below 1 refused, "all" anywhere (any case) makes the single member "all"
// and sets the all-objects flag; then the numbered list (left_numbers: the
// numbers without leading blanks). 0, or 1 with reason.
int read_objects(objio::object_structure& tree, const std::string& attribute,
                 const std::string& heading, PlotObjectRecord& record, std::string& reason,
                 bool left_numbers = false);
// The member objects to draw: every created object of related_class or a class
// derived from it (all-objects flag; the member count becomes their number),
// else the named members. 0, or 1 with reason "Plotter object does not exist".
int collect_members(PlotObjectRecord& record, const std::string& related_class,
                    std::vector<int>& numbers, std::string& reason);
// A length attribute given in the latest input: echo "heading value unit",
// then si_label with the value in metres (G14.6) and " meter"; value in metres.
// given false when the attribute is not in the input. 0, or 1 with reason.
int read_length(objio::object_structure& tree, const std::string& attribute,
                const std::string& heading, const std::string& si_label, double& value,
                bool& given, std::string& reason);
// An on/off word (lower-cased): on true/false; another word is refused
// naming the attribute. 0, or 1 with reason.
int read_on_off(objio::object_structure& tree, const std::string& attribute, bool& on,
                bool& given, std::string& reason);
// The line written when a negative length or count falls back to its default.
void write_negative_default();

}  // namespace vexil::objplot
