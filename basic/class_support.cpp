// basic/class_support.cpp — helpers shared by the class modules of basic/.
#include "basic/class_support.hpp"

#include "core/cps.hpp"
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

}  // namespace vexil::basic
