// objio/command_sources.hpp — the objects a command's "source" list names: the
// names of the sequence attribute read from the command's argument tree, each
// looked up in the object registry and echoed to the result file.
//
// Thread contract: main thread only (the registry and the result file).
#pragma once
#include <string>
#include <vector>

namespace vexil::objio {

struct object_structure;

enum class SourceList {
  ok,          // every name found
  unreadable,  // the attribute could not be read
  unknown,     // a name is blank or names no object of the registry
};

// Reads the names of the sequence attribute "source" of tree and looks each up
// in order: numbers receives their object numbers, and each found name is
// written to the result file as " Source : " and the name. With created_only a
// name of an object that is only referred to (not yet created) counts as
// unknown. On `unknown`, numbers holds the names before it and bad_name the
// name (trimmed).
SourceList command_source_list(const object_structure& tree, bool created_only, std::vector<int>& numbers,
                               std::string& bad_name);

}  // namespace vexil::objio
