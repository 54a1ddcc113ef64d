// objio/command_sources.cpp — the objects a command's "source" list names.
#include "objio/command_sources.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {

// Resolves the names in list order and stops at the first that fails, when those before it are
// already in numbers and in the log. An empty sequence gives ok with no numbers.
SourceList command_source_list(const object_structure& tree, bool created_only, std::vector<int>& numbers,
                               std::string& bad_name) {
  numbers.clear();
  bad_name.clear();
  std::vector<double> values;
  std::vector<std::string> names;
  int n = 0;
  // The loop indexes names by n, so a count outside 0..names.size() is refused here.
  if (get_seq_att(tree, "source", values, names, n) != 0 || n < 0 || n > static_cast<int>(names.size())) {
    return SourceList::unreadable;
  }
  for (int i = 0; i < n; ++i) {
    const std::string name = core::trim(names[static_cast<std::size_t>(i)]);
    int number = 0;
    if (objman::om_get_no(name, number) != 0 || number == 0 ||
        (created_only && !objman::om_object_exists(number))) {
      bad_name = name;
      return SourceList::unknown;
    }
    numbers.push_back(number);
    core::write_log(" Source : " + name);
  }
  return SourceList::ok;
}

}  // namespace vexil::objio
