// core/object_reports.hpp — reports about an object from the folders below the
// registry (core/, classdef/, numlib/, fieldlib/). They name the object by its
// number; the registry installs the routine that turns the number into the
// object's name and sends the report block (om_error), so these folders call
// nothing above them. Until it is installed, the report goes out as a plain
// block without the object's name.
//
// Main thread only; never call these from inside a parallel loop (record into
// a core::LoopErrors there and report after the loop).
#pragma once
#include <string>

namespace vexil::core {

// The registry's side: its report block, and the queue of extra lines that
// follow the next report block.
struct ObjectReportHooks {
  void (*report)(int obj_no, const std::string& tag, const std::string& level,
                 const std::string& text) = nullptr;
  void (*line_add)(const std::string& line) = nullptr;
};
void object_report_hooks_set(const ObjectReportHooks& hooks);

// Reports text about object obj_no (0: no object) from routine tag at level word
// ("INFORMATION", "WARNING", "FATAL" ...), with the queued extra lines after it.
void object_report(int obj_no, const std::string& tag, const std::string& level,
                   const std::string& text);
// Queues an extra line for the next object_report (or the registry's own om_error).
void object_report_line_add(const std::string& line);

}  // namespace vexil::core
