// objman/object_manager.cpp — object manager requests. The object registry is
// not part of this build yet: every request is refused with a FATAL, so a run
// that needs objects ends with exit status 1 instead of reporting success.
#include "objman/object_manager.hpp"

#include "core/messages.hpp"

namespace vexil::objman {

int object_manager(const std::string& request, const std::string& /*arguments*/) {
  core::kal_lsi_send("OBJECT_MANAGER", "FATAL",
                     "Request >" + request + "< is not available in this build");
  return 1;
}

}  // namespace vexil::objman
