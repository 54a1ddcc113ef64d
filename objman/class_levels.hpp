// objman/class_levels.hpp — class levels (1 = root class), ancestor class names,
// the class path of an object, and the objects that use an object. These move
// the class-definition query cursor.
#pragma once
#include <string>
#include <vector>

namespace vexil::objman {

// Class-definition facts the registry decides by.
bool om_class_find(const std::string& cls, std::string& newer);   // known? newer: current name of a synonym
bool om_class_is_meta();                    // the class found last may not have objects
// derived is base or derives from it (any class fits a ghost of class "unknown").
bool om_class_derives(const std::string& derived, const std::string& base);

int get_class_level(const std::string& cls, int& level);               // unknown: level 0, 1
// Ancestor of the class at the level (the class itself at its own level); else blank, 1.
int get_level_name(const std::string& cls, int level, std::string& name);
int get_object_class_level(int object, int& level);
int get_object_level_name(int object, int level, std::string& name);
// Class names from the root (names[0]) down to the object's class; ghost or pending -1.
int get_object_class_path(int object, std::vector<std::string>& names);
// Distinct objects that refer to the object, directly or through other objects.
void om_ancestors(int object, int& count, std::vector<int>& list);

}  // namespace vexil::objman
