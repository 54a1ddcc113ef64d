// objman/class_modules.cpp — the class-module table: root class name to
// message routine, filled once at start-up, read by om_message.
#include "objman/class_modules.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/cps.hpp"

namespace vexil::objman {
namespace {

// In registration order; a handful of entries, so a plain search is enough.
std::vector<std::pair<std::string, ClassMessageRoutine>> modules;
std::vector<SetFollowupRoutine> followups;

std::string key(const std::string& root) { return core::to_lower(core::trim(root)); }

}  // namespace

int om_register_class_module(const std::string& root, ClassMessageRoutine routine) {
  const std::string name = key(root);
  if (name.empty() || routine == nullptr) return 2;
  if (om_class_module(name) != nullptr) return 1;
  modules.emplace_back(name, routine);
  return 0;
}

ClassMessageRoutine om_class_module(const std::string& root) {
  const std::string name = key(root);
  for (const auto& [entry, routine] : modules)
    if (entry == name) return routine;
  return nullptr;
}

void om_register_set_followup(SetFollowupRoutine routine) {
  if (routine == nullptr) return;
  if (std::find(followups.begin(), followups.end(), routine) == followups.end())
    followups.push_back(routine);
}

void om_run_set_followups() {
  for (SetFollowupRoutine routine : followups) routine();
}

void om_clear_class_modules() {
  modules.clear();
  followups.clear();
}

}  // namespace vexil::objman
