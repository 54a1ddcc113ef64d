// core/navigator_obj_list.hpp — the navigator's object list: every listed
// object of the registry with its class key and state (2 complete, 1
// incomplete, -1 ghost), ascending by key behind a permanent first element,
// from which the tree takes the objects of one class at a time.
//
// Main thread only (module state, registry queries).
#pragma once
#include <string>

namespace vexil::core {

void navigator_obj_list_init();
// Next object of the class key (132): name, state word ("ghost", "incomplete",
// "complete" in 10 characters), end 1 when the class has no object left.
void navigator_obj_list_get(const std::string& class_key, bool& first, std::string& name,
                            std::string& state, int& end);
void navigator_obj_list_get_first(std::string& name, std::string& state, int& end);
void navigator_obj_list_get_special(const std::string& prefix, bool& first, std::string& name,
                                    std::string& state, int& end);
void navigator_obj_list_kill();
bool navigator_obj_list_empty();
int navigator_obj_list_size();  // objects left (the first element not counted)

}  // namespace vexil::core
