// objio/common_messages.cpp — the messages every class module answers alike.
#include "objio/common_messages.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/frontend_object_data.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_writer.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {
namespace {

using core::trim_right;

// Maps a message word to the reader, writer, comment or data routine that carries it out, and
// hands such routines to the object registry as function pointers. The registry can thus reach
// object_default_message through its hook. Only the two channel words pass on the status of their
// routine; the others give 0.
int input_hook(const std::string& name, object_structure& tree) { return object_input(name, tree); }

}  // namespace

// The words here must match the branches of object_default_message: one listed only here would
// count as common yet do nothing. Only trailing blanks are dropped, so "write  " matches and "
// write" does not.
bool is_common_message(const std::string& message) {
  const std::string word = trim_right(message);
  return word == "write" || word == "get_channel" || word == "set_channel" ||
         word == "get_comment" || word == "set_comment" || word == "get_object_data" ||
         word == "list_foreign_attributes";
}

int object_default_message(const std::string& name, const std::string& cls,
                           const std::string& message, object_structure& tree) {
  const std::string word = trim_right(message);
  if (word == "write") {
    object_write(name, cls, tree, objman::om_outunit_get());
    core::mess_log(name, cls, "Object written");
    return 0;
  }
  if (word == "get_channel") return object_chan_output(name, tree);
  if (word == "set_channel") return object_input(name, tree);
  if (word == "get_comment") {
    object_get_comment(tree);
    return 0;
  }
  if (word == "set_comment") {
    object_set_comment(tree);
    return 0;
  }
  if (word == "get_object_data") {
    object_set_data(&tree);
    return 0;
  }
  if (word == "list_foreign_attributes") {
    object_list_foreign_attr(name, cls, tree);
    return 0;
  }
  // An unknown word gives the same 0 as success, so the status cannot tell them apart;
  // is_common_message can.
  return 0;
}

void objio_install_object_io_hooks() {
  objman::ObjectIoHooks hooks;
  hooks.object_input = &input_hook;
  hooks.object_write = &object_write;
  hooks.object_list_foreign_attr = &object_list_foreign_attr;
  hooks.object_default_message = &object_default_message;
  hooks.object_get_args = &object_get_args;
  objman::om_set_object_io_hooks(hooks);
}

}  // namespace vexil::objio
