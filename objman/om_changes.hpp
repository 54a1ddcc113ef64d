// objman/om_changes.hpp — change and state queries: objects changed since the
// previous listing or after a given clock time, stored commands changed after a
// time, the registry clock, and the attributes of an object without value.
// Console runs get messages; the front end gets answer data.
//
// Main thread only (the two reference times are process-wide).
#pragma once
#include <string>

namespace vexil::objman {

void om_browse_changed();
void om_browse_changed_background();
void om_browse_changed_since(const std::string& arguments);
void om_browse_changed_since_backg(const std::string& arguments);
void om_browse_changed_func(const std::string& arguments);
void om_browse_changed_func_backg(const std::string& arguments);
void om_time_query();
void om_query_uninitialized_attributes(const std::string& name);

// The reference times of the two "browse_changed" forms (console, front end).
int om_called_at_time(bool background);

}  // namespace vexil::objman
