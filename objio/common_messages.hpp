// objio/common_messages.hpp — the seven messages every class module answers alike:
// "write", "get_channel", "set_channel", "get_comment", "set_comment",
// "get_object_data" and "list_foreign_attributes". Main thread only.
#pragma once
#include <string>

namespace vexil::objio {

struct object_structure;

// Carries out a common message on the object's tree; status 0, or that of the
// routine that carried it out. Any other word: nothing, 0.
int object_default_message(const std::string& name, const std::string& cls,
                           const std::string& message, object_structure& tree);
// True for the seven words above (trailing blanks ignored).
bool is_common_message(const std::string& message);
// Fills every object-io hook of the object registry: the reader, the writer,
// the list of foreign attributes, the common messages and the argument text.
// The one place that fills them; the program's start-up calls it once.
void objio_install_object_io_hooks();

}  // namespace vexil::objio
