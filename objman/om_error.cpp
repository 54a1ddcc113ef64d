// objman/om_error.cpp — object error reports.
#include "objman/om_error.hpp"

#include "core/messages.hpp"

namespace vexil::objman {

void om_error(int obj_no, const std::string& tag, const std::string& level, const std::string& text) {
  std::string heading = obj_no == 0 ? std::string(" ") : "Message from object #" + std::to_string(obj_no) + ":";
  core::kal_lsi_block(tag, level, heading, "start");
  core::kal_lsi_block(" ", " ", text, "flush");
  error_mess_add_lines.clear();
  core::internal_error = false;
}

void om_mess_log(int, const std::string&) {}

}  // namespace vexil::objman
