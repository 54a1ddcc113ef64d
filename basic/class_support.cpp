// basic/class_support.cpp — helpers shared by the class modules of basic/.
#include "basic/class_support.hpp"

#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

std::string registry_name(int obj_no) {
  std::string name;
  objman::om_get_name(obj_no, name);
  return core::trim_right(name);
}

std::string registry_class(int obj_no) {
  std::string cls;
  objman::om_get_class(obj_no, cls);
  return core::trim(cls);
}

void report_fatal(int obj_no, const char* tag, const std::string& text) {
  objman::om_error(obj_no, tag, "FATAL", text);
}

bool set_input(int obj_no, objio::object_structure& tree, std::string& reason) {
  const std::string name = registry_name(obj_no);
  if (objio::object_input(name, tree) != 0) {
    reason = "Object data does not exist";
    return false;
  }
  core::mess_log(name, registry_class(obj_no), "New values in object");
  return true;
}

int class_message(int obj_no, const std::string& message, const ClassRoutines& routines) {
  const std::string word = core::trim_right(default_message(message));
  // Starts as a failure, so a word that matches no branch ends in the same FATAL as a routine that
  // failed.
  int status = 1;
  if (word == "create") {
    int n = 0;
    status = routines.create(objman::om_message_name(), core::trim(objman::om_message_class()), n);
    // The routing learns the new number only after a successful create; obj_no is not used on that
    // path.
    if (status == 0) objman::om_message_created(n);
  } else if (word == "delete") {
    status = routines.del(obj_no);
  } else if (word == "set") {
    status = routines.set(obj_no);
  } else if (word == "default") {
    // The word "default" only selects this branch. The routine gets the message as it came, since
    // the word alone no longer tells which common message was sent.
    status = routines.common(obj_no, message);
  }
  // The routine's own report, if it made one, comes first; this FATAL adds that the message as a
  // whole failed.
  if (status == 0) return 0;
  report_fatal(obj_no, routines.message_tag, "invalid message");
  return 1;
}

}  // namespace vexil::basic
