// objplot/plot_class_support.hpp — what every plot-class module does alike:
// the "objects" list with its "all" rule and numbered echo, the collection of
// the member objects to draw, on/off words, the negative-default line and the
// echo of a length with its value in SI units.
//
// Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/obj_table.hpp"
#include "objio/attribute_tree.hpp"
#include "objplot/obj_plot.hpp"

namespace vexil::objplot {

// Reads the sequence attribute `attribute` (when given in the latest input)
// into the record's member list: echo `heading` with the count (I4), a count
// below 1 refused, "all" anywhere (any case) makes the single member "all"
// and sets the all-objects flag; then the numbered list (left_numbers: the
// numbers without leading blanks; left_count: the count too). 0, or 1 with reason.
int read_objects(objio::object_structure& tree, const std::string& attribute,
                 const std::string& heading, PlotObjectRecord& record, std::string& reason,
                 bool left_numbers = false, bool left_count = false);
// The member objects to draw: every created object of related_class or a class
// derived from it (all-objects flag; the member count becomes their number),
// else the named members. 0, or 1 with reason "Plotter object does not exist".
int collect_members(PlotObjectRecord& record, const std::string& related_class,
                    std::vector<int>& numbers, std::string& reason);
// A length attribute given in the latest input: echo "heading value unit"
// with the value as written in G14.6 less its trailing blanks, then si_label
// with the value in metres (G14.6) and " meter"; value in metres. given false
// when the attribute is not in the input. 0, or 1 with reason.
// fixed_columns: the value in metres loses its trailing blanks too.
int read_length(objio::object_structure& tree, const std::string& attribute,
                const std::string& heading, const std::string& si_label, double& value,
                bool& given, std::string& reason, bool fixed_columns = false);
// An on/off word (lower-cased): on true/false; another word is refused
// naming the attribute. 0, or 1 with reason.
int read_on_off(objio::object_structure& tree, const std::string& attribute, bool& on,
                bool& given, std::string& reason);
// An on/off attribute given in the latest input: a blank line, heading and the
// value as given; on true for "on", false for "off" (any case); another word
// is refused with refused and on is left as it was.
int read_switch(objio::object_structure& tree, const char* attribute, const char* heading,
                const char* refused, bool& on, std::string& reason);
// The largest line, facet or ray count a plot class takes: far above any real
// drawing, low enough that no count fills a disk or loops for hours.
inline constexpr int kMaxPlotCount = 100000;
// A count attribute read as a real and rounded (halves away from zero): a blank
// line, heading and the count (I4, wider when it needs); a count above kMaxPlotCount is refused
// naming the attribute; a negative count writes negative_line and stores the
// default.
int read_count(objio::object_structure& tree, const char* attribute, const char* heading,
               int default_value, int& stored, std::string& reason, const char* negative_line);
// The end of a plot class's create: the object's name fetched ("Object not
// created"), the object marked complete, "Object created" logged. 0, or 1
// after the FATAL under tag.
int finish_plot_create(int obj_no, const std::string& cls, const char* tag);
// The last steps of a plot class's create: the object's name ("Object not
// created" when it has none), the object marked complete when complete is
// true ("Not able to set status as complete for object " and the name), then
// "Object created" logged. 0, or 1 with reason.
int plot_class_created(int obj_no, const std::string& cls, bool complete, std::string& reason);
// FATAL of tag about obj_no with text; 1.
int plot_class_fatal(int obj_no, const char* tag, const std::string& text);
// Create of a plot class whose class name is expected: the class checked
// ("Incorrect class"), its class data made with its defaults into member of
// the record of slot, then plot_class_created. Failures: FATAL of tag, status 1.
template <class Data>
void plot_class_create(int obj_no, const std::string& cls, const char* expected, const char* tag,
                       int slot, std::unique_ptr<Data> PlotObjectRecord::*member, bool complete,
                       int& status) {
  status = 0;
  std::string reason = "Incorrect class";
  if (core::trim(cls) == expected) {
    PlotObjectRecord* r = obj_plot_record(slot);
    reason = "Object not created";
    if (r == nullptr) return void(status = plot_class_fatal(obj_no, tag, reason));
    r->*member = std::make_unique<Data>();
    if (plot_class_created(obj_no, cls, complete, reason) == 0) return;
  }
  status = plot_class_fatal(obj_no, tag, reason);
}
// Delete of a plot class: the class checked ("Incorrect class", FATAL of
// tag), its class data freed; status 0 or 1.
template <class Data>
void plot_class_delete(int obj_no, const std::string& cls, const char* expected, const char* tag,
                       int slot, std::unique_ptr<Data> PlotObjectRecord::*member, int& status) {
  status = 0;
  if (core::trim(cls) != expected) return void(status = plot_class_fatal(obj_no, tag, "Incorrect class"));
  if (PlotObjectRecord* r = obj_plot_record(slot)) (r->*member).reset();
}
// What the steps of a plot class's set leave for its frame.
struct PlotSetOutcome {
  std::string reason;     // the text of a failure
  bool internal = false;  // the failure is an internal error
  bool complete = true;   // the object's status after a set that succeeds
};
// The start of a plot class's set, as the class gives it.
struct PlotSetFrame {
  const char* tag;                // FATAL tag of every failure
  const char* heading;            // logged as "Definition of " and the heading
  bool class_ok;                  // the class name is one the module sets
  bool class_first = true;        // class checked before the heading; else after the record
  const char* wrong_class = "Incorrect class";
  const char* no_data = "Object number does not exist";  // record without class data, class_first false
  bool internal = false;          // the frame's own refusals are internal errors
};
// A failed set of a plot class: FATAL of tag with text, the object left incomplete; 1.
int plot_class_set_failed(int obj_no, const char* tag, const std::string& text, bool internal);
// The set of a plot class: the class (frame.class_ok) and the record with its
// class data (member) checked, "Definition of " and the heading logged, then
// steps(record, data, attribute tree, outcome), and the object marked complete
// or incomplete as outcome.complete says ("Not able to set status as
// complete for object " and the name when it cannot be). 0, or 1 after
// plot_class_set_failed with the outcome's reason (also left in *outcome).
template <class Data, class Steps>
int plot_class_set(int obj_no, const std::string& name, const std::string& cls,
                   const PlotSetFrame& frame, std::unique_ptr<Data> PlotObjectRecord::*member,
                   Steps&& steps, PlotSetOutcome* outcome = nullptr) {
  PlotSetOutcome local;
  PlotSetOutcome& out = outcome != nullptr ? *outcome : local;
  auto refuse = [&](const char* text, bool internal) {
    out.reason = text;
    out.internal = internal;
    return plot_class_set_failed(obj_no, frame.tag, out.reason, out.internal);
  };
  if (frame.class_first && !frame.class_ok) return refuse(frame.wrong_class, frame.internal);
  core::mess_log(name, cls, std::string("Definition of ") + frame.heading);
  int slot = 0;
  PlotObjectRecord* r = obj_plot_record_of(obj_no, slot);
  if (r == nullptr) return refuse("Object number does not exist", frame.internal);
  if (!(r->*member))
    return refuse(frame.class_first ? "Object number does not exist" : frame.no_data, frame.internal);
  if (!frame.class_ok) return refuse(frame.wrong_class, frame.internal);
  if (steps(*r, *(r->*member), r->attributes, out) != 0)
    return plot_class_set_failed(obj_no, frame.tag, out.reason, out.internal);
  if (objman::om_set_complete(obj_no, out.complete) != 0) {
    out.reason = std::string("Not able to set status as ") +
                 (out.complete ? "complete" : "incomplete") + " for object " + core::trim(name);
    out.internal = false;
    return plot_class_set_failed(obj_no, frame.tag, out.reason, out.internal);
  }
  return 0;
}
// The line written when a negative length or count falls back to its default.
void write_negative_default();

}  // namespace vexil::objplot
