// objman/message_routing.cpp — om_message: the one road of every message to
// the class module that owns the object, and the bookkeeping after it.
#include "objman/message_routing.hpp"

#include <vector>

#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "objman/class_levels.hpp"
#include "objman/class_modules.hpp"
#include "objman/fnci_table.hpp"
#include "objman/foreign_objects.hpp"
#include "objman/obj_table.hpp"
#include "objman/stored_command.hpp"

namespace vexil::objman {
namespace {

struct MessageContext {
  std::string name;
  std::string cls;
  int created = 0;
  bool write_copy = false;
};
std::vector<MessageContext> contexts;  // innermost call last
ObjectIoHooks object_io;

// Pops the context when the call ends, whichever way it ends.
struct ContextGuard {
  ContextGuard(const std::string& name, const std::string& cls, bool copy) {
    contexts.push_back({name, cls, 0, copy});
  }
  ~ContextGuard() { contexts.pop_back(); }
  ContextGuard(const ContextGuard&) = delete;
  ContextGuard& operator=(const ContextGuard&) = delete;
};

// The class module of a root class: the routine registered for it in the
// class-module table (first registration of a name wins); any other root
// class, or a blank one, belongs to the foreign class module.
int route_object(const std::string& root, int obj_no, const std::string& message,
                 bool& foreign) {
  const ClassMessageRoutine routine = om_class_module(root);
  foreign = routine == nullptr;
  return foreign ? foreign_message(obj_no, message) : routine(obj_no, message);
}

}  // namespace

int om_message(int& obj_no, const std::string& name, const std::string& cls,
               const std::string& message, char kind) {
  std::string word = core::trim_right(message);
  bool copy = false;
  if (word == "write_submit" || word == "writetemp") {
    word = "write";
    copy = true;
  }
  const std::string lower_cls = core::to_lower(core::trim(cls));
  ContextGuard context(name, lower_cls, copy);
  const bool create = word == "create";

  if (kind != 'O') {
    int c = obj_no;
    const int status = function_message(c, word);
    if (create && contexts.back().created != 0) obj_no = contexts.back().created;
    if (status == 0 && (word == "set" || word == "set_channel")) {
      int found = 0;
      if (om_get_fnci_no(name, found) == 0) om_set_fnci_updtime(found);
    }
    return status;
  }

  std::string root;
  get_level_name(lower_cls, 1, root);
  bool foreign = false;
  int status = route_object(core::to_lower(core::trim(root)), obj_no, word, foreign);
  if (create && status == 0) {
    if (contexts.back().created != 0) {
      obj_no = contexts.back().created;
    } else {
      int n = 0;
      if (om_get_no(name, n) == 0) obj_no = n;
    }
    if (foreign) status = om_set_status(obj_no, 1);
  }
  if (status != 0) {
    core::error_trace_only = false;
    return status;
  }
  if (word == "set" || word == "set_channel") {
    om_set_updtime(obj_no);  // refused while stamping is off; the saved flag still follows
    status = om_mark_as_unsaved(obj_no);
  } else if (create) {
    status = om_mark_as_unsaved(obj_no);
  } else if (word == "write" && !copy) {
    status = om_mark_as_saved(obj_no);
  }
  return status;
}

const std::string& om_message_name() {
  static const std::string none;
  return contexts.empty() ? none : contexts.back().name;
}
const std::string& om_message_class() {
  static const std::string none;
  return contexts.empty() ? none : contexts.back().cls;
}
void om_message_created(int n) {
  if (!contexts.empty()) contexts.back().created = n;
}
bool om_message_write_copy() { return !contexts.empty() && contexts.back().write_copy; }

void om_set_object_io_hooks(const ObjectIoHooks& hooks) { object_io = hooks; }
const ObjectIoHooks& om_object_io_hooks() { return object_io; }

}  // namespace vexil::objman
