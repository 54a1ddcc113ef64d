// objman/om_error.cpp — object error reports and the object record of the result file.
#include "objman/om_error.hpp"

#include <cctype>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/object_reports.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objman {
namespace {

std::string cut80(std::string s) {
  if (s.size() > 80) s.resize(80);
  return s;
}

void queue_line(const std::string& line) { error_mess_add_lines.push_back(line); }

}  // namespace

void om_error(int obj_no, const std::string& tag, const std::string& level, const std::string& text) {
  std::string level_word = core::trim(level).substr(0, 19);
  for (char& c : level_word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Take the queued lines now: whatever the message system does, they belong to this report.
  std::vector<std::string> extra;
  extra.swap(error_mess_add_lines);

  std::string line = text;
  if (obj_no != 0 && core::trim(text) == "Object number does not exist" &&
      !om_object_exists(obj_no_err)) {
    std::string name, cls;
    om_get_name(obj_no_err, name);
    om_get_class(obj_no_err, cls);
    line = "Object " + core::trim(name) + " of class " + core::trim(cls) + " does not exist";
  }

  std::string heading = " ";
  if (obj_no != 0) {
    if (om_object_exists(obj_no)) {
      std::string name;
      om_get_name(obj_no, name);
      heading = "Message from object " + core::trim(name) + ":";
    } else {
      heading = "Error message due to ghost object";
      // A deleted object that is still named: name it.
      std::string name;
      if (om_object_checkedin(obj_no)) om_get_name(obj_no, name);
      if (!core::trim(name).empty()) heading += " " + core::trim(name);
      level_word = "FATAL";
      // A module that met a ghost (a deleted object that is still named)
      // reports the user's model, not a fault of the program: no internal-error note.
      if (om_object_checkedin(obj_no)) core::internal_error = false;
    }
  }

  core::kal_lsi_block(tag, level_word, heading, "start");
  core::kal_lsi_block(" ", " ", line, extra.empty() ? "flush" : "append");
  for (size_t i = 0; i < extra.size(); ++i)
    core::kal_lsi_block(" ", " ", extra[i], i + 1 == extra.size() ? "flush" : "append");
  core::internal_error = false;
}

void om_mess_log(int obj_no, const std::string& text) {
  std::string name, cls;
  om_get_name(obj_no, name);
  om_get_class(obj_no, cls);
  core::write_log("");
  core::write_log("");
  core::write_log(cut80(" *** Object name:  " + core::trim(name)));
  core::write_log(cut80(" *** Class name :  " + core::trim(cls)));
  core::write_log(cut80(" *** Message    :  " + text));
  core::write_log("");
}

void om_install_report_hooks() {
  core::ObjectReportHooks hooks;
  hooks.report = &om_error;
  hooks.line_add = &queue_line;
  core::object_report_hooks_set(hooks);
}

}  // namespace vexil::objman
