// core/navigator_registry.hpp — the registry and class-definition queries the
// project navigator makes (objects, stored commands, files in use, the class
// hierarchy, the command words). The program's start-up installs them; until
// then the navigator sees an empty project without commands.
//
// Main thread only.
#pragma once
#include <string>
#include <vector>

namespace vexil::core {

struct NavigatorRegistry {
  int (*max_obj_index)() = nullptr;
  int (*get_status)(int n, int& word) = nullptr;
  int (*get_name)(int n, std::string& name) = nullptr;  // 0 created, -1 ghost, 1 no entry
  int (*get_class)(int n, std::string& cls) = nullptr;
  int (*is_complete)(int n, bool& complete) = nullptr;
  // The class definitions: a class by name (true: known), then its parent's name
  // (false at the top of the hierarchy).
  bool (*find_class)(const std::string& cls) = nullptr;
  bool (*goto_parent)(std::string& parent) = nullptr;
  void (*all_functions)(int& count, std::vector<std::string>& words) = nullptr;
  int (*max_fnci_index)() = nullptr;
  int (*get_fnci_class)(int c, std::string& word) = nullptr;  // 1: no entry
  int (*get_fnci_name)(int c, std::string& name) = nullptr;
  bool (*fnci_is_active)(int c) = nullptr;
  // Files used by all objects and stored commands: count, items of 132 + 200 characters.
  void (*files_used)(int& count, std::string& items) = nullptr;
};

void navigator_registry_set(const NavigatorRegistry& registry);
const NavigatorRegistry& navigator_registry();

}  // namespace vexil::core
