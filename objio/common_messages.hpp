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
// Installs the writer, the common messages and the argument text in the object
// registry's object-io hooks (keeping hooks installed by others).
void objio_install_writer_hooks();

}  // namespace vexil::objio
